/*
 * Checks the worker threads that fill thumbnail lists, and the scaling that places a picture in
 * its cell. The thread tests hook a Results object to the thread's signals, start the thread, wait
 * for it to finish and then read what was gathered. The slots run on the worker, so Results is
 * shared between two threads during a fill and is guarded by its mutex. Resource fills are paced
 * by semaphores in a fake extractor; folder fills go through RunFill, which sets 48 x 48 cells and
 * a generic picture of a known colour.
 */
#include "Batch/ListFillerThreads.h"
#include "Batch/Extractors.h"
#include "Formats/AniIO.h"
#include "Formats/Jpeg2000Codec.h"
#include "Formats/JpegCodec.h"
#include "Formats/MacIcoIO.h"
#include "Formats/TiffCodec.h"
#include "Formats/VelIO.h"
#include "Formats/XpmCodec.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTMultiImage.h"
#include "Platform/ApngCodec.h"
#include "Platform/BmpCodec.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>

using namespace velto;
using namespace velto::test;

namespace {

// Icons of one colour each, whose thumbnails wait until the test lets them go.
class SlowExtractor : public TMultiImageExrtactor {
public:
    // The icon count is set by hand, since Load refuses and no file supplies one.
    explicit SlowExtractor(int count) : TMultiImageExrtactor(QString(), false) { FIconNumber = count; }
    bool Load(int, TVTMultiImage&) override { return false; }
    bool Extract(int, const QString&) override { return false; }
    int GetResCount(int) const override { return 1; }
    // Signals Entered before it blocks on Gate, so a test can tell that the worker is inside a
    // load and hold it there. Each call uses up one Gate permit, a failing one too. The colour
    // encodes the index plus one: index 2 gives 0xFF000003, which shows the icon a picture came
    // from.
    bool LoadThumbnail(int index, TVTMultiImage& doc) override
    {
        Entered.release();
        Gate.acquire();
        if (index == FailIndex)
            return false;
        const int i = doc.AddNewImage(16, 16, bc32Bits);
        doc.GetImage(i)->FBitmap.Fill(0xFF000000u | uint32_t(index + 1));
        return true;
    }

    // Starts with no permits, so a load waits until the test releases one.
    QSemaphore Gate;
    QSemaphore Entered;
    // Index whose load reports failure; -1 matches no icon.
    int FailIndex = -1;
};

// Collects what a filler thread sends. The slots lock while they write, but the tests read the
// fields without locking, so they must first have seen the thread finish.
struct Results {
    QMutex Lock;
    std::map<quint64, QImage> Pictures;
    std::map<quint64, QSize> Sizes;
    std::vector<TExplorerEntry> Entries;
    int Ended = 0;

    // Must be called before start(), or early signals are lost. Direct connections run the lambdas
    // on the emitting thread; queued ones would need an event loop in the test thread, which runs
    // none, and nothing would arrive. The lambdas capture this, so the object has to live until
    // the run is over.
    void Watch(TListFillerThread& thread)
    {
        QObject::connect(
            &thread, &TListFillerThread::ThumbnailReady, &thread,
            [this](quint64, quint64 id, QImage picture, int w, int h, bool) {
                QMutexLocker l(&Lock);
                Pictures[id] = picture;
                Sizes[id] = QSize(w, h);
            },
            Qt::DirectConnection);
        QObject::connect(
            &thread, &TListFillerThread::FillEnded, &thread,
            [this](quint64) {
                QMutexLocker l(&Lock);
                ++Ended;
            },
            Qt::DirectConnection);
        // For a resource thread the cast gives null, and Entries stays empty.
        if (auto* explorer = qobject_cast<TExplorerListFillerThread*>(&thread))
            QObject::connect(
                explorer, &TExplorerListFillerThread::EntryFound, explorer,
                [this](quint64, TExplorerEntry e) {
                    QMutexLocker l(&Lock);
                    Entries.push_back(e);
                },
                Qt::DirectConnection);
    }
};

} // namespace

