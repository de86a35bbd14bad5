#pragma once

#include "Platform/GPGraphics.h"

#include <cstdint>

namespace velto {

// Whole-pixel shapes of the controls' own looks, drawn exactly (no anti-aliasing).

// The pixels x .. x + Width - 1, y .. y + Height - 1; nothing for an empty size.
void FillPixelRect(TGPGraphics& Canvas, uint32_t Color, int X, int Y, int Width, int Height);
// A horizontal or vertical 1-pixel line with both ends included.
void DrawPixelLine(TGPGraphics& Canvas, uint32_t Color, int X1, int Y1, int X2, int Y2);
// The 1-pixel outline of the pixels X .. X + Width, Y .. Y + Height (both ends
// included, as a rectangle drawn with a 1-pixel pen).
void DrawPixelFrame(TGPGraphics& Canvas, uint32_t Color, int X, int Y, int Width, int Height);

} // namespace velto
