#pragma once

// Icon files for the benchmarks that build libraries of many icon groups: 16, 32 and
// 48 pixel bitmaps and a 256 pixel PNG, different for every seed.
#include "Platform/ByteOrder.h"
#include "Platform/GPBitmap.h"
#include "Platform/PngCodec.h"

#include <QByteArray>

#include <utility>
#include <vector>

namespace velto::bench {

// A 32-bit bitmap image with its mask, as an icon file stores it.
inline QByteArray BitmapImage(int side, uint32_t seed)
{
    QByteArray bytes;
    PutLe32(bytes, 40);
    PutLe32(bytes, uint32_t(side));
    PutLe32(bytes, uint32_t(side * 2));
    PutLe16(bytes, 1);
    PutLe16(bytes, 32);
    bytes.append(24, '\0');
    uint32_t value = seed;
    for (int i = 0; i < side * side; ++i) {
        value = value * 1664525u + 1013904223u;
        PutLe32(bytes, value);
    }
    bytes.append(((side + 31) / 32) * 4 * side, '\0');
    return bytes;
}

inline QByteArray PngImage(int side, uint32_t seed)
{
    TGPBitmap bitmap(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            bitmap.ScanLine(y)[x] = 0xFF000000u | (uint32_t(x * 0x10101) ^ uint32_t(y * 0x01020) ^ seed);
    QByteArray png;
    TPngCodec::Encode(bitmap, png);
    return png;
}

// An icon of 16, 32 and 48 pixel bitmaps and a 256 pixel PNG.
inline QByteArray IconFile(uint32_t seed)
{
    const std::vector<std::pair<int, QByteArray>> images = {{16, BitmapImage(16, seed)},
                                                            {32, BitmapImage(32, seed)},
                                                            {48, BitmapImage(48, seed)},
                                                            {0, PngImage(256, seed)}};
    QByteArray file;
    PutLe16(file, 0);
    PutLe16(file, 1);
    PutLe16(file, uint32_t(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const auto& [side, data] : images) {
        file.append(char(side));
        file.append(char(side));
        file.append(2, '\0');
        PutLe16(file, 1);
        PutLe16(file, 32);
        PutLe32(file, uint32_t(data.size()));
        PutLe32(file, offset);
        offset += uint32_t(data.size());
    }
    for (const auto& image : images)
        file += image.second;
    return file;
}

} // namespace velto::bench
