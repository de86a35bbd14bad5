/*
 * Exercises the undo history from the folder on disk up to whole frame snapshots. THistoryFolder
 * picks the folder and names the files, a TMemento owns its picture file and an optional mask
 * file, and THistory holds mementos in order, so dropping one from the list also deletes its
 * files. TVTImage::GetMemento writes a frame into such a file and SetMemento reads it back. The
 * folder path and the free space query are static state shared between tests, so tests that change
 * them rely on a reset afterwards.
 */
#include "Model/History.h"
#include "Model/Selection.h"
#include "Model/VTImage.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>

#include <unistd.h>

namespace velto {

namespace {

// Gives each test a history folder path of its own, so file counts and sweeps don't see what
// another test left.
class HistoryTest : public ::testing::Test {
protected:
    // The "history" subfolder is named but not created here, so the first reservation in a test
    // has to make it.
    void SetUp() override { THistoryFolder::SetPath(test::NewTempFolder() + "/history"); }
    // An empty path selects the default folder again, which keeps the static setting from leaking
    // into the next test.
    void TearDown() override { THistoryFolder::SetPath(QString()); }

    // Builds a memento with a real reserved file, labelled by its key so that the order in a
    // THistory can be read back. It uses EXPECT rather than ASSERT because the fatal macros need a
    // function returning void; hence the null test before the key is set.
    static std::unique_ptr<TMemento> Step(const QString& key)
    {
        auto memento = TMemento::Create();
        EXPECT_NE(memento, nullptr);
        if (memento)
            memento->FKey = key;
        return memento;
    }

    // Reads the keys from index 0 upwards, which is oldest to newest.
    static QStringList Keys(const THistory& history)
    {
        QStringList keys;
        for (int i = 0; i < history.GetCount(); ++i)
            keys << history.GetItem(i)->FKey;
        return keys;
    }
};

} // namespace

// The inner scope ends the memento's life, and the name is copied out first so that the deletion
// can be checked afterwards.
TEST_F(HistoryTest, MementoReservesAPrivateFileAndFreesIt)
{
    QString name;
    {
        auto memento = TMemento::Create();
        ASSERT_NE(memento, nullptr);
        name = memento->FFileName;
        const QFileInfo info(name);
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.size(), 0);
        // The process number in the name is what lets a later sweep tell files of running
        // instances from those of ended ones.
        EXPECT_TRUE(info.fileName().startsWith("~vt" + QString::number(getpid()) + "_"));
        EXPECT_EQ(info.absolutePath(), QFileInfo(THistoryFolder::GetPath()).absoluteFilePath());
        // In Qt's permission flags the low two hex digits hold the group and other bits, so 0x0077
        // masks out everything granted beyond the owner.
        EXPECT_EQ(QFileInfo(THistoryFolder::GetPath()).permissions() & 0x0077, 0) << "folder open to others";
        // The mask file is attached by hand to show that the memento also owns and deletes a
        // second file when one is named.
        memento->FSelectionFileName = THistoryFolder::GetPath() + "/~vtmask.png";
        ASSERT_TRUE(test::WriteAll(memento->FSelectionFileName, "x"));
    }
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_FALSE(QFile::exists(THistoryFolder::GetPath() + "/~vtmask.png"));
}

// With no path set, the folder is derived below the system's temporary folder and must still be
// closed to group and others.
TEST_F(HistoryTest, DefaultFolderIsPrivateInsideTemp)
{
    THistoryFolder::SetPath(QString());
    auto memento = TMemento::Create();
    ASSERT_NE(memento, nullptr);
    EXPECT_TRUE(THistoryFolder::GetPath().startsWith(QDir::tempPath() + "/"));
    const QFileInfo folder(THistoryFolder::GetPath());
    EXPECT_EQ(folder.permissions() & 0x0077, 0);
    EXPECT_TRUE(THistoryFolder::HasRoomForStep());
}

