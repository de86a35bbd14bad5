/*
 * Checks the polygon tool from its first click to the undo history. Simulated clicks add vertices,
 * and a right click or a double click ends the shape; until then the frame stays untouched and
 * only the composed view shows the outline. Finished shapes are compared either with the same
 * polygon drawn directly by the graphics layer or, for fills, with independent geometry that
 * decides which pixels lie inside. Colours and antialiasing are shared global settings, so the
 * fixture sets them before a test body runs.
 */
#include "Tools/ToolCustomShape.h"

#include "Model/Selection.h"
#include "Model/VTPalette.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/Settings.h"
#include "ShapeTestSupport.h"
#include "Tools/FormToolRect.h"
#include "Workspace/ColorManager.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velto {

using namespace test;

namespace {

// Colours are 0xAARRGGBB with full alpha, so they can be compared directly with GetPixel results.
constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Blue = 0xFF0000FFu;

// Moves first, so the tool sees the pointer arrive at the point before the button goes down, as
// with a real mouse.
void Click(Mouse& Pointer, QPoint At, Qt::MouseButton Button = Qt::LeftButton)
{
    Pointer.Move(At);
    Pointer.Press(At, Button);
    Pointer.Release(At);
}

// Qt's second press of a double click: the double-click event, then the release.
void DoubleClick(QWidget* Target, Mouse& Pointer, QPoint At)
{
    // The first click of the pair is complete in itself and places the vertex; the events below
    // must end the shape without adding another at the same point.
    Click(Pointer, At);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, At, Target->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(Target, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, At, Target->mapToGlobal(At), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(Target, &release);
}

// Whether a point lies inside the polygon by the even-odd rule.
bool EvenOdd(const std::vector<QPointF>& Polygon, double X, double Y)
{
    // Counts the edges crossed by a ray going right from the point; an odd count means inside.
    // Starting j at the last vertex includes the closing edge. An empty polygon returns false, as
    // the loop never runs.
    bool inside = false;
    for (size_t i = 0, j = Polygon.size() - 1; i < Polygon.size(); j = i++) {
        const QPointF& a = Polygon[i];
        const QPointF& b = Polygon[j];
        // Comparing one end with > and the other the same way counts a shared vertex once and
        // skips horizontal edges, so the division by b.y() - a.y() never meets zero.
        if ((a.y() > Y) != (b.y() > Y) && X < (b.x() - a.x()) * (Y - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

// The distance from a point to the nearest edge of the polygon.
double EdgeDistance(const std::vector<QPointF>& Polygon, double X, double Y)
{
    // Neighbouring vertices must differ, because the squared edge length is a divisor below.
    // Callers use the distance to leave out pixels whose colour depends on how the rasteriser
    // treats borders.
    double best = 1e9;
    for (size_t i = 0, j = Polygon.size() - 1; i < Polygon.size(); j = i++) {
        const QPointF a = Polygon[j], b = Polygon[i];
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        // The clamp keeps the nearest point on the edge itself and not on its endless line. For an
        // edge from (0, 0) to (10, 0) and the point (12, 3), t falls from 1.2 to 1 and the
        // distance is hypot(2, 3), about 3.6.
        const double t = std::clamp(((X - a.x()) * dx + (Y - a.y()) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(X - (a.x() + t * dx), Y - (a.y() + t * dy)));
    }
    return best;
}

// Gives outline and fill different colours, so a test can tell them apart, and turns antialiasing
// off so that edges have no blended pixels. A test that needs other settings changes them in its
// body.
class ToolCustomShapeTest : public ::testing::Test {
protected:
    ToolCustomShapeTest()
    {
        ColorMngr->SetFGColor(Red);
        ColorMngr->SetBGColor(Blue);
        Setting->Antialiasing = false;
    }
    TToolCustomShape* SelectShape()
    {
        Fixture.Palette->actCustom->trigger();
        return dynamic_cast<TToolCustomShape*>(Fixture.Tools->Tool());
    }
    // The polygon drawn by the raster layer itself, as the tool's panel would draw it.
    static TGPBitmap Model(const TGPBitmap& Start, const std::vector<QPoint>& Vertices)
    {
        // Works on a clone, so the caller's start image stays usable for further comparisons.
        TGPBitmap result = Start.Clone();
        std::vector<TGPPointF> points;
        for (const QPoint& vertex : Vertices)
            points.push_back({float(vertex.x()), float(vertex.y())});
        TGPGraphicsPath path;
        path.AddPolygon(points);
        TGPGraphics graphics(result);
        // Fill comes before outline: in the other order the fill would paint over the inner part
        // of the red line.
        graphics.FillPath(TGPSolidBrush(Blue), path);
        graphics.DrawPath(TGPPen(Red, 1), path);
        return result;
    }

    ToolsFixture Fixture;
};

} // namespace

TEST_F(ToolCustomShapeTest, ThreeClicksAndARightClickGiveAQuadrilateralEndingThere)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(24, 24, White));
    TToolCustomShape* tool = SelectShape();
    ASSERT_NE(tool, nullptr);
    // isHidden asks whether the control itself was hidden. A check for not visible would also pass
    // merely because its window is not shown.
    EXPECT_TRUE(tool->Panel()->edtRadius->isHidden());
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    const int steps = Steps();
    Click(mouse, {3, 3});
    Click(mouse, {20, 4});
    Click(mouse, {18, 20});
    EXPECT_TRUE(tool->InProgress());
    EXPECT_EQ(Differences(FrameOf(window), Plain(24, 24, White)), "") << "nothing lands before the end";
    // Moves without a press, so no vertex is added. The red pixel must appear in the composed
    // view, while the frame checked above is still white.
    mouse.Move({10, 14});
    EXPECT_EQ(window->imgCanvas->Image()->ComposedFrame().GetPixel(10, 14), 0xFFFF0000u)
        << "the last edge follows the pointer";
    // The right click is a vertex as well as the end: three left clicks and this one make the four
    // corners given to Model.
    Click(mouse, {5, 18}, Qt::RightButton);
    EXPECT_FALSE(tool->InProgress());
    EXPECT_EQ(Differences(FrameOf(window), Model(Plain(24, 24, White), {{3, 3}, {20, 4}, {18, 20}, {5, 18}})), "");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(HistoryMngr->GetCount(), steps + 1);
}

TEST_F(ToolCustomShapeTest, ADoubleClickEndsTheShapeAtItsPointWithoutASecondVertex)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(24, 24, White));
    SelectShape();
    QWidget* canvas = window->imgCanvas->Image();
    Mouse mouse(canvas);
    mouse.Enter();
    const int steps = Steps();
    Click(mouse, {3, 3});
    Click(mouse, {20, 6});
    DoubleClick(canvas, mouse, {8, 19});
    // The model has three vertices, so the double click's point counts once although two presses
    // arrived there.
    EXPECT_EQ(Differences(FrameOf(window), Model(Plain(24, 24, White), {{3, 3}, {20, 6}, {8, 19}})), "");
    EXPECT_EQ(Steps(), steps + 1);
    // The press the double click brought is spent: the next click starts a new shape.
    Click(mouse, {1, 1});
    EXPECT_TRUE(dynamic_cast<TToolCustomShape*>(Fixture.Tools->Tool())->InProgress());
    // A single click already gives two points. A larger number would mean that vertices of the
    // finished shape were carried over.
    EXPECT_EQ(dynamic_cast<TToolCustomShape*>(Fixture.Tools->Tool())->GetPoints().size(), 2u);
}

TEST_F(ToolCustomShapeTest, ARightClickFirstChangesAndRecordsNothing)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(16, 16, White));
    TToolCustomShape* tool = SelectShape();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    const int steps = Steps();
    // With no shape begun there is nothing to end, so neither pixels nor history may change.
    Click(mouse, {5, 5}, Qt::RightButton);
    EXPECT_EQ(Differences(FrameOf(window), Plain(16, 16, White)), "");
    EXPECT_EQ(Steps(), steps);
    // Goes on with the same tool to show that the stray right click left no vertex behind: the
    // result is a plain triangle.
    Click(mouse, {2, 2});
    Click(mouse, {12, 2});
    Click(mouse, {7, 12}, Qt::RightButton);
    EXPECT_EQ(Differences(FrameOf(window), Model(Plain(16, 16, White), {{2, 2}, {12, 2}, {7, 12}})), "");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(tool->InProgress());
}

