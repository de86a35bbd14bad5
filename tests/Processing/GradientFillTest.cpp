#include "Processing/GradientFill.h"

#include <gtest/gtest.h>

namespace velto {

namespace {

TGradient BlackToWhite()
{
    TGradient gradient;
    gradient.Add(ctCustom, 0xFF000000u, 0);
    gradient.Add(ctCustom, 0xFFFFFFFFu, 1);
    return gradient;
}

TGPBitmap Paint(const TGradientLayout& layout, int w = 40, int h = 30)
{
    const TGradient gradient = BlackToWhite();
    TGPBitmap bitmap(w, h);
    bitmap.Fill(0xFF123456u);
    PaintGradient(bitmap, &gradient, layout);
    return bitmap;
}

int Grey(uint32_t color)
{
    return int(color & 0xFF);
}

TGradientLayout Drag(TGradientType type, TPoint start, TPoint stop, bool reverse = false)
{
    TGradientLayout layout;
    layout.Type = type;
    layout.Start = start;
    layout.Stop = stop;
    layout.Reverse = reverse;
    return layout;
}

bool AllOpaque(const TGPBitmap& bitmap)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if ((bitmap.GetPixel(x, y) >> 24) != 0xFF)
                return false;
    return true;
}

} // namespace

TEST(GradientFill, LinearAndReflectedRunFromThePressToTheCurrentPointAndStayFlatBeyond)
{
    for (const bool reverse : {false, true}) {
        const TGPBitmap linear = Paint(Drag(gtLinear, {10, 5}, {30, 5}, reverse));
        const uint32_t first = reverse ? 0xFFFFFFFFu : 0xFF000000u;
        const uint32_t last = reverse ? 0xFF000000u : 0xFFFFFFFFu;
        for (int y : {0, 15, 29}) {
            for (int x = 0; x <= 10; ++x)
                EXPECT_EQ(linear.GetPixel(x, y), first) << x << "," << y << " reverse " << reverse;
            for (int x = 30; x < 40; ++x)
                EXPECT_EQ(linear.GetPixel(x, y), last) << x << "," << y << " reverse " << reverse;
            EXPECT_NEAR(Grey(linear.GetPixel(20, y)), 127.5, 1);
        }
    }
    // Reflected: the first stop at the drag's midpoint, the last at both ends and beyond.
    const TGPBitmap reflected = Paint(Drag(gtReflected, {10, 5}, {30, 5}));
    EXPECT_EQ(reflected.GetPixel(20, 12), 0xFF000000u);
    for (int x : {0, 5, 10, 30, 35, 39})
        EXPECT_EQ(reflected.GetPixel(x, 12), 0xFFFFFFFFu) << x;
    EXPECT_NEAR(Grey(reflected.GetPixel(15, 12)), 127.5, 1);
    // A click paints nothing: the working bitmap stays cleared.
    EXPECT_EQ(Paint(Drag(gtLinear, {7, 7}, {7, 7})).GetPixel(3, 3), 0x00FFFFFFu);
}

TEST(GradientFill, RadialAndDiamondHaveTheBorderColourOutsideAndAfterAClick)
{
    for (const TGradientType type : {gtRadial, gtDiamond}) {
        for (const bool reverse : {false, true}) {
            const uint32_t border = reverse ? 0xFFFFFFFFu : 0xFF000000u;
            const uint32_t centre = reverse ? 0xFF000000u : 0xFFFFFFFFu;
            // The corners given the other way round make the same fill.
            const TGPBitmap fill = Paint(Drag(type, {30, 25}, {10, 5}, reverse));
            EXPECT_TRUE(AllOpaque(fill)) << type;
            for (const TPoint outside : {TPoint{0, 0}, TPoint{39, 29}, TPoint{5, 15}, TPoint{35, 15}})
                EXPECT_EQ(fill.GetPixel(outside.X, outside.Y), border) << type << " " << outside.X;
            EXPECT_EQ(fill.GetPixel(20, 15), centre) << type;
            const TGPBitmap click = Paint(Drag(type, {12, 12}, {12, 12}, reverse));
            for (int y = 0; y < 30; y += 7)
                for (int x = 0; x < 40; x += 7)
                    EXPECT_EQ(click.GetPixel(x, y), border) << type << " " << x << "," << y;
        }
    }
    // Centre X at 0 % puts the last colour on the rectangle's left side.
    TGradientLayout left = Drag(gtRadial, {10, 5}, {30, 25});
    left.CenterX = 0;
    const TGPBitmap moved = Paint(left);
    EXPECT_GT(Grey(moved.GetPixel(11, 15)), 230);
    EXPECT_LT(Grey(moved.GetPixel(25, 15)), 128);
    // Focus scales of 50 % give the last colour over the inner half.
    TGradientLayout focus = Drag(gtDiamond, {0, 0}, {40, 30});
    focus.FocusX = 50;
    focus.FocusY = 50;
    const TGPBitmap focused = Paint(focus);
    EXPECT_TRUE(AllOpaque(focused));
    EXPECT_EQ(focused.GetPixel(11, 8), 0xFFFFFFFFu);
    EXPECT_EQ(focused.GetPixel(29, 22), 0xFFFFFFFFu);
    EXPECT_LT(Grey(focused.GetPixel(5, 15)), 255);
}

