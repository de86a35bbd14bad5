/*
 * Runs the preview panel beside a real canvas window and checks what it paints and how it steers
 * that window: the frame fitted into the picture, the box that marks the visible part, the
 * background strip, and the playing of animated cursors under the pointer. Most tests call Open,
 * which shows a document at 100 % and tells the panel; SetZoom, Drag and Hover then act on window
 * or panel. The clock is virtual, so animation moves only when advanced. The panel polls the
 * pointer through the Pointer field, which has to agree with the mouse events a test sends.
 */
#include "Workspace/FormPreview.h"

#include "Model/Convert.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Services/Core/DialogService.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/ImageManager.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace velto {

namespace {

// The colour the panel paints around the frame until a background is chosen.
constexpr uint32_t White = 0xFFFFFFFFu;

// Notes the window's outline flag at each zoom notification. That is how a test sees the flag's
// value in the middle of a zoom command, before the command puts it back.
class ZoomWatcher : public IObserver {
public:
    void UpdateObserver(TSubject*) override
    {
        // A notification may come while no window is selected; there is no flag to note then.
        if (WinMngr && WinMngr->Selected())
            DrawSelection.push_back(WinMngr->Selected()->GetDrawSelection());
    }
    // One element for each notification with a window; the test clears it before each round.
    std::vector<bool> DrawSelection;
};

// The workspace and the panel exist from the start of each test, while document windows are added
// by the tests themselves.
class FormPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TTimer::UseVirtualClock(true);
        Fixture = std::make_unique<test::WorkspaceFixture>();
        // Leaves room for the document windows, which Open sizes to 480 x 420.
        Fixture->Main.Form()->resize(900, 700);
        Fixture->Main.Form()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
        Panel = CreateForm<TfrmPreview>();
        Panel->resize(245, 166);
        Panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel));
        // Replaces the real cursor position by the Pointer field, so where the mouse really is
        // cannot disturb the animation tests.
        Panel->SetPointerSource([this] { return Pointer; });
    }
    // The panel goes before the workspace it draws from, and real time returns after both are
    // gone.
    void TearDown() override
    {
        delete Panel;
        Fixture.reset();
        TTimer::UseVirtualClock(false);
    }

    // A window showing doc at 100 %, automatic zoom off, its visible area 400 x 300.
    TfrmCanvas* Open(std::unique_ptr<TVTMultiImage> doc)
    {
        // An empty name is enough here, as the tests reach the window through the returned
        // pointer.
        EXPECT_TRUE(WinMngr->New({}));
        TfrmCanvas* wnd = WinMngr->Selected();
        // Switched off before the image arrives, so that the window keeps 100 % instead of fitting
        // the zoom to its size.
        wnd->SetAutoZoom(false);
        wnd->SetImage(std::move(doc));
        wnd->Render(true);
        // Not every canvas need sit in a subwindow, hence the check for null.
        if (QMdiSubWindow* sub = wnd->SubWindow())
            sub->resize(480, 420);
        QApplication::processEvents();
        // Sent after the pending events, so the panel works with the window's final size.
        SubjectMngr->FWindowSelected->Notify();
        return wnd;
    }
    // Wraps the picture as the single 32-bit frame of an icon. The pixels are cloned, so the
    // caller's bitmap stays independent and can serve as the expected picture.
    static std::unique_ptr<TVTMultiImage> Icon(const TGPBitmap& picture)
    {
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(picture.GetWidth(), picture.GetHeight(), bc32Bits);
        doc->Selected()->FBitmap = picture.Clone();
        return doc;
    }
    // Random pixels with full alpha: the background does not show through, so a drawn pixel can be
    // compared exactly.
    static TGPBitmap Opaque(int w, int h, uint32_t seed)
    {
        TGPBitmap bitmap = test::RandomBitmap(w, h, seed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bitmap.SetPixel(x, y, bitmap.GetPixel(x, y) | 0xFF000000u);
        return bitmap;
    }
    // The panel's own bitmap. The tests that look for the drawn box read the composed frame
    // instead.
    const TGPBitmap& Picture() const { return *Panel->imgPrev->GetBitmap(); }
    // Sets the zoom in the document and in the canvas. The scroll bars follow it because their
    // range depends on the zoomed size and a bar cuts a value down to its range; the box is
    // computed last, from all of these.
    void SetZoom(TfrmCanvas* wnd, int zoom, int sx, int sy)
    {
        wnd->GetImage()->SetZoom(zoom);
        wnd->Zoom().SetZoom(zoom);
        wnd->imgCanvas->HorizScroll()->setValue(sx);
        wnd->imgCanvas->VertScroll()->setValue(sy);
        Panel->UpdateRect();
    }
    // The box the rules give for the window's zoom and scroll position.
    TGPRect ExpectedBox(TfrmCanvas* wnd) const
    {
        TGDIZoomImage* image = wnd->imgCanvas->Image();
        const TGPRectF r = Panel->PrevRect();
        const float zw = float(std::max(1, image->GetZoomedWidth()));
        // At least 1, so that an empty image does not lead to a division by zero below.
        const float zh = float(std::max(1, image->GetZoomedHeight()));
        TGPRect box;
        // The size is the visible share of the zoomed image, scaled to the preview and rounded up.
        // With 512 of 2048 pixels visible and a preview 166 wide, 25 % of 166 is 41.5, which gives
        // 42.
        box.Width = int(std::ceil((float(image->width()) * 100 / zw) * r.Width / 100));
        box.Height = int(std::ceil((float(image->height()) * 100 / zh) * r.Height / 100));
        // The position is cut off instead of rounded up, and the offset of the preview is added
        // before the cut.
        box.X = int(float(wnd->imgCanvas->HorizScroll()->value()) * (r.Width * 100 / zw) / 100 + r.X);
        box.Y = int(float(wnd->imgCanvas->VertScroll()->value()) * (r.Height * 100 / zh) / 100 + r.Y);
        return box;
    }
    // Goes through the middle point, so the panel sees a drag of more than one move before the
    // release.
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(Panel->imgPrev, Qt::LeftButton, {}, from);
        QTest::mouseMove(Panel->imgPrev, (from + to) / 2);
        QTest::mouseMove(Panel->imgPrev, to);
        QTest::mouseRelease(Panel->imgPrev, Qt::LeftButton, {}, to);
    }
    // The pointer moved through the panel's window, which sends the enter and leave
    // events as the window system's moves do.
    void MoveTo(QWidget* widget, QPoint at)
    {
        QTest::mouseMove(Panel->windowHandle(), widget->mapTo(Panel, at));
        QApplication::processEvents();
    }
    // The pointer comes from the strip onto the picture.
    void Hover(QPoint at)
    {
        // Starting on the strip makes sure the picture gets an enter event, even when the pointer
        // was on the picture before.
        MoveTo(Panel->imgBKColors, QPoint(8, 8));
        MoveTo(Panel->imgPrev, at);
    }
    // The middle of one of the strip's ten equal rows. With a height of 160, row 3 is at 3 * 16 +
    // 8 = 56.
    QPoint StripPoint(int row) const
    {
        const double r = Panel->imgBKColors->height() / 10.0;
        return QPoint(8, int(row * r + r / 2));
    }

    std::unique_ptr<test::WorkspaceFixture> Fixture;
    TfrmPreview* Panel = nullptr;
    // Takes the place of the colour dialog: answers are queued before a click, and requests are
    // kept for checking.
    TScriptedDialogService Dialogs;
    // In screen coordinates, which is why the tests fill it through mapToGlobal.
    QPoint Pointer;
};

} // namespace

