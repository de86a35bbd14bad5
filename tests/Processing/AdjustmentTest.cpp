/*
 * Checks the image adjustments bit for bit against results worked out a second way. Simple
 * wrappers are compared with the pixel operator set up by hand, flips also with ImageMagick, and
 * shadow, fade and bevel with slow step-by-step models written here. The models use the project's
 * own blur, blend and gradient code where the adjustment's own logic is not at stake, but repeat
 * its integer divisions, because rounding has to agree as well. Small synthetic pictures supply
 * the awkward inputs: soft edges, shapes that touch the border, and masks with three levels. In
 * many tests the same call is repeated without a mask, with a fitting one and with one of the
 * wrong size, which has to act like none.
 */
#include "Processing/Adjustment.h"

#include "Model/BlendModes.h"
#include "Model/GDIUtils.h"
#include "Platform/GPGraphics.h"
#include "Processing/GaussBlur.h"
#include "Processing/Gradient.h"
#include "Processing/GradientToBrush.h"
#include "Processing/ProcessingFixtures.h"
#include "Processing/PseudoRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace velto {

using test::RandomBitmap;
using test::SameArgb;

namespace {

// Each argument must lie in 0 to 255. Nothing is masked off, so a larger or negative value would
// spill into the neighbouring channels; callers clamp or mask first.
uint32_t Argb(int a, int r, int g, int b)
{
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

int AlphaOf(uint32_t p)
{
    return int(p >> 24);
}

// A disc of varied colour on a transparent surround whose outermost ring is half
// transparent.
TGPBitmap Disc(int side)
{
    TGPBitmap bitmap(side, side);
    // With side 32 the centre is 15.5 and the radius 14, so the disc covers columns 2 to 29 in the
    // middle rows and two clear pixels remain on either side. Pixels outside the radius are not
    // written and count on a new bitmap being transparent.
    const double c = (side - 1) / 2.0, r = side / 2.0 - 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d > r)
                continue;
            const int alpha = d > r - 1.5 ? 128 : 255;
            bitmap.SetPixel(x, y, Argb(alpha, (x * 37) & 255, (y * 53) & 255, (x * y) & 255));
        }
    return bitmap;
}

// Opaque to every edge.
TGPBitmap Square(int side)
{
    TGPBitmap bitmap = test::OpaqueRandomBitmap(side, side, 7);
    return bitmap;
}

// An opaque square inside a ring of alpha 100 and a transparent border.
TGPBitmap HalfEdge(int side)
{
    TGPBitmap bitmap(side, side);
    for (int y = 2; y < side - 2; ++y)
        for (int x = 2; x < side - 2; ++x) {
            // For side 30 the ring covers the pixels 2, 3, 26 and 27 in either direction, and the
            // opaque part runs from 4 to 25. The ring is partly transparent but still belongs to
            // the shape.
            const bool edge = x < 4 || y < 4 || x >= side - 4 || y >= side - 4;
            bitmap.SetPixel(x, y, Argb(edge ? 100 : 255, 200, (x * 9) & 255, (y * 11) & 255));
        }
    return bitmap;
}

// A mask with three grey levels: white inside, 0x80 in a band around it, and black in the corners,
// so that full, partial and no effect all occur. The models take the strength from the red
// channel. Adding half a pixel puts the sample in the pixel's middle and keeps the ellipse
// symmetric.
TGPBitmap EllipseMask(int w, int h)
{
    TGPBitmap mask(w, h);
    mask.Fill(0xFF000000u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            const double d = dx * dx + dy * dy;
            if (d < 0.6)
                mask.SetPixel(x, y, 0xFFFFFFFFu);
            else if (d < 1)
                mask.SetPixel(x, y, 0xFF808080u);
        }
    return mask;
}

} // namespace

