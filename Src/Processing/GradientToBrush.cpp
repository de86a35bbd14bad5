#include "Processing/GradientToBrush.h"

#include "Platform/GPGraphics.h"
#include "Platform/GPPath.h"
#include "Platform/ParallelRows.h"
#include "Services/Core/Utilities.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velto {

namespace {

struct TPushedLine {
    TGPPointF Start;
    TGPPointF End;
};

// The line from P1 to P2 pushed out by the bitmap's diagonal at both ends; the inner
// entries of the positions move to where P1 and P2 lie on it.
TPushedLine PushOut(int W, int H, int X1, int Y1, int X2, int Y2, std::vector<float>& positions)
{
    const double diag = std::sqrt(double(W) * W + double(H) * H);
    const double dx = double(X1) - X2;
    const double dy = double(Y1) - Y2;
    const double len = std::sqrt(dx * dx + dy * dy);
    double offX = 0;
    double offY = 0;
    if (len != 0) {
        offX = dx * (len + diag) / len;
        offY = dy * (len + diag) / len;
    }
    const double total = len + 2 * diag;
    if (total > 0)
        for (size_t i = 1; i + 1 < positions.size(); ++i)
            positions[i] = float((diag + positions[i] * len) / total);
    return {{float(X2 + offX), float(Y2 + offY)}, {float(X1 - offX), float(Y1 - offY)}};
}

std::unique_ptr<TGPPathGradientBrush> PathBrush(const TGPGraphicsPath& path, const std::vector<uint32_t>& colors,
                                                const std::vector<float>& positions)
{
    auto brush = std::make_unique<TGPPathGradientBrush>(path);
    brush->SetInterpolationColors(colors, positions);
    return brush;
}

} // namespace

std::unique_ptr<TGPBrush> TGradientToBrush::CreateGradientBrush(const TGradient* Gradient, int W, int H, int X1, int Y1,
                                                                int X2, int Y2, bool Reverse,
                                                                TGradientType GradientType)
{
    if (!Gradient)
        return nullptr;
    FGradient = Gradient;
    std::unique_ptr<TGPBrush> brush;
    switch (GradientType) {
    case gtLinear:
        brush = CreateLinearGradientBrush(W, H, X1, Y1, X2, Y2, Reverse);
        break;
    case gtRadial:
        brush = CreateRadialGradientBrush(W, H, X1, Y1, X2, Y2, Reverse);
        break;
    case gtReflected:
        brush = CreateReflectedGradientBrush(W, H, X1, Y1, X2, Y2, Reverse);
        break;
    case gtDiamond:
        brush = CreateDiamondGradientBrush(W, H, X1, Y1, X2, Y2, Reverse);
        break;
    case gtAngle:
        brush = CreateAngleGradientBrush(W, H, X1, Y1, X2, Y2, Reverse);
        break;
    case gtSolid:
        break;
    }
    FGradient = nullptr;
    return brush;
}

int TGradientToBrush::GetColorsAndPos(std::vector<uint32_t>& Colors, std::vector<float>& Positions, bool Reverse) const
{
    Colors.clear();
    Positions.clear();
    const int count = FGradient ? FGradient->Count() : 0;
    if (count == 0) {
        Colors = {0u, 0u};
        Positions = {0.0f, 1.0f};
        return 2;
    }
    Colors.reserve(size_t(count) + 2);
    Positions.reserve(size_t(count) + 2);
    Colors.push_back(0);
    Positions.push_back(0.0f);
    for (int i = 0; i < count; ++i) {
        const TGradientColor* stop = FGradient->GetItem(Reverse ? count - 1 - i : i);
        Colors.push_back(stop->Color);
        // A list that was changed out of order in code still gives a valid blend.
        const double position = Reverse ? 1 - stop->Position : stop->Position;
        const float taken = position >= 0 ? float(std::min(position, 1.0)) : 0.0f;
        Positions.push_back(std::max(taken, Positions.back()));
    }
    Colors[0] = Colors[1];
    Colors.push_back(Colors.back());
    Positions.push_back(1.0f);
    return count + 2;
}

std::unique_ptr<TGPLinearGradientBrush> TGradientToBrush::CreateLinearGradientBrush(int W, int H, int X1, int Y1,
                                                                                    int X2, int Y2, bool Reverse)
{
    std::vector<uint32_t> colors;
    std::vector<float> positions;
    GetColorsAndPos(colors, positions, Reverse);
    const TPushedLine line = PushOut(W, H, X1, Y1, X2, Y2, positions);
    auto brush = std::make_unique<TGPLinearGradientBrush>(line.Start, line.End, 0xFFFFFFFFu, 0xFF000000u);
    brush->SetInterpolationColors(colors, positions);
    return brush;
}

