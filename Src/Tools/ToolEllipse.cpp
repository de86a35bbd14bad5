/*
 * Swaps the rectangle tool's drawing steps for ellipse calls on the same corner coordinates, and
 * leaves the preparation step empty.
 */
#include "Tools/ToolEllipse.h"

#include "Platform/GPGraphics.h"
#include "Tools/FormToolRect.h"

namespace velto {

TToolEllipse::TToolEllipse()
{
    FKeyName = QStringLiteral("actEllipse");
    FCursor = 21;
    FAntialiasFix = true;
}

void TToolEllipse::PrepareImage(int, int, int, int, TGPGraphics&) {}

void TToolEllipse::DrawFill(int X1, int Y1, int X2, int Y2, const TGPBrush& Brush, TGPGraphics& Graphics)
{
    Graphics.FillEllipse(Brush, {float(X1), float(Y1), float(X2) - float(X1), float(Y2) - float(Y1)});
}

void TToolEllipse::DrawOutline(int X1, int Y1, int X2, int Y2, TGPGraphics& Graphics, const TGPPen& Pen)
{
    Graphics.DrawEllipse(Pen, {float(X1), float(Y1), float(X2) - float(X1), float(Y2) - float(Y1)});
}

// A fill without an outline gets one pixel more on the right and bottom: corners (10, 10) and (50,
// 30) become (10, 10) and (51, 31).
void TToolEllipse::FillCoordinateCorrection(int&, int&, int& X2, int& Y2)
{
    if (Panel()->GetOutlineType() == otFill) {
        ++X2;
        ++Y2;
    }
}

} // namespace velto
