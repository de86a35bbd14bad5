/*
 * Checks the brushes that TGradientToBrush makes from a list of colour stops, mostly by asking a
 * brush for its colour at chosen points and comparing it with values worked out by hand. Local
 * helpers build a black to white gradient and a brush in one call, so a grey level tells the
 * position along the gradient. For the angle type the brush acts as a ruler whose x coordinate is
 * degrees from 0 to 360, and DrawAngleGradient paints a bitmap from that ruler. One linear fill is
 * also compared with a picture drawn by ImageMagick.
 */
#include "Processing/GradientToBrush.h"

#include "Platform/GPGraphics.h"
#include "Platform/PngCodec.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Opaque stops at 0 and 1 make the grey at position t equal to 255 x t rounded, so 0.2 gives 51.
TGradient BlackToWhite()
{
    TGradient gradient;
    gradient.Add(ctCustom, 0xFF000000u, 0);
    gradient.Add(ctCustom, 0xFFFFFFFFu, 1);
    return gradient;
}

// The size comes last here and defaults to 10 x 10, while CreateGradientBrush takes it before the
// points. The builder is gone on return, so the brush has to work without it.
std::unique_ptr<TGPBrush> Brush(const TGradient& gradient, TGradientType type, int x1, int y1, int x2, int y2,
                                bool reverse = false, int w = 10, int h = 10)
{
    TGradientToBrush gtb;
    return gtb.CreateGradientBrush(&gradient, w, h, x1, y1, x2, y2, reverse, type);
}

// Reads the blue byte alone, which is the grey level only while red, green and blue are equal.
int Grey(uint32_t color)
{
    return int(color & 0xFF);
}

} // namespace

