/*
 * Checks whether a newer program version is published. Execute downloads a small text file to a
 * temporary path, takes its first line with FirstLine and lets CompareVersionLine rate it against
 * ProgramVersion. The outcome starts as urTimeout and changes only when a comparison is reached,
 * so every earlier failure ends with that result.
 */
#include "Services/Core/Update.h"

#include "Services/Core/Utilities.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <array>

namespace velto {

namespace {

// major, minor, patch; false for a text that is no such number.
bool ParseVersion(const QString& Text, std::array<qint64, 3>& Parts)
{
    // At most nine digits per part keep the conversion within range. A missing patch is captured
    // as empty text and converts to 0, so "2.0" equals "2.0.0".
    static const QRegularExpression number(QStringLiteral("^(\\d{1,9})\\.(\\d{1,9})(?:\\.(\\d{1,9}))?$"));
    const QRegularExpressionMatch match = number.match(Text);
    if (!match.hasMatch())
        return false;
    for (int i = 0; i < 3; ++i)
        Parts[size_t(i)] = match.captured(i + 1).toLongLong();
    return true;
}

} // namespace

QString TUpdate::ProgramVersion()
{
    return QStringLiteral(VELTO_PROGRAM_VERSION);
}

QString TUpdate::VersionLine()
{
    return QStringLiteral("Version ") + ProgramVersion();
}

QByteArray TUpdate::FirstLine(const QByteArray& Body)
{
    const qsizetype end = Body.indexOf('\n');
    QByteArray line = end < 0 ? Body : Body.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

TUpdateResult TUpdate::CompareVersionLine(const QByteArray& FirstLine, const QString& Own)
{
    static const QRegularExpression versionLine(
        QStringLiteral("\\bVersion\\s+(\\d{1,9}\\.\\d{1,9}(?:\\.\\d{1,9})?)(?![\\d.])"));
    const QRegularExpressionMatch match = versionLine.match(QString::fromLatin1(FirstLine));
    std::array<qint64, 3> theirs{};
    std::array<qint64, 3> ours{};
    if (!match.hasMatch() || !ParseVersion(match.captured(1), theirs) || !ParseVersion(Own, ours))
        return TUpdateResult::urTimeout;
    if (theirs[0] > ours[0])
        return TUpdateResult::urNewUpgrade;
    // Arrays compare part by part from the left. Against an own 2.0, 2.0.1 and 2.1 are urNew,
    // while 3.0 was already caught above as an upgrade.
    if (theirs > ours)
        return TUpdateResult::urNew;
    return TUpdateResult::urNoNew;
}

TUpdateResult TUpdate::Execute(const std::atomic<bool>& Cancelled)
{
    FResult = TUpdateResult::urNone;
    QString file;
    TUpdateResult result = TUpdateResult::urTimeout;
    try {
        QDir().mkpath(TPathUtilities::GetTempPath());
        file = TPathUtilities::GetUniqueFileName(TPathUtilities::GetTempPath());
        if (TWebUtilities::DownloadFile(QString::fromLatin1(VersionFile), file, MaxVersionFileSize, 30000,
                                        &Cancelled)) {
            QFile version(file);
            if (version.open(QIODevice::ReadOnly))
                result = CompareVersionLine(FirstLine(version.read(MaxVersionFileSize)), ProgramVersion());
        }
    } catch (...) {
        result = TUpdateResult::urTimeout;
    }
    // Runs after success, failure and exceptions alike; the name is empty only when no temporary
    // file could be created.
    if (!file.isEmpty())
        QFile::remove(file);
    FResult = result;
    return result;
}

} // namespace velto
