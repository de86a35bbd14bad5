/*
 * Checks the move tool from its rectangle arithmetic up to whole mouse gestures on an open canvas.
 * In most gesture tests a marquee drag makes the selection, the move action replaces the marquee
 * tool, and drags, keys or panel buttons then shift the floating pixels until a right click drops
 * them. The results are read from the selection, the frame and the keys of the history steps. The
 * step count is taken after the setup, so only keys added by the gesture under test are compared.
 */
#include "Tools/ToolMovePix.h"

#include "Model/GDIUtils.h"
#include "Platform/GPGraphics.h"
#include "SelectionToolsSupport.h"
#include "Tools/FormToolMovePix.h"
#include "Tools/FormToolSel.h"
#include "Tools/ToolSelRect.h"
#include "Workspace/AppContext.h"
#include "Workspace/InProcessDrag.h"
#include "Workspace/MarchingAnts.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velto {

using test::CanvasAt;
using test::MaskText;
using test::Mouse;
using test::RectText;
using test::Steps;
using test::ToolsFixture;

namespace {

// Every pixel differs: opaque, its position in red and green.
TGPBitmap Numbered(int W, int H)
{
    // Steps of 8 keep coordinates 0 to 31 within one byte, since 31 * 8 = 248. The tests that
    // compare single source pixels use frames of at most 20 x 16.
    TGPBitmap bitmap(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            bitmap.SetPixel(x, y, 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x40u);
    return bitmap;
}

// Callers cut the list with mid(steps), where steps is the count taken before the gesture, so the
// setup's own steps drop out.
QStringList StepKeys()
{
    QStringList keys;
    for (const THistoryStep& step : HistoryMngr->Steps())
        keys << step.Key;
    return keys;
}

class ToolMovePixTest : public ::testing::Test {
protected:
    TToolMovePix* SelectMove()
    {
        Fixture.Palette->actMove->trigger();
        return dynamic_cast<TToolMovePix*>(Fixture.Tools->Tool());
    }
    // Both corners are inclusive: {2, 2} to {5, 5} selects 4 x 4 pixels. The options are set
    // before the drag because they shape its result: without smoothing the mask has hard edges
    // that RectText can match, and without a fixed size the drag alone decides the extent.
    void SelectRect(const CanvasAt& Canvas, QPoint From, QPoint To)
    {
        Fixture.Palette->actSelRectangle->trigger();
        auto* marquee = dynamic_cast<TToolSelRect*>(Fixture.Tools->Tool());
        marquee->Panel()->Modes.Click(stNew);
        marquee->Panel()->cbAntiAlias->setChecked(false);
        marquee->Panel()->cbFixed->setChecked(false);
        Drag(Canvas, From, To);
    }
    // Sends a single move between press and release, so the tool must take the whole offset from
    // one event. The points are image pixels, which Canvas.At turns into control points.
    static void Drag(const CanvasAt& Canvas, QPoint From, QPoint To, Qt::KeyboardModifiers Keys = {},
                     Qt::MouseButton Button = Qt::LeftButton)
    {
        Mouse mouse(Canvas.Image());
        mouse.Enter(Canvas.At(From.x(), From.y()));
        mouse.Move(Canvas.At(From.x(), From.y()));
        mouse.Press(Canvas.At(From.x(), From.y()), Button, Keys);
        mouse.Move(Canvas.At(To.x(), To.y()), Keys);
        mouse.Release(Canvas.At(To.x(), To.y()), Keys);
    }
    static void RightClick(const CanvasAt& Canvas, QPoint At)
    {
        Drag(Canvas, At, At, {}, Qt::RightButton);
        ToolsFixture::FlushDeferred();
    }

    ToolsFixture Fixture;
};

} // namespace

// The start rectangle spans x 10 to 50 and y 10 to 30, and the side opposite the handle must stay
// put. A drag past it stops at size 1: NW by {100, 100} gives {49, 29, 1, 1}, still ending at (50,
// 30). With Shift a corner follows the horizontal drag and keeps the 2:1 shape: SE by {5, 99}
// makes the width 45, and 45 * 20 / 40 = 22.5 comes out as 22. Edge handles change one dimension
// even with Shift.
TEST(MoveRules, TheResizeTableForEveryHandle)
{
    const TGPRect old{10, 10, 40, 20};
    const struct {
        TDragDirection Handle;
        TPoint Drag;
        bool Shift;
        TGPRect Expected;
    } rows[] = {
        {ddNW, {100, 100}, false, {49, 29, 1, 1}}, {ddNW, {-10, 0}, true, {0, 5, 50, 25}},
        {ddNW, {-4, -6}, false, {6, 4, 44, 26}},   {ddN, {5, -4}, false, {10, 6, 40, 24}},
        {ddN, {5, -4}, true, {10, 6, 40, 24}},     {ddNE, {10, 99}, true, {10, 5, 50, 25}},
        {ddNE, {10, -4}, false, {10, 6, 50, 24}},  {ddNE, {-100, 100}, false, {10, 29, 1, 1}},
        {ddSW, {-6, 3}, false, {4, 10, 46, 23}},   {ddSW, {-6, 0}, true, {4, 10, 46, 23}},
        {ddS, {7, -30}, false, {10, 10, 40, 1}},   {ddS, {7, 5}, true, {10, 10, 40, 25}},
        {ddSE, {5, 5}, false, {10, 10, 45, 25}},   {ddSE, {5, 99}, true, {10, 10, 45, 22}},
        {ddW, {-3, 9}, false, {7, 10, 43, 20}},    {ddW, {-3, 9}, true, {7, 10, 43, 20}},
        {ddE, {8, 3}, true, {10, 10, 48, 20}},     {ddE, {-80, 3}, false, {10, 10, 1, 20}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.Handle) + (row.Shift ? " shift" : ""));
        EXPECT_EQ(ResizeRect(row.Handle, old, old, row.Drag, row.Shift), row.Expected);
    }
}

