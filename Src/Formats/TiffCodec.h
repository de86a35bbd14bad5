#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>

#include <optional>

namespace velto {

// TIFF through libtiff, first directory only. 8-bit RGB, RGBA and grey strips are
// read sample by sample, so stored alpha comes back unchanged; every other layout
// goes through libtiff's RGBA conversion. Rows come as stored: the orientation tag is
// not applied.
class TTiffCodec {
public:
    static bool IsTiff(const QByteArray& data);
    static std::optional<TGPBitmap> Decode(const QByteArray& data);
    // 8-bit RGBA with an unassociated-alpha extra sample, LZW, little-endian, the
    // resolution in dots per inch.
    static bool Encode(const TGPBitmap& bitmap, int dpi, QByteArray& out);
};

} // namespace velto
