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
    struct TEncodeOptions {
        // Reversible 5/3 wavelet with the codec's defaults; otherwise the irreversible
        // 9/7 in one layer at a compression ratio of 100 / Quality.
        bool Lossless = true;
        int Quality = 100; // 1 to 100
        // A bare code stream instead of a JP2 file.
        bool CodeStream = false;
    };

    // The bitmap's four channels, the fourth marked as opacity.
    static bool Encode(const TGPBitmap& bitmap, QByteArray& out);
    static bool Encode(const TGPBitmap& bitmap, const TEncodeOptions& options, QByteArray& out);
};

} // namespace velto
