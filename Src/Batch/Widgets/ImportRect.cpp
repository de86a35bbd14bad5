/*
 * Does the geometry of the import selection: it converts points between control, zoomed and
 * picture coordinates, keeps the rectangle inside the picture and builds the texts shown for it.
 * Moves and handle drags both end in NormalizeRect. An index into the array from
 * ImportHandlePoints is the handle number that ImportHandleAt returns and that DragImportHandle
 * and ImportCursorFor branch on, so these must change together.
 */
#include "Batch/Widgets/ImportRect.h"

#include <QRegularExpression>

#include <algorithm>

namespace velto {

namespace {

// Multiplies in 64 bits before dividing, so the product can't overflow an int: 50 on a 100-wide
// zoom of a 200-wide picture gives 50 * 200 / 100 = 100. Division truncates toward zero, so -1 at
// half scale becomes 0.
int Scale(int Coordinate, int Numerator, int Denominator)
{
    return int(int64_t(Coordinate) * Numerator / std::max(1, Denominator));
}

} // namespace

TPoint TImportView::ControlToZoomed(const TPoint& P) const
{
    return {P.X + ScrollX, P.Y + ScrollY};
}

TPoint TImportView::ZoomedToPicture(const TPoint& P) const
{
    return {Scale(P.X, PictureWidth, ZoomedWidth), Scale(P.Y, PictureHeight, ZoomedHeight)};
}

TPoint TImportView::PictureToControl(const TPoint& P) const
{
    return {Scale(P.X, std::max(1, ZoomedWidth), PictureWidth) - ScrollX,
            Scale(P.Y, std::max(1, ZoomedHeight), PictureHeight) - ScrollY};
}

TGPRect NormalizeRectXY(TGPRect R)
{
    R.X = std::max(0, R.X);
    R.Y = std::max(0, R.Y);
    return R;
}

TGPRect NormalizeRectXY2(TGPRect R, int W, int H)
{
    // Expects a Width of at most W; a wider rectangle would get a negative X here.
    if (int64_t(R.X) + R.Width > W)
        R.X = W - R.Width;
    if (int64_t(R.Y) + R.Height > H)
        R.Y = H - R.Height;
    return R;
}

TGPRect NormalizeRect(TGPRect R, int W, int H)
{
    W = std::max(1, W);
    H = std::max(1, H);
    // Sizes are clamped first because the edge steps rely on them fitting. In a 100 x 50 picture
    // {90, -5, 30, 20} gets Y = 0, then X = 100 - 30 = 70, and keeps its size.
    R.Width = std::clamp(R.Width, 1, W);
    R.Height = std::clamp(R.Height, 1, H);
    return NormalizeRectXY(NormalizeRectXY2(NormalizeRectXY(R), W, H));
}

TGPRect MoveImportRect(const TPoint& Origin, const TGPRect& Rect, const TPoint& Delta, int W, int H)
{
    return NormalizeRect({Origin.X + Delta.X, Origin.Y + Delta.Y, Rect.Width, Rect.Height}, W, H);
}

TGPRect DragImportHandle(int Handle, const TGPRect& Old, const TPoint& Delta, int W, int H)
{
    TGPRect r = Old;
    const int right = Old.X + Old.Width;
    const int bottom = Old.Y + Old.Height;
    if (Handle == 0 || Handle == 3 || Handle == 6) {
        // The right edge stays put: X 10, Width 20 and Delta.X 50 give min(60, 29) = 29 and Width
        // 1.
        r.X = std::max(0, std::min(Old.X + Delta.X, right - 1));
        r.Width = right - r.X;
    }
    if (Handle == 0 || Handle == 1 || Handle == 2) {
        r.Y = std::max(0, std::min(Old.Y + Delta.Y, bottom - 1));
        r.Height = bottom - r.Y;
    }
    // Cutting the width at the border makes the right edge stop there; left to NormalizeRect, an
    // overlong width could pull X to the left instead. A width dragged to 0 or below becomes 1 in
    // NormalizeRect.
    if (Handle == 2 || Handle == 5 || Handle == 7)
        r.Width = std::min(Old.Width + Delta.X, W - r.X);
    if (Handle == 3 || Handle == 4 || Handle == 5)
        r.Height = std::min(Old.Height + Delta.Y, H - r.Y);
    return NormalizeRect(r, W, H);
}

std::array<TPoint, 8> ImportHandlePoints(int Left, int Top, int Right, int Bottom)
{
    const int middleX = Left + (Right - Left) / 2;
    const int middleY = Top + (Bottom - Top) / 2;
    return {{{Left, Top},
             {middleX, Top},
             {Right, Top},
             {Left, Bottom},
             {middleX, Bottom},
             {Right, Bottom},
             {Left, middleY},
             {Right, middleY}}};
}

int ImportHandleAt(const std::array<TDragPoint, 8>& Points, const TPoint& P)
{
    // On a small rectangle the squares can overlap; the lowest index wins, so corner 0 comes
    // before the others.
    for (size_t i = 0; i < Points.size(); ++i)
        if (Points[i].Contains(P))
            return int(i);
    return -1;
}

bool InImportRect(const TGPRect& R, const TPoint& P)
{
    return P.X >= R.X && P.Y >= R.Y && int64_t(P.X) < int64_t(R.X) + R.Width && int64_t(P.Y) < int64_t(R.Y) + R.Height;
}

std::optional<TPoint> ParseSelSize(const QString& Text)
{
    // Exactly one space must precede the x, so "64x64" is refused. Five digits at most keep toInt
    // within range.
    static const QRegularExpression pair(QStringLiteral("^\\s*(\\d{1,5}) x\\s*(\\d{1,5})\\s*$"));
    const QRegularExpressionMatch match = pair.match(Text);
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    if (width < 1 || height < 1)
        return std::nullopt;
    return TPoint{width, height};
}

std::optional<TGPRect> FixedImportRect(const QString& Text, int W, int H)
{
    const std::optional<TPoint> size = ParseSelSize(Text);
    if (!size)
        return std::nullopt;
    return NormalizeRect({0, 0, std::min(size->X, W), std::min(size->Y, H)}, W, H);
}

QString ImportRectText(const TGPRect& R, const QString& WidthLabel, const QString& HeightLabel)
{
    // The second pair is the last pixel inside: {10, 20, 30, 40} gives "(10,20)-(39,59) ".
    return QStringLiteral("(%1,%2)-(%3,%4) ")
               .arg(R.X)
               .arg(R.Y)
               .arg(int64_t(R.X) + R.Width - 1)
               .arg(int64_t(R.Y) + R.Height - 1) +
           WidthLabel + QString::number(R.Width) + ' ' + HeightLabel + QString::number(R.Height);
}

QString ImportColorText(uint32_t Color, const QString& RedLabel, const QString& GreenLabel, const QString& BlueLabel)
{
    return RedLabel + QString::number((Color >> 16) & 0xFF) + ' ' + GreenLabel + QString::number((Color >> 8) & 0xFF) +
           ' ' + BlueLabel + QString::number(Color & 0xFF);
}

TImportCursor ImportCursorFor(bool Ctrl, bool Custom, int Handle, bool Inside)
{
    if (Ctrl)
        return TImportCursor::icHand;
    // Outside Custom mode the handle number is ignored. A handle of -1 falls through to the inside
    // test.
    if (Custom) {
        switch (Handle) {
        case 0:
        case 5:
            return TImportCursor::icSizeNWSE;
        case 1:
        case 4:
            return TImportCursor::icSizeNS;
        case 2:
        case 3:
            return TImportCursor::icSizeNESW;
        case 6:
        case 7:
            return TImportCursor::icSizeWE;
        default:
            break;
        }
    }
    return Inside ? TImportCursor::icMove : TImportCursor::icDefault;
}

} // namespace velto
