/*
 * Tests a flood fill that either marks the connected region in a mask or paints it into the
 * bitmap. A simple queue-based fill serves as the reference: its 0/1 map is compared with the
 * produced mask, or decides which pixels should have been painted. Membership depends on the seed
 * pixel's original colour and a percentage tolerance, and spreads through side neighbours only.
 * Small hand-made pictures pin down single rules, random ones cover irregular shapes, and one
 * large maze checks very long paths.
 */
#include "Processing/FloodFill.h"

#include "Model/BlendModes.h"

#include "ProcessingFixtures.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace velto {

namespace {

// Opaque white marks a region pixel. MaskRegion tests for exactly this value, so any other mask
// content counts as outside.
constexpr uint32_t Selected = 0xFFFFFFFFu;

// The fill taken literally: a queue of pixels, visited map, neighbours right,
// below, left, above. The region as a 0/1 map.
std::vector<uint8_t> ReferenceRegion(const TGPBitmap& img, int sx, int sy, int tolerancePercent)
{
    const int w = img.GetWidth(), h = img.GetHeight();
    // The percentage becomes a byte distance with halves going to the even number: 1 gives 2.55
    // and so 3, 50 gives 127.5 and so 128, 100 gives 255.
    const int toler = int(std::nearbyint(tolerancePercent * 255.0 / 100.0));
    const uint32_t seed = img.GetPixel(sx, sy);
    std::vector<uint8_t> visited(size_t(w * h), 0);
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        // Pixels are marked when taken from the queue, not when added, so one pixel can be queued
        // several times; this check drops the repeats and ends the loop. A refused pixel stays
        // unmarked and may be tested again with the same outcome.
        if (x < 0 || y < 0 || x >= w || y >= h || visited[size_t(y * w + x)])
            continue;
        const uint32_t p = img.GetPixel(x, y);
        bool ok = true;
        // All four channels, alpha included, must lie within the tolerance, and a distance equal
        // to it still passes. The comparison is with the seed and not the previous pixel, so a
        // slow gradient cannot carry the fill away from the seed's colour.
        for (int s = 0; s < 32; s += 8)
            ok = ok && std::abs(int((p >> s) & 0xFF) - int((seed >> s) & 0xFF)) <= toler;
        if (!ok)
            continue;
        visited[size_t(y * w + x)] = 1;
        queue.push_back({x + 1, y});
        queue.push_back({x, y + 1});
        if (x > 0)
            queue.push_back({x - 1, y});
        if (y > 0)
            queue.push_back({x, y - 1});
    }
    return visited;
}

std::vector<uint8_t> MaskRegion(const TGPBitmap& mask)
{
    std::vector<uint8_t> region;
    for (int y = 0; y < mask.GetHeight(); ++y)
        for (int x = 0; x < mask.GetWidth(); ++x)
            region.push_back(mask.GetPixel(x, y) == Selected ? 1 : 0);
    return region;
}

// Few colours in blobs, so regions have holes, bays and diagonal contacts.
TGPBitmap Blobs(int w, int h, uint32_t seed, const std::vector<uint32_t>& colours)
{
    // Each pixel is drawn independently from the list. The generator's sequence is fixed by the
    // standard, so a seed gives the same picture on every run; repeating a colour in the list
    // would make it more frequent.
    TGPBitmap bmp(w, h);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp.SetPixel(x, y, colours[random() % colours.size()]);
    return bmp;
}

} // namespace

TEST(FloodFill, MatchesAPlainQueueFill)
{
    // The first four colours differ by at most 1 per channel, so tolerance 0 separates them and 1
    // percent, a distance of 3, joins them. 0xFF907050 is 128 away from the first in red, exactly
    // the limit at 50 percent. The transparent one is 255 away in alpha and joins opaque pixels
    // only at 100 percent.
    const std::vector<uint32_t> colours = {0xFF102030u, 0xFF112030u, 0xFF102031u,
                                           0xFE102030u, 0xFF907050u, 0x00102030u};
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        const TGPBitmap img = Blobs(37, 29, seed, colours);
        for (const int tolerance : {0, 1, 50, 100}) {
            const int sx = int(seed * 5) % 37, sy = int(seed * 3) % 29;
            TGPBitmap mask(37, 29);
            TFloodFill fill;
            ASSERT_TRUE(fill.MaskFloodFill(img, mask, sx, sy, tolerance, Selected));
            EXPECT_EQ(MaskRegion(mask), ReferenceRegion(img, sx, sy, tolerance)) << seed << " " << tolerance;
        }
    }
}