TEST(ScaleThumbnail, SmallFramesStayUnscaledAndCentredLargeOnesFit)
{
    const TGPBitmap small = RandomBitmap(16, 16, 7);
    const TGPBitmap picture = ScaleThumbnail(small, 48, 48);
    ASSERT_EQ(picture.GetWidth(), 48);
    // The margin is (48 - 16) / 2 = 16 on each side, so the picture covers pixels 16 to 31 and
    // pixel 15 is still transparent.
    EXPECT_TRUE(SameArgb(picture.Clone(TGPRect(16, 16, 16, 16)), small));
    EXPECT_EQ(picture.GetPixel(15, 15), 0u);

    TGPBitmap wide(256, 128);
    wide.Fill(0xFF00FF00u);
    const TGPBitmap fitted = ScaleThumbnail(wide, 48, 48);
    // 256 x 128 shrinks to 48 x 24 to keep its shape, with (48 - 24) / 2 = 12 empty rows above it:
    // rows 12 to 35 are green, rows 11 and 36 stay clear.
    EXPECT_EQ(fitted.GetPixel(24, 12), 0xFF00FF00u);
    EXPECT_EQ(fitted.GetPixel(24, 35), 0xFF00FF00u);
    EXPECT_EQ(fitted.GetPixel(24, 11), 0u);
    EXPECT_EQ(fitted.GetPixel(24, 36), 0u);
    // A null bitmap gives a null result, not an empty 48 x 48 cell.
    EXPECT_TRUE(ScaleThumbnail(TGPBitmap(), 48, 48).IsNull());
}

TEST(ResourceListFillerThread, SendsOneThumbnailPerIconUnderItsIdAndEndsOnce)
{
    SlowExtractor extractor(3);
    extractor.FailIndex = 1;
    // All three permits are handed out in advance, so no load blocks.
    extractor.Gate.release(3);
    TResourceListFillerThread thread(5, &extractor, 0, {101, 102, 103}, 32, 32);
    Results results;
    results.Watch(thread);
    thread.start();
    ASSERT_TRUE(thread.wait(30000));
    EXPECT_EQ(results.Ended, 1);
    // Index 1, which is id 102, failed to load. It sends no picture, yet the thread goes on to 103
    // and still signals its end.
    ASSERT_EQ(results.Pictures.size(), 2u);
    // A 16-pixel icon in a 32-pixel cell begins at (32 - 16) / 2 = 8, so (8, 8) is its first
    // pixel.
    EXPECT_EQ(results.Pictures[101].pixel(8, 8), 0xFF000001u);
    EXPECT_EQ(results.Pictures[103].pixel(8, 8), 0xFF000003u);
    // The reported size is that of the icon, not of the 32 x 32 cell.
    EXPECT_EQ(results.Sizes[103], QSize(16, 16));
}

TEST(ResourceListFillerThread, ACancelStopsAfterTheThumbnailInFlightAndSendsNoEnd)
{
    SlowExtractor extractor(10);
    TResourceListFillerThread thread(1, &extractor, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 32, 32);
    Results results;
    results.Watch(thread);
    thread.start();
    // Waits until the worker is inside its first load. A cancel sent earlier could stop it before
    // it loaded anything, and the test would say nothing about a load in flight.
    extractor.Entered.acquire();
    thread.RequestCancel();
    // A cancel does not interrupt a load: the worker is still blocked on Gate, so this short wait
    // has to time out.
    EXPECT_FALSE(thread.wait(50));
    // One permit lets just the current load finish. If the worker went on to a second icon it
    // would block again, and the long wait would fail.
    extractor.Gate.release();
    ASSERT_TRUE(thread.wait(30000));
    EXPECT_EQ(results.Ended, 0);
    // The load under way succeeded, but its picture is dropped as well.
    EXPECT_TRUE(results.Pictures.empty());
}

