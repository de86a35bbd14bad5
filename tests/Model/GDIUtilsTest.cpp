/*
 * Exercises the TGDIBitmap operators that combine, copy, mask, fade and filter bitmaps, mostly by
 * comparing the destination with an untouched clone pixel by pixel. TRecord replaces real blending
 * where the question is which source pixel met which destination pixel, and Coordinates makes each
 * pixel of a small source tell its own position. Where real blend modes are used, the expected
 * value comes from calling the same mode on single pixels. Later tests cover pixel sharing between
 * copies, and equal results from serial and parallel runs.
 */
#include "Model/GDIUtils.h"

#include "Platform/ParallelRows.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace velto {

namespace {

// Writes the source pixel into the destination, and the amount it was given into the
// destination's alpha when asked: shows exactly which pixels met.
class TRecord : public TBlend {
public:
    explicit TRecord(bool amountAsAlpha = false) : FAmountAsAlpha(amountAsAlpha) {}
    void Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const override
    {
        *Dst = *Src;
        // The amount is a percentage in the blend calls but 0 to 255 in the fade calls, so storing
        // it in a byte keeps either one exact.
        if (FAmountAsAlpha)
            Dst->Alpha = uint8_t(Opacity);
    }

private:
    bool FAmountAsAlpha;
};

// Pixel (x, y) holds x in blue, y in green, 0x55 in red, alpha 255.
TGPBitmap Coordinates(int w, int h)
{
    TGPBitmap bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.SetPixel(x, y, 0xFF550000u | uint32_t(y) << 8 | uint32_t(x));
    return bitmap;
}

TGPBitmap Filled(int w, int h, uint32_t argb)
{
    TGPBitmap bitmap(w, h);
    bitmap.Fill(argb);
    return bitmap;
}

TRGBQuad Quad(uint32_t argb)
{
    // Splits the word from its low byte up, blue, green, red, alpha; Word is the inverse.
    return {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)};
}
uint32_t Word(const TRGBQuad& p)
{
    return uint32_t(p.Blue) | uint32_t(p.Green) << 8 | uint32_t(p.Red) << 16 | uint32_t(p.Alpha) << 24;
}

} // namespace

TEST(GDIUtils, BlendClipsANegativeOffset)
{
    // With offset (-3, 1), destination pixel (x, y) takes source (x + 3, y - 1): (0, 1) gets
    // source (3, 0), which is 0xFF550003. Row 0 lies above the source and keeps its fill.
    TGPBitmap src = Coordinates(10, 4);
    TGPBitmap dst = Filled(5, 3, 0x01020304u);
    TGDIBitmap::Blend(src, dst, -3, 1, TRecord(), 100);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dst.GetPixel(x, y), y == 0 ? 0x01020304u : src.GetPixel(x + 3, y - 1)) << x << "," << y;
}

TEST(GDIUtils, PlacementsOutsideChangeNothing)
{
    const TGPBitmap before = test::RandomBitmap(6, 5, 3);
    TGPBitmap src = Coordinates(4, 3);
    // The destination is 6 by 5 and the source 4 by 3, so the first four places miss by exactly
    // one pixel. The last two probe the clipping arithmetic: 2147483647 plus the height 3 no
    // longer fits an int.
    const TPoint places[] = {{6, 0}, {0, 5}, {-4, 0}, {0, -3}, {100, 100}, {-2147483647, 0}, {0, 2147483647}};
    for (const TPoint& p : places) {
        TGPBitmap dst = before.Clone();
        TGDIBitmap::Blend(src, dst, p.X, p.Y, TRecord(), 100);
        TGDIBitmap::Merge(src, dst, p.X, p.Y, 4, 3, TRecord(), 100);
        TGDIBitmap::Copy(src, dst, p.X, p.Y, 4, 3);
        EXPECT_TRUE(test::SameArgb(dst, before)) << p.X << "," << p.Y;
    }
    // Edge-touching placements reach exactly one column or row.
    TGPBitmap dst = before.Clone();
    // Only the source's last pixel, (3, 2), lands inside, at (0, 0); its neighbours to the right
    // and below have to stay.
    TGDIBitmap::Blend(src, dst, -3, -2, TRecord(), 100);
    EXPECT_EQ(dst.GetPixel(0, 0), src.GetPixel(3, 2));
    EXPECT_EQ(dst.GetPixel(1, 0), before.GetPixel(1, 0));
    EXPECT_EQ(dst.GetPixel(0, 1), before.GetPixel(0, 1));
}

