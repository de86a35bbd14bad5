#include "Platform/BmpCodec.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <random>

namespace velto {

namespace {

TGPBitmap Opaque(TGPBitmap bitmap)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            bitmap.SetPixel(x, y, bitmap.GetPixel(x, y) | 0xFF000000u);
    return bitmap;
}

void Put32(QByteArray& data, int offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data[offset + i] = char((value >> (8 * i)) & 0xFF);
}

uint32_t Get32(const QByteArray& data, int offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(data[offset + i]);
    return v;
}

// A bottom-up file turned top-down: rows reversed and the height negated.
QByteArray TopDown(const QByteArray& bottomUp, int height)
{
    QByteArray data = bottomUp;
    const int offset = int(Get32(data, 10));
    const int stride = (data.size() - offset) / height;
    for (int y = 0; y < height; ++y)
        std::memcpy(data.data() + offset + y * stride, bottomUp.constData() + offset + (height - 1 - y) * stride,
                    size_t(stride));
    Put32(data, 22, uint32_t(-height));
    return data;
}

// A minimal file with a 40-byte header (or 12-byte core header) and raw pixel rows.
QByteArray MakeBmp(int headerSize, int width, int height, int bits, uint32_t compression, const QByteArray& table,
                   const QByteArray& pixels)
{
    QByteArray data(14 + headerSize, '\0');
    data[0] = 'B';
    data[1] = 'M';
    Put32(data, 10, uint32_t(14 + headerSize + table.size()));
    Put32(data, 14, uint32_t(headerSize));
    if (headerSize == 12) {
        data[18] = char(width);
        data[20] = char(height);
        data[22] = 1;
        data[24] = char(bits);
    } else {
        Put32(data, 18, uint32_t(width));
        Put32(data, 22, uint32_t(height));
        data[26] = 1;
        data[28] = char(bits);
        Put32(data, 30, compression);
    }
    return data + table + pixels;
}

// A bottom-up run-length file (RLE8 or RLE4) with a four-colour table.
QByteArray MakeRunLengthBmp(int width, int height, int bits, const QByteArray& data)
{
    const QByteArray table("\x00\x00\x00\x00\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\x00", 16);
    QByteArray bmp = MakeBmp(40, width, height, bits, bits == 8 ? 1 : 2, table, data);
    Put32(bmp, 2, uint32_t(bmp.size()));
    bmp[46] = 4; // colours used
    return bmp;
}

const uint32_t RunLengthColours[] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// Converts each named BMP in Folder to a PNG with Pillow; false when Pillow is missing.
bool PillowToPng(const QString& folder, const QStringList& names)
{
    const QString script = "import sys\nfrom PIL import Image\n"
                           "for n in sys.argv[2:]:\n"
                           "    Image.open(sys.argv[1]+'/'+n+'.bmp').convert('RGBA').save(sys.argv[1]+'/'+n+'.png')\n";
    return QFile::exists("/usr/bin/python3") &&
           test::RunTool("/usr/bin/python3", QStringList{"-c", script, folder} + names) == 0;
}
} // namespace

TEST(BmpCodec, ThirtyTwoBitRoundTripKeepsEveryAlpha)
{
    const TGPBitmap bitmap = test::RandomBitmap(64, 16, 21);
    QByteArray bmp;
    ASSERT_TRUE(TBmpCodec::Encode(bitmap, bmp));
    EXPECT_EQ(bmp.size(), 14 + 40 + 64 * 16 * 4);
    TBmpInfo info;
    test::AddFuzzSeed("Bmp", bmp);
    test::AddFuzzSeed("Bmp", TopDown(bmp, 16));
    const auto decoded = TBmpCodec::Decode(bmp, &info);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(test::SameArgb(*decoded, bitmap));
    EXPECT_EQ(info.BitCount, 32);
    EXPECT_TRUE(info.Palette.empty());
    EXPECT_EQ(TBmpCodec::ReadSize(bmp), QSize(64, 16));

    // The same rows stored top-down read the same.
    const auto flipped = TBmpCodec::Decode(TopDown(bmp, 16));
    ASSERT_TRUE(flipped);
    EXPECT_TRUE(test::SameArgb(*flipped, bitmap));
}

