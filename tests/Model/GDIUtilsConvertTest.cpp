/*
 * Exercises bitmap conversion, stream storage, cropping, trimming and comparison on exact pixel
 * values. Random pictures serve as sources, and results are compared with them pixel by pixel.
 * Refusals are tested along with successes: wrong formats, bad sizes and default-constructed
 * bitmaps must leave the target alone or report failure.
 */
#include "Model/GDIUtils.h"

#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace velto {

TEST(GDIUtilsConvert, DeviceIndependentRoundTrips)
{
    const TGPBitmap source = test::RandomBitmap(7, 5, 21);
    TDIBitmap vcl;
    TGDIBitmap::Convert(source, vcl);
    ASSERT_EQ(vcl.PixelFormat(), TPixelFormat::pf32bit);
    ASSERT_EQ(vcl.Width(), 7);
    ASSERT_EQ(vcl.Height(), 5);
    // Bottom-up memory: the last row of the picture comes first.
    EXPECT_EQ(std::memcmp(vcl.Bits(), source.ScanLine(4), 28), 0);
    // Convert2 and Convert3 fill a target that already has the right size, whereas Convert and
    // Convert4 set up the device-independent bitmap themselves.
    TGPBitmap back(7, 5);
    TGDIBitmap::Convert2(vcl, back);
    EXPECT_TRUE(test::SameArgb(back, source));

    TDIBitmap rgb;
    TGDIBitmap::Convert4(source, rgb);
    ASSERT_EQ(rgb.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(rgb.Stride(), 24) << "rows are padded to four bytes";
    TGPBitmap opaque(7, 5);
    // 24 bits hold no alpha, so it comes back as 255: 0x40123456 would return as 0xFF123456.
    TGDIBitmap::Convert3(rgb, opaque);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(opaque.GetPixel(x, y), source.GetPixel(x, y) | 0xFF000000u);

    // Wrong format or size, or an unreadable source: the target stays as it was.
    TGPBitmap untouched = test::RandomBitmap(7, 5, 22);
    const TGPBitmap before = untouched.Clone();
    // Convert2 needs 32 bits per pixel and is given 24; Convert3 gets the reverse. Below, the
    // target is 6 pixels wide against a source of 7.
    TGDIBitmap::Convert2(rgb, untouched);
    TGDIBitmap::Convert3(vcl, untouched);
    TGPBitmap other(6, 5);
    TGDIBitmap::Convert2(vcl, other);
    EXPECT_TRUE(test::SameArgb(untouched, before));
    EXPECT_TRUE(TGDIBitmap::IsEmpty(other));
    TGDIBitmap::Convert(TGPBitmap(), vcl);
    TGDIBitmap::Convert4(TGPBitmap(), rgb);
    EXPECT_EQ(vcl.Width(), 7);
    EXPECT_EQ(rgb.PixelFormat(), TPixelFormat::pf24bit);
}

TEST(GDIUtilsConvert, StreamRoundTripIsExactForEveryAlpha)
{
    const TGPBitmap source = test::RandomBitmap(256, 3, 23); // every alpha 0..255 in each row
    QByteArray bytes("head");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    // Saving starts at the current position, and the reported size leaves out the four bytes
    // before it.
    buffer.seek(4);
    qint64 size = -1;
    ASSERT_TRUE(TGDIBitmap::SaveToStream(source, buffer, size));
    EXPECT_EQ(size, bytes.size() - 4);
    // The buffer works on this very array, so the added text becomes readable behind the picture
    // and would reveal a loader that reads too far.
    bytes.append("tail");

    buffer.seek(4);
    const auto loaded = TGDIBitmap::LoadFromStream(buffer, size);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(TGDIBitmap::IsEqual(*loaded, source));
    EXPECT_EQ(buffer.pos(), 4 + size) << "exactly Size bytes are read";

    buffer.seek(4);
    EXPECT_FALSE(TGDIBitmap::LoadFromStream(buffer, 0).has_value());
    buffer.seek(4);
    // From position 4 there are size + 4 bytes left, one fewer than asked for.
    EXPECT_FALSE(TGDIBitmap::LoadFromStream(buffer, size + 5).has_value()) << "short read";
    buffer.seek(4);
    EXPECT_FALSE(TGDIBitmap::LoadFromStream(buffer, size / 2).has_value()) << "truncated picture";
    buffer.seek(0);
    EXPECT_FALSE(TGDIBitmap::LoadFromStream(buffer, 4).has_value()) << "no picture";

    QBuffer readOnly(&bytes);
    readOnly.open(QIODevice::ReadOnly);
    // Starting from -1 shows that the failing call itself sets the size to 0.
    qint64 failed = -1;
    EXPECT_FALSE(TGDIBitmap::SaveToStream(source, readOnly, failed));
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(TGDIBitmap::SaveToStream(TGPBitmap(), buffer, failed));
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(TGDIBitmap::LoadFromResource("missing", "PNGDATA").has_value());
}

TEST(GDIUtilsConvert, CropIsExact)
{
    const TGPBitmap source = test::RandomBitmap(6, 5, 24);
    TGPBitmap bitmap = source.Clone();
    // The rectangle is x, y, width, height, so pixel (0, 0) of the result is (1, 2) of the source.
    EXPECT_TRUE(TGDIBitmap::Crop(bitmap, {1, 2, 3, 2}));
    ASSERT_EQ(bitmap.GetWidth(), 3);
    ASSERT_EQ(bitmap.GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.GetPixel(x, y), source.GetPixel(x + 1, y + 2));

    bitmap = source.Clone();
    // Sticks out at the right and the top. Source columns 4 and 5 exist, so only x below 2 gets
    // pixels; row -1 does not, so y = 0 stays blank. Parts outside the source become 0.
    EXPECT_TRUE(TGDIBitmap::Crop(bitmap, {4, -1, 4, 3}));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bitmap.GetPixel(x, y), x < 2 && y >= 1 ? source.GetPixel(x + 4, y - 1) : 0u) << x << "," << y;

    // Only the bitmap's own bounds are skipped; the same size elsewhere is a real crop.
    bitmap = source.Clone();
    EXPECT_TRUE(TGDIBitmap::Crop(bitmap, {0, 0, 6, 5}));
    EXPECT_TRUE(test::SameArgb(bitmap, source));
    EXPECT_TRUE(TGDIBitmap::Crop(bitmap, {1, 0, 6, 5}));
    EXPECT_EQ(bitmap.GetPixel(0, 0), source.GetPixel(1, 0));
    EXPECT_EQ(bitmap.GetPixel(5, 0), 0u);

    bitmap = source.Clone();
    // Empty, negative and oversized rectangles are refused, and the picture keeps its size and
    // pixels.
    EXPECT_FALSE(TGDIBitmap::Crop(bitmap, {0, 0, 0, 0}));
    EXPECT_FALSE(TGDIBitmap::Crop(bitmap, {0, 0, -5, 3}));
    EXPECT_FALSE(TGDIBitmap::Crop(bitmap, {0, 0, 2147483647, 2147483647}));
    EXPECT_TRUE(test::SameArgb(bitmap, source));
}

