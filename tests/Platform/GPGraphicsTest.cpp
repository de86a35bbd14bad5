/*
 * Draws on in-memory bitmaps and compares the pixels with values worked out in the test, with the
 * result of another route through the library, or with Pillow. A TGPGraphics is set up over a
 * target, takes its modes, clip and transform, and then draws; settings stay in force for later
 * draws. Random pictures make a shifted or swapped pixel visible. Whole-pixel draws are held to
 * exact equality, while some scaled ones get a small tolerance. Colours are not premultiplied, so
 * several tests look at the colour kept under low or zero alpha.
 */
#include "Platform/GPGraphics.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>

namespace velto {

namespace {

int Channel(uint32_t argb, int shift)
{
    return int((argb >> shift) & 0xFF);
}

// Counts a pixel if any channel is set, so a fully transparent pixel that still holds a colour
// counts too. New bitmaps start at 0 throughout.
int CountNonZero(const TGPBitmap& bitmap)
{
    int count = 0;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            count += bitmap.GetPixel(x, y) != 0;
    return count;
}

} // namespace

TEST(GPGraphics, SourceOverKeepsUnpremultipliedColour)
{
    EXPECT_EQ(BlendSourceOver(0xFF102030u, 0x00FFFFFFu), 0xFF102030u);
    EXPECT_EQ(BlendSourceOver(0xFF102030u, 0xFFA0B0C0u), 0xFFA0B0C0u);
    // Half-covering red over opaque black: (0 * 127 + 255 * 128) / 255 = 128, or 0x80, and the
    // alpha stays full.
    EXPECT_EQ(BlendSourceOver(0xFF000000u, 0x80FF0000u), 0xFF800000u);
    // A nearly transparent pixel over nothing keeps its exact colour.
    EXPECT_EQ(BlendSourceOver(0x00000000u, 0x01C86432u), 0x01C86432u);
    // The third argument scales the alpha of the source: 255 * 128 / 255 = 128. The colour is not
    // touched.
    EXPECT_EQ(BlendSourceOver(0x00000000u, 0xFFC86432u, 128), 0x80C86432u);
}

TEST(GPGraphics, UnscaledWholePixelDrawsAreExact)
{
    const TGPBitmap source = test::RandomBitmap(16, 16, 11);
    // Placed on whole pixels at its own size, a picture has to be copied unchanged under either
    // offset mode, even with a bicubic filter selected.
    for (auto offset : {TPixelOffsetMode::PixelOffsetModeNone, TPixelOffsetMode::PixelOffsetModeHalf}) {
        TGPBitmap target(20, 20);
        target.Fill(0x12345678u);
        TGPGraphics graphics(target);
        graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
        graphics.SetInterpolationMode(TInterpolationMode::InterpolationModeHighQualityBicubic);
        graphics.SetPixelOffsetMode(offset);
        // The shift of 1 is added to the draw position, so the picture starts at (3, 3) and covers
        // 3 to 18 both ways.
        graphics.TranslateTransform(1, 0);
        ASSERT_TRUE(graphics.DrawImage(source, 2, 3));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= 3 && x < 19 && y >= 3 && y < 19;
                ASSERT_EQ(target.GetPixel(x, y), inside ? source.GetPixel(x - 3, y - 3) : 0x12345678u) << x << "," << y;
            }
    }

    // Source-over with a source rectangle, clipped, partly outside the target.
    TGPBitmap target = test::RandomBitmap(10, 10, 5);
    const TGPBitmap before = target.Clone();
    TGPGraphics graphics(target);
    graphics.SetClip({0, 0, 8, 10});
    // The top two rows fall above the target and the clip cuts columns 8 and 9. Target pixel (4,
    // 0) therefore shows source pixel (5, 7): 4 - 4 + 5 across and 0 + 2 + 5 down.
    ASSERT_TRUE(graphics.DrawImage(source, TGPRectF{4, -2, 6, 6}, TGPRectF{5, 5, 6, 6}));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 4 && x < 8 && y < 4;
            const uint32_t expected =
                inside ? BlendSourceOver(before.GetPixel(x, y), source.GetPixel(x - 4 + 5, y + 2 + 5))
                       : before.GetPixel(x, y);
            ASSERT_EQ(target.GetPixel(x, y), expected) << x << "," << y;
        }
}

