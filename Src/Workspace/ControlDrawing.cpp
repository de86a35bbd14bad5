/*
 * Draws axis-aligned pixel shapes by reducing each one to a solid rectangle fill: a frame is built
 * from lines, and a line is a rectangle one pixel thick.
 */
#include "Workspace/ControlDrawing.h"

#include "Platform/GPBrush.h"

#include <algorithm>
#include <cstdlib>

namespace velto {

void FillPixelRect(TGPGraphics& Canvas, uint32_t Color, int X, int Y, int Width, int Height)
{
    if (Width > 0 && Height > 0)
        Canvas.FillRectangle(TGPSolidBrush(Color), {float(X), float(Y), float(Width), float(Height)});
}

void DrawPixelLine(TGPGraphics& Canvas, uint32_t Color, int X1, int Y1, int X2, int Y2)
{
    FillPixelRect(Canvas, Color, std::min(X1, X2), std::min(Y1, Y2), std::abs(X2 - X1) + 1, std::abs(Y2 - Y1) + 1);
}

void DrawPixelFrame(TGPGraphics& Canvas, uint32_t Color, int X, int Y, int Width, int Height)
{
    if (Width < 0 || Height < 0)
        return;
    DrawPixelLine(Canvas, Color, X, Y, X + Width, Y);
    if (Height > 0)
        DrawPixelLine(Canvas, Color, X, Y + Height, X + Width, Y + Height);
    // The sides leave out the rows already drawn, so a translucent colour covers each pixel once;
    // Height 2 leaves the single row Y + 1.
    if (Height > 1) {
        DrawPixelLine(Canvas, Color, X, Y + 1, X, Y + Height - 1);
        if (Width > 0)
            DrawPixelLine(Canvas, Color, X + Width, Y + 1, X + Width, Y + Height - 1);
    }
}

} // namespace velto
