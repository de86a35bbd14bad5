#include "Platform/ImageCodecs.h"

#include "Platform/BmpCodec.h"
#include "Platform/PngCodec.h"

#include <QFile>
#include <QSaveFile>

namespace velto {

namespace {

const QString PngType = QStringLiteral("image/png");
const QString BmpType = QStringLiteral("image/bmp");

// Pictures above this size are not ours to open: the largest bitmap we make, stored
// uncompressed, plus headroom.
constexpr qint64 MaxFileSize = TGPBitmap::MaxPixels * 4 + (qint64(1) << 20);

} // namespace

bool TImageCodecs::IsSupported(const QString& mimeType)
{
    return mimeType == PngType || mimeType == BmpType;
}

bool TImageCodecs::Encode(const TGPBitmap& bitmap, const QString& mimeType, QByteArray& out)
{
    if (mimeType == PngType)
        return TPngCodec::Encode(bitmap, out);
    if (mimeType == BmpType)
        return TBmpCodec::Encode(bitmap, out);
    out.clear();
    return false;
}

std::optional<TGPBitmap> TImageCodecs::Decode(const QByteArray& data, const QString& mimeType)
{
    if (mimeType == PngType)
        return TPngCodec::Decode(data);
    if (mimeType == BmpType)
        return TBmpCodec::Decode(data);
    return std::nullopt;
}

std::optional<TGPBitmap> TImageCodecs::Decode(const QByteArray& data)
{
    if (TPngCodec::IsPng(data))
        return TPngCodec::Decode(data);
    if (TBmpCodec::IsBmp(data))
        return TBmpCodec::Decode(data);
    return std::nullopt;
}

bool TImageCodecs::SaveToFile(const TGPBitmap& bitmap, const QString& fileName, const QString& mimeType)
{
    QByteArray data;
    if (!Encode(bitmap, mimeType, data))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<TGPBitmap> TImageCodecs::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return std::nullopt;
    return Decode(file.readAll());
}

} // namespace velto
