/*
 * Exercises the list fillers, which put captioned items into a TGDIList at once and add pictures
 * later, while the event loop runs. Most of the resource tests pair a real list window with a fake
 * extractor whose semaphores decide when a thumbnail may finish, so repaints can be counted
 * without guessing at timing. The explorer tests fill from temporary folders of whole, damaged and
 * special files instead. The last test builds a resource library with outside tools and compares
 * the items with what icotool and Pillow make of it. Declaration order matters: list, extractor,
 * filler, so that the filler, which uses both others, is destroyed first.
 */
#include "Batch/Widgets/ListFillers.h"
#include "Batch/Extractors.h"
#include "Model/GDIColors.h"
#include "Model/VTMultiImage.h"
#include "Platform/PngCodec.h"
#include "Services/Widgets/ClassicImages.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

using namespace velto;
using namespace velto::test;

namespace {

uint32_t GroupColor(int index)
{
    // Index 0 gives 0xFF050301 and index 1 gives 0xFF0A0602, so a picture on the wrong item shows
    // up as a wrong colour. With thousands of groups the product runs past 24 bits, but the OR
    // keeps alpha at 0xFF.
    return 0xFF000000u | uint32_t((index + 1) * 0x050301);
}

// Groups whose thumbnails are one colour each and wait until the test lets them go.
class SlowExtractor : public TMultiImageExrtactor {
public:
    // The group count is set directly, so no library file is needed behind the empty name.
    explicit SlowExtractor(int count) : TMultiImageExrtactor(QString(), false) { FIconNumber = count; }
    bool Load(int, TVTMultiImage&) override { return false; }
    bool Extract(int, const QString&) override { return false; }
    // A name that was not set comes back empty and a count that was not set as 0; these are the
    // cases in which a caption falls back to its kind or drops the parentheses.
    QString GetName(int index) const override { return Names.count(index) ? Names.at(index) : QString(); }
    QString GetResName(int index) const override { return QString("RES%1").arg(index); }
    int GetResCount(int index) const override { return Counts.count(index) ? Counts.at(index) : 0; }
    bool LoadThumbnail(int index, TVTMultiImage& doc) override
    {
        // Runs on the filler's loading thread. Entered tells the test that a load has begun; the
        // load then blocks until Gate has a permit, one per thumbnail. A test has to release
        // enough permits before its filler goes, because the filler's destructor waits for the
        // load in flight.
        Entered.release();
        Gate.acquire();
        const int i = doc.AddNewImage(Side, Side, bc32Bits);
        doc.GetImage(i)->FBitmap.Fill(GroupColor(index));
        // Counted after the picture is complete, so a test that reads n here knows that n images
        // have been filled.
        ++Returned;
        return true;
    }

    std::map<int, QString> Names;
    std::map<int, int> Counts;
    // Width and height of the thumbnails. The loading thread reads it without a lock, so a test
    // sets it before calling Fill.
    int Side = 16;
    QSemaphore Gate;
    QSemaphore Entered;
    // Atomic because the loading thread raises it while the test thread reads it.
    std::atomic<int> Returned{0};
};

struct ListFixture {
    ListFixture()
    {
        List.resize(300, 400);
        List.SetItemType(TItemType::itLargeThumb);
        List.SetSelectionType(TSelectionType::stMultipple);
        List.show();
        // An EXPECT, since a fatal gtest assertion returns from its function and cannot be used in
        // a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&List));
    }
    // Null when the item is not a picture item. Centre dereferences the result unchecked, so its
    // index must hold one.
    TGDIListItemPicture* Item(int index) const { return dynamic_cast<TGDIListItemPicture*>(List.GetItem(index)); }
    uint32_t Centre(int index) const
    {
        const TGPBitmap& b = Item(index)->Bitmap();
        return b.GetPixel(b.GetWidth() / 2, b.GetHeight() / 2);
    }
    TGDIList List;
};

} // namespace