TEST_F(FormPreviewTest, ASmallFrameIsDrawnAtItsOwnSizeCentredPixelForPixel)
{
    const TGPBitmap frame = Opaque(64, 64, 7);
    Open(Icon(frame));
    const int w = Panel->imgPrev->width();
    const int h = Panel->imgPrev->height();
    // The strip with the background colours takes 16 pixels of the panel's width.
    ASSERT_EQ(w, 245 - 16);
    const TGPRectF expected = TConvertCoordinate::GetImgDest({0, 0, float(w), float(h)}, {0, 0, 64, 64});
    EXPECT_EQ(Panel->PrevRect().X, expected.X);
    EXPECT_EQ(Panel->PrevRect().Y, expected.Y);
    EXPECT_EQ(Panel->PrevRect().Width, 64);
    EXPECT_EQ(Panel->PrevRect().Height, 64);
    // A pixel takes the frame pixel under its centre.
    const int left = int(std::floor(expected.X));
    // Rounding down follows from the rule above. In a picture 229 wide X is (229 - 64) / 2 = 82.5;
    // column 82 has its centre at 82.5 and so shows frame column 0.
    const int top = int(std::floor(expected.Y));
    // One flag for the 4096 comparisons, so a shifted picture gives one failure instead of
    // thousands.
    bool exact = true;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            exact = exact && Picture().GetPixel(left + x, top + y) == frame.GetPixel(x, y);
    EXPECT_TRUE(exact);
    // One pixel beside the first column and, below, one past the last: the frame is neither
    // stretched nor smeared.
    EXPECT_EQ(Picture().GetPixel(left - 1, top), White) << "the background around it";
    EXPECT_EQ(Picture().GetPixel(left + 64, top + 63), White);
}

