/*
 * Builds PNG files byte by byte and checks that TPngDeflate and TPngCodec read them as Qt's reader
 * does, then checks the encoders by reading their output back. For decoding, FilteredRows makes
 * the raw rows, Deflate compresses them and BuildPng wraps them in chunks; Reference supplies the
 * expected picture from the same bytes. TPngDeflate::Decode may decline a valid file, which
 * TPngCodec::Decode must still read, so most decoding checks call both. One test changes the
 * thread setting of the parallel rows and sets it back before its comparisons.
 */
#include "Platform/PngDeflate.h"
#include "Platform/ParallelRows.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <random>
#include <vector>

namespace velto {

namespace {

// PNG stores its integers with the highest byte first, whatever the byte order of the machine.
void PutBe32(QByteArray& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xFF));
}

void PutChunk(QByteArray& out, const char* type, const QByteArray& body, bool goodChecksum = true)
{
    PutBe32(out, uint32_t(body.size()));
    // The length written above counts the body alone, while the checksum covers the type and the
    // body, so the two are joined first. Inverting the checksum below guarantees a wrong value.
    const QByteArray typed = QByteArray(type, 4) + body;
    out.append(typed);
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())));
    PutBe32(out, goodChecksum ? crc : ~crc);
}

QByteArray Deflate(const QByteArray& raw, int windowBits)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives room for the whole result, so a single call with Z_FINISH must reach the
    // end of the stream; the buffer is then cut to the bytes really written.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(raw.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    stream.avail_in = uInt(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Rows of a smooth picture with noise, each stored with the next filter type in turn
// (None, Sub, Up, Average, Paeth, ...), so every unfilter runs on real differences.
QByteArray FilteredRows(int width, int height, int channels, int firstFilter = 0)
{
    // The seed depends on the size alone, so equal sizes give identical rows on every run.
    std::mt19937 random(uint32_t(width * 31 + height));
    std::vector<std::vector<uint8_t>> rows(size_t(height), std::vector<uint8_t>(size_t(width * channels)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * channels; ++x)
            rows[size_t(y)][size_t(x)] = uint8_t(x * 3 + y * 5 + int(random() % 24));
    QByteArray raw;
    const std::vector<uint8_t> zeros(size_t(width * channels), 0);
    for (int y = 0; y < height; ++y) {
        // The filter number goes in front of its row, making each row one byte longer than its
        // pixels. Five rows in succession use all five filters.
        const int filter = (firstFilter + y) % 5;
        raw.append(char(filter));
        const auto& row = rows[size_t(y)];
        const auto& up = y > 0 ? rows[size_t(y - 1)] : zeros;
        for (int x = 0; x < width * channels; ++x) {
            // These are the bytes to the left, above and above left, one pixel apart sideways,
            // with zeros beyond the picture's edge. They come from the unfiltered rows, which is
            // what a decoder has restored by then.
            const int a = x >= channels ? row[size_t(x - channels)] : 0;
            const int b = up[size_t(x)];
            const int c = x >= channels ? up[size_t(x - channels)] : 0;
            const int p = a + b - c;
            // Paeth takes the neighbour nearest to a + b - c, with ties going to a, then b. For a
            // = 10, b = 20, c = 15 the estimate is 15 and the distances are 5, 5 and 0, so c is
            // chosen.
            const int paeth = (std::abs(p - a) <= std::abs(p - b) && std::abs(p - a) <= std::abs(p - c)) ? a
                              : std::abs(p - b) <= std::abs(p - c)                                       ? b
                                                                                                         : c;
            const int predictor[5] = {0, a, b, (a + b) / 2, paeth};
            // The difference wraps modulo 256: 3 minus a predictor of 250 is stored as 9, and
            // adding 250 back modulo 256 gives 3.
            raw.append(char(uint8_t(row[size_t(x)] - predictor[filter])));
        }
    }
    return raw;
}

QByteArray Header(int width, int height, int depth, int colorType, int interlace = 0)
{
    QByteArray ihdr;
    PutBe32(ihdr, uint32_t(width));
    PutBe32(ihdr, uint32_t(height));
    ihdr.append(char(depth)).append(char(colorType)).append(char(0)).append(char(0)).append(char(interlace));
    return ihdr;
}

// A recipe for BuildPng. The defaults describe an 8-bit RGBA picture in one IDAT chunk, so a case
// sets just the fields in which it differs.
struct TPngParts {
    int Width = 37;
    int Height = 23;
    int ColorType = 6;
    int Depth = 8;
    int WindowBits = 15;
    int Split = 1;
    // Filtered rows to compress as they are; when empty, BuildPng generates rows that fit the size
    // and colour type.
    QByteArray RawRows;
    // Extra chunks, written in this order between IHDR and the first IDAT.
    std::vector<std::pair<const char*, QByteArray>> Before;
    bool BadAncillaryChecksum = false;
};

QByteArray BuildPng(const TPngParts& parts)
{
    const int channels = parts.ColorType == 6 ? 4 : parts.ColorType == 2 ? 3 : 1;
    const QByteArray raw = parts.RawRows.isEmpty() ? FilteredRows(parts.Width, parts.Height, channels) : parts.RawRows;
    const QByteArray stream = Deflate(raw, parts.WindowBits);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", Header(parts.Width, parts.Height, parts.Depth, parts.ColorType));
    for (const auto& [type, body] : parts.Before)
        PutChunk(png, type, body);
    if (parts.BadAncillaryChecksum)
        PutChunk(png, "tEXt", QByteArray("Comment\0x", 9), false);
    // Rounding up keeps the number of pieces within Split: 10 bytes in 3 parts give pieces of 4, 4
    // and 2. Split must be at least 1.
    const qsizetype piece = (stream.size() + parts.Split - 1) / parts.Split;
    for (qsizetype at = 0; at < stream.size(); at += piece)
        PutChunk(png, "IDAT", stream.mid(at, piece));
    PutChunk(png, "IEND", {});
    return png;
}

// The picture as Qt's own PNG reader gives it, unpremultiplied ARGB.
std::optional<TGPBitmap> Reference(const QByteArray& png)
{
    // No value means that Qt rejects the file, which the refusal test uses as an expected outcome
    // in its own right.
    QImage image;
    if (!image.loadFromData(png, "PNG"))
        return std::nullopt;
    return TGPBitmap(image.convertToFormat(QImage::Format_ARGB32));
}

} // namespace

