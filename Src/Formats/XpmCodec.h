#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velto {

// X PixMap (XPM 3): a C source file of quoted strings. Colours may be "#" with 1 to
// 4 hexadecimal digits per channel, X11 colour names or "None" (transparent);
// pixel codes may be several characters long.
class TXpmCodec {
public:
    static bool IsXpm(const QByteArray& data);
    static std::optional<TGPBitmap> Decode(const QByteArray& data);
    // XPM 3 with "#RRGGBB" colours and "None" where alpha is below 128, in the fewest
    // characters per pixel that give every colour its own code. Name becomes the C
    // array's name, reduced to the characters an identifier may hold.
    static bool Encode(const TGPBitmap& bitmap, const QString& name, QByteArray& out);
};

} // namespace velto
