/*
 * Drives the rectangle and ellipse selection tools, first through the plain marquee arithmetic and
 * then through whole mouse gestures on an open canvas. A gesture test opens a grey bitmap in a
 * CanvasAt, triggers a palette action to make a tool current, sets that tool's panel and drags; it
 * then compares the selection mask, written as text, and the history count with what they should
 * be. The order matters: the panel belongs to the current tool, so the action comes before the
 * settings and the settings before the drag. The last tests follow the panel's values from one
 * tool to the next and from stored text into the panel.
 */
#include "Tools/ToolSelRect.h"

#include "Model/GDIUtils.h"
#include "SelectionToolsSupport.h"
#include "Tools/FormToolSel.h"
#include "Tools/ToolSelEllipse.h"
#include "Workspace/NumericEdit.h"

#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace velto {

using test::CanvasAt;
using test::MaskText;
using test::Mouse;
using test::RectText;
using test::Steps;
using test::ToolsFixture;

namespace {

// The grey carries no meaning for these tests, which look at the mask and the history rather than
// at the picture.
TGPBitmap Plain(int W, int H)
{
    TGPBitmap bitmap(W, H);
    bitmap.Fill(0xFF808080u);
    return bitmap;
}

class ToolSelRectTest : public ::testing::Test {
protected:
    // Gives null when the triggered action left a tool of another type current, because of the
    // dynamic_cast.
    TToolSelRect* SelectRect()
    {
        Fixture.Palette->actSelRectangle->trigger();
        return dynamic_cast<TToolSelRect*>(Fixture.Tools->Tool());
    }
    TToolSelEllipse* SelectEllipse()
    {
        Fixture.Palette->actSelEllipse->trigger();
        return dynamic_cast<TToolSelEllipse*>(Fixture.Tools->Tool());
    }
    // Width and height are written even when Fixed is false, so the panel holds known numbers
    // whatever an earlier gesture left there.
    static void SetMode(TfrmToolSel& Panel, TSelectionType Type, bool Antialias, bool Fixed = false, int W = 32,
                        int H = 32)
    {
        Panel.Modes.Click(Type);
        Panel.cbAntiAlias->setChecked(Antialias);
        Panel.cbFixed->setChecked(Fixed);
        Panel.edtWidth->SetInteger(W);
        Panel.edtHeight->SetInteger(H);
    }
    // A drag from pixel to pixel, each at the centre of its zoomed square, with a move
    // between them.
    static void Drag(const CanvasAt& Canvas, QPoint From, QPoint To, Qt::KeyboardModifiers Keys = {})
    {
        Mouse mouse(Canvas.Image());
        mouse.Enter(Canvas.At(From.x(), From.y()));
        mouse.Move(Canvas.At(From.x(), From.y()));
        mouse.Press(Canvas.At(From.x(), From.y()), Qt::LeftButton, Keys);
        // A click is a press and a release with no move in between, so equal points leave both
        // moves out.
        if (From != To) {
            // The halfway point is rounded by integer division: from (10, 10) to (5, 5) it is (7,
            // 7).
            mouse.Move(Canvas.At((From.x() + To.x()) / 2, (From.y() + To.y()) / 2), Keys);
            mouse.Move(Canvas.At(To.x(), To.y()), Keys);
        }
        mouse.Release(Canvas.At(To.x(), To.y()), Keys);
    }

    // GoogleTest builds a new fixture object for each test, so tools, history and recorded dialogs
    // do not carry over from one test to the next.
    ToolsFixture Fixture;
};

} // namespace

