/*
 * Drives the fill, zoom, hand and pencil tools with real pointer drags and compares the outcome
 * with values worked out in the test. Each case sets up a window at a known zoom, picks a tool
 * from the palette, drags between canvas points turned into screen positions, and lets the event
 * loop run before reading pixels, zoom or scroll values. The pencil case builds its own set of
 * expected pixels and compares the whole saved frame with it.
 */
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Tools/FormToolPencil.h"
#include "Tools/Line.h"
#include "Tools/ToolPencil.h"
#include "Tools/ToolsFixture.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/ZoomBase.h"
#include "Xvfb/XvfbSupport.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

namespace velto {

namespace {

// The screen position of a canvas point.
QPoint OnScreen(TfrmCanvas* window, QPoint at)
{
    // The point is in the canvas widget's own zoomed pixels, not frame pixels. The result holds
    // for the window's position at the time of the call, so call this after moves and resizes have
    // settled.
    return window->imgCanvas->Image()->mapToGlobal(at);
}

// Runs the event loop for 150 ms, so that pending input, layout and repaints are handled before
// the next step. A plain sleep would leave them queued.
void Settle()
{
    QTest::qWait(150);
}

} // namespace

TEST(Tools, ZoomFillAndHandDragsThroughTheServersPointer)
{
    test::ToolsFixture fixture;
    QWidget* main = fixture.Workspace.Main.Form();
    main->move(0, 0);
    main->resize(1000, 800);
    Settle();

    // Fill: press on the left half, release on the right; the left half fills.
    auto document = std::make_unique<TVTIcon>();
    document->AddNewImage(64, 64, bc32Bits);
    TGPBitmap& pixels = document->Selected()->FBitmap;
    pixels.Fill(0xFFFFFFFFu);
    // Columns 0 to 31 stay white and columns 32 to 63 turn red, which gives the fill a border to
    // stop at.
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            pixels.SetPixel(x, y, 0xFFFF0000u);
    TfrmCanvas* window = fixture.Open(std::move(document));
    ASSERT_NE(window, nullptr);
    window->SubWindow()->resize(600, 500);
    window->Zoom().SetZoom(400);
    Settle();
    fixture.Palette->actFill->trigger();
    ColorMngr->SetFGColor(0xFF00FF00u);
    // At 400 % the press at (40, 40) is frame pixel (10, 10), in the white half, and the release
    // at (200, 60) is pixel (50, 15), in the red half.
    ASSERT_TRUE(xvfb::DragPointer(OnScreen(window, {40, 40}), OnScreen(window, {200, 60})));
    Settle();
    const TGPBitmap& frame = window->GetImage()->Selected()->FBitmap;
    EXPECT_EQ(frame.GetPixel(0, 0), 0xFF00FF00u);
    // Column 31 is the last white one, so this pixel shows that the fill reached the far corner of
    // its area.
    EXPECT_EQ(frame.GetPixel(31, 63), 0xFF00FF00u);
    // This is the pixel under the release; it stays red because the press point decides what is
    // filled.
    EXPECT_EQ(frame.GetPixel(50, 15), 0xFFFF0000u);
    const QString shots = qEnvironmentVariable("VELTO_SHOT_DIR", QDir::tempPath());
    QDir().mkpath(shots);
    EXPECT_TRUE(frame.Image().save(shots + "/tools-fill-frame.png"));
    EXPECT_FALSE(xvfb::SaveScreenshot("tools-fill").isEmpty());

    // Zoom: a 60 x 30 rectangle at 100 % zooms to fit it.
    window->Zoom().SetZoom(100);
    Settle();
    fixture.Palette->actZoom->trigger();
    const IZoomView& view = *window->Zoom().GetImage();
    // The tighter side decides the fit, and it is worked out before the drag because the zoom may
    // change the client size. With a client area of 590 x 450, 590 / 60 = 9.83 and 450 / 30 = 15,
    // so fit is 9.83.
    const double fit = std::min(view.GetClientWidth() / 60.0, view.GetClientHeight() / 30.0);
    // The percentage is capped at 10000, then integer division drops it to a whole hundred: 9.83
    // gives 983, then 900.
    const int expected = std::min(10000, int(std::nearbyint(fit * 100))) / 100 * 100;
    ASSERT_TRUE(xvfb::DragPointer(OnScreen(window, {5, 5}), OnScreen(window, {65, 35})));
    Settle();
    const int zoom = window->imgCanvas->Image()->GetZoom();
    std::printf("zoom after the rectangle: %d %% (computed %d %%)\n", zoom, expected);
    EXPECT_EQ(zoom, expected);

    // Hand: a drag of (-30, +10) at 800 % of a 256 x 256 frame scrolls by (+30, -10).
    window->SetModified(false);
    // From here window points to a second document; the first one's modified mark was cleared
    // while the pointer still reached it.
    window = fixture.OpenIcon(256, 256);
    ASSERT_NE(window, nullptr);
    window->SubWindow()->resize(600, 500);
    window->Zoom().SetZoom(800);
    Settle();
    QScrollBar* horizontal = window->imgCanvas->HorizScroll();
    QScrollBar* vertical = window->imgCanvas->VertScroll();
    // Both bars start away from zero, since a scroll bar clamps at its minimum and the vertical
    // one has to go down by 10.
    horizontal->setValue(100);
    vertical->setValue(100);
    fixture.Palette->actPan->trigger();
    ASSERT_TRUE(xvfb::DragPointer(OnScreen(window, {200, 200}), OnScreen(window, {170, 210})));
    Settle();
    std::printf("scroll after the hand: %d, %d (computed 130, 90)\n", horizontal->value(), vertical->value());
    EXPECT_EQ(horizontal->value(), 130);
    EXPECT_EQ(vertical->value(), 90);
    EXPECT_FALSE(xvfb::SaveScreenshot("tools-hand").isEmpty());
    window->SetModified(false);
}

TEST(Tools, APencilDraggedAcrossTheCanvasEdgeAndBackDrawsTheLinesOfItsPointsInside)
{
    test::ToolsFixture fixture;
    QWidget* main = fixture.Workspace.Main.Form();
    main->move(0, 0);
    main->resize(1000, 800);
    TfrmCanvas* window = fixture.OpenIcon(64, 64);
    ASSERT_NE(window, nullptr);
    window->SubWindow()->resize(600, 500);
    window->Zoom().SetZoom(400);
    Settle();
    QWidget* canvas = window->imgCanvas->Image();
    // 64 pixels at 400 % make 256. The model below relies on this, as it turns canvas points into
    // frame pixels by dividing by 4 with no scroll offset.
    ASSERT_EQ(canvas->size(), QSize(256, 256)) << "the whole frame shows, unscrolled";
    fixture.Palette->actPencil->trigger();
    auto* pencil = dynamic_cast<TToolPencil*>(fixture.Tools->Tool());
    ASSERT_NE(pencil, nullptr);
    // The model holds lines one pixel wide, so the size is set to 1 before the stroke starts.
    pencil->Panel()->barSize->SetPosition(1);
    pencil->Panel()->SizeChanged();
    ColorMngr->SetFGColor(0xFF000000u);

    // Out through the right edge, along outside, and back in lower down; every position
    // is handled before the next is sent, so the tool sees each one.
    const std::vector<QPoint> motion = {{30, 40},   {90, 70},   {170, 52},  {250, 90},  {290, 120},
                                        {330, 160}, {300, 200}, {230, 220}, {150, 241}, {61, 170}};
    ASSERT_TRUE(xvfb::MovePointer(OnScreen(window, motion[0]).x(), OnScreen(window, motion[0]).y()));
    Settle();
    ASSERT_TRUE(xvfb::PressPointer());
    Settle();
    for (size_t i = 1; i < motion.size(); ++i) {
        const QPoint at = OnScreen(window, motion[i]);
        ASSERT_TRUE(xvfb::MovePointer(at.x(), at.y()));
        QTest::qWait(60);
    }
    ASSERT_TRUE(xvfb::ReleasePointer());
    Settle();

    // The model: the press pixel, then the exact line from each point inside the canvas
    // to the next point inside it; the points outside draw nothing.
    std::set<std::pair<int, int>> expected;
    // Integer division maps the press at (30, 40) to frame pixel (7, 10).
    TPoint previous{motion[0].x() / 4, motion[0].y() / 4};
    expected.insert({previous.X, previous.Y});
    for (size_t i = 1; i < motion.size(); ++i) {
        if (!canvas->rect().contains(motion[i]))
            continue;
        const TPoint next{motion[i].x() / 4, motion[i].y() / 4};
        // The line's pixels are read after Draw() and are numbered from 1 to PixelNumber()
        // inclusive. Neighbouring lines share an end point, which the set keeps once.
        Tline line(previous, next);
        line.Draw();
        for (int n = 1; n <= line.PixelNumber(); ++n)
            expected.insert({line.getpixel(n).X, line.getpixel(n).Y});
        // Reached for inside points only, so the line spans the gap left by those outside: (250,
        // 90) is followed by (230, 220), which gives a line from pixel (62, 22) to (57, 55).
        previous = next;
    }
    const QString shots = qEnvironmentVariable("VELTO_SHOT_DIR", QDir::tempPath());
    QDir().mkpath(shots);
    const QString file = shots + "/tools-pencil-frame.png";
    ASSERT_TRUE(window->GetImage()->Selected()->FBitmap.Image().save(file));
    EXPECT_FALSE(xvfb::SaveScreenshot("tools-pencil").isEmpty());
    const QImage written = QImage(file).convertToFormat(QImage::Format_ARGB32);
    // An image that could not be read back has size 0 x 0, so this stops the test before pixel()
    // is called.
    ASSERT_EQ(written.size(), QSize(64, 64));
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Pixels off the model must still be opaque white, so stray ink counts as wrong just
            // as a gap in a line does.
            const QRgb want = expected.count({x, y}) ? 0xFF000000u : 0xFFFFFFFFu;
            // wrong++ runs only on a mismatch: every bad pixel is counted, but just the first ten
            // are printed.
            if (written.pixel(x, y) != want && wrong++ < 10)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << written.pixel(x, y);
        }
    EXPECT_EQ(wrong, 0);
    window->SetModified(false);
}

} // namespace velto