TEST(BmpCodec, TwentyFourBitDropsAlpha)
{
    const TGPBitmap bitmap = test::RandomBitmap(13, 5, 4); // odd width: row padding
    QByteArray bmp;
    ASSERT_TRUE(TBmpCodec::Encode24(bitmap, bmp));
    EXPECT_EQ(bmp.size(), 14 + 40 + 40 * 5);
    const auto decoded = TBmpCodec::Decode(bmp);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(test::SameArgb(*decoded, Opaque(bitmap)));
    // Without the padding of the last row the file is still whole.
    EXPECT_TRUE(TBmpCodec::Decode(bmp.left(bmp.size() - 1)));
    EXPECT_FALSE(TBmpCodec::Decode(bmp.left(bmp.size() - 2)));
}

TEST(BmpCodec, IndexedRoundTrips)
{
    std::mt19937 random(3);
    for (int bits : {1, 4, 8}) {
        TBmpIndexedImage image;
        image.Width = 19;
        image.Height = 6;
        image.BitCount = bits;
        const size_t colours = bits == 8 ? 200 : size_t(1) << bits;
        for (size_t i = 0; i < colours; ++i)
            image.Palette.push_back(0xFF000000u | (random() & 0xFFFFFFu));
        for (int i = 0; i < image.Width * image.Height; ++i)
            image.Indices.push_back(uint8_t(random() % colours));
        QByteArray bmp;
        ASSERT_TRUE(TBmpCodec::EncodeIndexed(image, bmp)) << bits;
        test::AddFuzzSeed("Bmp", bmp);
        TBmpInfo info;
        const auto decoded = TBmpCodec::Decode(bmp, &info);
        ASSERT_TRUE(decoded) << bits;
        EXPECT_EQ(info.BitCount, bits);
        EXPECT_EQ(info.Palette, image.Palette);
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x)
                ASSERT_EQ(decoded->GetPixel(x, y), image.Palette[image.Indices[size_t(y * image.Width + x)]])
                    << bits << " " << x << "," << y;

        TBmpIndexedImage bad = image;
        bad.Indices[5] = uint8_t(colours);
        if (colours < 256) {
            EXPECT_FALSE(TBmpCodec::EncodeIndexed(bad, bmp)) << bits;
        }
        bad = image;
        bad.Indices.pop_back();
        EXPECT_FALSE(TBmpCodec::EncodeIndexed(bad, bmp));
        bad = image;
        bad.Palette.resize((size_t(1) << bits) + 1);
        EXPECT_FALSE(TBmpCodec::EncodeIndexed(bad, bmp));
    }
}

