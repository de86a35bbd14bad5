/*
 * Checks the operators that change one pixel's alpha, red, green and blue in place, and the code
 * that runs them over bitmaps. Most tests set an operator's parameters and pass single pixels
 * through Applied; settings stay in the operator, so later assertions in a test build on earlier
 * setter calls. Hue tests convert to and from hue, saturation and brightness with TConvertColor.
 * The bitmap tests then cover masks, equal results on one thread and many, and operators that need
 * pixels in order. The last test holds ReplaceLightMask to the same pixels that TReplacePixelOp
 * changes.
 */
#include "Processing/PixelOPUnary.h"

#include "Model/BlendModes.h"
#include "Model/Convert.h"
#include "Processing/PseudoRandom.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <set>

namespace velto {

namespace {

// Channels are ints because Apply takes int references. The field order is alpha first, the same
// as Apply's arguments.
struct TPix {
    int A, R, G, B;
    friend bool operator==(const TPix&, const TPix&) = default;
};

// Lets a failed comparison print the four channels in readable form.
std::ostream& operator<<(std::ostream& out, const TPix& p)
{
    return out << "(" << p.A << ", " << p.R << ", " << p.G << ", " << p.B << ")";
}

// The pixel is taken by value, so the caller's input stays as it was and can be compared with the
// result.
TPix Applied(TUnaryPixelOp& op, TPix p)
{
    op.Apply(p.A, p.R, p.G, p.B);
    return p;
}

// Drops saturation and brightness. The result means something only for coloured pixels, since a
// grey has no hue of its own.
int HueOf(const TPix& p)
{
    int h = 0, s = 0, v = 0;
    TConvertColor::RGBToHSB(p.R, p.G, p.B, h, s, v);
    return h;
}

// Full saturation and brightness keep the 8-bit channels fine enough for a whole degree to survive
// the trip there and back, which the hue tests depend on.
TPix FromHue(int hue)
{
    TPix p{255, 0, 0, 0};
    TConvertColor::HSBToRGB(hue, 100, 100, p.R, p.G, p.B);
    return p;
}

} // namespace

TEST(PixelOPUnary, OperatorsWithoutParameters)
{
    struct Case {
        std::function<std::unique_ptr<TUnaryPixelOp>()> make;
        TPix in, out;
    };
    // Turns a sample operator into a factory that copies it on each call. The table needs copyable
    // entries, which a unique_ptr would not be.
    auto make = [](auto op) { return [op] { return std::unique_ptr<TUnaryPixelOp>(new decltype(op)(op)); }; };
    // The greys fit weights of 0.30, 0.59 and 0.11: pure blue gives 255 x 0.11 = 28.05, and (10,
    // 20, 30) gives 3 + 11.8 + 3.3 = 18.1. The single and double colour operators put that grey in
    // the channels they keep and clear the others. Alpha passes through, even when it is 0.
    const Case cases[] = {
        {make(TGrayscalePixelOp()), {9, 255, 0, 0}, {9, 76, 76, 76}},
        {make(TGrayscalePixelOp()), {9, 0, 255, 0}, {9, 150, 150, 150}},
        {make(TGrayscalePixelOp()), {9, 0, 0, 255}, {9, 28, 28, 28}},
        {make(TInvertPixelOp()), {0, 0, 100, 255}, {0, 255, 155, 0}},
        {make(TRedPixelOp()), {7, 10, 20, 30}, {7, 18, 0, 0}},
        {make(TGreenPixelOp()), {7, 10, 20, 30}, {7, 0, 18, 0}},
        {make(TBluePixelOp()), {7, 10, 20, 30}, {7, 0, 0, 18}},
        {make(TYellowPixelOp()), {7, 10, 20, 30}, {7, 18, 18, 0}},
        {make(TCyanPixelOp()), {7, 10, 20, 30}, {7, 0, 18, 18}},
        {make(TMagentaPixelOp()), {7, 10, 20, 30}, {7, 18, 0, 18}},
        {make(TSwapRGPixelOp()), {7, 1, 2, 3}, {7, 2, 1, 3}},
        {make(TSwapRBPixelOp()), {7, 1, 2, 3}, {7, 3, 2, 1}},
        {make(TSwapGBPixelOp()), {7, 1, 2, 3}, {7, 1, 3, 2}},
    };
    for (const Case& c : cases) {
        auto op = c.make();
        EXPECT_EQ(Applied(*op, c.in), c.out) << c.in;
    }
}

TEST(PixelOPUnary, SettersClamp)
{
    TColorBalancePixelOp balance;
    balance.SetAddRed(300);
    balance.SetAddGreen(-300);
    balance.SetAddBlue(17);
    EXPECT_EQ(std::tuple(balance.AddRed, balance.AddGreen, balance.AddBlue), std::tuple(255, -255, 17));
    // The sums are clamped as well as the settings: 10 + 255 and 250 + 17 stop at 255, and 10 -
    // 255 stops at 0.
    EXPECT_EQ(Applied(balance, {1, 10, 10, 250}), (TPix{1, 255, 0, 255}));

    TBrightnessContrastPixelOp bc;
    bc.SetAddBri(-999);
    bc.SetAddCon(101);
    EXPECT_EQ(std::pair(bc.AddBri, bc.AddCon), std::pair(-255, 100));

    THuePixelOp hue;
    hue.SetAddHue(-181);
    hue.SetAddSat(150);
    hue.SetAddBri(-150);
    hue.SetRangeStart(-1);
    hue.SetRangeStop(360);
    // The shift runs from -180 to 180, but the window ends are hues and stop at 0 and 359.
    EXPECT_EQ(std::tuple(hue.AddHue, hue.AddSat, hue.AddBri, hue.RangeStart, hue.RangeStop),
              std::tuple(-180, 100, -100, 0, 359));

    TColorizePixelOp colorize;
    EXPECT_EQ(colorize.Hue, 180);
    colorize.SetHue(400);
    EXPECT_EQ(colorize.Hue, 359);

    TMakeTranspPixelOp transp;
    transp.SetTolerancy(150);
    transp.SetSoftEdge(-5);
    // TolPix is the percentage on the 0 to 255 scale and has to follow each SetTolerancy call: 50
    // percent is 127.5, rounded to 128.
    EXPECT_EQ(std::tuple(transp.Tolerancy, transp.TolPix, transp.SoftEdge), std::tuple(100, 255, 0));
    transp.SetTolerancy(50);
    EXPECT_EQ(transp.TolPix, 128);

    TColorNoisePixelOp noise;
    noise.SetAddNoise(601);
    EXPECT_EQ(noise.AddNoise, 600);
    noise.SetAddNoise(-1);
    EXPECT_EQ(noise.AddNoise, 0);

    TLevelsPixelOp levels;
    levels.SetGamma(1, 20);
    levels.SetGamma(2, 0.01);
    // There are three channels, 0 to 2, so index 3 must be ignored and not written past them.
    // Gamma itself is held between 0.1 and 10.
    levels.SetGamma(3, 5);
    EXPECT_EQ(levels.GetGamma(0), 1.0);
    EXPECT_EQ(levels.GetGamma(1), 10.0);
    EXPECT_EQ(levels.GetGamma(2), 0.1);
}

TEST(PixelOPUnary, BrightnessAndContrast)
{
    TBrightnessContrastPixelOp op;
    op.SetAddBri(20);
    // Brightness is a plain addition: 240 + 20 stops at 255.
    EXPECT_EQ(Applied(op, {5, 0, 240, 100}), (TPix{5, 20, 255, 120}));

    op.SetAddBri(0);
    op.SetAddCon(50);
    // d = 100: 200 gets 73 x 100 div 255 = 28 more; 50 gets 77 x 100 div 255 = 30 less.
    EXPECT_EQ(Applied(op, {5, 200, 50, 127}), (TPix{5, 228, 20, 127}));
    op.SetAddCon(-50);
    // The same amounts as above with the sign turned: 200 - 28 = 172 and 50 + 30 = 80. The pivot
    // 127 doesn't move.
    EXPECT_EQ(Applied(op, {5, 200, 50, 127}), (TPix{5, 172, 80, 127}));

    op.UseLegacy = true;
    op.SetAddCon(100);
    // k = 1250: 129 gives 129 + 1250 div 10 = 254, and 128 counts as 129.
    EXPECT_EQ(Applied(op, {5, 129, 128, 127}), (TPix{5, 254, 254, 2}));
    op.SetAddCon(50);
    // 138 and 118 move by the same 34 in opposite directions, and white stays at 255.
    EXPECT_EQ(Applied(op, {5, 138, 118, 255}), (TPix{5, 172, 84, 255}));
    op.SetAddCon(1);
    EXPECT_EQ(Applied(op, {5, 200, 10, 255}), (TPix{5, 200, 10, 255}));
    // Reduction: round(|v - 127| x -50 / 100) with halves to even, never past 128.
    op.SetAddCon(-50);
    // 200 is 73 above the pivot, half is 36.5, to even 36, so 164. 10 is 117 below, 58.5 becomes
    // 58, so 68.
    EXPECT_EQ(Applied(op, {5, 200, 10, 129}), (TPix{5, 164, 68, 128}));
    op.SetAddCon(-100);
    // 255 would lose 128 and reach 127 but is stopped at 128, while 0 rises the full 127. Values
    // above the pivot so never cross to the other side.
    EXPECT_EQ(Applied(op, {5, 255, 0, 128}), (TPix{5, 128, 127, 128}));
}

TEST(PixelOPUnary, HueShiftWrapsAndKeepsAlpha)
{
    THuePixelOp op;
    op.SetAddHue(180);
    const TPix magenta = FromHue(300);
    // Makes sure the conversion returns the hue it was given, or the next check would prove
    // nothing.
    ASSERT_EQ(HueOf(magenta), 300);
    TPix out = Applied(op, {77, magenta.R, magenta.G, magenta.B});
    // 300 + 180 = 480 wraps to 120; below, 100 - 180 = -80 wraps to 280.
    EXPECT_EQ(HueOf(out), 120);
    EXPECT_EQ(out.A, 77);

    op.SetAddHue(-180);
    const TPix h100 = FromHue(100);
    ASSERT_EQ(HueOf(h100), 100);
    EXPECT_EQ(HueOf(Applied(op, h100)), 280);
}

TEST(PixelOPUnary, HueWindow)
{
    THuePixelOp op;
    op.SetAddHue(10);
    // Holds the operator by reference, so each later setter call takes effect. The shift of 10
    // degrees is enough to show whether a hue was let through.
    auto changes = [&op](int hue) { return HueOf(Applied(op, FromHue(hue))) != hue; };

    // A start above the stop means the window runs through 0: 300 to 359 and 0 to 60, both ends
    // included.
    op.SetRangeStart(300);
    op.SetRangeStop(60);
    EXPECT_TRUE(changes(330));
    EXPECT_TRUE(changes(30));
    EXPECT_TRUE(changes(300));
    EXPECT_TRUE(changes(60));
    EXPECT_FALSE(changes(180));
    EXPECT_FALSE(changes(299));

    op.SetRangeStart(100);
    op.SetRangeStop(200);
    EXPECT_TRUE(changes(150));
    EXPECT_FALSE(changes(30));

    // Equal ends admit only that hue.
    op.SetRangeStart(120);
    op.SetRangeStop(120);
    EXPECT_TRUE(changes(120));
    EXPECT_FALSE(changes(121));
    EXPECT_FALSE(changes(0));
    EXPECT_FALSE(changes(300));
}

TEST(PixelOPUnary, SaturationAndBrightnessSteps)
{
    // A grey has S = 0: saturation changes nothing; brightness +50 lifts V 40 halfway to
    // 100, and 70 percent of 255 is 178.5, to even 178.
    THuePixelOp op;
    op.SetAddBri(50);
    // 102 of 255 is V 40; half of the remaining 60 gives 70.
    EXPECT_EQ(Applied(op, {1, 102, 102, 102}), (TPix{1, 178, 178, 178}));
    op.SetAddBri(-50);
    // Downwards the share is taken of V itself: 40 less half is 20, and 20 percent of 255 is 51.
    EXPECT_EQ(Applied(op, {1, 102, 102, 102}), (TPix{1, 51, 51, 51}));

    // S 50 and +100 saturation: S 100, V up by 40 percent of the change.
    THuePixelOp sat;
    sat.SetAddSat(100);
    int r = 0, g = 0, b = 0;
    TConvertColor::HSBToRGB(0, 50, 50, r, g, b);
    const TPix out = Applied(sat, {1, r, g, b});
    int h = 0, s = 0, v = 0;
    TConvertColor::RGBToHSB(out.R, out.G, out.B, h, s, v);
    // Saturation rises by 50, and 0.4 x 50 = 20 lifts V from 50 to 70.
    EXPECT_EQ(std::tuple(h, s, v), std::tuple(0, 100, 70));

    TColorizePixelOp colorize;
    colorize.SetHue(240);
    TConvertColor::HSBToRGB(0, 80, 90, r, g, b);
    // Only the hue is replaced; the saturation 80 and brightness 90 of the input come back
    // unchanged.
    const TPix c = Applied(colorize, {3, r, g, b});
    TConvertColor::RGBToHSB(c.R, c.G, c.B, h, s, v);
    EXPECT_EQ(std::tuple(h, s, v), std::tuple(240, 80, 90));
}

TEST(PixelOPUnary, ReplaceColourWindows)
{
    TReplacePixelOp op;
    op.SetAddHue(60);
    op.SetColor(0xFFFF0000u);
    op.SetTolerance(0);
    auto changes = [&op](int hue) { return HueOf(Applied(op, FromHue(hue))) != hue; };
    // Fuzziness 0 changes the exact colour only, not every hue.
    EXPECT_TRUE(changes(0));
    EXPECT_FALSE(changes(1));
    EXPECT_FALSE(changes(180));

    op.SetTolerance(20);
    // 0 - 20 wraps to 340, so the window runs through 0 and both ends count, as 20 and 21 show.
    EXPECT_EQ(std::pair(op.MinHue, op.MaxHue), std::pair(340, 20));
    EXPECT_TRUE(changes(350));
    EXPECT_TRUE(changes(20));
    EXPECT_FALSE(changes(21));
    EXPECT_FALSE(changes(180));
    // Brightness and saturation windows: V 100 and S 100 within 20.
    TPix dim{255, 0, 0, 0};
    // The hue matches exactly, but V 70 is 30 away from 100, so the pixel must stay. The same then
    // holds for S 70.
    TConvertColor::HSBToRGB(0, 100, 70, dim.R, dim.G, dim.B);
    EXPECT_EQ(Applied(op, dim), dim);
    TConvertColor::HSBToRGB(0, 70, 100, dim.R, dim.G, dim.B);
    EXPECT_EQ(Applied(op, dim), dim);

    // A window of 360 degrees holds every hue.
    op.SetColor(0xFF00FFFFu);
    // Cyan has hue 180, so the ends 0 and 360 fall on the same hue. Taken as a window with equal
    // ends it would admit that one hue only.
    op.SetTolerance(180);
    EXPECT_TRUE(changes(0));
    EXPECT_TRUE(changes(359));
    // The window is now 1 to 359, which leaves out hue 0 alone.
    op.SetTolerance(179);
    EXPECT_FALSE(changes(0));
    EXPECT_TRUE(changes(1));
    // 180 plus this tolerance doesn't fit an int, so the bounds can't be computed by simple
    // addition.
    op.SetTolerance(std::numeric_limits<int>::max());
    EXPECT_TRUE(changes(90));
    // A negative tolerance holds nothing.
    op.SetTolerance(-5);
    EXPECT_FALSE(changes(180));
    // Subtracting this value from 180 would overflow as well, and the window must still come out
    // empty.
    op.SetTolerance(std::numeric_limits<int>::min());
    EXPECT_FALSE(changes(180));
}

TEST(PixelOPUnary, ExactReplaceTakesTheFirstMatch)
{
    // Each entry is the old red, green and blue, the new three, and a tolerance. The operator is
    // given a pointer to the list, so the list must outlive its use.
    const TArrayOfReplaceData list = {{10, 20, 30, 1, 2, 3, 5}, {12, 20, 30, 7, 8, 9, 10}};
    TExactReplacePixelOp op;
    // With no list set the pixel passes through.
    EXPECT_EQ(Applied(op, {4, 10, 20, 30}), (TPix{4, 10, 20, 30}));
    op.ReplaceList = &list;
    // Red 12 is an exact match for the second entry, but it is within 5 of the first, which comes
    // earlier and wins.
    EXPECT_EQ(Applied(op, {4, 12, 20, 30}), (TPix{4, 1, 2, 3}));
    // Each channel is compared on its own and the limit is included: all three are off by exactly
    // 5.
    EXPECT_EQ(Applied(op, {4, 15, 25, 35}), (TPix{4, 1, 2, 3}));
    // Off by 6 from the first entry and by 4 from the second, so the search goes on. Red 23 is off
    // by 11 from the second and matches neither.
    EXPECT_EQ(Applied(op, {4, 16, 20, 30}), (TPix{4, 7, 8, 9}));
    EXPECT_EQ(Applied(op, {4, 23, 20, 30}), (TPix{4, 23, 20, 30}));
}

TEST(PixelOPUnary, MakeTransparent)
{
    TMakeTranspPixelOp op;
    op.SetCol(0xFF102030u);
    op.SetTolerancy(0);
    EXPECT_EQ(Applied(op, {255, 0x10, 0x20, 0x30}), (TPix{0, 0x10, 0x20, 0x30}));
    // At tolerance 0 even the exact colour is cleared only when it is fully opaque.
    EXPECT_EQ(Applied(op, {254, 0x10, 0x20, 0x30}), (TPix{254, 0x10, 0x20, 0x30}));
    EXPECT_EQ(Applied(op, {255, 0x11, 0x20, 0x30}), (TPix{255, 0x11, 0x20, 0x30}));

    // Soft edge 100: alpha rises linearly with the distance, 255 at the tolerance.
    op.SetCol(0xFF000000u);
    op.SetTolerancy(100);
    op.SetSoftEdge(100);
    // The distance is the largest channel difference: 100 here, not the sum 150.
    EXPECT_EQ(Applied(op, {255, 100, 0, 50}).A, 100);
    // At the tolerance itself alpha becomes 255 even though the pixel came in with 200.
    EXPECT_EQ(Applied(op, {200, 255, 0, 0}).A, 255);
    // Soft edge 0: all but the very edge becomes clear.
    op.SetSoftEdge(0);
    EXPECT_EQ(Applied(op, {255, 100, 0, 50}).A, 0);
    EXPECT_EQ(Applied(op, {255, 255, 0, 0}).A, 255);
    // Tolerancy 40 (102): d = 51, v = 127, w = 0.5 x 102 x 127 = 6477, alpha 127 - 51 x 6477 div 102 < 0.
    op.SetTolerancy(40);
    op.SetSoftEdge(50);
    EXPECT_EQ(Applied(op, {255, 51, 0, 0}).A, 0);
    // 102 is the edge and 103 lies past it, and both stay opaque. A translucent pixel of the exact
    // colour keeps its 100.
    EXPECT_EQ(Applied(op, {255, 102, 0, 0}).A, 255);
    EXPECT_EQ(Applied(op, {255, 103, 0, 0}).A, 255);
    EXPECT_EQ(Applied(op, {100, 0, 0, 0}), (TPix{100, 0, 0, 0}));
}

TEST(PixelOPUnary, OpacityAndShadows)
{
    TOpacityPixelOp opacity;
    opacity.SetChange(100);
    // A fully clear pixel stays clear, or raising the opacity would bring out its hidden colour.
    EXPECT_EQ(Applied(opacity, {0, 1, 2, 3}), (TPix{0, 1, 2, 3}));
    EXPECT_EQ(Applied(opacity, {200, 1, 2, 3}), (TPix{255, 1, 2, 3}));
    opacity.SetChange(-300);
    EXPECT_EQ(opacity.AddOpacity, -255);
    // 200 - 255 stops at 0, with the colour channels kept.
    EXPECT_EQ(Applied(opacity, {200, 1, 2, 3}), (TPix{0, 1, 2, 3}));

    TPreprocessShadowPixelOp shadow;
    shadow.SetColor(0x00332211u); // blue 33, green 22, red 11
    shadow.SetChange(-50);
    // This colour has red in the low byte, unlike the ARGB values used elsewhere. It replaces the
    // pixel's colour even at alpha 0, and only alpha depends on the input: 200 - 50 = 150.
    EXPECT_EQ(Applied(shadow, {200, 9, 9, 9}), (TPix{150, 0x11, 0x22, 0x33}));
    EXPECT_EQ(Applied(shadow, {0, 9, 9, 9}), (TPix{0, 0x11, 0x22, 0x33}));

    TPreprocessInnerShadowPixelOp inner;
    inner.SetColor(0x00332211u);
    inner.SetChange(10);
    // Alpha is inverted before the change is added: 255 - 200 + 10 = 65.
    EXPECT_EQ(Applied(inner, {200, 9, 9, 9}), (TPix{65, 0x11, 0x22, 0x33}));
    // The inverted alpha is 0 here and the change of 10 is not added to it, so fully covered
    // pixels give no shadow. The opposite end, 255 + 10, stops at 255.
    EXPECT_EQ(Applied(inner, {255, 9, 9, 9}), (TPix{0, 0x11, 0x22, 0x33}));
    EXPECT_EQ(Applied(inner, {0, 9, 9, 9}), (TPix{255, 0x11, 0x22, 0x33}));
}

TEST(PixelOPUnary, NoiseAmounts)
{
    // An empty or negative range must give 0; a range of 1 has 0 as its only value.
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
    EXPECT_EQ(Random(1), 0);
    TColorNoisePixelOp colour;
    TMonoNoisePixelOp mono;
    colour.SetAddNoise(1);
    mono.SetAddNoise(1);
    // Amount 1 draws from a range of one value, so no channel may move, the limits 0 and 255
    // included.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Applied(colour, {9, 100, 0, 255}), (TPix{9, 100, 0, 255}));
        EXPECT_EQ(Applied(mono, {9, 100, 0, 255}), (TPix{9, 100, 0, 255}));
    }
    colour.SetAddNoise(2);
    mono.SetAddNoise(2);
    // Collects the values seen, to show that both possible results do occur and not just one of
    // them.
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        const TPix c = Applied(colour, {9, 100, 100, 100});
        for (int v : {c.R, c.G, c.B}) {
            // At amount 2 the shift is -1 or 0.
            EXPECT_TRUE(v == 99 || v == 100) << v;
            seen.insert(v);
        }
        const TPix m = Applied(mono, {9, 100, 100, 100});
        // The mono version shifts all three channels by the same draw, so a grey stays grey.
        EXPECT_TRUE(m.R == m.G && m.G == m.B && (m.R == 99 || m.R == 100));
    }
    EXPECT_EQ(seen.size(), 2u);
    // The largest amount pushes many values far outside a byte, so this exercises the clamping.
    colour.SetAddNoise(600);
    for (int i = 0; i < 200; ++i) {
        const TPix c = Applied(colour, {9, 0, 128, 255});
        EXPECT_TRUE(c.R >= 0 && c.R <= 255 && c.G >= 0 && c.G <= 255 && c.B >= 0 && c.B <= 255);
    }
}

