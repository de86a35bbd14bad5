#pragma once

#include "Platform/Geometry.h"

#include <vector>

namespace velto {

// The path rasteriser of the painting tools: the points of the segment from x (the
// start point) to y (the end point), the start itself left out. Along the longer axis
// every step is one pixel; the other coordinate is the exact quotient of the step
// rounded to the nearest integer, a tie going to the even neighbour. A segment whose
// extents are equal runs along y; one whose ends coincide has no points.
class Tline {
public:
    Tline() = default;
    Tline(const TPoint& Start, const TPoint& End) : x(Start), y(End) {}

    // Fills Pixels anew; a long segment holds as many points as it spans.
    void Draw();
    // The N-th point, N from 1; (0, 0) for an N outside the points.
    TPoint getpixel(int N) const;
    int PixelNumber() const { return int(Pixels.size()); }

    TPoint x;
    TPoint y;
    std::vector<TPoint> Pixels;
};

} // namespace velto
