#pragma once

#include "Platform/GPBitmap.h"

#include <cstdint>
#include <vector>

namespace velto {

// Grows the 4-connected region of pixels whose four channels each lie within a
// tolerance of the start pixel's. Create one per fill.
class TFloodFill {
public:
    // Writes fillValue (all four bytes) into mask at every pixel of the region of
    // image reached from (x, y); image is only read. tolerance is a percentage 0..100.
    // False, with nothing written, when the mask's size differs from the image's or
    // (x, y) is outside it.
    bool MaskFloodFill(const TGPBitmap& image, TGPBitmap& mask, int x, int y, int tolerance, uint32_t fillValue);

private:
    struct TSpan {
        int X;
        int Y;
    };

    // Marks the region in FPixelsChecked and hands every horizontal run of it to
    // paint(y, left, right) (right inclusive) once.
    template <typename Paint>
    void Fill(const TBitmapData& image, int x, int y, int tolerance, Paint&& paint);

    // Sized to the bitmap of each call.
    std::vector<uint8_t> FPixelsChecked;
    std::vector<TSpan> FPending;
    int FToler = 0;
};

} // namespace velto
