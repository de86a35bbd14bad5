/*
 * Exercises the thumbnail side bar of the canvas window: what it lists, how thumbnails are drawn,
 * and how clicks, drags and notifications travel between it, the document and the managers. Open()
 * puts a document into a new window and fills its side bar; the tests then send mouse events to
 * the list's inner image, call the window's handlers or notify the shared subjects. Effects are
 * read from captions, the selected thumbnail and fakes that record calls. Fakes and observers that
 * live on a test's stack are hooked into shared objects, so they have to be unhooked before the
 * test ends.
 */
#include "Formats/IcoIO.h"
#include "Model/ObserverBase.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/Timer.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIListItemSidebar.h"
#include "Workspace/InProcessDrag.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace velto {

using test::WorkspaceFixture;

namespace {

// Sample icons of an installed package; the tests that read them skip themselves when they are
// absent.
const QString NsisIcons = QStringLiteral("/usr/share/nsis/Contrib/Graphics/Icons");

// Builds a 32-bit document of any class that has AddNewImage, with one frame for each width and
// height pair.
template <class TDoc> std::unique_ptr<TVTMultiImage> Frames(std::vector<std::pair<int, int>> sizes)
{
    auto doc = std::make_unique<TDoc>();
    for (const auto& [w, h] : sizes)
        doc->AddNewImage(w, h, bc32Bits);
    return doc;
}

TfrmCanvas* Open(std::unique_ptr<TVTMultiImage> doc, const QString& name = {})
{
    EXPECT_TRUE(WinMngr->New(name));
    TfrmCanvas* wnd = WinMngr->Selected();
    wnd->SetImage(std::move(doc));
    // The side bar is filled from the document, so this has to follow SetImage, which takes
    // ownership of it.
    wnd->FillSidebar();
    wnd->Render(true);
    return wnd;
}

std::unique_ptr<TVTMultiImage> LoadIcon(const QString& path)
{
    auto doc = std::make_unique<TVTIcon>();
    doc->FVerbose = false;
    EXPECT_TRUE(TIcoIO(false).LoadFromFile(path, *doc)) << path.toStdString();
    // Compression badges and the compress command depend on this type, as the badge test shows by
    // switching it to ftPng and back.
    doc->SetPreferedExtension(ftIco);
    return doc;
}

QStringList Captions(const TfrmCanvas& wnd)
{
    QStringList captions;
    for (int i = 0; i < wnd.SideBar->GetCount(); ++i)
        captions << wnd.SideBar->GetItem(i)->GetText();
    return captions;
}

int SelectedThumbnail(const TfrmCanvas& wnd)
{
    return wnd.SideBar->IndexOf(wnd.SideBar->GetSelectedItem(0));
}

// A point inside thumbnail Index, on the list's inner image.
QPoint Cell(const TfrmCanvas& wnd, int Index, int X = 40, int Y = 40)
{
    // Items are 95 x 110, so the default offset of 40, 40 falls inside one. For a drop, Y decides
    // the side: the middle is at 55, so 80 means after the item.
    const TPoint p = wnd.SideBar->GetPosition(Index, true);
    return {p.X + X, p.Y + Y};
}

// Keeps the notifying subjects in order of arrival, so a test can check the sequence as well as
// the number.
class CountingObserver : public IObserver {
public:
    void UpdateObserver(TSubject* Subject) override { Seen.push_back(Subject); }
    std::vector<TSubject*> Seen;
};

class FakeSelections : public IWindowSelectionManager {
public:
    void DropSelection() override { ++Drops; }
    int Drops = 0;
};

// Records the requested moves without carrying them out; the document's layers keep their order.
class FakeLayers : public ILayerManager {
public:
    void Move(int OldIndex, int NewIndex) override { Moves.push_back({OldIndex, NewIndex}); }
    void RefreshList() override {}
    std::vector<std::pair<int, int>> Moves;
};

class SidebarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any window exists and released after the last is gone, so timers do not run
        // on real time in between.
        TTimer::UseVirtualClock(true);
        Fixture = std::make_unique<WorkspaceFixture>();
        Fixture->Main.Form()->resize(1000, 800);
        Fixture->Main.Form()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
    }
    void TearDown() override
    {
        Fixture.reset();
        TTimer::UseVirtualClock(false);
    }

    std::unique_ptr<WorkspaceFixture> Fixture;
};

} // namespace