TEST(MoveRules, HandlesAlignmentsAndQuarterTurns)
{
    // Middles are rounded down: (10 + 31) / 2 = 20.5 becomes 20 and (20 + 41) / 2 = 30.5 becomes
    // 30.
    const std::array<TPoint, 8> handles = HandlePositions({10, 20}, {31, 41});
    EXPECT_EQ(handles[ddNW], (TPoint{10, 20}));
    EXPECT_EQ(handles[ddN], (TPoint{20, 20}));
    EXPECT_EQ(handles[ddNE], (TPoint{31, 20}));
    EXPECT_EQ(handles[ddSW], (TPoint{10, 41}));
    EXPECT_EQ(handles[ddS], (TPoint{20, 41}));
    EXPECT_EQ(handles[ddSE], (TPoint{31, 41}));
    EXPECT_EQ(handles[ddW], (TPoint{10, 30}));
    EXPECT_EQ(handles[ddE], (TPoint{31, 30}));
    // saCenterVert moves Y and saCenterHoriz moves X. In a 20 x 16 frame, right is 20 - 5 = 15,
    // bottom is 16 - 6 = 10, and the horizontal centre (20 - 5) / 2 = 7.5 is cut to 7.
    const TGPRect r{3, 4, 5, 6};
    EXPECT_EQ(AlignRect(r, saLeft, 20, 16), (TGPRect{0, 4, 5, 6}));
    EXPECT_EQ(AlignRect(r, saRight, 20, 16), (TGPRect{15, 4, 5, 6}));
    EXPECT_EQ(AlignRect(r, saTop, 20, 16), (TGPRect{3, 0, 5, 6}));
    EXPECT_EQ(AlignRect(r, saBottom, 20, 16), (TGPRect{3, 10, 5, 6}));
    EXPECT_EQ(AlignRect(r, saCenterVert, 20, 16), (TGPRect{3, 5, 5, 6}));
    EXPECT_EQ(AlignRect(r, saCenterHoriz, 20, 16), (TGPRect{7, 4, 5, 6}));
    EXPECT_EQ(AlignRect(r, saCenter, 20, 16), (TGPRect{7, 5, 5, 6}));
    // The turn swaps the sides about the centre (6, 5), so the corner of the 4 x 8 result is (6 -
    // 2, 5 - 4).
    EXPECT_EQ(TurnRect({2, 3, 8, 4}), (TGPRect{4, 1, 4, 8}));
    EXPECT_EQ(HandleCursor(ddNE, 12), -6);
    EXPECT_EQ(HandleCursor(ddNone, 12), 12);
}