// The link leads to a folder that exists and could be written, so a refusal can come only from the
// path being a link. The target must stay empty, which shows that nothing was created through it
// first.
TEST_F(HistoryTest, FolderPlantedAsLinkIsRefused)
{
    const QString base = test::NewTempFolder();
    ASSERT_TRUE(QDir().mkpath(base + "/elsewhere"));
    ASSERT_TRUE(QFile::link(base + "/elsewhere", base + "/history"));
    THistoryFolder::SetPath(base + "/history");
    EXPECT_EQ(TMemento::Create(), nullptr);
    EXPECT_FALSE(THistoryFolder::HasRoomForStep());
    EXPECT_TRUE(QDir(base + "/elsewhere").isEmpty());
}

// An existing folder keeps the access its owner gave it, so privacy has to come from the
// permissions of the file. Here the group may read and enter, which is 0x0050 under the 0x0077
// mask, and that value must be the same after a file is reserved.
TEST_F(HistoryTest, ChosenFolderKeepsItsPermissions)
{
    const QString chosen = test::NewTempFolder();
    const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    ASSERT_TRUE(QFile::setPermissions(chosen, shared));
    THistoryFolder::SetPath(chosen);
    auto memento = TMemento::Create();
    ASSERT_NE(memento, nullptr);
    EXPECT_EQ(QFileInfo(chosen).permissions() & 0x0077, shared & 0x0077);
    EXPECT_EQ(QFileInfo(memento->FFileName).permissions() & 0x0077, 0) << "the file itself is private";
}

// A regular file stands where a parent folder is needed, so creation fails even for root, whom
// plain permission bits would not stop.
TEST_F(HistoryTest, UnwritableFolderGivesNoMemento)
{
    const QString base = test::NewTempFolder();
    ASSERT_TRUE(test::WriteAll(base + "/file", "x"));
    THistoryFolder::SetPath(base + "/file/history");
    EXPECT_EQ(TMemento::Create(), nullptr);
}

// Five steps go in with a limit of 3, so "0" and "1" fall off the front and "2", "3", "4" remain
// at indexes 0 to 2. The selection has to follow that shift and end on 2, the index of the newest
// state.
TEST_F(HistoryTest, MaximumKeepsTheNewestStates)
{
    THistory history;
    EXPECT_EQ(history.FSelected, -1);
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        auto step = Step(QString::number(i));
        // The name has to be read before the move, because afterwards the history owns the
        // memento.
        files << step->FFileName;
        // The first argument is the position after which the step goes; -1, the value in an empty
        // history, puts it at the front.
        history.AddMemento(history.FSelected, 3, std::move(step));
    }
    EXPECT_EQ(Keys(history), QStringList({"2", "3", "4"}));
    EXPECT_EQ(history.FSelected, 2);
    EXPECT_FALSE(QFile::exists(files[0]));
    EXPECT_FALSE(QFile::exists(files[1]));
    EXPECT_TRUE(QFile::exists(files[2]));
    // One past the end and -1 both give null, so a caller may probe a neighbouring step without a
    // range check of its own.
    EXPECT_EQ(history.GetItem(history.GetCount()), nullptr);
    EXPECT_EQ(history.GetItem(-1), nullptr);
}

// Adding after an undo discards the states that could have been redone. With 1 selected out of 0
// to 4, the items 2, 3 and 4 go together with their files, and the new step takes index 2.
TEST_F(HistoryTest, AddingCutsTheRedoBranch)
{
    THistory history;
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        auto step = Step(QString::number(i));
        files << step->FFileName;
        history.AddMemento(history.FSelected, 20, std::move(step));
    }
    history.FSelected = 1;
    history.AddMemento(history.FSelected, 20, Step("new"));
    EXPECT_EQ(Keys(history), QStringList({"0", "1", "new"}));
    EXPECT_EQ(history.FSelected, 2);
    for (int i = 2; i < 5; ++i)
        EXPECT_FALSE(QFile::exists(files[i])) << i;
}

