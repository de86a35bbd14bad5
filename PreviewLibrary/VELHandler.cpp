#include "VELHandler.h"

#include <QFile>
#include <QFileInfo>

#include <png.h>

#include <algorithm>
#include <cstring>

namespace velto {

namespace {

bool IsPreviewHeader(const unsigned char* header)
{
    return std::memcmp(header, "VTIM", 4) == 0 && header[4] >= 1 && header[5] == 1;
}

// How many PNG bytes to read after the header: the header's size when it gives one,
// never past the available bytes nor the cap. None when nothing can follow.
std::optional<qint64> PreviewBytes(const unsigned char* header, qint64 available)
{
    const uint32_t declared =
        uint32_t(header[8]) | (uint32_t(header[9]) << 8) | (uint32_t(header[10]) << 16) | (uint32_t(header[11]) << 24);
    const qint64 size = std::min(
        {declared != 0 ? qint64(declared) : TVELHandler::MaxPreviewBytes, TVELHandler::MaxPreviewBytes, available});
    if (size <= 0)
        return std::nullopt;
    return size;
}

} // namespace

std::optional<QImage> TVELHandler::GetPreview(const QString& FileName) const
{
    // Only a regular file: opening a pipe or a device could block the host.
    QFile file(FileName);
    if (!QFileInfo(FileName).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    unsigned char header[HeaderSize];
    if (file.read(reinterpret_cast<char*>(header), HeaderSize) != HeaderSize || !IsPreviewHeader(header))
        return std::nullopt;
    const auto size = PreviewBytes(header, file.size() - HeaderSize);
    if (!size)
        return std::nullopt;
    const QByteArray png = file.read(*size);
    if (png.size() != *size)
        return std::nullopt;
    return DecodePng(png);
}

std::optional<QImage> TVELHandler::PreviewFromData(const QByteArray& Data)
{
    const auto* header = reinterpret_cast<const unsigned char*>(Data.constData());
    if (Data.size() < HeaderSize || !IsPreviewHeader(header))
        return std::nullopt;
    const auto size = PreviewBytes(header, Data.size() - HeaderSize);
    if (!size)
        return std::nullopt;
    return DecodePng(Data.mid(HeaderSize, *size));
}

std::optional<QImage> TVELHandler::DecodePng(const QByteArray& Png)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, Png.constData(), size_t(Png.size())))
        return std::nullopt;
    // The size comes from the PNG's header; it is checked before anything is decoded.
    if (image.width < 1 || image.height < 1 || qint64(image.width) * image.height > MaxPixels) {
        png_image_free(&image);
        return std::nullopt;
    }
    // In memory an ARGB32 pixel is B, G, R, A, not premultiplied: libpng's BGRA.
    image.format = PNG_FORMAT_BGRA;
    QImage picture(int(image.width), int(image.height), QImage::Format_ARGB32);
    if (picture.isNull()) {
        png_image_free(&image);
        return std::nullopt;
    }
    if (!png_image_finish_read(&image, nullptr, picture.bits(), png_int_32(picture.bytesPerLine()), nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

} // namespace velto