TEST_F(ToolCustomShapeTest, APentagramsInnerPentagonStaysEmpty)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(64, 64, White));
    TToolCustomShape* tool = SelectShape();
    tool->Panel()->btnFill->click();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    std::vector<QPointF> star;
    for (int i = 0; i < 5; ++i) {
        // Every second corner of a pentagon: the edges cross.
        const double angle = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        // Rounds to whole pixels before both the click and the stored vertex, so the geometry
        // checks use exactly the polygon drawn. For i = 0 the angle points up and gives (32, 4);
        // for i = 1 it gives (48, 55).
        const QPoint at(int(std::lrint(32 + 28 * std::cos(angle))), int(std::lrint(32 + 28 * std::sin(angle))));
        star.emplace_back(at);
        Click(mouse, at, i == 4 ? Qt::RightButton : Qt::LeftButton);
    }
    // The centre is enclosed twice by the crossing edges, an even count, so it must keep the
    // background colour; a nonzero winding fill would paint it.
    EXPECT_EQ(FrameOf(window).GetPixel(32, 32), White) << "the centre is covered twice";
    int compared = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (EdgeDistance(star, x, y) < 1.0)
                continue;
            ++compared;
            ASSERT_EQ(FrameOf(window).GetPixel(x, y), EvenOdd(star, x, y) ? Blue : White) << x << "," << y;
        }
    // Guards against a test that passes by skipping: well over 2000 of the 4096 pixels must be far
    // enough from an edge to have been compared.
    EXPECT_GT(compared, 2000);
}

