#pragma once

#include "Model/BlendModes.h"
#include "Platform/GPBitmap.h"

namespace velto {

// The pixel loops of the painting tools' strokes. Stroke (the stroke layer or the
// pencil's marker layer) and Orig (the target at the stroke's start) have the target's
// size; a mask, read by its red byte, has it too. The dab or stamp is clipped to the
// target; bitmaps of another size change nothing.

// Where the dab's alpha is not 0: the stroke pixel takes the dab by normal blending,
// and the target pixel becomes the stroke-start pixel with the stroke pixel blended
// on, its alpha first scaled by the mask where there is one.
void ComposeStrokeDab(const TGPBitmap& Dab, int X, int Y, TGPBitmap& Stroke, const TGPBitmap& Orig, TGPBitmap& Target,
                      const TGPBitmap* Mask, const TBlend& Blend);

// Where the stamp's alpha is not 0 and the marker is still clear: the colour, its
// alpha scaled by the mask where there is one, is blended onto the stroke-start pixel
// into the target, and the marker is set; a pixel is painted once per stroke.
void ComposePencilStamp(const TGPBitmap& Stamp, int X, int Y, uint32_t Color, TGPBitmap& Marker, const TGPBitmap& Orig,
                        TGPBitmap& Target, const TGPBitmap* Mask, const TBlend& Blend);

} // namespace velto
