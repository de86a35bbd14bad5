/*
 * Drives the polygon lasso with clicks, drags and keys and checks the selection it leaves behind.
 * CanvasAt turns image pixels into screen points, the fixture's helpers send the mouse events
 * there, and the tool gathers vertices in FPoints until a closing action turns them into a mask.
 * The mask is then compared with a geometric model computed here independently of the tool. The
 * tests also count history steps, because a finished lasso is one step and a discarded one is
 * none.
 */
#include "Tools/ToolSelLasso.h"

#include "SelectionToolsSupport.h"
#include "Tools/FormToolSel.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace velto {

using test::CanvasAt;
using test::MaskText;
using test::Mouse;
using test::Steps;
using test::ToolsFixture;

namespace {

TGPBitmap Plain(int W, int H)
{
    TGPBitmap bitmap(W, H);
    bitmap.Fill(0xFF808080u);
    return bitmap;
}

// Projects the point onto the line through a and b and measures the distance to the nearest point
// of the segment.
double SegmentDistance(double px, double py, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length = dx * dx + dy * dy;
    // A segment of zero length has no direction, so t stays 0 and the result is the distance to a,
    // without a division by zero.
    double t = length > 0 ? ((px - a.x()) * dx + (py - a.y()) * dy) / length : 0;
    // Keeps the nearest point on the segment. For (6,0) and the segment from (0,0) to (4,0), t is
    // 1.5 and becomes 1, which gives a distance of 2 instead of 0.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x() + t * dx), py - (a.y() + t * dy));
}

// Non-zero winding: every loop of a crossing polygon counts.
bool Inside(double px, double py, const std::vector<QPoint>& polygon)
{
    int winding = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        // The modulo joins the last vertex to the first, so callers list the vertices without
        // repeating the start.
        const QPointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        const double cross = (b.x() - a.x()) * (py - a.y()) - (px - a.x()) * (b.y() - a.y());
        // Counts edges that cross the row of the point on one side of it, with opposite signs for
        // the two directions. One end of the row test is inclusive and the other strict, so a
        // vertex shared by two edges is not counted twice. In the square from (2,2) to (12,12),
        // point (7,7) meets only the edge at x = 12, with cross = 50, and gets winding 1.
        if (a.y() <= py && b.y() > py && cross > 0)
            ++winding;
        else if (a.y() > py && b.y() <= py && cross < 0)
            --winding;
    }
    return winding != 0;
}

