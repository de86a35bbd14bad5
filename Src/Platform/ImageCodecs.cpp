/*
 * Turns bitmaps into PNG or BMP bytes and back by passing each call to the matching codec, and
 * keeps no state between calls. Encoding picks the codec by an exact MIME string; decoding picks
 * it the same way or by the data's own signature. The decode that also reports the stored format
 * takes it from the BMP decoder, but for PNG walks the chunks a second time after the pixels have
 * decoded. Saving encodes in memory before the target is opened, and loading checks the size
 * before it reads and then decodes by signature.
 */
#include "Platform/ImageCodecs.h"

#include "Platform/BmpCodec.h"
#include "Platform/PngCodec.h"
#include "Platform/SafeFile.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace velto {

namespace {

const QString PngType = QStringLiteral("image/png");
const QString BmpType = QStringLiteral("image/bmp");

// Pictures above this size are not ours to open: the largest bitmap we make, stored
// uncompressed, plus headroom.
constexpr qint64 MaxFileSize = TGPBitmap::MaxPixels * 4 + (qint64(1) << 20);

// PNG stores lengths with the most significant byte first, so 00 00 01 00 reads as 256 whatever
// the host's byte order.
uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The header's depth and colour type and the chunks before the image data that change
// the format (palette, transparency). Walks the chunks within the data only.
std::optional<TPictureFormat> PngFormat(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    const size_t size = size_t(data.size());
    // 33 bytes are the 8-byte signature and a whole IHDR chunk (length 4, type 4, data 13, CRC 4),
    // so the fixed offsets 24 and 25 below lie inside the data.
    if (size < 33)
        return std::nullopt;
    const int depth = bytes[24];
    const int colorType = bytes[25];
    bool transparency = false;
    std::vector<uint32_t> palette;
    size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = BigEndian32(bytes + at);
        // A chunk takes 12 bytes besides its data. The loop condition keeps this subtraction from
        // wrapping, and comparing with what is left avoids a sum that could overflow.
        if (length > size - at - 12)
            break;
        const uint8_t* type = bytes + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            break;
        // Three bytes make one entry; an incomplete last entry is dropped, and entries past 256
        // are ignored because an index has at most 8 bits.
        if (std::memcmp(type, "PLTE", 4) == 0)
            for (uint32_t i = 0; i + 3 <= length && palette.size() < 256; i += 3) {
                const uint8_t* c = bytes + at + 8 + i;
                palette.push_back(0xFF000000u | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2]);
            }
        if (std::memcmp(type, "tRNS", 4) == 0)
            transparency = true;
        at += 12 + size_t(length);
    }
    TPictureFormat format;
    switch (colorType) {
    case 3:
        format.BitCount = depth <= 1 ? 1 : depth <= 4 ? 4 : 8;
        format.HasAlpha = false;
        format.Palette = std::move(palette);
        break;
    // Grey and true colour share this case: 8-bit grey counts as 24, or as 32 once a tRNS chunk
    // was seen, and 16-bit samples count as 48 or 64.
    case 0:
    case 2:
        format.BitCount = depth == 16 ? (transparency ? 64 : 48) : (transparency ? 32 : 24);
        format.HasAlpha = transparency;
        break;
    // Colour types 4 and 6, which have an alpha channel, end here, and HasAlpha keeps its default
    // of true.
    default:
        format.BitCount = depth == 16 ? 64 : 32;
        break;
    }
    return format;
}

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
    // An unknown type also empties the output, so bytes from an earlier call are not taken for a
    // result.
    out.clear();
    return false;
}

bool TImageCodecs::Encode(const TGPBitmap& bitmap, const QString& mimeType, int dpi, QByteArray& out)
{
    if (mimeType == PngType)
        return TPngCodec::EncodeWithResolution(bitmap, dpi, out);
    if (mimeType == BmpType)
        return TBmpCodec::Encode(bitmap, out, dpi);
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

std::optional<TGPBitmap> TImageCodecs::Decode(const QByteArray& data, TPictureFormat& format)
{
    if (TPngCodec::IsPng(data)) {
        auto bitmap = TPngCodec::Decode(data);
        // The chunks are walked only after the pixels decoded; on failure the caller's format
        // stays as it was.
        const auto found = bitmap ? PngFormat(data) : std::nullopt;
        if (!found)
            return std::nullopt;
        format = *found;
        return bitmap;
    }
    if (TBmpCodec::IsBmp(data)) {
        TBmpInfo info;
        auto bitmap = TBmpCodec::Decode(data, &info);
        if (!bitmap)
            return std::nullopt;
        format = TPictureFormat{};
        format.BitCount = info.BitCount;
        format.HasAlpha = info.BitCount == 32;
        format.Palette = info.Palette;
        return bitmap;
    }
    return std::nullopt;
}

bool TImageCodecs::EncodeIndexed(const TBmpIndexedImage& image, const QString& mimeType, QByteArray& out)
{
    if (mimeType == PngType)
        return TPngCodec::EncodeIndexed(image, out);
    if (mimeType == BmpType)
        return TBmpCodec::EncodeIndexed(image, out);
    out.clear();
    return false;
}

bool TImageCodecs::Encode24(const TGPBitmap& bitmap, const QString& mimeType, QByteArray& out)
{
    if (mimeType == PngType)
        return TPngCodec::Encode24(bitmap, out);
    if (mimeType == BmpType)
        return TBmpCodec::Encode24(bitmap, out);
    out.clear();
    return false;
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
    return CommitSaveFile(file);
}

std::optional<TGPBitmap> TImageCodecs::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    // Checked before readAll, so an oversized file is turned down without being loaded into
    // memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return std::nullopt;
    return Decode(file.readAll());
}

} // namespace velto