TEST(ResourceListFiller, CaptionsFollowTheFillerKindAndArriveBeforeAnyThumbnail)
{
    struct Case {
        QString Kind;
        QString Name;
        int Count;
        bool ShowResName;
        QString Expected;
    };
    // Group index 2 reads as 3 because captions count from 1. Icons and cursors show "number: name
    // (images)", or the kind and number when there is no name, and a count of 0 drops the
    // parentheses. The editor shows the bare name, the resource name if ShowResName is set, or
    // "Untitled".
    const std::vector<Case> cases = {
        {"icon", "Folder", 4, false, "3: Folder (4)"},
        {"icon", "", 4, false, "Icon 3 (4)"},
        {"icon", "", 0, false, "Icon 3"},
        {"cursor", "", 0, false, "Cursor 3"},
        {"cursor", "Arrow", 2, false, "3: Arrow (2)"},
        {"editor", "Folder", 4, true, "RES2"},
        {"editor", "Folder", 4, false, "Folder"},
        {"editor", "", 4, false, "Untitled"},
    };
    for (const Case& c : cases) {
        ListFixture f;
        SlowExtractor extractor(3);
        extractor.Names[2] = c.Name;
        extractor.Counts[2] = c.Count;
        std::unique_ptr<TResourceListFiller> filler;
        if (c.Kind == "icon")
            filler = std::make_unique<TResourceListFiller>(&extractor);
        else if (c.Kind == "cursor")
            filler = std::make_unique<TCursorResourceListFiller>(&extractor);
        else {
            auto editor = std::make_unique<TResourceEditorListFiller>(&extractor);
            editor->ShowResName = c.ShowResName;
            filler = std::move(editor);
        }
        filler->Fill(&f.List);
        ASSERT_EQ(f.List.GetCount(), 3);
        EXPECT_EQ(f.List.GetItem(2)->GetText(), c.Expected) << c.Kind.toStdString();
        auto* item = dynamic_cast<TGDIListItemExtract*>(f.List.GetItem(2));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->FResName, "RES2");
        // Gate has no permits yet, so the captions checked above cannot depend on a loaded
        // thumbnail.
        EXPECT_EQ(extractor.Returned.load(), 0);
        // Without these permits the filler's destructor, at the end of this pass, would wait for a
        // load that never returns.
        extractor.Gate.release(3);
    }
}

TEST(ResourceListFiller, ItemsShowTheirGroupsThumbnailCentredOverTheCheckerboard)
{
    ListFixture f;
    SlowExtractor extractor(3);
    extractor.Gate.release(3);
    TResourceListFiller filler(&extractor);
    int repaints = 0;
    filler.OnListRepainted = [&] { ++repaints; };
    filler.Fill(&f.List);
    // Three repaints complete this fill: one from Fill itself, one after thumbnail 0 and one at
    // the end. Stopping at two could look at item 1 before its picture is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return repaints >= 3; }, 20000));
    const TGPBitmap& b = f.Item(1)->Bitmap();
    const int w = b.GetWidth(), h = b.GetHeight();
    ASSERT_GT(w, 16);
    // In an item 100 pixels wide the image would start at (100 - 16) / 2 = 42 and cover columns 42
    // to 57, leaving column 41 to the checkerboard. The checks below test both corners and the
    // pixel just outside.
    const int x0 = (w - 16) / 2, y0 = (h - 16) / 2;
    EXPECT_EQ(b.GetPixel(x0, y0), GroupColor(1));
    EXPECT_EQ(b.GetPixel(x0 + 15, y0 + 15), GroupColor(1));
    EXPECT_NE(b.GetPixel(x0 - 1, y0), GroupColor(1));

    // A checkerboard change redraws the picture with its thumbnail.
    f.List.SetAutoChangeChecker(true);
    const uint32_t c1 = TGDIImage::DefCheckColor1(), c2 = TGDIImage::DefCheckColor2();
    // Both check colours are made equal, so pixel (0, 0) is known whatever the check size. The
    // setting is static and outlives the test, so the old colours are put back below; the checks
    // in between are EXPECTs, which do not return early and skip that.
    TGDIImage::SetCheckerAll(0xFF102030u, 0xFF102030u, TGDIImage::DefCheckSize());
    EXPECT_EQ(f.Item(1)->Bitmap().GetPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(f.Item(1)->Bitmap().GetPixel(x0 + 4, y0 + 4), GroupColor(1));
    TGDIImage::SetCheckerAll(c1, c2, TGDIImage::DefCheckSize());
}

TEST(ResourceListFiller, ALargeThumbnailIsFittedToTheItem)
{
    ListFixture f;
    SlowExtractor extractor(1);
    extractor.Side = 256;
    extractor.Gate.release(1);
    TResourceListFiller filler(&extractor);
    int repaints = 0;
    filler.OnListRepainted = [&] { ++repaints; };
    filler.Fill(&f.List);
    // A single thumbnail also gives three repaints: Fill, thumbnail 0 and the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return repaints >= 3; }, 20000));
    const TGPBitmap& b = f.Item(0)->Bitmap();
    // The 256-pixel square is stretched over the full width and height of the item, so no
    // checkerboard may remain, not even along an edge.
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            ASSERT_EQ(b.GetPixel(x, y), GroupColor(0)) << x << "," << y;
}

TEST(ResourceListFiller, TwentyFiveIconsRepaintTheListAfterThumbnailsZeroTenTwentyAndAtTheEnd)
{
    ListFixture f;
    SlowExtractor extractor(25);
    TResourceListFiller filler(&extractor);
    int repaints = 0;
    std::vector<int> returnedAtRepaint;
    filler.OnListRepainted = [&] {
        ++repaints;
        returnedAtRepaint.push_back(extractor.Returned.load());
    };
    filler.Fill(&f.List);
    // With Gate closed this can only be the repaint made by Fill itself, which shows the captions.
    EXPECT_EQ(repaints, 1);
    extractor.Gate.release(25);
    // Fill gives 1 repaint, thumbnails 0, 10 and 20 give 3 and the end gives 1, so 5 in all.
    ASSERT_TRUE(QTest::qWaitFor([&] { return repaints >= 5; }, 20000));
    // One more turn of the event loop gives a surplus repaint the chance to show up before the
    // exact count is checked.
    QTest::qWait(0);
    EXPECT_EQ(repaints, 5);
    EXPECT_EQ(returnedAtRepaint.back(), 25);
}

TEST(ResourceListFiller, AFloodOfThumbnailsLeavesTheEventLoopOtherTurnsWhileItIsApplied)
{
    ListFixture f;
    constexpr int count = 3000;
    SlowExtractor extractor(count);
    extractor.Gate.release(count);
    TResourceListFiller filler(&extractor);
    int repaints = 0;
    // Stays at -1 if the queued call below never runs, which the lower bound at the end of the
    // test then catches.
    int picturesWhenOthersRan = -1;
    QObject marker;
    filler.OnListRepainted = [&] {
        // The repaint after the first thumbnail asks for a turn of its own.
        if (++repaints != 2)
            return;
        // The call is queued behind events already posted. A filler that applied its whole backlog
        // in one turn would let it run only afterwards, with all 3000 pictures in place; a number
        // from 1 to 2999 shows that the work was split.
        QMetaObject::invokeMethod(
            &marker,
            [&] {
                picturesWhenOthersRan = 0;
                for (int i = 0; i < f.List.GetCount(); ++i)
                    picturesWhenOthersRan += !f.Item(i)->Picture().IsNull();
            },
            Qt::QueuedConnection);
    };
    // From here until the wait below no events are processed, so results pile up instead of being
    // applied one by one as they arrive.
    filler.Fill(&f.List);
    // Every thumbnail is waiting in the queue before the list sees the first.
    while (extractor.Returned.load() < count)
        std::this_thread::yield();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.Item(count - 1) && !f.Item(count - 1)->Picture().IsNull(); }, 60000));
    EXPECT_GE(picturesWhenOthersRan, 1);
    EXPECT_LT(picturesWhenOthersRan, count);
}