// With nothing selected, the tool first selects the whole frame, and that is a history step of its
// own. The drag by (3, 2) pushes the right and bottom strips outside, so the mask runs from (3, 2)
// to the last pixel (15, 15).
TEST_F(ToolMovePixTest, ADragWithoutASelectionMovesTheWholeFrame)
{
    const TGPBitmap source = Numbered(16, 16);
    CanvasAt canvas(Fixture, source, 200);
    SelectMove();
    const int steps = Steps();
    Drag(canvas, {5, 5}, {8, 7});
    EXPECT_EQ(StepKeys().mid(steps), (QStringList{"actSelAll", "actMove"}));
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 3, 2, 15, 15));
    // What the Delete command leaves of a whole selection.
    TGPBitmap cut = source.Clone();
    TSelection all;
    all.SelectAll(16, 16);
    all.Delete(cut, 0x00FFFFFFu);
    // While the pixels float, the frame holds only what the cut left; the moved pixels stay in the
    // selection until the drop.
    EXPECT_TRUE(TGDIBitmap::IsEqual(canvas.Frame(), cut));
    RightClick(canvas, {9, 9});
    EXPECT_EQ(StepKeys().mid(steps), (QStringList{"actSelAll", "actMove", "msgDrop"}));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Pixel (3, 2) takes source (0, 0). The strips x < 3 and y < 2 keep the cut value
            // because no moved pixel reaches them.
            const uint32_t expected = x >= 3 && y >= 2 ? source.GetPixel(x - 3, y - 2) : cut.GetPixel(x, y);
            ASSERT_EQ(canvas.Frame().GetPixel(x, y), expected) << x << "," << y;
        }
    EXPECT_TRUE(dynamic_cast<TToolMovePix*>(Fixture.Tools->Tool())) << "the drop brings a move tool back";
}

TEST_F(ToolMovePixTest, AltCopiesAndThreeMovesAndADropRecordTwoSteps)
{
    const TGPBitmap source = Numbered(16, 16);
    // Zoomed far enough that the presses miss the handles.
    CanvasAt canvas(Fixture, source, 800);
    SelectRect(canvas, {2, 2}, {5, 5});
    SelectMove();
    const int steps = Steps();
    // Alt on the drag that lifts the pixels turns the cut into a copy. The next two drags do
    // without it because the pixels already float. Together the three shift by (2, 1) and share
    // the first one's step.
    Drag(canvas, {3, 3}, {4, 3}, Qt::AltModifier);
    Drag(canvas, {4, 4}, {5, 4});
    Drag(canvas, {5, 4}, {5, 5});
    EXPECT_EQ(StepKeys().mid(steps), QStringList{"actMove"});
    EXPECT_TRUE(TGDIBitmap::IsEqual(canvas.Frame(), source)) << "Alt leaves the pixels where they were";
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 4, 3, 7, 6));
    RightClick(canvas, {12, 12});
    EXPECT_EQ(StepKeys().mid(steps), (QStringList{"actMove", "msgDrop"}));
    EXPECT_EQ(canvas.Frame().GetPixel(4, 3), source.GetPixel(2, 2));
    EXPECT_EQ(canvas.Frame().GetPixel(2, 2), source.GetPixel(2, 2));
    EXPECT_EQ(canvas.Frame().GetPixel(7, 6), source.GetPixel(5, 5));

    // Undo goes back to the state the move recorded, then to before the move; redo
    // drops again.
    HistoryMngr->Undo();
    // The move's step holds the position after the first drag only, (1, 0) from the start, because
    // the later drags recorded nothing. Undoing the drop therefore does not lead back to (4, 3).
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 3, 2, 6, 5));
    EXPECT_TRUE(TGDIBitmap::IsEqual(canvas.Frame(), source));
    HistoryMngr->Undo();
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 2, 2, 5, 5));
    HistoryMngr->Redo();
    HistoryMngr->Redo();
    EXPECT_EQ(canvas.Frame().GetPixel(4, 3), source.GetPixel(2, 2));
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 4, 3, 7, 6));
}

