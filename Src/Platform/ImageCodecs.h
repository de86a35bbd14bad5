#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velto {

// Encoders and decoders chosen by MIME type, as the platform raster engine offers
// them: "image/png" and "image/bmp".
class TImageCodecs {
public:
    static bool IsSupported(const QString& mimeType);
    static bool Encode(const TGPBitmap& bitmap, const QString& mimeType, QByteArray& out);
    static std::optional<TGPBitmap> Decode(const QByteArray& data, const QString& mimeType);
    // The decoder is picked by the data's signature; empty for anything else.
    static std::optional<TGPBitmap> Decode(const QByteArray& data);
    // Written to a temporary file in the target folder and renamed on success, so a
    // failure leaves any old file as it was.
    static bool SaveToFile(const TGPBitmap& bitmap, const QString& fileName, const QString& mimeType);
    static std::optional<TGPBitmap> LoadFromFile(const QString& fileName);
};

} // namespace velto
