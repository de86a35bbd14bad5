#include "Formats/MacIcoIO.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace velto {

namespace {

TGPBitmap Plane16(std::initializer_list<uint8_t> start, uint8_t fill)
{
    TGPBitmap bitmap(16, 16);
    bitmap.Fill(0xFF000000u | uint32_t(fill) << 16 | uint32_t(fill) << 8 | fill);
    int i = 0;
    for (uint8_t v : start) {
        bitmap.SetPixel(i % 16, i / 16, 0xFF000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | v);
        ++i;
    }
    return bitmap;
}

} // namespace

TEST(MacIcoIO, TableLookups)
{
    EXPECT_EQ(TMacIcoIO::GetEntryName(32, 32, 32)->Name, "il32");
    EXPECT_EQ(TMacIcoIO::GetEntryName(32, 32, 32)->Mask, "l8mk");
    EXPECT_EQ(TMacIcoIO::GetEntryName(16, 12, 4)->Name, "icm4");
    EXPECT_EQ(TMacIcoIO::GetEntryName(32, 32, 1)->Name, "ICN#"); // "ICON" is read only
    EXPECT_EQ(TMacIcoIO::GetEntryName(1024, 1024, 32)->Name, "ic10");
    EXPECT_EQ(TMacIcoIO::GetEntryName(64, 64, 32), nullptr);
    EXPECT_EQ(TMacIcoIO::GetEntryName(256, 256, 8), nullptr);
    EXPECT_EQ(TMacIcoIO::GetMaskName(128, 128)->Name, "t8mk");
    EXPECT_EQ(TMacIcoIO::GetMaskName(256, 256), nullptr);
    EXPECT_EQ(TMacIcoIO::GetResInfo("SICN")->BitCount, 1);
    EXPECT_EQ(TMacIcoIO::GetResInfo("TOC "), nullptr);
}

TEST(MacIcoIO, RunLengthPackets)
{
    // One colour: two repeat packets of 128 values a plane.
    const QByteArray flat = TMacIcoIO::CreateRawImage32(Plane16({}, 7));
    EXPECT_EQ(flat, QByteArray("\xFD\x07\xFD\x07", 4).repeated(3));
    EXPECT_EQ(TMacIcoIO::GetImageSize32(Plane16({}, 7)), 12u);

    // 1, 2, 3, 3, 3...: a literal packet (control 1, values 1 and 2), then repeats.
    const QByteArray mixed = TMacIcoIO::CreateRawImage32(Plane16({1, 2}, 3));
    EXPECT_EQ(mixed.left(5), QByteArray("\x01\x01\x02\xFD\x03", 5));
}

TEST(MacIcoIO, RunLengthRoundTrip)
{
    TGPBitmap picture = test::RandomBitmap(48, 48, 11);
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 48; ++x)
            picture.SetPixel(x, y, 0xFF204060u);
    const QByteArray raw = TMacIcoIO::CreateRawImage32(picture);
    EXPECT_EQ(size_t(raw.size()), TMacIcoIO::GetImageSize32(picture));
    TGPBitmap decoded(48, 48);
    ASSERT_TRUE(TMacIcoIO::LoadImage32(reinterpret_cast<const uint8_t*>(raw.constData()), size_t(raw.size()), decoded));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(decoded.GetPixel(x, y), picture.GetPixel(x, y) | 0xFF000000u) << x << "," << y;
}

TEST(MacIcoIO, RunLengthStopsAtEitherEnd)
{
    TGPBitmap bitmap(16, 16);
    const QByteArray overrun("\xFF\x01\xFF\x01\xFF\x01", 6); // 390 values for a 256-value plane
    EXPECT_FALSE(TMacIcoIO::LoadImage32(reinterpret_cast<const uint8_t*>(overrun.constData()), 6, bitmap));
    const QByteArray shortLiteral("\x7F\x01\x02", 3); // promises 128 values, holds 2
    EXPECT_FALSE(TMacIcoIO::LoadImage32(reinterpret_cast<const uint8_t*>(shortLiteral.constData()), 3, bitmap));
    EXPECT_FALSE(TMacIcoIO::LoadImage32(nullptr, 0, bitmap));
}

TEST(MacIcoIO, Masks)
{
    TGPBitmap bitmap(16, 16);
    bitmap.Fill(0xFF112233u);
    QByteArray mask(256, '\x80');
    mask[0] = 0;
    ASSERT_TRUE(TMacIcoIO::LoadMask8(reinterpret_cast<const uint8_t*>(mask.constData()), 256, bitmap));
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0u);
    EXPECT_EQ(bitmap.GetPixel(1, 0), 0x80112233u);
    EXPECT_EQ(TMacIcoIO::CreateRawMask8(bitmap), mask);
    EXPECT_FALSE(TMacIcoIO::LoadMask8(reinterpret_cast<const uint8_t*>(mask.constData()), 255, bitmap));

    // 1-bit element: 32 picture bytes, then 32 mask bytes; first pixel in the top bit.
    QByteArray element(64, '\0');
    element[32] = char(0x80);
    bitmap.Fill(0x80445566u);
    ASSERT_TRUE(TMacIcoIO::LoadMask1(reinterpret_cast<const uint8_t*>(element.constData()), 64, bitmap));
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFF445566u);
    EXPECT_EQ(bitmap.GetPixel(1, 0), 0u);
    EXPECT_FALSE(TMacIcoIO::LoadMask1(reinterpret_cast<const uint8_t*>(element.constData()), 63, bitmap));
}

} // namespace velto
