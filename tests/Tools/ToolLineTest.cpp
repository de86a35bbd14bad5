/*
 * Draws lines and curves with simulated mouse input and checks the resulting pixels, selection
 * mask and history steps. The fixture fixes the colours and turns antialiasing off, so line tests
 * can predict exact pixels; tests that need smooth edges turn it on themselves. Line and curve
 * panels share one settings section, so values set for one tool turn up in the other. A line is
 * finished by one drag, whereas a curve gathers points over several clicks and is committed by the
 * right button.
 */
#include "Tools/ToolLine.h"

#include "Model/Selection.h"
#include "Model/VTPalette.h"
#include "Services/Core/Settings.h"
#include "ShapeTestSupport.h"
#include "Tools/FormToolLine.h"
#include "Tools/ToolCurve.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

using namespace test;

namespace {

// Colours are written as alpha, red, green, blue from the highest byte down. Red and Blue each
// differ from White and from each other, so a pixel tells which of the two colours drew it.
constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Blue = 0xFF0000FFu;

// The pointer is moved to the spot before the press, so the tool sees the new position as a hover
// first, as it would with a real mouse between two curve points.
void Click(Mouse& Pointer, QPoint At, Qt::MouseButton Button = Qt::LeftButton)
{
    Pointer.Move(At);
    Pointer.Press(At, Button);
    Pointer.Release(At);
}

class ToolLineTest : public ::testing::Test {
protected:
    // Fixture is a member and so is complete before this body runs; the colour manager and the
    // settings used here are reached through global pointers.
    ToolLineTest()
    {
        ColorMngr->SetFGColor(Red);
        ColorMngr->SetBGColor(Blue);
        Setting->Antialiasing = false;
    }
    // Triggering the action goes through the same path as the palette button. The cast gives null
    // when another tool is current, which callers check where it matters.
    TToolLine* SelectLine()
    {
        Fixture.Palette->actLine->trigger();
        return dynamic_cast<TToolLine*>(Fixture.Tools->Tool());
    }
    TToolCurve* SelectCurve()
    {
        Fixture.Palette->actCurve->trigger();
        return dynamic_cast<TToolCurve*>(Fixture.Tools->Tool());
    }

    ToolsFixture Fixture;
};

} // namespace

TEST_F(ToolLineTest, TheLeftButtonDrawsInTheForegroundAndTheRightInTheBackground)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(32, 24, White));
    TToolLine* line = SelectLine();
    ASSERT_NE(line, nullptr);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    // The count is taken after the tool is chosen and the pointer has entered, so only the drag
    // can account for the difference.
    const int steps = Steps();
    mouse.Drag({2, 5}, {29, 5});
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(HistoryMngr->GetCount(), steps + 1);
    EXPECT_EQ(FrameOf(window).GetPixel(2, 5), Red);
    // Column 28 is tested, not 29, because an aliased line of width 1 leaves out its end pixel.
    EXPECT_EQ(FrameOf(window).GetPixel(28, 5), Red);
    // The line is flat, so a painted pixel outside row 5 would mean a wrong width or smoothing.
    EXPECT_EQ(Count(FrameOf(window), [](int, int y, uint32_t p) { return p != White && y != 5; }), 0);
    mouse.Drag({2, 15}, {29, 15}, Qt::RightButton);
    EXPECT_EQ(FrameOf(window).GetPixel(15, 15), Blue);
}

