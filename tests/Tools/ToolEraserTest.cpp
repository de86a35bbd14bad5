/*
 * Clicks the eraser-type tools on flat-coloured bitmaps and compares single pixels with values
 * worked out by hand. Select activates a tool and sets its panel, Click then sends strokes through
 * the canvas, and the result is read from the frame or, in quick mask mode, from the selection
 * mask. Foreground and background colours live in the shared ColorMngr, so each test that depends
 * on one sets it before clicking.
 */
#include "Tools/ToolEraser.h"

#include "Model/Selection.h"
#include "PaintTestSupport.h"
#include "Tools/FormToolEraser.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QLabel>

namespace velto {

using test::Mouse;

namespace {

class ToolEraserTest : public test::PaintToolTest {
protected:
    // Returns null when the action did not lead to an eraser-type tool. The size and tolerance
    // handlers are called directly after SetPosition, so the result does not depend on the slider
    // reporting its own change.
    TToolEraser* Select(QAction* Action, int Size, int Hardness, int Tolerance = 0)
    {
        Action->trigger();
        auto* eraser = dynamic_cast<TToolEraser*>(Fixture.Tools->Tool());
        if (eraser) {
            TfrmToolEraser* panel = eraser->Panel();
            panel->barSize->SetPosition(Size);
            panel->SizeChanged();
            panel->barHardness->SetPosition(Hardness);
            panel->barTolerance->SetPosition(Tolerance);
            panel->barToleranceChange();
        }
        return eraser;
    }
    // Clicks at (X, Y) Times times, one stroke each.
    static void Click(TfrmCanvas* Window, int X, int Y, int Times = 1)
    {
        Mouse mouse(Window->imgCanvas->Image());
        mouse.Enter();
        for (int i = 0; i < Times; ++i)
            mouse.Drag({X, Y}, {X, Y});
    }
};

} // namespace

TEST_F(ToolEraserTest, EachToolChangesThePixelUnderAnOpaqueDabByItsRule)
{
    TfrmTools& palette = *Fixture.Palette;
    const uint32_t key = 0xFF406080u;
    // Three dabs at 30 take 76 each off the alpha: 255 - 228 = 27 = 0x1B, with the colour kept. At
    // 10 % the colour eraser accepts 25 in all three channels (0x59 - 0x40, 0x79 - 0x60, 0x99 -
    // 0x80), while 26 in red alone is enough to spare the pixel. Alpha plays no part in the match.
    // Brighten and darken move each channel by 25 per dab, 0x80 to 0x99 or 0x67, stop at 255 and
    // 0, and leave alpha alone: 0xC0 + 50 = 0xF2, 0x20 - 25 = 7.
    const struct Case {
        const char* What;
        QAction* Action;
        int Hardness, Tolerance, Clicks;
        uint32_t Before, After;
    } cases[] = {
        {"eraser at 100 erases in one dab", palette.actEraser, 100, 0, 1, 0xFF336699u, 0x00000000u},
        {"eraser at 30, three dabs", palette.actEraser, 30, 0, 3, 0xFF336699u, 0x1B336699u},
        {"colour eraser, exact match", palette.actColEraser, 100, 0, 1, key, 0u},
        {"colour eraser, exact match at alpha 90", palette.actColEraser, 100, 0, 1, 0x5A406080u, 0u},
        {"colour eraser, one off at 0 %", palette.actColEraser, 100, 0, 1, 0xFF406081u, 0xFF406081u},
        {"colour eraser at 10 %, 25 off", palette.actColEraser, 100, 10, 1, 0xFF597999u, 0u},
        {"colour eraser at 10 %, 26 off", palette.actColEraser, 100, 10, 1, 0xFF5A6080u, 0xFF5A6080u},
        {"brighten +25", palette.actBrighten, 100, 0, 1, 0xFF808080u, 0xFF999999u},
        {"brighten clamps", palette.actBrighten, 100, 0, 2, 0xFFF0E0C0u, 0xFFFFFFF2u},
        {"darken -25", palette.actDarken, 100, 0, 1, 0xFF808080u, 0xFF676767u},
        {"darken clamps", palette.actDarken, 100, 0, 1, 0x80100020u, 0x80000007u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TfrmCanvas* window = OpenBitmap(Filled(20, 20, c.Before));
        ASSERT_NE(Select(c.Action, 9, c.Hardness, c.Tolerance), nullptr);
        // The colour eraser compares pixels with the foreground colour, so key has to be in place
        // before the click.
        ColorMngr->SetFGColor(key);
        Click(window, 10, 10, c.Clicks);
        EXPECT_EQ(Frame(window).GetPixel(10, 10), c.After);
        EXPECT_EQ(Frame(window).GetPixel(1, 1), c.Before) << "outside the dab";
        // Cleared first, so that closing has no unsaved change to deal with.
        window->SetModified(false);
        window->close();
    }
}

TEST_F(ToolEraserTest, BlackMaskPixelsStay)
{
    TfrmCanvas* window = OpenBitmap(Filled(20, 20, 0xFF336699u));
    TSelection& selection = *window->GetImage()->FSelection;
    selection.CreateEmptyMask(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            selection.FMask.SetPixel(x, y, 0xFFFFFFFFu);
    // Run after the direct writes to FMask, so the region is built from the finished mask.
    selection.CreateMaskRegion(100);
    Select(Fixture.Palette->actEraser, 9, 100);
    // A dab 9 wide at x = 10 covers both x = 9 and x = 11, so only the mask can make them differ.
    Click(window, 10, 10);
    EXPECT_EQ(Frame(window).GetPixel(9, 10), 0xFF336699u);
    EXPECT_EQ(Frame(window).GetPixel(11, 10), 0u);
}

TEST_F(ToolEraserTest, InQuickMaskModeTheEraserPaintsTheBackgroundAndBrightenLightens)
{
    TfrmCanvas* window = OpenBitmap(Filled(20, 20, 0xFF336699u));
    window->SetQuickMaskMode(true);
    TSelection& selection = *window->GetImage()->FSelection;
    ASSERT_TRUE(selection.HasMask());
    // Black mask against a white background colour makes the dab visible.
    selection.FMask.Fill(0xFF000000u);
    Select(Fixture.Palette->actEraser, 9, 100);
    ColorMngr->SetBGColor(0xFFFFFFFFu);
    const int steps = Steps();
    Click(window, 6, 6);
    EXPECT_EQ(selection.FMask.GetPixel(6, 6), 0xFFFFFFFFu) << "the background colour";
    EXPECT_EQ(Frame(window).GetPixel(6, 6), 0xFF336699u);
    EXPECT_EQ(Steps(), steps + 1);

    // Refilled with mid grey so that a lightening step shows without clamping: 0x80 + 25 = 0x99.
    selection.FMask.Fill(0xFF808080u);
    Select(Fixture.Palette->actBrighten, 9, 100);
    Click(window, 14, 14);
    EXPECT_EQ(selection.FMask.GetPixel(14, 14), 0xFF999999u);
    EXPECT_EQ(selection.FMask.GetPixel(1, 1), 0xFF808080u);
    window->SetQuickMaskMode(false);
}

TEST_F(ToolEraserTest, OnlyTheColourEraserShowsTheTolerance)
{
    TfrmTools& palette = *Fixture.Palette;
    for (QAction* action : {palette.actEraser, palette.actColEraser, palette.actBrighten, palette.actDarken}) {
        SCOPED_TRACE(action->objectName().toStdString());
        TToolEraser* tool = Select(action, 10, 100);
        ASSERT_NE(tool, nullptr);
        const bool colour = action == palette.actColEraser;
        // isVisibleTo asks whether the control would show if the panel did, so the answer holds
        // even with the panel off screen.
        EXPECT_EQ(tool->Panel()->barTolerance->isVisibleTo(tool->Panel()), colour);
        EXPECT_EQ(tool->Panel()->lblTolerance->isVisibleTo(tool->Panel()), colour);
        EXPECT_EQ(tool->Panel()->width(), colour ? 510 : 352);
    }
}

} // namespace velto
