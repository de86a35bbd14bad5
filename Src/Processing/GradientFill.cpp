/*
 * Lays a gradient over a whole bitmap according to a drag. The brush is built first and the bitmap
 * cleared, then one of three routes paints it: a conic drawing for angles, a path brush wrapped
 * with a border colour, or a plain rectangle fill.
 */
#include "Processing/GradientFill.h"

#include "Platform/GPGraphics.h"
#include "Services/Core/Utilities.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr uint32_t Cleared = 0x00FFFFFFu;

// Matches the colour the brush starts with. Without stops GetItem gives null, even for index -1,
// and the border is transparent.
uint32_t BorderColor(const TGradient& gradient, bool reverse)
{
    const TGradientColor* stop = gradient.GetItem(reverse ? gradient.Count() - 1 : 0);
    return stop ? stop->Color : 0;
}

// The path brush inside its path and the border colour everywhere else. Deciding both
// at the same point of every pixel leaves no pixel between the shape and its
// surroundings unpainted.
class TBorderedPathBrush : public TGPBrush {
public:
    // Only a reference to the path brush is kept, so that brush must outlive this one.
    TBorderedPathBrush(const TGPPathGradientBrush& path, uint32_t border) : FPath(path), FBorder(border) {}
    uint32_t ColorAt(double x, double y) const override
    {
        const double position = FPath.PositionAt(x, y);
        return position < 0 ? FBorder : FPath.ColorAtPosition(position);
    }

private:
    const TGPPathGradientBrush& FPath;
    uint32_t FBorder;
};

} // namespace

void PaintGradient(TGPBitmap& Bitmap, const TGradient* Gradient, const TGradientLayout& Layout)
{
    if (Bitmap.IsNull() || !Gradient)
        return;
    const int w = Bitmap.GetWidth();
    const int h = Bitmap.GetHeight();
    const TPoint s = Layout.Start;
    const TPoint e = Layout.Stop;
    TGradientToBrush gtb;
    const std::unique_ptr<TGPBrush> brush =
        gtb.CreateGradientBrush(Gradient, w, h, s.X, s.Y, e.X, e.Y, Layout.Reverse, Layout.Type);
    TGPGraphics graphics(Bitmap);
    // Clearing comes before the brush test, so a type without a brush, such as gtSolid, leaves the
    // bitmap transparent.
    graphics.Clear(Cleared);
    if (!brush)
        return;
    if (Layout.Type == gtAngle) {
        DrawAngleGradient(Bitmap, *brush, s.X, s.Y,
                          int(std::nearbyint(TCoordinateUtilities::GetAngle360(s.X, s.Y, e.X, e.Y))));
        return;
    }
    if (auto* path = dynamic_cast<TGPPathGradientBrush*>(brush.get())) {
        const int x1 = std::min(s.X, e.X);
        const int y1 = std::min(s.Y, e.Y);
        const int x2 = std::max(s.X, e.X);
        const int y2 = std::max(s.Y, e.Y);
        path->SetFocusScales(float(Layout.FocusX / 100.0), float(Layout.FocusY / 100.0));
        // Measured from the left and top edges whichever way the drag went: from x 200 to 100 with
        // CenterX 25, the centre is at 100 + 25 * 100 / 100 = 125.
        path->SetCenterPoint({float(x1 + int64_t(Layout.CenterX) * (x2 - x1) / 100.0),
                              float(y1 + int64_t(Layout.CenterY) * (y2 - y1) / 100.0)});
        // Translucent colours must replace the pixels with their alpha intact, not be blended over
        // them.
        graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
        graphics.FillRectangle(TBorderedPathBrush(*path, BorderColor(*Gradient, Layout.Reverse)),
                               {0, 0, float(w), float(h)});
        return;
    }
    graphics.FillRectangle(*brush, {0, 0, float(w), float(h)});
}

} // namespace velto