// Covers the limits of both trimming calls. KeepLast takes a count and leaves the list alone when
// that equals the size or is negative; KeepUntil takes the last index to keep, so 5 changes
// nothing in a list of two, 0 leaves one item and -1 empties it.
TEST_F(HistoryTest, KeepOperationsAndClear)
{
    THistory history;
    for (int i = 0; i < 4; ++i)
        history.AddMemento(history.FSelected, 20, Step(QString::number(i)));
    history.KeepLast(4);
    history.KeepLast(-1);
    EXPECT_EQ(history.GetCount(), 4);
    history.KeepLast(2);
    EXPECT_EQ(Keys(history), QStringList({"2", "3"}));
    history.KeepUntil(5);
    EXPECT_EQ(history.GetCount(), 2);
    history.KeepUntil(0);
    EXPECT_EQ(Keys(history), QStringList({"2"}));
    history.KeepUntil(-1);
    EXPECT_EQ(history.GetCount(), 0);

    history.AddMemento(-1, 20, Step("a"));
    // With a limit of 1 the older step makes way for the new one, even though it is the step the
    // new one was added after.
    history.AddMemento(0, 1, Step("b"));
    EXPECT_EQ(Keys(history), QStringList({"b"}));
    const QString file = history.GetItem(0)->FFileName;
    history.Clear();
    EXPECT_EQ(history.GetCount(), 0);
    EXPECT_EQ(history.FSelected, -1);
    EXPECT_FALSE(QFile::exists(file));
}

// The sweep may delete a file only when its name carries a process number and that process has
// ended. Four files probe this from different sides, and a real reservation of this process stands
// beside them.
TEST_F(HistoryTest, LeftoversOfDeadInstancesOnlyAreRemoved)
{
    const QString folder = THistoryFolder::GetPath();
    // Reserving first also creates the folder, which the plain file writes below depend on.
    auto mine = TMemento::Create();
    ASSERT_NE(mine, nullptr);

    // A process number above the kernel's limit stands for an instance that has ended.
    QProcess running;
    // A child process supplies a number that is certainly in use by another instance; it has to
    // keep running until the sweep is over.
    running.start("sleep", {"30"});
    ASSERT_TRUE(running.waitForStarted());

    const QString dead = folder + "/~vt" + "999999999_1.tmp";
    const QString live = folder + "/~vt" + QString::number(running.processId()) + "_2.tmp";
    // This name has the prefix but no process number, so its owner can't be determined and it has
    // to stay.
    const QString foreign = folder + "/~vtABCD.tmp";
    const QString unrelated = folder + "/notes.txt";
    for (const QString& path : {dead, live, foreign, unrelated})
        ASSERT_TRUE(test::WriteAll(path, "x"));

    EXPECT_EQ(THistoryFolder::RemoveLeftovers(), 1);
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_TRUE(QFile::exists(unrelated));
    EXPECT_TRUE(QFile::exists(mine->FFileName));
    // Waiting after the kill collects the child, so no process is left running when the QProcess
    // is destroyed.
    running.kill();
    running.waitForFinished();
}

// Both planted names look like leftovers of ended processes, but one is a link and the other a
// folder. The link itself is removed and counted, its target keeps its content, and the folder
// stays, so the result is 1.
TEST_F(HistoryTest, SweepUnlinksLeftoverLinksAndKeepsFoldersAndTargets)
{
    const QString folder = THistoryFolder::GetPath();
    // The reservation makes the history folder exist before anything is planted in it.
    ASSERT_TRUE(THistoryFolder::ReserveFile());
    const QString target = test::NewTempFolder() + "/precious.txt";
    ASSERT_TRUE(test::WriteAll(target, "keep"));
    const QString link = folder + "/~vt999999998_1.tmp";
    ASSERT_TRUE(QFile::link(target, link));
    const QString subfolder = folder + "/~vt999999997_1.tmp";
    ASSERT_TRUE(QDir().mkpath(subfolder));
    EXPECT_EQ(THistoryFolder::RemoveLeftovers(), 1);
    // QFile::exists follows links and would report on the target, so the link itself is asked for.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::ReadAll(target), "keep");
    EXPECT_TRUE(QFileInfo(subfolder).isDir());
}