TEST(PngDeflate, DecodesWhatItTakesAsLibpngDoes)
{
    // Fast says whether TPngDeflate::Decode should take the file itself; the codec must decode it
    // either way.
    struct TCase {
        const char* Name;
        TPngParts Parts;
        bool Fast;
    };
    TPngParts rgb;
    rgb.ColorType = 2;
    TPngParts chunks;
    chunks.Split = 3;
    // The lower-case first letter of zzZz marks it as ancillary, so a reader may skip it without
    // knowing it. The explicit length keeps the zero bytes of gAMA, at which a plain C string
    // would end.
    chunks.Before = {
        {"gAMA", QByteArray("\0\0\xb1\x8f", 4)}, {"PLTE", QByteArray(9, '\x40')}, {"zzZz", QByteArray("private")}};
    TPngParts smallWindow;
    smallWindow.Width = 7;
    smallWindow.Height = 5;
    // Nine window bits mean 512 bytes. This picture has 5 * (1 + 7 * 4) = 145 raw bytes and fits
    // inside, while the next one has 40 * 801 = 32040 and does not.
    smallWindow.WindowBits = 9;
    TPngParts largeSmallWindow;
    largeSmallWindow.Width = 200;
    largeSmallWindow.Height = 40;
    largeSmallWindow.WindowBits = 9;
    TPngParts transparentColor;
    transparentColor.ColorType = 2;
    transparentColor.Before = {{"tRNS", QByteArray("\0\x10\0\x20\0\x30", 6)}};
    TPngParts badChecksum;
    badChecksum.BadAncillaryChecksum = true;
    TPngParts grey;
    grey.ColorType = 0;
    TPngParts deep;
    deep.Depth = 16;
    // Doubling the width gives the 296 bytes that 37 pixels of 16-bit RGBA take. The pixel values
    // themselves do not matter, as the reference is read from the same file.
    deep.RawRows = FilteredRows(deep.Width * 2, deep.Height, 4);
    const std::vector<TCase> cases = {
        {"RGBA, every filter", {}, true},
        {"RGB", rgb, true},
        {"ancillary chunks, palette, split data", chunks, true},
        {"small window holding the whole picture", smallWindow, true},
        {"small window, larger picture", largeSmallWindow, false},
        {"transparent colour", transparentColor, false},
        {"broken ancillary checksum", badChecksum, false},
        {"grey", grey, false},
        {"16-bit", deep, false},
    };
    for (const auto& c : cases) {
        const QByteArray png = BuildPng(c.Parts);
        const auto reference = Reference(png);
        ASSERT_TRUE(reference) << c.Name;
        const auto fast = TPngDeflate::Decode(png);
        // This works both ways: a file outside the fast reader's range must be declined, even
        // though it is valid.
        EXPECT_EQ(bool(fast), c.Fast) << c.Name;
        if (fast) {
            EXPECT_TRUE(test::SameArgb(*fast, *reference)) << c.Name;
        }
        // Starting from true means the decoder has to clear the flag for files of the other kinds.
        bool written = true;
        const auto decoded = TPngCodec::Decode(png, &written);
        ASSERT_TRUE(decoded) << c.Name;
        EXPECT_TRUE(test::SameArgb(*decoded, *reference)) << c.Name;
        // Only RGBA the one-pass reader took is of the kind the program writes itself.
        EXPECT_EQ(written, c.Fast && c.Parts.ColorType == 6) << c.Name;
    }
}