TEST_F(ToolMovePixTest, ShiftArrowNudgesOnlyFromTheCanvasOfTheActiveMainWindow)
{
    CanvasAt canvas(Fixture, Numbered(16, 16), 100);
    SelectRect(canvas, {4, 4}, {7, 7});
    SelectMove();
    QWidget* main = Fixture.Workspace.Main.Form();
    main->activateWindow();
    // Activation is asynchronous, and a key sent before it completes would be ignored by the very
    // rule this test checks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    canvas.Window->FocusImage();
    const int steps = Steps();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 3, 4, 6, 7));
    EXPECT_EQ(StepKeys().mid(steps), QStringList{"actMove"});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 3, 5, 6, 8));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 3, 5, 6, 8)) << "an arrow without Shift";

    // The edit sits inside the same main window, so that window stays active and only the focus
    // has changed.
    auto* edit = new QLineEdit(Fixture.Workspace.Main.ToolProperties());
    edit->show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 3, 5, 6, 8)) << "the line edit keeps its keys";

    // A second top-level window takes the activation away, which tests the other half of the rule.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(16, 16, 3, 5, 6, 8)) << "the main window is not active";
    EXPECT_EQ(StepKeys().mid(steps), QStringList{"actMove"});
    delete edit;
}

TEST_F(ToolMovePixTest, AlignmentsFlipsAndTurnsGiveExactRectanglesAndPixels)
{
    const TGPBitmap source = Numbered(20, 16);
    CanvasAt canvas(Fixture, source, 100);
    SelectRect(canvas, {2, 3}, {7, 5});
    TToolMovePix* move = SelectMove();
    TSelection& selection = canvas.Selection();
    const int steps = Steps();
    move->Panel()->btnRight->click();
    EXPECT_EQ(selection.FSelRect, (TGPRect{14, 3, 6, 3}));
    EXPECT_EQ(MaskText(selection), RectText(20, 16, 14, 3, 19, 5));
    // Centring gives (20 - 6) / 2 = 7 and (16 - 3) / 2 = 6.5, cut to 6. The bottom alignment then
    // changes only Y, to 16 - 3 = 13.
    move->Panel()->btnCenter->click();
    EXPECT_EQ(selection.FSelRect, (TGPRect{7, 6, 6, 3}));
    move->Panel()->btnBottom->click();
    EXPECT_EQ(selection.FSelRect, (TGPRect{7, 13, 6, 3}));
    EXPECT_EQ(StepKeys().mid(steps), QStringList{"actMove"});

    move->FlipHorizontal();
    EXPECT_EQ(selection.FSel.GetPixel(0, 0), source.GetPixel(7, 3));
    move->FlipVertical();
    EXPECT_EQ(selection.FSel.GetPixel(0, 0), source.GetPixel(7, 5));
    move->Rotate180();
    EXPECT_EQ(selection.FSel.GetPixel(0, 0), source.GetPixel(2, 3));
    // The centre is kept with each half side cut down: 7 + 3 - 1 = 9 and 13 + 1 - 3 = 11. The new
    // rectangle covers rows 11 to 16, one past the frame, so the mask is clipped while the
    // rectangle and the floating pixels stay complete.
    move->RotateRight();
    EXPECT_EQ(selection.FSelRect, (TGPRect{9, 11, 3, 6}));
    EXPECT_EQ(MaskText(selection), RectText(20, 16, 9, 11, 11, 15)) << "clipped at the bottom edge";
    // Turned clockwise: the old bottom-left comes to the top-left.
    EXPECT_EQ(selection.FSel.GetPixel(0, 0), source.GetPixel(2, 5));
    // Turning back gives 9 + 1 - 3 = 7 and 11 + 3 - 1 = 13, exactly the rectangle from before the
    // turn.
    move->RotateLeft();
    EXPECT_EQ(selection.FSelRect, (TGPRect{7, 13, 6, 3}));
    EXPECT_EQ(selection.FSel.GetPixel(0, 0), source.GetPixel(2, 3));
    EXPECT_EQ(StepKeys().mid(steps), QStringList{"actMove"});

    move->FitToScreen();
    EXPECT_EQ(selection.FSelRect, (TGPRect{0, 0, 20, 16}));
    EXPECT_EQ(MaskText(selection), RectText(20, 16, 0, 0, 19, 15));
    // The size returns to the 6 x 3 of the lifted pixels, but the corner stays at (0, 0) instead
    // of going back to (7, 13).
    move->OriginalSize();
    EXPECT_EQ(selection.FSelRect, (TGPRect{0, 0, 6, 3}));
    EXPECT_EQ(MaskText(selection), RectText(20, 16, 0, 0, 5, 2));
    EXPECT_EQ(StepKeys().mid(steps), QStringList{"actMove"});
}

