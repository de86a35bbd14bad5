#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdint>

namespace velto::test {

// A bitmap filled with pseudo-random colours and every alpha value, reproducible
// from the seed.
TGPBitmap RandomBitmap(int width, int height, uint32_t seed);

// True when both bitmaps have the same size and identical pixel words.
bool SameArgb(const TGPBitmap& a, const TGPBitmap& b);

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