// The wrappers give their operator the share of the percentages the operator expects,
// and go through the mask exactly when it has the frame's size.
TEST(Adjustment, WrappersMapTheirValuesOntoTheOperators)
{
    const TGPBitmap source = RandomBitmap(17, 13, 3);
    struct Case {
        const char* Name;
        std::function<void(TGPBitmap&, const TGPBitmap*)> Wrapper;
        // A factory and not a finished operator, so that the plain and the masked comparison both
        // start with a new one.
        std::function<std::unique_ptr<TUnaryPixelOp>()> Operator;
    };
    // The operator for this case stores a pointer to the list, so the list has to outlive the
    // cases.
    const TArrayOfReplaceData replace{{10, 20, 30, 1, 2, 3, 40}};
    TCurve curve = IdentityCurve();
    for (int i = 0; i < 256; ++i)
        curve[size_t(i)] = uint8_t(255 - i);
    const std::vector<Case> cases = {
        {"ColorBalance", [](auto& f, auto m) { TAdjustment::ColorBalance(f, m, 10, -20, 99); },
         [] {
             auto op = std::make_unique<TColorBalancePixelOp>();
             // Percentages become channel steps by value * 255 / 100, cut toward zero: 10 gives
             // 25.5 and so 25, -20 gives -51, and 99 gives 252.45 and so 252.
             op->SetAddRed(25);
             op->SetAddGreen(-51);
             op->SetAddBlue(252);
             return std::unique_ptr<TUnaryPixelOp>(std::move(op));
         }},
        {"Colorize", [](auto& f, auto m) { TAdjustment::Colorize(f, m, -30, 20, -10); },
         [] {
             auto op = std::make_unique<TColorizePixelOp>();
             // The wrapper counts hue from -180, the operator from 0, hence -30 + 180 = 150.
             // Saturation and brightness go through unchanged.
             op->SetHue(150);
             op->SetAddSat(20);
             op->SetAddBri(-10);
             return std::unique_ptr<TUnaryPixelOp>(std::move(op));
         }},
        {"Contrast", [](auto& f, auto m) { TAdjustment::Contrast(f, m, 40, -33, true); },
         [] {
             auto op = std::make_unique<TBrightnessContrastPixelOp>();
             op->SetAddCon(40);
             // Brightness is scaled to channel steps, -33 * 255 / 100 = -84.15 and so -84, whereas
             // the contrast stays a percentage.
             op->SetAddBri(-84);
             op->UseLegacy = true;
             return std::unique_ptr<TUnaryPixelOp>(std::move(op));
         }},
        {"Curves", [curve](auto& f, auto m) { TAdjustment::CurvesChannel(f, m, curve, IdentityCurve(), curve); },
         [curve] {
             auto op = std::make_unique<TChannelCurvePixelOp>();
             // The green curve is not set, so a new operator's curve has to equal the identity
             // curve that the wrapper receives for green.
             op->CurveR = curve;
             op->CurveB = curve;
             return std::unique_ptr<TUnaryPixelOp>(std::move(op));
         }},
        {"ExactReplace", [&replace](auto& f, auto m) { TAdjustment::ExactReplaceColor(f, m, replace); },
         [&replace] {
             auto op = std::make_unique<TExactReplacePixelOp>();
             op->ReplaceList = &replace;
             return std::unique_ptr<TUnaryPixelOp>(std::move(op));
         }},
        {"Hue", [](auto& f, auto m) { TAdjustment::Hue(f, m, 45, -20, 10, 30, 200); },
         [] {
             auto op = std::make_unique<THuePixelOp>();
             op->SetAddHue(45);
             op->SetAddSat(-20);
             op->SetAddBri(10);
             op->SetRangeStart(30);
             op->SetRangeStop(200);
             return std::unique_ptr<TUnaryPixelOp>(std::move(op));
         }},
        {"Levels",
         [](auto& f, auto m) {
             TAdjustment::Levels(f, m, 0xFF102030u, 0xFFE0D0C0u, 0xFF050505u, 0xFFF0F0F0u, 0.5, 1.5, 2.0);
         },
         [] {
             auto op = std::make_unique<TLevelsPixelOp>();
             op->SetColorInLow(0xFF102030u);
             op->SetColorInHigh(0xFFE0D0C0u);
             op->SetColorOutLow(0xFF050505u);
             op->SetColorOutHigh(0xFFF0F0F0u);
             // The channel index follows the order of the wrapper's last three arguments.
             op->SetGamma(0, 0.5);
             op->SetGamma(1, 1.5);
             op->SetGamma(2, 2.0);
             return std::unique_ptr<TUnaryPixelOp>(std::move(op));
         }},
        {"Transparent", [](auto& f, auto m) { TAdjustment::MakeColorTransparent(f, m, 0xFF808080u, 40, 30); },
         [] {
             auto op = std::make_unique<TMakeTranspPixelOp>();
             op->SetCol(0xFF808080u);
             op->SetTolerancy(40);
             op->SetSoftEdge(30);
             return std::unique_ptr<TUnaryPixelOp>(std::move(op));
         }},
        {"Opacity", [](auto& f, auto m) { TAdjustment::Opacity(f, m, -47); },
         [] {
             auto op = std::make_unique<TOpacityPixelOp>();
             // -47 * 255 / 100 is -119.85. Cutting toward zero gives -119, where rounding down
             // would give -120.
             op->SetChange(-119);
             return std::unique_ptr<TUnaryPixelOp>(std::move(op));
         }},
        {"ReplaceColor", [](auto& f, auto m) { TAdjustment::ReplaceColor(f, m, 0xFF3080C0u, 50, 90, 10, -10); },
         [] {
             auto op = std::make_unique<TReplacePixelOp>();
             op->SetColor(0xFF3080C0u);
             op->SetTolerance(50);
             op->SetAddHue(90);
             op->SetAddSat(10);
             op->SetAddBri(-10);
             return std::unique_ptr<TUnaryPixelOp>(std::move(op));
         }},
    };
    const TGPBitmap fitting = EllipseMask(17, 13);
    // One column narrower than the picture: a near miss that must still be treated as no mask at
    // all.
    const TGPBitmap other = EllipseMask(16, 13);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGPBitmap whole = source.Clone(), expected = source.Clone();
        c.Wrapper(whole, nullptr);
        TImageProcess::Process(expected, *c.Operator());
        EXPECT_TRUE(SameArgb(whole, expected));
        TGPBitmap otherSize = source.Clone();
        c.Wrapper(otherSize, &other);
        EXPECT_TRUE(SameArgb(otherSize, expected));
        TGPBitmap masked = source.Clone(), expectedMasked = source.Clone();
        c.Wrapper(masked, &fitting);
        TImageProcess::ProcessMasked(expectedMasked, fitting, *c.Operator());
        EXPECT_TRUE(SameArgb(masked, expectedMasked));
        // Guards the comparison above: if neither side paid attention to the mask, both would be
        // equal and the masked check would prove nothing.
        EXPECT_FALSE(SameArgb(masked, expected));
    }
}