TEST_F(ToolMovePixTest, TheHandlesResizeShowTheirCursorsAndInvertExactly)
{
    CanvasAt canvas(Fixture, Numbered(40, 30), 400);
    SelectRect(canvas, {2, 2}, {9, 5});
    TToolMovePix* move = SelectMove();
    move->Panel()->cbTransform->setChecked(true);
    // The SE handle sits on the exclusive corner (10, 6) of the selection.
    const QPoint se = canvas.At(10, 6) - QPoint(2, 2);
    Mouse mouse(canvas.Image());
    mouse.Enter(se);
    mouse.Move(se);
    EXPECT_EQ(canvas.Image()->cursor().shape(), Qt::SizeFDiagCursor);
    mouse.Move(canvas.At(6, 2) - QPoint(2, 2));
    EXPECT_EQ(canvas.Image()->cursor().shape(), Qt::SizeVerCursor);
    mouse.Move(canvas.At(10, 2) - QPoint(2, 2));
    EXPECT_EQ(canvas.Image()->cursor().shape(), Qt::SizeBDiagCursor);
    mouse.Move(canvas.At(2, 4) - QPoint(2, 2));
    EXPECT_EQ(canvas.Image()->cursor().shape(), Qt::SizeHorCursor);
    mouse.Move(canvas.At(5, 4));
    EXPECT_NE(canvas.Image()->cursor().shape(), Qt::SizeHorCursor);

    mouse.Move(se);
    mouse.Press(se);
    // At 4 points per pixel, (8, 4) points are (2, 1) pixels, so 8 x 4 grows to 10 x 5 while the
    // NW corner stays.
    mouse.Move(se + QPoint(8, 4));
    mouse.Release(se + QPoint(8, 4));
    EXPECT_EQ(canvas.Selection().FSelRect, (TGPRect{2, 2, 10, 5}));
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(40, 30, 2, 2, 11, 6));

    TGPBitmap buffer(200, 150);
    buffer.Fill(0xFF102030u);
    const TGPBitmap before = buffer.Clone();
    {
        TGPGraphics graphics(buffer);
        move->PaintFinished(graphics);
    }
    // Each handle inverts its square of radius 5 about its point: its outer edge is
    // inverted, the pixel beyond it is not.
    const TPoint outward[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}};
    for (size_t i = 0; i < move->Points.size(); ++i) {
        SCOPED_TRACE(i);
        const TPoint pt = move->Points[i].pt;
        const TPoint d = outward[i];
        EXPECT_EQ(buffer.GetPixel(pt.X + 5 * d.X, pt.Y + 5 * d.Y), 0xFFEFDFCFu);
        EXPECT_EQ(buffer.GetPixel(pt.X + 6 * d.X, pt.Y + 6 * d.Y), 0xFF102030u);
    }
    EXPECT_EQ(move->Points[ddNW].pt, (TPoint{8, 8}));
    EXPECT_EQ(move->Points[ddSE].pt, (TPoint{48, 28}));
    {
        TGPGraphics graphics(buffer);
        move->PaintFinished(graphics);
    }
    EXPECT_TRUE(TGDIBitmap::IsEqual(buffer, before)) << "drawing twice restores";
}