TEST(GDIUtils, SamePlaceFunctionsNeedTheSourceOverTheWholeRectangle)
{
    const TGPBitmap before = test::RandomBitmap(8, 8, 4);
    TGPBitmap small = Coordinates(4, 4);
    TGPBitmap dst = before.Clone();
    // Merge and Copy use the same coordinates in source and destination. The 4 by 4 source does
    // not cover the 6 by 6 rectangle, nor the one that runs from 2 to 4, and the call then does
    // nothing instead of treating the part it does cover.
    TGDIBitmap::Merge(small, dst, 0, 0, 6, 6, TRecord(), 100);
    TGDIBitmap::Copy(small, dst, 2, 2, 3, 3);
    EXPECT_TRUE(test::SameArgb(dst, before));
    // A rectangle clipped by the destination only needs the source over the clipped part.
    TGPBitmap big = Coordinates(8, 8);
    // The rectangle spans columns 6 to 10 and rows -1 to 1; the 8 by 8 destination cuts it to
    // columns 6 and 7 and rows 0 and 1, which the source covers.
    TGDIBitmap::Merge(big, dst, 6, -1, 5, 3, TRecord(), 100);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst.GetPixel(x, y), x >= 6 && y < 2 ? big.GetPixel(x, y) : before.GetPixel(x, y));
}

TEST(GDIUtils, MaskedVariantsScaleTheSourceAlpha)
{
    TGPBitmap src = test::RandomBitmap(7, 6, 11);
    const TGPBitmap dst0 = test::RandomBitmap(9, 8, 12);
    TGPBitmap mask = test::RandomBitmap(9, 8, 13);
    // Source (0, 2) falls on destination (3, 0). The mask has the destination's size and is read
    // at destination coordinates, not at the source's.
    const int x0 = 3, y0 = -2;

    TGPBitmap dst = dst0.Clone();
    TGDIBitmap::BlendMask(src, dst, mask, x0, y0, NormalBlend, 70);
    TGPBitmap merged = dst0.Clone();
    TGDIBitmap::MergeMask(dst0, merged, mask, 1, 1, 5, 5, TBlendMultiply(), 100);

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x) {
            TRGBQuad want = Quad(dst0.GetPixel(x, y));
            const int sx = x - x0, sy = y - y0;
            if (sx >= 0 && sy >= 0 && sx < 7 && sy < 6) {
                TRGBQuad s = Quad(src.GetPixel(sx, sy));
                // The mask's red byte scales the alpha with truncating division: alpha 200 under
                // red 128 gives 25600 / 255 = 100. The opacity is passed on separately.
                s.Alpha = uint8_t(s.Alpha * Quad(mask.GetPixel(x, y)).Red / 255);
                NormalBlend.Blend(&want, &s, 70);
            }
            ASSERT_EQ(dst.GetPixel(x, y), Word(want)) << x << "," << y;

            TRGBQuad wantMerged = Quad(dst0.GetPixel(x, y));
            if (x >= 1 && y >= 1 && x < 6 && y < 6) {
                // The source is dst0 itself, so source and destination start out equal and only
                // the masked alpha and the blend mode make a difference.
                TRGBQuad s = Quad(dst0.GetPixel(x, y));
                s.Alpha = uint8_t(s.Alpha * Quad(mask.GetPixel(x, y)).Red / 255);
                TBlendMultiply().Blend(&wantMerged, &s, 100);
            }
            ASSERT_EQ(merged.GetPixel(x, y), Word(wantMerged)) << x << "," << y;
        }
    // The scaled alpha must go into a temporary pixel, not back into the source. The same seed
    // rebuilds the original for this comparison.
    EXPECT_TRUE(test::SameArgb(src, test::RandomBitmap(7, 6, 11))) << "the source is not changed";
}