TEST_F(ToolLineTest, ShiftSnapsTheLineToTheNearestEighthOfATurn)
{
    // From (10, 10): the larger extent wins, then a line within a third of an axis
    // lies on it.
    const struct {
        QPoint To;
        // Worked from (10, 10): (30, 12) has extents 20 and 2, and 2 is under a third of 20, so y
        // returns to 10. (27, 25) has 17 and 15, so both become 17. (2, 14) has -8 and 4; 4 is
        // more than a third of 8, so the line is diagonal and y becomes 10 + 8 = 18.
        QPoint Snapped;
    } cases[] = {{{30, 12}, {30, 10}}, {{12, 30}, {10, 30}}, {{27, 25}, {27, 27}}, {{2, 14}, {2, 18}}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.To.x() * 100 + row.To.y());
        TfrmCanvas* window = OpenBitmap(Fixture, Plain(32, 32, White));
        SelectLine();
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        mouse.Drag({10, 10}, row.To, Qt::LeftButton, Qt::ShiftModifier);
        // The midpoint tells the two lines apart: for (30, 12) the snapped line passes (20, 10)
        // and the plain one would pass (20, 11).
        const QPoint middle = (QPoint(10, 10) + row.Snapped) / 2;
        const QPoint unsnapped = (QPoint(10, 10) + row.To) / 2;
        EXPECT_EQ(FrameOf(window).GetPixel(middle.x(), middle.y()), Red);
        EXPECT_EQ(FrameOf(window).GetPixel(unsnapped.x(), unsnapped.y()), unsnapped == middle ? Red : White);
        // An aliased line of width 1 paints one pixel per step, the end's own excepted.
        const int steps = std::max(std::abs(row.Snapped.x() - 10), std::abs(row.Snapped.y() - 10));
        EXPECT_EQ(Count(FrameOf(window), [](int, int, uint32_t p) { return p != White; }), steps);
        window->SetModified(false);
        window->close();
    }
}

TEST_F(ToolLineTest, TheStylesAndCapsOfThePanelReachTheLine)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(64, 40, White));
    TToolLine* line = SelectLine();
    // The panel is set before the drag, since the drag draws with the values the panel holds.
    line->Panel()->cmbStyle->setCurrentIndex(TfrmToolLine::dsDashDot);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({4, 5}, {60, 5});
    // Dash 3, gap 1, dot 1, gap 1: a period of 6 pixels from the start.
    for (int x = 4; x < 58; ++x)
        EXPECT_EQ(FrameOf(window).GetPixel(x, 5) == Red,
                  ((x - 4) % 6) == 0 || ((x - 4) % 6) == 1 || ((x - 4) % 6) == 2 || ((x - 4) % 6) == 4)
            << x;
    line->Panel()->cmbStyle->setCurrentIndex(TfrmToolLine::dsSolid);
    // At width 5 the line on row 25 covers rows 23 to 27. Row 22 is just outside it, which is why
    // that row separates the arrow at x = 48 from the plain line at x = 40.
    line->Panel()->barWidth->SetPosition(5);
    line->Panel()->cmbEnd->setCurrentIndex(6);
    mouse.Drag({4, 25}, {50, 25});
    EXPECT_EQ(FrameOf(window).GetPixel(53, 25), Red) << "the arrow's tip lies beyond the end";
    EXPECT_EQ(FrameOf(window).GetPixel(2, 25), White) << "the start stays flat";
    EXPECT_EQ(FrameOf(window).GetPixel(48, 22), Red) << "the arrow is wider than the line";
    EXPECT_EQ(FrameOf(window).GetPixel(40, 22), White);
}