TEST(GPGraphics, LargeUnscaledDrawsAreExactInEveryRowBand)
{
    // Large enough for row bands; the target shares its pixels with a copy until drawn on.
    const TGPBitmap source = test::RandomBitmap(600, 300, 21);
    TGPBitmap target = test::RandomBitmap(640, 320, 22);
    const TGPBitmap before = target.Clone();
    {
        TGPGraphics graphics(target);
        graphics.SetClip({0, 0, 630, 320});
        // The picture covers columns 50 to 639 and rows -7 to 292, and the clip ends it before
        // column 630. Target pixel (50, 0) shows source pixel (10, 7).
        ASSERT_TRUE(graphics.DrawImage(source, TGPRectF{50, -7, 590, 300}, TGPRectF{10, 0, 590, 300}));
    }
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inside = x >= 50 && x < 630 && y < 293;
            const uint32_t expected = inside
                                          ? BlendSourceOver(before.GetPixel(x, y), source.GetPixel(x - 50 + 10, y + 7))
                                          : before.GetPixel(x, y);
            ASSERT_EQ(target.GetPixel(x, y), expected) << x << "," << y;
        }
    // The expected values above are computed from this copy, so they prove something only if the
    // draw did not reach it.
    EXPECT_NE(before.GetPixel(60, 0), target.GetPixel(60, 0)) << "the copy kept its own pixels";
    TGPBitmap copied(600, 300);
    {
        TGPGraphics graphics(copied);
        graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
        ASSERT_TRUE(graphics.DrawImage(source, 0, 0));
    }
    EXPECT_TRUE(test::SameArgb(copied, source));
}

TEST(GPGraphics, GradientFillsOfASharedBitmapFillEveryRowBand)
{
    // Gradients fill in row bands on several threads; the target shares its pixels with
    // a copy until drawn on, and the copy keeps them.
    const TGPLinearGradientBrush brush({0, 0}, {511, 0}, 0xFFFF0000u, 0xFF0000FFu);
    // The two fills take different ways: a rectangle on whole pixels without smoothing, and an
    // ellipse with soft edges.
    const std::pair<const char*, std::function<void(TGPGraphics&)>> fills[] = {
        {"whole pixels",
         [&](TGPGraphics& graphics) {
             graphics.FillRectangle(brush, {0, 0, 512, 512});
         }},
        {"path",
         [&](TGPGraphics& graphics) {
             graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
             graphics.FillEllipse(brush, {0, 0, 512, 512});
         }},
    };
    for (const auto& [name, fill] : fills) {
        // This bitmap shares its pixels with no other and serves as the reference. A band written
        // to the shared buffer would make the target differ from it or leave marks in the copy.
        TGPBitmap alone(512, 512);
        {
            TGPGraphics graphics(alone);
            fill(graphics);
        }
        TGPBitmap target(512, 512);
        const TGPBitmap copy = target;
        {
            TGPGraphics graphics(target);
            fill(graphics);
        }
        // An ellipse fills about 79 percent of its square, so more than half of the pixels must be
        // set. This also rules out two equal but empty results.
        EXPECT_GT(CountNonZero(alone), 512 * 512 / 2) << name;
        EXPECT_TRUE(test::SameArgb(target, alone)) << name;
        EXPECT_EQ(CountNonZero(copy), 0) << name;
    }
}

TEST(GPGraphics, DrawingABitmapOntoItselfUsesItsOldPixels)
{
    TGPBitmap bitmap = test::RandomBitmap(9, 7, 12);
    const TGPBitmap before = bitmap.Clone();
    TGPGraphics graphics(bitmap);
    graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
    // Source and target are one bitmap, and the picture moves right and down. A copy in place from
    // the top left would read pixels it had already overwritten.
    ASSERT_TRUE(graphics.DrawImage(bitmap, 2, 1));
    for (int y = 1; y < 7; ++y)
        for (int x = 2; x < 9; ++x)
            ASSERT_EQ(bitmap.GetPixel(x, y), before.GetPixel(x - 2, y - 1)) << x << "," << y;
}

TEST(GPGraphics, ClearFillsTheClipOnly)
{
    TGPBitmap target(6, 6);
    TGPGraphics graphics(target);
    // The clip reaches beyond the bitmap. Only columns 4 and 5 of rows 4 and 5 are inside both,
    // which gives the four pixels counted below.
    graphics.SetClip({4, 4, 10, 10});
    graphics.Clear(0x80FF00FFu);
    EXPECT_EQ(CountNonZero(target), 4);
    EXPECT_EQ(target.GetPixel(5, 5), 0x80FF00FFu);
}

