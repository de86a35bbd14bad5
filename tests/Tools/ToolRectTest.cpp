/*
 * Drives the rectangle, ellipse and rounded rectangle tools with simulated mouse drags on a canvas
 * and checks the pixels, undo steps and panel values that result. Draw handles the common case: it
 * opens a plain bitmap, selects a tool, lets a callback set the options panel, drags, and returns
 * a copy of the frame for comparison. Tests about undo, selection, cancelling or preview keep
 * their own window and mouse, because they must look at the state between the events. Colours and
 * antialiasing are global settings, so the fixture resets them for each test, and a test that
 * changes them does so before its drag.
 */
#include "Tools/ToolRect.h"

#include "Model/BlendModes.h"
#include "Model/Selection.h"
#include "Processing/PixelOPUnary.h"
#include "Services/Core/Settings.h"
#include "ShapeTestSupport.h"
#include "Tools/FormToolRect.h"
#include "Tools/ToolEllipse.h"
#include "Tools/ToolRoundedRect.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/NumericEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velto {

using namespace test;

namespace {

// Colours are 0xAARRGGBB, as GetPixel returns them, so a pixel can be compared with a constant
// directly, alpha included.
constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Blue = 0xFF0000FFu;
constexpr uint32_t Black = 0xFF000000u;

// Red is the foreground and Blue the background, so with the left button a red pixel comes from
// the outline and a blue one from the fill. White is the untouched frame in most tests, so
// counting pixels that are not white counts what the tool painted.
class ToolRectTest : public ::testing::Test {
protected:
    // The Fixture member is built before this body runs, so these values apply on top of whatever
    // it sets up. Antialiasing is off because most tests compare exact colours, which partly
    // covered edge pixels would break.
    ToolRectTest()
    {
        ColorMngr->SetFGColor(Red);
        ColorMngr->SetBGColor(Blue);
        Setting->Antialiasing = false;
    }
    // Triggers the palette action as a click would, then fetches the tool that became current. The
    // ellipse and rounded rectangle tools are reached through the same base type. The cast gives
    // null if another kind of tool is active, and Draw uses the result without a check.
    TToolRect* Select(QAction* Action)
    {
        Action->trigger();
        return dynamic_cast<TToolRect*>(Fixture.Tools->Tool());
    }
    TToolRect* SelectRect() { return Select(Fixture.Palette->actRectangle); }
    // A drag on a fresh white frame with the tool of the action; the frame after it.
    TGPBitmap Draw(QAction* Action, QPoint From, QPoint To, const std::function<void(TfrmToolRect&)>& Options = {},
                   Qt::MouseButton Button = Qt::LeftButton, int Width = 24, int Height = 20)
    {
        // A new window for each call keeps shapes from piling up, so two results can be compared
        // although they come from separate drags.
        TfrmCanvas* window = OpenBitmap(Fixture, Plain(Width, Height, White));
        TToolRect* tool = Select(Action);
        // An empty callback leaves the panel as the tool shows it. Options must be applied before
        // the drag, since the shape is drawn with the values the panel holds then.
        if (Options)
            Options(*tool->Panel());
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        mouse.Drag(From, To, Button);
        // The copy is taken while the window is still open, so the result does not depend on the
        // window's frame after the close below.
        TGPBitmap result = FrameOf(window).Clone();
        // The drag has changed the image, so the modified flag is cleared first and the window
        // closes like an unchanged one.
        window->SetModified(false);
        window->close();
        return result;
    }

    ToolsFixture Fixture;
};

// Has the signature of Draw's options callback, so tests can pass it by name to get a shape
// without fill.
void Outline(TfrmToolRect& Panel)
{
    Panel.btnOutline->click();
}

} // namespace