TEST(GradientFill, RadialAndDiamondLeaveNoPixelUnpaintedAtTheShapesEdge)
{
    TGradient opaque;
    opaque.Add(ctCustom, 0xFFFF0000u, 0);
    opaque.Add(ctCustom, 0xFF00FF00u, 0.5);
    opaque.Add(ctCustom, 0xFFFF0000u, 1);
    for (const TGradientType type : {gtRadial, gtDiamond})
        for (const int w : {2, 7, 16, 33, 58})
            for (const int h : {3, 12, 17, 40})
                for (const int offset : {0, 1, 5}) {
                    TGPBitmap bitmap(80, 60);
                    PaintGradient(bitmap, &opaque,
                                  Drag(type, {4 + offset, 3 + offset}, {4 + offset + w, 3 + offset + h}));
                    EXPECT_TRUE(AllOpaque(bitmap)) << type << " " << w << "x" << h << " +" << offset;
                }
    // A translucent gradient keeps its own alpha inside and the border colour outside.
    TGradient translucent;
    translucent.Add(ctCustom, 0x80000000u, 0);
    translucent.Add(ctCustom, 0x40FFFFFFu, 1);
    TGPBitmap bitmap(40, 30);
    bitmap.Fill(0xFF123456u);
    PaintGradient(bitmap, &translucent, Drag(gtRadial, {10, 5}, {30, 25}));
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0x80000000u);
    EXPECT_EQ(bitmap.GetPixel(20, 15), 0x40FFFFFFu);
}

TEST(GradientFill, AngleStartsOnTheDragRayAndTurnsClockwise)
{
    // The drag points up and to the right at 45 degrees on screen.
    const TGPBitmap angle = Paint(Drag(gtAngle, {20, 20}, {28, 12}), 41, 41);
    for (int step = 1; step <= 15; ++step)
        EXPECT_EQ(angle.GetPixel(20 + step, 20 - step), 0xFF000000u) << step;
    // A quarter turn clockwise from that ray (down and to the right) is a quarter of
    // the way, and the colours grow on round the turn.
    EXPECT_NEAR(Grey(angle.GetPixel(30, 30)), 64.5, 1);
    EXPECT_GT(Grey(angle.GetPixel(10, 10)), Grey(angle.GetPixel(10, 30)));
    EXPECT_GT(Grey(angle.GetPixel(10, 30)), Grey(angle.GetPixel(30, 30)));
    // Reversed, the last stop lies on the ray.
    EXPECT_EQ(Paint(Drag(gtAngle, {20, 20}, {28, 12}, true), 41, 41).GetPixel(25, 15), 0xFFFFFFFFu);
}

TEST(GradientFill, NullBitmapOrNoGradientIsLeftAlone)
{
    TGPBitmap none;
    const TGradient gradient = BlackToWhite();
    PaintGradient(none, &gradient, TGradientLayout());
    EXPECT_TRUE(none.IsNull());
    TGPBitmap bitmap(4, 4);
    bitmap.Fill(0xFF010203u);
    PaintGradient(bitmap, nullptr, TGradientLayout());
    EXPECT_EQ(bitmap.GetPixel(1, 1), 0xFF010203u);
    // A gradient without stops paints transparent over the cleared bitmap.
    PaintGradient(bitmap, std::make_unique<TGradient>().get(), Drag(gtRadial, {0, 0}, {3, 3}));
    EXPECT_EQ(bitmap.GetPixel(0, 0) >> 24, 0u);
}

} // namespace velto