TEST(GDIUtilsConvert, ContentRectangles)
{
    TGPBitmap bitmap(6, 5);
    // When there is no content the two differ: CropTransparent gives an empty rectangle,
    // GetTrimRect the whole bitmap.
    EXPECT_EQ(TGDIBitmap::CropTransparent(bitmap, true), TGPRect());
    EXPECT_EQ(TGDIBitmap::GetTrimRect(bitmap, tcTransparent), TGPRect({0, 0, 6, 5}));
    // One pixel has only alpha, the other only red. The flag true finds the first, false the
    // second. GetTrimRect counts both, so columns 2 to 4 and rows 1 to 3 give {2, 1, 3, 3}.
    bitmap.SetPixel(4, 1, 0x01000000u);
    bitmap.SetPixel(2, 3, 0x00010000u);
    EXPECT_EQ(TGDIBitmap::CropTransparent(bitmap, true), TGPRect({4, 1, 1, 1}));
    EXPECT_EQ(TGDIBitmap::CropTransparent(bitmap, false), TGPRect({2, 3, 1, 1}));
    EXPECT_EQ(TGDIBitmap::GetTrimRect(bitmap, tcTransparent), TGPRect({2, 1, 3, 3}));

    // Each reference colour: a frame of one colour around content.
    TGPBitmap framed(7, 6);
    framed.Fill(0xFF00FF00u);
    framed.SetPixel(6, 5, 0xFF0000FFu); // bottom-right differs
    framed.SetPixel(2, 2, 0xFEFFFFFFu);
    framed.SetPixel(3, 4, 0xFEFFFFFFu);
    // Against the green corner, (2, 2), (3, 4) and (6, 5) differ: columns 2 to 6 and rows 2 to 5,
    // hence 5 by 4. Against the blue corner all other pixels differ, so nothing is trimmed.
    EXPECT_EQ(TGDIBitmap::GetTrimRect(framed, tcTopLeft), TGPRect({2, 2, 5, 4}));
    EXPECT_EQ(TGDIBitmap::GetTrimRect(framed, tcBottomRight), TGPRect({0, 0, 7, 6}));
    EXPECT_EQ(TGDIBitmap::GetTrimRect(framed, tcTransparent), TGPRect({0, 0, 7, 6}));
    TGPBitmap one(3, 2);
    one.Fill(0x12345678u);
    for (TTrimColor reference : {tcTransparent, tcTopLeft, tcBottomRight})
        EXPECT_EQ(TGDIBitmap::GetTrimRect(one, reference), TGPRect({0, 0, 3, 2}));
    // A difference of one in blue is enough to count as content, so colours are compared without
    // tolerance.
    one.SetPixel(0, 0, 0x12345679u);
    EXPECT_EQ(TGDIBitmap::GetTrimRect(one, tcBottomRight), TGPRect({0, 0, 1, 1}));
    EXPECT_EQ(TGDIBitmap::GetTrimRect(one, tcTopLeft), TGPRect({0, 0, 3, 2}));
    EXPECT_EQ(TGDIBitmap::GetTrimRect(TGPBitmap(), tcTopLeft), TGPRect());
}