// The file is one the sweep would delete in an ordinary folder. It has to survive when the folder
// is reached through a link and again when the folder belongs to a different user.
TEST_F(HistoryTest, SweepLeavesAFolderThatIsALinkOrAnotherUsers)
{
    const QString real = test::NewTempFolder() + "/real";
    ASSERT_TRUE(QDir().mkpath(real));
    const QString dead = real + "/~vt999999999_1.tmp";
    ASSERT_TRUE(test::WriteAll(dead, "x"));
    const QString link = test::NewTempFolder() + "/link";
    ASSERT_TRUE(QFile::link(real, link));
    THistoryFolder::SetPath(link);
    EXPECT_EQ(THistoryFolder::RemoveLeftovers(), 0);
    EXPECT_TRUE(QFile::exists(dead));
    // Skipping ends the test here; the checks on the link have already run by then.
    if (getuid() != 0)
        GTEST_SKIP() << "another user's folder needs chown, which only root may do";
    // Root could still delete files in this folder, so the 0 below shows that ownership is
    // compared rather than left to a failing delete.
    ASSERT_EQ(chown(QFile::encodeName(real).constData(), 65534, 65534), 0);
    THistoryFolder::SetPath(real);
    EXPECT_EQ(THistoryFolder::RemoveLeftovers(), 0);
    EXPECT_TRUE(QFile::exists(dead));
}

// The minimum is inclusive: exactly MinimumFreeBytes is enough and one byte less is not. An
// unknown amount counts as no room, so a failed query blocks a step instead of allowing it.
TEST_F(HistoryTest, NoRoomWhenFreeSpaceIsTooLittleOrUnknown)
{
    struct Row {
        std::optional<qint64> Free;
        bool Room;
    };
    for (const Row& row : {Row{0, false}, Row{std::nullopt, false}, Row{THistoryFolder::MinimumFreeBytes - 1, false},
                           Row{THistoryFolder::MinimumFreeBytes, true}}) {
        // The query captures the loop's row by reference, so it must be replaced before the rows
        // go away.
        THistoryFolder::SetFreeSpaceQuery([&](const QString&) { return row.Free; });
        EXPECT_EQ(THistoryFolder::HasRoomForStep(), row.Room) << row.Free.value_or(-1);
    }
    // An empty function brings back the real query, so the last check depends on actual free space
    // in the test folder.
    THistoryFolder::SetFreeSpaceQuery({});
    EXPECT_TRUE(THistoryFolder::HasRoomForStep());
}