// Calls the arithmetic directly, with no window or mouse, so a wrong rectangle here points at the
// rules and not at the conversion of pointer positions.
TEST(MarqueeRules, TheReleaseRectangleAndTheShapesCorrections)
{
    // Corners ordered, the last pixel taken in without anti-aliasing.
    EXPECT_EQ(MarqueeRect({10, 10}, {5, 5}, false, 0, 0, false), (TGPRect{5, 5, 6, 6}));
    // With anti-aliasing a side is the plain difference of the corners, 10 - 5 = 5, where the case
    // above counts both end pixels and gets 6.
    EXPECT_EQ(MarqueeRect({10, 10}, {5, 5}, false, 0, 0, true), (TGPRect{5, 5, 5, 5}));
    // With a fixed size the rectangle hangs from the second point, (3, 4), and takes 10 x 5 from
    // the arguments; the distance dragged plays no part.
    EXPECT_EQ(MarqueeRect({0, 0}, {3, 4}, true, 10, 5, false), (TGPRect{3, 4, 10, 5}));
    EXPECT_EQ(MarqueeRect({7, 7}, {7, 7}, false, 0, 0, false), (TGPRect{7, 7, 1, 1}));
    // A click: one pixel, with or without anti-aliasing, never a negative side.
    EXPECT_EQ(RectangleShape({7, 7, 1, 1}, false, false, false), (TMarqueeShape{{7, 7, 1, 1}, false}));
    // An empty rectangle grows to one pixel, and the flag in the result turns false although the
    // last argument is true.
    EXPECT_EQ(RectangleShape({7, 7, 0, 0}, false, false, true), (TMarqueeShape{{7, 7, 1, 1}, false}));
    EXPECT_EQ(RectangleShape({5, 5, 6, 6}, true, false, true), (TMarqueeShape{{5, 5, 6, 6}, true}));
    EXPECT_EQ(RectangleShape({3, 4, 10, 5}, false, true, false), (TMarqueeShape{{3, 4, 10, 5}, false}));
    // The same input that RectangleShape widens to one pixel stays empty for an ellipse and keeps
    // its flag true.
    EXPECT_EQ(EllipseShape({7, 7, 0, 0}, false, false, true), (TMarqueeShape{{7, 7, 0, 0}, true}));
    // With all flags false each side gives up one pixel and the corner stays: 5 x 4 becomes 4 x 3.
    EXPECT_EQ(EllipseShape({7, 7, 5, 4}, false, false, false), (TMarqueeShape{{7, 7, 4, 3}, false}));
}