TEST(BmpCodec, HandMadeHeaderVariants)
{
    // Core header, 3-byte palette entries, 4 bits: indices 0 1 / 1 0, one past the table.
    const QByteArray coreTable("\x10\x20\x30\x40\x50\x60", 6);
    const QByteArray corePixels("\x10\x00\x00\x00\x02\x00\x00\x00", 8); // bottom row first
    TBmpInfo info;
    test::AddFuzzSeed("Bmp", MakeBmp(12, 2, 2, 4, 0, coreTable, corePixels));
    auto core = TBmpCodec::Decode(MakeBmp(12, 2, 2, 4, 0, coreTable, corePixels), &info);
    ASSERT_TRUE(core);
    EXPECT_EQ(core->GetPixel(0, 0), 0xFF302010u);
    EXPECT_EQ(core->GetPixel(1, 0), 0xFF000000u); // index 2 is past the table: black
    EXPECT_EQ(core->GetPixel(0, 1), 0xFF605040u);
    EXPECT_EQ(core->GetPixel(1, 1), 0xFF302010u);
    EXPECT_EQ(info.Palette.size(), 2u);

    // 16 bits, 5-5-5 without masks; then 5-6-5 with masks after the header.
    QByteArray px555(4, '\0');
    px555[0] = char(0x03); // blue 3 of 31 -> 24
    px555[2] = char(0x00);
    px555[3] = char(0x7C); // red full
    auto rgb555 = TBmpCodec::Decode(MakeBmp(40, 2, 1, 16, 0, {}, px555));
    ASSERT_TRUE(rgb555);
    EXPECT_EQ(rgb555->GetPixel(0, 0), 0xFF000018u);
    EXPECT_EQ(rgb555->GetPixel(1, 0), 0xFFFF0000u);
    QByteArray masks565(12, '\0');
    Put32(masks565, 0, 0xF800);
    Put32(masks565, 4, 0x07E0);
    Put32(masks565, 8, 0x001F);
    QByteArray px565(4, '\0');
    px565[0] = char(0xE0); // green 0x07E0 -> full
    px565[1] = char(0x07);
    px565[2] = char(0x10); // red 2 of 31 -> 0x10, blue 16 of 31 -> 0x84
    px565[3] = char(0x10);
    auto rgb565 = TBmpCodec::Decode(MakeBmp(40, 2, 1, 16, 3, masks565, px565));
    ASSERT_TRUE(rgb565);
    EXPECT_EQ(rgb565->GetPixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(rgb565->GetPixel(1, 0), 0xFF100084u);

    // 32 bits with bit fields and no alpha mask are opaque; with an alpha mask the
    // alpha is read from it.
    QByteArray masks(16, '\0');
    Put32(masks, 0, 0x0000FF00u);
    Put32(masks, 4, 0x00FF0000u);
    Put32(masks, 8, 0xFF000000u);
    Put32(masks, 12, 0x000000FFu);
    QByteArray px32(4, '\0');
    Put32(px32, 0, 0x11223344u);
    auto noAlpha = TBmpCodec::Decode(MakeBmp(40, 1, 1, 32, 3, masks.left(12), px32));
    ASSERT_TRUE(noAlpha);
    EXPECT_EQ(noAlpha->GetPixel(0, 0), 0xFF332211u);
    test::AddFuzzSeed("Bmp", MakeBmp(40, 2, 1, 16, 3, masks565, px565));
    test::AddFuzzSeed("Bmp", MakeBmp(40, 1, 1, 32, 6, masks, px32));
    auto withAlpha = TBmpCodec::Decode(MakeBmp(40, 1, 1, 32, 6, masks, px32));
    ASSERT_TRUE(withAlpha);
    EXPECT_EQ(withAlpha->GetPixel(0, 0), 0x44332211u);
}

TEST(BmpCodec, BadInputFails)
{
    QByteArray good;
    ASSERT_TRUE(TBmpCodec::Encode24(test::RandomBitmap(9, 9, 1), good));
    for (qsizetype cut : {qsizetype(0), qsizetype(2), qsizetype(20), qsizetype(53), good.size() / 2})
        EXPECT_FALSE(TBmpCodec::Decode(good.left(cut))) << cut;

    struct Patch {
        int Offset;
        uint32_t Value;
    };
    const Patch patches[] = {
        {18, 100000},      // width beyond the largest bitmap
        {22, 0x80000000u}, // height of INT_MIN
        {18, 0},           // no width
        {28, 2},           // bit count 2
        {30, 1},           // run-length compression
        {14, 64},          // unknown header size
        {10, 0x7FFFFFF0u}, // pixels past the end
        {10, 20},          // pixels inside the header
    };
    for (const Patch& patch : patches) {
        QByteArray bad = good;
        if (patch.Offset == 28)
            bad[28] = char(patch.Value);
        else
            Put32(bad, patch.Offset, patch.Value);
        EXPECT_FALSE(TBmpCodec::Decode(bad)) << patch.Offset;
    }
    // A huge height with a tiny file is refused before anything is allocated.
    QByteArray tall = good;
    Put32(tall, 18, 16000);
    Put32(tall, 22, 16000);
    EXPECT_FALSE(TBmpCodec::Decode(tall));

    // Random damage never crashes.
    std::mt19937 random(8);
    QByteArray indexed;
    TBmpIndexedImage image{7, 5, 4, {0xFF000000u, 0xFFFFFFFFu}, std::vector<uint8_t>(35, 1)};
    ASSERT_TRUE(TBmpCodec::EncodeIndexed(image, indexed));
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = round % 2 ? indexed : good;
        for (int i = 0; i < 4; ++i)
            damaged[qsizetype(random() % uint32_t(std::min<qsizetype>(damaged.size(), 70)))] = char(random());
        TBmpCodec::Decode(damaged);
    }
}