TEST_F(ToolCustomShapeTest, ADiamondFillOfATriangleStaysInsideIt)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(40, 40, White));
    TToolCustomShape* tool = SelectShape();
    tool->Panel()->btnFill->click();
    tool->Panel()->btnDiamond->click();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    const std::vector<QPointF> triangle{{4, 4}, {36, 10}, {12, 35}};
    Click(mouse, {4, 4});
    Click(mouse, {36, 10});
    Click(mouse, {12, 35}, Qt::RightButton);
    // Outside, a pixel must be exactly white. Inside, the gradient's colours vary, so pixels are
    // only counted as changed.
    int inside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t pixel = FrameOf(window).GetPixel(x, y);
            if (EdgeDistance(triangle, x, y) < 1.0)
                continue;
            if (!EvenOdd(triangle, x, y))
                ASSERT_EQ(pixel, White) << x << "," << y;
            else
                inside += pixel != White;
        }
    // The triangle's area is 472 pixels; the limit of 300 leaves room for the band along its edges
    // that the loop skips.
    EXPECT_GT(inside, 300);
    // The diamond lies over the bounding box: its centre colour, the last stop, near
    // the box's centre (20, 19.5) inside the triangle.
    EXPECT_GE(Channel(FrameOf(window).GetPixel(19, 18), 0), 200);
}