TEST(GDIUtils, ZeroMaskActsLikeATransparentSource)
{
    TGPBitmap src = Filled(4, 4, 0xFF336699u);
    TGPBitmap dst(4, 4);
    // One pixel with alpha 0 but leftover colour, one half opaque. With nothing on either side the
    // result is cleared to 0, while the half opaque pixel keeps its value.
    dst.SetPixel(0, 0, 0x00ABCDEFu);
    dst.SetPixel(1, 0, 0x80ABCDEFu);
    TGPBitmap mask = Filled(4, 4, 0xFF00FFFFu); // red 0, the other bytes are ignored
    TGDIBitmap::BlendMask(src, dst, mask, 0, 0, NormalBlend, 100);
    EXPECT_EQ(dst.GetPixel(0, 0), 0u);
    EXPECT_EQ(dst.GetPixel(1, 0), 0x80ABCDEFu);
}

TEST(GDIUtils, AMaskTooSmallChangesNothing)
{
    TGPBitmap src = Filled(4, 4, 0xFF336699u);
    const TGPBitmap before = test::RandomBitmap(6, 6, 5);
    TGPBitmap dst = before.Clone();
    // Placed at (2, 2), the 4 by 4 source reaches column and row 5, but the mask ends at 4. A mask
    // that falls short cancels the whole call, as does the null bitmap below.
    TGPBitmap mask = Filled(5, 5, 0xFFFFFFFFu);
    TGDIBitmap::BlendMask(src, dst, mask, 2, 2, NormalBlend, 100);
    TGDIBitmap::MergeMask(src, dst, mask, 2, 2, 4, 4, NormalBlend, 100);
    TGDIBitmap::FadeOutMask(src, dst, mask, 2, 2, 4, 4, TFadePixel());
    TGDIBitmap::BlendMask(src, dst, TGPBitmap(), 0, 0, NormalBlend, 100);
    EXPECT_TRUE(test::SameArgb(dst, before));
}

TEST(GDIUtils, FadeOutPassesTheAmount)
{
    TGPBitmap src = Coordinates(4, 4);
    TGPBitmap dst(4, 4);
    TGPBitmap mask(4, 4);
    // Red runs from 0 to 255 in steps of 17; pixel 5, at (1, 1), has 85.
    for (int i = 0; i < 16; ++i)
        mask.SetPixel(i % 4, i / 4, 0xFF000000u | uint32_t(i * 17) << 16);
    TGDIBitmap::FadeOutMask(src, dst, mask, 0, 0, 4, 4, TRecord(true));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(dst.GetPixel(i % 4, i / 4) >> 24, uint32_t(i * 17)) << "the mask value itself, not a percentage";
    // Without a mask the amount is 255. Pixel (0, 0) lies outside this rectangle and still has the
    // 0 from mask entry 0.
    TGDIBitmap::FadeOut(src, dst, 1, 1, 2, 2, TRecord(true));
    EXPECT_EQ(dst.GetPixel(1, 1) >> 24, 255u);
    EXPECT_EQ(dst.GetPixel(0, 0) >> 24, 0u);
}

TEST(GDIUtils, PaintingBehindWritesTheSource)
{
    TGPBitmap src = Filled(2, 2, 0xFF0000FFu);
    const TGPBitmap shared = src; // shares pixels until written
    TGPBitmap dst = Filled(2, 2, 0x80FF0000u);
    // TBlendBack changes both sides: the source pixel takes the old destination value, and the
    // destination takes the composite. The source therefore has to be detached from its copy
    // before it is written.
    TGDIBitmap::Blend(src, dst, 0, 0, TBlendBack(), 100);
    EXPECT_EQ(src.GetPixel(0, 0), 0x80FF0000u);
    EXPECT_EQ(shared.GetPixel(0, 0), 0xFF0000FFu) << "a copy of the source is not touched";
    // The roles are swapped for the expected value: the old source lies underneath and the old
    // destination is blended over it.
    TRGBQuad want = Quad(0xFF0000FFu), over = Quad(0x80FF0000u);
    NormalBlend.Blend(&want, &over, 100);
    EXPECT_EQ(dst.GetPixel(1, 1), Word(want));
}