// Uses the external icotool program as an independent reference for the frames in each icon.
TEST_F(SidebarTest, EveryNsisIconListsTheFramesIcotoolReports)
{
    const QStringList files = QDir(NsisIcons).entryList({QStringLiteral("*.ico")}, QDir::Files, QDir::Name);
    if (files.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("icotool")).isEmpty())
        GTEST_SKIP() << "nsis-common or icoutils not installed";
    // Turns an entry with width 48, height 48 and bit depth 8 into "48x48 - 8", the form of a side
    // bar caption.
    const QRegularExpression entry(QStringLiteral("--width=(\\d+) --height=(\\d+) --bit-depth=(\\d+)"));
    for (const QString& file : files) {
        const QString path = NsisIcons + '/' + file;
        QProcess icotool;
        icotool.start(QStringLiteral("icotool"), {QStringLiteral("-l"), path});
        // The output is read in one go, so the process must have finished first.
        ASSERT_TRUE(icotool.waitForFinished(10000));
        QStringList expected;
        auto match = entry.globalMatch(QString::fromUtf8(icotool.readAllStandardOutput()));
        while (match.hasNext()) {
            const QRegularExpressionMatch m = match.next();
            expected << QStringLiteral("%1x%2 - %3").arg(m.captured(1), m.captured(2), m.captured(3));
        }
        // No match at all means that the tool failed or its output has another form; this stops
        // the test before a misleading comparison.
        ASSERT_FALSE(expected.isEmpty()) << file.toStdString();

        TfrmCanvas* wnd = Open(LoadIcon(path), path);
        QStringList captions = Captions(*wnd);
        // The window shows the frames in viewing order; icotool in file order.
        captions.sort();
        expected.sort();
        EXPECT_EQ(captions, expected) << file.toStdString();
        EXPECT_EQ(SelectedThumbnail(*wnd), wnd->GetImage()->SelectedIndex()) << file.toStdString();
        // Closed after each file, so windows do not pile up over the whole folder.
        WinMngr->DestroyAll();
    }
}

TEST_F(SidebarTest, NumberedFramesCarryTheirIndexAndThumbnailsAreLaidOutInOneColumn)
{
    // Animated cursors and strips put the index in front, counted from 0, because their frames may
    // share one size. Icon captions show just size and depth.
    TfrmCanvas* ani = Open(Frames<TVTAni>({{32, 32}, {32, 32}, {32, 32}}));
    EXPECT_EQ(Captions(*ani), QStringList({"0: 32x32 - 32", "1: 32x32 - 32", "2: 32x32 - 32"}));
    TfrmCanvas* strip = Open(Frames<TVTToolbar>({{16, 16}, {16, 16}}));
    EXPECT_EQ(Captions(*strip), QStringList({"0: 16x16 - 32", "1: 16x16 - 32"}));
    TfrmCanvas* icon = Open(Frames<TVTIcon>({{48, 48}}));
    EXPECT_EQ(Captions(*icon), QStringList({"48x48 - 32"}));

    EXPECT_EQ(ani->SideBar->width(), 127);
    const TGDIListItem* first = ani->SideBar->GetItem(0);
    EXPECT_EQ(first->GetWidth(), 95);
    EXPECT_EQ(first->GetHeight(), 110);
    // A margin of 5 surrounds the items: the second starts at 5 + 110 + 5 = 120.
    EXPECT_EQ(ani->SideBar->GetPosition(0, false), TPoint(5, 5));
    EXPECT_EQ(ani->SideBar->GetPosition(1, false), TPoint(5, 120));
}

