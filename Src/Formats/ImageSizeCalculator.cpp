/*
 * Works out the bytes an icon frame takes: the DIB colour rows and mask by 64-bit arithmetic, the
 * PNG form by encoding the picture and measuring it.
 */
#include "Formats/ImageSizeCalculator.h"

#include "Platform/PngCodec.h"

namespace velto {

namespace {

int64_t PaddedRow(int64_t bits)
{
    // Rounds up to whole 32-bit words: 32 bits give 4 bytes, 33 bits give 8.
    return (bits + 31) / 32 * 4;
}

} // namespace

int64_t TImageSizeCalculator::BMPImageSize(int Width, int Height, int BitCount, bool WithPalette)
{
    if (Width <= 0 || Height <= 0)
        return 0;
    int64_t palette = 0;
    switch (BitCount) {
    case 1:
        palette = 8;
        break;
    case 4:
        palette = 64;
        break;
    case 8:
        palette = 1024;
        break;
    case 24:
        break;
    case 32:
        // Four-byte pixels need no padding and have no palette, so the flag changes nothing here.
        return int64_t(4) * Width * Height;
    default:
        return 0;
    }
    return PaddedRow(int64_t(Width) * BitCount) * Height + (WithPalette ? palette : 0);
}

int64_t TImageSizeCalculator::BMPMaskSize(int Width, int Height)
{
    if (Width <= 0 || Height <= 0)
        return 0;
    return PaddedRow(Width) * Height;
}

int64_t TImageSizeCalculator::PngImageSize(const TGPBitmap& Bitmap)
{
    QByteArray png;
    if (!TPngCodec::Encode(Bitmap, png))
        return 0;
    return png.size();
}

} // namespace velto