TEST(PixelOPUnary, CurvesAndLevels)
{
    TChannelCurvePixelOp curve;
    // The curves start as the identity.
    EXPECT_EQ(Applied(curve, {3, 0, 128, 255}), (TPix{3, 0, 128, 255}));
    curve.CurveG[128] = 7;
    curve.CurveB[255] = 0;
    // Only the altered entries show: green 128 becomes 7 and blue 255 becomes 0, while red keeps
    // its own curve.
    EXPECT_EQ(Applied(curve, {3, 0, 128, 255}), (TPix{3, 0, 7, 255 - 255}));

    TLevelsPixelOp levels;
    levels.SetColorInLow(0xFF646464u);  // 100
    levels.SetColorInHigh(0xFFC8C8C8u); // 200
    // 150 is halfway from 100 to 200, so 127.5 rounds to 128. 99 lies below the low point and
    // becomes 0.
    EXPECT_EQ(Applied(levels, {1, 99, 200, 150}), (TPix{1, 0, 255, 128}));
    levels.SetColorOutLow(0xFF0A0A0Au);
    levels.SetColorOutHigh(0xFF141414u);
    // The output range is now 10 to 20: values outside the input range land on its ends, and the
    // halfway one gives 15.
    EXPECT_EQ(Applied(levels, {1, 99, 255, 150}), (TPix{1, 10, 20, 15}));
    // Gamma is the exponent itself, so 2 darkens. It is set for channel 0, red, and the other two
    // stay at 15.
    levels.SetGamma(0, 2.0);
    // t = 0.5, t^2 x 10 + 10 = 12.5, to even 12.
    EXPECT_EQ(Applied(levels, {1, 150, 150, 150}), (TPix{1, 12, 15, 15}));

    // The pairs stay ordered.
    TLevelsPixelOp order;
    // Low must stay below high, so 255 is cut to 254 and high can remain at 255.
    order.SetColorInLow(0xFFFF0000u);
    EXPECT_EQ(order.ColorInLow, (std::array<uint8_t, 3>{254, 0, 0}));
    EXPECT_EQ(order.ColorInHigh, (std::array<uint8_t, 3>{255, 255, 255}));
    // High can't go below 1, which leaves room for a low of 0. The low value set before gives way,
    // so the latest call wins.
    order.SetColorInHigh(0xFF000000u);
    EXPECT_EQ(order.ColorInHigh, (std::array<uint8_t, 3>{1, 1, 1}));
    EXPECT_EQ(order.ColorInLow, (std::array<uint8_t, 3>{0, 0, 0}));
    order.SetColorOutLow(0xFF808080u);
    // The output pair follows the same rule: high 64 pulls low down from 128 to 63.
    order.SetColorOutHigh(0xFF404040u);
    EXPECT_EQ(order.ColorOutHigh, (std::array<uint8_t, 3>{64, 64, 64}));
    EXPECT_EQ(order.ColorOutLow, (std::array<uint8_t, 3>{63, 63, 63}));
}