namespace {

// "MZ" and a "PE" signature and nothing a module reader accepts.
QByteArray NoProgram()
{
    // Byte 60 holds the offset of the PE header, here 64, where the signature is put; the rest of
    // the 256 bytes are zero. The explicit length keeps the two nulls, at which a plain C string
    // would end.
    QByteArray bytes = QByteArray("MZ") + QByteArray(254, '\0');
    bytes[60] = 64;
    bytes.replace(64, 4, QByteArray("PE\0\0", 4));
    return bytes;
}

// Two subfolders, two icon documents, a picture and a would-be program are there to be listed. The
// hidden folder and file, the text file, the empty picture, the pipe and the dangling link must
// appear in no list. Opening the pipe for reading would block, as nothing writes to it, so a
// filler that tried would run into RunFill's time limit.
QString MakeFolder()
{
    const QString dir = NewTempFolder();
    QDir(dir).mkdir("sub");
    QDir(dir).mkdir("Alpha");
    QDir(dir).mkdir(".hiddenDir");
    WriteAll(dir + "/b.ico", MakeIconFile(false, {{MakeBitmapImage(16, 1), 16, 16, 1, 32}}));
    WriteAll(dir + "/A.cur", MakeIconFile(true, {{MakeBitmapImage(32, 2), 32, 32, 3, 4}}));
    QImage png(40, 20, QImage::Format_ARGB32);
    png.fill(0xFF112233u);
    png.save(dir + "/c.png");
    WriteAll(dir + "/.hidden.png", ReadAll(dir + "/c.png"));
    WriteAll(dir + "/notes.txt", "plain text");
    WriteAll(dir + "/fake.exe", NoProgram());
    // The name has a picture's extension, but there are no bytes to decode.
    WriteAll(dir + "/empty.png", QByteArray());
    ::mkfifo(QFile::encodeName(dir + "/pipe").constData(), 0600);
    // The target does not exist, so the link is seen in the folder but leads to no file.
    QFile::link(dir + "/missing", dir + "/broken");
    return dir;
}

// Runs one explorer fill to its end and returns the entries in the order they arrived. The caller
// picks the path and the kinds to show; cell size and generic picture are fixed here. Results
// comes from the caller so that it can also look at pictures, sizes and the end count. It has to
// be a fresh one for each fill, because entries and ends add up.
std::vector<TExplorerEntry> RunFill(TExplorerFillSettings settings, Results& results)
{
    settings.PictureWidth = 48;
    settings.PictureHeight = 48;
    settings.ResPicture = QImage(32, 32, QImage::Format_ARGB32);
    // None of the solid pictures in these tests has this colour, so finding it in a thumbnail
    // points to the generic picture.
    settings.ResPicture.fill(0xFFABCDEFu);
    TExplorerListFillerThread thread(9, settings);
    results.Watch(thread);
    thread.start();
    EXPECT_TRUE(thread.wait(60000));
    return results.Entries;
}

// The parent item becomes ".." because its FileName is the path of the parent folder, whose last
// part would look like an ordinary folder name.
QStringList Names(const std::vector<TExplorerEntry>& entries)
{
    QStringList names;
    for (const TExplorerEntry& e : entries)
        names << (e.ParentFolder ? QString("..") : QFileInfo(e.FileName).fileName());
    return names;
}

} // namespace

TEST(ExplorerListFillerThread, ListsFoldersThenKeptFilesSortedIgnoringCase)
{
    const QString dir = MakeFolder();
    struct Case {
        bool Dir, Img, Res;
        QStringList Expected;
    };
    // The parent item and the subfolders come and go together with Dir. Folders precede files
    // whatever their names, so sub stands before A.cur.
    const std::vector<Case> cases = {
        {true, true, true, {"..", "Alpha", "sub", "A.cur", "b.ico", "c.png", "fake.exe"}},
        {true, false, false, {"..", "Alpha", "sub"}},
        {false, true, false, {"A.cur", "b.ico", "c.png"}},
        {false, false, true, {"fake.exe"}},
    };
    for (const Case& c : cases) {
        Results results;
        TExplorerFillSettings s;
        s.Path = dir;
        s.ShowDir = c.Dir;
        s.ShowImg = c.Img;
        s.ShowRes = c.Res;
        EXPECT_EQ(Names(RunFill(s, results)), c.Expected) << c.Dir << c.Img << c.Res;
        EXPECT_EQ(results.Ended, 1);
    }
    // The three flags keep their defaults here, and everything is expected to be listed. The
    // trailing slash must not disturb the parent item, which names the folder that holds dir and
    // not dir itself.
    Results slash;
    TExplorerFillSettings s;
    s.Path = dir + "/";
    EXPECT_EQ(Names(RunFill(s, slash)), cases[0].Expected);
    EXPECT_EQ(slash.Entries[0].FileName, QFileInfo(dir).absolutePath());
}