TEST_F(ToolLineTest, ThePanelsSectionRoundTripsAndReadsBadIndexesAsTheFirstEntry)
{
    {
        // The reference lives in its own block because choosing the curve tool replaces the line
        // tool and its panel; it must not be used after that.
        TfrmToolLine& panel = *SelectLine()->Panel();
        EXPECT_EQ(panel.cmbStyle->count(), 5);
        EXPECT_EQ(panel.cmbStart->count(), 7);
        panel.barWidth->SetPosition(9);
        panel.cmbStart->setCurrentIndex(4);
        panel.cmbEnd->setCurrentIndex(6);
        panel.cmbStyle->setCurrentIndex(2);
    }
    // The curve's panel is a different object, so finding 9, entries 4 and 6 and the dotted style
    // here shows that they went through the stored section.
    TfrmToolLine& again = *SelectCurve()->Panel();
    EXPECT_EQ(again.GetLineWidth(), 9);
    EXPECT_EQ(again.GetStartCap(), TLineCap::LineCapRoundAnchor);
    EXPECT_EQ(again.GetEndCap(), TLineCap::LineCapArrowAnchor);
    EXPECT_EQ(again.GetDashStyle(), TfrmToolLine::dsDot);
    // Zoom becomes current first, so neither a line nor a curve tool is active while the bad
    // values are stored, and the next SelectLine has to load them.
    Fixture.Palette->actZoom->trigger();
    {
        TFrmToolLineSetting stored;
        stored.LineWidth.Set(1000);
        // The cap lists have seven entries, 0 to 6, so 7 is the first index past the end and -1
        // lies just before the start. Bad indexes fall back to entry 0, whereas the width is
        // clamped to its limit of 100.
        stored.StartCap.Set(7);
        stored.EndCap.Set(-1);
        stored.DashStyle.Set(99);
        stored.Save();
    }
    TfrmToolLine& clamped = *SelectLine()->Panel();
    EXPECT_EQ(clamped.GetLineWidth(), 100);
    EXPECT_EQ(clamped.GetStartCap(), TLineCap::LineCapFlat);
    EXPECT_EQ(clamped.GetEndCap(), TLineCap::LineCapFlat);
    EXPECT_EQ(clamped.GetDashStyle(), TfrmToolLine::dsSolid);
    EXPECT_EQ(TfrmToolLine::CapOfEntry(3), TLineCap::LineCapSquareAnchor);
    // The mapping guards itself as well: an index without an entry gives the flat cap.
    EXPECT_EQ(TfrmToolLine::CapOfEntry(99), TLineCap::LineCapFlat);
}

TEST_F(ToolLineTest, TheLineEntersTheQuickMaskInItsOwnColour)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(32, 24, White));
    // In quick mask mode strokes go to the selection's mask instead of the image. White selects
    // and black deselects, so the second line removes the pixel where it crosses the first, at
    // (10, 5).
    window->SetQuickMaskMode(true);
    TSelection& selection = *window->GetImage()->FSelection;
    SelectLine();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    ColorMngr->SetFGColor(0xFFFFFFFFu);
    mouse.Drag({2, 5}, {29, 5});
    EXPECT_EQ(selection.FMask.GetPixel(10, 5), White);
    ColorMngr->SetFGColor(0xFF000000u);
    mouse.Drag({10, 1}, {10, 20});
    // Alpha is masked off because only the colour part tells whether the pixel is selected.
    EXPECT_EQ(selection.FMask.GetPixel(10, 5) & 0xFFFFFFu, 0u) << "a black line deselects";
    EXPECT_EQ(selection.FMask.GetPixel(12, 5), White);
    // The image itself must come through both strokes unchanged.
    EXPECT_EQ(Differences(FrameOf(window), Plain(32, 24, White)), "");
    window->SetQuickMaskMode(false);
}

TEST_F(ToolLineTest, ACurveOfTwoClicksAndARightClickRunsThroughAllThree)
{
    Setting->Antialiasing = true;
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(40, 32, White));
    TToolCurve* curve = SelectCurve();
    ASSERT_NE(curve, nullptr);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    const int steps = Steps();
    // Left clicks only add points; the right click adds the last one and commits. The three clicks
    // therefore make a single history step.
    Click(mouse, {3, 25});
    Click(mouse, {18, 4});
    EXPECT_TRUE(curve->InProgress());
    Click(mouse, {36, 26}, Qt::RightButton);
    EXPECT_FALSE(curve->InProgress());
    // Each point's pixel is painted; the ends, where the flat ends stop, by half.
    for (const QPoint at : {QPoint(3, 25), QPoint(18, 4), QPoint(36, 26)})
        EXPECT_LE(Channel(FrameOf(window).GetPixel(at.x(), at.y()), 0), 0x90) << at.x() << "," << at.y();
    EXPECT_EQ(Steps(), steps + 1);
    // The point lies between the curve's top at y = 4 and the straight line joining its ends near
    // y = 25, so a filled shape would colour it.
    EXPECT_EQ(FrameOf(window).GetPixel(18, 20), White) << "a curve, not a filled shape";

    // The right button ends a curve but draws it in the foreground colour too.
    Click(mouse, {3, 29});
    Click(mouse, {36, 29}, Qt::RightButton);
    EXPECT_EQ(FrameOf(window).GetPixel(20, 29), Red) << "two points: a straight curve";
    EXPECT_EQ(FrameOf(window).GetPixel(20, 28), White);
    EXPECT_EQ(Steps(), steps + 2);

    // A right click first commits nothing; the next click starts afresh.
    Click(mouse, {5, 5}, Qt::RightButton);
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_EQ(FrameOf(window).GetPixel(5, 5), White);
}