TEST(PixelOPUnary, ImageProcessWholeAndMasked)
{
    const TGPBitmap source = test::RandomBitmap(11, 7, 9);
    TInvertPixelOp invert;
    TGPBitmap whole = source.Clone();
    ASSERT_TRUE(TImageProcess::Process(whole, invert));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(whole.GetPixel(x, y), source.GetPixel(x, y) ^ 0x00FFFFFFu);

    // One larger than the bitmap in both directions: a mask may be bigger, and its extra column
    // and row go unused.
    TGPBitmap mask(12, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            mask.SetPixel(x, y, uint32_t((x * 41 + y * 13) % 256) << 16 | 0x00FF00FFu);
    TGPBitmap masked = source.Clone();
    ASSERT_TRUE(TImageProcess::ProcessMasked(masked, mask, invert));
    const TMaskPixel blend;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x) {
            uint32_t expected = source.GetPixel(x, y), colour = expected ^ 0x00FFFFFFu;
            // The expected value is blended separately from the untouched source and its inverse,
            // with the strength read from the mask's red byte. Blend writes into its first
            // argument.
            blend.Blend(reinterpret_cast<TRGBQuad*>(&expected), reinterpret_cast<TRGBQuad*>(&colour),
                        int((mask.GetPixel(x, y) >> 16) & 0xFF));
            ASSERT_EQ(masked.GetPixel(x, y), expected) << x << "," << y;
        }

    // One column or one row short is enough for a refusal, and the bitmap must come back
    // unaltered.
    for (const auto& [w, h] : {std::pair{10, 7}, {11, 6}}) {
        TGPBitmap bmp = source.Clone();
        EXPECT_FALSE(TImageProcess::ProcessMasked(bmp, TGPBitmap(w, h), invert));
        EXPECT_TRUE(test::SameArgb(bmp, source));
    }
    TGPBitmap empty;
    EXPECT_FALSE(TImageProcess::Process(empty, invert));
}