TEST(ExplorerListFillerThread, ThumbnailsCarryTheirIdAndDecodedSize)
{
    const QString dir = MakeFolder();
    Results results;
    TExplorerFillSettings s;
    s.Path = dir;
    s.ShowDir = false;
    const std::vector<TExplorerEntry> entries = RunFill(s, results);
    // Pictures and sizes are keyed by id, so the entries are needed to get from a file name to its
    // thumbnail.
    std::map<QString, quint64> ids;
    for (const TExplorerEntry& e : entries)
        ids[QFileInfo(e.FileName).fileName()] = e.Id;
    ASSERT_TRUE(results.Pictures.count(ids["c.png"]));
    // Unscaled, 40 x 20 sits at (4, 14) in the cell, so (24, 24) lies inside the picture.
    EXPECT_EQ(results.Sizes[ids["c.png"]], QSize(40, 20));
    EXPECT_EQ(results.Pictures[ids["c.png"]].pixel(24, 24), 0xFF112233u);
    EXPECT_TRUE(results.Pictures.count(ids["b.ico"]));
    EXPECT_TRUE(results.Pictures.count(ids["A.cur"]));
}

TEST(ExplorerListFillerThread, ABinaryWithoutIconsGetsTheGenericPicture)
{
    const QString dir = NewTempFolder();
    WriteAll(dir + "/fake.exe", NoProgram());
    Results results;
    TExplorerFillSettings s;
    s.Path = dir;
    s.ShowDir = false;
    const std::vector<TExplorerEntry> entries = RunFill(s, results);
    // Listing and thumbnail are separate steps: the file is typed as a Windows binary, and as no
    // icon can be taken from it, the generic picture is sent instead.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FileType, ftWin32Binary);
    ASSERT_EQ(results.Pictures.size(), 1u);
    EXPECT_EQ(results.Pictures.begin()->second.pixel(24, 24), 0xFFABCDEFu);
}

TEST(ExplorerListFillerThread, TheRootHasNoParentItemAndAnUnreadableFolderStillEnds)
{
    Results root;
    TExplorerFillSettings s;
    s.Path = "/";
    s.ShowImg = false;
    s.ShowRes = false;
    const std::vector<TExplorerEntry> entries = RunFill(s, root);
    ASSERT_FALSE(entries.empty());
    // The parent item comes first where there is one, so looking at the first entry is enough.
    EXPECT_FALSE(entries[0].ParentFolder);
    EXPECT_EQ(TExplorerListFillerThread::NormalizedPath("/"), "/");
    Results missing;
    // ShowDir is still on, so the empty list means that not even a parent item is sent for a
    // folder that does not exist. The end signal comes all the same.
    s.Path = NewTempFolder() + "/none";
    EXPECT_TRUE(RunFill(s, missing).empty());
    EXPECT_EQ(missing.Ended, 1);
}