TEST(Adjustment, OpacityAndColorizeLimits)
{
    TGPBitmap frame = RandomBitmap(8, 8, 5);
    // One pixel is sure to be fully transparent, so the case of zero alpha is met whatever the
    // random picture holds.
    frame.SetPixel(0, 0, 0);
    TGPBitmap clear = frame.Clone();
    TAdjustment::Opacity(clear, nullptr, -100);
    TGPBitmap full = frame.Clone();
    TAdjustment::Opacity(full, nullptr, 100);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(AlphaOf(clear.GetPixel(x, y)), 0);
            // Raising the opacity fully makes any visible pixel opaque, but a pixel with alpha 0
            // must stay clear, or its meaningless colour would appear.
            EXPECT_EQ(AlphaOf(full.GetPixel(x, y)), AlphaOf(frame.GetPixel(x, y)) ? 255 : 0);
        }
    TColorizePixelOp low, high;
    TGPBitmap red = test::OpaqueRandomBitmap(4, 4, 2), last = red.Clone();
    // The ends of the wrapper's range, -180 and 179, have to land on the operator's hues 0 and
    // 359.
    TAdjustment::Colorize(red, nullptr, -180, 0, 0);
    TAdjustment::Colorize(last, nullptr, 179, 0, 0);
    low.SetHue(0);
    high.SetHue(359);
    // The same arguments, seed included, are relied on to give the same picture as `red` above.
    TGPBitmap expectLow = test::OpaqueRandomBitmap(4, 4, 2), expectHigh = expectLow.Clone();
    TImageProcess::Process(expectLow, low);
    TImageProcess::Process(expectHigh, high);
    EXPECT_TRUE(SameArgb(red, expectLow));
    EXPECT_TRUE(SameArgb(last, expectHigh));
}

TEST(Adjustment, NoiseAtZeroChangesNothingAndDrawsOneNumberPerChannel)
{
    const TGPBitmap source = RandomBitmap(9, 7, 11);
    TGPBitmap frame = source.Clone();
    TAdjustment::Noise(frame, nullptr, 0, false);
    TAdjustment::Noise(frame, nullptr, 0, true);
    EXPECT_TRUE(SameArgb(frame, source));

    const auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    for (const bool mono : {false, true}) {
        SCOPED_TRACE(mono);
        TGPBitmap noisy = source.Clone();
        // The seed is set again before the expected values are drawn, so both sides go through the
        // same sequence. That pins down the order of the draws: row by row, and within a pixel
        // red, green, blue. Transparent pixels use up numbers too; skipping them would shift all
        // later values.
        SetRandomSeed(42);
        TAdjustment::Noise(noisy, nullptr, 30, mono);
        SetRandomSeed(42);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                const uint32_t p = source.GetPixel(x, y);
                int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
                // One number serves all three channels, so a pixel gets lighter or darker without
                // a change of tint. Subtracting half the amount centres the noise on zero.
                if (mono) {
                    const int n = Random(30) - 15;
                    r += n, g += n, b += n;
                } else {
                    r += Random(30) - 15;
                    g += Random(30) - 15;
                    b += Random(30) - 15;
                }
                EXPECT_EQ(noisy.GetPixel(x, y), Argb(AlphaOf(p), clamp(r), clamp(g), clamp(b)));
            }
    }
}

TEST(Adjustment, FlipsAndHalfTurnMatchImageMagick)
{
    // Single pixels, rows and columns have little or nothing to swap. An odd width or height
    // leaves a middle line in place, and an even one does not.
    for (const auto& [w, h] : {std::pair{1, 1}, {7, 1}, {1, 6}, {33, 17}, {16, 16}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const TGPBitmap source = test::OpaqueRandomBitmap(w, h, uint32_t(w * 100 + h));
        TGPBitmap flop = source.Clone(), flip = source.Clone(), turn = source.Clone();
        TAdjustment::FlipHoriz(flop);
        TAdjustment::FlipVert(flip);
        TAdjustment::Rotate180(turn);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(flop.GetPixel(x, y), source.GetPixel(w - 1 - x, y));
                ASSERT_EQ(flip.GetPixel(x, y), source.GetPixel(x, h - 1 - y));
                ASSERT_EQ(turn.GetPixel(x, y), source.GetPixel(w - 1 - x, h - 1 - y));
            }
        // A second opinion from another program. It confirms that the formulas above and the
        // adjustment agree on which way is horizontal and which is vertical.
        const auto flopPeer = test::RunConvert(source, {"-flop"});
        const auto flipPeer = test::RunConvert(source, {"-flip"});
        const auto turnPeer = test::RunConvert(source, {"-rotate", "180"});
        ASSERT_TRUE(flopPeer && flipPeer && turnPeer) << "ImageMagick's convert is needed";
        EXPECT_TRUE(SameArgb(flop, *flopPeer));
        EXPECT_TRUE(SameArgb(flip, *flipPeer));
        EXPECT_TRUE(SameArgb(turn, *turnPeer));
    }
}

