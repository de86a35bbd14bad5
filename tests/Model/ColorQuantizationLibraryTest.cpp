/*
 * Feeds small hand-made and seeded random bitmaps to TColorQuantizer and compares the colour
 * tables that come out. Colours are written as 0xRRGGBB, packed by Rgb into a 24-bit bitmap, fed
 * through ProcessImage or pixel by pixel through AddColor, and read back by Table. The triples
 * come back blue first, and their order in the table counts in the comparisons. Expected values
 * are worked out by hand where the input is small; larger pictures are checked by running a second
 * quantizer beside the first.
 */
#include "Model/ColorQuantizationLibrary.h"

#include "Model/GDIUtils.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace velto {

namespace {

// The vector is read row by row and must hold at least w * h values; nothing checks its length.
TDIBitmap Rgb(int w, int h, const std::vector<uint32_t>& rgb) // rows top to bottom
{
    TDIBitmap bitmap;
    bitmap.SetSize(w, h, TPixelFormat::pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb[size_t(y * w + x)];
            // A 24-bit pixel stores blue first, so 0x123456 is written as the bytes 56 34 12.
            uint8_t* p = bitmap.ScanLine(y) + x * 3;
            p[0] = uint8_t(c);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c >> 16);
        }
    return bitmap;
}

std::vector<TRGBTriple> Table(const TColorQuantizer& q)
{
    std::vector<TRGBTriple> table;
    // Starting at -1 makes a call that never sets the count fail, even when the table is empty.
    int count = -1;
    q.GetColorTable2(table, count);
    EXPECT_EQ(count, int(table.size()));
    return table;
}

// A two-way gradient with noise on top. The mt19937 sequence is fixed by the standard, so one seed
// gives the same picture everywhere. The mask wraps bright values: at x = 199 of 200, 253 + 23 =
// 276 becomes 20.
TDIBitmap Photo(int w, int h, uint32_t seed)
{
    std::vector<uint32_t> rgb(size_t(w * h));
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int r = (x * 255 / w + int(random() % 24)) & 0xFF;
            const int g = (y * 255 / h + int(random() % 24)) & 0xFF;
            const int b = ((x + y) * 127 / (w + h) + int(random() % 64)) & 0xFF;
            rgb[size_t(y * w + x)] = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    return Rgb(w, h, rgb);
}

} // namespace

TEST(ColorQuantizer, OneColourGivesOneLeaf)
{
    TColorQuantizer q(255, 6);
    q.ProcessImage(Rgb(3, 2, std::vector<uint32_t>(6, 0x123456u)));
    EXPECT_EQ(Table(q), std::vector<TRGBTriple>({{0x56, 0x34, 0x12}}));
}

TEST(ColorQuantizer, ReductionFoldsIntoTheMean)
{
    // A limit of one leaf forces both colours together: red 0x81 / 2 is 0x40, green 3 / 2 is 1 and
    // blue 5 / 2 is 2.
    TColorQuantizer q(1, 6);
    q.ProcessImage(Rgb(2, 1, {0x000000u, 0x810305u}));
    EXPECT_EQ(q.LeafCount(), 1);
    EXPECT_EQ(Table(q), std::vector<TRGBTriple>({{2, 1, 0x40}})) << "sums divided with truncation";
}

TEST(ColorQuantizer, DepthSixMergesTheLowestBits)
{
    TColorQuantizer q(255, 6);
    // Six bits per channel put 0x10 to 0x13 in one leaf and 0x14 in the next. The first three
    // pixels sum to 52, 53 and 54 in red, green and blue; divided by 3 that gives 0x11, 0x11 and
    // 0x12.
    q.ProcessImage(Rgb(4, 1, {0x101010u, 0x131313u, 0x111213u, 0x141414u}));
    EXPECT_EQ(Table(q), std::vector<TRGBTriple>({{0x12, 0x11, 0x11}, {0x14, 0x14, 0x14}}));
}