TEST_F(SidebarTest, ThumbnailsFitTheFrameCentredWithoutEnlargingIt)
{
    auto doc = std::make_unique<TVTIcon>();
    doc->AddNewImage(16, 16, bc32Bits);
    doc->AddNewImage(186, 93, bc32Bits);
    for (int i = 0; i < 2; ++i)
        doc->GetImage(i)->FBitmap.Fill(0xFFFF0000u);
    TfrmCanvas* wnd = Open(std::move(doc));
    struct Case {
        int Frame;
        TGPRect Red; // inside the 93 x 93 thumbnail
    };
    // The 16 x 16 frame keeps its size and is centred: (93 - 16) / 2 = 38.5, rounded to 39. The
    // 186 x 93 frame is halved to 93 x 46.5, so it fills the width and takes 47 rows from row 23,
    // as (93 - 46.5) / 2 = 23.25.
    for (const Case& c : {Case{0, {39, 39, 16, 16}}, Case{1, {0, 23, 93, 47}}}) {
        const TGDIListItem* item = nullptr;
        // Searched by frame pointer because an icon's viewing order can differ from the order in
        // which the frames were added.
        for (int i = 0; i < wnd->SideBar->GetCount(); ++i)
            if (static_cast<TGDIListItemSidebar*>(wnd->SideBar->GetItem(i))->GetImage() ==
                wnd->GetImage()->GetImage(c.Frame))
                item = wnd->SideBar->GetItem(i);
        ASSERT_NE(item, nullptr);
        const TGPBitmap& thumb = const_cast<TGDIListItem*>(item)->Bitmap();
        ASSERT_EQ(thumb.GetWidth(), 93);
        for (int y = 0; y < 93; ++y)
            for (int x = 0; x < 93; ++x) {
                const bool inside =
                    x >= c.Red.X && x < c.Red.X + c.Red.Width && y >= c.Red.Y && y < c.Red.Y + c.Red.Height;
                if (inside) {
                    ASSERT_EQ(thumb.GetPixel(x, y), 0xFFFF0000u) << c.Frame << " " << x << "," << y;
                } else if (x < c.Red.X - 1 || y < c.Red.Y - 1 || x > c.Red.X + c.Red.Width ||
                           y > c.Red.Y + c.Red.Height) {
                    // Scaling may blend the edge, so a rim one pixel wide around the rectangle
                    // goes unchecked. For the second frame those are rows 22 and 70.
                    ASSERT_NE(thumb.GetPixel(x, y), 0xFFFF0000u) << c.Frame << " " << x << "," << y;
                }
            }
    }
}

