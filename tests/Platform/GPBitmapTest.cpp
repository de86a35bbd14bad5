/*
 * Checks the bitmap type and the PNG code that reads and writes it. Views open a rectangle of a
 * bitmap and hand out row pointers; the tests cover the limits of that rectangle and the moment
 * when copies stop sharing pixels. Cloning, size limits and quarter turns follow, then PNG round
 * trips and damaged input. Small helpers assemble a PNG chunk by chunk, so that one file can
 * announce far more pixels than it holds.
 */
#include "Platform/GPBitmap.h"
#include "Platform/PngCodec.h"
#include "Platform/PngImage.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace velto {

// Even a view that is not const itself gives pointers to const pixels, so writing through a read
// view does not compile.
static_assert(std::is_same_v<decltype(std::declval<TBitmapReadView&>().Row(0)), const uint32_t*>);
static_assert(std::is_same_v<decltype(std::declval<TBitmapWriteView&>().Row(0)), uint32_t*>);
static_assert(!std::is_copy_constructible_v<TBitmapWriteView> && !std::is_copy_assignable_v<TBitmapReadView>);

TEST(GPBitmap, LockOutsideFailsAndChangesNothing)
{
    TGPBitmap bitmap = test::RandomBitmap(8, 6, 1);
    const TGPBitmap before = bitmap.Clone();
    // For an 8 x 6 bitmap these start before an edge, run past one, or have no positive size. In
    // the last, X + Width overflows int, so a bounds check must not rely on the plain sum.
    const TGPRect outside[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 1},  {0, 5, 1, 2},
                               {0, 0, 9, 6},  {0, 0, 0, 1},  {2, 2, -1, 1}, {0x7FFFFFFF, 0, 1, 1}};
    for (const TGPRect& rect : outside) {
        const TBitmapWriteView write = bitmap.WriteView(rect);
        EXPECT_FALSE(write) << rect.X << "," << rect.Y;
        EXPECT_EQ(write.Width(), 0);
        EXPECT_FALSE(std::as_const(bitmap).ReadView(rect)) << rect.X << "," << rect.Y;
    }
    EXPECT_TRUE(test::SameArgb(bitmap, before));
    EXPECT_FALSE(TGPBitmap().ReadView());
    EXPECT_FALSE(TGPBitmap().WriteView());
}

TEST(GPBitmap, LockInsideAddressesTheRectangle)
{
    TGPBitmap bitmap(5, 4);
    {
        const TBitmapWriteView view = bitmap.WriteView({1, 2, 3, 2});
        ASSERT_TRUE(view);
        EXPECT_EQ(view.Width(), 3);
        EXPECT_EQ(view.Height(), 2);
        // Rows and columns count from the corner of the view: row 1, column 2 of a view at (1, 2)
        // is pixel (3, 3) of the bitmap.
        view.Row(1)[2] = 0x80112233u;
    }
    EXPECT_EQ(bitmap.GetPixel(3, 3), 0x80112233u);
    const TBitmapReadView read = std::as_const(bitmap).ReadView({2, 3, 2, 1});
    ASSERT_TRUE(read);
    EXPECT_EQ(read.Row(0)[1], 0x80112233u);
}

TEST(GPBitmap, ReadViewKeepsCopiesSharedAndWriteViewUnsharesThem)
{
    TGPBitmap bitmap = test::RandomBitmap(4, 3, 2);
    const TGPBitmap copy = bitmap;
    const uint32_t before = copy.GetPixel(1, 1);
    {
        const TBitmapReadView read = std::as_const(bitmap).ReadView();
        ASSERT_TRUE(read);
        // Equal addresses, not just equal values, show that reading left both bitmaps on one
        // buffer.
        EXPECT_EQ(read.Row(1) + 1, copy.ScanLine(1) + 1);
    }
    TBitmapWriteView write = bitmap.WriteView();
    ASSERT_TRUE(write);
    // The inverted value differs from the old one whatever the random pixel was, so the two checks
    // below cannot pass by chance.
    write.Row(1)[1] = ~before;
    EXPECT_EQ(copy.GetPixel(1, 1), before);
    EXPECT_EQ(bitmap.GetPixel(1, 1), ~before);

    TBitmapWriteView moved = std::move(write);
    // The moved-from view tests false, and the new one still addresses the same pixels.
    EXPECT_FALSE(write);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved.Row(1)[1], ~before);
}