// Runs each row at each zoom and scroll position. The expected mask is given in image pixels and
// is the same for all views, so an error in zooming or scrolling shows as a shifted or resized
// rectangle.
TEST_F(ToolSelRectTest, MarqueeMasksAreExactAtEveryZoomWithScrolling)
{
    // Right and Bottom are the last selected pixels, not one past them. A fixed 10 x 5 from (3, 4)
    // therefore ends at 3 + 10 - 1 = 12 and 4 + 5 - 1 = 8.
    struct Row {
        const char* Name;
        TSelectionType Mode;
        bool Antialias, Fixed;
        QPoint From, To;
        Qt::KeyboardModifiers Keys;
        int Left, Top, Right, Bottom; // -1: no mask
        int NewSteps;
    };
    // In the Shift row the drag covers 10 across and 5 down; the longer distance counts for both
    // sides, so (12, 7) becomes (12, 12). A click selects one pixel in add mode but nothing in new
    // mode, where it also records no step.
    const Row rows[] = {
        {"fixed 10 x 5", stNew, false, true, {3, 4}, {3, 4}, {}, 3, 4, 12, 8, 1},
        {"backwards drag", stNew, false, false, {10, 10}, {5, 5}, {}, 5, 5, 10, 10, 1},
        {"Shift squares", stNew, false, false, {2, 2}, {12, 7}, Qt::ShiftModifier, 2, 2, 12, 12, 1},
        {"add click", stAdd, false, false, {6, 9}, {6, 9}, {}, 6, 9, 6, 9, 1},
        {"add click anti-aliased", stAdd, true, false, {6, 9}, {6, 9}, {}, 6, 9, 6, 9, 1},
        {"new click", stNew, false, false, {20, 20}, {20, 20}, {}, -1, 0, 0, 0, 0},
    };
    const struct {
        int Zoom;
        QPoint Scroll;
    } views[] = {{100, {0, 0}}, {300, {3, 6}}, {800, {8, 16}}};
    // Large enough to scroll at 300 %.
    constexpr int Side = 160;
    for (const auto& view : views)
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.Name) + " at " + std::to_string(view.Zoom));
            CanvasAt canvas(Fixture, Plain(Side, Side), view.Zoom, view.Scroll);
            TToolSelRect* tool = SelectRect();
            ASSERT_NE(tool, nullptr);
            // A scroll bar limits values to its range, so the view is checked first; otherwise a
            // row could pass or fail at a position it does not name.
            ASSERT_EQ(canvas.Zoom(), view.Zoom);
            ASSERT_EQ(canvas.Scroll(), view.Scroll);
            SetMode(*tool->Panel(), row.Mode, row.Antialias, row.Fixed, 10, 5);
            // Counted after the window is open and the tool is set, so that only the drag can add
            // to it.
            const int steps = Steps();
            Drag(canvas, row.From, row.To, row.Keys);
            if (row.Left < 0)
                EXPECT_EQ(MaskText(canvas.Selection()), "none");
            else
                EXPECT_EQ(MaskText(canvas.Selection()), RectText(Side, Side, row.Left, row.Top, row.Right, row.Bottom));
            EXPECT_EQ(Steps(), steps + row.NewSteps);
            // Without a new step the last key would belong to something earlier, so it is read
            // only when the row expects one.
            if (row.NewSteps) {
                EXPECT_EQ(test::LastStepKey(), "actSelRectangle");
            }
            // The next round opens a window of its own, so this one is closed and its deferred
            // work run first.
            canvas.Window->close();
            ToolsFixture::FlushDeferred();
        }
}

TEST_F(ToolSelRectTest, AClickInNewModeRemovesTheSelectionWithoutAStep)
{
    CanvasAt canvas(Fixture, Plain(16, 16), 100);
    SetMode(*SelectRect()->Panel(), stNew, false);
    Drag(canvas, {2, 2}, {6, 6});
    ASSERT_TRUE(canvas.Selection().HasMask());
    const int steps = Steps();
    // The click lies outside the selected pixels 2 to 6. Inside them a press would take hold of
    // the outline instead, as a later test shows.
    Drag(canvas, {12, 12}, {12, 12});
    EXPECT_EQ(MaskText(canvas.Selection()), "none");
    EXPECT_EQ(Steps(), steps);
}

// Keeps the mask text after each of three gestures, then walks the history back and forth over
// them. Each gesture must be exactly one step for two undos to reach the first text.
TEST_F(ToolSelRectTest, AddAndSubtractCombineWithTheMaskAndUndoRestoresIt)
{
    CanvasAt canvas(Fixture, Plain(16, 16), 200);
    TfrmToolSel& panel = *SelectRect()->Panel();
    SetMode(panel, stNew, false);
    Drag(canvas, {1, 1}, {6, 6});
    const std::string first = MaskText(canvas.Selection());
    SetMode(panel, stAdd, false);
    Drag(canvas, {8, 8}, {10, 12});
    const std::string second = MaskText(canvas.Selection());
    // Pixels of the rectangle set to the mark, in a mask text.
    auto paint = [](std::string text, int Left, int Top, int Right, int Bottom, char mark) {
        // RectText and MaskText lay out their characters alike, '#' for selected and '.' for not,
        // so one index means the same pixel in both.
        const std::string area = RectText(16, 16, Left, Top, Right, Bottom);
        for (size_t i = 0; i < text.size(); ++i)
            if (area[i] == '#')
                text[i] = mark;
        return text;
    };
    EXPECT_EQ(second, paint(first, 8, 8, 10, 12, '#'));
    SetMode(panel, stSubtract, false);
    // Cuts into both rectangles: columns 3 to 6 go from the first, leaving 1 and 2, and rows 8 and
    // 9 go from the second, leaving 10 to 12.
    Drag(canvas, {3, 0}, {15, 9});
    const std::string third = MaskText(canvas.Selection());
    EXPECT_EQ(third, paint(second, 3, 0, 15, 9, '.'));
    HistoryMngr->Undo();
    EXPECT_EQ(MaskText(canvas.Selection()), second);
    HistoryMngr->Undo();
    EXPECT_EQ(MaskText(canvas.Selection()), first);
    HistoryMngr->Redo();
    HistoryMngr->Redo();
    EXPECT_EQ(MaskText(canvas.Selection()), third);
}