namespace {

// The drop shadow from its steps, with loops of its own for the shift, the recolouring
// and the final choice per pixel.
TGPBitmap ModelShadow(const TGPBitmap& frame, const TGPBitmap* mask, uint32_t bgr, int opacity, int size, int dx,
                      int dy)
{
    const int w = frame.GetWidth(), h = frame.GetHeight();
    TGPBitmap work(w, h);
    // A percentage turned into an alpha step, cut toward zero: -30 gives -76, so an opaque pixel
    // casts a shadow of alpha 179 and one of alpha 128 casts one of 52.
    const int change = opacity * 255 / 100;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each target pixel looks back to where its shadow comes from, so a positive offset
            // moves the shadow right and down. Places whose origin lies outside the frame get no
            // shadow.
            const int sx = x - dx, sy = y - dy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                continue;
            const int a = AlphaOf(frame.GetPixel(sx, sy));
            // Without this, a positive step would turn clear pixels into shadow: 0 + 51 is visible
            // at an opacity of 20.
            if (a == 0)
                continue;
            // The colour has red in its lowest byte: 0x00302010 means red 0x10, green 0x20 and
            // blue 0x30. The step is clamped, so 255 + 51 stays 255.
            work.SetPixel(
                x, y, Argb(std::clamp(a + change, 0, 255), int(bgr & 255), int(bgr >> 8 & 255), int(bgr >> 16 & 255)));
        }
    // The blur comes before the frame is laid on top; the other way round the picture itself would
    // lose its sharpness.
    GBlurFast(work, size);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t d = work.GetPixel(x, y), s = frame.GetPixel(x, y);
            NormalBlend.Blend(reinterpret_cast<TRGBQuad*>(&d), reinterpret_cast<TRGBQuad*>(&s), 100);
            work.SetPixel(x, y, d);
        }
    // The mask applies to the finished composite and not to the shadow alone: each pixel moves
    // from the original toward the composite by the mask's red value.
    if (!mask)
        return work;
    TGPBitmap out = frame.Clone();
    const TMaskPixel toward;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t d = out.GetPixel(x, y), s = work.GetPixel(x, y);
            toward.Blend(reinterpret_cast<TRGBQuad*>(&d), reinterpret_cast<TRGBQuad*>(&s),
                         int(mask->GetPixel(x, y) >> 16 & 255));
            out.SetPixel(x, y, d);
        }
    return out;
}

} // namespace

