/*
 * Checks how the program decides whether a newer version exists. The comparison is first tested on
 * plain strings, then through Execute, which fetches the version file from a loopback server.
 * Expected answers are built from the program's own version, so they stay right when that version
 * changes. An unusable answer gives urTimeout, the same result for a bad status, a malformed line
 * or an oversized body.
 */
#include "Services/Core/Update.h"
#include "Services/Core/Utilities.h"
#include "Support/LoopbackServer.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace velto;

namespace {

// Raises part 0 (major) or 1 (minor) by one. From 2.13, Bumped(1) gives 2.14 and Bumped(0) gives
// 3.0, with the minor number reset as in a real major release.
QString Bumped(int Part)
{
    QStringList parts = TUpdate::ProgramVersion().split('.');
    parts[Part] = QString::number(parts[Part].toInt() + 1);
    if (Part == 0)
        parts[1] = "0";
    return parts.join('.');
}

// Gives a version below the program's own without going negative: 2.13 becomes 2.12, while 3.0 has
// to borrow from the major number and becomes 2.99.
QString Lowered()
{
    const QStringList parts = TUpdate::ProgramVersion().split('.');
    if (parts[1].toInt() > 0)
        return parts[0] + "." + QString::number(parts[1].toInt() - 1);
    return QString::number(parts[0].toInt() - 1) + ".99";
}

} // namespace

TEST(Update, TheProgramsVersionIsMajorDotMinor)
{
    // Bumped and Lowered index the two parts directly and rely on this form.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+$").match(TUpdate::ProgramVersion()).hasMatch());
    EXPECT_EQ(TUpdate::VersionLine(), "Version " + TUpdate::ProgramVersion());
}

TEST(Update, VersionLinesCompareNumerically)
{
    struct Case {
        QByteArray Line;
        const char* Own;
        TUpdateResult Expected;
    };
    // A higher major number means an upgrade, any other higher number a plain update. A missing
    // third part counts as 0, so 2.13.0 equals 2.13. The word Version is case-sensitive but may
    // follow other text. The explicit length 13 in the last row keeps the trailing zero byte,
    // which a plain C string would lose.
    const Case cases[] = {
        {"Version 2.13", "2.13", TUpdateResult::urNoNew},
        {"Version 2.14", "2.13", TUpdateResult::urNew},
        // Not text order: 12 after 9.
        {"Version 2.12", "2.9", TUpdateResult::urNew},
        {"Version 2.9", "2.12", TUpdateResult::urNoNew},
        {"Version 2.13.1", "2.13", TUpdateResult::urNew},
        {"Version 2.13.0", "2.13", TUpdateResult::urNoNew},
        {"Version 3.0", "2.13", TUpdateResult::urNewUpgrade},
        {"Version 10.0", "9.5", TUpdateResult::urNewUpgrade},
        {"Version 1.99", "2.0", TUpdateResult::urNoNew},
        {"Velto Version 2.14 (free)", "2.13", TUpdateResult::urNew},
        {"version 2.14", "2.13", TUpdateResult::urTimeout},
        {"Version two", "2.13", TUpdateResult::urTimeout},
        {"Version 2", "2.13", TUpdateResult::urTimeout},
        {"Version 2.14.1.5", "2.13", TUpdateResult::urTimeout},
        {"Version 99999999999.0", "2.13", TUpdateResult::urTimeout},
        {"2.14", "2.13", TUpdateResult::urTimeout},
        {"", "2.13", TUpdateResult::urTimeout},
        {QByteArray("Version 2.14\0", 13), "2.13", TUpdateResult::urNew},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TUpdate::CompareVersionLine(c.Line, c.Own), c.Expected) << c.Line.toStdString() << " vs " << c.Own;
    EXPECT_EQ(TUpdate::FirstLine("Version 2.14\r\nVersion 9.0\r\n"), "Version 2.14");
    EXPECT_EQ(TUpdate::FirstLine("Version 2.14"), "Version 2.14");
}

TEST(Update, ExecuteFetchesTheVersionFileIntoAPrivateFileAndRemovesIt)
{
    test::TLoopbackServer server;
    // The base address is static, so it is remembered here and put back at the end for other
    // tests.
    const QUrl original = TWebUtilities::GetBaseAddress();
    TWebUtilities::SetBaseAddress(server.Base());
    const QString own = TUpdate::ProgramVersion();
    struct Case {
        const char* Name;
        int Status;
        QByteArray Body;
        TUpdateResult Expected;
    };
    // The 404, 500 and oversized answers all begin with a valid newer version. Only the status or
    // the size can therefore lead to urTimeout.
    const Case cases[] = {
        {"equal", 200, ("Version " + own + "\r\n").toLatin1(), TUpdateResult::urNoNew},
        {"minor + 1", 200, ("Version " + Bumped(1) + "\r\nnews\r\n").toLatin1(), TUpdateResult::urNew},
        {"major + 1", 200, ("Version " + Bumped(0)).toLatin1(), TUpdateResult::urNewUpgrade},
        {"older", 200, ("Version " + Lowered()).toLatin1(), TUpdateResult::urNoNew},
        {"lower case", 200, ("version " + Bumped(1)).toLatin1(), TUpdateResult::urTimeout},
        {"empty", 200, "", TUpdateResult::urTimeout},
        {"404", 404, ("Version " + Bumped(1)).toLatin1(), TUpdateResult::urTimeout},
        {"500", 500, ("Version " + Bumped(1)).toLatin1(), TUpdateResult::urTimeout},
        {"over 4 KiB", 200, ("Version " + Bumped(1) + "\r\n").toLatin1() + QByteArray(5000, 'x'),
         TUpdateResult::urTimeout},
    };
    const QString work = TPathUtilities::GetTempPath();
    // Hidden files are listed too, so a leftover download with a leading dot would also be
    // noticed.
    const QStringList before = QDir(work).entryList(QDir::Files | QDir::Hidden);
    for (const Case& c : cases) {
        server.SetRoute("/update/version.txt", c.Status, c.Body);
        // Empties the log so that each case must show exactly one request, without retries or
        // extra addresses.
        server.ClearLog();
        TUpdate update;
        std::atomic<bool> cancel{false};
        EXPECT_EQ(update.Execute(cancel), c.Expected) << c.Name;
        EXPECT_EQ(update.FResult.load(), c.Expected) << c.Name;
        EXPECT_EQ(server.Log(), QStringList{"/update/version.txt"}) << c.Name;
        EXPECT_EQ(QDir(work).entryList(QDir::Files | QDir::Hidden), before) << c.Name;
    }
    // Nothing shared: no file "version" is made or touched.
    ASSERT_TRUE(test::WriteAll(work + "/version", "keep"));
    // The server still has the last route, so this run goes through the oversized answer and its
    // cleanup.
    TUpdate update;
    std::atomic<bool> cancel{false};
    update.Execute(cancel);
    EXPECT_EQ(test::ReadAll(work + "/version"), "keep");
    QFile::remove(work + "/version");
    TWebUtilities::SetBaseAddress(original);
}