// Where the mask and the model of the polygons' union differ, over the pixels whose
// centres (at whole coordinates) lie over half a pixel from every edge.
std::string ModelDifferences(const TSelection& Selection, const std::vector<std::vector<QPoint>>& Polygons)
{
    // Stays empty when mask and model agree; otherwise it lists the differing pixels, so a failed
    // comparison with "" names them.
    std::string text;
    for (int y = 0; y < Selection.FMask.GetHeight(); ++y)
        for (int x = 0; x < Selection.FMask.GetWidth(); ++x) {
            bool nearEdge = false;
            bool inside = false;
            // A pixel is inside the union if one polygon contains it, but closeness to an edge of
            // any of them excludes it, even when that edge lies inside another polygon. At such
            // pixels the rounding of the outline decides, which the model does not imitate.
            for (const std::vector<QPoint>& polygon : Polygons) {
                for (size_t i = 0; i < polygon.size(); ++i)
                    if (SegmentDistance(x, y, polygon[i], polygon[(i + 1) % polygon.size()]) <= 0.5)
                        nearEdge = true;
                inside = inside || Inside(x, y, polygon);
            }
            if (!nearEdge && Selection.IsPTInRgn(x, y) != inside)
                text += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    return text;
}

// Wraps a single polygon as a list of one; naming the nested vector type selects the overload
// above.
std::string ModelDifferences(const TSelection& Selection, const std::vector<QPoint>& Polygon)
{
    return ModelDifferences(Selection, std::vector<std::vector<QPoint>>{Polygon});
}

class ToolSelLassoTest : public ::testing::Test {
protected:
    // Antialiasing is switched off so that the mask has hard edges and can be compared with the
    // model pixel by pixel.
    TToolSelLasso* SelectLasso(TSelectionType Mode = stNew)
    {
        Fixture.Palette->actSelLasso->trigger();
        auto* lasso = dynamic_cast<TToolSelLasso*>(Fixture.Tools->Tool());
        lasso->Panel()->Modes.Click(Mode);
        lasso->Panel()->cbAntiAlias->setChecked(false);
        return lasso;
    }
    // The move comes first so that the tool has seen the pointer at this place before the press,
    // as with a real mouse.
    static void Click(Mouse& mouse, QPoint At, Qt::MouseButton Button = Qt::LeftButton)
    {
        mouse.Move(At);
        mouse.Press(At, Button);
        mouse.Release(At);
    }
    // Reproduces the order in which Qt reports a double click: press, release, then a double-click
    // event in place of the second press, then the last release.
    static void DoubleClick(QWidget* Target, QPoint At)
    {
        Mouse mouse(Target);
        Click(mouse, At);
        QMouseEvent event(QEvent::MouseButtonDblClick, At, Target->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(Target, &event);
        mouse.Release(At);
    }
    // Clicks the vertices of a polygon at the centres of their pixels.
    static void ClickPolygon(const CanvasAt& Canvas, Mouse& mouse, const std::vector<QPoint>& Polygon)
    {
        for (const QPoint& p : Polygon)
            Click(mouse, Canvas.At(p.x(), p.y()));
    }

    ToolsFixture Fixture;
};

} // namespace

TEST(LassoRules, TheEndZoneAndThePixelCentres)
{
    // The zone is a square reaching five pixels in each direction, limits included. The corner
    // (25,15) counts although it is about 7 pixels away in a straight line; six pixels along one
    // axis do not.
    EXPECT_TRUE(InLassoEndZone({20, 20}, {25, 15}));
    EXPECT_TRUE(InLassoEndZone({20, 20}, {20, 20}));
    EXPECT_FALSE(InLassoEndZone({20, 20}, {26, 20}));
    EXPECT_FALSE(InLassoEndZone({20, 20}, {20, 14}));
    // At 800 percent an image pixel covers 8 screen pixels, so the snap adds 4; at 300 percent it
    // covers 3 and adds 1. At 100 percent and below there is no centre to aim for and the point
    // stays.
    EXPECT_EQ(SnapToPixelCentre({16, 24}, 800), (TPoint{20, 28}));
    EXPECT_EQ(SnapToPixelCentre({16, 24}, 100), (TPoint{16, 24}));
    EXPECT_EQ(SnapToPixelCentre({16, 24}, 50), (TPoint{16, 24}));
    EXPECT_EQ(SnapToPixelCentre({15, 24}, 300), (TPoint{16, 25}));
}

TEST_F(ToolSelLassoTest, AClickNearTheFirstVertexClosesTheLassoAtEveryZoom)
{
    const std::vector<QPoint> square{{2, 2}, {12, 2}, {12, 12}, {2, 12}};
    for (const int zoom : {100, 800}) {
        SCOPED_TRACE(zoom);
        CanvasAt canvas(Fixture, Plain(16, 16), zoom);
        TToolSelLasso* lasso = SelectLasso();
        Mouse mouse(canvas.Image());
        mouse.Enter(canvas.At(2, 2));
        const int steps = Steps();
        ClickPolygon(canvas, mouse, square);
        // The fourth vertex is too far from the first to close the lasso, so it is still open.
        EXPECT_EQ(lasso->FPoints.size(), 4u);
        EXPECT_TRUE(lasso->Started);
        // Six screen pixels off is outside the end zone: one more vertex.
        Click(mouse, canvas.At(2, 2) + QPoint(6, 0));
        EXPECT_EQ(lasso->FPoints.size(), 5u);
        // Takes the extra vertex out of both point lists so that they keep the same length and the
        // lasso is the plain square again.
        lasso->FPoints.pop_back();
        lasso->FPointsPrev.pop_back();
        // The corner of the end zone. The offset is in screen pixels, so it closes the lasso at
        // 800 percent too, where it is less than one image pixel.
        Click(mouse, canvas.At(2, 2) + QPoint(5, -5));
        EXPECT_FALSE(lasso->Started);
        EXPECT_TRUE(lasso->FPoints.empty());
        EXPECT_EQ(ModelDifferences(canvas.Selection(), square), "");
        EXPECT_TRUE(canvas.Selection().IsPTInRgn(7, 7));
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(test::LastStepKey(), "actSelLasso");
        canvas.Window->close();
        ToolsFixture::FlushDeferred();
    }
}

TEST_F(ToolSelLassoTest, DragsAddVerticesAndARightClickOrADoubleClickCloses)
{
    CanvasAt canvas(Fixture, Plain(32, 32), 200);
    TToolSelLasso* lasso = SelectLasso();
    Mouse mouse(canvas.Image());
    mouse.Enter(canvas.At(4, 4));
    mouse.Move(canvas.At(4, 4));
    mouse.Press(canvas.At(4, 4));
    // The first move after the press is skipped; each later one adds a vertex.
    for (const QPoint p : {QPoint(5, 4), QPoint(20, 4), QPoint(20, 20)})
        mouse.Move(canvas.At(p.x(), p.y()));
    mouse.Release(canvas.At(20, 20));
    // The press gives (4,4), the move to (5,4) is skipped, and the moves to (20,4) and (20,20)
    // give one vertex each. The release adds none.
    EXPECT_EQ(lasso->FPoints.size(), 3u);
    Click(mouse, canvas.At(4, 20));
    ASSERT_EQ(lasso->FPoints.size(), 4u);
    const int steps = Steps();
    // The right click only closes: its own position (25,25) is not part of the expected polygon.
    Click(mouse, canvas.At(25, 25), Qt::RightButton);
    EXPECT_FALSE(lasso->Started);
    EXPECT_EQ(ModelDifferences(canvas.Selection(), std::vector<QPoint>{{4, 4}, {20, 4}, {20, 20}, {4, 20}}), "");
    EXPECT_EQ(Steps(), steps + 1);

    // A double click closes the lasso at the vertex of its first click.
    lasso->Panel()->Modes.Click(stAdd);
    for (const QPoint p : {QPoint(24, 2), QPoint(30, 2)})
        Click(mouse, canvas.At(p.x(), p.y()));
    // With the two clicks before it, the first click of the pair makes the third vertex, (30,10),
    // just enough for an area.
    DoubleClick(canvas.Image(), canvas.At(30, 10));
    EXPECT_FALSE(lasso->Started);
    EXPECT_EQ(
        ModelDifferences(canvas.Selection(), std::vector<std::vector<QPoint>>{{{4, 4}, {20, 4}, {20, 20}, {4, 20}},
                                                                              {{24, 2}, {30, 2}, {30, 10}}}),
        "");
    EXPECT_EQ(Steps(), steps + 2);
    // The press of the double click started nothing.
    Click(mouse, canvas.At(8, 28));
    // A single vertex here means that this click began a new lasso; a press left over from the
    // double click would have made it two.
    EXPECT_EQ(lasso->FPoints.size(), 1u);
}

TEST_F(ToolSelLassoTest, TwoVerticesOrEscapeDiscardTheLasso)
{
    CanvasAt canvas(Fixture, Plain(16, 16), 100);
    TToolSelLasso* lasso = SelectLasso();
    Mouse mouse(canvas.Image());
    mouse.Enter(canvas.At(2, 2));
    const int steps = Steps();
    Click(mouse, canvas.At(2, 2));
    Click(mouse, canvas.At(12, 2));
    // Two vertices enclose no area, and the right click does not count as a third, so closing
    // discards them without a history step.
    Click(mouse, canvas.At(12, 12), Qt::RightButton);
    EXPECT_FALSE(lasso->Started);
    EXPECT_EQ(MaskText(canvas.Selection()), "none");
    EXPECT_EQ(Steps(), steps);

    // Three vertices would be enough for a selection, so it is Escape alone that prevents one.
    Click(mouse, canvas.At(2, 2));
    Click(mouse, canvas.At(12, 2));
    Click(mouse, canvas.At(12, 12));
    // Between the clicks Escape still cancels.
    QTest::keyPress(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    // The clock moves on while the key is still down, so that work driven by timers can notice it
    // before the release.
    TTimer::AdvanceClock(100);
    QTest::keyRelease(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    EXPECT_FALSE(lasso->Started);
    EXPECT_TRUE(lasso->FPoints.empty());
    // There is no lasso left to close, so this must not bring back the cancelled polygon.
    Click(mouse, canvas.At(2, 12), Qt::RightButton);
    EXPECT_EQ(MaskText(canvas.Selection()), "none");
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ToolSelLassoTest, APentagramSelectsItsCentre)
{
    CanvasAt canvas(Fixture, Plain(48, 48), 100);
    SelectLasso();
    std::vector<QPoint> star;
    for (int i = 0; i < 5; ++i) {
        // Steps of 144 degrees, starting at the top, visit every second tip of the star, so the
        // edges cross. The first vertex is (24,4). The centre is enclosed twice, which non-zero
        // winding counts as inside and an even-odd rule would leave out.
        const double angle = -M_PI / 2 + i * 4 * M_PI / 5;
        star.emplace_back(int(std::lrint(24 + 20 * std::cos(angle))), int(std::lrint(24 + 20 * std::sin(angle))));
    }
    Mouse mouse(canvas.Image());
    mouse.Enter(canvas.At(24, 4));
    ClickPolygon(canvas, mouse, star);
    Click(mouse, canvas.At(star[0].x(), star[0].y()));
    EXPECT_TRUE(canvas.Selection().IsPTInRgn(24, 24)) << "the centre is selected";
    EXPECT_EQ(ModelDifferences(canvas.Selection(), star), "");
}

TEST_F(ToolSelLassoTest, SubtractingFromNothingWarnsOnceAtTheReleaseAfterTheClose)
{
    CanvasAt canvas(Fixture, Plain(16, 16), 100);
    SelectLasso(stSubtract);
    Mouse mouse(canvas.Image());
    mouse.Enter(canvas.At(2, 2));
    const int steps = Steps();
    for (const QPoint p : {QPoint(2, 2), QPoint(12, 2), QPoint(12, 12)})
        Click(mouse, canvas.At(p.x(), p.y()));
    // The press closes the lasso, but the warning has to wait for the release; a dialog opened in
    // between would come up with the button still held.
    mouse.Press(canvas.At(2, 12), Qt::RightButton);
    EXPECT_TRUE(Fixture.Dialogs.Messages.empty());
    mouse.Release(canvas.At(2, 12));
    ASSERT_EQ(Fixture.Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Fixture.Dialogs.Messages[0].Message, "There is no selection from which to subtract.");
    // An ordinary click afterwards must not repeat the warning.
    Click(mouse, canvas.At(5, 5));
    EXPECT_EQ(Fixture.Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ToolSelLassoTest, AnOutlineDragMovesTheMaskAndUndoRestoresEveryStep)
{
    CanvasAt canvas(Fixture, Plain(16, 16), 300);
    TToolSelLasso* lasso = SelectLasso();
    Mouse mouse(canvas.Image());
    mouse.Enter(canvas.At(1, 1));
    ClickPolygon(canvas, mouse, {{1, 1}, {9, 1}, {9, 9}, {1, 9}});
    Click(mouse, canvas.At(1, 1));
    const std::string drawn = MaskText(canvas.Selection());
    mouse.Move(canvas.At(5, 5));
    // Hovering inside the finished selection already switches to moving, so the press that follows
    // drags the mask instead of starting a new lasso.
    EXPECT_TRUE(lasso->MoveMode);
    mouse.Press(canvas.At(5, 5));
    mouse.Move(canvas.At(6, 6));
    // The last position decides: from (5,5) to (8,4) the shift is (3,-1), so the square from (1,1)
    // to (9,9) ends up from (4,0) to (12,8). That brings (11,4) in and leaves (3,3) out.
    mouse.Move(canvas.At(8, 4));
    mouse.Release(canvas.At(8, 4));
    const std::string moved = MaskText(canvas.Selection());
    EXPECT_TRUE(canvas.Selection().IsPTInRgn(11, 4));
    EXPECT_FALSE(canvas.Selection().IsPTInRgn(3, 3));
    EXPECT_EQ(test::LastStepKey(), "actSelLasso");
    // One undo must go back to the mask as drawn, so the intermediate moves of the drag may not
    // leave steps of their own.
    HistoryMngr->Undo();
    EXPECT_EQ(MaskText(canvas.Selection()), drawn);
    HistoryMngr->Redo();
    EXPECT_EQ(MaskText(canvas.Selection()), moved);
}

} // namespace velto
