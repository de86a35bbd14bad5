#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

namespace velto {

enum class TUpdateResult { urNone, urTimeout, urNew, urNoNew, urNewUpgrade };

// The update check: fetches the maker's version file and compares its first line with
// the program's own version. Execute runs on a worker thread; FResult is read after it
// ended.
class TUpdate {
public:
    // The version file's body is read up to this size; a larger one is no version file.
    static constexpr qint64 MaxVersionFileSize = 4 * 1024;
    static constexpr const char* VersionFile = "update/version.txt";

    // The program's version, major.minor ("2.0").
    static QString ProgramVersion();
    // The version file's first line for this program ("Version 2.0").
    static QString VersionLine();

    // A first line holding "Version" and a number major.minor[.patch] compared with Own
    // (major.minor[.patch]): a newer major is an upgrade, a newer minor or patch a free
    // update, the same or an older version nothing new; any other line is urTimeout.
    static TUpdateResult CompareVersionLine(const QByteArray& FirstLine, const QString& Own);
    // The first line of a version file's body.
    static QByteArray FirstLine(const QByteArray& Body);

    // Downloads the version file into a private temporary file of the work folder,
    // compares it and deletes the file; a failure of any kind is urTimeout. Returns
    // FResult.
    TUpdateResult Execute(const std::atomic<bool>& Cancelled);

    std::atomic<TUpdateResult> FResult{TUpdateResult::urNone};
};

} // namespace velto