TEST(Adjustment, ShadowIsTheFrameOverItsMovedBlurredSilhouette)
{
    const TGPBitmap disc = Disc(32);
    const TGPBitmap mask = EllipseMask(32, 32);
    struct Case {
        int Opacity, Size, DX, DY;
    };
    // The cases cover a weaker shadow, an unchanged one with a negative offset, a large blur, and
    // a positive step that has to be clamped, with neither blur nor offset.
    for (const Case c : {Case{-30, 1, 1, 1}, Case{0, 3, -2, 4}, Case{-80, 10, 5, 0}, Case{20, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.Size << " " << c.DX << "," << c.DY);
        TGPBitmap frame = disc.Clone();
        TAdjustment::Shadow(frame, nullptr, 0x00302010u, c.Opacity, c.Size, c.DX, c.DY);
        EXPECT_TRUE(SameArgb(frame, ModelShadow(disc, nullptr, 0x00302010u, c.Opacity, c.Size, c.DX, c.DY)));
        TGPBitmap masked = disc.Clone();
        TAdjustment::Shadow(masked, &mask, 0x00302010u, c.Opacity, c.Size, c.DX, c.DY);
        EXPECT_TRUE(SameArgb(masked, ModelShadow(disc, &mask, 0x00302010u, c.Opacity, c.Size, c.DX, c.DY)));
    }
    // A mask of another size: the whole frame.
    TGPBitmap otherSize = disc.Clone();
    const TGPBitmap small = EllipseMask(16, 16);
    TAdjustment::Shadow(otherSize, &small, 0, -30, 1, 1, 1);
    EXPECT_TRUE(SameArgb(otherSize, ModelShadow(disc, nullptr, 0, -30, 1, 1, 1)));
}

TEST(Adjustment, ShadowEdgeCases)
{
    // Opaque everywhere: nothing changes; offset 0 and size 0 on opaque neither.
    const TGPBitmap square = Square(12);
    // An opaque frame hides the whole shadow under it, and the bitmap does not grow, so no pixel
    // may differ.
    TGPBitmap frame = square.Clone();
    TAdjustment::Shadow(frame, nullptr, 0, -30, 1, 1, 1);
    EXPECT_TRUE(SameArgb(frame, square));
    frame = square.Clone();
    TAdjustment::Shadow(frame, nullptr, 0, 0, 0, 0, 0);
    EXPECT_TRUE(SameArgb(frame, square));

    // A shape on a transparent surround gets a dark fringe right and below only, and a
    // half-transparent pixel far from the shadow keeps its alpha.
    TGPBitmap shape(20, 20);
    for (int y = 5; y < 12; ++y)
        for (int x = 5; x < 12; ++x)
            shape.SetPixel(x, y, 0xFFC0C0C0u);
    shape.SetPixel(2, 17, 0x80FF0000u);
    frame = shape.Clone();
    // The square covers 5 to 11 in both directions and its shadow 6 to 12. Pixel 12 thus lies
    // under the shadow but outside the square, while pixel 3 on the opposite side is out of reach
    // even with the blur.
    TAdjustment::Shadow(frame, nullptr, 0, -30, 1, 1, 1);
    EXPECT_GT(AlphaOf(frame.GetPixel(12, 8)), 0);
    EXPECT_GT(AlphaOf(frame.GetPixel(8, 12)), 0);
    EXPECT_EQ(AlphaOf(frame.GetPixel(3, 8)), 0);
    EXPECT_EQ(AlphaOf(frame.GetPixel(8, 3)), 0);
    EXPECT_EQ(frame.GetPixel(8, 8), 0xFFC0C0C0u);
    // Composited once: 50 % stays 50 % where no shadow lies under it.
    frame = shape.Clone();
    // This offset takes the single pixel's own shadow to (8, 11) and the square's shadow to the
    // upper right, both far from (2, 17). Laying the frame down twice would raise the alpha there
    // above 0x80.
    TAdjustment::Shadow(frame, nullptr, 0, -30, 1, 6, -6);
    EXPECT_EQ(frame.GetPixel(2, 17), 0x80FF0000u);
}

TEST(Adjustment, InnerShadowShadesInsideAndKeepsTheAlpha)
{
    const TGPBitmap disc = Disc(24);
    const TGPBitmap mask = EllipseMask(24, 24);
    for (const TGPBitmap* m : {static_cast<const TGPBitmap*>(nullptr), &mask}) {
        TGPBitmap frame = disc.Clone();
        TAdjustment::InnerShadow(frame, m, 0x00000080u, -20, 2, 2, 2);
        // The model: the inverted moved silhouette, blurred, laid over keeping alpha.
        TGPBitmap work(24, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const int sx = x - 2, sy = y - 2;
                // Beyond the frame counts as clear, so the shadow also enters from the top and
                // left borders. With an offset of 2 in both directions the origin can leave the
                // frame only on those two sides, so the upper bounds need no test.
                const int a = sx < 0 || sy < 0 ? 0 : AlphaOf(disc.GetPixel(sx, sy));
                const int inverted = 255 - a;
                // The opacity of -20 is a step of -51. Alpha 128 inverts to 127 and leaves 76, and
                // a clear origin gives 204. An opaque origin inverts to 0 and must stay fully
                // clear, colour included, before the blur mixes it with its neighbours.
                work.SetPixel(x, y, inverted ? Argb(std::clamp(inverted - 51, 0, 255), 0x80, 0, 0) : 0);
            }
        GBlurFast(work, 2);
        TGPBitmap expected = disc.Clone();
        if (m)
            TGDIBitmap::BlendMask(work, expected, mask, 0, 0, TBlendNormalKeepAlpha(), 100);
        else
            TGDIBitmap::Blend(work, expected, 0, 0, TBlendNormalKeepAlpha(), 100);
        EXPECT_TRUE(SameArgb(frame, expected));
        // The shading may change colours only; the outline of the picture has to stay, with and
        // without the mask.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(AlphaOf(frame.GetPixel(x, y)), AlphaOf(disc.GetPixel(x, y)));
        // Top-left inside edge darkened, bottom-right inside edge not.
        EXPECT_NE(frame.GetPixel(7, 7), disc.GetPixel(7, 7));
    }
}

namespace {

// The gradient's alpha is what counts: opaque at the start keeps the picture, clear at the end
// removes it. Its colour must not show up in the result.
TGradient OpaqueToClear()
{
    TGradient gradient;
    gradient.Add(ctCustom, 0xFF000000u, 0.0);
    gradient.Add(ctCustom, 0x00000000u, 1.0);
    return gradient;
}

// The fade from its steps: the gradient's own bitmap, then the alpha formula by hand.
TGPBitmap ModelFade(const TGPBitmap& frame, const TGPBitmap* mask, const TGradient& gradient, TGradientType type,
                    int x1, int y1, int x2, int y2, const TGPRect& rect)
{
    TGPBitmap fade(frame.GetWidth(), frame.GetHeight());
    TGradientToBrush maker;
    // The brush gets the rectangle's size and also the two end points of the gradient line, which
    // are in frame coordinates.
    const auto brush = maker.CreateGradientBrush(&gradient, rect.Width, rect.Height, x1, y1, x2, y2, false, type);
    {
        TGPGraphics graphics(fade);
        graphics.FillRectangle(*brush, {float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height)});
    }
    TGPBitmap out = frame.Clone();
    // The rectangle may reach beyond the frame, as {-5, 4, 40, 10} does on both sides of a frame
    // 30 wide, so it is cut to the frame. Pixels outside it keep their alpha.
    for (int y = std::max(rect.Y, 0); y < std::min(rect.Y + rect.Height, frame.GetHeight()); ++y)
        for (int x = std::max(rect.X, 0); x < std::min(rect.X + rect.Width, frame.GetWidth()); ++x) {
            const uint32_t p = out.GetPixel(x, y);
            const int a = AlphaOf(p);
            const int m = mask ? int(mask->GetPixel(x, y) >> 16 & 255) : 255;
            // The divisions have to be done in this order, since each one drops its remainder. For
            // alpha 200, mask 128 and fade 128: pct is 50, o is 50 * 200 / 100 = 100, and the new
            // alpha is 200 + 50 - 100 = 150. Half of the masked share has gone and the unmasked
            // share is left alone.
            const int pct = AlphaOf(fade.GetPixel(x, y)) * 100 / 255;
            const int o = (m * 100 / 255) * a / 100;
            out.SetPixel(x, y, (p & 0xFFFFFFu) | uint32_t(a + pct * o / 100 - o) << 24);
        }
    return out;
}

} // namespace

