#pragma once

#include "Model/BlendModes.h"
#include "Platform/GPBitmap.h"

#include <cstdint>

namespace velto {

// Pixel loops over 32-bpp ARGB bitmaps. Placed functions put the whole source with its
// top-left corner at (X, Y) of the destination; same-place functions take the
// rectangle (X, Y, W, H) at the same coordinates in every bitmap. Everything is clipped
// to the destination first; a rectangle that cannot be locked in a bitmap (a source or
// mask too small) makes the call change nothing. A mask is read by its red byte only.
class TGDIBitmap {
public:
    TGDIBitmap() = delete;

    // Operators that write the source (painting behind) change Src.
    static void Blend(TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, const TBlend& Blend, int Opacity);
    // The operator sees a copy of each source pixel with its alpha scaled by the mask
    // (read at destination coordinates); Src is never written.
    static void BlendMask(const TGPBitmap& Src, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y,
                          const TBlend& Blend, int Opacity);
    static void Merge(TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H, const TBlend& Blend, int Opacity);
    static void MergeMask(const TGPBitmap& Src, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y, int W, int H,
                          const TBlend& Blend, int Opacity);
    // Merge at amount 255, for the 0..255 operators.
    static void FadeOut(TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H, const TBlend& Blend);
    // The mask's red is the amount handed to the operator.
    static void FadeOutMask(TGPBitmap& Src, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y, int W, int H,
                            const TBlend& Blend);

    static void Copy(const TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H);
    // The rectangle (X, Y, W, H) of Src to (0, 0) of Dst, where both bitmaps have pixels.
    static void Copy2(const TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H);
    // Dst's alpha becomes Src's over the area both bitmaps cover.
    static void CopyAlpha(const TGPBitmap& Src, TGPBitmap& Dst);
    // Both compare all four bytes.
    static void ReplaceColor(TGPBitmap& Bitmap, uint32_t OldColor, uint32_t NewColor);
    static void MakeColorTransparent(TGPBitmap& Bitmap, uint32_t Color);
};

} // namespace velto