TEST(ResourceListFiller, DestroyingItWaitsForTheThumbnailInFlightAndThenSaysNothing)
{
    ListFixture f;
    SlowExtractor extractor(5);
    auto filler = std::make_unique<TResourceListFiller>(&extractor);
    int repaints = 0;
    filler->OnListRepainted = [&] { ++repaints; };
    filler->Fill(&f.List);
    // Returns once the loading thread is inside LoadThumbnail and blocked on Gate, so the filler
    // is destroyed with a load under way.
    extractor.Entered.acquire();
    // The permits must come from another thread, because reset() blocks this one until the load in
    // flight has returned. If reset() did not wait, Returned could still be 0 in the check after
    // it.
    std::thread release([&] { extractor.Gate.release(5); });
    filler.reset();
    EXPECT_GE(extractor.Returned.load(), 1);
    release.join();
    const int before = repaints;
    // Anything the filler had posted before it went would be delivered in these turns and would
    // change the repaint count or give an item a picture.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(repaints, before);
    for (int i = 0; i < f.List.GetCount(); ++i)
        EXPECT_TRUE(f.Item(i)->Picture().IsNull()) << i;
}

TEST(ResourceListFiller, DeletedReplacedAndMovedItemsKeepTheirOwnGroupsPicture)
{
    ListFixture f;
    SlowExtractor extractor(10);
    TResourceListFiller filler(&extractor);
    int repaints = 0;
    filler.OnListRepainted = [&] { ++repaints; };
    filler.Fill(&f.List);
    // An item keeps its id when it moves, so this map tells which group it was filled for wherever
    // it ends up.
    std::map<uint64_t, int> groupOf;
    for (int i = 0; i < 10; ++i)
        groupOf[f.Item(i)->Id()] = i;
    // Gate is still closed, so all edits happen before any thumbnail arrives. By group, Delete(2)
    // leaves 0 1 3 4 5 6 7 8 9, Exchange(4, 6) gives 0 1 3 4 7 6 5 8 9, and Delete(0) with
    // Insert(0) gives new 1 3 4 7 6 5 8 9. A filler that went by position would colour most of
    // these wrongly.
    f.List.Delete(2);
    f.List.Exchange(4, 6);
    f.List.Delete(0);
    f.List.Insert(0, std::make_unique<TGDIListItemExtract>(NextListItemId()));
    extractor.Gate.release(10);
    // The repaint after thumbnail 0 went with its item; the end's comes last.
    ASSERT_TRUE(QTest::qWaitFor([&] { return repaints >= 2; }, 20000));
    EXPECT_EQ(extractor.Returned.load(), 10);
    ASSERT_EQ(f.List.GetCount(), 9);
    // The inserted item has an id that the filler never handed out, so it must not receive the
    // picture of group 0, whose place it took.
    EXPECT_TRUE(f.Item(0)->Picture().IsNull());
    for (int i = 1; i < f.List.GetCount(); ++i) {
        ASSERT_TRUE(groupOf.count(f.Item(i)->Id()));
        EXPECT_EQ(f.Centre(i), GroupColor(groupOf[f.Item(i)->Id()])) << i;
    }
}