namespace {

TGPBitmap Solid(int width, int height, uint32_t argb)
{
    TGPBitmap bitmap(width, height);
    bitmap.Fill(argb);
    return bitmap;
}

// A 16-bit program with one icon group of one 16-pixel 32-bit image.
QByteArray NEWithIcon()
{
    const QByteArray image = MakeBitmapImage(16, 9);
    // Group header: reserved 0, type 1 for icons, one entry. Lengths are spelled out because the
    // literals contain nulls.
    QByteArray group("\0\0\1\0\1\0", 6);
    // The 14-byte entry starts here: 16 x 16, no colour count, one plane, 32 bits. The image's
    // byte size and its id, 1, follow.
    group += QByteArray("\x10\x10\0\0\1\0\x20\0", 8);
    const uint32_t size = uint32_t(image.size());
    group += QByteArray(reinterpret_cast<const char*>(&size), 4);
    group += QByteArray("\1\0", 2);
    // Resource type 3 is an icon image and 14 an icon group. The image is stored under 1, the id
    // that the group entry names.
    return BuildNEFile({{3, 1, image, {}, {}}, {14, 1, group, {}, {}}});
}

// A library holding only a cursor, and one with an icon, each of one colour.
QStringList BuildLibraries(const QString& folder)
{
    QByteArray png;
    TPngCodec::Encode(Solid(32, 32, 0xFF30A050u), png);
    WriteAll(folder + "/cursor.png", png);
    TPngCodec::Encode(Solid(16, 16, 0xFF2040C0u), png);
    WriteAll(folder + "/icon.png", png);
    // The cursor gets its hot spot at (1, 1). An empty list tells the caller that icotool failed;
    // otherwise the icon library comes first and the cursor library second, an order
    // MakeFormatFolder relies on.
    if (RunTool("icotool", {"-c", "--cursor", "-X", "1", "-Y", "1", "-o", folder + "/c.cur", folder + "/cursor.png"}) !=
            0 ||
        RunTool("icotool", {"-c", "-o", folder + "/i.ico", folder + "/icon.png"}) != 0)
        return {};
    return {BuildResourceDll(folder, "icons", QString("1 ICON \"%1\"\n").arg(folder + "/i.ico"), true),
            BuildResourceDll(folder, "cursors", QString("1 CURSOR \"%1\"\n").arg(folder + "/c.cur"), false)};
}

// Every kind of file the explorer knows, one of each, with a picture size of its own
// where it has one, beside folders, hidden entries and files it leaves out.
QString MakeFormatFolder()
{
    // Sources and libraries are built in a folder of their own, so that cursor.png, icon.png and
    // the rest do not show up in the listing.
    const QString tools = NewTempFolder();
    const QStringList libraries = BuildLibraries(tools);
    if (libraries.size() != 2 || libraries[0].isEmpty() || libraries[1].isEmpty())
        return {};
    const QString dir = NewTempFolder();
    QFile::copy(libraries[0], dir + "/icons.dll");
    QFile::copy(libraries[1], dir + "/cursors.dll");
    QDir(dir).mkdir("sub");
    QDir(dir).mkdir(".hiddenDir");
    WriteAll(dir + "/ico.ico", MakeIconFile(false, {{MakeBitmapImage(16, 1), 16, 16, 1, 32}}));
    WriteAll(dir + "/cur.cur", MakeIconFile(true, {{MakeBitmapImage(32, 2), 32, 32, 3, 4}}));
    TVTAni ani;
    ani.FVerbose = false;
    ani.GetImage(ani.AddNewImage(32, 32, bc32Bits))->FBitmap = Solid(32, 32, 0xFF805020u);
    TAniIO(false).SaveToFile(ani, dir + "/ani.ani");
    TVTIcon icns;
    icns.FVerbose = false;
    icns.GetImage(icns.AddNewImage(32, 32, bc32Bits))->FBitmap = Solid(32, 32, 0xFF204080u);
    TMacIcoIO(false).SaveToFile(icns, dir + "/icns.icns");
    QByteArray bytes;
    // From here on each picture is 7 high and has a width of its own, from 11 to 20, so a reported
    // size tells which file it came from.
    TBmpCodec::Encode(Solid(11, 7, 0xFF010203u), bytes);
    WriteAll(dir + "/bmp.bmp", bytes);
    TPngCodec::Encode(Solid(12, 7, 0xFF040506u), bytes);
    WriteAll(dir + "/png.png", bytes);
    TJpegCodec::Encode(Solid(13, 7, 0xFF808080u), 90, 96, bytes);
    WriteAll(dir + "/jpg.jpg", bytes);
    RunTool("convert", {"-size", "14x7", "xc:#102030", dir + "/gif.gif"});
    TTiffCodec::Encode(Solid(15, 7, 0xFF070809u), 96, bytes);
    WriteAll(dir + "/tif.tif", bytes);
    TJpeg2000Codec::Encode(Solid(16, 7, 0xFF0A0B0Cu), bytes);
    WriteAll(dir + "/jp2.jp2", bytes);
    TJpeg2000Codec::TEncodeOptions stream;
    stream.CodeStream = true;
    TJpeg2000Codec::Encode(Solid(17, 7, 0xFF0D0E0Fu), stream, bytes);
    WriteAll(dir + "/j2k.j2k", bytes);
    TXpmCodec::Encode(Solid(18, 7, 0xFF101112u), "xpm", bytes);
    WriteAll(dir + "/xpm.xpm", bytes);
    // Two frames of different colours show which one becomes the thumbnail; the test expects the
    // first.
    std::vector<TGPBitmap> frames = {Solid(19, 7, 0xFF131415u), Solid(19, 7, 0xFF161718u)};
    TApngTiming timing;
    TApngCodec::Save(frames, timing, bytes);
    WriteAll(dir + "/apng.png", bytes);
    TVelLayer layer;
    layer.Bitmap = Solid(20, 7, 0xFF191A1Bu);
    for (const bool withPreview : {true, false}) {
        // Both files hold the same layer and differ only in the preview. The QFile closes at the
        // end of each pass, which writes out what it has buffered.
        QFile file(dir + (withPreview ? "/preview.vel" : "/plain.vel"));
        file.open(QIODevice::WriteOnly);
        TVelIO::WriteLayers(file, {layer}, 0, withPreview ? &layer.Bitmap : nullptr);
    }
    WriteAll(dir + "/fake.exe", NoProgram());
    WriteAll(dir + "/old.exe", NEWithIcon());
    // Only zeros follow the leading bytes, so the file announces no content. The length is
    // explicit because the literal begins with a null.
    WriteAll(dir + "/single.as", QByteArray("\0\5\x16\0\0\2\0\0", 8) + QByteArray(32, '\0'));
    WriteAll(dir + "/notes.txt", "plain text");
    WriteAll(dir + "/.hidden.png", ReadAll(dir + "/png.png"));
    return dir;
}

} // namespace