TEST(FloodFill, ToleranceZeroIsExactAlphaIncluded)
{
    TGPBitmap img(4, 1);
    img.SetPixel(0, 0, 0xFF808080u);
    img.SetPixel(1, 0, 0xFF808080u);
    img.SetPixel(2, 0, 0xFE808080u);
    img.SetPixel(3, 0, 0xFF808080u);
    TGPBitmap mask(4, 1);
    TFloodFill fill;
    // The last pixel equals the seed but is cut off by the third, whose alpha is lower by 1, so it
    // must stay outside.
    ASSERT_TRUE(fill.MaskFloodFill(img, mask, 0, 0, 0, Selected));
    EXPECT_EQ(MaskRegion(mask), (std::vector<uint8_t>{1, 1, 0, 0}));
}

TEST(FloodFill, ToleranceIsRoundedHalvesToEven)
{
    // 50 percent is 127.5 on the byte scale, taken to 128.
    TGPBitmap img(3, 1);
    img.SetPixel(0, 0, 0xFF000000u);
    img.SetPixel(1, 0, 0xFF000080u);
    img.SetPixel(2, 0, 0xFF000081u);
    TGPBitmap mask(3, 1);
    TFloodFill fill;
    // Blue 0x80 is 128 away from the seed and still belongs; 0x81 is 129 away and does not.
    ASSERT_TRUE(fill.MaskFloodFill(img, mask, 0, 0, 50, Selected));
    EXPECT_EQ(MaskRegion(mask), (std::vector<uint8_t>{1, 1, 0}));
}

TEST(FloodFill, NeverCrossesDiagonally)
{
    TGPBitmap img(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            img.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    TGPBitmap mask(6, 6);
    TFloodFill fill;
    // All four side neighbours of (2, 2) have the other colour and all four diagonal ones have its
    // own, so the region is a single pixel. The half-transparent colour also shows that the mask
    // receives the value as given, without blending.
    ASSERT_TRUE(fill.MaskFloodFill(img, mask, 2, 2, 0, 0x80FF00FFu));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(mask.GetPixel(x, y), x == 2 && y == 2 ? 0x80FF00FFu : 0u);
}

TEST(FloodFill, RegionReachesAllFourBordersAndLeavesTheImageAlone)
{
    // A ring of grey around a red block; the fill from the corner covers the ring.
    TGPBitmap img(9, 7);
    img.Fill(0xFF808080u);
    for (int y = 2; y < 5; ++y)
        for (int x = 3; x < 6; ++x)
            img.SetPixel(x, y, 0xFFFF0000u);
    const TGPBitmap before = img.Clone();
    TGPBitmap mask(9, 7);
    TFloodFill fill;
    // A tolerance of 10 percent is 25.5, taken to 26. Red differs from the grey by 127 or more in
    // each colour channel, so the block stays out while the ring is followed all the way round.
    ASSERT_TRUE(fill.MaskFloodFill(img, mask, 0, 0, 10, Selected));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(mask.GetPixel(x, y) == Selected, img.GetPixel(x, y) == 0xFF808080u) << x << "," << y;
    EXPECT_TRUE(test::SameArgb(img, before));
}

TEST(FloodFill, RefusesMismatchedMaskOrSeedOutside)
{
    const TGPBitmap img = test::RandomBitmap(8, 8, 1);
    TFloodFill fill;
    TGPBitmap small(7, 8), mask(8, 8);
    EXPECT_FALSE(fill.MaskFloodFill(img, small, 1, 1, 0, Selected));
    // A refused call must not write anything, so the mask is compared with a newly made bitmap of
    // the same size.
    EXPECT_TRUE(test::SameArgb(small, TGPBitmap(7, 8)));
    // Each pair lies just one step outside one side; 8 is the first invalid coordinate in an 8 x 8
    // image.
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {8, 0}, {0, 8}})
        EXPECT_FALSE(fill.MaskFloodFill(img, mask, x, y, 0, Selected));
    EXPECT_TRUE(test::SameArgb(mask, TGPBitmap(8, 8)));
    // Here the sizes agree, both being empty, so the refusal has to come from there being no seed
    // pixel.
    TGPBitmap empty, emptyMask;
    EXPECT_FALSE(fill.MaskFloodFill(empty, emptyMask, 0, 0, 0, Selected));
}