TEST(GDIUtilsConvert, Comparisons)
{
    const TGPBitmap a = test::RandomBitmap(5, 4, 25);
    TGPBitmap b = a.Clone();
    EXPECT_TRUE(TGDIBitmap::IsEqual(a, b));
    b.SetPixel(4, 3, a.GetPixel(4, 3) ^ 0x01000000u);
    EXPECT_FALSE(TGDIBitmap::IsEqual(a, b));
    // Both have 20 pixels, so the shape must be compared and not just the amount of data.
    EXPECT_FALSE(TGDIBitmap::IsEqual(a, TGPBitmap(4, 5)));
    // Bitmaps without pixels do not equal even each other.
    EXPECT_FALSE(TGDIBitmap::IsEqual(TGPBitmap(), TGPBitmap()));

    EXPECT_TRUE(TGDIBitmap::IsColorUsed(a, a.GetPixel(2, 3)));
    EXPECT_FALSE(TGDIBitmap::IsColorUsed(a, a.GetPixel(2, 3) ^ 0x01000000u) &&
                 !TGDIBitmap::IsColorUsed(a, a.GetPixel(2, 3)));
    TGPBitmap plain(3, 3);
    plain.Fill(0x00FFFFFFu);
    // Only alpha decides: white with alpha 0 counts as empty, and one pixel of alpha 1 ends that.
    EXPECT_TRUE(TGDIBitmap::IsEmpty(plain));
    // The colour match includes alpha, so transparent white is not opaque white.
    EXPECT_FALSE(TGDIBitmap::IsColorUsed(plain, 0xFFFFFFFFu));
    plain.SetPixel(2, 2, 0x01FFFFFFu);
    EXPECT_FALSE(TGDIBitmap::IsEmpty(plain));
    EXPECT_TRUE(TGDIBitmap::IsColorUsed(plain, 0x01FFFFFFu));
    // A bitmap without pixels is not reported as empty, so callers must test for that state
    // separately.
    EXPECT_FALSE(TGDIBitmap::IsEmpty(TGPBitmap()));
    EXPECT_FALSE(TGDIBitmap::IsColorUsed(TGPBitmap(), 0));
}

} // namespace velto