// Follows one press across the edge of the source canvas, where the move turns into an in-process
// drag, to a release over another canvas or outside the main window. Both endings must leave the
// source selection in the same state here.
TEST_F(ToolMovePixTest, ADragOutOfTheCanvasCarriesThePixelsToTheDropUnderThePointer)
{
    QWidget* main = Fixture.Workspace.Main.Form();
    main->resize(1000, 700);
    const QStringList& drops = Fixture.Workspace.Drag.Calls;
    for (const bool onTarget : {true, false}) {
        SCOPED_TRACE(onTarget ? "dropped on the other canvas" : "ended over nothing");
        Fixture.Workspace.Drag.Calls.clear();
        CanvasAt other(Fixture, Numbered(16, 16), 100);
        // Opened last, so it is the selected window the tools act on. Its frame is larger than the
        // subwindow, so frame pixels lie beyond the control's edge.
        CanvasAt source(Fixture, Numbered(256, 256), 100);
        source.Window->SubWindow()->setGeometry(0, 0, 260, 240);
        other.Window->SubWindow()->setGeometry(600, 0, 320, 280);
        // The new geometry must be in effect before points are mapped through global coordinates.
        QApplication::processEvents();
        QWidget* image = source.Image();
        QWidget* control = source.Window->imgCanvas;
        // A control point of the source image at a global position.
        const auto local = [&](QPoint Global) { return image->mapFromGlobal(Global); };
        // Just past the canvas control's right edge, still over the frame's extent.
        const QPoint past = local(control->mapToGlobal(QPoint(control->width() + 3, 20)));
        ASSERT_LT(past.x() + source.Scroll().x(), 220) << "the point past the edge lies over the frame";
        SelectRect(source, {10, 10}, {29, 29});
        SelectMove();
        const int steps = Steps();
        const QPoint press = source.At(20, 20);
        Mouse mouse(image);
        mouse.Enter(press);
        mouse.Move(press);
        mouse.Press(press);
        // The pixels follow the pointer to the last point inside the canvas.
        const QPoint edge = source.At(24, 23);
        mouse.Move(edge);
        mouse.Move(past);
        ASSERT_TRUE(TInProcessDrag::Active()) << "the drag starts once the pointer leaves the canvas";
        EXPECT_EQ(TInProcessDrag::Source(), control);
        EXPECT_TRUE(drops.isEmpty()) << "nothing is dropped while the button is held";
        // The gesture ended at the edge: its step is recorded and the mask follows.
        EXPECT_EQ(StepKeys().mid(steps), QStringList{"actMove"});
        const int dx = 4, dy = 3;
        const std::string moved = RectText(256, 256, 10 + dx, 10 + dy, 29 + dx, 29 + dy);
        EXPECT_EQ(MaskText(source.Selection()), moved);
        // The mouse helper keeps sending events to the source image, as a grabbed pointer would,
        // so both targets are converted to that image's coordinates.
        const QPoint end = onTarget ? local(other.Image()->mapToGlobal(other.Image()->rect().center()))
                                    : local(main->mapToGlobal(QPoint(-400, -400)));
        mouse.Move(end);
        mouse.Release(end);
        EXPECT_FALSE(TInProcessDrag::Active());
        if (onTarget) {
            EXPECT_EQ(drops, QStringList{"SelectionToSelection 0 0"});
        } else {
            EXPECT_TRUE(drops.isEmpty());
        }
        // With the fake drag manager nothing takes the pixels: they float where the drag
        // left them and the mask is rebuilt there. (A drop selects its target window.)
        WinMngr->Select(source.Window);
        EXPECT_TRUE(source.Selection().HasSelection());
        EXPECT_EQ(MaskText(source.Selection()), moved);
        EXPECT_EQ(source.Selection().FSelRect, (TGPRect{10 + dx, 10 + dy, 20, 20}));
        EXPECT_EQ(StepKeys().mid(steps), QStringList{"actMove"}) << "the release records nothing more";
        source.Window->close();
        other.Window->close();
        ToolsFixture::FlushDeferred();
    }
}

