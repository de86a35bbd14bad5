/*
 * Builds a region from a list of rectangles, works out the bounding box once in the constructor,
 * and uses that box to turn down outside points before the rectangles are searched one by one.
 */
#include "Platform/Region.h"

#include <algorithm>

namespace velto {

TRegion::TRegion(std::vector<TRect> rects)
{
    // Empty rectangles go first, since their edges would otherwise stretch the bounds.
    std::erase_if(rects, [](const TRect& r) { return r.IsEmpty(); });
    FRects = std::move(rects);
    if (FRects.empty())
        return;
    FBounds = FRects.front();
    for (const TRect& r : FRects) {
        FBounds.Left = std::min(FBounds.Left, r.Left);
        FBounds.Top = std::min(FBounds.Top, r.Top);
        FBounds.Right = std::max(FBounds.Right, r.Right);
        FBounds.Bottom = std::max(FBounds.Bottom, r.Bottom);
    }
}

bool TRegion::Contains(int x, int y) const
{
    if (!FBounds.Contains(x, y))
        return false;
    return std::any_of(FRects.begin(), FRects.end(), [x, y](const TRect& r) { return r.Contains(x, y); });
}

QRegion TRegion::ToQRegion() const
{
    QRegion region;
    for (const TRect& r : FRects)
        region += ToQRect(r);
    return region;
}

} // namespace velto