TEST(GDIUtils, BlendIntoASharedCopyLeavesTheOriginal)
{
    const TGPBitmap original = Filled(3, 3, 0xFF112233u);
    // The assignment shares pixels, so the blend has to give dst its own before the first write.
    TGPBitmap dst = original;
    TGPBitmap src = Filled(3, 3, 0xFF445566u);
    TGDIBitmap::Blend(src, dst, 0, 0, NormalBlend, 100);
    EXPECT_EQ(dst.GetPixel(2, 2), 0xFF445566u);
    EXPECT_EQ(original.GetPixel(2, 2), 0xFF112233u);
}

TEST(GDIUtils, CopiesAndColourReplacement)
{
    const TGPBitmap src = Coordinates(6, 5);
    TGPBitmap dst = Filled(4, 4, 0x11111111u);
    // For Copy2 the position is in the source, and the destination is filled from (0, 0). From (3,
    // 2) a 6 by 5 source has only 3 by 3 pixels left, so column 3 and row 3 keep their fill.
    TGDIBitmap::Copy2(src, dst, 3, 2, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.GetPixel(x, y), x < 3 && y < 3 ? src.GetPixel(3 + x, 2 + y) : 0x11111111u) << x << "," << y;
    dst.Fill(0x11111111u);
    // Destination column 0 would read source column -1 and is skipped without shifting the others:
    // column 1 still reads source column 0. Column 3 is beyond the width of 3.
    TGDIBitmap::Copy2(src, dst, -1, 0, 3, 2); // the column left of the source has no pixels
    EXPECT_EQ(dst.GetPixel(0, 0), 0x11111111u);
    EXPECT_EQ(dst.GetPixel(1, 1), src.GetPixel(0, 1));
    EXPECT_EQ(dst.GetPixel(2, 0), src.GetPixel(1, 0));
    EXPECT_EQ(dst.GetPixel(3, 0), 0x11111111u);

    // The sizes overlap in 3 by 4 pixels. Only the alpha byte is taken there, and column 3 is out
    // of reach.
    TGPBitmap alpha = Filled(3, 6, 0x20000000u);
    TGPBitmap target = Filled(5, 4, 0xFFABCDEFu);
    TGDIBitmap::CopyAlpha(alpha, target);
    EXPECT_EQ(target.GetPixel(2, 3), 0x20ABCDEFu);
    EXPECT_EQ(target.GetPixel(3, 0), 0xFFABCDEFu);

    TGPBitmap colours(3, 1);
    colours.SetPixel(0, 0, 0xFF102030u);
    // Differs from its neighbours in alpha alone: the whole 32-bit value has to match, not just
    // the colour.
    colours.SetPixel(1, 0, 0xFE102030u);
    colours.SetPixel(2, 0, 0xFF102030u);
    TGDIBitmap::ReplaceColor(colours, 0xFF102030u, 0x80FFFFFFu);
    EXPECT_EQ(colours.GetPixel(0, 0), 0x80FFFFFFu);
    EXPECT_EQ(colours.GetPixel(1, 0), 0xFE102030u);
    TGDIBitmap::MakeColorTransparent(colours, 0xFE102030u);
    EXPECT_EQ(colours.GetPixel(1, 0), 0u);
    EXPECT_EQ(colours.GetPixel(2, 0), 0x80FFFFFFu);
}