TEST(PngDeflate, RefusesWhatLibpngRefuses)
{
    // A stream that names a 512-byte window but reaches back further than that.
    TPngParts parts;
    parts.Width = 300;
    parts.Height = 30;
    QByteArray png = BuildPng(parts);
    const qsizetype idat = png.indexOf("IDAT");
    // A chunk's length stands in the four bytes before its type. The low two suffice here, because
    // the raw rows take just 30 * 1201 = 36030 bytes and the compressed stream stays below 65536.
    QByteArray stream = png.mid(idat + 4, qsizetype(uint8_t(png[idat - 2])) << 8 | uint8_t(png[idat - 1]));
    stream[0] = char(0x18);
    // The two header bytes, read as one big-endian number, must be a multiple of 31. The top three
    // bits are kept and the low five recomputed: with 0xC0 kept, 6144 + 192 leaves 12, so 19 is
    // added and 6355 = 31 * 205.
    stream[1] = char(31 - (0x18 * 256 + (uint8_t(stream[1]) & 0xE0)) % 31 + (uint8_t(stream[1]) & 0xE0));
    ASSERT_EQ((uint8_t(stream[0]) * 256 + uint8_t(stream[1])) % 31, 0);
    QByteArray farWindow("\x89PNG\r\n\x1a\n", 8);
    PutChunk(farWindow, "IHDR", Header(300, 30, 8, 6));
    PutChunk(farWindow, "IDAT", stream);
    PutChunk(farWindow, "IEND", {});
    // libpng, as the codec runs it, keeps to the window the stream names (Qt's reader
    // widens it, so it is no reference here).
    EXPECT_FALSE(TPngDeflate::Decode(farWindow));
    EXPECT_FALSE(TPngCodec::Decode(farWindow));

    // An unknown filter type, an unknown critical chunk, a missing end of rows.
    TPngParts badFilter;
    badFilter.RawRows = FilteredRows(badFilter.Width, badFilter.Height, 4);
    // The filter byte of row 5 is at 5 * 149 = 745; valid filters end at 4.
    badFilter.RawRows[qsizetype(5) * (1 + badFilter.Width * 4)] = char(5);
    TPngParts critical;
    // An upper-case first letter marks a chunk as critical, so a reader that does not know it may
    // not skip it.
    critical.Before = {{"ZZZZ", QByteArray("x")}};
    TPngParts shortRows;
    shortRows.RawRows = FilteredRows(shortRows.Width, shortRows.Height, 4).chopped(10);
    for (const TPngParts& bad : {badFilter, critical, shortRows}) {
        const QByteArray file = BuildPng(bad);
        EXPECT_FALSE(TPngDeflate::Decode(file));
        // Acceptance is not fixed for the codec here: it has to give the same verdict as Qt's
        // reader on each file.
        EXPECT_EQ(bool(TPngCodec::Decode(file)), bool(Reference(file)));
    }
}

