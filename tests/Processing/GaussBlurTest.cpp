/*
 * Checks the blur functions against a slow reference that recomputes each pixel from the unchanged
 * source, neighbour by neighbour, with the same integer rounding, so results are compared bit for
 * bit. Further tests pin the weight row, the refused inputs, a uniform colour, a soft edge, the
 * mask, the global alpha option, ImageMagick as an outside judge and equal results with and
 * without threads. The blurs work in place, so the tests blur clones and keep the source for
 * comparison.
 */
#include "Processing/GaussBlur.h"

#include "Model/BlendModes.h"
#include "Services/Core/Settings.h"

#include "ProcessingFixtures.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velto {

namespace {

// The blur's sums for one pixel, neighbour by neighbour, and its result rules.
struct TReference {
    // False when the neighbours inside the frame are all transparent, so that no colour can be
    // derived. GBlur then writes black, while GBlurMask leaves the pixel as it was, which is why
    // callers need the flag and not just a zero Argb.
    bool Visible;
    uint32_t Argb;
};

// Sums over the square window of 2 * radius + 1 pixels a side, then divides once per channel. The
// radius must be one for which CreateGaussianBlurRow gives a row, since the loops index it without
// a check.
TReference ReferencePixel(const TGPBitmap& bmp, int x, int y, int radius)
{
    const std::vector<int> w = CreateGaussianBlurRow(radius);
    // 64 bits are needed: one direction's weights add up to 16 * (radius + 1)², which is 59536 at
    // radius 60, so W alone can pass 3.5 billion before alpha or colour is multiplied in.
    int64_t W = 0, AW = 0, AA = 0, S[3] = {0, 0, 0};
    for (int j = 0; j <= 2 * radius; ++j)
        for (int i = 0; i <= 2 * radius; ++i) {
            const int nx = x + i - radius, ny = y + j - radius;
            // Neighbours outside the frame add nothing to W either, so the average is taken over
            // the pixels that exist and borders do not darken.
            if (nx < 0 || ny < 0 || nx >= bmp.GetWidth() || ny >= bmp.GetHeight())
                continue;
            const uint32_t p = bmp.GetPixel(nx, ny);
            // Stretches alpha from 0..255 to 0..256, so that the shift by 8 is exact for opaque
            // pixels: 255 becomes 256, 128 becomes 129 and 127 stays. With alpha 255, u is
            // therefore exactly wy.
            const int64_t a = p >> 24, a256 = a + (a >> 7), wx = w[size_t(i)], wy = w[size_t(j)];
            // Rounded down per neighbour, before wx and the colour come in. Moving this shift to
            // the end of the sum would change low bits and break the exact comparison.
            const int64_t u = (wy * a256) >> 8;
            W += wx * wy;
            AW += wx * (wy * a256);
            AA += wx * wy * a;
            S[0] += wx * (((p >> 16) & 0xFF) * u);
            S[1] += wx * (((p >> 8) & 0xFF) * u);
            S[2] += wx * ((p & 0xFF) * u);
        }
    // Rounded down once, over the whole sum. As each u was rounded down on its own, the colour
    // sums cannot exceed 255 * F, so no quotient spills into the next channel. The smallest weight
    // product is 16 * 16 = 256, so one neighbour of alpha 1 already gives F = 1.
    const int64_t F = AW >> 8;
    if (W == 0 || F == 0)
        return {false, 0};
    // Alpha is divided by the full weight W, transparent neighbours included, but colour by the
    // alpha-weighted F. That is how alpha fades at an edge without the colour fading with it.
    return {true, uint32_t(AA / W) << 24 | uint32_t(S[0] / F) << 16 | uint32_t(S[1] / F) << 8 | uint32_t(S[2] / F)};
}

} // namespace

TEST(GaussBlur, WeightRow)
{
    // Each weight is 16 * (radius + 1 - distance): for radius 2, 16 * 3 = 48 in the middle and 16
    // * 1 at the ends.
    EXPECT_EQ(CreateGaussianBlurRow(2), (std::vector<int>{16, 32, 48, 32, 16}));
    EXPECT_EQ(CreateGaussianBlurRow(0), (std::vector<int>{16}));
    EXPECT_TRUE(CreateGaussianBlurRow(-1).empty());
    EXPECT_TRUE(CreateGaussianBlurRow(MaxBlurRadius + 1).empty());
}