TEST(GPGraphics, AliasedRectangleFillCoversItsPixelsExactly)
{
    TGPBitmap target(8, 8);
    TGPGraphics graphics(target);
    // With an alpha of 1, a trip through premultiplied values would lose nearly all of the colour,
    // so the exact match shows that there was none.
    graphics.FillRectangle(TGPSolidBrush(0x01C86432u), {2, 1, 3, 4});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(target.GetPixel(x, y), (x >= 2 && x < 5 && y >= 1 && y < 5) ? 0x01C86432u : 0u) << x << "," << y;
}

TEST(GPGraphics, AntiAliasedEllipseHasSoftEdges)
{
    // One pixel more than the ellipse's 20, so that the pixels at 0 and at 20 both exist for the
    // comparison of opposite ends.
    TGPBitmap target(21, 21);
    TGPGraphics graphics(target);
    graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
    graphics.FillEllipse(TGPSolidBrush(0xFF0000FFu), {0, 0, 20, 20});
    EXPECT_EQ(target.GetPixel(10, 10), 0xFF0000FFu);
    EXPECT_EQ(target.GetPixel(0, 0), 0u);
    EXPECT_EQ(target.GetPixel(20, 20), 0u);
    int partial = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            const uint32_t a = target.GetPixel(x, y) >> 24;
            partial += a > 0 && a < 255;
            // Coverage at the edge goes into alpha alone; any pixel that was touched keeps pure
            // blue.
            if (a > 0) {
                ASSERT_EQ(target.GetPixel(x, y) & 0xFFFFFF, 0x0000FFu);
            }
        }
    EXPECT_GT(partial, 20);
    // Pixel centres on integers: the ellipse is symmetric about pixel 10.
    EXPECT_EQ(target.GetPixel(10, 0), target.GetPixel(10, 20));
    EXPECT_EQ(target.GetPixel(0, 10), target.GetPixel(20, 10));
}

TEST(GPGraphics, LinesCapsAndDashes)
{
    TGPBitmap target(20, 5);
    TGPGraphics graphics(target);
    graphics.DrawLine(TGPPen(0xFFFFFFFFu, 1), 0, 2, 5, 2);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(target.GetPixel(x, 2), 0xFFFFFFFFu) << x;
    // The line from 0 to 5 covers pixels 0 to 4; the pixel at the end point stays empty.
    EXPECT_EQ(CountNonZero(target), 5);

    TGPBitmap dashed(20, 3);
    TGPGraphics dashes(dashed);
    TGPPen pen(0xFF000000u, 1);
    ASSERT_TRUE(pen.SetDashPattern({2, 2}));
    dashes.DrawLine(pen, 0, 1, 16, 1);
    // Two pixels on, two off: x / 2 is even for 0, 1, 4, 5 and so on.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(dashed.GetPixel(x, 1) != 0, (x / 2) % 2 == 0) << x;
    // A gap of zero length is refused, and the refusal also drops the pattern set before, so the
    // pen is left with none.
    EXPECT_FALSE(pen.SetDashPattern({1, 0}));
    EXPECT_TRUE(pen.GetDashPattern().empty());

    // A round cap reaches half the width past the end; a flat one does not.
    for (auto cap : {TLineCap::LineCapFlat, TLineCap::LineCapRound, TLineCap::LineCapSquare}) {
        TGPBitmap capped(20, 9);
        TGPGraphics g(capped);
        TGPPen wide(0xFF00FF00u, 4);
        wide.SetLineCap(cap);
        g.DrawLine(wide, 5, 4, 12, 4);
        // The line starts at 5 and is 4 wide, so a cap reaches back 2, to 3, and covers pixel 4.
        EXPECT_EQ(capped.GetPixel(4, 4) != 0, cap != TLineCap::LineCapFlat) << int(cap);
        EXPECT_NE(capped.GetPixel(5, 4), 0u);
    }
}

TEST(GPGraphics, GradientInterpolatesEachChannelUnpremultiplied)
{
    TGPBitmap target(256, 1);
    TGPGraphics graphics(target);
    // Blending would skip the fully transparent first pixel and lose its red; source copy writes
    // it as it is.
    graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
    // With the points 255 apart, column x lies at x / 255 and the channels move by one a pixel. At
    // 51 alpha and blue are 51 and red is 204.
    const TGPLinearGradientBrush brush({0, 0}, {255, 0}, 0x00FF0000u, 0xFF0000FFu);
    graphics.FillRectangle(brush, {0, 0, 256, 1});
    EXPECT_EQ(target.GetPixel(0, 0), 0x00FF0000u); // colour kept at alpha 0
    for (int x : {51, 100, 128, 200, 254}) {
        const double t = x / 255.0;
        const uint32_t p = target.GetPixel(x, 0);
        EXPECT_EQ(Channel(p, 24), int(std::nearbyint(255 * t))) << x;
        EXPECT_EQ(Channel(p, 16), int(std::nearbyint(255 - 255 * t))) << x;
        EXPECT_EQ(Channel(p, 0), int(std::nearbyint(255 * t))) << x;
    }
    // Beyond the second point the gradient starts again.
    EXPECT_EQ(brush.ColorAt(255 + 51, 7), brush.ColorAt(51, 0));
}

