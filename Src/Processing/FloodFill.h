#pragma once

#include "Platform/GPBitmap.h"

#include <cstdint>
#include <vector>

namespace velto {

// Grows the 4-connected region of pixels whose four channels each lie within a
// tolerance of the start pixel's. Create one per fill.
class TFloodFill {
public:
    // Paints fillColor over every pixel of the region reached from (x, y) with normal
    // compositing; a fully transparent fillColor erases the region to exactly that
    // value. With a mask of the image's size the colour's alpha is scaled by the mask's
    // red value (and an erasing fill moves each pixel toward fillColor by it); the region
    // still grows through unselected pixels. A mask of another size is not used.
    // tolerance is a percentage 0..100. False when (x, y) is outside the image.
    bool FloodFill(TGPBitmap& image, const TGPBitmap* mask, int x, int y, int tolerance, uint32_t fillColor);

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
    // paint(y, left, right) (right inclusive) once. The image is a read view, or the
    // write view that paint itself writes through.
    template <typename View, typename Paint> void Fill(const View& image, int x, int y, int tolerance, Paint&& paint);

    // Sized to the bitmap of each call.
    std::vector<uint8_t> FPixelsChecked;
    std::vector<TSpan> FPending;
    int FToler = 0;
};

} // namespace velto