TEST_F(SidebarTest, TheCompressionBadgeMarksLargePngFramesOfIcoDocumentsOnly)
{
    const QString path = NsisIcons + QStringLiteral("/nsis-menu.ico");
    if (!QFile::exists(path))
        GTEST_SKIP() << "nsis-common not installed";
    TfrmCanvas* wnd = Open(LoadIcon(path), path);
    TVTMultiImage* doc = wnd->GetImage();
    // This overload returns the index of the frame with that size and depth; a negative result
    // means there is none.
    const int large = doc->GetImage(256, 256, bc32Bits);
    const int medium = doc->GetImage(64, 64, bc32Bits);
    ASSERT_GE(large, 0);
    ASSERT_GE(medium, 0);
    // Takes a document index and uses it on the side bar, which works because both list the frames
    // in the same order.
    auto thumbnail = [&](int frame) { return static_cast<TGDIListItemSidebar*>(wnd->SideBar->GetItem(frame)); };
    ASSERT_TRUE(static_cast<TVTImageIcon*>(doc->GetImage(large))->FCompress);
    EXPECT_TRUE(thumbnail(large)->ShowsCompressionBadge());
    EXPECT_FALSE(thumbnail(medium)->ShowsCompressionBadge());

    // The badge, drawn over an item alone: the glyph exact, the disc by tolerance.
    TGPBitmap cell(95, 110);
    {
        // The block ends the canvas before the pixels of the cell are read.
        TGPGraphics canvas(cell);
        thumbnail(large)->Draw(canvas, 0, 0);
    }
    // Top left corner of the 15 x 15 area examined: columns 75 to 89 and rows 4 to 18 of the cell.
    const int left = 95 - 20, top = 4;
    // Rectangles relative to that corner; a pixel in one of them must have the exact glyph colour.
    const std::vector<TGPRect> glyph = {{4, 6, 5, 4},  {4, 4, 6, 1},  {4, 11, 6, 1},
                                        {11, 4, 1, 8}, {10, 5, 3, 1}, {10, 10, 3, 1}};
    auto inGlyph = [&](int x, int y) {
        return std::any_of(glyph.begin(), glyph.end(), [&](const TGPRect& r) {
            return x >= r.X && x < r.X + r.Width && y >= r.Y && y < r.Y + r.Height;
        });
    };
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            const uint32_t pixel = cell.GetPixel(left + x, top + y);
            // Measured from the pixel's centre to the middle of the area, so pixel 7, 7 gives 0,
            // 0. The radius of 5.5 keeps the check inside the disc, away from its smoothed edge.
            const double dx = x + 0.5 - 7.5, dy = y + 0.5 - 7.5;
            if (inGlyph(x, y)) {
                EXPECT_EQ(pixel, 0xFFE0E0E0u) << x << "," << y;
            } else if (dx * dx + dy * dy < 5.5 * 5.5) {
                // Blue, green and red must each lie within 3 of 71; alpha is not checked.
                for (int shift : {0, 8, 16})
                    EXPECT_NEAR(int((pixel >> shift) & 0xFF), 71, 3) << x << "," << y;
            }
        }

    // The command follows the selected frame.
    wnd->SidebarItemClicked(large);
    // The actions are refreshed by this call, so it has to follow each change of frame or type
    // before their state is read.
    wnd->UpdateActions();
    EXPECT_TRUE(wnd->actCompress->isEnabled());
    EXPECT_TRUE(wnd->actCompress->isChecked());
    EXPECT_TRUE(wnd->ToolbarItems[TfrmCanvas::posCompress]->isVisible());
    wnd->SidebarItemClicked(medium);
    wnd->UpdateActions();
    EXPECT_FALSE(wnd->actCompress->isEnabled());
    EXPECT_FALSE(wnd->actCompress->isChecked());

    // Another preferred type hides the command and every badge.
    doc->SetPreferedExtension(ftPng);
    wnd->UpdateActions();
    EXPECT_FALSE(wnd->ToolbarItems[TfrmCanvas::posCompress]->isVisible());
    EXPECT_FALSE(thumbnail(large)->ShowsCompressionBadge());
    // Switched back because the steps below trigger the command, which is hidden for other types.
    doc->SetPreferedExtension(ftIco);
    wnd->UpdateActions();
    EXPECT_TRUE(thumbnail(large)->ShowsCompressionBadge());

    // Compress toggles the frame's flag and its badge, marking the window modified.
    wnd->SidebarItemClicked(large);
    wnd->UpdateActions();
    // Cleared so that the modified flag checked at the end can come from the command alone.
    wnd->SetModified(false);
    wnd->actCompress->trigger();
    EXPECT_FALSE(static_cast<TVTImageIcon*>(doc->GetImage(large))->FCompress);
    EXPECT_FALSE(thumbnail(large)->ShowsCompressionBadge());
    EXPECT_TRUE(wnd->GetModified());
}