TEST(GaussBlur, MatchesThePlainSumsExactly)
{
    // Every alpha value, sizes smaller and larger than the window, radii on both sides
    // of the one from which the remainders run in phase boxes.
    for (const auto& [w, h, radius] : {std::tuple{19, 13, 1},
                                       {19, 13, 3},
                                       {9, 23, 7},
                                       {5, 4, 12},
                                       {40, 3, 2},
                                       {31, 70, 23},
                                       {29, 75, 24},
                                       {23, 90, 31},
                                       {12, 40, 60}}) {
        // The seed depends on width and radius, so the cases get different pixels but a failure
        // can be repeated.
        const TGPBitmap source = test::RandomBitmap(w, h, uint32_t(w * 100 + radius));
        TGPBitmap plain = source.Clone(), alpha = source.Clone(), fast = source.Clone();
        ASSERT_TRUE(GBlur(plain, radius, false));
        ASSERT_TRUE(GBlur(alpha, radius, true));
        ASSERT_TRUE(GBlurFast(fast, radius));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const TReference ref = ReferencePixel(source, x, y, radius);
                const uint32_t old = source.GetPixel(x, y);
                // Without the alpha option the pixel keeps its own alpha and takes just the
                // blurred colour, or black if nothing in its window is visible.
                const uint32_t expectedPlain = (old & 0xFF000000u) | (ref.Visible ? ref.Argb & 0xFFFFFFu : 0);
                ASSERT_EQ(plain.GetPixel(x, y), expectedPlain) << radius << " at " << x << "," << y;
                ASSERT_EQ(alpha.GetPixel(x, y), ref.Visible ? ref.Argb : 0u) << radius << " at " << x << "," << y;
                ASSERT_EQ(fast.GetPixel(x, y), ref.Visible ? ref.Argb : 0u) << radius << " at " << x << "," << y;
            }
    }
}

TEST(GaussBlur, NothingHappensForRadiusZeroOrThinBitmaps)
{
    const TGPBitmap wide = test::RandomBitmap(30, 1, 4), tall = test::RandomBitmap(1, 30, 5),
                    square = test::RandomBitmap(8, 8, 6);
    for (const TGPBitmap* source : {&wide, &tall, &square}) {
        // The thin bitmaps get a valid radius and the square one radius 0, so each refusal has a
        // single cause.
        const int radius = source == &square ? 0 : 3;
        TGPBitmap a = source->Clone(), b = source->Clone();
        EXPECT_FALSE(GBlur(a, radius, true));
        EXPECT_FALSE(GBlurFast(b, radius));
        EXPECT_TRUE(test::SameArgb(a, *source));
        EXPECT_TRUE(test::SameArgb(b, *source));
    }
    TGPBitmap a = square.Clone();
    EXPECT_FALSE(GBlur(a, -4, true));
    EXPECT_FALSE(GBlur(a, MaxBlurRadius + 1, true));
    EXPECT_TRUE(test::SameArgb(a, square));
    TGPBitmap empty;
    EXPECT_FALSE(GBlur(empty, 2, true));
}

TEST(GaussBlur, UniformOpaqueColourStaysExact)
{
    // At radius 50 the window is 101 pixels high and the bitmap 90, so each window is clipped
    // there and the division by the clipped weight must still be exact.
    for (const int radius : {1, 5, 50}) {
        TGPBitmap bmp(120, 90);
        bmp.Fill(0xFF3C7BE1u);
        ASSERT_TRUE(GBlur(bmp, radius, true));
        TGPBitmap fast(120, 90);
        fast.Fill(0xFF3C7BE1u);
        ASSERT_TRUE(GBlurFast(fast, radius));
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x) {
                ASSERT_EQ(bmp.GetPixel(x, y), 0xFF3C7BE1u) << radius;
                ASSERT_EQ(fast.GetPixel(x, y), 0xFF3C7BE1u) << radius;
            }
    }
    // Radius 255 with whole windows inside the frame: the largest sums the shadows reach.
    TGPBitmap big(520, 520);
    big.Fill(0xFFFFFFFFu);
    ASSERT_TRUE(GBlurFast(big, 255));
    // The window is 511 wide, so centres 255 to 264 have it whole: 264 + 255 = 519, the last
    // column. The two corners have it clipped.
    for (const auto& [x, y] : {std::pair{260, 260}, {0, 0}, {519, 519}, {255, 264}})
        EXPECT_EQ(big.GetPixel(x, y), 0xFFFFFFFFu);
}