TEST_F(ToolSelRectTest, PressingInsideInNewModeMovesTheOutline)
{
    CanvasAt canvas(Fixture, Plain(16, 16), 300, {2, 3});
    SetMode(*SelectRect()->Panel(), stNew, false);
    Drag(canvas, {3, 3}, {7, 6});
    ASSERT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 3, 3, 7, 6));
    const int steps = Steps();
    // The press at (5, 5) is inside the selection, so the drag moves it by (2, -1): columns 3 to 7
    // become 5 to 9 and rows 3 to 6 become 2 to 5.
    Drag(canvas, {5, 5}, {7, 4});
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 5, 2, 9, 5));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(test::LastStepKey(), "actSelRectangle");
    // The stored bounds must move together with the mask; here they are a corner and a size, 5 x 4
    // pixels.
    EXPECT_EQ(canvas.Selection().FBRect, (TGPRect{5, 2, 5, 4}));

    Drag(canvas, {6, 3}, {6, 3});
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 5, 2, 9, 5)) << "a release at the press moves nothing";
    EXPECT_EQ(Steps(), steps + 1);
    // One undo is enough to return to the first place, because the click before it recorded
    // nothing.
    HistoryMngr->Undo();
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 3, 3, 7, 6));
}

TEST_F(ToolSelRectTest, SubtractingFromNothingWarnsOnceAndRecordsNothing)
{
    CanvasAt canvas(Fixture, Plain(16, 16), 100);
    SetMode(*SelectRect()->Panel(), stSubtract, false);
    const int steps = Steps();
    Drag(canvas, {2, 2}, {8, 8});
    // One entry for the whole press, move and release. It is an assertion because the next lines
    // read element 0.
    ASSERT_EQ(Fixture.Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Fixture.Dialogs.Messages[0].Message, "There is no selection from which to subtract.");
    EXPECT_EQ(Fixture.Dialogs.Messages[0].DlgType, TMsgDlgType::mtWarning);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ToolSelRectTest, OtherButtonsAndEscapeEndTheGestureWithoutAChange)
{
    CanvasAt canvas(Fixture, Plain(16, 16), 100);
    SetMode(*SelectRect()->Panel(), stNew, false);
    const int steps = Steps();
    Mouse mouse(canvas.Image());
    mouse.Enter(canvas.At(2, 2));
    mouse.Press(canvas.At(2, 2), Qt::RightButton);
    mouse.Move(canvas.At(9, 9));
    mouse.Release(canvas.At(9, 9));
    EXPECT_EQ(MaskText(canvas.Selection()), "none");

    mouse.Press(canvas.At(2, 2));
    mouse.Move(canvas.At(9, 9));
    // Escape stays down while the test clock advances, so that a timer tick finds it held; the
    // mouse button is released only afterwards.
    QTest::keyPress(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    TTimer::AdvanceClock(100);
    QTest::keyRelease(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    mouse.Release(canvas.At(9, 9));
    EXPECT_EQ(MaskText(canvas.Selection()), "none");
    EXPECT_EQ(Steps(), steps);

    // A drag from beside the frame is clipped to it; one beyond the canvas harms nothing.
    mouse.Press(canvas.At(20, 20));
    mouse.Move(canvas.At(12, 13));
    mouse.Release(canvas.At(12, 13));
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 12, 13, 15, 15));
    EXPECT_EQ(Steps(), steps + 1);
    // These are raw widget positions, not image pixels converted by At, and reach far past the
    // canvas on both sides.
    mouse.Press({-40, -40});
    mouse.Move({5000, 5000});
    mouse.Release({5000, 5000});
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(ToolSelRectTest, TheEllipseIsSymmetricInsideItsRectangleAndOfTheRightArea)
{
    for (const bool antialias : {false, true}) {
        SCOPED_TRACE(antialias ? "anti-aliased" : "plain");
        CanvasAt canvas(Fixture, Plain(48, 40), 100);
        // A step before the ellipse's, for its undo to go back to.
        SetMode(*SelectRect()->Panel(), stNew, false);
        Drag(canvas, {0, 0}, {1, 1});
        const std::string before = MaskText(canvas.Selection());
        SetMode(*SelectEllipse()->Panel(), stNew, antialias);
        Drag(canvas, {4, 5}, {43, 34});
        // A reference to the live mask, so it changes with undo and redo; the copy for the later
        // comparison is a Clone.
        const TGPBitmap& mask = canvas.Selection().FMask;
        // The rectangle given to the ellipse: 40 x 30 from (4, 5) without anti-aliasing,
        // 39 x 29 with it.
        const double w = antialias ? 39 : 40;
        const double h = antialias ? 29 : 30;
        double area = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x) {
                // Takes the second highest byte of the pixel as the selection level, from 0 for
                // outside to 255 for wholly selected.
                const int level = int((mask.GetPixel(x, y) >> 16) & 0xFF);
                area += level / 255.0;
                const bool inside = x >= 4 && x <= 43 && y >= 5 && y <= 34;
                if (!inside) {
                    EXPECT_EQ(level, 0) << x << "," << y;
                }
                // Anti-aliased coverage may round one level apart across an axis.
                const int slack = antialias ? 1 : 0;
                // Column x is compared with 47 - x and, below, row y with 39 - y. Both stay inside
                // the 48 x 40 mask for each pixel of the loops.
                EXPECT_NEAR(level, int((mask.GetPixel(4 + 43 - x, y) >> 16) & 0xFF), slack)
                    << "mirror " << x << "," << y;
                EXPECT_NEAR(level, int((mask.GetPixel(x, 5 + 34 - y) >> 16) & 0xFF), slack) << "flip " << x << "," << y;
                // Well inside or well outside the true ellipse the mask is whole.
                const double cx = 23.5, cy = 19.5;
                // The distance from the centre measured in radii, so 1 lies on the true ellipse.
                // Pixels between 0.85 and 1.15 are left to the area check, as the edge may round
                // either way.
                const double r = std::hypot((x - cx) / (w / 2), (y - cy) / (h / 2));
                if (r < 0.85) {
                    EXPECT_EQ(level, 255) << x << "," << y;
                }
                if (r > 1.15) {
                    EXPECT_EQ(level, 0) << x << "," << y;
                }
            }
        // Partly selected pixels count by their fraction. The plain ellipse should come to about
        // 942 pixels, pi x 20 x 15, give or take 2 %.
        EXPECT_NEAR(area, M_PI * w / 2 * h / 2, 0.02 * M_PI * w / 2 * h / 2);
        EXPECT_EQ(test::LastStepKey(), "actSelEllipse");
        // The step restores the partly selected pixels exactly, both ways.
        const TGPBitmap ellipse = mask.Clone();
        HistoryMngr->Undo();
        EXPECT_EQ(MaskText(canvas.Selection()), before);
        HistoryMngr->Redo();
        ASSERT_TRUE(canvas.Selection().HasMask());
        EXPECT_TRUE(TGDIBitmap::IsEqual(canvas.Selection().FMask, ellipse));
        canvas.Window->close();
        ToolsFixture::FlushDeferred();
    }
}

