/*
 * Tests the selection tools with pointer input that goes through the X server to a live canvas
 * window. One document goes through the whole sequence: a marquee selects a rectangle, the move
 * tool carries its pixels away and drops them, and a lasso then replaces the selection. Each stage
 * starts from the state the previous one left, so their order matters. Frame coordinates are
 * turned into screen positions at a fixed zoom, and the results are compared with pixels computed
 * separately from a numbered source picture.
 */
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Platform/GPPath.h"
#include "Tools/FormToolSel.h"
#include "Tools/ToolSelLasso.h"
#include "Tools/ToolSelRect.h"
#include "Tools/ToolsFixture.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Xvfb/XvfbSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

namespace {

// In percent, so one frame pixel covers a square of 4 by 4 screen pixels.
constexpr int Zoom = 400;

// The screen position of the centre of a frame pixel's zoomed square.
QPoint PixelOnScreen(TfrmCanvas* window, int x, int y)
{
    // Frame pixel 40 covers offsets 160 to 163, and 40 * 400 / 100 + 2 = 162 lies inside it.
    return window->imgCanvas->Image()->mapToGlobal(QPoint(x * Zoom / 100 + 2, y * Zoom / 100 + 2));
}

void Settle()
{
    // Keeps the event loop running, so that pointer events sent through the server reach the
    // widgets. Checking a result without this wait could see the state from before the input.
    QTest::qWait(150);
}

bool ClickAt(const QPoint& at, int button = 1)
{
    // Stops at the first step that fails, so a failed move is not followed by a click somewhere
    // else.
    return xvfb::MovePointer(at.x(), at.y()) && xvfb::PressPointer(button) && xvfb::ReleasePointer(button);
}

// The mask as a grey picture for the shots folder.
void SaveMask(const TSelection& selection, const QString& name)
{
    const QString shots = qEnvironmentVariable("VELTO_SHOT_DIR", QDir::tempPath());
    QDir().mkpath(shots);
    selection.FMask.Image().save(shots + "/" + name + ".png");
}

TGPBitmap Numbered(int W, int H)
{
    TGPBitmap bitmap(W, H);
    // Red holds the column and green the row, so each pixel tells where it came from. This works
    // up to 64 by 64, where 63 * 4 = 252 still fits a byte; larger sizes would run into the next
    // channel.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            bitmap.SetPixel(x, y, 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x80u);
    return bitmap;
}

} // namespace

