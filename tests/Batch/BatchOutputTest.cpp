/*
 * Exercises TBatchOutput, which gives a job's items private folders to write into and then moves
 * finished files to free names in the output folder. The tests write a file below ItemFolder, pass
 * it to Publish with the wished name, and compare the returned name and the folder's contents.
 * Others cover the numbering of taken names, the cleaning and cutting of name parts, and the life
 * of the staging folder: created with the object, removed with it, and cleared by a later job if
 * its process has died.
 */
#include "Batch/BatchOutput.h"
#include "Support/TestSupport.h"
#include "UnwritableFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

namespace velto {

namespace {

// Returns the path even when the write fails, so a failure shows up in the later checks.
QString Touch(const QString& path, const QByteArray& data = "x")
{
    test::WriteAll(path, data);
    return path;
}

QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(BatchOutputTest, UniqueNamesCountFromTwoAndKeepInnerDots)
{
    const QString dir = test::NewTempFolder();
    Touch(dir + "/star.ico");
    Touch(dir + "/a.b.ico");
    Touch(dir + "/noext");
    EXPECT_EQ(TBatchOutput::GetUniqueFileName(dir + "/free.ico"), dir + "/free.ico");
    EXPECT_EQ(TBatchOutput::GetUniqueFileName(dir + "/star.ico"), dir + "/star (2).ico");
    // The number goes before the last dot, so the inner dot stays in the name; without a dot it
    // goes at the end.
    EXPECT_EQ(TBatchOutput::GetUniqueFileName(dir + "/a.b.ico"), dir + "/a.b (2).ico");
    EXPECT_EQ(TBatchOutput::GetUniqueFileName(dir + "/noext"), dir + "/noext (2)");
}

TEST(BatchOutputTest, AnyDirectoryEntryCountsAsTaken)
{
    const QString dir = test::NewTempFolder();
    // QFile::exists follows links and reports false for this one, so a check built on it alone
    // would take the name as free.
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(dir + "/dangling.ico").constData()), 0);
    ASSERT_TRUE(QDir(dir).mkdir("folder.ico"));
    EXPECT_EQ(TBatchOutput::GetUniqueFileName(dir + "/dangling.ico"), dir + "/dangling (2).ico");
    EXPECT_EQ(TBatchOutput::GetUniqueFileName(dir + "/folder.ico"), dir + "/folder (2).ico");
}

TEST(BatchOutputTest, ThreeOutputsBesideAnExistingOneTakeTheNextNumbers)
{
    const QString dir = test::NewTempFolder();
    Touch(dir + "/star.ico", "old");
    TBatchOutput output(dir);
    ASSERT_TRUE(output.IsValid());
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        // Each item has its own folder, so three items can stage the same file name without
        // meeting. ItemFolder's result is joined to the name with no slash between.
        const QString staged = output.ItemFolder(i) + "star.ico";
        Touch(staged, QByteArray::number(i));
        const std::optional<QString> name = output.Publish(staged, dir + "/star.ico");
        ASSERT_TRUE(name);
        names << *name;
    }
    EXPECT_EQ(names, QStringList({dir + "/star (2).ico", dir + "/star (3).ico", dir + "/star (4).ico"}));
    EXPECT_EQ(test::ReadAll(dir + "/star.ico"), "old");
    // Item 1 is the second to publish and gets number 3, since star.ico is taken and item 0 has
    // number 2.
    EXPECT_EQ(test::ReadAll(dir + "/star (3).ico"), "1");
}

TEST(BatchOutputTest, AFilePlantedJustBeforeTheRenameMovesTheOutputOn)
{
    const QString dir = test::NewTempFolder();
    TBatchOutput output(dir);
    int planted = 0;
    // The hook receives the name about to be used. Planting on the first call alone makes that
    // name taken after it was chosen, and the second attempt can then succeed.
    output.BeforeRename = [&](const QString& Name) {
        if (planted++ == 0)
            Touch(Name, "planted");
    };
    const QString staged = output.ItemFolder(0) + "star.ico";
    Touch(staged, "output bytes");
    const std::optional<QString> name = output.Publish(staged, dir + "/star.ico");
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, dir + "/star (2).ico");
    EXPECT_EQ(test::ReadAll(dir + "/star.ico"), "planted");
    EXPECT_EQ(test::ReadAll(dir + "/star (2).ico"), "output bytes");
}

TEST(BatchOutputTest, ThePublishedPathStaysInTheOutputFolder)
{
    const QString dir = test::NewTempFolder();
    QDir(dir).mkdir("sub");
    TBatchOutput output(dir + "/sub");
    const QString staged = output.ItemFolder(0) + "x.ico";
    Touch(staged);
    // The target begins with the output folder's path but leads to its parent through "..", so
    // comparing prefixes would not be enough. A refused publish also deletes the staged file.
    EXPECT_FALSE(output.Publish(staged, dir + "/sub/../x.ico"));
    EXPECT_FALSE(QFile::exists(dir + "/x.ico"));
    EXPECT_FALSE(QFile::exists(staged));
}