TEST(GDIUtils, FilterReplacesOnlyUnderTheSolidPartOfTheBrush)
{
    TGPBitmap brush(3, 2);
    // Alpha 129 is the lowest value that counts as solid; 128 beside it is the highest that does
    // not.
    brush.SetPixel(0, 0, 0x81000000u);
    brush.SetPixel(1, 0, 0x80FFFFFFu); // alpha 128: left alone
    brush.SetPixel(2, 1, 0xFF000000u);
    const TGPBitmap before = test::RandomBitmap(4, 4, 8);
    // Here x goes into green and y into blue, the reverse of Coordinates. The function is called
    // with destination positions, not brush positions.
    auto coordinates = [](int x, int y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y); };

    // Placed at (2, -1) only brush row 1 reaches the destination, and its solid pixel
    // falls outside at x = 4.
    TGPBitmap dst = before.Clone();
    TGDIBitmap::Filter(brush, dst, 2, -1, coordinates);
    EXPECT_TRUE(test::SameArgb(dst, before));
    dst = before.Clone();
    // Brush pixels (0, 0) and (2, 1) are solid and land on (1, 1) and (3, 2); brush (1, 0) lands
    // on (2, 1) and changes nothing.
    TGDIBitmap::Filter(brush, dst, 1, 1, coordinates);
    EXPECT_EQ(dst.GetPixel(1, 1), coordinates(1, 1));
    EXPECT_EQ(dst.GetPixel(2, 1), before.GetPixel(2, 1));
    EXPECT_EQ(dst.GetPixel(3, 2), coordinates(3, 2));

    TGPBitmap mask(4, 4);
    mask.Fill(0xFF000000u);
    mask.SetPixel(1, 1, 0xFF800000u);
    mask.SetPixel(3, 2, 0xFFFF0000u);
    dst = before.Clone();
    TGDIBitmap::FilterMask(brush, dst, mask, 1, 1, coordinates);
    // A partial mask value mixes the old pixel with the filter's colour through TMaskPixel, here
    // by 0x80 of 255. At 0xFF the colour replaces the pixel outright, as (3, 2) shows.
    TRGBQuad half = Quad(before.GetPixel(1, 1)), target = Quad(coordinates(1, 1));
    TMaskPixel().Blend(&half, &target, 0x80);
    EXPECT_EQ(dst.GetPixel(1, 1), Word(half));
    EXPECT_EQ(dst.GetPixel(3, 2), coordinates(3, 2));
    EXPECT_EQ(dst.GetPixel(0, 0), before.GetPixel(0, 0));

    dst = before.Clone();
    TGDIBitmap::FilterMask(brush, dst, TGPBitmap(2, 2), 1, 1, coordinates);
    // At x = 4 the brush starts just past the last column, and at x = -3 its three columns end
    // just before the first.
    TGDIBitmap::Filter(brush, dst, 4, 0, coordinates);
    TGDIBitmap::Filter(brush, dst, -3, 0, coordinates);
    EXPECT_TRUE(test::SameArgb(dst, before));
}

TEST(GDIUtils, BandsOnAllTheCoresGiveTheSerialResult)
{
    // Large enough for row bands, with a width that is no multiple of anything.
    const int w = 613, h = 509;
    TGPBitmap below(w, h), layer(w, h), mask(w, h);
    // A fixed seed, and mt19937 yields the same sequence on each run, so a failure can be
    // reproduced.
    std::mt19937 random(3);
    for (TGPBitmap* bitmap : {&below, &layer, &mask})
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bitmap->SetPixel(x, y, uint32_t(random()));
    const std::unique_ptr<TBlend> modes[] = {std::make_unique<TBlendHue>(), std::make_unique<TBlendOverlay>(),
                                             std::make_unique<TBlendBack>(), std::make_unique<TBlendNormal>()};
    for (const auto& mode : modes)
        for (int variant = 0; variant < 3; ++variant) {
            TGPBitmap results[2];
            for (int threads : {1, 0}) {
                SetParallelRowsThreads(threads);
                // Fresh clones of both for each run, since TBlendBack also writes its source and
                // the second run would otherwise start from changed pixels.
                TGPBitmap dst = below.Clone(), src = layer.Clone();
                if (variant == 0)
                    TGDIBitmap::Merge(src, dst, 0, 0, w, h, *mode, 70);
                else if (variant == 1)
                    TGDIBitmap::BlendMask(src, dst, mask, -3, 5, *mode, 90);
                else
                    TGDIBitmap::FadeOutMask(src, dst, mask, 0, 0, w, h, TMaskPixel());
                // Index 0 holds the run with one thread, index 1 the run with the setting 0.
                results[threads == 0] = dst;
            }
            SetParallelRowsThreads(0);
            ASSERT_TRUE(results[0].Image() == results[1].Image()) << variant;
        }
}