// Builds its own fixture because the settings text has to be in place before the tool's panel
// reads it.
TEST(FormToolMovePixSetting, TheHandlesOptionRoundTrips)
{
    ToolsFixture fixture("[FormToolMovePix]\nShowTransform=0\n");
    CanvasAt canvas(fixture, Numbered(16, 16), 800);
    fixture.Palette->actSelRectangle->trigger();
    auto* marquee = dynamic_cast<TToolSelRect*>(fixture.Tools->Tool());
    marquee->Panel()->Modes.Click(stNew);
    marquee->Panel()->cbAntiAlias->setChecked(false);
    Mouse mouse(canvas.Image());
    mouse.Enter(canvas.At(2, 2));
    mouse.Drag(canvas.At(2, 2), canvas.At(9, 9));
    fixture.Palette->actMove->trigger();
    auto* move = dynamic_cast<TToolMovePix*>(fixture.Tools->Tool());
    ASSERT_NE(move, nullptr);
    EXPECT_FALSE(move->Panel()->cbTransform->isChecked());
    // Without the handles the painter leaves the canvas as it is.
    TGPBitmap buffer(200, 200);
    buffer.Fill(0xFF336699u);
    const TGPBitmap before = buffer.Clone();
    {
        TGPGraphics graphics(buffer);
        move->PaintFinished(graphics);
    }
    EXPECT_TRUE(TGDIBitmap::IsEqual(buffer, before));
    move->Panel()->cbTransform->setChecked(true);
    {
        TGPGraphics graphics(buffer);
        move->PaintFinished(graphics);
    }
    EXPECT_FALSE(TGDIBitmap::IsEqual(buffer, before)) << "checked, the handles show";
    // The next move tool reads what this one stored.
    fixture.Palette->actSelRectangle->trigger();
    fixture.Palette->actMove->trigger();
    // Fetched again because the earlier pointer belongs to the tool that the switch replaced.
    move = dynamic_cast<TToolMovePix*>(fixture.Tools->Tool());
    EXPECT_TRUE(move->Panel()->cbTransform->isChecked());
    move->Panel()->cbTransform->setChecked(false);
    fixture.Palette->actSelRectangle->trigger();
    fixture.Palette->actMove->trigger();
    EXPECT_FALSE(dynamic_cast<TToolMovePix*>(fixture.Tools->Tool())->Panel()->cbTransform->isChecked());
}

TEST_F(ToolMovePixTest, ResetAfterAnUndoBindsTheSelectedWindow)
{
    CanvasAt first(Fixture, Numbered(16, 16), 100);
    SelectRect(first, {2, 2}, {5, 5});
    TToolMovePix* move = SelectMove();
    Drag(first, {3, 3}, {6, 6});
    HistoryMngr->Undo();
    // Undo changes the selection without a drag, so the tool has to take its rectangle from the
    // selection again.
    move->Reset();
    EXPECT_EQ(move->FRect, first.Selection().FBRect);
    EXPECT_TRUE(bool(first.Window->imgCanvas->Image()->OnPaintFinished));

    // The newly opened window becomes the selected one. Reset must clear the first canvas's
    // callback as well as set the second's, or both canvases would keep calling the tool's
    // painter.
    CanvasAt second(Fixture, Numbered(16, 16), 100);
    move->Reset();
    EXPECT_TRUE(bool(second.Window->imgCanvas->Image()->OnPaintFinished));
    EXPECT_FALSE(bool(first.Window->imgCanvas->Image()->OnPaintFinished));
}

} // namespace velto
