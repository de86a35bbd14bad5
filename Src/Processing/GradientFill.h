#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"
#include "Processing/Gradient.h"
#include "Processing/GradientToBrush.h"

namespace velto {

// How a drag lays a gradient over a whole frame: the press point is the gradient's
// start, the current point its end.
struct TGradientLayout {
    TGradientType Type = gtLinear;
    TPoint Start;
    TPoint Stop;
    bool Reverse = false;
    // Radial and diamond: the centre in percent of the dragged rectangle, and the focus
    // scales in percent.
    int CenterX = 50;
    int CenterY = 50;
    int FocusX = 0;
    int FocusY = 0;
};

// Paints the gradient over the whole bitmap, every pixel replaced:
// - linear, reflected: the brush of the drag over the bitmap;
// - radial, diamond: the ellipse or rectangle of the dragged rectangle (corners in any
//   order) filled from the border colour (the first stop, the last one reversed) to
//   the centre, which sits at the layout's percentages of the rectangle, with the
//   focus scales; every pixel outside has the border colour, and so has the whole
//   bitmap after a click without a drag;
// - angle: the conic gradient around the press point with the first stop on the ray
//   through the current point, turning clockwise.
// Nothing happens to a null bitmap or without a gradient.
void PaintGradient(TGPBitmap& Bitmap, const TGradient* Gradient, const TGradientLayout& Layout);

} // namespace velto