TEST(GradientToBrush, StopArrays)
{
    TGradient gradient;
    gradient.Add(ctCustom, 0xFF0000FFu, 0.25);
    gradient.Add(ctCustom, 0xFFFF0000u, 0.5);
    TGradientToBrush gtb;
    std::vector<uint32_t> colors;
    std::vector<float> positions;
    // Without a gradient (or stops) two transparent entries.
    EXPECT_EQ(gtb.GetColorsAndPos(colors, positions, false), 2);
    EXPECT_EQ(colors, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(Brush(gradient, gtSolid, 0, 0, 5, 5), nullptr);
    // The gradient does have stops, so the null result comes from the type alone.
    EXPECT_EQ(Brush(gradient, TGradientType(9), 0, 0, 5, 5), nullptr);
    EXPECT_EQ(TGradientToBrush().CreateGradientBrush(nullptr, 9, 9, 0, 0, 5, 5, false, gtLinear), nullptr);

    // Reversed the stops run last to first at 1 - position: 0.25 becomes 0.75.
    const auto brush = Brush(gradient, gtAngle, 0, 0, 0, 0, true);
    ASSERT_NE(brush, nullptr);
    // Reversed, red sits at 0.5 and blue at 0.75, which is 180 and 270 degrees. Before the first
    // stop the colour stays flat, so 0 degrees is already red.
    EXPECT_EQ(brush->ColorAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(brush->ColorAt(180, 0), 0xFFFF0000u);
    EXPECT_EQ(brush->ColorAt(270, 0), 0xFF0000FFu);
    EXPECT_EQ(brush->ColorAt(360, 0), 0xFF0000FFu); // the last stop, no seam
    const auto forward = Brush(gradient, gtAngle, 0, 0, 0, 0);
    EXPECT_EQ(forward->ColorAt(90, 0), 0xFF0000FFu);
    EXPECT_EQ(forward->ColorAt(360, 0), 0xFFFF0000u);
    // 135 / 360 = 0.375 lies halfway between the stops at 0.25 and 0.5; red and blue are both
    // 127.5, rounded to 0x80.
    EXPECT_EQ(forward->ColorAt(135, 0), 0xFF800080u);
}

TEST(GradientToBrush, LinearAndReflected)
{
    const TGradient gradient = BlackToWhite();
    const auto linear = Brush(gradient, gtLinear, 0, 0, 10, 0);
    EXPECT_EQ(linear->ColorAt(0, 0), 0xFF000000u);
    EXPECT_EQ(linear->ColorAt(10, 0), 0xFFFFFFFFu);
    // The axis is horizontal, so y has no influence: x = 5 gives 127.5, rounded to 128, and x = 2
    // gives 51.
    EXPECT_EQ(Grey(linear->ColorAt(5, 7)), 128);
    EXPECT_EQ(Grey(linear->ColorAt(2, 9)), 51);
    // Flat beyond both points over the whole image diagonal.
    const double diag = std::sqrt(200.0);
    // The probes reach to 0.01 short of one diagonal, about 14.14, beyond each end point. A
    // gradient that repeated past its ends would show the wrong colour here.
    for (double x : {-diag + 0.01, -5.0, -0.01})
        EXPECT_EQ(linear->ColorAt(x, 4), 0xFF000000u) << x;
    for (double x : {10.01, 15.0, 10 + diag - 0.01})
        EXPECT_EQ(linear->ColorAt(x, 4), 0xFFFFFFFFu) << x;

    const auto reversed = Brush(gradient, gtLinear, 0, 0, 10, 0, true);
    EXPECT_EQ(reversed->ColorAt(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(reversed->ColorAt(10, 0), 0xFF000000u);

    const auto reflected = Brush(gradient, gtReflected, 0, 0, 10, 0);
    // The first colour lies midway between the two points and the last one at both ends. x = 2 is
    // 3 of 5 units from the middle, so its grey is 0.6 x 255 = 153.
    EXPECT_EQ(reflected->ColorAt(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(reflected->ColorAt(5, 0), 0xFF000000u);
    EXPECT_EQ(reflected->ColorAt(10, 0), 0xFFFFFFFFu);
    EXPECT_EQ(reflected->ColorAt(-4, 3), 0xFFFFFFFFu);
    EXPECT_EQ(Grey(reflected->ColorAt(2, 0)), 153);
    const auto reflectedBack = Brush(gradient, gtReflected, 0, 0, 10, 0, true);
    EXPECT_EQ(reflectedBack->ColorAt(0, 0), 0xFF000000u);
    EXPECT_EQ(reflectedBack->ColorAt(5, 0), 0xFFFFFFFFu);

    // One point only: nothing painted.
    for (TGradientType type : {gtLinear, gtReflected})
        for (auto [x, y] : {std::pair{4.0, 4.0}, {0.0, 9.0}})
            EXPECT_EQ(Brush(gradient, type, 4, 4, 4, 4)->ColorAt(x, y), 0u);
}

TEST(GradientToBrush, TransparentEndsInterpolateUnpremultiplied)
{
    TGradient gradient;
    gradient.Add(ctCustom, 0xFF000000u, 0);
    gradient.Add(ctCustom, 0x00FFFFFFu, 1);
    // Premultiplied, the clear white end would carry no colour and the middle would stay black.
    // Interpolating the plain channels gives about 127.5 in each of the four.
    const uint32_t mid = Brush(gradient, gtLinear, 0, 0, 10, 0)->ColorAt(5, 0);
    for (int shift = 0; shift <= 24; shift += 8)
        EXPECT_NEAR(int((mid >> shift) & 0xFF), 127.5, 1) << shift;
}

TEST(GradientToBrush, RadialAndDiamond)
{
    const TGradient gradient = BlackToWhite();
    // The points are opposite corners of the ellipse's box: centre (10, 5), radii 10 and 5. The
    // first colour is on the rim and the last at the centre, while the box corner (0, 0) lies
    // outside and stays clear.
    const auto radial = Brush(gradient, gtRadial, 0, 0, 20, 10);
    for (auto [x, y] : {std::pair{0, 5}, {20, 5}, {10, 0}, {10, 10}})
        EXPECT_EQ(radial->ColorAt(x, y), 0xFF000000u) << x << "," << y;
    EXPECT_EQ(radial->ColorAt(10, 5), 0xFFFFFFFFu);
    EXPECT_EQ(radial->ColorAt(0, 0), 0u);
    // The corners in any order give the same ellipse.
    const auto turned = Brush(gradient, gtRadial, 20, 10, 0, 0);
    // The loops go one unit past the box on each side, so the clear surroundings are compared too.
    for (int y = -1; y <= 11; ++y)
        for (int x = -1; x <= 21; ++x)
            EXPECT_EQ(turned->ColorAt(x, y), radial->ColorAt(x, y)) << x << "," << y;

    const auto diamond = Brush(gradient, gtDiamond, 0, 0, 20, 20);
    const auto swapped = Brush(gradient, gtDiamond, 20, 20, 0, 0);
    for (int y = -1; y <= 21; ++y)
        for (int x = -1; x <= 21; ++x)
            EXPECT_EQ(swapped->ColorAt(x, y), diamond->ColorAt(x, y)) << x << "," << y;
    EXPECT_EQ(diamond->ColorAt(0, 7), 0xFF000000u);
    EXPECT_EQ(diamond->ColorAt(10, 10), 0xFFFFFFFFu);
    // The larger of the two offsets from the centre counts: 5 of 10 across beats 2 of 10 down, so
    // the position is 0.5.
    EXPECT_EQ(Grey(diamond->ColorAt(15, 12)), 128);

    // Reversed, the last stop lies on the border.
    EXPECT_EQ(Brush(gradient, gtRadial, 0, 0, 20, 10, true)->ColorAt(0, 5), 0xFFFFFFFFu);
    // An empty shape paints nothing.
    EXPECT_EQ(Brush(gradient, gtRadial, 3, 3, 3, 9)->ColorAt(3, 5), 0u);
    EXPECT_EQ(Brush(gradient, gtDiamond, 3, 3, 9, 3)->ColorAt(5, 3), 0u);
}

TEST(GradientToBrush, ManyStopsBuildAndPaint)
{
    TGradient gradient;
    // Dividing by 149 puts the last of the 150 stops at exactly 1. Every colour is opaque, so a
    // painted pixel can't be 0 even where it is black.
    for (int i = 0; i < 150; ++i)
        gradient.Add(ctCustom, 0xFF000000u | uint32_t(i), i / 149.0);
    TGPBitmap target(64, 64);
    for (TGradientType type : {gtLinear, gtRadial, gtReflected, gtDiamond, gtAngle}) {
        const auto brush = Brush(gradient, type, 3, 5, 60, 50, type == gtDiamond, 64, 64);
        ASSERT_NE(brush, nullptr);
        TGPGraphics graphics(target);
        graphics.Clear(0);
        graphics.FillRectangle(*brush, {0, 0, 64, 64});
        // The pixel is next to the middle of the box from (3, 5) to (60, 50), which each of these
        // shapes covers.
        EXPECT_NE(target.GetPixel(31, 27), 0u) << type;
    }
    // Positions changed out of order in code still paint.
    gradient.GetItem(3)->Position = 2;
    // NaN compares false with everything, so code that orders the stops or searches them can't
    // rely on it. Only full opacity is asserted, not a colour.
    gradient.GetItem(4)->Position = std::nan("");
    EXPECT_EQ(Brush(gradient, gtLinear, 0, 0, 63, 0, false, 64, 64)->ColorAt(40, 0) >> 24, 0xFFu);
}

TEST(GradientToBrush, AngleGradientStartsOnTheDragRayAndTurnsClockwise)
{
    TGradient gradient;
    gradient.Add(ctCustom, 0xFF000000u, 0);
    gradient.Add(ctCustom, 0xFFFFFFFFu, 1);
    const auto ruler = Brush(gradient, gtAngle, 0, 0, 0, 0);
    TGPBitmap bitmap(41, 41);
    // The drag ray points down the screen: 90 degrees clockwise from the x axis.
    DrawAngleGradient(bitmap, *ruler, 20, 20, 90);
    // These pixels are at 90 degrees, and less the start angle of 90 that is ruler column 0.
    for (int y = 21; y < 41; ++y)
        EXPECT_EQ(bitmap.GetPixel(20, y), 0xFF000000u) << y;
    // A quarter turn on, clockwise on screen (towards the left), a quarter of the way.
    EXPECT_EQ(Grey(bitmap.GetPixel(5, 20)), Grey(ruler->ColorAt(90, 0)));
    EXPECT_EQ(Grey(bitmap.GetPixel(20, 5)), Grey(ruler->ColorAt(180, 0)));
    // The ray to the right counts as 360 degrees, not 0: 360 - 90 = 270.
    EXPECT_EQ(Grey(bitmap.GetPixel(35, 20)), Grey(ruler->ColorAt(270, 0)));
    // Just after the ray the colours have begun to move; just before it they are
    // nearly the last one. The centre is at angle 360.
    EXPECT_EQ(bitmap.GetPixel(19, 40), ruler->ColorAt(3, 0));
    EXPECT_EQ(bitmap.GetPixel(21, 40), ruler->ColorAt(358, 0));
    EXPECT_EQ(bitmap.GetPixel(20, 20), ruler->ColorAt(270, 0));
    // A bitmap without pixels must be left as it is.
    TGPBitmap none;
    DrawAngleGradient(none, *ruler, 0, 0, 0);
    EXPECT_TRUE(none.IsNull());
}

TEST(GradientToBrush, AngleGradientGivesEveryPixelTheRulerColourAtItsRoundedAngle)
{
    TGradient gradient;
    gradient.Add(ctCustom, 0xFF000000u, 0);
    gradient.Add(ctCustom, 0x80FF0000u, 0.3);
    gradient.Add(ctCustom, 0xFF00FF00u, 0.7);
    gradient.Add(ctCustom, 0xFFFFFFFFu, 1);
    const auto ruler = Brush(gradient, gtAngle, 0, 0, 0, 0);
    // Centres inside, on the edges, between rows' mirrors and outside the picture.
    const struct Case {
        int W, H, X, Y, Angle;
    } cases[] = {{600, 600, 300, 250, 0}, {61, 40, 30, 39, 45}, {61, 40, 0, 0, 200},   {33, 70, 16, 60, 359},
                 {40, 40, -5, 12, 90},    {40, 40, 20, 55, 10}, {40, 40, 7, -30, 300}, {1, 9, 0, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " at " << c.X << "," << c.Y);
        TGPBitmap bitmap(c.W, c.H);
        DrawAngleGradient(bitmap, *ruler, c.X, c.Y, c.Angle);
        // Counts every mismatch but reports the first five only, so one broken case doesn't flood
        // the log.
        int wrong = 0;
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x) {
                const int angle =
                    std::clamp(int(std::nearbyint(TCoordinateUtilities::GetAngle360(c.X, c.Y, x, y))), 0, 360);
                // The ruler has 361 columns, 0 to 360, hence the modulus. In C++ the remainder
                // keeps the sign, so 361 is added: angle 10 with start 45 gives -35, then 326.
                const int column = ((angle - c.Angle) % 361 + 361) % 361;
                if (bitmap.GetPixel(x, y) != ruler->ColorAt(column, 1) && wrong++ < 5)
                    ADD_FAILURE() << x << "," << y << " angle " << angle;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GradientToBrush, LinearAgreesWithImageMagick)
{
    if (!test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick missing";
    // ImageMagick's gradient runs from the first colour on the top row to the second
    // on the bottom row.
    const QString folder = test::NewTempFolder();
    ASSERT_EQ(test::RunTool("convert", {"-size", "3x100", "gradient:#204080-#F0C010", "PNG32:" + folder + "/im.png"}),
              0);
    const std::optional<TGPBitmap> peer = TPngCodec::Decode(test::ReadAll(folder + "/im.png"));
    ASSERT_TRUE(peer.has_value());
    TGradient gradient;
    gradient.Add(ctCustom, 0xFF204080u, 0);
    gradient.Add(ctCustom, 0xFFF0C010u, 1);
    // Row y lies at y / 99 of the way, so rows 0 and 99 carry the exact end colours as in the
    // other picture. One level of difference is allowed for rounding.
    const auto brush = Brush(gradient, gtLinear, 1, 0, 1, 99, false, 3, 100);
    TGPBitmap ours(3, 100);
    TGPGraphics graphics(ours);
    graphics.FillRectangle(*brush, {0, 0, 3, 100});
    for (int y = 0; y < 100; ++y)
        for (int shift = 0; shift <= 24; shift += 8)
            EXPECT_NEAR(int((ours.GetPixel(1, y) >> shift) & 0xFF), int((peer->GetPixel(1, y) >> shift) & 0xFF), 1)
                << y << " " << shift;
}

} // namespace velto
