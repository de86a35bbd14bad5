#pragma once

#include <QByteArray>
#include <QString>

namespace velto {

// The library that new icon and cursor libraries and 16-bit conversions start from: a
// 32-bit Windows DLL of headers and one resource section whose start is an empty
// resource directory. It holds no code and no icon or cursor groups.
QByteArray TemplateLibraryBytes();

// Creates fileName with the template's bytes; fails when the file exists. A failed
// write leaves no file behind.
bool CreateTemplateLibrary(const QString& fileName);

} // namespace velto