TEST(Adjustment, FadeoutLinearStylesAreExact)
{
    const TGPBitmap source = RandomBitmap(30, 20, 9);
    const TGradient gradient = OpaqueToClear();
    const TGPBitmap mask = EllipseMask(30, 20);
    struct Case {
        TFadeoutStyle Style;
        TGPRect Rect;
        int X1, Y1, X2, Y2;
    };
    // The last four numbers are the gradient line expected for the style. The upward diagonal runs
    // from the rectangle's bottom left, (-5, 14), to its top right, (35, 4); the downward one runs
    // from corner (5, 5) to (15, 15).
    const std::vector<Case> cases = {
        {foHorizontal, {0, 0, 30, 20}, 0, 0, 30, 0},
        {foVertical, {3, 2, 20, 15}, 3, 2, 3, 17},
        {foDiagonalUp, {-5, 4, 40, 10}, -5, 14, 35, 4},
        {foDiagonalDown, {5, 5, 10, 10}, 5, 5, 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Style));
        for (const TGPBitmap* m : {static_cast<const TGPBitmap*>(nullptr), &mask}) {
            TGPBitmap frame = source.Clone();
            TAdjustment::Fadeout(frame, m, gradient, c.Style, c.Rect);
            EXPECT_TRUE(SameArgb(frame, ModelFade(source, m, gradient, gtLinear, c.X1, c.Y1, c.X2, c.Y2, c.Rect)));
        }
    }
    // Horizontal over the whole frame: the left column keeps its alpha, the right one
    // nearly vanishes; colours stay.
    TGPBitmap frame = test::OpaqueRandomBitmap(30, 20, 4);
    const TGPBitmap before = frame.Clone();
    TAdjustment::Fadeout(frame, nullptr, gradient, foHorizontal, {0, 0, 30, 20});
    for (int y = 0; y < 20; ++y) {
        // The left column has to come back unchanged, so the fade must be fully opaque there: an
        // alpha of 254 would already give 99 percent and lower an opaque pixel to 252.
        EXPECT_EQ(frame.GetPixel(0, y), before.GetPixel(0, y));
        EXPECT_LE(AlphaOf(frame.GetPixel(29, y)), 255 / 20);
        EXPECT_EQ(frame.GetPixel(29, y) & 0xFFFFFFu, before.GetPixel(29, y) & 0xFFFFFFu);
    }
}

TEST(Adjustment, FadeoutDiamondAndRadialAwayFromTheEllipseEdge)
{
    const TGPBitmap source = test::OpaqueRandomBitmap(40, 40, 12);
    const TGradient gradient = OpaqueToClear();
    TGPBitmap diamond = source.Clone();
    TAdjustment::Fadeout(diamond, nullptr, gradient, foDiamond, {0, 0, 40, 40});
    // The diamond is compared over the whole frame, as the model needs no exception at its edge.
    EXPECT_TRUE(SameArgb(diamond, ModelFade(source, nullptr, gradient, gtDiamond, 0, 0, 40, 40, {0, 0, 40, 40})));

    TGPBitmap radial = source.Clone();
    TAdjustment::Fadeout(radial, nullptr, gradient, foRadial, {0, 0, 40, 40});
    const TGPBitmap inside = ModelFade(source, nullptr, gradient, gtRadial, 0, 0, 40, 40, {0, 0, 40, 40});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // The ellipse is a circle of radius 20 round the frame's middle. Pixels between 18 and
            // 22 are left out; inside, the model has to match exactly, and outside, the source has
            // to remain.
            const double d = std::hypot(x + 0.5 - 20, y + 0.5 - 20);
            if (d < 18) {
                ASSERT_EQ(radial.GetPixel(x, y), inside.GetPixel(x, y)) << x << "," << y;
            } else if (d > 22) {
                // The corners keep the first stop: opaque, so the alpha stays.
                ASSERT_EQ(radial.GetPixel(x, y), source.GetPixel(x, y)) << x << "," << y;
            }
        }
}