TEST(ImageProcess, RowBandsGiveWhatOneThreadGives)
{
    // 613 and 509 are both primes, so the rows don't divide evenly among several bands and an
    // error at a band's edge would show.
    const TGPBitmap bitmap = test::RandomBitmap(613, 509, 31);
    const TGPBitmap mask = test::RandomBitmap(613, 509, 32);
    THuePixelOp hue;
    hue.SetAddHue(40);
    hue.SetAddSat(-20);
    TBrightnessContrastPixelOp contrast;
    contrast.SetAddCon(30);
    // The element type is spelled out because the two pointers have different types and no common
    // one would be deduced.
    for (TUnaryPixelOp* op : std::initializer_list<TUnaryPixelOp*>{&hue, &contrast}) {
        EXPECT_TRUE(test::SameOnOneThreadAndAll(bitmap, [&](TGPBitmap& b) { TImageProcess::Process(b, *op); }));
        EXPECT_TRUE(
            test::SameOnOneThreadAndAll(bitmap, [&](TGPBitmap& b) { TImageProcess::ProcessMasked(b, mask, *op); }));
    }
}

TEST(ImageProcess, OperatorsThatNeedPixelOrderGetIt)
{
    // An operator that numbers the pixels it meets: run in order, pixel i gets i.
    struct TNumbering : TUnaryPixelOp {
        int Next = 0;
        void Apply(int&, int& R, int& G, int& B) override
        {
            // The number is spread over red, green and blue; 613 x 509 = 312017 pixels fit in 24
            // bits.
            R = Next >> 16;
            G = (Next >> 8) & 0xFF;
            B = Next & 0xFF;
            ++Next;
        }
        // Without this the pixels could be met out of order, and the shared counter would no
        // longer match their positions.
        bool InOrder() const override { return true; }
    } numbering;
    TGPBitmap bitmap(613, 509);
    ASSERT_TRUE(TImageProcess::Process(bitmap, numbering));
    // In row order pixel (x, y) is number y x 613 + x. Steps of 7 and 5 sample the picture to keep
    // the test short.
    for (int y = 0; y < bitmap.GetHeight(); y += 7)
        for (int x = 0; x < bitmap.GetWidth(); x += 5)
            ASSERT_EQ(bitmap.GetPixel(x, y) & 0xFFFFFFu, uint32_t(y * 613 + x)) << x << " " << y;
    // Noise draws from one random sequence.
    EXPECT_TRUE(TColorNoisePixelOp().InOrder());
    EXPECT_TRUE(TMonoNoisePixelOp().InOrder());
    EXPECT_FALSE(THuePixelOp().InOrder());
}

} // namespace velto