TEST(PngDeflate, WritesWhatLibpngReadsBackExactly)
{
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{64, 16}, std::pair{255, 3}}) {
        const TGPBitmap bitmap = test::RandomBitmap(width, height, uint32_t(width));
        for (int level : {0, 1, 6, 9}) {
            QByteArray png;
            ASSERT_TRUE(TPngCodec::Encode(bitmap, png, level));
            const auto read = Reference(png);
            ASSERT_TRUE(read) << width << " " << level;
            EXPECT_TRUE(test::SameArgb(*read, bitmap)) << width << " " << level;
        }
    }
    // Without alpha: the colours exactly, every pixel opaque.
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 5}, std::pair{255, 3}}) {
        TGPBitmap bitmap = test::RandomBitmap(width, height, uint32_t(width + 7));
        for (int level : {0, 1, 6, 9}) {
            QByteArray rgb;
            ASSERT_TRUE(TPngCodec::Encode24(bitmap, rgb, level));
            // The colour type is at offset 25: 8 signature bytes, 8 for the chunk's length and
            // type, 8 for width and height, and 1 for the depth.
            EXPECT_EQ(uint8_t(rgb[25]), 2) << "colour type";
            const auto read = Reference(rgb);
            ASSERT_TRUE(read) << width << " " << level;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(read->ScanLine(y)[x], bitmap.ScanLine(y)[x] | 0xFF000000u) << x << " " << y;
        }
    }
    QByteArray png;
    EXPECT_FALSE(TPngCodec::Encode24(test::RandomBitmap(2, 2, 1), png, 10));
    EXPECT_TRUE(png.isEmpty());
    // This also leaves png filled, so the failing Encode of an empty bitmap further down has to
    // clear old contents, not merely leave an empty array alone.
    ASSERT_TRUE(TPngCodec::EncodeWithResolution(test::RandomBitmap(8, 8, 1), 96, png));
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    // PNG stores resolution per metre: 96 / 0.0254 is about 3779.5, which rounds to 3780.
    EXPECT_EQ(image.dotsPerMeterX(), 3780);
    EXPECT_EQ(image.dotsPerMeterY(), 3780);
    EXPECT_FALSE(TPngCodec::Encode(TGPBitmap(), png));
    EXPECT_TRUE(png.isEmpty());
    EXPECT_FALSE(TPngCodec::Encode(test::RandomBitmap(2, 2, 1), png, 10));
}

TEST(PngDeflate, PicturesFilteredInRowBandsGiveTheBytesOfOneBandAndReadBackExactly)
{
    // Large enough to be cut into bands; a smooth picture makes every filter win
    // somewhere, so each band's first row must filter against the row above it.
    TGPBitmap smooth(700, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 700; ++x)
            smooth.SetPixel(x, y,
                            uint32_t(255 - y / 2) << 24 | uint32_t(x * 255 / 699) << 16 | uint32_t(y * 255 / 299) << 8 |
                                uint32_t((x + y) & 255));
    const TGPBitmap noisy = test::RandomBitmap(513, 257, 11);
    // Covers the RGBA, RGB and grey outputs. The checks inside are EXPECT because an ASSERT
    // returns without a value, which a lambda with a result does not allow.
    const auto encodings = [](const TGPBitmap& bitmap) {
        QByteArray rgba, rgb, grey;
        EXPECT_TRUE(TPngCodec::Encode(bitmap, rgba, 6));
        EXPECT_TRUE(TPngCodec::Encode24(bitmap, rgb, 1));
        EXPECT_TRUE(TPngDeflate::Encode(bitmap, grey, 1, 0, TPngChannels::pcGrey));
        return std::vector<QByteArray>{rgba, rgb, grey};
    };
    for (const TGPBitmap* bitmap : std::initializer_list<const TGPBitmap*>{&smooth, &noisy}) {
        const std::vector<QByteArray> banded = encodings(*bitmap);
        SetParallelRowsThreads(1);
        const std::vector<QByteArray> serial = encodings(*bitmap);
        // The setting is put back before the first ASSERT that could leave the test early, so a
        // failure does not leave later tests on one thread.
        SetParallelRowsThreads(0);
        ASSERT_EQ(banded.size(), serial.size());
        for (size_t i = 0; i < banded.size(); ++i)
            EXPECT_EQ(banded[i], serial[i]) << bitmap->GetWidth() << " encoding " << i;
        const auto read = Reference(banded[0]);
        ASSERT_TRUE(read);
        EXPECT_TRUE(test::SameArgb(*read, *bitmap));
        const auto opaque = Reference(banded[1]);
        ASSERT_TRUE(opaque);
        // A few rows stand for the rest: the first two, the last and two in the interior, which
        // for a height of 300 are 0, 1, 75, 151 and 299.
        for (const int y : {0, 1, bitmap->GetHeight() / 4, bitmap->GetHeight() / 2 + 1, bitmap->GetHeight() - 1})
            for (int x = 0; x < bitmap->GetWidth(); ++x)
                ASSERT_EQ(opaque->ScanLine(y)[x], bitmap->ScanLine(y)[x] | 0xFF000000u) << x << " " << y;
    }
}