TEST(GPGraphics, GradientInterpolatesBetweenItsStops)
{
    // Both end colours are 0, so the colours checked below can only come from the stops.
    TGPLinearGradientBrush brush({0, 0}, {600, 0}, 0, 0);
    const std::vector<uint32_t> colors = {0xFFFF0000u, 0xFFFFFF00u, 0x8000FF00u, 0xFF0000FFu};
    ASSERT_TRUE(brush.SetInterpolationColors(colors, {0.0f, 0.25f, 0.5f, 1.0f}));
    // At 75 the position is 0.125, halfway from red to yellow: green is 127.5, which becomes 0x80.
    // At 450 it is 0.75, halfway from half-transparent green to opaque blue: alpha is 191.5, which
    // becomes 0xC0. The last point stays just short of the end.
    const std::pair<double, uint32_t> cases[] = {
        {0, 0xFFFF0000u},   {75, 0xFFFF8000u},  {150, 0xFFFFFF00u},     {225, 0xC080FF00u},
        {300, 0x8000FF00u}, {450, 0xC0008080u}, {599.999, 0xFF0000FFu},
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(brush.ColorAt(x, 3), expected) << x;
    // The stops replace the two colours only when they form a valid set.
    for (const std::vector<float>& positions : std::vector<std::vector<float>>{
             {0.0f, 0.5f, 0.4f, 1.0f}, {0.1f, 0.2f, 0.5f, 1.0f}, {0.0f, 0.2f, 0.5f, 0.9f}, {0.0f, 1.0f}})
        EXPECT_FALSE(brush.SetInterpolationColors(colors, positions));
    // A single stop is too few. After this and the refused position lists above, the earlier stops
    // must still be in force, as the next check shows.
    EXPECT_FALSE(brush.SetInterpolationColors({0xFF000000u}, {0.0f}));
    EXPECT_EQ(brush.ColorAt(75, 0), 0xFFFF8000u);
}

TEST(GPGraphics, TextureBrushTilesFromTheOrigin)
{
    TGPBitmap texture(2, 3);
    // Six different pixels: i + 1 in the top digit gives alphas 0x10 to 0x60, and i itself is the
    // blue value.
    for (int i = 0; i < 6; ++i)
        texture.SetPixel(i % 2, i / 2, 0x10000000u * uint32_t(i + 1) + uint32_t(i));
    TGPBitmap target(7, 7);
    TGPGraphics graphics(target);
    graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
    // The tiles start at the origin of the target, not at the corner of the rectangle, so pixel
    // (1, 1) shows texture pixel (1, 1).
    graphics.FillRectangle(TGPTextureBrush(texture), {1, 1, 6, 6});
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 7; ++x)
            EXPECT_EQ(target.GetPixel(x, y), texture.GetPixel(x % 2, y % 3)) << x << "," << y;
}

TEST(GPGraphics, RotationAboutTheCentreWithHalfPixelOffsetIsAQuarterTurn)
{
    TGPBitmap source = test::RandomBitmap(6, 6, 9);
    // Full alpha keeps the comparison exact: blending an opaque pixel over the empty target just
    // replaces it.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            source.SetPixel(x, y, source.GetPixel(x, y) | 0xFF000000u);
    TGPBitmap target(6, 6);
    TGPGraphics graphics(target);
    graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHalf);
    graphics.SetInterpolationMode(TInterpolationMode::InterpolationModeNearestNeighbor);
    // The last transform set is the first applied to a point. The middle of the picture moves to
    // the origin, the picture turns, then moves back. The centre (0.5, 0.5) of the first pixel
    // ends at (5.5, 0.5), again a pixel centre and the top right one, so no pixel is mixed.
    graphics.TranslateTransform(3, 3);
    graphics.RotateTransform(90);
    graphics.TranslateTransform(-3, -3);
    ASSERT_TRUE(graphics.DrawImage(source, 0, 0));
    TGPBitmap turned = source.Clone();
    turned.RotateFlip(TRotateFlipType::Rotate90FlipNone);
    EXPECT_TRUE(test::SameArgb(target, turned));
}

