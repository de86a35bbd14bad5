#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

namespace velto {

// What a BMP file says about itself beyond its pixels.
struct TBmpInfo {
    int BitCount = 0;
    // The colour table of an indexed file (1, 4 and 8 bits), opaque ARGB; empty otherwise.
    std::vector<uint32_t> Palette;
};

// An indexed picture for the writer: one palette index per pixel, rows top to bottom.
struct TBmpIndexedImage {
    int Width = 0;
    int Height = 0;
    int BitCount = 8;              // 1, 4 or 8
    std::vector<uint32_t> Palette; // ARGB; alpha is not stored
    std::vector<uint8_t> Indices;
};

// Windows bitmap files, our own code. The reader takes 1, 4, 8, 16, 24 and 32 bits per
// pixel, uncompressed or with bit-field masks, bottom-up or top-down, with the core,
// info and later headers, and run-length compressed 4- and 8-bit pictures (bottom-up
// only). A 32-bit file's fourth byte (or its alpha mask) becomes the alpha as stored,
// all zero included: deciding that such a file has no alpha is the importer's
// business. Other depths are opaque.
class TBmpCodec {
public:
    static std::optional<QSize> ReadSize(const QByteArray& data);
    static std::optional<TGPBitmap> Decode(const QByteArray& data, TBmpInfo* info = nullptr);
    static bool IsBmp(const QByteArray& data);

    // 32 bits per pixel, alpha kept in the fourth byte; the resolution 96 dots per inch
    // or, with dpi, that many.
    static bool Encode(const TGPBitmap& bitmap, QByteArray& out, int dpi = 96);
    // 24 bits per pixel; alpha is dropped.
    static bool Encode24(const TGPBitmap& bitmap, QByteArray& out);
    // Fails for a bit count other than 1, 4 or 8, a palette that is empty or too long
    // for it, or an index outside the palette.
    static bool EncodeIndexed(const TBmpIndexedImage& image, QByteArray& out);
};

} // namespace velto