TEST(GDIUtils, ABlendOfABitmapOntoItselfRunsInRowOrder)
{
    // Each row reads the row above it, as written a moment before, also when the bitmap
    // shares its pixels with a copy, which keeps them.
    TGPBitmap bitmap = Coordinates(300, 300);
    const TGPBitmap copy = bitmap;
    // Shifting by one row makes row 1 read row 0, row 2 the new row 1, and so on, so row 0 spreads
    // to the bottom. Bands running at the same time could read a row before it was written.
    TGDIBitmap::Blend(bitmap, bitmap, 0, 1, TRecord(), 100);
    for (int y = 1; y < 300; y += 37)
        EXPECT_EQ(bitmap.GetPixel(5, y), bitmap.GetPixel(5, 0)) << y;
    // The copy keeps the original value. Row 299 is 0x12B: 0x2B goes into green, and the extra bit
    // falls on the lowest bit of red, already set in 0x55, so red does not change.
    EXPECT_EQ(copy.GetPixel(5, 299), 0xFF552B05u);
}

TEST(GDIUtils, OperatorsThatOnlyReadTheSourceLeaveItShared)
{
    // Neither copied out of the pixels it shares nor marked as changed: a frame that is
    // shown or composed keeps what was remembered of its pixels (their encoded PNG).
    TGPBitmap src = Coordinates(40, 30);
    const TGPBitmap copy = src;
    const TGPBitmap mask = Filled(40, 30, 0xFF808080u);
    // QImage's cacheKey changes when the image is altered, so an equal key afterwards shows that
    // not even writable access was taken. The key is read after the copy was made.
    const qint64 key = src.Image().cacheKey();
    const std::vector<std::pair<const char*, std::function<void(TGPBitmap&)>>> calls = {
        {"Blend", [&](TGPBitmap& dst) { TGDIBitmap::Blend(src, dst, 3, 2, NormalBlend, 100); }},
        {"BlendMask", [&](TGPBitmap& dst) { TGDIBitmap::BlendMask(src, dst, mask, 0, 0, TBlendMultiply(), 70); }},
        {"Merge", [&](TGPBitmap& dst) { TGDIBitmap::Merge(src, dst, 0, 0, 40, 30, TBlendScreen(), 50); }},
        {"MergeMask", [&](TGPBitmap& dst) { TGDIBitmap::MergeMask(src, dst, mask, 0, 0, 40, 30, NormalBlend, 100); }},
        {"FadeOut", [&](TGPBitmap& dst) { TGDIBitmap::FadeOut(src, dst, 0, 0, 40, 30, TMaskPixel()); }},
        {"FadeOutMask", [&](TGPBitmap& dst) { TGDIBitmap::FadeOutMask(src, dst, mask, 0, 0, 40, 30, TMaskPixel()); }},
    };
    for (const auto& [name, call] : calls) {
        TGPBitmap dst = Filled(40, 30, 0x80102030u);
        call(dst);
        // Shows that the operator did draw; a call that returned early would pass the two sharing
        // checks below.
        EXPECT_NE(dst.GetPixel(10, 10), 0x80102030u) << name;
        EXPECT_EQ(src.Image().cacheKey(), key) << name;
        // constBits does not detach, so equal pointers mean that both bitmaps still use one pixel
        // buffer.
        EXPECT_EQ(src.Image().constBits(), copy.Image().constBits()) << name;
    }
}

} // namespace velto
