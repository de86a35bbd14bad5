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
};

} // namespace velto