TEST_F(SidebarTest, AClickSelectsTheFrameAndAClickOnTheSelectedOneDoesNothing)
{
    FakeSelections selections;
    Fixture->Context->SelMngr = &selections;
    CountingObserver observer;
    // Attached to both subjects, so the list shows which one fires first.
    SubjectMngr->FImageSelected->Attach(&observer);
    SubjectMngr->FImageChanged->Attach(&observer);
    TfrmCanvas* wnd = Open(Frames<TVTIcon>({{48, 48}, {32, 32}, {16, 16}}));
    const int selected = wnd->GetImage()->SelectedIndex();
    // Drops what opening the window may have notified; from here on the list holds the effects of
    // the clicks.
    observer.Seen.clear();
    QTest::mouseClick(wnd->SideBar->InnerImage(), Qt::LeftButton, {}, Cell(*wnd, selected));
    EXPECT_EQ(selections.Drops, 0);
    EXPECT_TRUE(observer.Seen.empty());

    // Gives a frame other than the selected one: 1 when frame 2 is selected, otherwise 2.
    const int other = selected == 2 ? 1 : 2;
    QTest::mouseClick(wnd->SideBar->InnerImage(), Qt::LeftButton, {}, Cell(*wnd, other));
    EXPECT_EQ(selections.Drops, 1);
    EXPECT_EQ(wnd->GetImage()->SelectedIndex(), other);
    EXPECT_EQ(SelectedThumbnail(*wnd), other);
    // The order is part of the check: the change is announced before the selection.
    EXPECT_EQ(observer.Seen,
              std::vector<TSubject*>({SubjectMngr->FImageChanged.get(), SubjectMngr->FImageSelected.get()}));
    const TVTImage* frame = wnd->GetImage()->Selected();
    EXPECT_EQ(wnd->imgCanvas->Image()->GetBitmap()->GetWidth(), frame->GetWidth());

    // The frame the document selects by itself moves the thumbnail selection along.
    wnd->GetImage()->Select(0);
    SubjectMngr->FImageSelected->Notify();
    EXPECT_EQ(SelectedThumbnail(*wnd), 0);
    // The observer and the fake are locals, so the subjects and the context must let go of them
    // before they disappear.
    SubjectMngr->FImageSelected->Detach(&observer);
    SubjectMngr->FImageChanged->Detach(&observer);
    Fixture->Context->SelMngr = nullptr;
}

TEST_F(SidebarTest, NotificationsReachOnlyTheCurrentWindow)
{
    TfrmCanvas* first = Open(Frames<TVTIcon>({{16, 16}, {32, 32}}));
    TfrmCanvas* second = Open(Frames<TVTIcon>({{16, 16}}));
    const int shown = first->SideBar->IndexOf(first->SideBar->GetSelectedItem(0));
    // With two frames, 1 - index picks the other one. The document of the background window now
    // disagrees with its side bar, which is what makes a wrongly delivered notification visible.
    first->GetImage()->Select(1 - first->GetImage()->SelectedIndex());
    Fixture->Log.clear();
    SubjectMngr->FImageSelected->Notify();
    SubjectMngr->FWindowSelected->Notify();
    EXPECT_EQ(first->SideBar->IndexOf(first->SideBar->GetSelectedItem(0)), shown)
        << "a background window keeps its side bar";
    // A single entry, for the second window: the background window must not announce itself as the
    // tool's window.
    EXPECT_EQ(Fixture->Log, test::TCallLog({"tool SetWindow"}));
    EXPECT_EQ(Fixture->Tool.Window, second);

    WinMngr->Select(first);
    Fixture->Log.clear();
    SubjectMngr->FImageSelected->Notify();
    // Now that the window is current, the same notification brings its thumbnail in line with the
    // frame chosen above.
    EXPECT_EQ(first->SideBar->IndexOf(first->SideBar->GetSelectedItem(0)), first->GetImage()->SelectedIndex());
}

TEST_F(SidebarTest, FramesRemovedOrAddedBehindTheSideBarsBackAreShownAtTheNextChange)
{
    TfrmCanvas* wnd = Open(Frames<TVTIcon>({{16, 16}, {32, 32}, {48, 48}}));
    // Changes the document directly. The side bar still lists three frames until a subject fires.
    wnd->GetImage()->DeleteImage(0);
    SubjectMngr->FImageChanged->Notify();
    EXPECT_EQ(Captions(*wnd), QStringList({"32x32 - 32", "48x48 - 32"}));
    wnd->GetImage()->AddNewImage(24, 24, bc32Bits);
    // A selection notice is enough to rebuild the list; no change notice is sent for the added
    // frame.
    SubjectMngr->FImageSelected->Notify();
    EXPECT_EQ(Captions(*wnd).size(), 3);
    EXPECT_EQ(SelectedThumbnail(*wnd), wnd->GetImage()->SelectedIndex());
}