// The dragged points are themselves part of the outline: from (3,4) to (12,10) the shape is 10
// columns by 7 rows, and its border is 2 * 10 + 2 * 5 = 30 pixels.
TEST_F(ToolRectTest, AnAliasedOutlineOfWidthOneCoversExactlyTheCornerColumnsAndRows)
{
    const TGPBitmap drawn = Draw(Fixture.Palette->actRectangle, {3, 4}, {12, 10}, Outline);
    for (int y = 0; y < drawn.GetHeight(); ++y)
        for (int x = 0; x < drawn.GetWidth(); ++x) {
            const bool edge = ((x == 3 || x == 12) && y >= 4 && y <= 10) || ((y == 4 || y == 10) && x >= 3 && x <= 12);
            ASSERT_EQ(drawn.GetPixel(x, y), edge ? Red : White) << x << "," << y;
        }
    // Differences gives an empty string for equal bitmaps, and otherwise text that shows up in the
    // failure message. Swapped corners must be put in order before drawing, or the far column and
    // row would move by a pixel.
    EXPECT_EQ(Differences(Draw(Fixture.Palette->actRectangle, {12, 10}, {3, 4}, Outline), drawn), "")
        << "a drag up and to the left draws the same rectangle";
    EXPECT_EQ(Differences(Draw(Fixture.Palette->actRectangle, {12, 4}, {3, 10}, Outline), drawn), "");
}

TEST_F(ToolRectTest, AnOutlinedFillCoversTheCornersInclusiveWithThePureOutlineColour)
{
    // A translucent outline would mix with the fill if the fill lay under it.
    ColorMngr->SetFGColor(0x80FF0000u);
    const TGPBitmap drawn = Draw(Fixture.Palette->actRectangle, {3, 4}, {12, 10});
    // The expected edge is the half transparent red over white: red stays 255 while green and blue
    // fall to about 127. Over the blue fill it would be near (128, 0, 127) instead, so the test
    // tells the two orders apart.
    const uint32_t outline = BlendSourceOver(White, 0x80FF0000u);
    for (int y = 0; y < drawn.GetHeight(); ++y)
        for (int x = 0; x < drawn.GetWidth(); ++x) {
            const bool inside = x >= 3 && x <= 12 && y >= 4 && y <= 10;
            const bool edge = inside && (x == 3 || x == 12 || y == 4 || y == 10);
            ASSERT_EQ(drawn.GetPixel(x, y), edge ? outline : inside ? Blue : White) << x << "," << y;
        }
    // Fill only: the fill alone reaches the last column and row.
    const TGPBitmap fill =
        Draw(Fixture.Palette->actRectangle, {3, 4}, {12, 10}, [](TfrmToolRect& p) { p.btnFill->click(); });
    // The two counts work as a pair. The first finds 70 blue pixels in the 10 by 7 area, so it is
    // filled completely; the second finds 70 painted pixels in the whole frame, so none lie
    // outside it.
    EXPECT_EQ(Count(fill, [](int x, int y, uint32_t p) { return p == Blue && x >= 3 && x <= 12 && y >= 4 && y <= 10; }),
              10 * 7);
    EXPECT_EQ(Count(fill, [](int, int, uint32_t p) { return p != White; }), 10 * 7);
}

// A fill normally reaches one pixel further so that it includes the last dragged column and row.
// When the drag has no width or no height that extension must not apply, or a line of fill would
// appear where the rectangle is empty.
TEST_F(ToolRectTest, AZeroWidthDragGetsNoFillCorrection)
{
    const auto fillOnly = [](TfrmToolRect& p) { p.btnFill->click(); };
    // With the extension, columns 5 to 5 would become one column of 10 pixels; the expected count
    // is 0.
    EXPECT_EQ(Count(Draw(Fixture.Palette->actRectangle, {5, 3}, {5, 12}, fillOnly),
                    [](int, int, uint32_t p) { return p != White; }),
              0);
    // The same for a flat drag: row 6 would otherwise get 14 fill pixels.
    EXPECT_EQ(Count(Draw(Fixture.Palette->actRectangle, {2, 6}, {15, 6}, fillOnly),
                    [](int, int, uint32_t p) { return p != White; }),
              0);
    const TGPBitmap line = Draw(Fixture.Palette->actRectangle, {5, 3}, {5, 12});
    EXPECT_EQ(Count(line, [](int x, int, uint32_t p) { return p != White && x != 5; }), 0)
        << "the outline stays in its column";
}