std::unique_ptr<TGPLinearGradientBrush> TGradientToBrush::CreateReflectedGradientBrush(int W, int H, int X1, int Y1,
                                                                                       int X2, int Y2, bool Reverse)
{
    std::vector<uint32_t> half;
    std::vector<float> halfPositions;
    std::vector<uint32_t> colors = {0};
    std::vector<float> positions = {0.0f};
    // The first half runs from P1 to the midpoint the other way round, the second half
    // on to P2 as the gradient goes.
    for (const int second : {0, 1}) {
        const int n = GetColorsAndPos(half, halfPositions, second ? Reverse : !Reverse);
        const float base = second ? 0.5f : 0.0f;
        for (int i = 1; i + 1 < n; ++i) {
            colors.push_back(half[size_t(i)]);
            positions.push_back(base + halfPositions[size_t(i)] / 2);
        }
    }
    colors[0] = colors[1];
    colors.push_back(colors.back());
    positions.push_back(1.0f);
    const TPushedLine line = PushOut(W, H, X1, Y1, X2, Y2, positions);
    auto brush = std::make_unique<TGPLinearGradientBrush>(line.Start, line.End, 0xFFFFFFFFu, 0xFF000000u);
    brush->SetInterpolationColors(colors, positions);
    return brush;
}

std::unique_ptr<TGPPathGradientBrush> TGradientToBrush::CreateRadialGradientBrush(int, int, int X1, int Y1, int X2,
                                                                                  int Y2, bool Reverse)
{
    std::vector<uint32_t> colors;
    std::vector<float> positions;
    GetColorsAndPos(colors, positions, Reverse);
    // The ellipse is the same whichever corners bound it.
    TGPGraphicsPath path(TFillMode::FillModeAlternate);
    path.AddEllipse({float(std::min(X1, X2)), float(std::min(Y1, Y2)), float(std::abs(double(X2) - X1)),
                     float(std::abs(double(Y2) - Y1))});
    return PathBrush(path, colors, positions);
}

std::unique_ptr<TGPPathGradientBrush> TGradientToBrush::CreateDiamondGradientBrush(int, int, int X1, int Y1, int X2,
                                                                                   int Y2, bool Reverse)
{
    std::vector<uint32_t> colors;
    std::vector<float> positions;
    GetColorsAndPos(colors, positions, Reverse);
    TGPGraphicsPath path(TFillMode::FillModeAlternate);
    path.AddRectangle({float(std::min(X1, X2)), float(std::min(Y1, Y2)), float(std::abs(double(X2) - X1)),
                       float(std::abs(double(Y2) - Y1))});
    return PathBrush(path, colors, positions);
}

std::unique_ptr<TGPLinearGradientBrush> TGradientToBrush::CreateAngleGradientBrush(int, int, int, int, int, int,
                                                                                   bool Reverse)
{
    std::vector<uint32_t> colors;
    std::vector<float> positions;
    GetColorsAndPos(colors, positions, Reverse);
    auto brush = std::make_unique<TGPLinearGradientBrush>(TGPPointF{0, 0}, TGPPointF{360, 0}, 0xFFFFFFFFu, 0xFFFFFFFFu);
    brush->SetInterpolationColors(colors, positions);
    return brush;
}

void DrawAngleGradient(TGPBitmap& Bitmap, const TGPBrush& Ruler, int X, int Y, int Angle)
{
    if (Bitmap.IsNull())
        return;
    TGPBitmap ruler(361, 5);
    {
        TGPGraphics graphics(ruler);
        graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
        graphics.FillRectangle(Ruler, {0, 0, 361, 5});
    }
    // Entry i, for the angle i, holds column (i - Angle) mod 361.
    uint32_t table[361];
    for (int i = 0; i < 361; ++i)
        table[i] = ruler.GetPixel(int(((int64_t(i) - Angle) % 361 + 361) % 361), 1);
    const int width = Bitmap.GetWidth();
    const int height = Bitmap.GetHeight();
    // A pixel below the centre and its mirror image above it have angles that add up
    // to 360 exactly (atan2 is odd in y and every rounding on the way is symmetric),
    // except where the angle rounds to nothing and both are 360. So a row below the
    // centre also paints its mirror row, and the rows above it that have one are
    // left to it.
    std::vector<int> rows;
    rows.reserve(size_t(height));
    for (int y = 0; y < height; ++y)
        if (y >= Y || 2 * int64_t(Y) - y >= height)
            rows.push_back(y);
    // The rows are taken here, once, so the bands never touch the bitmap's sharing.
    const TBitmapWriteView pixels = Bitmap.WriteView();
    ParallelRows(int(rows.size()), width, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            const int y = rows[size_t(i)];
            const int64_t mirror = 2 * int64_t(Y) - y;
            uint32_t* row = pixels.Row(y);
            uint32_t* mirrored = y > Y && mirror >= 0 ? pixels.Row(int(mirror)) : nullptr;
            for (int x = 0; x < width; ++x) {
                const double angle = TCoordinateUtilities::GetAngle360(X, Y, x, y);
                const int index = std::clamp(int(std::nearbyint(angle)), 0, 360);
                row[x] = table[index];
                if (mirrored)
                    mirrored[x] = table[index == 360 ? 360 : 360 - index];
            }
        }
    });
}

} // namespace velto