// Each palette action brings up another tool with its own panel, and the mode and anti-aliasing
// must travel between them. The lasso takes the mode too but hides the fixed size controls.
TEST_F(ToolSelRectTest, TheModeChosenInOneSelectionToolIsTheNextOnes)
{
    TfrmToolSel* panel = SelectRect()->Panel();
    panel->Modes.btnSubSel->click();
    panel->cbAntiAlias->setChecked(true);
    TfrmToolSel* next = SelectEllipse()->Panel();
    EXPECT_EQ(next->SelectionType(), stSubtract);
    EXPECT_TRUE(next->Modes.btnSubSel->isChecked());
    EXPECT_TRUE(next->GetAntialiased());
    next->Modes.btnAddSel->click();
    Fixture.Palette->actSelLasso->trigger();
    auto* lasso = static_cast<TfrmToolSel*>(Fixture.Tools->Tool()->ToolForm());
    EXPECT_EQ(lasso->SelectionType(), stAdd);
    EXPECT_TRUE(lasso->cbFixed->isHidden());
    EXPECT_TRUE(lasso->edtWidth->isHidden());
}

TEST_F(ToolSelRectTest, DeselectRunsTheMainWindowsSelectNone)
{
    SelectRect()->Panel()->Modes.btnDeselect->click();
    // The button leaves the work to the main window, so the test looks for the action's name and
    // not at a mask.
    EXPECT_TRUE(Fixture.Workspace.Main.Actions.contains("actSelNone"));
}