TEST(SelectionTools, MarqueeMoveAndLassoThroughTheServersPointer)
{
    test::ToolsFixture fixture;
    QWidget* main = fixture.Workspace.Main.Form();
    main->move(0, 0);
    main->resize(1000, 800);
    Settle();
    auto document = std::make_unique<TVTIcon>();
    document->AddNewImage(64, 64, bc32Bits);
    const TGPBitmap source = Numbered(64, 64);
    document->Selected()->FBitmap = source.Clone();
    TfrmCanvas* window = fixture.Open(std::move(document));
    ASSERT_NE(window, nullptr);
    // PixelOnScreen counts on the zoom staying at Zoom, so automatic zoom goes off before the
    // value is set and the window is resized.
    window->SetAutoZoom(false);
    window->SubWindow()->resize(600, 500);
    window->Zoom().SetZoom(Zoom);
    Settle();
    TSelection& selection = *window->GetImage()->FSelection;

    // A marquee from (40, 44) to (60, 62) takes both corner pixels in.
    fixture.Palette->actSelRectangle->trigger();
    auto* marquee = dynamic_cast<TToolSelRect*>(fixture.Tools->Tool());
    ASSERT_NE(marquee, nullptr);
    marquee->Panel()->Modes.Click(stNew);
    // With smoothing off, a pixel is either in or out, which the exact comparison below needs.
    marquee->Panel()->cbAntiAlias->setChecked(false);
    marquee->Panel()->cbFixed->setChecked(false);
    ASSERT_TRUE(xvfb::DragPointer(PixelOnScreen(window, 40, 44), PixelOnScreen(window, 60, 62)));
    Settle();
    test::ToolsFixture::FlushDeferred();
    ASSERT_TRUE(selection.HasMask());
    // Both ends count: 21 columns by 19 rows.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(selection.IsPTInRgn(x, y), x >= 40 && x <= 60 && y >= 44 && y <= 62) << x << "," << y;
    SaveMask(selection, "selection-marquee-mask");
    EXPECT_FALSE(xvfb::SaveScreenshot("selection-marquee").isEmpty());

    // What the Delete command leaves where the selected pixels were.
    TGPBitmap cut = source.Clone();
    // Taken now, while the selection still covers its first place. After the move the same call
    // would clear other pixels.
    selection.Delete(cut, 0x00FFFFFFu);

    // The move tool carries the selected pixels 12 left and 20 up.
    fixture.Palette->actMove->trigger();
    // The drag starts inside the selection. It goes from (50, 54) to (38, 34), so column 40
    // becomes 28 and row 62 becomes 42.
    ASSERT_TRUE(xvfb::DragPointer(PixelOnScreen(window, 50, 54), PixelOnScreen(window, 38, 34)));
    Settle();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(selection.IsPTInRgn(x, y), x >= 28 && x <= 48 && y >= 24 && y <= 42) << x << "," << y;
    // Right click: the floating pixels drop where they are.
    ASSERT_TRUE(ClickAt(PixelOnScreen(window, 5, 5), 3));
    Settle();
    test::ToolsFixture::FlushDeferred();
    const TGPBitmap& frame = window->GetImage()->Selected()->FBitmap;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Outside the new place the frame must match the cut picture, and inside it the source
            // shifted back: (28, 24) expects source pixel (40, 44). The new rows end at 42 and the
            // old ones begin at 44, so the hole and the moved pixels do not overlap.
            uint32_t expected = cut.GetPixel(x, y);
            if (x >= 28 && x <= 48 && y >= 24 && y <= 42)
                expected = source.GetPixel(x + 12, y + 20);
            ASSERT_EQ(frame.GetPixel(x, y), expected) << x << "," << y;
        }
    const QString shots = qEnvironmentVariable("VELTO_SHOT_DIR", QDir::tempPath());
    // SaveMask has already created this folder.
    EXPECT_TRUE(frame.Image().save(shots + "/selection-moved-frame.png"));
    EXPECT_FALSE(xvfb::SaveScreenshot("selection-moved").isEmpty());

    // A lasso of clicks, closed on its first vertex, selects its polygon.
    fixture.Palette->actSelLasso->trigger();
    auto* lasso = dynamic_cast<TToolSelLasso*>(fixture.Tools->Tool());
    ASSERT_NE(lasso, nullptr);
    lasso->Panel()->Modes.Click(stNew);
    lasso->Panel()->cbAntiAlias->setChecked(false);
    const std::vector<QPoint> polygon{{6, 6}, {30, 8}, {20, 30}, {4, 24}};
    for (const QPoint& vertex : polygon) {
        ASSERT_TRUE(ClickAt(PixelOnScreen(window, vertex.x(), vertex.y())));
        Settle();
    }
    EXPECT_FALSE(xvfb::SaveScreenshot("selection-lasso-open").isEmpty());
    // One screen pixel away from the first click, yet still within frame pixel (6, 6): the offset
    // is 27 in a square from 24 to 27.
    ASSERT_TRUE(ClickAt(PixelOnScreen(window, 6, 6) + QPoint(1, 1)));
    Settle();
    EXPECT_FALSE(lasso->Started);
    // The expected mask is made without the pointer, from the same vertices with the first one
    // repeated to close the outline. Equal masks show that the clicks were mapped to exactly these
    // frame coordinates.
    TSelection expected;
    std::vector<TGPPointF> points;
    for (const QPoint& vertex : polygon)
        points.push_back({float(vertex.x()), float(vertex.y())});
    points.push_back(points.front());
    TGPGraphicsPath path(TFillMode::FillModeWinding);
    path.AddPolygon(points);
    expected.EditMask(path, stNew, false, 64, 64);
    EXPECT_EQ(selection.FMask.Image(), expected.FMask.Image());
    SaveMask(selection, "selection-lasso-mask");
    EXPECT_FALSE(xvfb::SaveScreenshot("selection-lasso").isEmpty());
    window->SetModified(false);
}

} // namespace velto