namespace velto {

TEST(PixelOPUnary, LightMaskShowsExactlyThePixelsTheReplaceChanges)
{
    // Saturated colours of every tenth hue, several saturations and brightnesses, with
    // alpha varying.
    TGPBitmap source(36, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 36; ++x) {
            int r = 0, g = 0, b = 0;
            // Saturation is 100, 90 or 80 and brightness goes from 55 to 100, so every pixel has a
            // true hue and a change of hue is visible.
            TConvertColor::HSBToRGB(x * 10, 100 - (y % 3) * 10, 55 + y * 5, r, g, b);
            source.SetPixel(x, y, uint32_t(255 - x) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
        }
    const struct {
        uint32_t Color;
        int Tolerance;
    } cases[] = {{0xFFFF0000u, 0},           {0xFFFF0000u, 15}, {0xFF20C040u, 30},
                 {source.GetPixel(7, 4), 0}, {0xFF0000FFu, 60}, {0xFF808080u, 100}};
    for (const auto& c : cases) {
        // Starts with the wrong size, so the call has to give the mask the source's 36 x 10.
        TGPBitmap mask(3, 3);
        ReplaceLightMask(source, mask, c.Color, c.Tolerance);
        ASSERT_EQ(mask.GetWidth(), 36);
        ASSERT_EQ(mask.GetHeight(), 10);
        TReplacePixelOp op;
        op.SetColor(c.Color);
        op.SetTolerance(c.Tolerance);
        // The replacement turns the hue by 90 degrees, so each pixel the operator accepts comes
        // out different and can be told from the rest.
        op.SetAddHue(90);
        int lit = 0, darkest = 255;
        bool exactIsWhite = false;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 36; ++x) {
                const uint32_t in = source.GetPixel(x, y), out = mask.GetPixel(x, y);
                TPix p{int(in >> 24), int(in >> 16 & 0xFF), int(in >> 8 & 0xFF), int(in & 0xFF)};
                const bool changed = !(Applied(op, p) == p);
                const int grey = int(out & 0xFF);
                // The mask keeps the source's alpha and holds equal red, green and blue.
                EXPECT_EQ(out >> 24, in >> 24);
                EXPECT_EQ(out & 0xFFFFFFu, uint32_t(grey) * 0x010101u);
                EXPECT_EQ(grey != 0, changed) << std::hex << c.Color << std::dec << " at " << x << ", " << y;
                if (grey != 0) {
                    ++lit;
                    darkest = std::min(darkest, grey);
                    if ((in & 0xFFFFFFu) == (c.Color & 0xFFFFFFu))
                        exactIsWhite = grey == 255;
                }
            }
        // Alpha is left out of the comparison because the source pixel at (7, 4) has alpha 248,
        // which plays no part in the match.
        if (c.Tolerance == 0 && (c.Color & 0xFFFFFFu) == (source.GetPixel(7, 4) & 0xFFFFFFu)) {
            EXPECT_TRUE(exactIsWhite);
        }
        if (c.Tolerance >= 15) {
            EXPECT_GT(lit, 1) << std::hex << c.Color;
        }
        if (lit > 1 && c.Tolerance > 0) {
            // The weakest match gets 1, never 0, so that 0 can mean untouched. With several lit
            // pixels the scale reaches down to that 1.
            EXPECT_EQ(darkest, 1) << std::hex << c.Color;
        }
    }
    // Old hue 350 with fuzziness 20 takes in a red of hue 5.
    TGPBitmap red(1, 1), out;
    int r = 0, g = 0, b = 0;
    TConvertColor::HSBToRGB(5, 100, 100, r, g, b);
    red.SetPixel(0, 0, 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
    TConvertColor::HSBToRGB(350, 100, 100, r, g, b);
    ReplaceLightMask(red, out, 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b), 20);
    EXPECT_NE(out.GetPixel(0, 0) & 0xFF, 0u);
}

} // namespace velto