TEST(GPGraphics, NearestNeighbourDoubling)
{
    const TGPBitmap source = test::RandomBitmap(5, 4, 2);
    TGPBitmap target(10, 8);
    TGPGraphics graphics(target);
    graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
    graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHalf);
    graphics.SetInterpolationMode(TInterpolationMode::InterpolationModeNearestNeighbor);
    ASSERT_TRUE(graphics.DrawImage(source, TGPRectF{0, 0, 10, 8}));
    // Through Qt's premultiplied pipeline: colours of translucent pixels may move.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            // Every source pixel fills a block of 2 x 2, so halving the coordinates, rounded down,
            // finds it.
            const uint32_t s = source.GetPixel(x / 2, y / 2);
            const uint32_t d = target.GetPixel(x, y);
            ASSERT_EQ(d >> 24, s >> 24) << x << "," << y;
            // A premultiplied channel is rounded by up to half a step, and dividing by an alpha of
            // 128 doubles that to about one. The error grows as alpha falls, so below 128 only the
            // alpha is compared.
            if ((s >> 24) >= 128) {
                for (int shift : {0, 8, 16})
                    ASSERT_LE(std::abs(Channel(d, shift) - Channel(s, shift)), 1) << x << "," << y;
            }
        }
}

TEST(GPGraphics, HighQualityShrinkAveragesAndKeepsColourUnderTransparency)
{
    for (auto mode : {TInterpolationMode::InterpolationModeHighQualityBilinear,
                      TInterpolationMode::InterpolationModeHighQualityBicubic}) {
        // Black and white columns shrink to grey.
        TGPBitmap stripes(64, 64);
        // A target pixel stands for eight columns, four black and four white, so its grey should
        // be close to 127.5.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                stripes.SetPixel(x, y, x % 2 ? 0xFFFFFFFFu : 0xFF000000u);
        TGPBitmap small(8, 8);
        TGPGraphics graphics(small);
        graphics.SetInterpolationMode(mode);
        graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
        ASSERT_TRUE(graphics.DrawImage(stripes, TGPRectF{0, 0, 8, 8}));
        // The outermost pixels are left out, since the filter reaches past the edge of the picture
        // there.
        for (int y = 1; y < 7; ++y)
            for (int x = 1; x < 7; ++x) {
                const uint32_t p = small.GetPixel(x, y);
                EXPECT_EQ(p >> 24, 0xFFu);
                EXPECT_NEAR(Channel(p, 8), 128, 3) << int(mode) << " " << x << "," << y;
            }

        // Transparent black next to opaque red must not darken the red.
        TGPBitmap half(16, 16);
        // The left half is not written and keeps the zero pixels of a new bitmap, which are
        // transparent black.
        for (int y = 0; y < 16; ++y)
            for (int x = 8; x < 16; ++x)
                half.SetPixel(x, y, 0xFFFF0000u);
        TGPBitmap shrunk(4, 4);
        TGPGraphics g(shrunk);
        g.SetInterpolationMode(mode);
        g.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHalf);
        ASSERT_TRUE(g.DrawImage(half, TGPRectF{0, 0, 4, 4}));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint32_t p = shrunk.GetPixel(x, y);
                // Wherever some red arrived, only the alpha may be lower. A pixel with alpha 0 has
                // no visible colour to compare.
                if (p >> 24) {
                    EXPECT_EQ(p & 0xFFFFFF, 0xFF0000u) << int(mode) << " " << x << "," << y;
                }
            }
        // The last column stands for source columns 12 to 15, all red, and the first for 0 to 3,
        // all empty. They must come out fully opaque and fully transparent.
        EXPECT_EQ(shrunk.GetPixel(3, 2), 0xFFFF0000u);
        EXPECT_EQ(shrunk.GetPixel(0, 2), 0u);
    }
}

TEST(GPGraphics, ScaledUniformPictureStaysUniform)
{
    TGPBitmap flat(7, 5);
    // Half-transparent and different in each channel, so filter weights that do not add up to one,
    // or a swapped channel, would show. The target is no whole multiple of 7 x 5, so the weights
    // vary from pixel to pixel.
    flat.Fill(0x80336699u);
    for (auto mode : {TInterpolationMode::InterpolationModeHighQualityBilinear,
                      TInterpolationMode::InterpolationModeHighQualityBicubic}) {
        TGPBitmap target(23, 17);
        TGPGraphics graphics(target);
        graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
        graphics.SetInterpolationMode(mode);
        graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHalf);
        ASSERT_TRUE(graphics.DrawImage(flat, TGPRectF{0, 0, 23, 17}));
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x)
                ASSERT_EQ(target.GetPixel(x, y), 0x80336699u) << x << "," << y;
    }
}

