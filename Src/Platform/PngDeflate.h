#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>

#include <optional>

namespace velto {

enum class TPngChannels { pcRgba, pcRgb, pcGrey };

// The PNG shapes the program writes and reads most (8-bit RGB and RGBA, not
// interlaced) in one pass over libdeflate, beside libpng for everything else.
class TPngDeflate {
public:
    // 8-bit RGBA of the bitmap (RGB drops alpha, grey keeps the red byte alone), rows
    // filtered by the least sum of absolute differences, compressed at level (0 to 12; 1
    // to 9 as zlib's levels), with a pHYs chunk when pixelsPerMetre is not 0.
    static bool Encode(const TGPBitmap& bitmap, QByteArray& out, int level, uint32_t pixelsPerMetre,
                       TPngChannels channels = TPngChannels::pcRgba);
    // Decodes a well-formed 8-bit RGB or RGBA PNG that is not interlaced, every chunk's
    // checksum right and no chunk that could change the pixels; nothing otherwise, so
    // that the caller decodes it the general way. What it decodes it decodes as libpng.
    static std::optional<TGPBitmap> Decode(const QByteArray& data);
};

} // namespace velto