namespace {

// The bevel from its steps, on plain integer grids.
TGPBitmap ModelBevel(const TGPBitmap& frame, const TGPBitmap* mask, int angle, int size, int elevation, int soften,
                     uint32_t hi, uint32_t lo, int hiOpacity, int loOpacity)
{
    // A border of three pixels is added all round. It spares the 3 x 3 loops their bounds checks
    // and gives a picture that is opaque up to its edge a clear neighbour to slope down to. Grid
    // coordinates are therefore frame coordinates plus 3.
    const int fw = frame.GetWidth(), fh = frame.GetHeight(), w = fw + 6, h = fh + 6;
    using Grid = std::vector<std::vector<int>>;
    // The height map. Any visible pixel starts at 1 whatever its alpha, so a half transparent rim
    // belongs to the shape.
    Grid e(size_t(h), std::vector<int>(size_t(w), 0));
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x)
            if (AlphaOf(frame.GetPixel(x, y)) > 0)
                e[size_t(y + 3)][size_t(x + 3)] = 1;
    // Repeated erosion: `cur` holds what is left of the shape and `next` the following state. The
    // outermost cells are not written and stay 0 in both, as they belong to the border.
    Grid cur = e, next = e;
    for (int s = 0; s < size; ++s) {
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                const auto c = [&](int dx, int dy) { return cur[size_t(y + dy)][size_t(x + dx)] != 0; };
                // A cell survives a round if it and its four direct neighbours are still set. Each
                // round survived adds 1, so the height tells how deep inside the shape a pixel
                // lies, up to size + 1.
                if (c(0, 0) && c(-1, 0) && c(1, 0) && c(0, -1) && c(0, 1)) {
                    next[size_t(y)][size_t(x)] = 1;
                    ++e[size_t(y)][size_t(x)];
                } else {
                    next[size_t(y)][size_t(x)] = 0;
                }
            }
        std::swap(cur, next);
    }
    // Scales the depth so that size + 1 becomes 255. With size 5 the rim has 42, the next step 85,
    // and everything six deep is flat at 255. With size 0 the whole shape is at 255 at once, and
    // the slope comes from the blur below alone.
    for (auto& row : e)
        for (int& v : row)
            v = v * 255 / (size + 1);
    const auto blur = [&](Grid& g) {
        // The sums read an untouched copy; working in place would mix cells already blurred into
        // the later ones.
        const Grid copy = g;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (dx || dy)
                            sum += copy[size_t(y + dy)][size_t(x + dx)];
                // The weights add up to 1 + 8 * 4 = 33 but are divided by 29, so the blur also
                // brightens and needs the cap at 255. A cell of 255 with one clear neighbour still
                // gives 255, and along a straight edge, with three clear neighbours, it drops to
                // 184.
                g[size_t(y)][size_t(x)] = std::min((copy[size_t(y)][size_t(x)] + 4 * sum) / 29, 255);
            }
    };
    blur(e);
    const double k = std::numbers::pi / 180;
    // Direction toward the light. The y part is negated because rows count downward while the
    // angle counts upward: 135 degrees at elevation 30 gives about (-0.61, -0.61, 0.5), a light
    // from the top left.
    const double lx = std::cos(elevation * k) * std::cos(angle * k),
                 ly = -std::cos(elevation * k) * std::sin(angle * k), lz = std::sin(elevation * k);
    Grid light(size_t(h), std::vector<int>(size_t(w), 0)), shade = light;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const int v = e[size_t(y)][size_t(x)];
            // Height 0 lies outside the shape and 255 is the flat top; neither has a slope to
            // light.
            if (v <= 0 || v >= 255)
                continue;
            const auto E = [&](int xx, int yy) { return double(e[size_t(yy)][size_t(xx)]); };
            // Slopes are taken against the next column and the next row, with the direct neighbour
            // counted twice. On a left flank the right neighbour is higher, so nx is negative;
            // with the light from the left the product turns positive and the flank is lit.
            const double nx = v - (2 * E(x + 1, y) + E(x + 1, y - 1) + E(x + 1, y + 1)) / 4;
            const double ny = v - (2 * E(x, y + 1) + E(x + 1, y + 1) + E(x - 1, y + 1)) / 4;
            const double d = (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1);
            // The sign decides whether a cell goes to the highlight or to the shade, so before
            // softening no cell is in both grids.
            if (d > 0)
                light[size_t(y)][size_t(x)] = int(std::trunc(std::min(d * 255, 255.0)));
            else
                shade[size_t(y)][size_t(x)] = int(std::trunc(std::min(-d * 255, 255.0)));
        }
    // Softening uses the same brightening blur, so each pass spreads the two grids and also
    // strengthens them up to the cap. Both grids may then be set at the same place.
    for (int i = 0; i < soften; ++i) {
        blur(shade);
        blur(light);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The effect fades with height: at 204 a fifth is kept, so an amount of 200 becomes
            // 40. That makes the bevel run out smoothly toward the flat top.
            const double keep = 255 - e[size_t(y)][size_t(x)];
            shade[size_t(y)][size_t(x)] = int(std::round(shade[size_t(y)][size_t(x)] * keep / 255));
            light[size_t(y)][size_t(x)] = int(std::round(light[size_t(y)][size_t(x)] * keep / 255));
        }
    TGPBitmap out = frame.Clone();
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
            uint32_t p = out.GetPixel(x, y);
            const int v = e[size_t(y + 3)][size_t(x + 3)];
            // The blur raised cells just outside the shape too, so the frame's own alpha is tested
            // as well as the height.
            if (AlphaOf(p) == 0 || v <= 0 || v >= 255)
                continue;
            const int red = mask ? int(mask->GetPixel(x, y) >> 16 & 255) : 255;
            const auto lay = [&](uint32_t colour, int amount, int opacity) {
                if (!amount)
                    return;
                // Normal blending would raise the alpha of a half transparent pixel, so the old
                // value is kept aside and put back afterwards.
                const uint32_t alpha = p & 0xFF000000u;
                uint32_t s = (colour & 0xFFFFFFu) | uint32_t(amount) << 24;
                // The amount goes in as the source's alpha and the opacity as a percentage,
                // reduced by the mask in whole numbers: red 128 at opacity 75 gives 37.
                NormalBlend.Blend(reinterpret_cast<TRGBQuad*>(&p), reinterpret_cast<TRGBQuad*>(&s),
                                  mask ? red * opacity / 255 : opacity);
                p = (p & 0xFFFFFFu) | alpha;
            };
            // The shade goes on first and the highlight over it. Where softening has made them
            // overlap, the reverse order would give another colour.
            lay(lo, shade[size_t(y + 3)][size_t(x + 3)], loOpacity);
            lay(hi, light[size_t(y + 3)][size_t(x + 3)], hiOpacity);
            out.SetPixel(x, y, p);
        }
    return out;
}

} // namespace