// With the right button the outline takes the background colour and the fill the foreground. The
// corner (3,4) samples the outline and (7,7) the inside.
TEST_F(ToolRectTest, TheRightButtonSwapsTheColours)
{
    const TGPBitmap drawn = Draw(Fixture.Palette->actRectangle, {3, 4}, {12, 10}, {}, Qt::RightButton);
    EXPECT_EQ(drawn.GetPixel(3, 4), Blue);
    EXPECT_EQ(drawn.GetPixel(7, 7), Red);
}

TEST_F(ToolRectTest, WiderOutlinesAreBandsOfTheirWidthOnEverySide)
{
    // Width 1 has its own exact test above. Even and odd widths are both covered here, because an
    // even pen cannot be centred on a pixel column; the checks therefore ask only that the band
    // contains the dragged column, not where it starts.
    for (int width = 2; width <= 5; ++width) {
        SCOPED_TRACE(width);
        const TGPBitmap drawn = Draw(
            Fixture.Palette->actRectangle, {6, 5}, {17, 14},
            [width](TfrmToolRect& p) {
                p.btnOutline->click();
                p.barWidth->SetPosition(width);
            },
            Qt::LeftButton, 24, 20);
        // Through the middle row and column: one band of the width on each side,
        // holding the dragged column or row, and white between.
        for (const bool rows : {false, true}) {
            // Collects the red positions along one scan line in ascending order. Column 11 and row
            // 9 run through the inside of the shape, so each line crosses two opposite sides and
            // no corner.
            std::vector<int> painted;
            for (int i = 0; i < (rows ? 20 : 24); ++i)
                if ((rows ? drawn.GetPixel(11, i) : drawn.GetPixel(i, 9)) == Red)
                    painted.push_back(i);
            // The dragged coordinates across the scan line: 5 and 14 for rows, 6 and 17 for
            // columns.
            const int first = rows ? 5 : 6, last = rows ? 14 : 17;
            // An assertion rather than an expectation, because the indexing below relies on there
            // being 2 * width entries.
            ASSERT_EQ(int(painted.size()), 2 * width);
            // The entries are distinct and ascending, so the first width of them are adjacent
            // exactly when they span width - 1. For width 3 that means positions such as 5, 6, 7.
            EXPECT_EQ(painted[size_t(width - 1)] - painted[0], width - 1) << "one band";
            EXPECT_LE(painted[0], first);
            EXPECT_GE(painted[size_t(width - 1)], first);
            EXPECT_LE(painted[size_t(width)], last);
            EXPECT_GE(painted.back(), last);
        }
    }
}

// The drag from (2,2) to (20,12) has sides of 18 and 10, so the largest usable radius is 5. A
// radius of 300 must therefore draw the same as 5, while 3 must differ, which shows that the
// radius has an effect at all.
TEST_F(ToolRectTest, TheRadiusIsAtMostHalfTheShorterSideAndZeroGivesTheRectangle)
{
    const auto radius = [](int r) {
        return [r](TfrmToolRect& p) {
            p.btnOutline->click();
            p.edtRadius->SetInteger(r);
        };
    };
    const TGPBitmap half = Draw(Fixture.Palette->actRoundRect, {2, 2}, {20, 12}, radius(5));
    EXPECT_EQ(Differences(Draw(Fixture.Palette->actRoundRect, {2, 2}, {20, 12}, radius(300)), half), "");
    EXPECT_NE(Differences(Draw(Fixture.Palette->actRoundRect, {2, 2}, {20, 12}, radius(3)), half), "");
    EXPECT_EQ(half.GetPixel(2, 2), White) << "the corner is rounded";
    // Row 7 is the middle of the left side, 2 + 5, where the two largest corner arcs meet; the
    // outline still touches column 2 there.
    EXPECT_EQ(half.GetPixel(2, 7), Red);
    EXPECT_EQ(Differences(Draw(Fixture.Palette->actRoundRect, {2, 2}, {20, 12}, radius(0)),
                          Draw(Fixture.Palette->actRectangle, {2, 2}, {20, 12}, Outline)),
              "");
    // Filled too, and with the fill alone.
    for (QToolButton* TfrmToolRect::*type : {&TfrmToolRect::btnOutlineFill, &TfrmToolRect::btnFill}) {
        // The member pointer lets one callback click either button. The same callback goes to both
        // tools, so the only difference left between the two drawings is the tool itself.
        const auto options = [type](TfrmToolRect& p) {
            (p.*type)->click();
            p.edtRadius->SetInteger(0);
        };
        EXPECT_EQ(Differences(Draw(Fixture.Palette->actRoundRect, {2, 2}, {20, 12}, options),
                              Draw(Fixture.Palette->actRectangle, {2, 2}, {20, 12}, options)),
                  "");
    }
}

