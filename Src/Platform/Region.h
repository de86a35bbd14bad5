#pragma once

#include "Platform/Geometry.h"

#include <QRegion>

#include <vector>

namespace velto {

// A set of pixels as the rectangles it was built from (Windows-style, right and bottom
// exclusive), kept in the order given, with their bounding box. A value type: copies
// never share.
class TRegion {
public:
    TRegion() = default;
    explicit TRegion(std::vector<TRect> rects);

    bool IsEmpty() const { return FRects.empty(); }
    const std::vector<TRect>& Rects() const { return FRects; }
    // (0, 0, 0, 0) when empty.
    const TRect& Bounds() const { return FBounds; }
    bool Contains(int x, int y) const;
    // For clipping a painter at the Qt boundary.
    QRegion ToQRegion() const;

private:
    std::vector<TRect> FRects;
    TRect FBounds;
};

} // namespace velto