TEST(PngDeflate, CompactFileDecodesToTheSamePixels)
{
    // Grey only when every pixel is opaque grey; any other pixel keeps the RGBA file.
    TGPBitmap grey(67, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 67; ++x) {
            const uint32_t v = uint32_t((x * 37 + y * 11) & 0xFF);
            grey.ScanLine(y)[x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    // Works on a clone, so each case differs from the grey picture in one pixel and the original
    // stays intact for the others.
    const auto with = [&](int x, int y, uint32_t pixel) {
        TGPBitmap bitmap = grey.Clone();
        bitmap.ScanLine(y)[x] = pixel;
        return bitmap;
    };
    // The odd pixels are close to passing as opaque grey: one is the very last pixel, one has blue
    // a single step off, and one has alpha 0xFE. A check that stops early or ignores a channel
    // would choose colour type 0 and lose data.
    const struct {
        const char* Name;
        TGPBitmap Bitmap;
        int ColorType;
    } cases[] = {
        {"opaque grey", grey.Clone(), 0},
        {"one pixel 1 x 1", with(0, 0, 0xFF808080u).Clone({0, 0, 1, 1}), 0},
        {"green differs", with(66, 8, 0xFF10FF10u), 6},
        {"blue differs", with(3, 4, 0xFF202021u), 6},
        {"translucent grey", with(0, 0, 0xFE404040u), 6},
        {"transparent", with(30, 2, 0x00000000u), 6},
    };
    for (const auto& c : cases) {
        QByteArray png;
        ASSERT_TRUE(TPngCodec::EncodeCompact(c.Bitmap, png, 1)) << c.Name;
        EXPECT_EQ(uint8_t(png[25]), c.ColorType) << c.Name;
        const auto decoded = TPngCodec::Decode(png);
        ASSERT_TRUE(decoded) << c.Name;
        EXPECT_TRUE(test::SameArgb(*decoded, c.Bitmap)) << c.Name;
        const auto reference = Reference(png);
        ASSERT_TRUE(reference) << c.Name;
        EXPECT_TRUE(test::SameArgb(*reference, c.Bitmap)) << c.Name;
    }
    QByteArray png;
    EXPECT_FALSE(TPngCodec::EncodeCompact(TGPBitmap(), png, 1));
    EXPECT_FALSE(TPngCodec::EncodeCompact(grey, png, 10));
    EXPECT_TRUE(png.isEmpty());
}

TEST(PngDeflate, FilesAreNoLargerThanLibpngWrites)
{
    // A smooth translucent gradient and an icon-like picture: shading, a soft round
    // edge, a little noise. Both against libpng at the same level with the same filters.
    TGPBitmap smooth(256, 256), icon(256, 256);
    // A fixed seed keeps the picture, and with it the sizes compared below, the same from run to
    // run.
    std::mt19937 random(5);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const uint32_t r = uint32_t(x), g = uint32_t(y);
            smooth.ScanLine(y)[x] = uint32_t((x + y) / 2) << 24 | r << 16 | g << 8 | 0x40;
            const double d = std::hypot(x - 128, y - 128) / 128;
            // Alpha falls from 255 at d = 0.9 to 0 at the rim, so d = 0.96 gives 0.04 * 2550 =
            // 102. Outside the circle the colours still vary under zero alpha, and both encoders
            // have to store them.
            const uint32_t a = d >= 1 ? 0 : d > 0.9 ? uint32_t(std::lrint((1 - d) * 2550)) : 255;
            icon.ScanLine(y)[x] = a << 24 | r << 16 | g << 8 | (((r + g) / 2) ^ uint32_t(random() & 3));
        }
    for (const TGPBitmap* bitmap : {&smooth, &icon}) {
        QByteArray ours;
        ASSERT_TRUE(TPngCodec::Encode(*bitmap, ours));
        QByteArray theirs;
        QBuffer buffer(&theirs);
        // Qt's quality 35 is zlib level 6.
        ASSERT_TRUE(bitmap->Image().save(&buffer, "PNG", 35));
        // The allowance is five per cent: against 100000 bytes, up to 105000 pass. Multiplying
        // before dividing keeps the fraction in integer arithmetic.
        EXPECT_LE(ours.size(), theirs.size() * 105 / 100) << ours.size() << " against " << theirs.size();
    }
}

} // namespace velto