TEST(BmpCodec, AgreesWithImageMagick)
{
    if (!test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    const QString folder = test::NewTempFolder();
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(test::RandomBitmap(13, 7, 5), png));
    ASSERT_TRUE(test::WriteAll(folder + "/in.png", png));
    const QList<QStringList> variants = {
        {"-type", "TrueColor", "BMP3:" + folder + "/out.bmp"},
        {"-type", "Palette", "-compress", "none", "BMP3:" + folder + "/out.bmp"},
        {"-colors", "16", "-type", "Palette", "-compress", "none", "BMP3:" + folder + "/out.bmp"},
        {"-monochrome", "-compress", "none", "BMP3:" + folder + "/out.bmp"},
        {"-alpha", "off", "-define", "bmp:subtype=RGB565", folder + "/out.bmp"},
        {"-alpha", "off", "-define", "bmp:subtype=RGB555", folder + "/out.bmp"},
        {"-type", "TrueColorAlpha", folder + "/out.bmp"},
        {"-colors", "16", "-type", "Palette", "-compress", "none", "BMP2:" + folder + "/out.bmp"},
    };
    // ImageMagick keeps a palette's reserved fourth byte as alpha; Windows, and we,
    // take palette pictures as opaque. Alpha is compared for the alpha variant only.
    for (const QStringList& variant : variants) {
        const bool withAlpha = variant.contains("TrueColorAlpha");
        ASSERT_EQ(test::RunTool("convert", QStringList{folder + "/in.png"} + variant), 0)
            << variant.join(' ').toStdString();
        ASSERT_EQ(test::RunTool("convert", {folder + "/out.bmp", "PNG32:" + folder + "/back.png"}), 0);
        const auto ours = TBmpCodec::Decode(test::ReadAll(folder + "/out.bmp"));
        const auto theirs = TPngCodec::Decode(test::ReadAll(folder + "/back.png"));
        ASSERT_TRUE(ours) << variant.join(' ').toStdString();
        ASSERT_TRUE(theirs);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) {
                uint32_t a = ours->GetPixel(x, y), b = theirs->GetPixel(x, y);
                if (!withAlpha) {
                    EXPECT_EQ(a >> 24, 0xFFu);
                    a |= 0xFF000000u;
                    b |= 0xFF000000u;
                } else if ((a >> 24) == 0 && (b >> 24) == 0) {
                    continue;
                }
                ASSERT_EQ(a, b) << variant.join(' ').toStdString() << " " << x << "," << y;
            }
    }
}

