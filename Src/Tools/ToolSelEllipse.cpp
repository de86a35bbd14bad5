/*
 * Reuses the rectangular marquee's press, drag and release handling and swaps in an ellipse for
 * both the mask shape and the rubber band.
 */
#include "Tools/ToolSelEllipse.h"

#include "Model/GDIUtils.h"
#include "Platform/GPGraphics.h"
#include "Tools/FormToolSel.h"

namespace velto {

TToolSelEllipse::TToolSelEllipse()
{
    FKeyName = QStringLiteral("actSelEllipse");
    FCursor = 9;
}

void TToolSelEllipse::AddShape(int X, int Y, int W, int H)
{
    const TfrmToolSel& panel = *Panel();
    FillShape(EllipseShape({X, Y, W, H}, PressMoved(), panel.GetFixedSelection(), panel.GetAntialiased()), true);
}

void TToolSelEllipse::DrawShapePreview(TGPGraphics& Canvas)
{
    // A still press spans no more than one zoomed pixel, so no band is drawn.
    if (!Panel()->GetFixedSelection() && !PressMoved())
        return;
    TPoint from, to;
    if (PreviewCorners(from, to))
        GDI::XorEllipse(Canvas.Target(), from.X, from.Y, to.X, to.Y);
}

} // namespace velto