TEST(GaussBlur, RedSquareOnTransparent)
{
    TGPBitmap source(40, 40);
    for (int y = 15; y < 25; ++y)
        for (int x = 15; x < 25; ++x)
            source.SetPixel(x, y, 0xFFFF0000u);

    TGPBitmap withAlpha = source.Clone();
    ASSERT_TRUE(GBlur(withAlpha, 4, true));
    // Inside the soft edge the colour stays pure red while alpha falls off outward.
    int previousAlpha = 256;
    // Column 28 is the last whose window, 24 to 32, still touches the square, which ends at 24.
    for (int x = 20; x <= 28; ++x) {
        const uint32_t p = withAlpha.GetPixel(x, 20);
        EXPECT_EQ(p & 0xFFFFFFu, 0xFF0000u) << x;
        EXPECT_LE(int(p >> 24), previousAlpha) << x;
        previousAlpha = int(p >> 24);
    }
    // The window spans 16 to 24 both ways, wholly inside the square. At x = 24 just five of nine
    // columns are red, with weight 240 of 400, so alpha drops to 255 * 240 / 400 = 153.
    EXPECT_EQ(withAlpha.GetPixel(20, 20), 0xFFFF0000u);
    EXPECT_LT(withAlpha.GetPixel(24, 20) >> 24, 255u);
    EXPECT_GT(withAlpha.GetPixel(27, 20) >> 24, 0u);
    // Far away every neighbour is transparent: black and transparent.
    EXPECT_EQ(withAlpha.GetPixel(2, 2), 0u);

    TGPBitmap keepAlpha = source.Clone();
    ASSERT_TRUE(GBlur(keepAlpha, 4, false));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(keepAlpha.GetPixel(x, y) >> 24, source.GetPixel(x, y) >> 24);
    // The blurred red is written even where the kept alpha is 0.
    EXPECT_EQ(keepAlpha.GetPixel(27, 20), 0x00FF0000u);
    EXPECT_EQ(keepAlpha.GetPixel(22, 22), 0xFFFF0000u);
}

TEST(GaussBlur, MaskedBlurBlendsThroughTheMask)
{
    const TGPBitmap source = test::RandomBitmap(21, 17, 8);
    // One column wider than the source, which is accepted. The mask value varies in the red
    // channel while green stays 0 and blue 255, so reading another channel would show up.
    TGPBitmap mask(22, 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 22; ++x)
            mask.SetPixel(x, y, uint32_t((x * 53 + y * 29) % 256) << 16 | 0xFF0000FFu);
    for (const bool onAlpha : {false, true}) {
        TGPBitmap bmp = source.Clone();
        ASSERT_TRUE(GBlurMask(bmp, mask, 3, onAlpha));
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 21; ++x) {
                const TReference ref = ReferencePixel(source, x, y, 3);
                // Starts as the source pixel because the blend takes it as the destination and
                // writes the result back into it.
                uint32_t expected = source.GetPixel(x, y);
                if (ref.Visible) {
                    uint32_t colour = ref.Argb;
                    MaskBlend.Blend(reinterpret_cast<TRGBQuad*>(&expected), reinterpret_cast<TRGBQuad*>(&colour),
                                    int((mask.GetPixel(x, y) >> 16) & 0xFF));
                    if (!onAlpha)
                        expected = (source.GetPixel(x, y) & 0xFF000000u) | (expected & 0xFFFFFFu);
                }
                ASSERT_EQ(bmp.GetPixel(x, y), expected) << onAlpha << " at " << x << "," << y;
            }
    }
    // A window that is wholly transparent: GBlur blackens the pixel, GBlurMask leaves it.
    TGPBitmap clear(9, 9), full(9, 9);
    // A colour under zero alpha, so that blackening and leaving alone give different values.
    clear.Fill(0x00336699u);
    full.Fill(0xFFFFFFFFu);
    TGPBitmap masked = clear.Clone(), plain = clear.Clone();
    ASSERT_TRUE(GBlurMask(masked, full, 2, true));
    ASSERT_TRUE(GBlur(plain, 2, false));
    EXPECT_EQ(masked.GetPixel(4, 4), 0x00336699u);
    EXPECT_EQ(plain.GetPixel(4, 4), 0x00000000u);
    // A smaller mask is refused.
    TGPBitmap bmp = source.Clone();
    // One column short, then one row short: either is enough for a refusal.
    EXPECT_FALSE(GBlurMask(bmp, TGPBitmap(20, 17), 3, true));
    EXPECT_FALSE(GBlurMask(bmp, TGPBitmap(21, 16), 3, true));
    EXPECT_TRUE(test::SameArgb(bmp, source));
}