TEST(BmpCodec, RunLengthFilesOfImageMagickMatchPillow)
{
    if (!test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    const QString folder = test::NewTempFolder();
    // Flat areas give runs, noise gives literal blocks; odd widths give padded blocks.
    const QStringList shapes = {"-fill", "red",     "-draw", "rectangle 3,2 40,16",
                                "-fill", "blue",    "-draw", "circle 50,12 58,20",
                                "-fill", "#123456", "-draw", "point 1,1"};
    ASSERT_EQ(test::RunTool("convert", QStringList{"-size", "67x23", "xc:white"} + shapes +
                                           QStringList{"(", "-size", "67x6", "xc:", "+noise", "Random", ")", "-append",
                                                       folder + "/in.png"}),
              0);
    // Without "-type Palette" ImageMagick writes a picture with noise as 24 bits.
    const QList<QStringList> variants = {
        {"-colors", "16", "-type", "Palette"},
        {"-colors", "200", "-type", "Palette"},
        {"-colors", "4", "-resize", "33x9!", "-type", "Palette"},
    };
    QStringList names;
    for (int i = 0; i < variants.size(); ++i) {
        names << QString("rle%1").arg(i);
        ASSERT_EQ(test::RunTool("convert",
                                QStringList{folder + "/in.png"} + variants[i] +
                                    QStringList{"-compress", "RLE", "BMP3:" + folder + "/" + names.last() + ".bmp"}),
                  0);
    }
    if (!PillowToPng(folder, names))
        GTEST_SKIP() << "Pillow not available";
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bmp = test::ReadAll(folder + "/" + name + ".bmp");
        ASSERT_EQ(Get32(bmp, 30), 1u); // what ImageMagick writes for palette pictures: RLE8
        test::AddFuzzSeed("Bmp", bmp);
        const auto ours = TBmpCodec::Decode(bmp);
        const auto pillow = TPngCodec::Decode(test::ReadAll(folder + "/" + name + ".png"));
        ASSERT_TRUE(ours && pillow);
        EXPECT_TRUE(test::SameArgb(*ours, *pillow));
    }
}