TEST(FormToolSelSetting, TheSectionRoundTripsAndOutOfRangeValuesAreClamped)
{
    {
        // Type 7 is held to the last mode, subtract; width 0 rises to 1 and height 5000 falls to
        // 1024.
        ToolsFixture fixture("[FormToolSelection]\nSelectionType=7\nAntialias=1\nMagicWandTolerance=300\n"
                             "FixedSelection=1\nWidth=0\nHeight=5000\n");
        fixture.Palette->actSelRectangle->trigger();
        auto* panel = static_cast<TfrmToolSel*>(fixture.Tools->Tool()->ToolForm());
        EXPECT_EQ(panel->SelectionType(), stSubtract);
        EXPECT_TRUE(panel->GetAntialiased());
        EXPECT_TRUE(panel->GetFixedSelection());
        EXPECT_EQ(panel->GetWidth(), 1);
        EXPECT_EQ(panel->GetHeight(), 1024);
        EXPECT_TRUE(panel->edtWidth->isEnabled());
        panel->Modes.btnAddSel->click();
        panel->edtWidth->SetInteger(17);
        panel->edtHeight->SetInteger(9);
        panel->cbFixed->setChecked(false);
        fixture.Palette->actSelEllipse->trigger();
        auto* next = static_cast<TfrmToolSel*>(fixture.Tools->Tool()->ToolForm());
        EXPECT_EQ(next->SelectionType(), stAdd);
        EXPECT_FALSE(next->GetFixedSelection());
        // The size boxes are usable only with the fixed size on, yet they keep their numbers while
        // disabled.
        EXPECT_FALSE(next->edtWidth->isEnabled());
        EXPECT_EQ(next->GetWidth(), 17);
        EXPECT_EQ(next->GetHeight(), 9);
    }
    // A number below the range goes to the first mode, while text that is no number gives the
    // default width of 32 and not the lower limit.
    ToolsFixture fixture("[FormToolSelection]\nSelectionType=-3\nWidth=abc\n");
    fixture.Palette->actSelRectangle->trigger();
    auto* panel = static_cast<TfrmToolSel*>(fixture.Tools->Tool()->ToolForm());
    EXPECT_EQ(panel->SelectionType(), stNew);
    EXPECT_EQ(panel->GetWidth(), 32);
}

} // namespace velto