TEST(ExplorerListFillerThread, EveryFormatInAFolderIsListedAndShown)
{
    // The libraries need the resource compilers and icotool, the GIF needs convert. Without them
    // the test is skipped, not failed.
    if (!HaveTool("x86_64-w64-mingw32-windres") || !HaveTool("i686-w64-mingw32-windres") || !HaveTool("icotool") ||
        !HaveTool("convert"))
        GTEST_SKIP() << "mingw-w64, icotool or ImageMagick missing";
    const QString dir = MakeFormatFolder();
    ASSERT_FALSE(dir.isEmpty());
    const QStringList folders = {"..", "sub"};
    const QStringList pictures = {"ani.ani",   "apng.png", "bmp.bmp",     "cur.cur", "gif.gif",
                                  "icns.icns", "ico.ico",  "j2k.j2k",     "jp2.jp2", "jpg.jpg",
                                  "plain.vel", "png.png",  "preview.vel", "tif.tif", "xpm.xpm"};
    const QStringList binaries = {"cursors.dll", "fake.exe", "icons.dll", "old.exe", "single.as"};
    // Pictures and binaries sort together by name.
    auto files = [&](bool img, bool res) {
        // Joining the lists is not enough: fake.exe, for example, belongs between cur.cur and
        // gif.gif.
        QStringList names = (img ? pictures : QStringList()) + (res ? binaries : QStringList());
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return names;
    };
    // Runs all eight combinations of the flags. With all three off the list is empty, but the end
    // signal still comes.
    for (const bool showDir : {false, true})
        for (const bool showImg : {false, true})
            for (const bool showRes : {false, true}) {
                Results results;
                TExplorerFillSettings s;
                s.Path = dir;
                s.ShowDir = showDir;
                s.ShowImg = showImg;
                s.ShowRes = showRes;
                EXPECT_EQ(Names(RunFill(s, results)), (showDir ? folders : QStringList()) + files(showImg, showRes))
                    << showDir << showImg << showRes;
                EXPECT_EQ(results.Ended, 1);
            }

    Results results;
    TExplorerFillSettings s;
    s.Path = dir;
    s.ShowDir = false;
    std::map<QString, quint64> ids;
    for (const TExplorerEntry& e : RunFill(s, results))
        ids[QFileInfo(e.FileName).fileName()] = e.Id;
    // Pictures carry their own size for the hint line; the document without a preview
    // has no thumbnail.
    const std::map<QString, int> widths = {{"bmp.bmp", 11},  {"png.png", 12},    {"jpg.jpg", 13}, {"gif.gif", 14},
                                           {"tif.tif", 15},  {"jp2.jp2", 16},    {"j2k.j2k", 17}, {"xpm.xpm", 18},
                                           {"apng.png", 19}, {"preview.vel", 20}};
    for (const auto& [name, width] : widths) {
        // Checked before the lookup below, because operator[] would add an empty size for an id
        // that has none.
        ASSERT_TRUE(results.Sizes.count(ids[name])) << name.toStdString();
        EXPECT_EQ(results.Sizes[ids[name]], QSize(width, 7)) << name.toStdString();
    }
    EXPECT_FALSE(results.Pictures.count(ids["plain.vel"]));
    // In a 48 x 48 cell (24, 24) lies inside the centred picture, even one only 7 high, whose rows
    // begin at about (48 - 7) / 2 = 20. The lookup inserts a null picture for an id without one,
    // so the counts for plain.vel and old.exe have to come before any call with those names.
    auto centre = [&](const char* name) { return results.Pictures[ids[name]].pixel(24, 24); };
    EXPECT_EQ(centre("png.png"), 0xFF040506u);
    EXPECT_EQ(centre("apng.png"), 0xFF131415u);
    EXPECT_EQ(centre("ani.ani"), 0xFF805020u);
    EXPECT_EQ(centre("icns.icns"), 0xFF204080u);
    EXPECT_EQ(centre("icons.dll"), 0xFF2040C0u);
    // A program with no icon groups shows its first cursor; one that reads as no
    // program, and a fork with nothing in it, the generic picture.
    EXPECT_EQ(centre("cursors.dll"), 0xFF30A050u);
    EXPECT_EQ(centre("fake.exe"), 0xFFABCDEFu);
    EXPECT_EQ(centre("single.as"), 0xFFABCDEFu);
    ASSERT_TRUE(results.Pictures.count(ids["old.exe"]));
    // The pixels of this icon are not known here, so it is enough that the picture is not the
    // generic one.
    EXPECT_NE(centre("old.exe"), 0xFFABCDEFu);
    for (const char* document : {"ico.ico", "cur.cur", "ani.ani", "icns.icns"})
        EXPECT_TRUE(results.Pictures.count(ids[document])) << document;
}