TEST(ListItemPicture, ASelectedItemShowsTheOnePixelHighlightFrame)
{
    ListFixture f;
    // A black background makes sure that the highlight colour found below was drawn by the
    // selection.
    f.List.SetBGColor(0xFF000000u);
    auto added = std::make_unique<TGDIListItemExtract>(NextListItemId());
    TGDIListItemExtract* item = added.get();
    f.List.Add(std::move(added));
    f.List.Select(item);
    f.List.DrawItems();
    const TGPBitmap& canvas = *f.List.InnerImage()->GetBitmap();
    const TPoint p = f.List.GetPosition(0, true);
    const int left = p.X, top = p.Y, w = item->GetWidth(), h = item->GetHeight();
    const uint32_t hl = TGDIColors::BtnHighlight();
    // The frame lies one pixel inside the item: for a width of 100 it covers columns 1 to 98
    // relative to the left edge, and rows follow the same rule. Both loops include the corners.
    for (int x = left + 1; x <= left + w - 2; ++x) {
        EXPECT_EQ(canvas.GetPixel(x, top + 1), hl) << x;
        EXPECT_EQ(canvas.GetPixel(x, top + h - 2), hl) << x;
    }
    for (int y = top + 1; y <= top + h - 2; ++y) {
        EXPECT_EQ(canvas.GetPixel(left + 1, y), hl) << y;
        EXPECT_EQ(canvas.GetPixel(left + w - 2, y), hl) << y;
    }
}

namespace {

QString ExplorerFolder()
{
    const QString dir = NewTempFolder();
    QDir(dir).mkdir("sub");
    QDir(dir).mkdir(".hidden");
    WriteAll(dir + "/a.ico", MakeIconFile(false, {{MakeBitmapImage(16, 1), 16, 16, 1, 32}}));
    QImage png(40, 20, QImage::Format_ARGB32);
    png.fill(0xFF112233u);
    png.save(dir + "/b.png");
    QByteArray broken = ReadAll(dir + "/b.png");
    // A PNG has an 8-byte signature followed by an IHDR chunk of 4 + 4 + 13 bytes before its
    // checksum, 29 in all. Thirty bytes therefore keep the file recognisable as a PNG but hold no
    // pixels.
    broken.truncate(30);
    WriteAll(dir + "/c.png", broken);
    // A whole picture, so the leading dot is the one reason for it to be missing from the list.
    WriteAll(dir + "/.d.png", ReadAll(dir + "/b.png"));
    WriteAll(dir + "/e.txt", "text");
    return dir;
}

} // namespace