TEST_F(FormPreviewTest, ALargeFrameIsShrunkIntoTheFittedRectangleWithFiltering)
{
    // One-pixel black and white checks: any filtering gives grey, nearest neighbour
    // would give black or white.
    TGPBitmap frame(1024, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            frame.SetPixel(x, y, (x + y) % 2 ? White : 0xFF000000u);
    Open(Icon(frame));
    const int w = Panel->imgPrev->width();
    const int h = Panel->imgPrev->height();
    const TGPRectF expected = TConvertCoordinate::GetImgDest({0, 0, float(w), float(h)}, {0, 0, 1024, 1024});
    EXPECT_EQ(Panel->PrevRect().X, expected.X);
    // The frame is square and the picture is wider than high, so the height limits both sides.
    EXPECT_EQ(Panel->PrevRect().Width, float(h));
    EXPECT_EQ(Panel->PrevRect().Height, float(h));
    int grey = 0;
    const int left = int(std::ceil(expected.X));
    // Two pixels are left out along each edge, where the frame mixes with the background.
    for (int y = 2; y < h - 2; ++y)
        for (int x = left + 2; x < left + h - 2; ++x) {
            const int g = int((Picture().GetPixel(x, y) >> 8) & 0xFF);
            // Counts a pixel whose green is 105 to 151. Black and white in equal parts average
            // about 128, while an unfiltered pixel would be 0 or 255.
            grey += std::abs(g - 128) < 24;
        }
    // Each pixel inside the margins must be grey; for a height of 166 these are 162 * 162 = 26244.
    EXPECT_EQ(grey, (h - 4) * (h - 4));
    EXPECT_EQ(Picture().GetPixel(left - 2, h / 2), White);
}

TEST_F(FormPreviewTest, TheViewBoxFollowsZoomAndScrollPosition)
{
    TfrmCanvas* wnd = Open(Icon(Opaque(256, 256, 3)));
    struct Case {
        int zoom, sx, sy;
    };
    // The cases take in a frame smaller than the window, at 33 %, and a scroll position of 5000
    // that lies beyond the end, where the scroll bars stop at their maximum. The expected box
    // reads the bars back, so it follows that limit.
    const Case cases[] = {{33, 0, 0}, {100, 0, 0}, {100, 40, 20}, {800, 0, 0}, {800, 600, 1000}, {800, 5000, 5000}};
    for (const Case& c : cases) {
        SetZoom(wnd, c.zoom, c.sx, c.sy);
        ASSERT_TRUE(Panel->BoxVisible()) << c.zoom;
        EXPECT_EQ(Panel->BoxRect(), ExpectedBox(wnd)) << c.zoom << " " << c.sx << " " << c.sy;
    }
    // Worked by hand: the 256-pixel frame is shrunk to 166 pixels at x 31.5; at 800 % the
    // canvas is 2048 wide, and scrolled to 600 the box is at
    // trunc(600 * (166 * 100 / 2048) / 100 + 31.5) = 80.
    SetZoom(wnd, 800, 600, 0);
    EXPECT_EQ(Panel->PrevRect().Width, 166);
    EXPECT_EQ(Panel->PrevRect().X, 31.5);
    EXPECT_EQ(Panel->BoxRect().X, 80);
    // The share of the 2048 zoomed pixels that is visible, scaled to 166 and rounded up.
    EXPECT_EQ(Panel->BoxRect().Width, int(std::ceil(wnd->imgCanvas->Image()->width() * 100.0f / 2048 * 166 / 100)));
    // The box is drawn in the picture in the box colour (maroon).
    const TGPRect box = Panel->BoxRect();
    // Five pixels along the top edge and five down the left edge, so both sides of the outline are
    // seen and not just its corner.
    EXPECT_EQ(Panel->imgPrev->ComposedFrame().GetPixel(box.X + 5, box.Y), 0xFF800000u);
    EXPECT_EQ(Panel->imgPrev->ComposedFrame().GetPixel(box.X, box.Y + 5), 0xFF800000u);
}

// The reverse of the box test: here the box is moved and the window has to follow. The expected
// scroll values are worked out from where the box came to rest.
TEST_F(FormPreviewTest, DraggingTheBoxScrollsTheWindowSnappingByZoom)
{
    TfrmCanvas* wnd = Open(Icon(Opaque(256, 256, 5)));
    TGDIZoomImage* image = wnd->imgCanvas->Image();
    QScrollBar* horz = wnd->imgCanvas->HorizScroll();
    QScrollBar* vert = wnd->imgCanvas->VertScroll();
    // Starts well away from the edges, so that the first drag is not caught by the snapping.
    SetZoom(wnd, 800, 800, 800);
    const TGPRectF r = Panel->PrevRect();
    TGPRect box = Panel->BoxRect();
    // Three pixels inside the box, so the press takes hold of it and does not count as a click
    // beside it.
    const QPoint grip(box.X + 3, box.Y + 3);
    // 20 preview pixels right and 10 down from where the box is.
    Drag(grip, grip + QPoint(20, 10));
    box = Panel->BoxRect();
    // Turns the box's offset in the preview back into a scroll position. A box at 80 with the
    // preview at 31.5 gives 48.5 / 166 of 2048, about 598.4, which rounds to 598.
    const int x = int(std::nearbyint(2048.0f * ((float(box.X) - r.X) * 100 / r.Width) / 100));
    const int y = int(std::nearbyint(2048.0f * ((float(box.Y) - r.Y) * 100 / r.Height) / 100));
    EXPECT_EQ(horz->value(), x);
    EXPECT_EQ(vert->value(), y);
    // The frame remembers the scroll position as well, not just the scroll bars.
    EXPECT_EQ(static_cast<TVTImageIcon*>(wnd->GetImage()->Selected())->FPos, TPoint({x, y}));
    // Dragged to within 24 zoomed pixels (3 preview pixels here: 1 is 16) of the left
    // edge: the window scrolls fully there; beyond the far edge it stops at the end.
    box = Panel->BoxRect();
    Drag(QPoint(box.X + 3, box.Y + 3), QPoint(int(r.X) + 1 + 3, box.Y + 3));
    EXPECT_EQ(horz->value(), 0) << "one preview pixel off the edge is 16 zoomed pixels";
    box = Panel->BoxRect();
    Drag(QPoint(box.X + 3, box.Y + 3), QPoint(box.X + 3 + 400, box.Y + 3 + 400));
    // The largest scroll position is the zoomed size less what is visible.
    EXPECT_EQ(horz->value(), 2048 - image->width());
    EXPECT_EQ(vert->value(), 2048 - image->height());

    // Below 100 % nothing snaps: 1024 x 1024 at 50 %.
    TfrmCanvas* big = Open(Icon(Opaque(1024, 1024, 6)));
    SetZoom(big, 50, 0, 0);
    const TGPRectF br = Panel->PrevRect();
    box = Panel->BoxRect();
    // One preview pixel is 512 / 166, about 3, zoomed pixels. That is well within the snapping
    // distance of 24, so the window would jump back to 0 if snapping applied here.
    Drag(QPoint(box.X + 3, box.Y + 3), QPoint(box.X + 3 + 1, box.Y + 3));
    box = Panel->BoxRect();
    EXPECT_EQ(big->imgCanvas->HorizScroll()->value(),
              int(std::nearbyint(512.0f * ((float(box.X) - br.X) * 100 / br.Width) / 100)));
    EXPECT_GT(big->imgCanvas->HorizScroll()->value(), 0);
}

TEST_F(FormPreviewTest, AClickBesideTheBoxCentresItThere)
{
    TfrmCanvas* wnd = Open(Icon(Opaque(256, 256, 8)));
    SetZoom(wnd, 800, 0, 0);
    const TGPRectF r = Panel->PrevRect();
    const TGPRect before = Panel->BoxRect();
    // Twenty pixels in from the corner leaves room for half the box. With 400 of 2048 zoomed
    // pixels visible the box is 33 wide, so it can be centred there without being stopped by the
    // edge.
    const QPoint at(int(r.X + r.Width) - 20, int(r.Y + r.Height) - 20);
    QTest::mouseClick(Panel->imgPrev, Qt::LeftButton, {}, at);
    const TGPRect box = Panel->BoxRect();
    EXPECT_NE(box.X, before.X);
    // One pixel of slack, because halving a whole-number width and rounding the scroll position
    // can each move the centre a little.
    EXPECT_NEAR(box.X + box.Width / 2, at.x(), 1);
    EXPECT_NEAR(box.Y + box.Height / 2, at.y(), 1);
    // The box must also agree with the window's real scroll position, so it did not just move on
    // the panel.
    EXPECT_EQ(box, ExpectedBox(wnd));
    // With the box off, clicks do not scroll and the box is hidden.
    Panel->actBox->trigger();
    EXPECT_FALSE(Panel->BoxVisible());
    // Read after the box was switched off, so the comparison covers the click alone.
    const int scrolled = wnd->imgCanvas->HorizScroll()->value();
    QTest::mouseClick(Panel->imgPrev, Qt::LeftButton, {}, QPoint(int(r.X) + 2, int(r.Y) + 2));
    EXPECT_EQ(wnd->imgCanvas->HorizScroll()->value(), scrolled);
    EXPECT_EQ(Panel->imgPrev->cursor().shape(), Qt::ArrowCursor);
}

// The zoom commands may hide the selection outline while they work, but the window's own flag must
// be the same afterwards.
TEST_F(FormPreviewTest, TheWheelZoomsOnlyWithTheBoxAndZoomCommandsKeepTheOutlineFlag)
{
    TfrmCanvas* wnd = Open(Icon(Opaque(64, 64, 9)));
    ZoomWatcher watcher;
    // The watcher is a local object, so it is detached at the end of the test before it goes out
    // of scope.
    SubjectMngr->FZoomChanged->Attach(&watcher);
    // Sends the wheel event to the panel itself, placed over the picture; 120 is one notch of an
    // ordinary wheel.
    const auto wheel = [this](int delta) {
        const QPoint at(100, 80);
        QWheelEvent event(at, Panel->imgPrev->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(Panel, &event);
    };
    wheel(120);
    EXPECT_EQ(wnd->imgCanvas->Image()->GetZoom(), 200);
    wheel(-120);
    EXPECT_EQ(wnd->imgCanvas->Image()->GetZoom(), 100);
    Panel->actBox->trigger();
    wheel(120);
    EXPECT_EQ(wnd->imgCanvas->Image()->GetZoom(), 100) << "no wheel zoom without the box";
    Panel->actBox->trigger();

    for (bool quickMask : {false, true})
        for (bool drawSelection : {true, false}) {
            wnd->SetQuickMaskMode(quickMask);
            wnd->SetDrawSelection(drawSelection);
            watcher.DrawSelection.clear();
            // The four commands end with ActualPixel, so each of the four rounds starts and
            // finishes at 100 %.
            Panel->ZoomIn();
            Panel->ZoomOut();
            Panel->FitScreen();
            Panel->ActualPixel();
            EXPECT_EQ(wnd->GetDrawSelection(), drawSelection);
            EXPECT_EQ(wnd->imgCanvas->Image()->GetZoom(), 100);
            // During the commands the outline stays on only when quick mask mode and the flag are
            // both on; otherwise it is off until the command has finished.
            for (bool during : watcher.DrawSelection)
                EXPECT_EQ(during, quickMask && drawSelection) << "outline while zooming";
            // Without a notification the loop above would check nothing and still pass.
            EXPECT_FALSE(watcher.DrawSelection.empty());
        }
    wnd->SetQuickMaskMode(false);
    Panel->ZoomPercent(400);
    EXPECT_EQ(wnd->imgCanvas->Image()->GetZoom(), 400);
    // A percentage below the smallest zoom is raised to it, so 1 becomes 2.
    Panel->ZoomPercent(1);
    EXPECT_EQ(wnd->imgCanvas->Image()->GetZoom(), 2);
    SubjectMngr->FZoomChanged->Detach(&watcher);
}

TEST_F(FormPreviewTest, WithoutAWindowTheZoomCommandsAndTheBoxDoNothing)
{
    // No document window is open at this point, so the commands have nothing to act on and must
    // simply return.
    Panel->ZoomIn();
    Panel->FitScreen();
    Panel->ZoomPercent(300);
    EXPECT_FALSE(Panel->BoxVisible());
    EXPECT_EQ(Picture().GetPixel(10, 10), White);
    QTest::mouseClick(Panel->imgPrev, Qt::LeftButton, {}, QPoint(50, 50));
    // A panel docked to nothing draws nothing and keeps no box.
    TfrmCanvas* wnd = Open(Icon(Opaque(64, 64, 1)));
    Panel->resize(0, 0);
    QApplication::processEvents();
    // Called directly, since a panel without an area may get no paint event that would reach this
    // code.
    Panel->DrawPreview();
    Panel->UpdateRect();
    SetZoom(wnd, 800, 10, 10);
    // The window is there and zoomed, so it is the missing area alone that keeps the box hidden.
    EXPECT_FALSE(Panel->BoxVisible());
    Panel->resize(245, 166);
    QApplication::processEvents();
    Panel->DrawPreview();
    Panel->UpdateRect();
    // Back at its size, the panel finds the box again without a new zoom or scroll.
    EXPECT_TRUE(Panel->BoxVisible());
}

TEST_F(FormPreviewTest, TheStripChoosesTheBackground)
{
    Open(Icon(Opaque(16, 16, 2)));
    for (int row = 0; row < 9; ++row) {
        QTest::mouseClick(Panel->imgBKColors, Qt::LeftButton, {}, StripPoint(row));
        // Row 3 gives 96 and row 7 gives 224; row 8 would give 256 and is held at 255.
        const uint32_t grey = uint32_t(std::min(255, row * 32));
        EXPECT_EQ(Panel->Setting().BKColor.Get(), 0xFF000000u | grey << 16 | grey << 8 | grey) << row;
        // A corner point outside the centred 16 x 16 frame, where the background shows.
        EXPECT_EQ(Picture().GetPixel(2, 2), Panel->Setting().BKColor.Get()) << row;
        EXPECT_EQ(Panel->imgBKColors->GetBitmap()->GetPixel(8, StripPoint(row).y()), Panel->Setting().BKColor.Get());
    }
    QTest::mouseClick(Panel->imgBKColors, Qt::LeftButton, {}, StripPoint(9));
    EXPECT_EQ(Panel->Setting().BKColor.Get(), 0x00FFFFFFu) << "the bottom tenth is transparent";
    EXPECT_EQ(Panel->imgBKColors->GetBitmap()->GetPixel(8, StripPoint(9).y()), 0x00FFFFFFu);

    // Double click on row 3: the chosen colour, opaque, becomes the background and the cell.
    Dialogs.AnswerColor(QColor(10, 20, 30, 40));
    // The first click of the pair already selects row 3's grey, which is why the dialog then opens
    // with that colour.
    QTest::mouseClick(Panel->imgBKColors, Qt::LeftButton, {}, StripPoint(3));
    QTest::mouseDClick(Panel->imgBKColors, Qt::LeftButton, {}, StripPoint(3));
    QTest::mouseRelease(Panel->imgBKColors, Qt::LeftButton, {}, StripPoint(3));
    ASSERT_EQ(Dialogs.ColorRequests.size(), 1u);
    // 10, 20 and 30 are 0A, 14 and 1E in hexadecimal. The dialog's alpha of 40 is dropped in
    // favour of full opacity.
    EXPECT_EQ(Panel->Setting().BKColor.Get(), 0xFF0A141Eu);
    // The settings count the cells from 1, so row 3 is kept in BKColor4.
    EXPECT_EQ(Panel->Setting().BKColor4.Get(), 0xFF0A141Eu);
    EXPECT_EQ(Panel->imgBKColors->GetBitmap()->GetPixel(8, StripPoint(3).y()), 0xFF0A141Eu);
    // The dialog was preset with the background of the click before (row 3's old grey).
    EXPECT_EQ(Dialogs.ColorRequests[0].Initial, QColor(96, 96, 96));
    // On the tenth row nothing opens and nothing changes but the click's transparency.
    QTest::mouseDClick(Panel->imgBKColors, Qt::LeftButton, {}, StripPoint(9));
    EXPECT_EQ(Dialogs.ColorRequests.size(), 1u);
    EXPECT_EQ(Panel->Setting().BKColor4.Get(), 0xFF0A141Eu);
    // Cancelled: nothing changes.
    QTest::mouseClick(Panel->imgBKColors, Qt::LeftButton, {}, StripPoint(0));
    Dialogs.AnswerColor(std::nullopt);
    // The menu command asks for a colour as the double click does, but it changes the background
    // alone and no cell of the strip.
    Panel->actBKColor->trigger();
    EXPECT_EQ(Panel->Setting().BKColor.Get(), 0xFF000000u);
    Dialogs.AnswerColor(QColor(200, 100, 50));
    Panel->actBKColor->trigger();
    EXPECT_EQ(Panel->Setting().BKColor.Get(), 0xFFC86432u);
    EXPECT_EQ(Panel->Setting().BKColor1.Get(), 0xFF000000u) << "the strip's cells stay";
}

// The panel shows a frame, then sets the timer to that frame's own time; advancing the clock by
// just that time brings up the next one.
TEST_F(FormPreviewTest, HoveringAnAnimatedCursorPlaysEachFrameAtItsOwnRate)
{
    auto doc = std::make_unique<TVTAni>();
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    // In seconds: 50 ms, 200 ms, and 1 ms, which is shorter than the panel allows.
    const double rates[] = {0.05, 0.2, 0.001};
    for (int i = 0; i < 3; ++i) {
        doc->AddNewImage(32, 32, bc32Bits);
        doc->GetImage(i)->FBitmap.Fill(colours[i]);
        static_cast<TVTImageAni*>(doc->GetImage(i))->SetFrameRate(rates[i]);
    }
    // Starting at the middle frame shows that play begins at the selected frame and not at the
    // first.
    doc->Select(1);
    TfrmCanvas* wnd = Open(std::move(doc));
    const TGPRectF r = Panel->PrevRect();
    const QPoint inside(int(r.X) + 16, int(r.Y) + 16);
    const auto shown = [&] { return Picture().GetPixel(inside.x(), inside.y()); };
    // Pointer answers the poll and Hover sends the events. Both are needed: the events start the
    // play, and a poll that found the pointer elsewhere would end it.
    Pointer = Panel->imgPrev->mapToGlobal(inside);
    Hover(inside);
    ASSERT_TRUE(Panel->Animating());
    EXPECT_EQ(Panel->tmrStopAnim.GetEnabled(), true);
    // The first tick comes after 1 ms and shows the selected frame for its own time.
    TTimer::AdvanceClock(1);
    EXPECT_EQ(shown(), colours[1]);
    EXPECT_EQ(Panel->tmrAnimate.GetInterval(), 200);
    TTimer::AdvanceClock(200);
    EXPECT_EQ(shown(), colours[2]);
    EXPECT_EQ(Panel->tmrAnimate.GetInterval(), 16) << "a frame is up at least 16 ms";
    TTimer::AdvanceClock(16);
    EXPECT_EQ(shown(), colours[0]);
    EXPECT_EQ(Panel->tmrAnimate.GetInterval(), 50);
    // The step names the frame to show next, so it is 1 while frame 0 is up.
    EXPECT_EQ(Panel->AnimStep(), 1);

    // Frames deleted while playing: the step wraps into what is left.
    wnd->GetImage()->DeleteImage(2);
    // The higher index went first, so 1 still names the middle frame here; only the red frame is
    // left.
    wnd->GetImage()->DeleteImage(1);
    TTimer::AdvanceClock(50);
    EXPECT_EQ(shown(), colours[0]);
    TTimer::AdvanceClock(200);
    EXPECT_TRUE(Panel->Animating());

    // A panel resized to nothing has no surface to draw on: the animation stops; back at
    // its size it plays again once the pointer comes back.
    Panel->resize(0, 0);
    QApplication::processEvents();
    Panel->imgPrev->repaint();
    TTimer::AdvanceClock(500);
    EXPECT_FALSE(Panel->Animating());
    Panel->resize(245, 166);
    QApplication::processEvents();
    Panel->imgPrev->repaint();
    Hover(inside);
    EXPECT_TRUE(Panel->Animating());
    TTimer::AdvanceClock(100);

    // The poll finds the pointer gone: the still picture comes back.
    Pointer = QPoint(-1000, -1000);
    TTimer::AdvanceClock(100);
    EXPECT_FALSE(Panel->Animating());
    EXPECT_FALSE(Panel->tmrStopAnim.GetEnabled());
    // The still picture is taken from the canvas, whatever frame was playing last.
    EXPECT_EQ(shown(), wnd->imgCanvas->Image()->GetBitmap()->GetPixel(16, 16));
}

// Goes through the delete command instead of the document, so the selection and the notifications
// change along with the frames while the animation runs.
TEST_F(FormPreviewTest, FramesDeletedByTheDeleteCommandWhilePlayingLeaveOnlyWhatIsLeftToPlay)
{
    auto doc = std::make_unique<TVTAni>();
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    for (int i = 0; i < 4; ++i) {
        doc->AddNewImage(32, 32, bc32Bits);
        doc->GetImage(i)->FBitmap.Fill(colours[i]);
        static_cast<TVTImageAni*>(doc->GetImage(i))->SetFrameRate(0.05);
    }
    // With the last frame selected, the first tick already has to wrap.
    doc->Select(3);
    TfrmCanvas* wnd = Open(std::move(doc));
    const TGPRectF r = Panel->PrevRect();
    const QPoint inside(int(r.X) + 16, int(r.Y) + 16);
    const auto shown = [&] { return Picture().GetPixel(inside.x(), inside.y()); };
    Pointer = Panel->imgPrev->mapToGlobal(inside);
    Hover(inside);
    ASSERT_TRUE(Panel->Animating());
    TTimer::AdvanceClock(1);
    EXPECT_EQ(shown(), colours[3]);
    EXPECT_EQ(Panel->AnimStep(), 0) << "the next step wraps to the first frame";
    // Three ticks show frames 0, 1 and 2 and leave the step on frame 3, the one about to be
    // deleted.
    TTimer::AdvanceClock(50);
    TTimer::AdvanceClock(50);
    TTimer::AdvanceClock(50);
    ASSERT_EQ(shown(), colours[2]);
    ASSERT_EQ(Panel->AnimStep(), 3);

    // The step points at the last frame; the command deletes the selected one (the last)
    // and then the one that became selected, each answered Yes.
    TVTMultiImage& document = *wnd->GetImage();
    // Reads the colours afresh on each call. Each frame has a single colour, so the set tells
    // which frames still exist.
    const auto left = [&] {
        std::set<uint32_t> colours;
        for (int i = 0; i < document.GetImageCount(); ++i)
            colours.insert(document.GetImage(i)->FBitmap.GetPixel(0, 0));
        return colours;
    };
    ImageMngr->DeleteImage();
    ASSERT_EQ(document.GetImageCount(), 3);
    EXPECT_EQ(left().count(colours[3]), 0u);
    ImageMngr->DeleteImage();
    ASSERT_EQ(document.GetImageCount(), 2);
    std::set<uint32_t> seen;
    // Six ticks give each of the two remaining frames three turns, and the step must stay below
    // the new count throughout.
    for (int tick = 0; tick < 6; ++tick) {
        TTimer::AdvanceClock(50);
        seen.insert(shown());
        EXPECT_LT(Panel->AnimStep(), 2);
    }
    EXPECT_EQ(seen, left()) << "both frames that are left play, and nothing else";
    EXPECT_TRUE(Panel->Animating());

    // Down to one frame while playing: the picture shows it and leaving ends the play.
    document.Select(1);
    ImageMngr->DeleteImage();
    ASSERT_EQ(document.GetImageCount(), 1);
    TTimer::AdvanceClock(50);
    TTimer::AdvanceClock(50);
    EXPECT_EQ(std::set<uint32_t>{shown()}, left());
    MoveTo(Panel->imgBKColors, QPoint(8, 8));
    EXPECT_FALSE(Panel->Animating());
    EXPECT_EQ(shown(), wnd->imgCanvas->Image()->GetBitmap()->GetPixel(16, 16));
}

TEST_F(FormPreviewTest, LeavingThePictureStopsAndAnIconNeverPlays)
{
    auto doc = std::make_unique<TVTAni>();
    for (int i = 0; i < 2; ++i) {
        doc->AddNewImage(32, 32, bc32Bits);
        // No rate is set, so these frames play at the rate a new frame has.
        doc->GetImage(i)->FBitmap.Fill(i ? 0xFF00FF00u : 0xFFFF0000u);
    }
    doc->Select(0);
    Open(std::move(doc));
    const QPoint inside(int(Panel->PrevRect().X) + 16, int(Panel->PrevRect().Y) + 16);
    // Keeps the poll content for the whole play, so what ends it below is the leave event and not
    // the timer.
    Pointer = Panel->imgPrev->mapToGlobal(inside);
    Hover(inside);
    ASSERT_TRUE(Panel->Animating());
    TTimer::AdvanceClock(1);
    EXPECT_EQ(Picture().GetPixel(inside.x(), inside.y()), 0xFFFF0000u);
    TTimer::AdvanceClock(300);
    EXPECT_EQ(Picture().GetPixel(inside.x(), inside.y()), 0xFF00FF00u) << "frame 1 shows after 300 ms";
    MoveTo(Panel->imgBKColors, QPoint(8, 8));
    EXPECT_FALSE(Panel->Animating());
    EXPECT_EQ(Picture().GetPixel(inside.x(), inside.y()), 0xFFFF0000u) << "the selected frame again";

    Open(Icon(Opaque(32, 32, 4)));
    Hover(inside);
    EXPECT_FALSE(Panel->Animating());
    // Seconds are turned into whole milliseconds of at least 16. A value that is not a number gets
    // that minimum, and one too large for an int is held at its maximum; 0.0125 s is 12.5 ms and
    // is raised, 0.0172 s is 17.2 ms and becomes 17.
    EXPECT_EQ(TfrmPreview::FrameInterval(std::nan("")), 16);
    EXPECT_EQ(TfrmPreview::FrameInterval(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(TfrmPreview::FrameInterval(0.0125), 16);
    EXPECT_EQ(TfrmPreview::FrameInterval(0.0172), 17);
}

TEST_F(FormPreviewTest, SettingsAreKeptInTheirSection)
{
    Panel->Setting().BKColor = 0x00FFFFFFu;
    Panel->actBox->trigger();
    // The panel is deleted before the settings are read, so the new setting object shows what was
    // stored and not what the panel still held.
    delete Panel;
    Panel = nullptr;
    TFrmPreviewSetting setting;
    EXPECT_EQ(setting.BKColor.Get(), 0x00FFFFFFu);
    EXPECT_FALSE(setting.ShowBox.Get());
    // The stored colour has red in its low byte: 128 is the maroon that the box test finds as
    // 0xFF800000.
    EXPECT_EQ(setting.BoxColor.Get(), 128);
    EXPECT_EQ(setting.BKColor9.Get(), 0xFFFFFFFFu);
    // A new panel must take its menu mark from the stored value. It also gives TearDown a panel to
    // delete.
    Panel = CreateForm<TfrmPreview>();
    EXPECT_FALSE(Panel->actBox->isChecked());
}

} // namespace velto