namespace {

// Assembles the value by shifts, which gives the same result on any byte order of the machine. The
// unsigned pointer keeps bytes above 0x7F from being sign extended. The caller must make sure that
// four bytes exist from the given offset.
uint32_t LE32(const QByteArray& data, int at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The inverse of LE32, lowest byte first: 16 becomes 10 00 00 00.
QByteArray LE32Bytes(uint32_t value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

} // namespace

// Pins the file format: four bytes of bit count, four bytes per palette entry, then a PNG up to
// the end. At 4 bits the picture starts at 4 + 16 * 4 = 68, at 8 bits at 1028, and at 24 or 32
// bits directly at 4 because no palette is written.
TEST_F(HistoryTest, FrameSnapshotFileLayout)
{
    const struct {
        TBitCount Bits;
        int Entries;
    } cases[] = {{bc1Bit, 2}, {bc4Bits, 16}, {bc8Bits, 256}, {bc24Bits, 0}, {bc32Bits, 0}};
    for (const auto& entry : cases) {
        TVTImage frame(7, 5, entry.Bits);
        frame.FBitmap = test::RandomBitmap(7, 5, uint32_t(entry.Bits));
        // The last entry is changed so that a palette written one entry short would show, and its
        // four different bytes would reveal a wrong byte order.
        if (entry.Entries)
            frame.FPalette->SetPalette(entry.Entries - 1, 0x12345678u);
        auto memento = frame.GetMemento("frmMain", "actOpen", htAllImages, nullptr);
        ASSERT_NE(memento, nullptr);
        EXPECT_EQ(memento->FSection, "frmMain");
        EXPECT_EQ(memento->FKey, "actOpen");
        EXPECT_EQ(memento->FHistType, htAllImages);
        EXPECT_EQ(memento->FWidth, 7);
        EXPECT_EQ(memento->FHeight, 5);
        EXPECT_EQ(memento->FBitCount, entry.Bits);
        EXPECT_TRUE(memento->FSelectionFileName.isEmpty());

        const QByteArray data = test::ReadAll(memento->FFileName);
        // Stops the test before LE32 would read past the end of a short file.
        ASSERT_GT(data.size(), 4 + 4 * entry.Entries);
        EXPECT_EQ(LE32(data, 0), uint32_t(entry.Bits));
        for (int i = 0; i < entry.Entries; ++i)
            EXPECT_EQ(LE32(data, 4 + 4 * i), frame.FPalette->GetPalette(i));
        const QByteArray png = data.mid(4 + 4 * entry.Entries);
        ASSERT_TRUE(TPngCodec::IsPng(png));
        const auto decoded = TPngCodec::Decode(png);
        ASSERT_TRUE(decoded.has_value());
        // The decoded picture is compared with the frame's own ARGB pixels at all five depths, so
        // the snapshot has to keep them without loss.
        EXPECT_TRUE(test::SameArgb(*decoded, frame.FBitmap));
    }
}

// Reads the picture with an independent decoder, so an error shared by this program's PNG encoder
// and decoder can't hide. The script skips 4 + 64 bytes, the bit count and the 16 palette entries
// of a 4-bit frame.
TEST_F(HistoryTest, SnapshotPictureIsReadableByPillow)
{
    if (!test::HaveTool("/usr/bin/python3"))
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    TVTImage frame(6, 4, bc4Bits);
    frame.FBitmap = test::RandomBitmap(6, 4, 12);
    auto memento = frame.GetMemento("frmMain", "actNewIcon", htImage, nullptr);
    ASSERT_NE(memento, nullptr);
    const QString script = "import sys\nfrom PIL import Image\nimport io\n"
                           "d = open(sys.argv[1], 'rb').read()\n"
                           "im = Image.open(io.BytesIO(d[4 + 64:])).convert('RGBA')\n"
                           "print(im.size[0], im.size[1], '%d,%d,%d,%d' % im.getpixel((5, 3)))\n";
    QByteArray out;
    const int code = test::RunTool("/usr/bin/python3", {"-c", script, memento->FFileName}, &out);
    ASSERT_EQ(code, 0) << out.constData();
    // The pixel is packed as alpha, red, green, blue from the top byte down, while the script
    // prints red, green, blue, alpha; the shifts below put it in that order. The point (5, 3) is
    // the last pixel of the 6 x 4 picture.
    const uint32_t p = frame.FBitmap.GetPixel(5, 3);
    EXPECT_EQ(
        out.trimmed(),
        QString("6 4 %1,%2,%3,%4").arg((p >> 16) & 0xFF).arg((p >> 8) & 0xFF).arg(p & 0xFF).arg(p >> 24).toUtf8());
}

// The receiving frame starts with another size and depth, so a match afterwards means that the
// whole state came from the file and nothing of the old frame remained.
TEST_F(HistoryTest, RestoreReplacesDepthPaletteAndPixels)
{
    TVTImage frame(48, 48, bc8Bits);
    frame.FBitmap = test::RandomBitmap(48, 48, 4);
    frame.FPalette->SetPalette(3, 0xFFABCDEFu);
    auto memento = frame.GetMemento("frmMain", "actNewIcon", htImage, nullptr);
    ASSERT_NE(memento, nullptr);

    TVTImage other(32, 32, bc32Bits);
    ASSERT_TRUE(other.SetMemento(*memento));
    EXPECT_EQ(other.GetWidth(), 48);
    EXPECT_EQ(other.GetHeight(), 48);
    EXPECT_EQ(other.FDataType, bc8Bits);
    EXPECT_TRUE(other.IsEqual(frame));
}

// Feeds damaged files through one memento whose own fields stay valid, so the refusal has to come
// from reading the file. A refused restore must leave the frame as it was, which requires checking
// the data before anything is assigned.
TEST_F(HistoryTest, DamagedSnapshotIsRefusedAndTheFrameStays)
{
    TVTImage source(8, 8, bc4Bits);
    source.FBitmap = test::RandomBitmap(8, 8, 3);
    auto memento = source.GetMemento("frmMain", "actOpen", htImage, nullptr);
    ASSERT_NE(memento, nullptr);
    const QByteArray good = test::ReadAll(memento->FFileName);
    // A 4-bit snapshot has its picture at offset 4 + 16 * 4 = 68.
    QByteArray png = good.mid(68);

    QByteArray hugePng;
    ASSERT_TRUE(TPngCodec::Encode(test::RandomBitmap(2, 2, 1), hugePng));
    // Announce a 100000 x 100000 picture in the header chunk.
    hugePng.replace(16, 8, QByteArray("\x00\x01\x86\xA0\x00\x01\x86\xA0", 8));
    QByteArray badDepth = good;
    badDepth.replace(0, 4, LE32Bytes(16));
    QByteArray garbage = good;
    // Starting at 80 leaves the eight bytes of the PNG signature and the four of the first chunk
    // length intact, so a check of the signature alone would let this through.
    for (int i = 80; i < garbage.size(); ++i)
        garbage[i] = char(i * 7);

    // The cuts fall at the borders of the format: 3 bytes are less than a bit count, 40 hold nine
    // of the sixteen palette entries, and 68 end just before the picture. A depth of 8 over a
    // 4-bit file asks for 1024 palette bytes and so reads into the picture. The oversized picture
    // gets a depth of 32, which needs no palette, so the announced size is the point being tested.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"three bytes", good.left(3)},
        {"bit count only", good.left(4)},
        {"palette cut", good.left(40)},
        {"palette without picture", good.left(68)},
        {"picture cut", good.left(good.size() - 30)},
        {"bit count 16", badDepth},
        {"bit count 0", LE32Bytes(0) + png},
        {"wrong depth for the palette", LE32Bytes(8) + good.mid(4)},
        {"garbage picture", garbage},
        {"picture too large", LE32Bytes(32) + hugePng},
    };
    for (const auto& [name, data] : cases) {
        // The frame differs from the snapshot in size, depth and palette, so a restore that
        // stopped halfway would be noticed in the comparison.
        TVTImage frame(5, 3, bc1Bit);
        frame.FBitmap = test::RandomBitmap(5, 3, 8);
        frame.FPalette->SetPalette(1, 0xFF010203u);
        TVTImage before(1, 1, bc32Bits);
        before.Copy(frame);
        ASSERT_TRUE(test::WriteAll(memento->FFileName, data));
        EXPECT_FALSE(frame.SetMemento(*memento)) << name;
        EXPECT_EQ(frame.FDataType, bc1Bit) << name;
        EXPECT_TRUE(frame.IsEqual(before)) << name;
    }
    // A file that has vanished is refused like a damaged one.
    QFile::remove(memento->FFileName);
    TVTImage frame(5, 3, bc1Bit);
    EXPECT_FALSE(frame.SetMemento(*memento));
}

TEST_F(HistoryTest, SecondSnapshotIsTheFileAFreshFrameWrites)
{
    // Each edit between two snapshots of one frame; the second file must be byte for byte
    // what a frame that never wrote a snapshot writes for the same state.
    const std::pair<const char*, std::function<void(TVTImage&)>> edits[] = {
        {"nothing", [](TVTImage&) {}},
        {"one pixel", [](TVTImage& f) { f.FBitmap.SetPixel(5, 2, f.FBitmap.GetPixel(5, 2) ^ 0x00000001u); }},
        {"one alpha", [](TVTImage& f) { f.FBitmap.SetPixel(0, 0, f.FBitmap.GetPixel(0, 0) ^ 0x01000000u); }},
        {"last pixel", [](TVTImage& f) { f.FBitmap.SetPixel(8, 6, ~f.FBitmap.GetPixel(8, 6)); }},
        {"palette entry", [](TVTImage& f) { f.FPalette->SetPalette(7, 0xFF00FF00u); }},
        {"depth", [](TVTImage& f) { f.SetDataType(bc4Bits); }},
        {"size",
         [](TVTImage& f) {
             // The frame is 9 x 7, so this drops the bottom row and keeps the full width.
             f.Crop({0, 0, 9, 6});
         }},
        {"pixels replaced by equal ones", [](TVTImage& f) { f.FBitmap = f.FBitmap.Clone(); }},
    };
    for (const auto& [name, edit] : edits) {
        TVTImage frame(9, 7, bc8Bits);
        frame.FBitmap = test::RandomBitmap(9, 7, 21);
        auto first = frame.GetMemento("frmMain", "actOpen", htImage, nullptr);
        ASSERT_NE(first, nullptr) << name;
        edit(frame);
        auto second = frame.GetMemento("frmMain", "actSelAll", htImage, nullptr);
        ASSERT_NE(second, nullptr) << name;
        // The copy holds the same state but has not written a snapshot yet, so its file serves as
        // the reference for the second one.
        TVTImage fresh(1, 1, bc32Bits);
        fresh.Copy(frame);
        auto reference = fresh.GetMemento("frmMain", "actSelAll", htImage, nullptr);
        ASSERT_NE(reference, nullptr) << name;
        EXPECT_EQ(test::ReadAll(second->FFileName), test::ReadAll(reference->FFileName)) << name;

        TVTImage restored(1, 1, bc32Bits);
        ASSERT_TRUE(restored.SetMemento(*second)) << name;
        EXPECT_TRUE(restored.IsEqual(frame)) << name;
        EXPECT_EQ(restored.FDataType, frame.FDataType) << name;
        // Going back to the first snapshot afterwards shows that writing the second did not alter
        // the earlier file; the depth is 8 bits again even where the edit changed it.
        ASSERT_TRUE(restored.SetMemento(*first)) << name;
        EXPECT_EQ(restored.FDataType, bc8Bits) << name;
    }
}

// A mask of the frame's size is written to a second file owned by the memento. A 5 x 6 mask on a 6
// x 6 frame is left out, yet the step itself is still recorded, with an empty mask name.
TEST_F(HistoryTest, MaskGoesWithTheSnapshotOnlyWhenItFitsTheFrame)
{
    TVTImage frame(6, 6, bc32Bits);
    TSelection selection;
    selection.SelectAll(6, 6);
    // A single deviating pixel makes the mask uneven, so a file holding just a plain full
    // selection would not match.
    selection.FMask.SetPixel(2, 3, 0xFF000000u);
    auto memento = frame.GetMemento("frmTools", "actSelect", htSelection, &selection);
    ASSERT_NE(memento, nullptr);
    ASSERT_FALSE(memento->FSelectionFileName.isEmpty());
    EXPECT_TRUE(QFileInfo(memento->FSelectionFileName).fileName().startsWith("~vt"));
    const auto mask = TPngCodec::Decode(test::ReadAll(memento->FSelectionFileName));
    ASSERT_TRUE(mask.has_value());
    EXPECT_TRUE(test::SameArgb(*mask, selection.FMask));
    const QString maskFile = memento->FSelectionFileName;
    memento.reset();
    EXPECT_FALSE(QFile::exists(maskFile));

    TSelection other;
    other.SelectAll(5, 6);
    memento = frame.GetMemento("frmTools", "actSelect", htSelection, &other);
    ASSERT_NE(memento, nullptr);
    EXPECT_TRUE(memento->FSelectionFileName.isEmpty());
}

// A snapshot that can't be completed gives null, whether the folder can't be made or the picture
// can't be encoded.
TEST_F(HistoryTest, FailedSnapshotRecordsNoStep)
{
    const QString base = test::NewTempFolder();
    ASSERT_TRUE(test::WriteAll(base + "/file", "x"));
    THistoryFolder::SetPath(base + "/file/sub");
    TVTImage frame(4, 4, bc32Bits);
    EXPECT_EQ(frame.GetMemento("frmMain", "actOpen", htImage, nullptr), nullptr);

    // A frame without pixels cannot be encoded: no step, and no file left behind.
    THistoryFolder::SetPath(base + "/history");
    TVTImage empty(0, 0, bc32Bits);
    EXPECT_EQ(empty.GetMemento("frmMain", "actOpen", htImage, nullptr), nullptr);
    // Hidden files are listed too, so a reserved file can't escape the check by its name.
    EXPECT_TRUE(QDir(base + "/history").entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace velto
