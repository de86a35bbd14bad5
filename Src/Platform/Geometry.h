#pragma once

#include <QRect>

namespace velto {

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Windows-style rectangle: right and bottom are exclusive. An empty rectangle has
// width and height 0 (or below).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// The raster engine's rectangle: origin and size.
struct TGPRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    friend bool operator==(const TGPRect&, const TGPRect&) = default;
};

struct TGPPointF {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TGPPointF&, const TGPPointF&) = default;
};

struct TGPRectF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    friend bool operator==(const TGPRectF&, const TGPRectF&) = default;
};

inline TGPRect ToGPRect(const TRect& r)
{
    return {r.Left, r.Top, r.Width(), r.Height()};
}
inline TRect ToRect(const TGPRect& r)
{
    return {r.X, r.Y, r.X + r.Width, r.Y + r.Height};
}

// Qt boundary only; QRect's right()/bottom() are inclusive and never used here.
inline QRect ToQRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}
inline TRect FromQRect(const QRect& r)
{
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

} // namespace velto
