/*
 * Checks what extraction does with the names stored inside an icon library. BuildLibrary writes
 * icon files with known random frames, adds them to a new library and hands the frames back, so
 * that a test can compare them with the images IconImages reads from the extracted files. One test
 * uses ordinary names and compares the folder listing and the image bytes. The other uses names
 * with separators, control characters and excess length, extracts twice, and checks that the
 * output stays in its folder under cleaned names.
 */
#include "Batch/BatchOutput.h"
#include "Batch/BatchProcess.h"
#include "Batch/ResourceEditor.h"
#include "BatchTestReport.h"
#include "Formats/MultiImageIO.h"
#include "Platform/ByteOrder.h"
#include "Platform/PngCodec.h"
#include "Platform/TemplateLibrary.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace velto {

namespace {

using TJob = test::TRecordedJob;

// The image data of an icon file, in directory order.
std::vector<QByteArray> IconImages(const QByteArray& File)
{
    std::vector<QByteArray> images;
    const char* data = File.constData();
    // Offsets follow the ICO layout: a 6-byte header with the image count at 4, then 16-byte
    // entries with the data size at 8 and the data offset at 12. Entry i is read only if 6 + 16 *
    // (i + 1) bytes exist, so a short or empty file yields fewer images and fails the callers'
    // size checks instead of being read past its end.
    for (int i = 0; File.size() >= 6 && i < Le16(data + 4) && 6 + 16 * (i + 1) <= File.size(); ++i)
        images.push_back(File.mid(Le32(data + 6 + 16 * i + 12), Le32(data + 6 + 16 * i + 8)));
    return images;
}

// Gives one 16 x 16 image and one 48 x 48 PNG. The seed makes the pixels differ between groups, so
// a file that received another group's images does not compare equal.
std::vector<test::TIconFileImage> Frames(uint32_t Seed)
{
    QByteArray png;
    TPngCodec::Encode(test::RandomBitmap(48, 48, Seed), png);
    return {{test::MakeBitmapImage(16, Seed), 16, 16, 1, 32}, {png, 48, 48, 1, 32}};
}

// Makes Library with our resource writer: one icon group per name, in order, each with
// its display name when Named is set (else only its resource name). Returns the frames
// that went into each group.
std::vector<std::vector<test::TIconFileImage>> BuildLibrary(const QString& Library, const QStringList& Names,
                                                            bool Named)
{
    const QString folder = test::NewTempFolder();
    std::vector<std::vector<test::TIconFileImage>> groups;
    TAddArray list;
    for (int i = 0; i < Names.size(); ++i) {
        // Seeds run 3, 14, 25 and so on, one per group.
        groups.push_back(Frames(uint32_t(11 * i + 3)));
        const QString path = folder + QString("/g%1.ico").arg(i);
        // A failed write returns an empty list, as do the failures below, and the callers' check
        // of the group count then stops the test.
        if (!test::WriteAll(path, test::MakeIconFile(false, groups.back())))
            return {};
        // With Named set, the name goes into the display field and the resource is numbered from
        // #1. Otherwise the display field stays empty and the name itself becomes the resource
        // name.
        list.push_back({path, Named ? Names[i] : QString(), Named ? QString("#%1").arg(i + 1) : Names[i], 0});
    }
    if (!CreateTemplateLibrary(Library))
        return {};
    TResourceEditor editor(Library);
    if (!editor.AddIcons(list) || (Named && !editor.AddNames(list)))
        return {};
    return groups;
}

// Every entry under Root, recursively, relative to it.
QStringList Everything(const QString& Root)
{
    QStringList entries;
    // Hidden and System entries are listed too, so a stray dot file or special file also shows up
    // in the comparison.
    QDirIterator it(Root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(Root).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

} // namespace

TEST(BatchLibraryNamesTest, ALibraryOfNamedGroupsGivesFilesNamedAfterThemWithTheFramesThatWentIn)
{
    const QString in = test::NewTempFolder();
    const QString out = test::NewTempFolder();
    const QStringList names = {"Home", "Network Drive", QString::fromUtf8("Café")};
    const auto groups = BuildLibrary(in + "/icons.icl", names, true);
    ASSERT_EQ(groups.size(), 3u);
    TJob job;
    job.Process.BatchExtract({in + "/icons.icl"}, 0, out);
    const QStringList expected = {"icons-Home.ico", "icons-Network Drive.ico", QString::fromUtf8("icons-Café.ico")};
    // The listing comes back sorted by name, while the loop below needs expected in group order,
    // so a sorted copy is compared.
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), sorted)
        << job.Report.Lines.join("\n").toStdString();
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(expected[g].toStdString());
        EXPECT_TRUE(job.Report.Lines.contains("2 " + out + "/" + expected[g] + " - File created successfully"));
        const std::vector<QByteArray> images = IconImages(test::ReadAll(out + "/" + expected[g]));
        ASSERT_EQ(images.size(), groups[size_t(g)].size());
        for (size_t i = 0; i < images.size(); ++i)
            EXPECT_EQ(images[i], groups[size_t(g)][i].Data) << i;
    }
}