// Antialiased edges have no exact expected colours, so the test checks properties instead: a pure
// fill in the middle, a limit on how far paint reaches, and symmetry.
TEST_F(ToolRectTest, AntialiasedShapesAreFullInsideStayNearTheRectangleAndAreSymmetric)
{
    Setting->Antialiasing = true;
    for (QAction* action :
         {Fixture.Palette->actRectangle, Fixture.Palette->actEllipse, Fixture.Palette->actRoundRect}) {
        SCOPED_TRACE(action->objectName().toStdString());
        const TGPBitmap drawn = Draw(
            action, {4, 3}, {19, 16}, [](TfrmToolRect& p) { p.barWidth->SetPosition(2); }, Qt::LeftButton, 24, 20);
        EXPECT_EQ(drawn.GetPixel(11, 9), Blue) << "the middle is the pure fill";
        // For the drag from (4,3) to (19,16) the limit allows columns 2 to 21 and rows 1 to 18.
        EXPECT_EQ(
            Count(drawn, [](int x, int y,
                            uint32_t p) { return p != White && (x < 4 - 2 || x > 19 + 2 || y < 3 - 2 || y > 16 + 2); }),
            0)
            << "nothing beyond the rectangle grown by the pen and one pixel";
        // The rectangle from 4 to 19 has its axis at 11.5, from 3 to 16 at 9.5.
        int worst = 0;
        // Column x mirrors to 23 - x, so 4 pairs with 19, and row y to 19 - y, so 3 pairs with 16.
        // The shifts 0, 8, 16 and 24 go through the four channels, and the largest deviation found
        // is kept.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x)
                for (const uint32_t mirror : {drawn.GetPixel(23 - x, y), drawn.GetPixel(x, 19 - y)})
                    for (int shift = 0; shift < 32; shift += 8)
                        worst =
                            std::max(worst, std::abs(Channel(drawn.GetPixel(x, y), shift) - Channel(mirror, shift)));
        EXPECT_LE(worst, 2) << "mirror images within the rasteriser's rounding";
    }
    // The ellipse's outline alone: anti-aliased, so neither only 0 nor only 255.
    const TGPBitmap ring = Draw(Fixture.Palette->actEllipse, {4, 3}, {19, 16}, Outline);
    // Pixels that are neither background nor full outline colour are the blended edge, which
    // proves that antialiasing was in effect.
    EXPECT_GT(Count(ring, [](int, int, uint32_t p) { return p != White && p != Red; }), 0);
    EXPECT_EQ(ring.GetPixel(11, 9), White);
}

