/*
 * Probes gradient brushes, mostly by asking for the position or colour at single points, and in
 * two tests by filling a bitmap. A path brush gives position 0 on its outline and 1 at its centre
 * point, and its stops turn that position into a colour. Outside the path the position is negative
 * and the colour 0, which leaves the target as it was. Focus scales and a moved centre change
 * where position 1 is reached.
 */
#include "Platform/GPBrush.h"
#include "Platform/GPGraphics.h"
#include "Platform/GPPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velto {

namespace {

TGPPathGradientBrush EllipseBrush(const TGPRectF& rect)
{
    TGPGraphicsPath path;
    path.AddEllipse(rect);
    TGPPathGradientBrush brush(path);
    // Two stops may share position 0. Both are black here, so the brush runs from black on the
    // ellipse to white at the centre.
    EXPECT_TRUE(brush.SetInterpolationColors({0xFF000000u, 0xFF000000u, 0xFFFFFFFFu}, {0.0f, 0.0f, 1.0f}));
    return brush;
}

int Red(uint32_t color)
{
    return int((color >> 16) & 0xFF);
}

} // namespace

TEST(GPBrush, LinearBrushOfOnePointPaintsNothing)
{
    TGPLinearGradientBrush brush({4, 4}, {4, 4}, 0xFFFF0000u, 0xFF0000FFu);
    // Two equal points give no direction for a gradient, so the colour is 0 everywhere and the
    // fill below leaves the green.
    EXPECT_EQ(brush.ColorAt(4, 4), 0u);
    TGPBitmap target(8, 8);
    TGPGraphics graphics(target);
    graphics.Clear(0xFF00FF00u);
    graphics.FillRectangle(brush, {0, 0, 8, 8});
    EXPECT_EQ(target.GetPixel(3, 5), 0xFF00FF00u);
    // The second point itself has the last colour; the repetition starts beyond it.
    TGPLinearGradientBrush ruler({0, 0}, {360, 0}, 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_EQ(ruler.ColorAt(360, 0), 0xFFFFFFFFu);
    EXPECT_EQ(ruler.ColorAt(360.5, 0), 0xFF000000u);
}

TEST(GPBrush, PathBrushRunsFromThePathToTheCentre)
{
    const TGPPathGradientBrush brush = EllipseBrush({0, 0, 20, 10});
    EXPECT_EQ(brush.GetCenterPoint(), (TGPPointF{10, 5}));
    // On the ellipse the first colour, at the centre the last, linear along the rays.
    for (auto [x, y] : {std::pair{0.0, 5.0},
                        {20.0, 5.0},
                        {10.0, 0.0},
                        {10.0, 10.0},
                        {10 + 9.999999 * std::cos(0.7), 5 + 4.9999995 * std::sin(0.7)}})
        EXPECT_NEAR(brush.PositionAt(x, y), 0.0, 1e-6) << x << "," << y;
    EXPECT_EQ(brush.ColorAt(10, 5), 0xFFFFFFFFu);
    // The horizontal radius is 10 and the vertical one 5, so 5 to the right and 2.5 down are both
    // halfway.
    EXPECT_NEAR(brush.PositionAt(15, 5), 0.5, 1e-12);
    EXPECT_NEAR(brush.PositionAt(10, 7.5), 0.5, 1e-12);
    // Divided by their radii, both offsets are 0.25 * sqrt(2); the root of their summed squares is
    // 0.5, halfway along a slanted ray.
    EXPECT_NEAR(brush.PositionAt(10 + 2.5 * std::sqrt(2.0), 5 + 1.25 * std::sqrt(2.0)), 0.5, 1e-12);
    EXPECT_EQ(Red(brush.ColorAt(15, 5)), 128); // 127.5, halves to even
    // Outside the path nothing.
    for (auto [x, y] : {std::pair{-0.01, 5.0}, {20.5, 5.0}, {1.0, 1.0}, {19.0, 9.0}}) {
        EXPECT_LT(brush.PositionAt(x, y), 0) << x << "," << y;
        EXPECT_EQ(brush.ColorAt(x, y), 0u) << x << "," << y;
    }
}

TEST(GPBrush, FocusScalesAndCentrePoint)
{
    TGPPathGradientBrush brush = EllipseBrush({0, 0, 40, 40});
    brush.SetFocusScales(0.5f, 0.5f);
    // The inner half of the radius is the last colour, the rest runs to the edge.
    for (double r : {0.0, 3.0, 9.9, 10.0})
        EXPECT_EQ(brush.ColorAt(20 + r, 20), 0xFFFFFFFFu) << r;
    // The radius is 20 and the focus ends at 10, so a point at 15 is halfway through what is left.
    EXPECT_NEAR(brush.PositionAt(35, 20), 0.5, 1e-12);
    EXPECT_NEAR(brush.PositionAt(20, 5), 0.5, 1e-12);
    // Scales are held to 0..1: 2 becomes 1, and not-a-number becomes 0.
    brush.SetFocusScales(2, std::nanf(""));
    EXPECT_EQ(brush.GetFocusScaleX(), 1.0f);
    EXPECT_EQ(brush.GetFocusScaleY(), 0.0f);

    // A moved centre point takes the last colour with it.
    TGPPathGradientBrush moved = EllipseBrush({0, 0, 40, 40});
    moved.SetCenterPoint({10, 20});
    EXPECT_EQ(moved.ColorAt(10, 20), 0xFFFFFFFFu);
    EXPECT_NEAR(moved.PositionAt(5, 20), 0.5, 1e-12);  // halfway to the left edge
    // The ray to the right is now 30 long, from 10 to 40, so its middle is at 25; the one to the
    // left is only 10 long.
    EXPECT_NEAR(moved.PositionAt(25, 20), 0.5, 1e-12); // halfway to the right edge
    EXPECT_EQ(moved.ColorAt(0, 20), 0xFF000000u);
}

TEST(GPBrush, PathBrushOnPolygonsAndEmptyPaths)
{
    TGPGraphicsPath rectangle;
    rectangle.AddRectangle({0, 0, 20, 10});
    TGPPathGradientBrush diamond(rectangle);
    ASSERT_TRUE(diamond.SetInterpolationColors({0xFF000000u, 0xFFFFFFFFu}, {0.0f, 1.0f}));
    EXPECT_EQ(diamond.GetCenterPoint(), (TGPPointF{10, 5}));
    EXPECT_DOUBLE_EQ(diamond.PositionAt(0, 5), 0.0);
    EXPECT_NEAR(diamond.PositionAt(5, 5), 0.5, 1e-12);
    // On a rectangle the position follows the ray to the outline: (10, 2.5) is halfway from the
    // centre to the top edge.
    EXPECT_NEAR(diamond.PositionAt(10, 2.5), 0.5, 1e-12);
    EXPECT_NEAR(diamond.PositionAt(5, 2.5), 0.5, 1e-12); // the corner ray
    EXPECT_DOUBLE_EQ(diamond.PositionAt(0, 0), 0.0);
    EXPECT_LT(diamond.PositionAt(21, 5), 0);

    // Nothing is painted outside a path, whatever area is filled.
    TGPBitmap target(30, 30);
    TGPGraphics graphics(target);
    graphics.Clear(0xFF00FF00u);
    graphics.FillRectangle(diamond, {0, 0, 30, 30});
    // Pixels in column 0 or row 0 lie on the outline and get the first colour, black, which still
    // differs from the green ground.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            EXPECT_EQ(target.GetPixel(x, y) == 0xFF00FF00u, x >= 20 || y >= 10) << x << "," << y;

    // With no width or no height a shape encloses no area. Ellipses and rectangles are both tried,
    // along a row that crosses them.
    for (const TGPRectF& empty : {TGPRectF{5, 5, 0, 10}, TGPRectF{5, 5, 10, 0}}) {
        TGPGraphicsPath flat;
        flat.AddEllipse(empty);
        const TGPPathGradientBrush none(flat);
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(none.ColorAt(x, 7), 0u);
        TGPGraphicsPath line;
        line.AddRectangle(empty);
        const TGPPathGradientBrush noneEither(line);
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(noneEither.ColorAt(x, 7), 0u);
    }
    // A path without any figure must also be accepted and paint nothing.
    EXPECT_EQ(TGPPathGradientBrush(TGPGraphicsPath()).ColorAt(0, 0), 0u);
}

} // namespace velto
