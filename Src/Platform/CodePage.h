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
};

} // namespace velto
