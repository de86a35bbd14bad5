#pragma once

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

    // Both compare all four bytes.
    static void ReplaceColor(TGPBitmap& Bitmap, uint32_t OldColor, uint32_t NewColor);
    static void MakeColorTransparent(TGPBitmap& Bitmap, uint32_t Color);
};

} // namespace velto