TEST_F(ToolCustomShapeTest, EscapeBetweenClicksAndAClickIntoAnotherWindowDiscardTheShape)
{
    TfrmCanvas* first = OpenBitmap(Fixture, Plain(16, 16, White));
    TToolCustomShape* tool = SelectShape();
    Mouse mouse(first->imgCanvas->Image());
    mouse.Enter();
    const int steps = Steps();
    Click(mouse, {2, 2});
    Click(mouse, {12, 2});
    // Goes to the main form and not the canvas, so the cancel has to reach the tool from the
    // application's main window.
    QTest::keyPress(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    TTimer::AdvanceClock(100);
    QTest::keyRelease(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    EXPECT_FALSE(tool->InProgress());
    // After the cancel this is a right click with no shape begun. Had the two vertices survived,
    // it would have completed a triangle in the frame.
    Click(mouse, {7, 12}, Qt::RightButton);
    EXPECT_EQ(Differences(FrameOf(first), Plain(16, 16, White)), "");

    // Left unfinished on purpose: the shape still belongs to the first window when the second one
    // opens and is clicked.
    Click(mouse, {2, 2});
    Click(mouse, {12, 2});
    TfrmCanvas* second = OpenBitmap(Fixture, Plain(16, 16, White));
    Mouse other(second->imgCanvas->Image());
    other.Enter();
    Click(other, {3, 3});
    // Two points is the count after one click, so the vertices placed in the first window are
    // gone.
    EXPECT_EQ(tool->GetPoints().size(), 2u) << "the click starts a new shape there";
    Click(other, {13, 3});
    Click(other, {8, 13}, Qt::RightButton);
    EXPECT_EQ(Differences(FrameOf(first), Plain(16, 16, White)), "");
    EXPECT_EQ(Differences(FrameOf(second), Model(Plain(16, 16, White), {{3, 3}, {13, 3}, {8, 13}})), "");
    // Three shapes were begun but only the last was finished, so the cancelled and the abandoned
    // one must leave no step.
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(ToolCustomShapeTest, OnAnEightBitFrameTheStepUndoAndRedoHoldTheReducedFrame)
{
    auto document = std::make_unique<TVTIcon>();
    document->AddNewImage(24, 24, bc8Bits);
    // Stays usable after the document is moved into Open, since moving a unique_ptr hands over
    // ownership without relocating the object.
    TVTImage* frame = document->Selected();
    // Starts from a colour of the palette, made opaque, so that pixels outside the palette could
    // only come from the drawing.
    frame->FBitmap.Fill(frame->FPalette->GetPalette(0) | 0xFF000000u);
    TfrmCanvas* window = Fixture.Open(std::move(document));
    window->Zoom().SetZoom(100);
    HistoryMngr->AddToHistory("frmMain", "actOpen", htImage);
    const TGPBitmap before = FrameOf(window).Clone();
    // Antialiasing, together with the radial gradient chosen below, produces blended colours that
    // an 8-bit palette need not contain, which makes the reduction matter.
    Setting->Antialiasing = true;
    ColorMngr->SetFGColor(0xFF123456u);
    ColorMngr->SetBGColor(0xFF9ABCDEu);
    TToolCustomShape* tool = SelectShape();
    tool->Panel()->btnRadial->click();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    Click(mouse, {2, 2});
    Click(mouse, {21, 3});
    Click(mouse, {19, 21});
    Click(mouse, {3, 18}, Qt::RightButton);
    const TGPBitmap after = FrameOf(window).Clone();
    // Stops here if nothing was drawn; the undo and redo comparisons would otherwise succeed
    // without proving anything.
    ASSERT_NE(Differences(after, before), "");
    std::vector<uint32_t> palette;
    for (int i = 0; i < frame->FPalette->Count(); ++i)
        palette.push_back(frame->FPalette->GetPalette(i) | 0xFF000000u);
    // Counts pixels whose colour is missing from the palette and wants none. Alpha is forced to
    // opaque on both sides, so only the colour channels decide.
    const auto onlyPalette = [&](const TGPBitmap& Bitmap) {
        return Count(Bitmap, [&](int, int, uint32_t p) {
                   return std::find(palette.begin(), palette.end(), p | 0xFF000000u) == palette.end();
               }) == 0;
    };
    EXPECT_TRUE(onlyPalette(after));
    HistoryMngr->Undo();
    EXPECT_EQ(Differences(FrameOf(window), before), "");
    HistoryMngr->Redo();
    // Redo must give back the frame as reduced to the palette. A step that had stored the drawing
    // before the reduction would differ here.
    EXPECT_EQ(Differences(FrameOf(window), after), "");
    EXPECT_TRUE(onlyPalette(FrameOf(window)));
    window->SetModified(false);
}

} // namespace velto