TEST(GPGraphics, TextIsDrawnInsideItsMeasuredBox)
{
    const TGPFont font("DejaVu Sans", 16);
    const TGPRectF box = font.MeasureString("Velto");
    // The limits are loose because exact glyph sizes depend on the fonts installed. What has to
    // hold is that longer text is wider and a second line is taller.
    EXPECT_GT(box.Width, 20);
    EXPECT_GE(box.Height, 16);
    EXPECT_GT(font.MeasureString("Velto Velto").Width, box.Width * 1.5f);
    EXPECT_GT(font.MeasureString("a\nb").Height, box.Height * 1.5f);

    TGPBitmap target(80, 40);
    TGPGraphics graphics(target);
    graphics.DrawString("Velto", font, {5, 5}, TGPSolidBrush(0xFF000000u));
    int drawn = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            if (target.GetPixel(x, y)) {
                ++drawn;
                // The box starts at the draw position (5, 5). One extra pixel on the far sides
                // allows for its fractional size.
                EXPECT_GE(x, 5);
                EXPECT_LE(x, 5 + int(box.Width) + 1);
                EXPECT_GE(y, 5);
                EXPECT_LE(y, 5 + int(box.Height) + 1);
            }
    // Without this the test would also pass if no text were drawn at all.
    EXPECT_GT(drawn, 40);
}

} // namespace velto

namespace velto {

TEST(GPGraphics, SourceOverMatchesTheIntegerFormulaEverywhere)
{
    // The formula of the blend operators: dw = rnd255(Da * (255 - sa)), Ar = dw + sa,
    // each channel (d * dw + s * sa) div Ar.
    auto rnd255 = [](uint32_t x) {
        // Divides by 255 and rounds to the nearest without a division. For 128 * 127 = 16256, t is
        // 16384, adding 64 gives 16448, and the shift leaves 64; the exact quotient is 63.75.
        const uint32_t t = x + 128;
        return (t + (t >> 8)) >> 8;
    };
    // All 65,536 pairs of alphas with five target and four source values make 1,310,720 blends.
    // The colour channels carry the same value, so one result c serves for the three.
    for (uint32_t da = 0; da < 256; ++da)
        for (uint32_t sa = 0; sa < 256; ++sa)
            for (uint32_t d : {0u, 1u, 77u, 254u, 255u})
                for (uint32_t s : {0u, 3u, 128u, 255u}) {
                    const uint32_t dst = (da << 24) | (d << 16) | (d << 8) | d;
                    const uint32_t src = (sa << 24) | (s << 16) | (s << 8) | s;
                    const uint32_t dw = rnd255(da * (255 - sa));
                    const uint32_t ar = dw + sa;
                    uint32_t expected = dst;
                    // With a source alpha of 0 the target stays as it is, including its colour.
                    // This case must not reach the division, as Ar is 0 when both alphas are.
                    if (sa == 255) {
                        expected = src;
                    } else if (sa > 0) {
                        // The division rounds down. Since dw is at most 255 - sa, Ar is at most
                        // 255 and fits its byte.
                        const uint32_t c = (d * dw + s * sa) / ar;
                        expected = (ar << 24) | (c << 16) | (c << 8) | c;
                    }
                    ASSERT_EQ(BlendSourceOver(dst, src), expected) << da << " " << sa << " " << d << " " << s;
                }
}

} // namespace velto