TEST(ExplorerListFillerThread, ALargeJpegIsDecodedSmallAndKeepsItsOwnSizeForTheHint)
{
    const QString dir = NewTempFolder();
    QByteArray bytes;
    ASSERT_TRUE(TJpegCodec::Encode(Solid(400, 200, 0xFF3060C0u), 95, 96, bytes));
    WriteAll(dir + "/large.jpg", bytes);
    Results results;
    TExplorerFillSettings s;
    s.Path = dir;
    s.ShowDir = false;
    const std::vector<TExplorerEntry> entries = RunFill(s, results);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(results.Pictures.size(), 1u);
    // This is the size of the picture in the file, not that of the thumbnail.
    EXPECT_EQ(results.Sizes.begin()->second, QSize(400, 200));
    // Fitted to 48 x 24 and centred, as from the full picture.
    const QImage& picture = results.Pictures.begin()->second;
    // Two opposite corners and the centre of the fitted area. JPEG is lossy, so each 8-bit
    // channel, alpha included, may be off by up to 2.
    for (const QPoint at : {QPoint(0, 12), QPoint(47, 35), QPoint(24, 24)})
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_LE(std::abs(int((picture.pixel(at) >> shift) & 0xFF) - int((0xFF3060C0u >> shift) & 0xFF)), 2)
                << at.x() << "," << at.y();
    EXPECT_EQ(picture.pixel(24, 11), 0u);
    EXPECT_EQ(picture.pixel(24, 36), 0u);
}