TEST(ExplorerListFiller, ListsTheFolderShowsPicturesAndEndsOnce)
{
    ListFixture f;
    const QString dir = ExplorerFolder();
    TExplorerListFiller filler;
    filler.FPath = dir + "/";
    filler.FBGColor = 0xFFFF0000u;
    int ended = 0;
    filler.OnFillEnded = [&](QObject*) { ++ended; };
    filler.Fill(&f.List);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 20000));
    // A second end event would arrive in this extra turn and make the count 2.
    QTest::qWait(0);
    EXPECT_EQ(ended, 1);
    QStringList captions;
    for (int i = 0; i < f.List.GetCount(); ++i)
        captions << f.List.GetItem(i)->GetText();
    // The parent entry comes first, then folders, then files by name. The two dot names and the
    // text file are missing, while the damaged picture is listed because its type can still be
    // told.
    ASSERT_EQ(captions, QStringList({"..", "sub", "a.ico", "b.png", "c.png"}));
    auto* png = dynamic_cast<TGDIListItemExplorer*>(f.List.GetItem(3));
    EXPECT_EQ(png->FFileType, ftPng);
    EXPECT_TRUE(png->GetHint().startsWith("b.png\n"));
    // The last line of a hint gives the picture's size in pixels. The icon's hint is checked below
    // to have no such line.
    EXPECT_TRUE(png->GetHint().endsWith("\n40 x 20")) << png->GetHint().toStdString();
    EXPECT_EQ(f.Centre(3), 0xFF112233u);
    EXPECT_FALSE(f.List.GetItem(2)->GetHint().contains(" x "));

    // The damaged picture keeps its placeholder over the background colour.
    const TGPBitmap& wait = f.Item(4)->Bitmap();
    const int w = wait.GetWidth(), h = wait.GetHeight();
    TGPBitmap expected(w, h);
    expected.Fill(0xFFFF0000u);
    // The 32-pixel placeholder is centred by starting 16 pixels before the middle, here as in the
    // item, so the two bitmaps can be compared exactly.
    TGPGraphics(expected).DrawImage(TGPBitmap(ClassicImage("WAIT", 32)), w / 2 - 16, h / 2 - 16);
    EXPECT_TRUE(SameArgb(wait, expected));

    // Folders show their picture over the window colour.
    EXPECT_EQ(f.Item(1)->Bitmap().GetPixel(0, 0), TGDIColors::Window());
}

TEST(ExplorerListFiller, ADestroyedFillerRaisesNoEndEvent)
{
    ListFixture f;
    const QString dir = ExplorerFolder();
    int ended = 0;
    {
        TExplorerListFiller filler;
        filler.FPath = dir;
        filler.OnFillEnded = [&](QObject*) { ++ended; };
        // The filler goes at the end of this scope before any event is processed, so whatever it
        // has posted is still undelivered.
        filler.Fill(&f.List);
    }
    const int count = f.List.GetCount();
    // Leaves time for late events; the list must not grow and the end must not be reported, since
    // the callback belonged to the destroyed filler.
    QTest::qWait(50);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(f.List.GetCount(), count);
}

TEST(ExplorerListFiller, SizesAreKilobytesWithTheLocalesSeparators)
{
    // A default-constructed QLocale copies the current default, which is put back at the end
    // because it applies to the whole process.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // 1536000 / 1024 is 1500, shown with two decimals and the grouping comma of the US locale.
    EXPECT_EQ(KilobyteText(1536000), "1,500.00 KB");
    EXPECT_EQ(KilobyteText(0), "0.00 KB");
    QLocale::setDefault(old);
}

