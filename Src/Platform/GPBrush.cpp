#include "Platform/GPBrush.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

int FloorMod(double value, int size)
{
    const double m = std::fmod(std::floor(value), double(size));
    const int index = int(m < 0 ? m + size : m);
    return index >= size ? 0 : index;
}

// Halves to even for the channel range without a library call: adding and taking
// away 1.5 x 2^52 leaves the double rounded to an integer in the current (nearest,
// ties to even) mode.
inline double RoundChannel(double value)
{
    constexpr double shifter = 6755399441055744.0;
    const double rounded = (value + shifter) - shifter;
    return rounded < 0 ? 0 : rounded > 255 ? 255 : rounded;
}

uint32_t Interpolate(uint32_t color1, uint32_t color2, double t)
{
    uint32_t result = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const double c1 = (color1 >> shift) & 0xFF;
        const double c2 = (color2 >> shift) & 0xFF;
        result |= uint32_t(RoundChannel(c1 + (c2 - c1) * t)) << shift;
    }
    return result;
}

} // namespace

void TGPBrush::ColorRow(double x, double y, int count, uint32_t* out) const
{
    for (int i = 0; i < count; ++i)
        out[i] = ColorAt(x + i, y);
}

uint32_t TGPTextureBrush::ColorAt(double x, double y) const
{
    x -= FDx;
    y -= FDy;
    if (FTexture.IsNull() || !std::isfinite(x) || !std::isfinite(y))
        return 0;
    return FTexture.GetPixel(FloorMod(x, FTexture.GetWidth()), FloorMod(y, FTexture.GetHeight()));
}

void TGPTextureBrush::ColorRow(double x, double y, int count, uint32_t* out) const
{
    const double wx = x - FDx;
    const double wy = y - FDy;
    if (FTexture.IsNull() || !std::isfinite(wx) || !std::isfinite(wy)) {
        std::fill_n(out, count, 0u);
        return;
    }
    const int width = FTexture.GetWidth();
    const uint32_t* row = FTexture.ScanLine(FloorMod(wy, FTexture.GetHeight()));
    int column = FloorMod(wx, width);
    int done = 0;
    while (done < count) {
        const int run = std::min(count - done, width - column);
        std::copy_n(row + column, run, out + done);
        done += run;
        column = 0;
    }
}

uint32_t TGPLinearGradientBrush::ColorAt(double x, double y) const
{
    uint32_t color = 0;
    ColorRow(x, y, 1, &color);
    return color;
}

void TGPLinearGradientBrush::ColorRow(double x, double y, int count, uint32_t* out) const
{
    const double dx = double(FPoint2.X) - FPoint1.X;
    const double dy = double(FPoint2.Y) - FPoint1.Y;
    const double length2 = dx * dx + dy * dy;
    if (!(length2 > 0) || !std::isfinite(x) || !std::isfinite(y)) {
        std::fill_n(out, count, FColor1);
        return;
    }
    const double across = (y - FPoint1.Y) * dy;
    for (int i = 0; i < count; ++i) {
        double t = ((x + i - FPoint1.X) * dx + across) / length2;
        t -= std::floor(t);
        out[i] = ColorAtParameter(t);
    }
}

uint32_t TGPLinearGradientBrush::ColorAtParameter(double t) const
{
    if (FStopColors.empty())
        return Interpolate(FColor1, FColor2, t);
    size_t stop = 1;
    while (stop + 1 < FStopPositions.size() && t > FStopPositions[stop])
        ++stop;
    const double from = FStopPositions[stop - 1];
    const double span = FStopPositions[stop] - from;
    const double local = span > 0 ? std::clamp((t - from) / span, 0.0, 1.0) : 1.0;
    return Interpolate(FStopColors[stop - 1], FStopColors[stop], local);
}

bool TGPLinearGradientBrush::SetInterpolationColors(const std::vector<uint32_t>& Colors,
                                                    const std::vector<float>& Positions)
{
    if (Colors.size() < 2 || Colors.size() != Positions.size() || Positions.front() != 0.0f || Positions.back() != 1.0f)
        return false;
    for (size_t i = 1; i < Positions.size(); ++i)
        if (!(Positions[i] >= Positions[i - 1]))
            return false;
    FStopColors = Colors;
    FStopPositions = Positions;
    return true;
}

} // namespace velto
