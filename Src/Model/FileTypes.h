#pragma once

#include <QString>

#include <optional>

namespace velto {

// The ordinals are fixed: settings and callers store and compare them.
enum TFileTypes : int {
    ftIco,
    ftCur,
    ftAni,
    ftBmp,
    ftJpg,
    ftPng,
    ftGif,
    ftOther,
    ftMacBinary,
    ftMacIcon,
    ftAppleSingle,
    ftAppleDouble,
    ftRawRes,
    ftJpg2000,
    ftJpg2000CS,
    ftWin16Binary,
    ftWin32Binary,
    ftDirectory,
    ftVel,
    ftTiff,
    ftXpm,
    ftApng,
};

enum TFileActions : int {
    faOpen,
    faImport,
    faExtract,
    faOpenMac,
    faExtractMac,
    faExtractWin16,
};

// What a file is, by its first bytes, never by its name. None when the file cannot be
// opened for reading.
std::optional<TFileTypes> GetFileType(const QString& FileName);
TFileActions GetFileAction(int Type);
// The translated display name; empty for ftOther, ftDirectory and values outside the table.
QString GetTypeName(int Type);
// Exact comparison: callers pass the extension with its dot, in lower case.
TFileTypes TypeFromExtension(const QString& Ext);
// The single-picture and icon formats the program both reads and writes.
bool IsPictureType(TFileTypes Type);
QString ExtensionFromType(int Type);

} // namespace velto
