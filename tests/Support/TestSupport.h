#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace velto::test {

// A bitmap filled with pseudo-random colours and every alpha value, reproducible
// from the seed.
TGPBitmap RandomBitmap(int width, int height, uint32_t seed);

// True when both bitmaps have the same size and identical pixel words.
bool SameArgb(const TGPBitmap& a, const TGPBitmap& b);

// Runs work on a copy of the bitmap with the row bands held to one thread, and on
// another with every thread; true when both give identical pixels.
bool SameOnOneThreadAndAll(const TGPBitmap& bitmap, const std::function<void(TGPBitmap&)>& work);

// A fresh empty folder inside the test's private temporary folder.
QString NewTempFolder();

QByteArray ReadAll(const QString& path);
bool WriteAll(const QString& path, const QByteArray& data);

// Runs a program with an argument list (never through a shell); returns its exit
// code, or -1 when it could not start. Standard output goes to out when given.
int RunTool(const QString& program, const QStringList& arguments, QByteArray* out = nullptr);
bool HaveTool(const QString& program);

// Writes beyond the given number of bytes fail (with EFBIG) while it lives: a write
// failure that also happens for root, who ignores file permissions.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    long long FOldSoft = 0;
    void (*FOldHandler)(int) = nullptr;
};

// A locale with "," as the decimal separator for Qt's default locale and, where the
// system has one installed, for the C library, while it lives.
class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

private:
    QByteArray FOldCLocale;
    QLocale FOldDefault;
};

// Compiles a resource script with mingw-w64's windres and links it into a DLL that
// holds no code (32- or 64-bit); file names in the script should be absolute.
// Returns the DLL's path, or an empty text when a tool is missing or fails.
QString BuildResourceDll(const QString& folder, const QString& name, const QString& script, bool is64);

// The template library with a resource section of the given number of icon groups
// (numbers 1 on), each of one entry whose member is number 7, whose data entries all
// name one block of blockSize bytes: its first 6 bytes a group header for one entry.
QByteArray SharedBlockIconLibrary(uint32_t groups, uint32_t blockSize);

// One resource of a 16-bit (NE) file: a numbered type and name unless the text is
// given, in which case the type or name is that string.
struct TNEResource {
    uint16_t Type = 0;
    uint16_t Id = 0;
    QByteArray Data;
    QByteArray TypeName;
    QByteArray Name;
};

// A small NE file: DOS header, NE header and a resource table with the resources
// grouped by type in the order given, followed by the resource strings (the type
// and name strings are appended after extraStrings), then the data aligned to
// 1 << alignShift.
QByteArray BuildNEFile(const std::vector<TNEResource>& resources, const QList<QByteArray>& extraStrings = {},
                       int alignShift = 4);

// One image of an ".ico" or ".cur" file: the bytes, the directory's width and height
// bytes and its two words (planes and bit count, or the cursor's hot spot).
struct TIconFileImage {
    QByteArray Data;
    uint8_t Width = 0;
    uint8_t Height = 0;
    uint16_t Word1 = 0;
    uint16_t Word2 = 0;
};
QByteArray MakeIconFile(bool isCursor, const std::vector<TIconFileImage>& images);

// A 32-bit bitmap image with its mask, as icon files store them (image size field 0).
QByteArray MakeBitmapImage(int side, uint32_t seed);

// Keeps Data as a seed for the fuzz entry point of Reader ("Bmp", "Png", ...) when
// VELTO_FUZZ_CORPUS names a folder; does nothing otherwise.
void AddFuzzSeed(const QString& reader, const QByteArray& data);

// A Windows shell link (".lnk") as the shell writes one: header, optional item-ID
// list, link information with the local path (Windows-1252, and UTF-16 when asked),
// Unicode string data and environment blocks.
struct ShellLinkFixture {
    QString LocalPath;
    bool UnicodeLinkInfo = false;
    bool WithIdList = true;
    QString RelativePath;
    QString IconLocation;
    QString EnvironmentTarget; // environment data block, target with variables
    QString IconEnvironment;   // icon environment block, used for the icon
};
QByteArray MakeShellLink(const ShellLinkFixture& link);

} // namespace velto::test
