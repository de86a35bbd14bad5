#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>

#include <optional>

namespace velto {

// JPEG through libjpeg-turbo: grey, YCbCr/RGB and CMYK/YCCK (Adobe's inverted
// CMYK included) to opaque 32-bpp ARGB.
class TJpegCodec {
public:
    static bool IsJpeg(const QByteArray& data);
    static std::optional<TGPBitmap> Decode(const QByteArray& data);
    // Baseline JFIF at the libjpeg quality scale (1 to 100) with the density in dots
    // per inch; the alpha byte is dropped.
    static bool Encode(const TGPBitmap& bitmap, int quality, int dpi, QByteArray& out);
};

} // namespace velto