TEST(BatchOutputTest, NamePartsFromInsideFilesAreCleanedAndCut)
{
    struct TCase {
        QString Part;
        QString Expected;
    };
    // In the third case the seven characters between d and e give seven underscores. The NUL is
    // appended as a QChar because a plain literal would end at it.
    const std::vector<TCase> cases = {
        {"../../x", ".._.._x"},
        {"a/b", "a_b"},
        {QString("c\x01:d*?\"<>|\\e") + QChar(0), "c__d_______e_"},
        {"Home", "Home"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TBatchOutput::CleanNamePart(c.Part, 255), c.Expected) << c.Part.toStdString();
    // Cut at a character boundary: a three-byte character never splits.
    const QString wide = QString(100, QChar(0x20AC));
    // The limit counts UTF-8 bytes: three characters take 9 bytes, and a fourth would need 12.
    const QString cut = TBatchOutput::CleanNamePart(wide, 10);
    EXPECT_EQ(cut, QString(3, QChar(0x20AC)));
    // RoomFor must leave space for a number as well: with "lib-", " (99999)" and ".ico" taking 16
    // bytes, the part may use at most 239 of the 255.
    const int room = TBatchOutput::RoomFor("lib-", ".ico");
    const QString longName = "lib-" + TBatchOutput::CleanNamePart(QString(300, 'n'), room) + " (99999).ico";
    EXPECT_LE(longName.toUtf8().size(), 255);
}

TEST(BatchOutputTest, StagingIsPrivateAndGoesWithTheJob)
{
    const QString dir = test::NewTempFolder();
    {
        TBatchOutput output(dir);
        ASSERT_TRUE(output.IsValid());
        const QStringList entries = Entries(dir);
        ASSERT_EQ(entries.size(), 1);
        // The process number in the name is what lets a later job tell a dead job's folder from a
        // running one's.
        EXPECT_TRUE(entries.front().startsWith(TBatchOutput::StagingPrefix +
                                               QString::number(QCoreApplication::applicationPid()) + "-"));
        // In Qt's permission bits the mask 0x0077 covers group and others, so only the owner may
        // have access.
        EXPECT_EQ(QFile(dir + "/" + entries.front()).permissions() & 0x0077, 0);
    }
    EXPECT_TRUE(Entries(dir).isEmpty());
}

TEST(BatchOutputTest, AnUnwritableFolderGivesNoStaging)
{
    const QString dir = test::NewTempFolder();
    const test::TUnwritableFolder locked(dir);
    // Some accounts, such as root, can write despite the folder's mode, and the test would then
    // prove nothing.
    if (!locked.IsValid())
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    TBatchOutput output(dir);
    EXPECT_FALSE(output.IsValid());
    EXPECT_TRUE(output.ItemFolder(0).isEmpty());
}

TEST(BatchOutputTest, AKilledJobsStagingIsRemovedByTheNextJob)
{
    const QString dir = test::NewTempFolder();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it runs neither the remaining tests nor the exit handlers
    // inherited from the parent.
    if (child == 0) {
        // A job process that dies mid-write: its staging folder holds a partial file.
        const QString staging = dir + "/" + TBatchOutput::StagingPrefix + QString::number(::getpid()) + "-abcdef";
        QDir().mkpath(staging + "/0");
        test::WriteAll(staging + "/0/star.ico", "partial");
        ::_exit(0);
    }
    // Waiting ensures that the partial file is written and reaps the child. Until then its process
    // number would still exist and its folder could pass for a running job's.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(Entries(dir).size(), 1);
    // A staging folder of a process that still runs stays.
    const QString alive = dir + "/" + TBatchOutput::StagingPrefix + QString::number(::getppid()) + "-zzzzzz";
    QDir().mkpath(alive);
    {
        TBatchOutput output(dir);
        const QStringList entries = Entries(dir);
        // The two entries are the parent process's folder and this job's own; the dead child's is
        // already gone once the object is built.
        EXPECT_EQ(entries.size(), 2);
        EXPECT_TRUE(entries.contains(QFileInfo(alive).fileName()));
        for (const QString& entry : entries)
            EXPECT_FALSE(entry.contains("abcdef"));
    }
    EXPECT_EQ(Entries(dir), QStringList({QFileInfo(alive).fileName()}));
    // The partial file is discarded with its folder, never published.
    EXPECT_FALSE(QFile::exists(dir + "/star.ico"));
}

} // namespace velto