TEST(FloodFill, LargeFramesFillWholeAndThroughAMaze)
{
    // Larger than the old fixed visited map in both directions.
    TGPBitmap img(2000, 2000);
    img.Fill(0xFF204060u);
    TGPBitmap mask(2000, 2000);
    TFloodFill fill;
    ASSERT_TRUE(fill.MaskFloodFill(img, mask, 1999, 1999, 0, Selected));
    EXPECT_EQ(mask.GetPixel(0, 0), Selected);
    EXPECT_EQ(mask.GetPixel(1999, 0), Selected);
    EXPECT_EQ(mask.GetPixel(0, 1999), Selected);

    // A serpentine path: walls on every other row, a gap alternating between the ends.
    for (int y = 1; y < 2000; y += 2)
        for (int x = 0; x < 2000; ++x)
            img.SetPixel(x, y, 0xFF000000u);
    // The gap is at x = 1999 in row 1, at x = 0 in row 3, and so on, which forces the fill to run
    // the full width of each open row. Reaching row 1998 takes about two million steps along one
    // path, more than a fill recursing once per pixel could be expected to survive.
    for (int y = 1; y < 2000; y += 2)
        img.SetPixel((y / 2) % 2 ? 0 : 1999, y, 0xFF204060u);
    TGPBitmap maze(2000, 2000);
    ASSERT_TRUE(fill.MaskFloodFill(img, maze, 0, 0, 0, Selected));
    // Row 1998 is the last open row, so reaching its middle proves the path was followed to its
    // end. Rows 1 and 1999 are walls, and their middles must stay unmarked.
    EXPECT_EQ(maze.GetPixel(1000, 1998), Selected);
    EXPECT_EQ(maze.GetPixel(1000, 1999), 0u);
    EXPECT_EQ(maze.GetPixel(1000, 1), 0u);
}

TEST(FloodFill, PaintsTheRegionOnly)
{
    const TGPBitmap img = Blobs(23, 19, 4, {0xFF204060u, 0xFF214060u, 0x80204060u, 0xFFA0A0A0u});
    const std::vector<uint8_t> region = ReferenceRegion(img, 11, 9, 1);
    // The colours cover opaque, half-transparent, fully transparent with hidden green, and all
    // zero. A colour with any alpha is blended over the pixel, while one with alpha 0 replaces it
    // outright and so erases the region.
    for (const uint32_t colour : {0xFF00FF00u, 0x8000FF00u, 0x0000FF00u, 0x00000000u}) {
        TGPBitmap bmp = img.Clone();
        TFloodFill fill;
        ASSERT_TRUE(fill.FloodFill(bmp, nullptr, 11, 9, 1, colour));
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 23; ++x) {
                uint32_t expected = img.GetPixel(x, y);
                if (region[size_t(y * 23 + x)]) {
                    uint32_t src = colour;
                    if (colour >> 24)
                        NormalBlend.Blend(reinterpret_cast<TRGBQuad*>(&expected), reinterpret_cast<TRGBQuad*>(&src),
                                          100);
                    else
                        expected = colour;
                }
                ASSERT_EQ(bmp.GetPixel(x, y), expected) << std::hex << colour << std::dec << " at " << x << "," << y;
            }
    }
}

TEST(FloodFill, PaintedPixelsDoNotSteerTheRegion)
{
    // The fill colour itself qualifies and so does the seed; the region must still be
    // the one of the unchanged image.
    const TGPBitmap img = Blobs(31, 27, 12, {0xFF808080u, 0xFF000000u});
    TGPBitmap bmp = img.Clone();
    TFloodFill fill;
    // If the seed is grey, painting turns it black, and a fill that read it again would start
    // accepting the black pixels around the region. The reference is therefore computed on the
    // unpainted image.
    ASSERT_TRUE(fill.FloodFill(bmp, nullptr, 15, 13, 0, 0xFF000000u));
    const std::vector<uint8_t> region = ReferenceRegion(img, 15, 13, 0);
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 31; ++x)
            ASSERT_EQ(bmp.GetPixel(x, y), region[size_t(y * 31 + x)] ? 0xFF000000u : img.GetPixel(x, y));
}