namespace velto {

// Pillow's resampling convolves with the same filters widened by the reduction factor,
// so on opaque pictures the two agree away from the edges (Pillow renormalises a kernel
// cut by the edge, we repeat the edge pixels). Pillow rounds to 8 bits between its
// two passes, hence the tolerance.
TEST(GPGraphics, HighQualityResamplingAgreesWithPillow)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "python3 not installed";
    const QString folder = test::NewTempFolder();
    // Smooth and well inside 0..255, so neither side clips an overshoot.
    TGPBitmap source(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            uint32_t pixel = 0xFF000000u;
            // The wave adds at most 90 to 128, so values stay within 38 to 218. Each channel has
            // its own frequency and phase, so swapped channels would not match.
            for (int c = 0; c < 3; ++c)
                pixel |= uint32_t(128 + 90 * std::sin(x / (3.0 + c) + c) * std::cos(y / (4.0 + c))) << (8 * c);
            source.SetPixel(x, y, pixel);
        }
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(source, png));
    ASSERT_TRUE(test::WriteAll(folder + "/in.png", png));
    struct Case {
        TInterpolationMode Mode;
        const char* Filter;
        // Margin is the number of pixels left out along each edge, where the two treat the border
        // differently; Tolerance is the largest difference allowed in a channel.
        int Width, Height, Margin, Tolerance;
    };
    // Each filter is tried once shrinking and once enlarging, by factors that are not whole
    // numbers.
    const Case cases[] = {
        {TInterpolationMode::InterpolationModeHighQualityBicubic, "BICUBIC", 20, 15, 4, 1},
        {TInterpolationMode::InterpolationModeHighQualityBicubic, "BICUBIC", 150, 111, 6, 1},
        {TInterpolationMode::InterpolationModeHighQualityBilinear, "BILINEAR", 20, 15, 3, 1},
        {TInterpolationMode::InterpolationModeHighQualityBilinear, "BILINEAR", 150, 111, 4, 1},
    };
    for (const Case& c : cases) {
        // The cases write to the same file, so each result is decoded before the next run replaces
        // it.
        const QString out = folder + "/out.png";
        const QString script = QString("import sys\nfrom PIL import Image\n"
                                       "Image.open(sys.argv[1]).resize((%1, %2), Image.%3).save(sys.argv[2])\n")
                                   .arg(c.Width)
                                   .arg(c.Height)
                                   .arg(c.Filter);
        if (test::RunTool("/usr/bin/python3", {"-c", script, folder + "/in.png", out}) != 0)
            GTEST_SKIP() << "Pillow not available";
        const auto theirs = TPngCodec::Decode(test::ReadAll(out));
        ASSERT_TRUE(theirs);
        TGPBitmap ours(c.Width, c.Height);
        TGPGraphics graphics(ours);
        graphics.SetInterpolationMode(c.Mode);
        // Pillow measures from pixel centres at half coordinates; without this mode the two
        // pictures would be shifted against each other.
        graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHalf);
        ASSERT_TRUE(graphics.DrawImage(source, TGPRectF{0, 0, float(c.Width), float(c.Height)}));
        for (int y = c.Margin; y < c.Height - c.Margin; ++y)
            for (int x = c.Margin; x < c.Width - c.Margin; ++x)
                for (int shift : {0, 8, 16})
                    ASSERT_LE(std::abs(Channel(ours.GetPixel(x, y), shift) - Channel(theirs->GetPixel(x, y), shift)),
                              c.Tolerance)
                        << c.Filter << " " << c.Width << " " << x << "," << y;
    }
}

} // namespace velto

namespace velto {

TEST(GPGraphics, ExtremeDrawsStayBounded)
{
    TGPBitmap tall(4, 30000);
    tall.Fill(0xFF102030u);
    TGPBitmap target(600, 600);
    TGPGraphics graphics(target);
    graphics.SetInterpolationMode(TInterpolationMode::InterpolationModeHighQualityBicubic);
    // A 30000-row reduction onto 600 columns, a sliver of a pixel, non-finite and
    // enormous rectangles: all return without a huge allocation or a crash.
    graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHalf);
    // Each of the two rows takes in about 15,000 source rows, while the width grows from 4 to 600.
    EXPECT_TRUE(graphics.DrawImage(tall, TGPRectF{0, 0, 600, 2}));
    EXPECT_EQ(target.GetPixel(300, 0) >> 24, 0xFFu);
    EXPECT_EQ(target.GetPixel(300, 1) >> 24, 0xFFu);
    EXPECT_TRUE(graphics.DrawImage(tall, TGPRectF{10, 10, 0.01f, 0.01f}));
    // A rectangle without a defined place is refused, whereas the tiny and the enormous ones count
    // as drawn.
    EXPECT_FALSE(graphics.DrawImage(tall, TGPRectF{std::nanf(""), 0, 5, 5}));
    EXPECT_TRUE(graphics.DrawImage(tall, TGPRectF{-1e30f, -1e30f, 2e30f, 2e30f}));
    graphics.FillRectangle(TGPSolidBrush(0xFFFFFFFFu), {-1e30f, -1e30f, 2e30f, 2e30f});
    graphics.FillEllipse(TGPSolidBrush(0xFFFFFFFFu), {std::nanf(""), 0, 5, 5});
    // The enormous white rectangle has to be cut down to the target and still reach its last
    // pixel.
    EXPECT_EQ(target.GetPixel(599, 599), 0xFFFFFFFFu);
}