TEST_F(ToolRectTest, GradientFillsPutTheirStopsAtTheDesignedPoints)
{
    // Builds an options callback for one gradient type. The inner lambda captures by value because
    // it is used after this call has returned, when the parameters no longer exist.
    const auto fill = [](QToolButton* TfrmToolRect::*type, int angle = 0, bool reverse = false) {
        return [=](TfrmToolRect& p) {
            p.btnFill->click();
            (p.*type)->click();
            p.edtAngle->SetInteger(angle);
            p.cbReverse->setChecked(reverse);
        };
    };
    // Without a gradient library the fill runs from black to white.
    const TGPBitmap linear = Draw(Fixture.Palette->actRectangle, {0, 0}, {20, 10}, fill(&TfrmToolRect::btnLinear));
    // The fill rectangle is 0..21 x 0..11 (one pixel more than the drag, so it covers
    // the dragged corners); its sides' middles lie at x = 0 and 20, y = 0 and 12.
    EXPECT_EQ(linear.GetPixel(0, 5), Black) << "the first stop at the middle of the left side";
    EXPECT_EQ(linear.GetPixel(20, 5), White) << "the last at the right";
    // A black to white gradient is grey, so the lowest channel stands for the others. The ramp is
    // linear between columns 0 and 20: column 10 should be 127.5, and the tolerance of 1 absorbs
    // the rounding.
    for (int x = 0; x <= 20; ++x)
        EXPECT_NEAR(Channel(linear.GetPixel(x, 5), 0), 255.0 * x / 20, 1.0) << x;
    const TGPBitmap up = Draw(Fixture.Palette->actRectangle, {0, 0}, {20, 10}, fill(&TfrmToolRect::btnLinear, 90));
    EXPECT_EQ(up.GetPixel(10, 0), White) << "angle 90 runs from the bottom to the top";
    // The upward ramp ends at y = 12, below the last painted row. Row 6 is therefore about 127.5,
    // and row 10 is still 42.5 rather than black.
    for (int y = 0; y <= 10; ++y)
        EXPECT_NEAR(Channel(up.GetPixel(10, y), 0), 255.0 * (12 - y) / 12, 1.0) << y;
    const TGPBitmap reflected =
        Draw(Fixture.Palette->actRectangle, {0, 0}, {20, 10}, fill(&TfrmToolRect::btnReflected));
    // The bounds are loose because the turning point and the ends need not fall on pixel centres.
    EXPECT_LE(Channel(reflected.GetPixel(10, 5), 0), 30) << "the first stop in the middle";
    EXPECT_GE(Channel(reflected.GetPixel(0, 5), 0), 240);

    const TGPBitmap radial = Draw(Fixture.Palette->actRectangle, {2, 2}, {21, 17}, fill(&TfrmToolRect::btnRadial));
    for (const QPoint corner : {QPoint(2, 2), QPoint(21, 2), QPoint(2, 17), QPoint(21, 17)})
        EXPECT_EQ(radial.GetPixel(corner.x(), corner.y()), Black) << corner.x() << "," << corner.y();
    EXPECT_GE(Channel(radial.GetPixel(12, 10), 0), 200) << "the last stop at the centre";
    // Reversing swaps the stops, so the corners become white and the centre dark. The limit of 55
    // mirrors the 200 above: 255 - 200.
    const TGPBitmap reversed =
        Draw(Fixture.Palette->actRectangle, {2, 2}, {21, 17}, fill(&TfrmToolRect::btnRadial, 0, true));
    EXPECT_EQ(reversed.GetPixel(2, 2), White);
    EXPECT_LE(Channel(reversed.GetPixel(12, 10), 0), 55);
    // The centre box moves the centre colour; a focus scale widens it.
    const TGPBitmap left = Draw(Fixture.Palette->actRectangle, {2, 2}, {21, 17}, [&](TfrmToolRect& p) {
        fill (&TfrmToolRect::btnRadial)(p);
        p.edtX->SetInteger(25);
    });
    // Columns 7 and 16 lie at equal distances from the middle of 2 to 21, so a centred gradient
    // would give them the same brightness. Column 7 is a quarter of the way across, where the
    // value 25 puts the centre.
    EXPECT_GT(Channel(left.GetPixel(7, 10), 0), Channel(left.GetPixel(16, 10), 0));
    const TGPBitmap focus = Draw(Fixture.Palette->actRectangle, {2, 2}, {21, 17}, [&](TfrmToolRect& p) {
        fill (&TfrmToolRect::btnDiamond)(p);
        p.edtFocusX->SetInteger(50);
        p.edtFocusY->SetInteger(50);
    });
    // This pixel lies off the centre; without a focus region it would already be darker than the
    // last stop.
    EXPECT_EQ(focus.GetPixel(14, 10), White) << "inside the focus region the last stop";
    EXPECT_EQ(focus.GetPixel(2, 2), Black);

    // A solid fill takes the background colour and no gradient stops, so with antialiasing off
    // nothing but white and blue may appear.
    const TGPBitmap solid = Draw(Fixture.Palette->actEllipse, {2, 2}, {21, 17}, fill(&TfrmToolRect::btnSolid));
    EXPECT_EQ(Count(solid, [](int, int, uint32_t p) { return p != White && p != Blue; }), 0);
}

