#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace velto {

// The Windows "ANSI code page" of files written on Western systems, Windows-1252,
// independent of the locale and of how Qt was built.
class TCodePage {
public:
    static QString FromWindows1252(QByteArrayView bytes);
    // Characters the code page lacks become "?".
    static QByteArray ToWindows1252(const QString& text);
    // UTF-7 (RFC 2152): characters as they are, and "+" followed by modified base64 of
    // UTF-16 (big-endian) up to the first character outside base64, a "-" there being
    // absorbed; "+-" is "+". Bits left over at the end of a run are dropped, as are
    // unpaired surrogates.
    static QString FromUtf7(QByteArrayView bytes);
};

} // namespace velto
