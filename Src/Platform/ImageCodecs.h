#pragma once

#include "Platform/BmpCodec.h"
#include "Platform/GPBitmap.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace velto {

// The pixel format a decoded picture had in its file, as the platform names formats:
// bits per pixel (an indexed PNG of 2 bits counts as 4, as there is no 2-bit format;
// 16-bit PNG samples count as 48 or 64), whether the format carries alpha, and the
// palette of an indexed picture (opaque ARGB, as many entries as the file holds).
struct TPictureFormat {
    int BitCount = 32;
    bool HasAlpha = true;
    std::vector<uint32_t> Palette;
};

// Encoders and decoders chosen by MIME type, as the platform raster engine offers
// them: "image/png" and "image/bmp".
class TImageCodecs {
public:
    static bool IsSupported(const QString& mimeType);
    static bool Encode(const TGPBitmap& bitmap, const QString& mimeType, QByteArray& out);
    // The same with the picture's resolution in dots per inch.
    static bool Encode(const TGPBitmap& bitmap, const QString& mimeType, int dpi, QByteArray& out);
    static std::optional<TGPBitmap> Decode(const QByteArray& data, const QString& mimeType);
    // The decoder is picked by the data's signature; empty for anything else.
    static std::optional<TGPBitmap> Decode(const QByteArray& data);
    // The same, with the format the file stored the picture in.
    static std::optional<TGPBitmap> Decode(const QByteArray& data, TPictureFormat& format);
    // Indexed pictures of 1, 4 or 8 bits and 24-bit pictures (alpha dropped) for the
    // encoders that store those depths.
    static bool EncodeIndexed(const TBmpIndexedImage& image, const QString& mimeType, QByteArray& out);
    static bool Encode24(const TGPBitmap& bitmap, const QString& mimeType, QByteArray& out);
    // Written to a temporary file in the target folder and renamed on success, so a
    // failure leaves any old file as it was.
    static bool SaveToFile(const TGPBitmap& bitmap, const QString& fileName, const QString& mimeType);
    static std::optional<TGPBitmap> LoadFromFile(const QString& fileName);
};

} // namespace velto