TEST(BatchLibraryNamesTest, HostileGroupNamesStayInTheFolderWithCleanNames)
{
    const QString longName = QString(300, QChar(0xE9));
    // The literal is split before "end" because \x takes all hex digits that follow it and would
    // swallow the e.
    const QStringList hostile = {"../../x", "a/b", "..", "back\\slash:star*?", QString("line\nfeed\x01\x1f") + "end",
                                 longName};
    // What each name becomes between the library's base name and the extension.
    const QStringList cleaned = {".._.._x", "a_b", "..", "back_slash_star__", "line_feed__end"};
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "display names" : "resource names");
        const QString root = test::NewTempFolder();
        const QString in = root + "/in";
        const QString out = root + "/out";
        ASSERT_TRUE(QDir().mkpath(in) && QDir().mkpath(out));
        // The input's own base name stays as it is, odd characters and all.
        const QString library = in + QString::fromUtf8("/lib \\ é\x02");
        const auto groups = BuildLibrary(library + ".icl", hostile, named);
        ASSERT_EQ(groups.size(), size_t(hostile.size()));
        const QString base = QFileInfo(library).fileName() + "-";
        // The second run finds the first run's files in place, so six names must end as twelve
        // files.
        for (int run = 0; run < 2; ++run) {
            TJob job;
            job.Process.BatchExtract({library + ".icl"}, 0, out);
            ASSERT_EQ(job.Report.Lines.filter("File created successfully").size(), hostile.size())
                << job.Report.Lines.join("\n").toStdString();
        }
        // Nothing lands outside the output folder, nor in a folder below it.
        QStringList expectedOutside = {"in", "out"};
        for (const QString& entry : Everything(in))
            expectedOutside << "in/" + entry;
        expectedOutside.sort();
        // The pattern keeps paths that do not begin with out/, so the folder out itself is still
        // compared while its contents are left to the checks below.
        EXPECT_EQ(Everything(root).filter(QRegularExpression("^(?!out/)")), expectedOutside);
        const QStringList files = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(QDir(out).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        ASSERT_EQ(files.size(), 2 * hostile.size());
        // cleaned has five entries for six groups, as the overlong name comes last and is checked
        // separately. One forbidden character gives one underscore: the two control characters
        // before "end" become two.
        for (int g = 0; g < cleaned.size(); ++g) {
            for (const QString& suffix : {QString(), QString(" (2)")}) {
                const QString name = base + cleaned[g] + suffix + ".ico";
                EXPECT_TRUE(files.contains(name)) << name.toStdString();
            }
            const std::vector<QByteArray> images = IconImages(test::ReadAll(out + "/" + base + cleaned[g] + ".ico"));
            ASSERT_EQ(images.size(), 2u) << g;
            // Image 1 is the 48 x 48 PNG, whose seed ties the file to its group.
            EXPECT_EQ(images[1], groups[size_t(g)][1].Data) << g;
        }
        // The overlong name is cut between characters, so that it and its rerun fit a
        // file name.
        const QStringList cut = files.filter(QString(20, QChar(0xE9)));
        ASSERT_EQ(cut.size(), 2);
        for (const QString& name : cut) {
            EXPECT_LE(name.toUtf8().size(), 255) << name.size();
            EXPECT_TRUE(
                QRegularExpression("^" + QRegularExpression::escape(base) + QString::fromUtf8("é+( \\(2\\))?\\.ico$"))
                    .match(name)
                    .hasMatch())
                << name.toStdString();
            // The base takes 10 bytes, with é counting two, and the extension 4, so at most 120 é
            // fit into 255 bytes. The lower bound catches a cut that throws away far more than
            // needed.
            EXPECT_GT(name.count(QChar(0xE9)), 100);
        }
        for (const QString& name : files) {
            // The base is skipped because the library's own name holds a backslash and a control
            // character that are expected to remain.
            const QString part = name.mid(base.size());
            for (const QChar c : part)
                EXPECT_FALSE(c.unicode() < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?')
                    << name.toStdString();
        }
    }
}

} // namespace velto