TEST(BmpCodec, RunLengthRunsBlocksJumpsAndRowEnds)
{
    // Rows as stored, bottom first; index 0 where a jump or a row end passes over.
    const QByteArray rle8("\x03\x01"                  // row 0: three of 1
                          "\x00\x03\x02\x03\x01\x00"  // a literal block of three, padded
                          "\x00\x00"                  // row end
                          "\x02\x03"                  // row 1: two of 3
                          "\x00\x02\x01\x01"          // jump one right and one up, to row 2 at x 3
                          "\x02\x02\x00\x00"          // two of 2, row end: row 3
                          "\x01\x01\x00\x00\x00\x01", // one of 1, row end, end of picture
                          26);
    const QByteArray rle4("\x02\x12"                  // row 0: 1 2
                          "\x00\x04\x23\x13"          // literal 2 3 1 3
                          "\x00\x00"                  // row end
                          "\x00\x06\x32\x10\x12\x00"  // row 1: literal 3 2 1 0 1 2, padded
                          "\x00\x00"                  // row end
                          "\x03\x21"                  // row 2: 2 1 2
                          "\x00\x02\x01\x01"          // jump to row 3 at x 4
                          "\x02\x33\x00\x00\x00\x01", // 3 3, row end, end of picture
                          28);
    const struct {
        const char* Name;
        int Bits;
        QByteArray Data;
        uint8_t Rows[4][6]; // top row first
    } cases[] = {
        {"rle8", 8, rle8, {{1, 0, 0, 0, 0, 0}, {0, 0, 0, 2, 2, 0}, {3, 3, 0, 0, 0, 0}, {1, 1, 1, 2, 3, 1}}},
        {"rle4", 4, rle4, {{0, 0, 0, 0, 3, 3}, {2, 1, 2, 0, 0, 0}, {3, 2, 1, 0, 1, 2}, {1, 2, 2, 3, 1, 3}}},
    };
    const QString folder = test::NewTempFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray bmp = MakeRunLengthBmp(6, 4, c.Bits, c.Data);
        ASSERT_TRUE(test::WriteAll(folder + "/" + c.Name + ".bmp", bmp));
        test::AddFuzzSeed("Bmp", bmp);
        TBmpInfo info;
        const auto bitmap = TBmpCodec::Decode(bmp, &info);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(info.BitCount, c.Bits);
        EXPECT_EQ(info.Palette.size(), 4u);
        EXPECT_EQ(TBmpCodec::ReadSize(bmp), QSize(6, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(bitmap->GetPixel(x, y), RunLengthColours[c.Rows[y][x]]) << x << "," << y;
    }
    // ImageMagick reads jumps as we do (Pillow 9 does not). It may take a palette's
    // reserved fourth byte as alpha, so only the colours are compared.
    if (test::HaveTool("convert"))
        for (const auto& c : cases) {
            const QString path = folder + "/" + c.Name;
            ASSERT_EQ(test::RunTool("convert", {path + ".bmp", "PNG32:" + path + ".png"}), 0) << c.Name;
            const auto magick = TPngCodec::Decode(test::ReadAll(path + ".png"));
            ASSERT_TRUE(magick) << c.Name;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x)
                    EXPECT_EQ(magick->GetPixel(x, y) | 0xFF000000u, RunLengthColours[c.Rows[y][x]])
                        << c.Name << " " << x << "," << y;
        }

    // An odd literal block at 4 bits keeps its last index; what a run or block puts into
    // a row's padding is dropped; data that ends after the last row end needs no end
    // mark; the end mark may come early.
    const struct {
        int Width;
        int Height;
        int Bits;
        QByteArray Data;
        std::vector<int> Pixels; // top row first
    } more[] = {
        {3, 1, 4, QByteArray("\x00\x03\x12\x30\x00\x01", 6), {1, 2, 3}},
        {3, 2, 8, QByteArray("\x04\x02\x00\x00\x00\x04\x01\x03\x01\x03\x00\x01", 12), {1, 3, 1, 2, 2, 2}},
        {5, 1, 4, QByteArray("\x08\x12\x00\x01", 4), {1, 2, 1, 2, 1}},
        {2, 2, 8, QByteArray("\x02\x01\x00\x00\x01\x02\x00\x00", 8), {2, 0, 1, 1}},
        {2, 2, 8, QByteArray("\x01\x03\x00\x01", 4), {0, 0, 3, 0}},
    };
    for (const auto& m : more) {
        const auto bitmap = TBmpCodec::Decode(MakeRunLengthBmp(m.Width, m.Height, m.Bits, m.Data));
        ASSERT_TRUE(bitmap) << m.Data.toHex().toStdString();
        for (size_t i = 0; i < m.Pixels.size(); ++i)
            EXPECT_EQ(bitmap->GetPixel(int(i) % m.Width, int(i) / m.Width), RunLengthColours[m.Pixels[i]])
                << m.Data.toHex().toStdString() << " " << i;
    }
}

