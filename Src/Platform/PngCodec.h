#pragma once

#include "Platform/BmpCodec.h"
#include "Platform/GPBitmap.h"

#include <QByteArray>

#include <optional>

namespace velto {

// PNG through libpng. Decoding takes every colour type and depth (palette, grey,
// 16-bit, with or without alpha) to 32-bpp ARGB; encoding writes 8-bit RGBA.
class TPngCodec {
public:
    // Size of the image the header announces, without decoding it.
    static std::optional<QSize> ReadSize(const QByteArray& data);
    // Written, when given, tells whether the data is a PNG of the kind Encode writes:
    // 8-bit RGBA, not interlaced, every checksum right and no chunk that could change
    // the pixels. Such bytes may be stored again as they are for the pixels decoded.
    static std::optional<TGPBitmap> Decode(const QByteArray& data, bool* Written = nullptr);
    static bool Encode(const TGPBitmap& bitmap, QByteArray& out, int compressionLevel = 6);
    // The same with a pHYs chunk of dpi dots per inch in pixels per metre.
    static bool EncodeWithResolution(const TGPBitmap& bitmap, int dpi, QByteArray& out);
    // A palette PNG of the picture's own bit depth (1, 4 or 8; the picture the BMP writer
    // takes); fails on the same faults as that writer.
    static bool EncodeIndexed(const TBmpIndexedImage& image, QByteArray& out);
    // 8-bit RGB; alpha is dropped.
    static bool Encode24(const TGPBitmap& bitmap, QByteArray& out, int compressionLevel = 6);
    // The bitmap as an 8-bit grey PNG when every pixel is opaque grey, else as Encode
    // writes it: either way it decodes to the same pixels.
    static bool EncodeCompact(const TGPBitmap& bitmap, QByteArray& out, int compressionLevel);
    static bool IsPng(const QByteArray& data);
};

} // namespace velto