TEST_F(ToolRectTest, MultiplyAtHalfOpacityEqualsTheBlendOperatorPixelByPixel)
{
    TGPBitmap stripes(16, 12);
    // Red depends on the column and green on the row, so no two pixels are alike and a shape that
    // is shifted by one pixel cannot match by chance.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            stripes.SetPixel(x, y, 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 20) << 8 | 0x80u);
    TfrmCanvas* window = OpenBitmap(Fixture, stripes);
    TToolRect* tool = SelectRect();
    tool->Panel()->btnFill->click();
    tool->Panel()->cmbBlendModes->setCurrentIndex(bmMultiply);
    tool->Panel()->barOpac->SetPosition(50);
    ColorMngr->SetBGColor(0xFF80C040u);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({2, 3}, {9, 8});
    // The model applies the same blend operator by itself to each pixel of the dragged area, 8
    // columns by 6 rows with both corners included. The tool must agree with it in its rounding
    // too, since the comparison is exact.
    const std::unique_ptr<TBlend> multiply = TBlendUtility::BlendFactory(bmMultiply);
    TGPBitmap model = stripes.Clone();
    for (int y = 3; y <= 8; ++y)
        for (int x = 2; x <= 9; ++x) {
            uint32_t dst = model.GetPixel(x, y);
            uint32_t src = 0xFF80C040u;
            // Each 32-bit colour is handed over as a four-byte quad, and the result is written
            // back into dst. The 50 is the value given to the opacity bar.
            multiply->Blend(reinterpret_cast<TRGBQuad*>(&dst), reinterpret_cast<TRGBQuad*>(&src), 50);
            model.SetPixel(x, y, dst);
        }
    // Compares the whole frame, so it also shows that pixels outside the rectangle kept their
    // stripes.
    EXPECT_EQ(Differences(FrameOf(window), model), "");
}

TEST_F(ToolRectTest, TheSelectionLimitsTheShapeAndTheQuickMaskTakesItsGrey)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(16, 16, White));
    TSelection& selection = *window->GetImage()->FSelection;
    selection.CreateEmptyMask(16, 16);
    // Selects columns 0 to 7 only. The region is created from the mask afterwards, so the pixels
    // have to be written first.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            selection.FMask.SetPixel(x, y, White);
    selection.CreateMaskRegion(100);
    SelectRect()->Panel()->btnFill->click();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({2, 2}, {13, 13});
    EXPECT_EQ(FrameOf(window).GetPixel(5, 5), Blue);
    // Both sampled points lie inside the dragged rectangle; only the selection separates them.
    EXPECT_EQ(FrameOf(window).GetPixel(10, 5), White) << "outside the selection";

    // Quick mask: the frame stays, the mask takes the fill's grey value.
    const TGPBitmap before = FrameOf(window).Clone();
    window->SetQuickMaskMode(true);
    ColorMngr->SetBGColor(0xFF3080C0u);
    const int steps = Steps();
    mouse.Drag({1, 10}, {14, 14});
    EXPECT_EQ(Differences(FrameOf(window), before), "");
    // The expected mask value comes from running the fill colour through the grayscale operator,
    // which changes r, g and b in place.
    int a = 255, r = 0x30, g = 0x80, b = 0xC0;
    TGrayscalePixelOp().Apply(a, r, g, b);
    // Column 12 was outside the selection, so its mask started at zero: the drag paints there
    // although the selection would have limited it in normal mode. The alpha byte is masked out of
    // the comparison.
    EXPECT_EQ(selection.FMask.GetPixel(12, 12) & 0xFFFFFFu, uint32_t(r << 16 | g << 8 | b));
    EXPECT_EQ(selection.FMask.GetPixel(12, 5) & 0xFFFFFFu, 0u) << "outside the shape the mask stays";
    EXPECT_EQ(Steps(), steps + 1);
    window->SetQuickMaskMode(false);
}

