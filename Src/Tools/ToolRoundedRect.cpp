/*
 * Draws the rectangle tool's shape with rounded corners. The drag, the preview and the commit are
 * the base class's; the overrides here only exchange the geometry. Fill, outline and the ground
 * under a radial gradient all build their path through GetShape with the panel's radius, so a
 * change there reaches all three.
 */
#include "Tools/ToolRoundedRect.h"

#include "Platform/GPGraphics.h"
#include "Tools/FormToolRect.h"

#include <algorithm>

namespace velto {

TToolRoundedRect::TToolRoundedRect()
{
    FKeyName = QStringLiteral("actRoundRect");
    FCursor = 20;
    // The base constructor has already created the panel, so it can be used here.
    Panel()->ShowRadius(true);
}

TGPGraphicsPath TToolRoundedRect::GetShape(int X, int Y, int Width, int Height, int Radius)
{
    TGPGraphicsPath path(TFillMode::FillModeAlternate);
    const float x = float(X), y = float(Y), w = float(Width), h = float(Height);
    // Half the shorter side is the limit, so that opposite arcs never overlap: a radius of 30 on
    // 40 x 25 becomes 25 / 2 = 12. A negative radius or size ends at 0.
    const int r = std::max(0, std::min(Radius, std::min(Width, Height) / 2));
    if (r == 0) {
        path.AddRectangle({x, y, w, h});
        return path;
    }
    const float d = 2.0f * float(r);
    const float rf = float(r);
    // The path runs clockwise from the top edge. Angles count clockwise from the right, so the arc
    // from 270 to 360 is the top right corner. With x = 0, w = 40 and r = 10 the top line goes
    // from 10 to 30, and its arc's box starts at 20.
    path.AddLine(x + rf, y, x + w - rf, y);
    path.AddArc({x + w - d, y, d, d}, 270, 90);
    path.AddLine(x + w, y + rf, x + w, y + h - rf);
    path.AddArc({x + w - d, y + h - d, d, d}, 0, 90);
    path.AddLine(x + w - rf, y + h, x + rf, y + h);
    path.AddArc({x, y + h - d, d, d}, 90, 90);
    path.AddLine(x, y + h - rf, x, y + rf);
    path.AddArc({x, y, d, d}, 180, 90);
    path.CloseFigure();
    return path;
}

void TToolRoundedRect::PrepareImage(int X1, int Y1, int X2, int Y2, TGPGraphics& Graphics)
{
    const TGPSolidBrush border(Panel()->GetReverse() ? Panel()->GetLastColor() : Panel()->GetFirstColor());
    Graphics.SetSmoothingMode(Antialias() ? TSmoothingMode::SmoothingModeAntiAlias : TSmoothingMode::SmoothingModeNone);
    // The border colour fills the rounded path, not the whole rectangle, which would leave colour
    // outside the corners.
    Graphics.FillPath(border, GetShape(X1, Y1, X2 - X1, Y2 - Y1, Panel()->GetRadius()));
    Graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    Graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
    Graphics.FillEllipse(TGPSolidBrush(0x00FFFFFFu),
                         {float(X1), float(Y1), float(X2) - float(X1), float(Y2) - float(Y1)});
    Graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceOver);
}

void TToolRoundedRect::DrawFill(int X1, int Y1, int X2, int Y2, const TGPBrush& Brush, TGPGraphics& Graphics)
{
    Graphics.FillPath(Brush, GetShape(X1, Y1, X2 - X1, Y2 - Y1, Panel()->GetRadius()));
}

void TToolRoundedRect::DrawOutline(int X1, int Y1, int X2, int Y2, TGPGraphics& Graphics, const TGPPen& Pen)
{
    Graphics.DrawPath(Pen, GetShape(X1, Y1, X2 - X1, Y2 - Y1, Panel()->GetRadius()));
}

void TToolRoundedRect::FillCoordinateCorrection(int&, int&, int& X2, int& Y2)
{
    // Only a fill with no outline and no anti-aliasing grows. There is no test for an empty drag:
    // a press without a move gives a 1 x 1 shape, whose radius is 1 / 2 = 0, so one plain square
    // is filled.
    if (!Antialias() && Panel()->GetOutlineType() == otFill) {
        ++X2;
        ++Y2;
    }
}

} // namespace velto
