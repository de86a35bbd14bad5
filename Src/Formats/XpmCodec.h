#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>

#include <optional>

namespace velto {

// X PixMap (XPM 3): a C source file of quoted strings. Colours may be "#" with 1 to
// 4 hexadecimal digits per channel, X11 colour names or "None" (transparent);
// pixel codes may be several characters long.
class TXpmCodec {
public:
    static bool IsXpm(const QByteArray& data);
    static std::optional<TGPBitmap> Decode(const QByteArray& data);
};

} // namespace velto