TEST(BmpCodec, DamagedRunLengthDataFails)
{
    // 4x2 pictures at 8 bits unless said otherwise: rows of 4 pixels with no padding at
    // 8 bits, 8 with padding at 4 bits.
    const struct {
        const char* What;
        QByteArray Data;
        int Bits;
    } cases[] = {
        {"a run past the row's end", QByteArray("\x05\x01\x00\x01", 4), 8},
        {"a run after the last row", QByteArray("\x04\x01\x00\x00\x04\x01\x00\x00\x01\x01\x00\x01", 12), 8},
        {"a row end after the last row", QByteArray("\x00\x00\x00\x00\x00\x00\x00\x01", 8), 8},
        {"a literal block past the row's end", QByteArray("\x02\x01\x00\x03\x01\x01\x01\x00", 8), 8},
        {"a literal block cut short", QByteArray("\x00\x04\x01\x01", 4), 8},
        {"a literal block without its padding", QByteArray("\x00\x03\x01\x01\x01", 5), 8},
        {"a jump past the row's end", QByteArray("\x00\x02\x05\x00\x00\x01", 6), 8},
        {"a jump past the picture", QByteArray("\x00\x02\x00\x02\x00\x01", 6), 8},
        {"a jump cut short", QByteArray("\x00\x02\x01", 3), 8},
        {"data that ends inside the picture", QByteArray("\x04\x01\x00\x00\x04\x01", 6), 8},
        {"no data at all", QByteArray(), 8},
        {"a run past the row's padding", QByteArray("\x03\x01\x02\x01\x00\x01", 6), 8},
        {"a 4-bit run past the row's padding", QByteArray("\x09\x11\x00\x01", 4), 4},
        {"a 4-bit literal block past the row's padding", QByteArray("\x00\x0A\x11\x11\x11\x11\x11\x00", 8), 4},
    };
    for (const auto& c : cases) {
        const QByteArray bmp = MakeRunLengthBmp(4, 2, c.Bits, c.Data);
        test::AddFuzzSeed("Bmp", bmp);
        EXPECT_FALSE(TBmpCodec::Decode(bmp)) << c.What;
    }
    const QByteArray good = MakeRunLengthBmp(4, 2, 8, QByteArray("\x04\x01\x00\x00\x04\x02\x00\x01", 8));
    ASSERT_TRUE(TBmpCodec::Decode(good));
    // Run-length data is bottom-up, 8 bits for RLE8 and 4 for RLE4, and needs a full header.
    QByteArray topDown = good;
    Put32(topDown, 22, uint32_t(-2));
    EXPECT_FALSE(TBmpCodec::Decode(topDown));
    QByteArray wrongDepth = good;
    wrongDepth[28] = 4;
    EXPECT_FALSE(TBmpCodec::Decode(wrongDepth));
    QByteArray rle4At8 = good;
    rle4At8[30] = 2;
    EXPECT_FALSE(TBmpCodec::Decode(rle4At8));
    // Every cut and random damage fail cleanly.
    for (qsizetype cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(TBmpCodec::Decode(good.left(cut))) << cut;
    std::mt19937 random(14);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = good;
        for (int i = 0; i < 3; ++i)
            damaged[qsizetype(70 + random() % uint32_t(damaged.size() - 70))] = char(random());
        TBmpCodec::Decode(damaged);
    }
}

TEST(BmpCodec, PillowReadsOurFiles)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "python3 not installed";
    const QString folder = test::NewTempFolder();
    const TGPBitmap bitmap = Opaque(test::RandomBitmap(11, 6, 9));
    QByteArray bmp24, bmp8;
    ASSERT_TRUE(TBmpCodec::Encode24(bitmap, bmp24));
    TBmpIndexedImage image{11, 6, 8, {0xFF102030u, 0xFFA0B0C0u, 0xFFFFFFFFu}, {}};
    for (int i = 0; i < 66; ++i)
        image.Indices.push_back(uint8_t(i % 3));
    ASSERT_TRUE(TBmpCodec::EncodeIndexed(image, bmp8));
    ASSERT_TRUE(test::WriteAll(folder + "/a.bmp", bmp24));
    ASSERT_TRUE(test::WriteAll(folder + "/b.bmp", bmp8));
    const QString script = "import sys\nfrom PIL import Image\n"
                           "for n in ('a','b'):\n"
                           "    Image.open(sys.argv[1]+'/'+n+'.bmp').convert('RGBA').save(sys.argv[1]+'/'+n+'.png')\n";
    if (test::RunTool("/usr/bin/python3", {"-c", script, folder}) != 0)
        GTEST_SKIP() << "Pillow not available";
    const auto a = TPngCodec::Decode(test::ReadAll(folder + "/a.png"));
    const auto b = TPngCodec::Decode(test::ReadAll(folder + "/b.png"));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(test::SameArgb(*a, bitmap));
    for (int i = 0; i < 66; ++i)
        ASSERT_EQ(b->GetPixel(i % 11, i / 11), image.Palette[size_t(i % 3)]) << i;
}

} // namespace velto