// Small frames are copied on the calling thread, large ones in row bands; either way the
// copy holds the same pixels and resolution, owns them, and reads a source whose rows
// are further apart than its width (a picture over a buffer of its own).
TEST(GPBitmap, CloneIsADeepCopyAtEverySize)
{
    struct TCase {
        int Width, Height, Stride;
    };
    // The second and third sizes lie just below and exactly at 65,536 pixels. The last has three
    // spare pixels at the end of each row.
    const TCase cases[] = {{7, 5, 7}, {255, 256, 255}, {256, 256, 256}, {1000, 77, 1000}, {300, 301, 303}};
    for (const TCase& c : cases) {
        const TGPBitmap random = test::RandomBitmap(c.Width, c.Height, uint32_t(c.Width));
        // The spare pixels keep this filler, so a copy that ignored the stride would pick it up
        // and shift the rows after it.
        std::vector<uint32_t> buffer(size_t(c.Stride) * c.Height, 0xDEADBEEFu);
        for (int y = 0; y < c.Height; ++y)
            std::copy_n(random.ScanLine(y), c.Width, &buffer[size_t(y) * c.Stride]);
        // QImage uses the buffer in place, so the buffer has to outlive it. The stride is given in
        // bytes, four to a pixel.
        QImage image(reinterpret_cast<const uchar*>(buffer.data()), c.Width, c.Height, c.Stride * 4,
                     QImage::Format_ARGB32);
        // The two resolutions differ, so a clone that swapped the axes would be noticed.
        image.setDotsPerMeterX(5669);
        image.setDotsPerMeterY(2835);
        image.setText("Comment", "kept");
        const TGPBitmap source(image);
        ASSERT_EQ(source.Stride(), c.Stride * 4) << c.Width;

        TGPBitmap copy = source.Clone();
        EXPECT_TRUE(test::SameArgb(copy, random)) << c.Width << "x" << c.Height;
        EXPECT_EQ(copy.Image().dotsPerMeterX(), 5669);
        EXPECT_EQ(copy.Image().dotsPerMeterY(), 2835);
        EXPECT_EQ(copy.Image().text("Comment"), "kept");
        const uint32_t before = source.GetPixel(c.Width - 1, c.Height - 1);
        {
            const TBitmapWriteView view = copy.WriteView();
            ASSERT_TRUE(view);
            view.Row(c.Height - 1)[c.Width - 1] = ~before;
        }
        EXPECT_EQ(source.GetPixel(c.Width - 1, c.Height - 1), before) << "the copy owns its pixels";
        EXPECT_NE(copy.Image().constBits(), image.constBits());
    }
    EXPECT_TRUE(TGPBitmap().Clone().IsNull());
}

TEST(GPBitmap, RefusesUnreasonableSizes)
{
    EXPECT_TRUE(TGPBitmap(0, 5).IsNull());
    EXPECT_TRUE(TGPBitmap(-3, 5).IsNull());
    // Only 40,000 pixels in total, so it is the length of the side that is refused. The next size
    // fails on 900 million pixels, about 3.6 GB.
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
    // The lists give the turned picture row by row. Rotate90 turns the left column, read upwards,
    // into the top row: d a / e b / f c, or 3 0 4 1 5 2. A flip comes after the turn, so
    // Rotate90FlipX swaps each of those pairs.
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
    // The cuts leave nothing, the signature alone, part of the header chunk, and half the file.
    // The last removes the 12-byte end chunk and one byte of the chunk before it.
    for (qsizetype cut : {qsizetype(0), qsizetype(8), qsizetype(30), png.size() / 2, png.size() - 13})
        EXPECT_FALSE(TPngCodec::Decode(png.left(cut))) << cut;
    QByteArray garbage = png;
    // The signature and the header chunk end at byte 33, so the damage starts behind them and the
    // announced size stays intact.
    for (qsizetype i = 40; i < garbage.size(); i += 7)
        garbage[i] = char(garbage[i] ^ 0x5A);
    EXPECT_FALSE(TPngCodec::Decode(garbage));
}

namespace {

void PutBe32(QByteArray& out, uint32_t v)
{
    // Highest byte first: 8192 is written as 00 00 20 00.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xFF));
}

void PutChunk(QByteArray& out, const char* type, const QByteArray& body)
{
    // The length counts the body alone, while the checksum below covers the type and the body.
    PutBe32(out, uint32_t(body.size()));
    const QByteArray typed = QByteArray(type, 4) + body;
    out.append(typed);
    PutBe32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // This is the peak of the whole process, in KiB on Linux. It never falls, so the test compares
    // two readings.
    return usage.ru_maxrss;
}

} // namespace

TEST(PngCodec, TinyFileAnnouncingAHugePictureAllocatesNothing)
{
    // 8192 x 8192 RGBA announced by a file of a few dozen bytes: no deflate stream that
    // short can hold 256 MiB of rows, so the readers refuse it before allocating them.
    QByteArray ihdr;
    PutBe32(ihdr, 8192);
    PutBe32(ihdr, 8192);
    // Eight bits per channel, colour type 6 for RGBA, then standard compression and filtering and
    // no interlace. With the two sizes this makes the 13 bytes of a header body.
    ihdr.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    // One row of the 8192 announced: a filter byte and four bytes per pixel, all zero, which
    // deflate shrinks to very little.
    const QByteArray row(1 + 8192 * 4, '\0');
    QByteArray idat(int(compressBound(uLong(row.size()))), '\0');
    uLongf idatSize = uLongf(idat.size());
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(idat.data()), &idatSize,
                       reinterpret_cast<const Bytef*>(row.constData()), uLong(row.size())),
              Z_OK);
    // The buffer was sized for the worst case; compress has put the real length into idatSize.
    idat.resize(qsizetype(idatSize));
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", idat);
    PutChunk(png, "IEND", {});

    const long before = PeakResidentKiB();
    EXPECT_FALSE(TPngCodec::Decode(png));
    TPngImage image;
    EXPECT_FALSE(image.LoadFromData(png));
    // The limit is 64 MiB, a quarter of what the announced pixels would take.
    EXPECT_LT(PeakResidentKiB() - before, 64 * 1024);
}

} // namespace velto
