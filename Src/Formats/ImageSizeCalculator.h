#pragma once

#include "Model/VTPalette.h"

#include <cstdint>

namespace velto {

class TGPBitmap;

// Stored sizes of an icon frame, as the icon writer lays it out.
class TImageSizeCalculator {
public:
    TImageSizeCalculator() = delete;

    // Bytes of the colour rows of a DIB; rows of 1, 4, 8 and 24 bits are padded to a
    // multiple of 4 bytes. With the palette flag the 2, 16 or 256 four-byte entries of
    // an indexed depth are added. Depths other than 1, 4, 8, 24, 32 give 0.
    static int64_t BMPImageSize(int Width, int Height, int BitCount, bool WithPalette);
    // Bytes of the 1-bit AND mask, rows padded to a multiple of 4 bytes.
    static int64_t BMPMaskSize(int Width, int Height);
    // Bytes of the PNG block the writer stores for this picture; 0 when it cannot be encoded.
    static int64_t PngImageSize(const TGPBitmap& Bitmap);
};

} // namespace velto
