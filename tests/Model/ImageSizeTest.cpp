/*
 * Checks that picture dimensions are read correctly from BMP and PNG headers, using files built
 * byte by byte. Bmp and Le32 assemble the content, SizeOf stores it in a temporary file and asks
 * TImageSize::Get, and unusable input has to give 0 x 0.
 */
#include "Model/ImageSize.h"

#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace velto {

namespace {

// The cast to unsigned keeps the bit pattern of negative values, so -20 is stored as EC FF FF FF.
QByteArray Le32(int32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}

// Writes a 14-byte file header and an info header without pixels, so a size of 40 gives 54 bytes.
// With a size of 12 the dimensions are 16-bit fields with fixed values, 0x1234 by 0x5678, and both
// arguments are ignored.
QByteArray Bmp(int headerSize, int32_t width, int32_t height)
{
    QByteArray file = "BM" + QByteArray(12, '\0');
    file += Le32(headerSize);
    if (headerSize == 12) {
        file += QByteArray::fromHex("3412") + QByteArray::fromHex("7856");
        file += QByteArray(4, '\0');
    } else {
        file += Le32(width) + Le32(height) + QByteArray(headerSize - 12, '\0');
    }
    return file;
}

struct TSize {
    int Width, Height;
};

// Starts from -1, so a 0 in the result proves that the call stored it.
TSize SizeOf(TFileTypes type, const QByteArray& content)
{
    const QString path = test::NewTempFolder() + "/picture";
    EXPECT_TRUE(test::WriteAll(path, content));
    TSize size{-1, -1};
    TImageSize::Get(type, path, size.Width, size.Height);
    return size;
}

} // namespace

TEST(ImageSize, HeadersOfBmpAndPng)
{
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(TGPBitmap(70, 3), png));
    QByteArray wide = png;
    // 70000 = 0x00011170: the full 32-bit width is read.
    wide[16] = 0;
    wide[17] = 1;
    wide[18] = 0x11;
    wide[19] = 0x70;
    struct TCase {
        const char* Name;
        TFileTypes Type;
        QByteArray Content;
        int Width, Height;
    };
    // INT32_MIN has no positive counterpart in 32 bits, so that height can't be turned around like
    // -20. The BMP cut to 40 bytes still holds both dimensions but is refused for its incomplete
    // header; the PNG cut to 20 ends right after the width.
    const TCase cases[] = {
        {"png", ftPng, png, 70, 3},
        {"wide png", ftPng, wide, 70000, 3},
        {"bottom-up bmp", ftBmp, Bmp(40, 30, 20), 30, 20},
        {"top-down bmp", ftBmp, Bmp(40, 30, -20), 30, 20},
        {"v5 bmp", ftBmp, Bmp(124, 7, 9), 7, 9},
        {"core bmp", ftBmp, Bmp(12, 0, 0), 0x1234, 0x5678},
        {"lowest height", ftBmp, Bmp(40, 5, INT32_MIN), 0, 0},
        {"negative width", ftBmp, Bmp(40, -5, 5), 0, 0},
        {"truncated bmp", ftBmp, Bmp(40, 30, 20).left(40), 0, 0},
        {"truncated png", ftPng, png.left(20), 0, 0},
        {"other type", ftIco, png, 0, 0},
    };
    for (const TCase& c : cases) {
        const TSize s = SizeOf(c.Type, c.Content);
        EXPECT_EQ(s.Width, c.Width) << c.Name;
        EXPECT_EQ(s.Height, c.Height) << c.Name;
    }
    int w = -1, h = -1;
    TImageSize::Get(ftPng, test::NewTempFolder() + "/missing.png", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

} // namespace velto