TEST_F(ToolLineTest, EscapeDiscardsTheCurveBetweenClicks)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(32, 32, White));
    TToolCurve* curve = SelectCurve();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    Click(mouse, {3, 3});
    Click(mouse, {20, 20});
    QTest::keyPress(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    // The clock is advanced while Escape is still held, so that code which looks at the key on a
    // timer gets its chance to see it down.
    TTimer::AdvanceClock(100);
    QTest::keyRelease(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    EXPECT_FALSE(curve->InProgress());
    // The idle state keeps one entry in the list, so the test for a running curve is InProgress
    // and not an empty list.
    EXPECT_EQ(curve->GetPoints().size(), 1u);
    // Had the two earlier points survived, this click would have finished a curve through them.
    // With nothing pending it draws nothing.
    Click(mouse, {28, 5}, Qt::RightButton);
    EXPECT_EQ(Differences(FrameOf(window), Plain(32, 32, White)), "");
}

TEST_F(ToolLineTest, CurvesAndLinesOnAnEightBitFrameUndoAndRedoExactly)
{
    Setting->Antialiasing = true;
    for (QAction* action : {Fixture.Palette->actCurve, Fixture.Palette->actLine}) {
        SCOPED_TRACE(action->objectName().toStdString());
        auto document = std::make_unique<TVTIcon>();
        document->AddNewImage(24, 24, bc8Bits);
        // The raw pointer is taken before the document is moved into the window; the frame stays
        // alive with the document until the window is closed at the end of the pass.
        TVTImage* frame = document->Selected();
        frame->FBitmap.Fill(frame->FPalette->GetPalette(0) | 0xFF000000u);
        TfrmCanvas* window = Fixture.Open(std::move(document));
        window->Zoom().SetZoom(100);
        // The opened state is recorded first so that undoing the stroke has a state to return to.
        // The step count is read after this entry.
        HistoryMngr->AddToHistory("frmMain", "actOpen", htImage);
        const TGPBitmap before = FrameOf(window).Clone();
        ColorMngr->SetFGColor(0xFF19A4E3u);
        action->trigger();
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        const int steps = Steps();
        if (action == Fixture.Palette->actLine) {
            mouse.Drag({2, 3}, {20, 17});
        } else {
            Click(mouse, {2, 3});
            Click(mouse, {12, 20});
            Click(mouse, {21, 4}, Qt::RightButton);
        }
        EXPECT_EQ(Steps(), steps + 1);
        const TGPBitmap after = FrameOf(window).Clone();
        ASSERT_NE(Differences(after, before), "");
        std::vector<uint32_t> palette;
        // The palette is read after the stroke, so pixels are held against the entries the frame
        // ends up with. Antialiasing makes blended colours, and this shows that none of them
        // stayed outside the palette. Alpha is forced on both sides to compare colour alone.
        for (int i = 0; i < frame->FPalette->Count(); ++i)
            palette.push_back(frame->FPalette->GetPalette(i) | 0xFF000000u);
        EXPECT_EQ(Count(after,
                        [&](int, int, uint32_t p) {
                            return std::find(palette.begin(), palette.end(), p | 0xFF000000u) == palette.end();
                        }),
                  0);
        HistoryMngr->Undo();
        EXPECT_EQ(Differences(FrameOf(window), before), "");
        // Undo and redo are compared with full copies of the frame, so a palette or rounding
        // change along the way would show as a difference.
        HistoryMngr->Redo();
        EXPECT_EQ(Differences(FrameOf(window), after), "");
        window->SetModified(false);
        window->close();
    }
}

} // namespace velto