TEST_F(SidebarTest, DraggingAThumbnailReordersTheFramesAndMarksTheWindowModified)
{
    TfrmCanvas* wnd = Open(Frames<TVTAni>({{32, 32}, {32, 32}, {32, 32}}));
    // The frames are equal in size, so their pointers are the only way to tell them apart after
    // the move.
    std::vector<TVTImage*> before = wnd->Images();
    ASSERT_TRUE(wnd->SideBar->GetAllowReorder());
    wnd->SetModified(false);
    QWidget* image = wnd->SideBar->InnerImage();
    const QPoint start = Cell(*wnd, 0);
    QTest::mousePress(image, Qt::LeftButton, {}, start);
    // The press alone starts no drag; moving 8 pixels with the button down does.
    QTest::mouseMove(image, start + QPoint(0, 8));
    ASSERT_TRUE(TInProcessDrag::Active());
    // Below the middle of the last thumbnail: after it.
    const QPoint end = Cell(*wnd, 2, 40, 80);
    QTest::mouseMove(image, end);
    QTest::mouseRelease(image, Qt::LeftButton, {}, end);
    EXPECT_FALSE(TInProcessDrag::Active());
    // Frame 0 dropped behind the last one: 0, 1, 2 becomes 1, 2, 0.
    EXPECT_EQ(wnd->Images(), std::vector<TVTImage*>({before[1], before[2], before[0]}));
    // Captions are numbered afresh and look the same as before the drag, so the loop below
    // compares the frame behind each thumbnail.
    EXPECT_EQ(Captions(*wnd), QStringList({"0: 32x32 - 32", "1: 32x32 - 32", "2: 32x32 - 32"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<TGDIListItemSidebar*>(wnd->SideBar->GetItem(i))->GetImage(), wnd->Images()[size_t(i)]);
    EXPECT_TRUE(wnd->GetModified());

    // Icons in automatic order keep it: no reordering.
    TfrmCanvas* icon = Open(Frames<TVTIcon>({{48, 48}, {32, 32}}));
    EXPECT_FALSE(icon->SideBar->GetAllowReorder());
}

TEST_F(SidebarTest, ALayeredReorderGoesToTheLayerManager)
{
    FakeLayers layers;
    Fixture->Context->LayerMngr = &layers;
    auto doc = std::make_unique<TVTLayeredImage>();
    for (int i = 0; i < 3; ++i)
        doc->AddNewImage(64, 64, bc32Bits);
    TfrmCanvas* wnd = Open(std::move(doc));
    ASSERT_TRUE(wnd->SideBar->GetAllowReorder());
    // The handler is called directly in place of a drag. The move from 2 to 0 is passed on, while
    // 1 to 1 changes nothing and must not reach the layer manager.
    wnd->SideBar->OnItemReordered(wnd->SideBar, 2, 0);
    wnd->SideBar->OnItemReordered(wnd->SideBar, 1, 1);
    EXPECT_EQ(layers.Moves, (std::vector<std::pair<int, int>>{{2, 0}}));
    Fixture->Context->LayerMngr = nullptr;
}

TEST_F(SidebarTest, DropsRouteBySourceTargetAndCtrl)
{
    TfrmCanvas* first = Open(Frames<TVTAni>({{32, 32}}));
    TfrmCanvas* second = Open(Frames<TVTAni>({{32, 32}}));
    QObject explorer;
    // The drop handlers tell the explorer list by its object name, so a bare QObject can stand in
    // for it; the other name must be refused.
    explorer.setObjectName(QStringLiteral("lstFiles"));
    QObject stranger;
    stranger.setObjectName(QStringLiteral("lstSomething"));
    // One drop: where it comes from, whether it lands on the canvas or the side bar, and the drag
    // manager calls it should cause. An empty list means that the drop is refused.
    struct Case {
        const char* Name;
        QObject* Source;
        bool OntoCanvas;
        Qt::KeyboardModifiers Shift;
        QStringList Calls;
    };
    const Case cases[] = {
        {"explorer onto canvas", &explorer, true, {}, {"ExplorerToSelection"}},
        {"explorer onto canvas, Ctrl", &explorer, true, Qt::ControlModifier, {"ExplorerToMask"}},
        {"explorer onto side bar", &explorer, false, {}, {"ExplorerToSidebar"}},
        {"explorer onto side bar, Ctrl", &explorer, false, Qt::ControlModifier, {"ExplorerToMask"}},
        {"other side bar onto canvas", second->SideBar, true, {}, {"SidebarToSelection"}},
        {"own side bar onto canvas", first->SideBar, true, {}, {"SidebarToSelection"}},
        {"other side bar onto side bar", second->SideBar, false, {}, {"SidebarToSidebar"}},
        {"own side bar onto side bar", first->SideBar, false, {}, {}},
        {"canvas onto canvas", second->imgCanvas, true, {}, {"SelectionToSelection 0 0"}},
        {"canvas onto side bar", second->imgCanvas, false, {}, {}},
        {"unknown onto canvas", &stranger, true, {}, {}},
        {"unknown onto side bar", &stranger, false, {}, {}},
    };
    for (const Case& c : cases) {
        // Each case starts with the second window selected, so a drop that brings the first one
        // forward can be seen.
        WinMngr->Select(second);
        Fixture->Drag.Calls.clear();
        // The drop below is carried out even when this returns false, so the drop handlers have to
        // refuse an unsuitable source on their own.
        const bool accepted = c.OntoCanvas ? first->CanvasDragOver(c.Source) : first->SidebarDragOver(c.Source);
        if (c.OntoCanvas)
            first->CanvasDragDrop(c.Source, c.Shift);
        else
            first->SidebarDragDrop(c.Source, c.Shift);
        EXPECT_EQ(Fixture->Drag.Calls, c.Calls) << c.Name;
        // For the window's own side bar the drag-over answer is not tied to a drag manager call,
        // so it is left out of the comparison.
        if (c.Source != first->SideBar) {
            EXPECT_EQ(accepted, !c.Calls.isEmpty()) << c.Name;
        }
        // An accepted drop selects the window it lands on; a refused one leaves the selection as
        // it was.
        EXPECT_EQ(WinMngr->Selected(), c.Calls.isEmpty() ? second : first) << c.Name;
    }
}

TEST_F(SidebarTest, AThumbnailDraggedOntoAnotherWindowsCanvasReachesTheDragManager)
{
    TfrmCanvas* first = Open(Frames<TVTAni>({{32, 32}}));
    TfrmCanvas* second = Open(Frames<TVTAni>({{32, 32}}));
    // Places the windows side by side, so the middle of the second canvas is not covered by the
    // first window.
    WinMngr->Tile();
    QWidget* image = first->SideBar->InnerImage();
    const QPoint start = Cell(*first, 0);
    QTest::mousePress(image, Qt::LeftButton, {}, start);
    QTest::mouseMove(image, start + QPoint(8, 0));
    ASSERT_TRUE(TInProcessDrag::Active());
    TGDIZoomImage* canvas = second->imgCanvas->Image();
    // The events keep going to the widget that was pressed, so the middle of the other canvas is
    // converted through global coordinates into that widget's own. The result may lie outside its
    // bounds.
    const QPoint over = image->mapFromGlobal(canvas->mapToGlobal(canvas->rect().center()));
    QTest::mouseMove(image, over);
    // Checked before the release, because a finished drag has no target any more.
    EXPECT_EQ(TInProcessDrag::CurrentTarget(), canvas);
    QTest::mouseRelease(image, Qt::LeftButton, {}, over);
    EXPECT_EQ(Fixture->Drag.Calls, QStringList({"SidebarToSelection"}));
    EXPECT_EQ(WinMngr->Selected(), second);
}

} // namespace velto