TEST(ExplorerListFiller, DamagedFilesKeepTheirPlaceholderAndSpecialFilesAreLeftOut)
{
    ListFixture f;
    const QString dir = NewTempFolder();
    QImage png(40, 20, QImage::Format_ARGB32);
    png.fill(0xFF112233u);
    png.save(dir + "/whole.png");
    const QByteArray whole = ReadAll(dir + "/whole.png");
    // The final IEND chunk of a PNG takes 12 bytes, so cutting 20 also removes 8 bytes from the
    // chunk before it. The header is intact, and the damage appears only on decoding.
    WriteAll(dir + "/truncated.png", whole.left(whole.size() - 20));
    // A zero-length file has no type and, like files that cannot be opened, is left out.
    WriteAll(dir + "/empty.png", QByteArray());
    // The header and the one directory entry of an icon file take 6 + 16 = 22 bytes, so 8 bytes of
    // the image remain.
    WriteAll(dir + "/cut.ico", MakeIconFile(false, {{MakeBitmapImage(16, 1), 16, 16, 1, 32}}).left(30));
    WriteAll(dir + "/locked.png", whole);
    QFile::setPermissions(dir + "/locked.png", QFileDevice::Permissions());
    ::mkfifo(QFile::encodeName(dir + "/pipe").constData(), 0600);
    // A link whose target does not exist: the name is in the folder, but there is nothing to open.
    QFile::link(dir + "/missing.png", dir + "/broken.png");
    // Binding a Unix socket to a path creates an entry in the folder that cannot be opened as a
    // file. The named pipe above is worse for a careless reader, since opening it for reading
    // blocks until a writer appears.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(dir + "/socket");
    // Strictly less, so that at least one byte of the zeroed sun_path remains to end the string.
    ASSERT_LT(size_t(socketPath.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    TExplorerListFiller filler;
    filler.FPath = dir;
    // Leaves out the parent entry, so item 0 is already a file.
    filler.ShowDir = false;
    filler.FBGColor = 0xFF00FF00u;
    int ended = 0;
    filler.OnFillEnded = [&](QObject*) { ++ended; };
    filler.Fill(&f.List);
    // The watchdog: a fill that hangs on a special file fails here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 30000));
    QTest::qWait(20);
    ::close(socket);
    EXPECT_EQ(ended, 1);
    QStringList captions;
    for (int i = 0; i < f.List.GetCount(); ++i)
        captions << f.List.GetItem(i)->GetText();
    // A file without read access cannot be typed and is left out, except for the
    // super-user, who reads it whatever its mode.
    const QStringList expected = ::geteuid() == 0 ? QStringList({"cut.ico", "locked.png", "truncated.png", "whole.png"})
                                                  : QStringList({"cut.ico", "truncated.png", "whole.png"});
    ASSERT_EQ(captions, expected);
    TGPBitmap wait(f.Item(0)->Bitmap().GetWidth(), f.Item(0)->Bitmap().GetHeight());
    wait.Fill(0xFF00FF00u);
    TGPGraphics(wait).DrawImage(TGPBitmap(ClassicImage("WAIT", 32)), wait.GetWidth() / 2 - 16,
                                wait.GetHeight() / 2 - 16);
    for (int i = 0; i < f.List.GetCount(); ++i) {
        // The two whole pictures are exempt; locked.png is in the list only when the test runs as
        // super-user, and then it shows its own picture.
        if (captions[i] != "whole.png" && captions[i] != "locked.png") {
            EXPECT_TRUE(SameArgb(f.Item(i)->Bitmap(), wait)) << captions[i].toStdString();
        }
    }
    EXPECT_EQ(f.Centre(int(captions.indexOf("whole.png"))), 0xFF112233u);
}

namespace {

// A picture of the given side with that many opaque colours (0: every colour and alpha),
// so that icotool stores it at 4, 8 or 32 bits; smooth is an opaque gradient.
QString WriteFramePicture(const QString& path, int side, int colours, bool smooth = false)
{
    // The side doubles as the seed, so a given size has the same pixels in each run. With colours
    // at 0 and no gradient, these random pixels, alpha included, are what gets written.
    TGPBitmap bitmap = RandomBitmap(side, side, uint32_t(side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint32_t& p = bitmap.ScanLine(y)[x];
            // The gradient rises by at most one level from pixel to pixel at 256 pixels, which
            // lets two different bilinear filters agree closely. In the other branch 12 colours
            // fit a 4-bit palette and 200 an 8-bit one; products that run past 24 bits vanish in
            // the alpha byte, which is already 0xFF.
            if (smooth)
                p = 0xFF000000u | uint32_t(x * 255 / side) << 16 | uint32_t(y * 255 / side) << 8 | 0x60u;
            else if (colours > 0)
                p = 0xFF000000u | (uint32_t((x * 7 + y * 3) % colours) * 0x1F0D07u);
        }
    QByteArray png;
    TPngCodec::Encode(bitmap, png);
    WriteAll(path, png);
    return path;
}

// Pillow's alpha_composite of a picture centred over a background (both PNG files);
// with a size, the picture is first resized to it with Pillow's bilinear filter.
std::optional<TGPBitmap> PillowComposite(const QString& background, const QString& picture, QSize fit,
                                         const QString& out)
{
    // The picture is pasted onto a transparent layer first, because paste without a mask copies
    // alpha instead of blending it; alpha_composite then does the blending. The offsets use
    // whole-number halves.
    const char* script = "import sys\nfrom PIL import Image\n"
                         "bg=Image.open(sys.argv[1]).convert('RGBA')\n"
                         "im=Image.open(sys.argv[2]).convert('RGBA')\n"
                         "w,h=int(sys.argv[3]),int(sys.argv[4])\n"
                         "if w>0: im=im.resize((w,h),Image.BILINEAR)\n"
                         "layer=Image.new('RGBA',bg.size,(0,0,0,0))\n"
                         "layer.paste(im,((bg.width-im.width)//2,(bg.height-im.height)//2))\n"
                         "Image.alpha_composite(bg,layer).save(sys.argv[5])\n";
    // A default QSize is -1 by -1, so the script's test for w > 0 skips the resize.
    if (RunTool("/usr/bin/python3", {"-c", script, background, picture, QString::number(fit.width()),
                                     QString::number(fit.height()), out}) != 0)
        return std::nullopt;
    return TPngCodec::Decode(ReadAll(out));
}

// The largest difference of any channel between two pictures of one size.
int LargestDifference(const TGPBitmap& a, const TGPBitmap& b)
{
    // Goes by the size of a, so b must have the same size; the caller asserts this first. The
    // shifts cover alpha as well as the three colours.
    int largest = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            for (int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((a.GetPixel(x, y) >> shift) & 0xFF) -
                                                     int((b.GetPixel(x, y) >> shift) & 0xFF)));
    return largest;
}

// The PNG icotool writes for the image at index of an icon or cursor file, and the
// widths of all its images in file order.
QString IcotoolImage(const QString& file, const QString& folder, std::vector<int>& widths, int& index)
{
    QByteArray listing;
    if (RunTool("icotool", {"-l", file}, &listing) != 0)
        return {};
    static const QRegularExpression width(R"(--width=(\d+))");
    widths.clear();
    for (const QString& line : QString::fromUtf8(listing).split('\n', Qt::SkipEmptyParts))
        widths.push_back(width.match(line).captured(1).toInt());
    // The choice goes by the directory's width bytes, in which 256 is 0.
    std::vector<int> bytes;
    // Widths of 16, 48 and 256 become 16, 48 and 0, so the 48 is chosen, at index 1.
    for (int w : widths)
        bytes.push_back(w & 0xFF);
    index = ThumbnailIndex(bytes);
    // Images left from an earlier group could match the pattern below, so the folder is emptied
    // first.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (RunTool("icotool", {"-x", "-o", folder, file}) != 0)
        return {};
    // icotool counts images from 1 in its file names, while index counts from 0. Anything other
    // than exactly one match is treated as a failure.
    const QStringList written = QDir(folder).entryList({QString("*_%1_*.png").arg(index + 1)}, QDir::Files);
    return written.size() == 1 ? folder + "/" + written.front() : QString();
}

// Fills a list with the filler and returns the checkerboard its items showed before
// any thumbnail, once every thumbnail and the end arrived.
TGPBitmap FillAndKeepTheBackground(TResourceListFiller& filler, ListFixture& f, int groups)
{
    int repaints = 0;
    filler.OnListRepainted = [&] { ++repaints; };
    filler.Fill(&f.List);
    // A deep copy, taken before events run: the item's own bitmap is redrawn once its thumbnail
    // arrives. Item 0 must exist, so groups has to be at least 1.
    TGPBitmap background = f.Item(0)->Bitmap().Clone();
    // One repaint from Fill, one for each started ten of thumbnails and one at the end: 5 groups
    // give 1 + 1 + 1 = 3 and 25 give 1 + 3 + 1 = 5.
    const int expected = 1 + (groups + 9) / 10 + 1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return repaints >= expected; }, 60000));
    return background;
}

} // namespace