TEST(GaussBlur, GlobalOptionDecidesAlpha)
{
    const TGPBitmap source = test::RandomBitmap(10, 10, 3);
    TGPBitmap off = source.Clone(), on = source.Clone(), expectedOff = source.Clone(), expectedOn = source.Clone();
    GBlur(expectedOff, 2, false);
    GBlur(expectedOn, 2, true);
    // The two-argument GBlur takes the option from Setting at the time of the call, so both calls
    // must lie between creating and freeing it.
    CreateGlobalSetting();
    Setting->FilterOnAlpha = false;
    GBlur(off, 2);
    Setting->FilterOnAlpha = true;
    GBlur(on, 2);
    FreeGlobalSetting();
    EXPECT_TRUE(test::SameArgb(off, expectedOff));
    EXPECT_TRUE(test::SameArgb(on, expectedOn));
}

TEST(GaussBlur, InteriorAgreesWithImageMagicksTentKernel)
{
    if (!test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick convert not installed";
    // Opaque, so weighting colours by alpha makes no difference and a plain convolution is
    // comparable.
    const TGPBitmap source = test::OpaqueRandomBitmap(30, 26, 21);
    for (const int radius : {1, 2, 5}) {
        // The equivalent separable kernel, normalised: weights r + 1 - |k| in each direction.
        QStringList row;
        // Radius 2 gives 1,2,3,2,1. The factor 16 in our own row cancels out in the normalisation.
        for (int k = -radius; k <= radius; ++k)
            row << QString::number(radius + 1 - std::abs(k));
        const QString n = QString::number(2 * radius + 1);
        const auto theirs = test::RunConvert(source, {"-alpha", "off", "-define", "convolve:scale=!", "-morphology",
                                                      "Convolve", n + "x1: " + row.join(','), "-morphology", "Convolve",
                                                      "1x" + n + ": " + row.join(',')});
        ASSERT_TRUE(theirs.has_value());
        TGPBitmap ours = source.Clone();
        ASSERT_TRUE(GBlur(ours, radius, false));
        // Pixels nearer the border than the radius are left out, as our blur averages over the
        // clipped window there.
        for (int y = radius; y < source.GetHeight() - radius; ++y)
            for (int x = radius; x < source.GetWidth() - radius; ++x) {
                const uint32_t a = ours.GetPixel(x, y), b = theirs->GetPixel(x, y);
                // Blue, green and red in turn. One step of difference is allowed because our
                // division rounds down.
                for (int shift = 0; shift < 24; shift += 8)
                    ASSERT_LE(std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)), 1)
                        << "radius " << radius << " at " << x << "," << y;
            }
    }
}

TEST(GaussBlur, RowBandsGiveWhatOneThreadGives)
{
    // Large enough for row bands, with sides that are no multiple of anything, and
    // every alpha value.
    const TGPBitmap bitmap = test::RandomBitmap(613, 509, 11);
    // As large as the bitmap: a smaller mask would be refused, and the lambda does not look at the
    // return value.
    const TGPBitmap mask = test::RandomBitmap(613, 509, 12);
    for (int radius : {1, 3, 10, 40, 100})
        for (bool onAlpha : {false, true}) {
            EXPECT_TRUE(test::SameOnOneThreadAndAll(bitmap, [&](TGPBitmap& b) { GBlur(b, radius, onAlpha); }))
                << radius;
            EXPECT_TRUE(test::SameOnOneThreadAndAll(bitmap, [&](TGPBitmap& b) { GBlurMask(b, mask, radius, onAlpha); }))
                << radius;
            EXPECT_TRUE(test::SameOnOneThreadAndAll(bitmap, [&](TGPBitmap& b) { GBlurFast(b, radius); })) << radius;
        }
}

} // namespace velto