TEST(ColorQuantizer, OnlyDepthsWithRgbOrTablePixelsAdd)
{
    TDIBitmap deep;
    deep.SetSize(4, 4, TPixelFormat::pf32bit);
    TColorQuantizer q(16, 6);
    q.ProcessImage(deep);
    q.ProcessImage(TDIBitmap());
    int count = -1;
    std::vector<TRGBTriple> table;
    q.GetColorTable2(table, count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(table.empty());

    // An 8-bit bitmap gives what its 24-bit equivalent gives.
    TDIBitmap indexed;
    indexed.SetSize(5, 3, TPixelFormat::pf8bit);
    std::vector<uint32_t> rgb;
    for (int i = 0; i < 256; ++i)
        indexed.ColorTable()[size_t(i)] = uint32_t(i) * 0x010305u & 0xFFFFFFu;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // Steps of 17 over 15 pixels reach index 238, which stays inside the 256 entries.
            const int index = (y * 5 + x) * 17;
            indexed.ScanLine(y)[x] = uint8_t(index);
            rgb.push_back(indexed.ColorTable()[size_t(index)]);
        }
    // Fifteen colours against a limit of 4 force reductions, so the two feeds must also agree in
    // pixel order.
    TColorQuantizer a(4, 6), b(4, 6);
    a.ProcessImage(indexed);
    b.ProcessImage(Rgb(5, 3, rgb));
    EXPECT_EQ(Table(a), Table(b));

    TDIBitmap mono;
    mono.SetSize(9, 2, TPixelFormat::pf1bit);
    mono.ColorTable() = {0x000000u, 0xFFFFFFu};
    mono.ScanLine(0)[1] = 0x80; // pixel (8, 0) is white
    TColorQuantizer m(4, 6);
    m.ProcessImage(mono);
    EXPECT_EQ(Table(m), std::vector<TRGBTriple>({{0, 0, 0}, {0xFF, 0xFF, 0xFF}}));
}

TEST(ColorQuantizer, FollowsTheBottomUpFeedOrder)
{
    // Noise of a few rows: the reductions then fall on different nodes for another order.
    std::vector<uint32_t> noise;
    std::mt19937 random(9);
    for (int i = 0; i < 8 * 6; ++i)
        noise.push_back(random() & 0xFFFFFFu);
    const TDIBitmap photo = Rgb(8, 6, noise);
    // Up to 48 colours against a limit of 20, so leaves are merged while pixels are still
    // arriving.
    TColorQuantizer fromImage(20, 6), byHand(20, 6);
    fromImage.ProcessImage(photo);
    for (int y = photo.Height() - 1; y >= 0; --y)
        for (int x = 0; x < photo.Width(); ++x) {
            const uint8_t* p = photo.ScanLine(y) + x * 3;
            // AddColor takes red, green, blue, the reverse of the byte order in the row.
            byHand.AddColor(p[2], p[1], p[0]);
        }
    EXPECT_EQ(Table(fromImage), Table(byHand));

    TColorQuantizer topDown(20, 6);
    for (int y = 0; y < photo.Height(); ++y)
        for (int x = 0; x < photo.Width(); ++x) {
            const uint8_t* p = photo.ScanLine(y) + x * 3;
            topDown.AddColor(p[2], p[1], p[0]);
        }
    EXPECT_NE(Table(fromImage), Table(topDown)) << "the order is part of the result";
}

TEST(ColorQuantizer, StaysWithinTheLimitAndIsDeterministic)
{
    const TDIBitmap photo = Photo(200, 150, 6);
    for (int limit : {1, 2, 15, 255}) {
        TColorQuantizer first(limit, 6), second(limit, 6);
        first.ProcessImage(photo);
        second.ProcessImage(photo);
        const auto table = Table(first);
        EXPECT_LE(int(table.size()), limit);
        EXPECT_GE(int(table.size()), 1);
        EXPECT_EQ(table, Table(second));
    }
    // A frame whose transparent pixels turned black keeps a black entry when it has
    // fewer colours than the limit.
    TGPBitmap frame(4, 4);
    frame.Fill(0xFF336699u);
    frame.SetPixel(0, 0, 0);
    TDIBitmap rgb;
    TGDIBitmap::Convert4(frame, rgb);
    TColorQuantizer q(255, 6);
    q.ProcessImage(rgb);
    EXPECT_EQ(Table(q), std::vector<TRGBTriple>({{0, 0, 0}, {0x99, 0x66, 0x33}}));
}

TEST(ColorQuantizer, LimitsBelowOneLeafEnd)
{
    TColorQuantizer none(0, 6);
    none.ProcessImage(Rgb(2, 1, {0x000000u, 0xFFFFFFu}));
    EXPECT_EQ(Table(none).size(), 1u) << "folded up to the root, then no node is left";
    // At depth 0 all pixels share the root, whose mean is 0xFE / 2 = 0x7F.
    TColorQuantizer flat(5, 0);
    flat.ProcessImage(Rgb(2, 1, {0x000000u, 0xFEFEFEu}));
    EXPECT_EQ(Table(flat), std::vector<TRGBTriple>({{0x7F, 0x7F, 0x7F}}));
}

} // namespace velto