TEST(Adjustment, BevelFollowsItsStepsOnEveryShape)
{
    struct Shape {
        const char* Name;
        TGPBitmap Bitmap;
    };
    const std::vector<Shape> shapes = {{"disc", Disc(40)}, {"square", Square(24)}, {"half edge", HalfEdge(30)}};
    // Size 0 leaves the slope to the blur alone, and size 50 is deeper than any of these shapes:
    // the widest is 40 across and is eroded away within 20 rounds, so no pixel reaches the flat
    // top and the whole shape is sloped.
    for (const Shape& shape : shapes)
        for (const int size : {0, 5, 50})
            for (const int soften : {0, 3}) {
                SCOPED_TRACE(testing::Message() << shape.Name << " size " << size << " soften " << soften);
                TGPBitmap frame = shape.Bitmap.Clone();
                TAdjustment::Bevel(frame, nullptr, 135, size, 30, soften, 0xFFFFFFFFu, 0xFF000000u, 75, 60);
                EXPECT_TRUE(SameArgb(
                    frame, ModelBevel(shape.Bitmap, nullptr, 135, size, 30, soften, 0xFFFFFFFFu, 0xFF000000u, 75, 60)));
                for (int y = 0; y < frame.GetHeight(); ++y)
                    for (int x = 0; x < frame.GetWidth(); ++x)
                        ASSERT_EQ(AlphaOf(frame.GetPixel(x, y)), AlphaOf(shape.Bitmap.GetPixel(x, y)));
            }
    const TGPBitmap disc = Disc(40);
    const TGPBitmap mask = EllipseMask(40, 40);
    TGPBitmap masked = disc.Clone();
    // Strongly tinted light and shade at full opacity make a swap of the two colours or a misread
    // channel visible, which white and black would partly hide.
    TAdjustment::Bevel(masked, &mask, 45, 5, 45, 1, 0xFFFFFF00u, 0xFF0000FFu, 100, 100);
    EXPECT_TRUE(SameArgb(masked, ModelBevel(disc, &mask, 45, 5, 45, 1, 0xFFFFFF00u, 0xFF0000FFu, 100, 100)));
    const TGPBitmap small = EllipseMask(8, 8);
    TGPBitmap otherSize = disc.Clone();
    TAdjustment::Bevel(otherSize, &small, 45, 5, 45, 1, 0xFFFFFF00u, 0xFF0000FFu, 100, 100);
    EXPECT_TRUE(SameArgb(otherSize, ModelBevel(disc, nullptr, 45, 5, 45, 1, 0xFFFFFF00u, 0xFF0000FFu, 100, 100)));
}

TEST(Adjustment, BevelTouchesOnlyEdgesOfTheShape)
{
    // Size 0: only shape pixels next to a transparent neighbour change.
    const TGPBitmap disc = Disc(30);
    TGPBitmap frame = disc.Clone();
    TAdjustment::Bevel(frame, nullptr, 135, 0, 30, 0, 0xFFFFFFFFu, 0xFF000000u, 100, 100);
    bool changed = false;
    // The outermost pixels are left out so that the 3 x 3 neighbourhood below stays inside the
    // bitmap.
    for (int y = 1; y < 29; ++y)
        for (int x = 1; x < 29; ++x) {
            bool nearClear = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    nearClear = nearClear || AlphaOf(disc.GetPixel(x + dx, y + dy)) == 0;
            if (!nearClear) {
                ASSERT_EQ(frame.GetPixel(x, y), disc.GetPixel(x, y)) << x << "," << y;
            }
            changed = changed || frame.GetPixel(x, y) != disc.GetPixel(x, y);
        }
    // A bevel that did nothing at all would pass the loop above, so at least one changed pixel is
    // required.
    EXPECT_TRUE(changed);
    // Opaque to the edges: only near the border, alpha 255 everywhere.
    const TGPBitmap square = Square(30);
    frame = square.Clone();
    TAdjustment::Bevel(frame, nullptr, 135, 5, 30, 2, 0xFFFFFFFFu, 0xFF000000u, 100, 100);
    // The centre is 15 pixels from the nearest border and so lies on the flat top for size 5. The
    // left border must change because the area beyond the frame counts as clear.
    EXPECT_EQ(frame.GetPixel(15, 15), square.GetPixel(15, 15));
    EXPECT_NE(frame.GetPixel(0, 15), square.GetPixel(0, 15));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(AlphaOf(frame.GetPixel(x, y)), 255);
}

TEST(Adjustment, OperationsOnNullOrTinyFramesDoNothing)
{
    TGPBitmap null;
    TAdjustment::Bevel(null, nullptr, 0, 5, 30, 2, 0, 0, 100, 100);
    TAdjustment::Shadow(null, nullptr, 0, -30, 1, 1, 1);
    TAdjustment::InnerShadow(null, nullptr, 0, -30, 1, 1, 1);
    TAdjustment::Fadeout(null, nullptr, OpaqueToClear(), foRadial, {0, 0, 5, 5});
    TAdjustment::FlipHoriz(null);
    EXPECT_TRUE(null.IsNull());
    // A single pixel with extreme values: a bevel far deeper than the frame, a shadow offset well
    // outside it, and an empty fade rectangle. The calls must cope with these and leave the colour
    // as it was; the alpha is not compared.
    TGPBitmap one(1, 1);
    one.SetPixel(0, 0, 0xFF102030u);
    TAdjustment::Bevel(one, nullptr, 0, 50, 30, 10, 0xFFFFFFFFu, 0, 100, 100);
    TAdjustment::Shadow(one, nullptr, 0, -30, 255, 300, -300);
    TAdjustment::Fadeout(one, nullptr, OpaqueToClear(), foVertical, {0, 0, 0, 0});
    EXPECT_EQ(one.GetPixel(0, 0) & 0xFFFFFFu, 0x102030u);
}

} // namespace velto
