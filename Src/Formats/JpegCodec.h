#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>
#include <QSize>

#include <optional>

namespace velto {

// JPEG through libjpeg-turbo: grey, YCbCr/RGB and CMYK/YCCK (Adobe's inverted
// CMYK included) to opaque 32-bpp ARGB.
class TJpegCodec {
public:
    static bool IsJpeg(const QByteArray& data);
    // At full size; with a box, at the smallest of the decoder's scales n/8 whose size
    // still covers the picture fitted into the box with its proportions kept, for the
    // caller to resample to that fit. The import pixel cap holds for the full size,
    // which goes to fullSize when asked for.
    static std::optional<TGPBitmap> Decode(const QByteArray& data, QSize fitBox = {}, QSize* fullSize = nullptr);
    // Baseline JFIF at the libjpeg quality scale (1 to 100) with the density in dots
    // per inch; the alpha byte is dropped.
    static bool Encode(const TGPBitmap& bitmap, int quality, int dpi, QByteArray& out);
};

} // namespace velto