TEST(ResourceListFiller, ThumbnailsOfABuiltLibraryAndAnInstallerMatchIcotoolAndPillow)
{
    if (!HaveTool("x86_64-w64-mingw32-windres") || !HaveTool("icotool") || !HaveTool("wrestool") ||
        RunTool("/usr/bin/python3", {"-c", "import PIL"}) != 0)
        GTEST_SKIP() << "mingw-w64, icoutils or Pillow missing";
    const QString folder = NewTempFolder();
    // Groups whose thumbnail image is 16 pixels at 4 bits, 32 at 8 bits, 48 at 32 bits
    // (also beside a 256-pixel PNG member, which counts as narrowest) and a group of the
    // 256-pixel member alone, and a cursor group.
    const auto icon = [&](const QString& name, QStringList frames) {
        // An empty path marks a failed icotool run; it is asserted on when the resource script is
        // written.
        const QString path = folder + "/" + name + ".ico";
        return RunTool("icotool", QStringList{"-c", "-o", path} + frames) == 0 ? path : QString();
    };
    const QString p16 = WriteFramePicture(folder + "/p16.png", 16, 12);
    const QString p32 = WriteFramePicture(folder + "/p32.png", 32, 200);
    const QString p48 = WriteFramePicture(folder + "/p48.png", 48, 0);
    const QString p256 = WriteFramePicture(folder + "/p256.png", 256, 0, true);
    const QStringList icons = {icon("a", {p16}), icon("b", {p16, p32}), icon("c", {p32, p48, p16}),
                               icon("d", {p16, p48, "-r", p256}), icon("e", {"-r", p256})};
    const QString cursor = folder + "/e.cur";
    ASSERT_EQ(RunTool("icotool", {"-c", "--cursor", "-X", "2", "-Y", "3", "-o", cursor, p32}), 0);
    QString script;
    for (int i = 0; i < icons.size(); ++i) {
        ASSERT_FALSE(icons[i].isEmpty());
        script += QString("%1 ICON \"%2\"\n").arg(i + 1).arg(icons[i]);
    }
    script += QString("7 CURSOR \"%1\"\n").arg(cursor);
    const QString dll = BuildResourceDll(folder, "thumbs", script, true);
    ASSERT_FALSE(dll.isEmpty());

    struct TSource {
        QString File;
        bool Cursor;
    };
    // The library is read twice, once for its icon groups and once for its cursor group. The
    // installer stub joins in only where it is installed.
    std::vector<TSource> sources = {{dll, false}, {dll, true}};
    const QString installer = "/usr/share/nsis/Stubs/zlib-x86-unicode";
    if (QFile::exists(installer))
        sources.push_back({installer, false});
    int fitted = 0;
    for (const TSource& source : sources) {
        // The cells of the Extract dialog.
        ListFixture f;
        f.List.SetItemType(TItemType::itCustom);
        // Items this small are narrower than 256 pixels but have room for 48, which is what the
        // count of fitted thumbnails at the end relies on.
        f.List.SetCustomItemWidth(75);
        f.List.SetCustomItemHeight(90);
        std::unique_ptr<TMultiImageExrtactor> extractor;
        std::unique_ptr<TResourceListFiller> filler;
        if (source.Cursor) {
            extractor = std::make_unique<TCursorExtract>(source.File, false);
            filler = std::make_unique<TCursorResourceListFiller>(extractor.get());
        } else {
            extractor = std::make_unique<TIcoExtract>(source.File, false);
            filler = std::make_unique<TResourceListFiller>(extractor.get());
        }
        const int groups = extractor->IconNumber();
        ASSERT_GT(groups, 0) << source.File.toStdString();
        // One copy serves all groups, as the items have the same size and the same checkerboard.
        const TGPBitmap background = FillAndKeepTheBackground(*filler, f, groups);
        const QString backgroundPng = folder + "/background.png";
        QByteArray png;
        ASSERT_TRUE(TPngCodec::Encode(background, png));
        WriteAll(backgroundPng, png);
        for (int i = 0; i < groups; ++i) {
            // Icons as wrestool writes them; cursors as this program does, since icotool
            // refuses wrestool's cursor directories.
            const QString file = folder + QString("/group%1.%2").arg(i).arg(source.Cursor ? "cur" : "ico");
            if (source.Cursor) {
                ASSERT_TRUE(extractor->Extract(i, file));
            } else {
                QString name = extractor->GetResName(i);
                // A numeric resource name is given as "#1", while wrestool expects the bare
                // number.
                name = name.startsWith('#') ? name.mid(1) : name;
                QByteArray bytes;
                // Type 14 is the icon group resource. The language is passed too, since one name
                // may exist in several languages.
                ASSERT_EQ(RunTool("wrestool",
                                  {"-x", "--type=14", "--name=" + name,
                                   QString("--language=%1").arg(extractor->GetLangID(i)), source.File},
                                  &bytes),
                          0);
                WriteAll(file, bytes);
            }
            std::vector<int> widths;
            int index = 0;
            const QString image = IcotoolImage(file, folder + "/x", widths, index);
            ASSERT_FALSE(image.isEmpty()) << i;
            const TGPBitmap& shown = f.Item(i)->Bitmap();
            const int side = widths[size_t(index)];
            // The picture has to fit in both directions to be drawn unscaled; otherwise Pillow is
            // asked to resize it to the full item, as the filler does.
            const bool fits = side <= shown.GetWidth() && side <= shown.GetHeight();
            const auto expected =
                PillowComposite(backgroundPng, image, fits ? QSize() : QSize(shown.GetWidth(), shown.GetHeight()),
                                folder + "/expected.png");
            ASSERT_TRUE(expected) << i;
            ASSERT_EQ(expected->GetWidth(), shown.GetWidth());
            ASSERT_EQ(expected->GetHeight(), shown.GetHeight());
            // Frames that fit are composited as they are; a larger one is fitted with a
            // bilinear filter of our own, within 2 levels of Pillow's.
            EXPECT_LE(LargestDifference(shown, *expected), fits ? 1 : 2) << source.File.toStdString() << " " << i;
            fitted += !fits;
        }
    }
    // Group d also has a 256-pixel member, but its 48-pixel image is chosen, so group e alone is
    // scaled.
    EXPECT_EQ(fitted, 1) << "the 256-pixel member is the one fitted";
}
