#include "Model/ImageSize.h"

#include "Platform/ByteOrder.h"

#include <QFile>

#include <cstdint>
#include <cstring>

namespace velto {

namespace {

// A BMP's info header starts at offset 14 behind the file header. Its first field is
// its own size: 12 for the old core header with 16-bit sides, 40 and more for the info
// header and its later extensions with signed 32-bit sides (negative height: top-down).
void BmpSize(const uint8_t* p, qint64 length, int& width, int& height)
{
    if (length < 18)
        return;
    const uint32_t headerSize = Le32(p + 14);
    if (headerSize == 12 && length >= 14 + 12) {
        width = p[18] | (p[19] << 8);
        height = p[20] | (p[21] << 8);
    } else if (headerSize >= 40 && length >= 14 + 40) {
        const int32_t w = int32_t(Le32(p + 18));
        const int32_t h = int32_t(Le32(p + 22));
        // INT32_MIN has no absolute value; such a header holds no plausible size.
        if (w <= 0 || h == INT32_MIN || h == 0)
            return;
        width = w;
        height = h < 0 ? -h : h;
    }
}

void PngSize(const uint8_t* p, qint64 length, int& width, int& height)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (length < 24 || std::memcmp(p, signature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return;
    const uint32_t w = Be32(p + 16);
    const uint32_t h = Be32(p + 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu)
        return;
    width = int(w);
    height = int(h);
}

} // namespace

void TImageSize::Get(TFileTypes Type, const QString& FileName, int& Width, int& Height)
{
    Width = 0;
    Height = 0;
    if (Type != ftBmp && Type != ftPng)
        return;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    uint8_t head[14 + 40];
    const qint64 length = file.read(reinterpret_cast<char*>(head), sizeof head);
    if (length <= 0)
        return;
    if (Type == ftBmp)
        BmpSize(head, length, Width, Height);
    else
        PngSize(head, length, Width, Height);
}

} // namespace velto
