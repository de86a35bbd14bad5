#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>

#include <optional>

namespace velto {

// JPEG 2000 through OpenJPEG, as a JP2 file or a bare J2K code stream. Grey, grey
// with alpha, RGB and RGBA components of any precision up to 16 bits, subsampled
// components included, become 32-bpp ARGB.
class TJpeg2000Codec {
public:
    static bool IsJp2(const QByteArray& data);
    static bool IsJ2k(const QByteArray& data);
    static std::optional<TGPBitmap> Decode(const QByteArray& data);
    // A JP2 file of the bitmap's four channels, with the codec's default coding
    // parameters (one lossless layer).
    static bool Encode(const TGPBitmap& bitmap, QByteArray& out);
};

} // namespace velto