TEST(FloodFill, MaskScalesTheFillAndTheRegionGrowsThroughUnselectedPixels)
{
    // One opaque white row; the mask selects the left and right thirds at two amounts
    // and leaves the middle unselected.
    TGPBitmap img(9, 1);
    img.Fill(0xFFFFFFFFu);
    TGPBitmap mask(9, 1);
    // Red is 255 in the left third, 0 in the middle and 128 in the right; green and blue stay at
    // 255 and must have no influence.
    for (int x = 0; x < 9; ++x)
        mask.SetPixel(x, 0, x < 3 ? 0xFFFFFFFFu : x < 6 ? 0xFF00FFFFu : 0xFF80FFFFu);
    for (const uint32_t colour : {0xFF000000u, 0x00000000u}) {
        TGPBitmap bmp = img.Clone();
        TFloodFill fill;
        ASSERT_TRUE(fill.FloodFill(bmp, &mask, 0, 0, 0, colour));
        for (int x = 0; x < 9; ++x) {
            uint32_t expected = 0xFFFFFFFFu;
            uint32_t src = colour;
            const int amount = int((mask.GetPixel(x, 0) >> 16) & 0xFF);
            if (colour >> 24) {
                // For a visible colour the mask scales the source alpha, 255 x 128 / 255 = 128 in
                // the right third, and the blend itself runs at 100. An erasing colour has no
                // alpha to scale, so the amount goes into the mask blend instead.
                src = uint32_t(255 * amount / 255) << 24;
                NormalBlend.Blend(reinterpret_cast<TRGBQuad*>(&expected), reinterpret_cast<TRGBQuad*>(&src), 100);
            } else {
                TMaskPixel().Blend(reinterpret_cast<TRGBQuad*>(&expected), reinterpret_cast<TRGBQuad*>(&src), amount);
            }
            EXPECT_EQ(bmp.GetPixel(x, 0), expected) << x;
        }
        // Fully selected pixels get the colour itself, unselected ones nothing, and the
        // right third is reached through the middle.
        EXPECT_EQ(bmp.GetPixel(0, 0), colour);
        EXPECT_EQ(bmp.GetPixel(4, 0), 0xFFFFFFFFu);
        EXPECT_NE(bmp.GetPixel(7, 0), 0xFFFFFFFFu);
    }
    // A mask of another size is not used.
    TGPBitmap bmp = img.Clone();
    TFloodFill fill;
    const TGPBitmap wrong(8, 1);
    ASSERT_TRUE(fill.FloodFill(bmp, &wrong, 0, 0, 0, 0xFF000000u));
    // Column 8 does not exist in the 8-pixel mask. Finding it fully painted shows that the mask
    // was ignored as a whole, not applied where it overlaps.
    EXPECT_EQ(bmp.GetPixel(8, 0), 0xFF000000u);
    EXPECT_FALSE(fill.FloodFill(bmp, nullptr, 9, 0, 0, 0xFF000000u));
}

TEST(FloodFill, AgreesWithImageMagick)
{
    if (!test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick convert not installed";
    // Opaque blobs of three colours, none of them the marker colour.
    const TGPBitmap img = Blobs(41, 33, 9, {0xFF0000FFu, 0xFF00FF00u, 0xFF00FFFFu});
    // The seeds include two opposite corners, so the comparison also covers fills that start at
    // the image border.
    for (const auto& [x, y] : {std::pair{0, 0}, {20, 16}, {40, 32}, {7, 25}}) {
        const auto theirs = test::RunConvert(
            img, {"-fuzz", "0", "-fill", "rgb(255,0,255)", "-draw", QString("color %1,%2 floodfill").arg(x).arg(y)});
        ASSERT_TRUE(theirs.has_value());
        TGPBitmap mask(41, 33);
        TFloodFill fill;
        ASSERT_TRUE(fill.MaskFloodFill(img, mask, x, y, 0, Selected));
        // ImageMagick paints its region magenta while the mask marks it with Selected, so the two
        // are compared as yes or no per pixel. Both directions count: a pixel too many fails just
        // as one too few does.
        for (int py = 0; py < 33; ++py)
            for (int px = 0; px < 41; ++px)
                ASSERT_EQ(mask.GetPixel(px, py) == Selected, theirs->GetPixel(px, py) == 0xFFFF00FFu)
                    << "seed " << x << "," << y << " at " << px << "," << py;
    }
}

} // namespace velto
