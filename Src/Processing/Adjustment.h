#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"
#include "Processing/CommonTypes.h"
#include "Processing/PixelOPUnary.h"

#include <cstdint>

namespace velto {

class TGradient;

enum TFadeoutStyle { foVertical, foHorizontal, foDiagonalUp, foDiagonalDown, foDiamond, foRadial };

// The whole-frame adjustments. Every operation changes a 32-bpp ARGB frame in place. A
// mask (read by its red byte) limits an operation only when it has exactly the frame's
// width and height; a missing mask or one of another size changes the whole frame.
// Percentages become 0..255 amounts as value x 255 div 100.
class TAdjustment {
public:
    static void ColorBalance(TGPBitmap& Frame, const TGPBitmap* Mask, int Red, int Green, int Blue);
    // Hue -180..180.
    static void Colorize(TGPBitmap& Frame, const TGPBitmap* Mask, int Hue, int Saturation, int Brightness);
    static void Contrast(TGPBitmap& Frame, const TGPBitmap* Mask, int Contrast, int Brightness, bool Legacy);
    static void CurvesChannel(TGPBitmap& Frame, const TGPBitmap* Mask, const TCurve& Red, const TCurve& Green,
                              const TCurve& Blue);
    static void ExactReplaceColor(TGPBitmap& Frame, const TGPBitmap* Mask, const TArrayOfReplaceData& List);
    static void Hue(TGPBitmap& Frame, const TGPBitmap* Mask, int Hue, int Saturation, int Brightness, int RangeStart,
                    int RangeStop);
    // The four colours carry the red, green and blue levels.
    static void Levels(TGPBitmap& Frame, const TGPBitmap* Mask, uint32_t InLow, uint32_t InHigh, uint32_t OutLow,
                       uint32_t OutHigh, double GammaRed, double GammaGreen, double GammaBlue);
    static void MakeColorTransparent(TGPBitmap& Frame, const TGPBitmap* Mask, uint32_t Color, int Tolerance,
                                     int SoftEdge);
    static void Noise(TGPBitmap& Frame, const TGPBitmap* Mask, int Amount, bool Mono);
    static void Opacity(TGPBitmap& Frame, const TGPBitmap* Mask, int Change);
    static void ReplaceColor(TGPBitmap& Frame, const TGPBitmap* Mask, uint32_t Color, int Tolerance, int Hue,
                             int Saturation, int Brightness);

    static void FlipHoriz(TGPBitmap& Frame);
    static void FlipVert(TGPBitmap& Frame);
    static void Rotate180(TGPBitmap& Frame);

    // The frame's silhouette moved by the offset, in Color ($00BBGGRR) with its alpha
    // changed by Opacity percent, blurred by Size and laid under the frame. The result,
    // frame over shadow, replaces the frame; through a mask each pixel moves toward it
    // by the mask's amount.
    static void Shadow(TGPBitmap& Frame, const TGPBitmap* Mask, uint32_t Color, int Opacity, int Size, int OffsetX,
                       int OffsetY);
    // The shadow of the area outside the moved shape, laid over the frame without
    // changing its alpha: the inside of the shape is shaded along the edges the offset
    // points away from.
    static void InnerShadow(TGPBitmap& Frame, const TGPBitmap* Mask, uint32_t Color, int Opacity, int Size, int OffsetX,
                            int OffsetY);
    // Multiplies the alpha inside Rect by the gradient's alpha (in whole percent) laid
    // over Rect in Style; colours and everything outside Rect stay.
    static void Fadeout(TGPBitmap& Frame, const TGPBitmap* Mask, const TGradient& Gradient, TFadeoutStyle Style,
                        const TGPRect& Rect);
    // A lit relief along the shape's edges: Angle and Elevation in degrees, Size the
    // edge width, Soften the blur passes of the light; the colours ARGB, the opacities
    // 0..100. Plateaus and transparent pixels stay; alpha never changes.
    static void Bevel(TGPBitmap& Frame, const TGPBitmap* Mask, int Angle, int Size, int Elevation, int Soften,
                      uint32_t Highlight, uint32_t ShadowColor, int HighlightOpacity, int ShadowOpacity);

    // Whether a mask limits the frame: present, with the frame's width and height.
    static bool MaskFits(const TGPBitmap& Frame, const TGPBitmap* Mask);
    // Runs the operator through the mask when it fits, else over the whole frame.
    static void Run(TGPBitmap& Frame, const TGPBitmap* Mask, TUnaryPixelOp& Op);
};

// The bevel's grey blur on a work map whose channels are equal (one byte per pixel
// here): every pixel off the outermost border becomes (centre + 4 x the sum of its
// eight neighbours) div 29, at most 255. The weights sum to 33, so it also brightens.
void BevelGreyBlur(uint8_t* Map, int Width, int Height);

} // namespace velto