// Antialiasing and a linear gradient give many different pixel values, so a restore that is only
// approximately right would show up.
TEST_F(ToolRectTest, EachShapeIsOneUndoStepThatRestoresTheExactPixels)
{
    Setting->Antialiasing = true;
    const std::pair<QAction*, const char*> tools[] = {{Fixture.Palette->actRectangle, "actRectangle"},
                                                      {Fixture.Palette->actEllipse, "actEllipse"},
                                                      {Fixture.Palette->actRoundRect, "actRoundRect"}};
    for (const auto& [action, key] : tools) {
        SCOPED_TRACE(key);
        TfrmCanvas* window = OpenBitmap(Fixture, Plain(20, 20, 0xFF336699u));
        // Records the opened image first, so that the tool's step has an earlier state beneath it
        // to return to.
        HistoryMngr->AddToHistory("frmMain", "actOpen", htImage);
        const TGPBitmap before = FrameOf(window).Clone();
        TToolRect* tool = Select(action);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->KeyName(), key);
        tool->Panel()->btnLinear->click();
        const int steps = Steps();
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        mouse.Drag({3, 2}, {17, 15});
        EXPECT_EQ(Steps(), steps + 1);
        const TGPBitmap after = FrameOf(window).Clone();
        // Without this check a drag that painted nothing would pass the undo and redo comparisons
        // below.
        ASSERT_NE(Differences(after, before), "");
        HistoryMngr->Undo();
        EXPECT_EQ(Differences(FrameOf(window), before), "");
        HistoryMngr->Redo();
        EXPECT_EQ(Differences(FrameOf(window), after), "");
        window->SetModified(false);
        window->close();
    }
}

TEST_F(ToolRectTest, EscapeDuringTheDragAndAReleaseWithoutPressChangeNothing)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(16, 16, White));
    TToolRect* tool = SelectRect();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    const int steps = Steps();
    mouse.Press({2, 2});
    mouse.Move({10, 10});
    // Makes sure that the drag really began, so that the cancel has a working bitmap to discard.
    ASSERT_NE(tool->WorkingBitmap(), nullptr);
    tool->Cancel();
    EXPECT_EQ(tool->WorkingBitmap(), nullptr);
    // The button comes up after the cancel, as it does for a user who presses Escape in mid-drag.
    // The direct calls after it deliver another release and the paint step with no drag under way;
    // none of them may touch the frame or add a step.
    mouse.Release({10, 10});
    tool->MouseUp(Qt::LeftButton, {}, 5, 5);
    tool->AfterPaint();
    EXPECT_EQ(Differences(FrameOf(window), Plain(16, 16, White)), "");
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ToolRectTest, ThePreviewCoversExactlyTheFramesScreenPixelsAtOddZooms)
{
    for (const int zoom : {33, 66, 300}) {
        SCOPED_TRACE(zoom);
        TfrmCanvas* window = OpenBitmap(Fixture, Plain(40, 30, White), zoom);
        SelectRect();
        TGDIZoomImage* canvas = window->imgCanvas->Image();
        Mouse mouse(canvas);
        mouse.Enter();
        // Turns image points into screen points with integer division. At 33 percent (31,22)
        // becomes (10,7), cut down from 10.23 and 7.26, so screen and image pixels do not line up
        // and rounding differences between preview and result would show.
        const QPoint from(5 * zoom / 100, 4 * zoom / 100), to(31 * zoom / 100, 22 * zoom / 100);
        mouse.Press(from);
        mouse.Move(to);
        // The composed frame must be copied while the button is still held; the release commits
        // the shape and replaces the preview.
        const TGPBitmap preview = canvas->ComposedFrame().Clone();
        mouse.Release(to);
        // Brings the composed frame up to date with the committed pixels before it is compared.
        canvas->Repaint();
        EXPECT_EQ(Differences(canvas->ComposedFrame(), preview), "") << "the committed frame looks as its preview";
        window->SetModified(false);
        window->close();
    }
}

