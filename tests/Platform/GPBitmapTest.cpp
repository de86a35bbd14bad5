#include "Platform/GPBitmap.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace velto {

TEST(GPBitmap, LockOutsideFailsAndChangesNothing)
{
    TGPBitmap bitmap = test::RandomBitmap(8, 6, 1);
    const TGPBitmap before = bitmap.Clone();
    const TGPRect outside[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 1}, {0, 5, 1, 2},
                               {0, 0, 9, 6}, {0, 0, 0, 1}, {2, 2, -1, 1}, {0x7FFFFFFF, 0, 1, 1}};
    for (const TGPRect& rect : outside) {
        TBitmapData data;
        data.Scan0 = reinterpret_cast<uint8_t*>(&data);
        EXPECT_FALSE(bitmap.LockBits(rect, TImageLockMode::ilmReadWrite, data)) << rect.X << "," << rect.Y;
        EXPECT_EQ(data.Scan0, reinterpret_cast<uint8_t*>(&data));
    }
    EXPECT_TRUE(test::SameArgb(bitmap, before));
}

TEST(GPBitmap, LockInsideAddressesTheRectangle)
{
    TGPBitmap bitmap(5, 4);
    TBitmapData data;
    ASSERT_TRUE(bitmap.LockBits({1, 2, 3, 2}, TImageLockMode::ilmWrite, data));
    data.Row(1)[2] = 0x80112233u;
    bitmap.UnlockBits(data);
    EXPECT_EQ(bitmap.GetPixel(3, 3), 0x80112233u);
}

TEST(GPBitmap, RefusesUnreasonableSizes)
{
    EXPECT_TRUE(TGPBitmap(0, 5).IsNull());
    EXPECT_TRUE(TGPBitmap(-3, 5).IsNull());
    EXPECT_TRUE(TGPBitmap(40000, 1).IsNull());
    EXPECT_TRUE(TGPBitmap(30000, 30000).IsNull());
}

TEST(GPBitmap, QuarterTurnsAndFlipsAreExact)
{
    // 3x2 picture with distinct pixels a..f:  a b c / d e f
    TGPBitmap bitmap(3, 2);
    for (int i = 0; i < 6; ++i)
        bitmap.SetPixel(i % 3, i / 3, 0xFF000000u + uint32_t(i));
    struct Case {
        TRotateFlipType Type;
        int Width;
        std::vector<uint32_t> Pixels; // row by row, as indexes a=0..f=5
    };
    const Case cases[] = {
        {TRotateFlipType::Rotate90FlipNone, 2, {3, 0, 4, 1, 5, 2}},
        {TRotateFlipType::Rotate180FlipNone, 3, {5, 4, 3, 2, 1, 0}},
        {TRotateFlipType::Rotate270FlipNone, 2, {2, 5, 1, 4, 0, 3}},
        {TRotateFlipType::RotateNoneFlipX, 3, {2, 1, 0, 5, 4, 3}},
        {TRotateFlipType::Rotate180FlipX, 3, {3, 4, 5, 0, 1, 2}},
        {TRotateFlipType::Rotate90FlipX, 2, {0, 3, 1, 4, 2, 5}},
    };
    for (const Case& c : cases) {
        TGPBitmap turned = bitmap.Clone();
        turned.RotateFlip(c.Type);
        ASSERT_EQ(turned.GetWidth(), c.Width);
        for (size_t i = 0; i < c.Pixels.size(); ++i)
            EXPECT_EQ(turned.GetPixel(int(i) % c.Width, int(i) / c.Width) & 0xFF, c.Pixels[i]) << int(c.Type);
    }
}

TEST(PngCodec, RoundTripIsBitExactForEveryAlpha)
{
    const TGPBitmap bitmap = test::RandomBitmap(64, 16, 7); // 1024 pixels: alpha 0..255 four times
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(bitmap, png));
    const auto decoded = TPngCodec::Decode(png);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(test::SameArgb(*decoded, bitmap));
    EXPECT_EQ(TPngCodec::ReadSize(png), QSize(64, 16));
}

TEST(PngCodec, TruncatedAndGarbageInputFail)
{
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(test::RandomBitmap(20, 20, 3), png));
    for (qsizetype cut : {qsizetype(0), qsizetype(8), qsizetype(30), png.size() / 2, png.size() - 13})
        EXPECT_FALSE(TPngCodec::Decode(png.left(cut))) << cut;
    QByteArray garbage = png;
    for (qsizetype i = 40; i < garbage.size(); i += 7)
        garbage[i] = char(garbage[i] ^ 0x5A);
    EXPECT_FALSE(TPngCodec::Decode(garbage));
}

} // namespace velto