TEST(GPGraphics, HighQualityDrawFromAnEnormousSourceRectangleStaysBounded)
{
    // A source rectangle far beyond any bitmap: its edges are no pixel indexes and its
    // reduction factor no filter width, so the draw goes another way instead.
    TGPBitmap picture(4, 4);
    picture.Fill(0xFF336699u);
    TGPBitmap target(4, 4);
    TGPGraphics graphics(target);
    for (const auto mode : {TInterpolationMode::InterpolationModeHighQualityBilinear,
                            TInterpolationMode::InterpolationModeHighQualityBicubic}) {
        graphics.SetInterpolationMode(mode);
        EXPECT_TRUE(graphics.DrawImage(picture, TGPRectF{0, 0, 4, 4}, TGPRectF{0, 0, 1e12f, 1e12f}));
        // This source rectangle lies wholly outside the picture, far on the negative side, and the
        // draw must still report success.
        EXPECT_TRUE(graphics.DrawImage(picture, TGPRectF{0, 0, 4, 4}, TGPRectF{-1e12f, -1e12f, 1, 1}));
    }
}

TEST(GPGraphics, TranslatedTextureBrushMovesThePattern)
{
    TGPBitmap tile(3, 2);
    // The values 1 to 6 in opaque pixels tell every position in the tile apart, and none equals
    // the empty target.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            tile.SetPixel(x, y, 0xFF000000u | uint32_t(y * 3 + x + 1));
    // No shift, a small one, and two with a negative part that go further than the 3 x 2 tile, so
    // the pattern has to wrap in both directions.
    for (auto [dx, dy] : {std::pair{0, 0}, {1, 1}, {-4, 3}, {7, -5}}) {
        for (TPixelOffsetMode mode :
             {TPixelOffsetMode::PixelOffsetModeNone, TPixelOffsetMode::PixelOffsetModeHighQuality}) {
            TGPBitmap target(9, 7);
            TGPGraphics graphics(target);
            graphics.SetPixelOffsetMode(mode);
            TGPTextureBrush brush(tile);
            brush.TranslateTransform(dx, dy);
            graphics.FillRectangle(brush, {1, 1, 7, 5});
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 9; ++x) {
                    const bool inside = x >= 1 && x < 8 && y >= 1 && y < 6;
                    // The remainder of a negative number is negative in C++, hence the second
                    // step. For x = 2 and dx = 7: -5 % 3 = -2, plus 3 is 1, the tile column
                    // wanted.
                    const uint32_t expected =
                        inside ? tile.GetPixel(((x - dx) % 3 + 3) % 3, ((y - dy) % 2 + 2) % 2) : 0u;
                    ASSERT_EQ(target.GetPixel(x, y), expected) << dx << "," << dy << " at " << x << "," << y;
                }
            // The row form agrees with the point form.
            uint32_t row[5];
            // Fills five colours that start at (2.5, 3.5) and lie one unit apart, which the loop
            // below asks for again one by one.
            brush.ColorRow(2.5, 3.5, 5, row);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(row[i], brush.ColorAt(2.5 + i, 3.5));
        }
    }
}

TEST(GPGraphics, NearestNeighbourDrawsExactBlocksOnlyInsideTheClip)
{
    const TGPBitmap source = test::RandomBitmap(5, 4, 3);
    TGPBitmap target(40, 30);
    target.Fill(0xFF102030u);
    TGPGraphics graphics(target);
    graphics.SetInterpolationMode(TInterpolationMode::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
    graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
    // The clip begins and ends inside blocks, so blocks cut by its edges must still show the right
    // source pixel.
    graphics.SetClip({3, 2, 20, 15});
    // 35 x 28 for a 5 x 4 picture makes blocks of 7 x 7. As the picture starts at (-2, -1), column
    // 3 still shows source column 0, (3 + 2) / 7, and column 5 is the first to show source column
    // 1.
    ASSERT_TRUE(graphics.DrawImage(source, TGPRectF{-2, -1, 35, 28}));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 3 && x < 23 && y >= 2 && y < 17;
            const uint32_t expected = inside ? source.GetPixel((x + 2) / 7, (y + 1) / 7) : 0xFF102030u;
            // Translucent source pixels are included and there is no tolerance: each block must
            // repeat its source pixel bit for bit.
            ASSERT_EQ(target.GetPixel(x, y), expected) << x << "," << y;
        }
}

} // namespace velto