TEST_F(ToolRectTest, ThePanelsSectionRoundTripsAndClampsWhatItReads)
{
    EXPECT_EQ(SelectRect()->Panel()->pos(), QPoint(4, 0)) << "the panel stays where the bar holds it";
    EXPECT_TRUE(SelectRect()->Panel()->isVisible());
    {
        TToolRect* tool = Select(Fixture.Palette->actRoundRect);
        TfrmToolRect& panel = *tool->Panel();
        panel.btnDiamond->click();
        panel.btnOutline->click();
        panel.barWidth->SetPosition(7);
        panel.edtAngle->SetInteger(-45);
        panel.edtRadius->SetInteger(33);
        panel.cbReverse->setChecked(true);
        // Moving to a tool of another kind and then to the ellipse shows that the values outlive
        // the tool that set them. The panel is fetched again, since the earlier reference belongs
        // to the previous tool.
        Fixture.Palette->actZoom->trigger();
        TfrmToolRect& again = *Select(Fixture.Palette->actEllipse)->Panel();
        EXPECT_EQ(again.GetGradientType(), gtDiamond);
        EXPECT_EQ(again.GetOutlineType(), otOutline);
        EXPECT_TRUE(again.btnDiamond->isChecked());
        EXPECT_TRUE(again.btnOutline->isChecked());
        EXPECT_EQ(again.GetLineWidth(), 7);
        EXPECT_EQ(again.GetAngle(), -45);
        EXPECT_EQ(again.GetRadius(), 33);
        EXPECT_TRUE(again.GetReverse());
        EXPECT_TRUE(again.edtRadius->isHidden()) << "the ellipse shows no radius";
        // The controls follow the gradient type as well as the tool: a diamond gradient has a
        // centre to place but no angle.
        EXPECT_FALSE(again.pnlCenter->isHidden());
        EXPECT_TRUE(again.pnlAngle->isHidden());
    }
    const struct {
        int Stored;
        TGradientType Type;
    } types[] = {{4, gtSolid}, {6, gtSolid}, {-1, gtSolid}, {3, gtDiamond}, {0, gtLinear}};
    for (const auto& row : types) {
        SCOPED_TRACE(row.Stored);
        // The values are written while the zoom tool is active, so the next SelectRect takes up
        // what was saved here and not what an open shape panel still held.
        Fixture.Palette->actZoom->trigger();
        {
            TFrmToolRectSetting stored;
            stored.GradientType.Set(row.Stored);
            // Each of these lies outside its range and must come back at a limit or a valid
            // choice: radius -4 as 0, width 500 as 100, angle 999 as 180.
            stored.OutlineType.Set(9);
            stored.Radius.Set(-4);
            stored.Width.Set(500);
            stored.Angle.Set(999);
            stored.Reverse.Set(true);
            stored.Save();
        }
        TfrmToolRect& panel = *SelectRect()->Panel();
        EXPECT_EQ(panel.GetGradientType(), row.Type);
        EXPECT_EQ(panel.GetOutlineType(), otFill);
        EXPECT_EQ(panel.GetRadius(), 0);
        EXPECT_EQ(panel.GetLineWidth(), 100);
        EXPECT_EQ(panel.GetAngle(), 180);
        EXPECT_TRUE(panel.GetReverse());
    }
}

} // namespace velto
