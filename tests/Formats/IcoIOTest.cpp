/*
 * Tests reading and writing of icon and cursor files. Helpers build reproducible frames, write
 * them with TIcoIO and take files apart again in the reader's order: header, directory, then one
 * block per entry. The peer tests compare results with icotool and Pillow and are skipped when
 * icotool is missing. The layout tests look at written bytes at fixed offsets, and the reading
 * tests mostly feed hand-built blocks, so that the reader's answers don't depend on the writer.
 * Pictures are mostly compared after fully transparent pixels have been set to zero.
 */
#include "Formats/IcoIO.h"

#include "Formats/ImageSizeCalculator.h"
#include "Model/VTIcon.h"
#include "Platform/ByteOrder.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>

#include <random>

namespace velto {

namespace {

const QString NsisIcons = QStringLiteral("/usr/share/nsis/Contrib/Graphics/Icons");

// Entries, Images and Results run in parallel: index i is the same directory entry in all three.
// After a rejected header the three lists are empty.
struct TDecoded {
    TIcoHeader Header;
    std::vector<TIcoDirEntry> Entries;
    std::vector<TIcoImage> Images;
    std::vector<TIcoBlockResult> Results;
};

// Goes through the static reading steps without an icon document, so images that a document would
// turn down, such as a second one of equal size and depth, are still returned.
TDecoded Decode(const QByteArray& file)
{
    TDecoded d;
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    if (!TIcoIO::ReadHeader(buffer, d.Header))
        return d;
    // Must follow ReadHeader on the same buffer, as the directory is read from where the header
    // ended.
    d.Entries = TIcoIO::ReadDirectory(buffer, d.Header.Count);
    for (const TIcoDirEntry& e : d.Entries) {
        TIcoImage image;
        TIcoBlockResult r;
        // An entry whose offset lies outside the file is not read, yet its default result and
        // empty image are still stored to keep the indexes aligned.
        if (e.ImageOffset < file.size() && buffer.seek(e.ImageOffset))
            r = TIcoIO::ReadImageBlock(buffer, d.Header.Type == 2 ? 0 : (e.BitCount & 0xFF), image);
        d.Results.push_back(r);
        d.Images.push_back(std::move(image));
    }
    return d;
}

// Returns the whole file as bytes. A failed write is reported as a test failure, but the bytes
// written so far still go back to the caller. The noBlack answer is dropped here; the layout tests
// check it on single blocks.
QByteArray Encode(const std::vector<TIcoImage>& images, bool cursor = false)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool noBlack = false;
    EXPECT_TRUE(TIcoIO::WriteImages(buffer, images, cursor, noBlack));
    return buffer.data();
}

// A palette whose first entry is black, the rest reproducible colours.
TColorArray MakePalette(int entries, uint32_t seed)
{
    // A seeded mt19937 yields the same sequence on every platform, so a seed names one palette. At
    // least one entry is required, as entry 0 is written unconditionally.
    std::mt19937 random(seed);
    TColorArray palette(static_cast<size_t>(entries));
    palette[0] = 0xFF000000u;
    for (int i = 1; i < entries; ++i)
        palette[size_t(i)] = 0xFF000000u | (random() & 0xFFFFFFu);
    // Two-colour palettes are therefore black and white whatever the seed.
    if (entries == 2)
        palette[1] = 0xFFFFFFFFu;
    return palette;
}

// A frame as depth enforcement leaves it: palette colours or fully transparent black
// below 32 bits, opaque colours at 24 bits, anything at 32.
TIcoImage MakeImage(int width, int height, TBitCount bits, uint32_t seed)
{
    TIcoImage image;
    image.BitCount = bits;
    image.Bitmap = test::RandomBitmap(width, height, seed);
    // Seeded differently from the palette, so the draws for transparency and colour index don't
    // replay the numbers that made the palette.
    std::mt19937 random(seed ^ 0x5bd1e995u);
    // The depth gives the number of colours: 1 bit makes 2, 4 bits 16, 8 bits 256. Deeper images
    // keep an empty palette.
    if (bits <= bc8Bits)
        image.Palette = MakePalette(1 << bits, seed);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = image.Bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // About one pixel in five becomes transparent below 32 bits, so the mask has both
            // kinds of bits to carry. At 32 bits the random pixel stays as it is, with its own
            // alpha.
            const bool transparent = random() % 5 == 0;
            if (bits == bc32Bits)
                continue;
            if (transparent)
                row[x] = 0;
            else if (bits == bc24Bits)
                row[x] |= 0xFF000000u;
            else
                row[x] = image.Palette[random() % image.Palette.size()];
        }
    }
    return image;
}

QString WriteTemp(const QByteArray& data, const QString& name)
{
    const QString path = test::NewTempFolder() + "/" + name;
    EXPECT_TRUE(test::WriteAll(path, data));
    return path;
}

// icotool -l: one line per image with width, height and depth.
struct TListed {
    int Width, Height, Depth, HotX, HotY;
};

// Turns icotool's listing into numbers, one element per image in the order printed. Lines without
// the size options, such as the empty piece after the last newline, are skipped.
std::vector<TListed> IcotoolList(const QString& path)
{
    QByteArray out;
    EXPECT_EQ(test::RunTool("icotool", {"-l", path}, &out), 0);
    std::vector<TListed> listed;
    static const QRegularExpression re(R"(--width=(\d+) --height=(\d+) --bit-depth=(\d+))");
    static const QRegularExpression hot(R"(--hotspot-x=(\d+) --hotspot-y=(\d+))");
    for (const QByteArray& line : out.split('\n')) {
        const auto m = re.match(QString::fromLatin1(line));
        if (!m.hasMatch())
            continue;
        // The hot spot is matched separately because only cursor listings carry it; for an icon
        // both values stay 0.
        const auto h = hot.match(QString::fromLatin1(line));
        listed.push_back({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                          h.hasMatch() ? h.captured(1).toInt() : 0, h.hasMatch() ? h.captured(2).toInt() : 0});
    }
    return listed;
}

// icotool -x: the extracted pictures in directory order.
std::vector<TGPBitmap> IcotoolExtract(const QString& path)
{
    const QString folder = test::NewTempFolder();
    EXPECT_EQ(test::RunTool("icotool", {"-x", "-o", folder, path}), 0);
    std::vector<std::pair<int, TGPBitmap>> found;
    // Captures the image number that icotool puts in the file name: "written_10_32x32x8.png" gives
    // 10.
    static const QRegularExpression re(R"(_(\d+)_\d+x\d+x\d+\.png$)");
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const auto m = re.match(name);
        if (!m.hasMatch())
            continue;
        auto bitmap = TPngCodec::Decode(test::ReadAll(folder + "/" + name));
        EXPECT_TRUE(bitmap.has_value()) << name.toStdString();
        // A picture that can't be decoded fails the test but still takes its place as an empty
        // bitmap, so later pictures keep their index.
        found.emplace_back(m.captured(1).toInt(), bitmap ? *bitmap : TGPBitmap());
    }
    // The folder is listed by name, where image 10 comes before image 2. Sorting by the parsed
    // number restores the directory order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TGPBitmap> result;
    for (auto& f : found)
        result.push_back(std::move(f.second));
    return result;
}

// Pillow's reading of every image of an icon file (of a cursor file only the largest,
// which Pillow reads as a plain bitmap without its mask).
std::vector<std::pair<QSize, QByteArray>> PillowFrames(const QString& path)
{
    const QString script =
        QStringLiteral("import sys\n"
                       "from PIL import IcoImagePlugin, CurImagePlugin, Image\n"
                       "im = Image.open(sys.argv[1])\n"
                       "if im.format == 'ICO':\n"
                       "    for i in range(len(im.ico.entry)):\n"
                       "        f = im.ico.frame(i).convert('RGBA')\n"
                       "        print(im.ico.entry[i]['offset'], f.size[0], f.size[1], f.tobytes().hex())\n"
                       "else:\n"
                       "    f = im.convert('RGBA')\n"
                       "    print(0, f.size[0], f.size[1], f.tobytes().hex())\n");
    QByteArray out;
    EXPECT_EQ(test::RunTool("/usr/bin/python3", {"-c", script, path}, &out), 0);
    // Pillow sorts the images by size; the block offset gives back the file's order.
    std::vector<std::pair<qint64, std::pair<QSize, QByteArray>>> sorted;
    // The script prints offset, width, height and the pixels in hex, separated by single blanks.
    // Anything that doesn't split into exactly four parts, such as the empty last line, is
    // ignored.
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 4)
            sorted.push_back(
                {parts[0].toLongLong(), {QSize(parts[1].toInt(), parts[2].toInt()), QByteArray::fromHex(parts[3])}});
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<QSize, QByteArray>> frames;
    for (auto& s : sorted)
        frames.push_back(std::move(s.second));
    return frames;
}

// Writes the bytes in the order of Pillow's RGBA data, without row padding. The pixel 0x80112233
// becomes 11 22 33 80.
QByteArray ToRgba(const TGPBitmap& bitmap)
{
    QByteArray out;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            out.append(char(row[x] >> 16));
            out.append(char(row[x] >> 8));
            out.append(char(row[x]));
            out.append(char(row[x] >> 24));
        }
    }
    return out;
}

// Fully transparent pixels carry no colour a viewer could show.
TGPBitmap ClearTransparent(TGPBitmap bitmap)
{
    // Needed on both sides of a comparison: 0x00445566 and 0x00000000 look the same but differ as
    // numbers. A pixel with alpha 1 or more keeps its colour and must match exactly.
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if ((row[x] >> 24) == 0)
                row[x] = 0;
    }
    return bitmap;
}

// A hand-made single-image file around one BMP block.
QByteArray SingleBlockFile(const QByteArray& block, int type = 1)
{
    // The file header takes 6 bytes and the one directory entry 16, so the block starts at 22. The
    // 8 zero bytes cover the entry's sides, colour count, planes and depth, so the reader gets no
    // hint from the directory and must rely on the block itself.
    QByteArray file;
    PutLe16(file, 0);
    PutLe16(file, uint32_t(type));
    PutLe16(file, 1);
    file.append(QByteArray(8, '\0'));
    PutLe32(file, uint32_t(block.size()));
    PutLe32(file, 22);
    return file + block;
}

// Builds the 40-byte header that opens a BMP block. The height is stored doubled, as icon blocks
// count the colour rows and the mask rows together: an image 4 high stores 8, and -4 stores -8.
// The size argument changes only the stored field; 40 bytes are written in any case.
QByteArray InfoHeader(int width, int height, int bits, int compression = 0, int size = 40, int planes = 1)
{
    QByteArray h;
    PutLe32(h, uint32_t(size));
    PutLe32(h, uint32_t(width));
    PutLe32(h, uint32_t(2 * height));
    PutLe16(h, uint32_t(planes));
    PutLe16(h, uint32_t(bits));
    PutLe32(h, uint32_t(compression));
    h.append(QByteArray(20, '\0'));
    return h;
}

} // namespace

TEST(IcoIOPeers, NsisIconsReadAsIcotoolReportsThem)
{
    if (!test::HaveTool("icotool") || !QDir(NsisIcons).exists())
        GTEST_SKIP() << "icotool or the NSIS icons are missing";
    const QStringList files = QDir(NsisIcons).entryList({"*.ico"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    int compared = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = NsisIcons + "/" + name;
        const TDecoded d = Decode(test::ReadAll(path));
        const auto listed = IcotoolList(path);
        const auto extracted = IcotoolExtract(path);
        // Both counts must agree before the loop, which uses one index for all three lists.
        ASSERT_EQ(d.Images.size(), listed.size());
        ASSERT_EQ(extracted.size(), listed.size());
        for (size_t i = 0; i < listed.size(); ++i) {
            ASSERT_EQ(d.Results[i].Status, TIcoBlockResult::ibOk);
            EXPECT_EQ(d.Images[i].Bitmap.GetWidth(), listed[i].Width);
            EXPECT_EQ(d.Images[i].Bitmap.GetHeight(), listed[i].Height);
            EXPECT_EQ(int(d.Images[i].BitCount), listed[i].Depth);
            EXPECT_TRUE(test::SameArgb(ClearTransparent(d.Images[i].Bitmap), ClearTransparent(extracted[i])))
                << "image " << i;
            ++compared;
        }
    }
    // Ensures that the loop really compared images; a folder with only a few icons would otherwise
    // pass almost unchecked.
    EXPECT_GT(compared, 100);
}

TEST(IcoIOPeers, WrittenDepthsAreListedAndDecodedAlikeByIcotoolAndPillow)
{
    if (!test::HaveTool("icotool"))
        GTEST_SKIP() << "icotool is missing";
    std::vector<TIcoImage> images;
    uint32_t seed = 1;
    // The 4-bit image is 35 wide so that its rows don't end on a 4-byte boundary: 35 pixels need
    // 18 bytes and are padded to 20, and the mask row's 5 bytes are padded to 8. At 32 wide, a
    // 1-bit row fills its 4 bytes exactly.
    for (TBitCount bits : {bc1Bit, bc4Bits, bc8Bits, bc24Bits, bc32Bits})
        images.push_back(MakeImage(bits == bc4Bits ? 35 : 32, bits == bc4Bits ? 35 : 32, bits, seed++));
    // An image that is not square shows up swapped sides, and 17 pixels at 8 bits need 3 bytes of
    // row padding.
    images.push_back(MakeImage(17, 5, bc8Bits, seed++));
    TIcoImage big = MakeImage(256, 256, bc32Bits, seed++);
    // The next two images have the same sides, but only this one is marked as PNG. The flag has to
    // survive the round trip, which is checked further down.
    big.Png = true;
    images.push_back(big);
    TIcoImage bigBmp = MakeImage(256, 256, bc24Bits, seed++);
    images.push_back(bigBmp);

    const QString path = WriteTemp(Encode(images), "written.ico");
    const auto listed = IcotoolList(path);
    const auto extracted = IcotoolExtract(path);
    const auto pillow = PillowFrames(path);
    ASSERT_EQ(listed.size(), images.size());
    ASSERT_EQ(extracted.size(), images.size());
    ASSERT_EQ(pillow.size(), images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed[i].Width, images[i].Bitmap.GetWidth());
        EXPECT_EQ(listed[i].Height, images[i].Bitmap.GetHeight());
        EXPECT_EQ(listed[i].Depth, int(images[i].BitCount));
        EXPECT_TRUE(test::SameArgb(ClearTransparent(extracted[i]), ClearTransparent(images[i].Bitmap)));
        EXPECT_EQ(pillow[i].first, QSize(images[i].Bitmap.GetWidth(), images[i].Bitmap.GetHeight()));
        // Pillow keeps the colour of masked pixels of a 32-bit image; only what shows counts.
        TGPBitmap fromPillow(images[i].Bitmap.GetWidth(), images[i].Bitmap.GetHeight());
        // The loop below walks a raw pointer through the data, 4 bytes per pixel, so the length
        // has to be right before it starts.
        ASSERT_EQ(pillow[i].second.size(), qsizetype(fromPillow.GetWidth()) * fromPillow.GetHeight() * 4);
        const auto* p = reinterpret_cast<const uint8_t*>(pillow[i].second.constData());
        for (int y = 0; y < fromPillow.GetHeight(); ++y)
            for (int x = 0; x < fromPillow.GetWidth(); ++x, p += 4)
                fromPillow.SetPixel(x, y,
                                    (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
        EXPECT_TRUE(test::SameArgb(ClearTransparent(fromPillow), ClearTransparent(images[i].Bitmap)));
    }
    // And our own reader gives back exactly what was written.
    const TDecoded d = Decode(test::ReadAll(path));
    ASSERT_EQ(d.Images.size(), images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(d.Images[i].BitCount, images[i].BitCount);
        EXPECT_EQ(d.Images[i].Png, images[i].Png);
        EXPECT_TRUE(test::SameArgb(ClearTransparent(d.Images[i].Bitmap), ClearTransparent(images[i].Bitmap)));
        // Only BMP blocks of up to 8 bits store a palette. It must come back entry for entry,
        // including colours that no pixel uses.
        if (!images[i].Png && images[i].BitCount <= bc8Bits) {
            EXPECT_EQ(d.Images[i].Palette, images[i].Palette);
        }
    }
}

TEST(IcoIOPeers, CursorHotSpotsReachIcotoolAndPillow)
{
    if (!test::HaveTool("icotool"))
        GTEST_SKIP() << "icotool is missing";
    // X and Y differ clearly in both hot spots, so swapped coordinates would be noticed. The 47 is
    // the last column of the 48-pixel image.
    TIcoImage a = MakeImage(32, 32, bc32Bits, 7);
    a.HotSpotX = 5;
    a.HotSpotY = 30;
    TIcoImage b = MakeImage(48, 48, bc8Bits, 8);
    b.HotSpotX = 47;
    b.HotSpotY = 1;
    const QByteArray file = Encode({a, b}, true);
    const QString path = WriteTemp(file, "written.cur");
    const auto listed = IcotoolList(path);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].HotX, 5);
    EXPECT_EQ(listed[0].HotY, 30);
    EXPECT_EQ(listed[1].HotX, 47);
    EXPECT_EQ(listed[1].HotY, 1);
    const auto extracted = IcotoolExtract(path);
    ASSERT_EQ(extracted.size(), 2u);
    EXPECT_TRUE(test::SameArgb(ClearTransparent(extracted[1]), ClearTransparent(b.Bitmap)));
    const auto pillow = PillowFrames(path);
    // The file holds two images, but for a cursor Pillow returns just the larger one, the 48 x 48
    // image b.
    ASSERT_EQ(pillow.size(), 1u);
    EXPECT_EQ(pillow[0].first, QSize(48, 48));
    // Without the mask, transparent pixels show the black they are stored as.
    QByteArray expected = ToRgba(b.Bitmap);
    // Every fourth byte, starting at index 3, is an alpha value. Setting it to 0xFF turns the
    // stored 00 00 00 00 of a transparent pixel into opaque black.
    for (qsizetype i = 3; i < expected.size(); i += 4)
        expected[i] = char(0xFF);
    EXPECT_EQ(pillow[0].second, expected);

    const TDecoded d = Decode(file);
    ASSERT_EQ(d.Header.Type, 2);
    ASSERT_EQ(d.Entries.size(), 2u);
    // In a cursor's directory the planes field carries the hot spot's X and the depth field its Y,
    // which is why Decode must not use the latter as a depth.
    EXPECT_EQ(int16_t(d.Entries[0].Planes), 5);
    EXPECT_EQ(int16_t(d.Entries[0].BitCount), 30);
}

TEST(IcoIOLayout, DirectoryAndHeaderFields)
{
    TIcoImage png = MakeImage(256, 256, bc32Bits, 3);
    png.Png = true;
    const TIcoImage bmp256 = MakeImage(256, 256, bc8Bits, 4);
    const TIcoImage small = MakeImage(48, 48, bc4Bits, 5);
    const QByteArray file = Encode({png, bmp256, small});
    // Points into file, which therefore has to stay alive and unchanged while the bytes are
    // checked.
    const auto* p = reinterpret_cast<const uint8_t*>(file.constData());
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(p[4], 3);
    // Directory entries follow the 6-byte header and take 16 bytes each. Within an entry, bytes 0
    // and 1 are the sides, 2 the colour count, 4 the planes, 6 the depth, 8 the block size and 12
    // the offset, with the low byte first.
    const auto entry = [&](int i) { return p + 6 + 16 * i; };
    // PNG and 256-wide BMP both store 0 for the sides.
    EXPECT_EQ(entry(0)[0], 0);
    EXPECT_EQ(entry(1)[0], 0);
    EXPECT_EQ(entry(1)[1], 0);
    EXPECT_EQ(entry(1)[2], 0); // 8 bits: colour count 0
    EXPECT_EQ(entry(2)[0], 48);
    EXPECT_EQ(entry(2)[2], 16);
    EXPECT_EQ(entry(2)[4], 1);
    EXPECT_EQ(entry(2)[6], 4);
    QByteArray pngBlock;
    ASSERT_TRUE(TIcoIO::EncodePngBlock(png, pngBlock));
    // Three of the four size bytes are enough: the raw pixels are 256 x 256 x 4 = 262144 bytes,
    // far below the 16 MB that 24 bits can hold.
    const uint32_t size0 = uint32_t(entry(0)[8]) | (uint32_t(entry(0)[9]) << 8) | (uint32_t(entry(0)[10]) << 16);
    EXPECT_EQ(int64_t(size0), TImageSizeCalculator::PngImageSize(png.Bitmap));
    // The first block follows the directory directly, at 6 + 48 = 54, which fits in the lowest
    // byte.
    EXPECT_EQ(entry(0)[12], 6 + 16 * 3);
    // BMP block size: header + palette + rows + mask.
    const uint32_t size2 = uint32_t(entry(2)[8]) | (uint32_t(entry(2)[9]) << 8);
    // For 48 x 48 at 4 bits this is 40 for the header, 64 for the palette, 48 rows of 24 bytes and
    // 48 mask rows of 8 bytes: 40 + 64 + 1152 + 384 = 1640, so two size bytes are enough.
    EXPECT_EQ(int64_t(size2),
              40 + TImageSizeCalculator::BMPImageSize(48, 48, 4, true) + TImageSizeCalculator::BMPMaskSize(48, 48));
    EXPECT_TRUE(TPngCodec::IsPng(file.mid(6 + 16 * 3, 8)));
}

TEST(IcoIOLayout, ThreePixelFourBitRowsArePaddedWithZeros)
{
    TIcoImage image;
    image.BitCount = bc4Bits;
    image.Palette = MakePalette(16, 1);
    image.Bitmap = TGPBitmap(3, 1);
    image.Bitmap.SetPixel(0, 0, image.Palette[1]);
    image.Bitmap.SetPixel(1, 0, image.Palette[2]);
    image.Bitmap.SetPixel(2, 0, image.Palette[3]);
    QByteArray block;
    bool noBlack = false;
    ASSERT_TRUE(TIcoIO::EncodeBmpBlock(image, block, noBlack));
    EXPECT_FALSE(noBlack);
    // Header 40, palette 16 x 4 = 64, one colour row and one mask row of 4 bytes each. The colour
    // row thus starts at 104 and the mask at 108.
    ASSERT_EQ(block.size(), 40 + 64 + 4 + 4);
    // The left pixel sits in the high nibble, so indexes 1, 2, 3 give 12 30, and the unused nibble
    // and bytes are zero. The mask is all zero because the three pixels are opaque.
    EXPECT_EQ(block.mid(104, 4), QByteArray::fromHex("12300000"));
    EXPECT_EQ(block.mid(108, 4), QByteArray::fromHex("00000000"));
}

TEST(IcoIOLayout, TransparentIndexedPixelsUseBlackOrIndexZero)
{
    TIcoImage image;
    image.BitCount = bc8Bits;
    image.Palette = MakePalette(256, 2);
    // Moves black from entry 0 to entry 9, so that the two possible choices for a transparent
    // pixel can be told apart. The 1 x 1 bitmap is never painted and its pixel counts as
    // transparent.
    image.Palette[0] = 0xFF102030u;
    image.Palette[9] = 0xFF000000u;
    image.Bitmap = TGPBitmap(1, 1);
    QByteArray block;
    bool noBlack = false;
    ASSERT_TRUE(TIcoIO::EncodeBmpBlock(image, block, noBlack));
    EXPECT_FALSE(noBlack);
    // The pixel data starts after the 40-byte header and 256 x 4 bytes of palette. Black matters
    // under the mask because classic icon drawing XORs the colour onto the background, and only
    // black leaves the background as it was.
    EXPECT_EQ(uint8_t(block[40 + 1024]), 9);
    // Nearly black is not enough: with 0x010101 the encoder finds no black, falls back to index 0
    // and reports that through noBlack. The block is reused, so the 0 below also shows that the
    // old content was replaced.
    image.Palette[9] = 0xFF010101u;
    ASSERT_TRUE(TIcoIO::EncodeBmpBlock(image, block, noBlack));
    EXPECT_TRUE(noBlack);
    EXPECT_EQ(uint8_t(block[40 + 1024]), 0);
    // The mask marks the pixel transparent.
    EXPECT_EQ(uint8_t(block[40 + 1024 + 4]), 0x80);
}

TEST(IcoIOReading, SixteenBitImagesBecomeTwentyFourBits)
{
    QByteArray block = InfoHeader(2, 1, 16);
    // Five bits per channel, red on top. The expected values are v x 255 / 31 rounded down: 31
    // gives 0xFF, 16 gives 131 or 0x83, 1 gives 8 and 30 gives 246 or 0xF6. Two pixels fill 4
    // bytes, so the row needs no padding.
    PutLe16(block, 31u << 10 | 16u << 5 | 0);
    PutLe16(block, 1u << 10 | 30u << 5 | 31);
    PutLe32(block, 0); // mask row
    const TDecoded d = Decode(SingleBlockFile(block));
    ASSERT_EQ(d.Results.size(), 1u);
    ASSERT_EQ(d.Results[0].Status, TIcoBlockResult::ibOk);
    EXPECT_EQ(d.Images[0].BitCount, bc24Bits);
    EXPECT_EQ(d.Images[0].Bitmap.GetPixel(0, 0), 0xFFFF8300u);
    EXPECT_EQ(d.Images[0].Bitmap.GetPixel(1, 0), 0xFF08F6FFu);
}

TEST(IcoIOReading, ThirtyTwoBitAlphaDecidesOverTheMask)
{
    // A single pixel with alpha is enough to switch the mask off for the whole image: the second
    // pixel then keeps 0x00445566 although its mask bit is set. With all alphas zero the mask
    // decides, the first pixel becomes opaque and the second is cleared.
    for (const bool anyAlpha : {false, true}) {
        QByteArray block = InfoHeader(2, 1, 32);
        PutLe32(block, anyAlpha ? 0x80112233u : 0x00112233u);
        PutLe32(block, 0x00445566u);
        // Mask bits run from the top bit of the first byte. PutLe32 writes the lowest byte first,
        // so 0x40 lands there and marks the second pixel.
        PutLe32(block, 0x40u); // mask: second pixel transparent
        const TDecoded d = Decode(SingleBlockFile(block));
        ASSERT_EQ(d.Results[0].Status, TIcoBlockResult::ibOk);
        EXPECT_EQ(d.Results[0].ForceMaskFor32bit, !anyAlpha);
        const TGPBitmap& b = d.Images[0].Bitmap;
        if (anyAlpha) {
            EXPECT_EQ(b.GetPixel(0, 0), 0x80112233u);
            EXPECT_EQ(b.GetPixel(1, 0), 0x00445566u);
        } else {
            EXPECT_EQ(b.GetPixel(0, 0), 0xFF112233u);
            EXPECT_EQ(b.GetPixel(1, 0), 0u);
        }
    }
}

TEST(IcoIOReading, BlockTheDocumentRefusesIsNotRead)
{
    // Two 2 x 1 32-bit images: the icon document takes the first and refuses the
    // second, which therefore is not read (its all-zero alpha would force the mask).
    std::vector<QByteArray> blocks;
    for (const uint32_t alpha : {0x80000000u, 0u}) {
        QByteArray block = InfoHeader(2, 1, 32);
        PutLe32(block, alpha | 0x112233u);
        PutLe32(block, alpha | 0x445566u);
        PutLe32(block, 0);
        blocks.push_back(block);
    }
    QByteArray file;
    PutLe16(file, 0);
    PutLe16(file, 1);
    PutLe16(file, uint32_t(blocks.size()));
    // The first block follows two directory entries, at 38. Each block has 40 header bytes, 8 of
    // pixels and 4 of mask, 52 together, so the second starts at 90.
    uint32_t offset = 6 + 16 * uint32_t(blocks.size());
    for (const QByteArray& block : blocks) {
        file.append(QByteArray(8, '\0'));
        PutLe32(file, uint32_t(block.size()));
        PutLe32(file, offset);
        offset += uint32_t(block.size());
    }
    for (const QByteArray& block : blocks)
        file += block;
    // The buffer works on file itself, so the file must be complete before this and outlive the
    // reading.
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    TVTIcon icon;
    TIcoIO io(false);
    ASSERT_TRUE(io.LoadFromStream(buffer, icon));
    ASSERT_EQ(icon.GetImageCount(), 1);
    EXPECT_EQ(icon.GetImage(0)->FBitmap.GetPixel(0, 0), 0x80112233u);
    // Still false because the second block was skipped; reading it would have set the flag, as its
    // pixels have no alpha.
    EXPECT_FALSE(io.ForceMaskFor32bit);
}

TEST(IcoIOReading, RefusedBlocks)
{
    // Width, Height and Bits are what the result must report, not the block's own values. The
    // sides are given only for ibTooBig and the depth only for ibNotSupported; for ibInvalid all
    // three stay 0.
    struct TCase {
        const char* Name;
        QByteArray Block;
        TIcoBlockResult::TStatus Status;
        int Width, Height, Bits;
    };
    // The 2000 bytes would be enough for an uncompressed 4 x 4 image with its 1024-byte palette,
    // so the refusal comes from the compression field and not from missing data.
    QByteArray rle = InfoHeader(4, 4, 8, 1);
    rle.append(QByteArray(2000, '\0'));
    // The two oversized blocks consist of a header alone and still report ibTooBig, so the sides
    // are judged before any pixel data is needed. The truncated ones fall short of what their
    // header asks for: 1024 bytes of rows against 100, and 1024 bytes of palette against 500.
    const std::vector<TCase> cases = {
        {"too wide", InfoHeader(1025, 4, 32), TIcoBlockResult::ibTooBig, 1025, 4, 0},
        {"too high", InfoHeader(4, 1025, 32), TIcoBlockResult::ibTooBig, 4, 1025, 0},
        {"two bits", InfoHeader(4, 4, 2) + QByteArray(200, '\0'), TIcoBlockResult::ibNotSupported, 0, 0, 2},
        {"zero width", InfoHeader(0, 4, 32) + QByteArray(200, '\0'), TIcoBlockResult::ibInvalid, 0, 0, 0},
        {"negative height", InfoHeader(4, -4, 32) + QByteArray(200, '\0'), TIcoBlockResult::ibInvalid, 0, 0, 0},
        {"truncated rows", InfoHeader(16, 16, 32) + QByteArray(100, '\0'), TIcoBlockResult::ibInvalid, 0, 0, 0},
        {"truncated palette", InfoHeader(16, 16, 8) + QByteArray(500, '\0'), TIcoBlockResult::ibInvalid, 0, 0, 0},
        {"compressed is no BMP and no PNG", rle, TIcoBlockResult::ibInvalid, 0, 0, 0},
        {"short header", QByteArray(20, '\x28'), TIcoBlockResult::ibInvalid, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDecoded d = Decode(SingleBlockFile(c.Block));
        ASSERT_EQ(d.Results.size(), 1u);
        EXPECT_EQ(d.Results[0].Status, c.Status);
        EXPECT_EQ(d.Results[0].Width, c.Width);
        EXPECT_EQ(d.Results[0].Height, c.Height);
        EXPECT_EQ(d.Results[0].BitCount, c.Bits);
        EXPECT_TRUE(d.Images[0].Bitmap.IsNull());
    }
}

TEST(IcoIOReading, PngBlocksTakeTheLargerOfHintAndOwnDepth)
{
    // An RGBA picture with soft alpha stays 32 bits whatever the directory says; an
    // RGB one takes the directory's depth when that is larger.
    TGPBitmap soft = test::RandomBitmap(8, 8, 9);
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(soft, png));
    // The hints include 0 for no hint and 2, a depth that is refused for BMP blocks. None of them
    // may lower the depth of the picture or make the reading fail.
    for (int hint : {0, 4, 8, 24, 32, 2}) {
        QBuffer buffer;
        buffer.setData(png);
        buffer.open(QIODevice::ReadOnly);
        TIcoImage image;
        const TIcoBlockResult r = TIcoIO::ReadImageBlock(buffer, hint, image);
        ASSERT_EQ(r.Status, TIcoBlockResult::ibOk);
        EXPECT_EQ(image.BitCount, bc32Bits);
        EXPECT_TRUE(image.Png);
        EXPECT_TRUE(test::SameArgb(image.Bitmap, soft));
    }
    // A PNG larger than the format allows is refused from its header alone.
    TGPBitmap huge(1100, 10);
    ASSERT_TRUE(TPngCodec::Encode(huge, png));
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    TIcoImage image;
    const TIcoBlockResult r = TIcoIO::ReadImageBlock(buffer, 32, image);
    EXPECT_EQ(r.Status, TIcoBlockResult::ibTooBig);
    // Both sides are reported although only the width is over the limit.
    EXPECT_EQ(r.Width, 1100);
    EXPECT_EQ(r.Height, 10);
}

TEST(IcoIOReading, PngBlockEndsAtIend)
{
    // Bytes after the PNG stream are not part of the block; a PNG without IEND is damaged.
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(test::RandomBitmap(4, 4, 1), png));
    QBuffer buffer;
    buffer.setData(png + QByteArray(100, 'x'));
    buffer.open(QIODevice::ReadOnly);
    TIcoImage image;
    EXPECT_EQ(TIcoIO::ReadImageBlock(buffer, 32, image).Status, TIcoBlockResult::ibOk);
    // The position must stop right behind the PNG, leaving the 100 extra bytes unread.
    EXPECT_EQ(buffer.pos(), png.size());
    QBuffer cut;
    // The IEND chunk is 12 bytes long: length, type and checksum of 4 bytes each, and no data.
    // Cutting 12 bytes therefore removes exactly that chunk and leaves the picture data whole.
    cut.setData(png.left(png.size() - 12));
    cut.open(QIODevice::ReadOnly);
    EXPECT_EQ(TIcoIO::ReadImageBlock(cut, 32, image).Status, TIcoBlockResult::ibInvalid);
}

TEST(IcoIOReading, HeaderAndDirectoryBounds)
{
    QByteArray file;
    PutLe16(file, 0);
    PutLe16(file, 1);
    PutLe16(file, 30000); // far more entries than the file holds
    // Room for three full entries and 5 bytes of a fourth. ReadDirectory returns just the complete
    // ones and doesn't trust the count of 30000, which ReadHeader accepts as it is.
    file.append(QByteArray(16 * 3 + 5, '\0'));
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    TIcoHeader header;
    ASSERT_TRUE(TIcoIO::ReadHeader(buffer, header));
    EXPECT_EQ(TIcoIO::ReadDirectory(buffer, header.Count).size(), 3u);

    // In turn: a first field that is not 0, a type 3 that is neither icon nor cursor, and a file
    // that ends after 2 bytes.
    for (const auto& bad :
         {QByteArray::fromHex("010001000100"), QByteArray::fromHex("000003000100"), QByteArray::fromHex("0000")}) {
        QBuffer b;
        b.setData(bad);
        b.open(QIODevice::ReadOnly);
        EXPECT_FALSE(TIcoIO::ReadHeader(b, header));
    }
    QBuffer negative;
    // The count is read as a signed 16-bit number, so ffff means -1. The 64 bytes behind it could
    // hold four entries, which shows that the empty directory comes from the count and not from a
    // lack of data.
    negative.setData(QByteArray::fromHex("00000100ffff") + QByteArray(64, '\0'));
    negative.open(QIODevice::ReadOnly);
    ASSERT_TRUE(TIcoIO::ReadHeader(negative, header));
    EXPECT_EQ(header.Count, -1);
    EXPECT_TRUE(TIcoIO::ReadDirectory(negative, header.Count).empty());
}

TEST(ImageSizeCalculator, SizesByDepth)
{
    struct TCase {
        int W, H, Bits;
        int64_t Plain, WithPalette;
    };
    // Rows are rounded up to 4 bytes and a palette adds 4 bytes per colour. For 33 x 1 at 1 bit,
    // 33 bits take 5 bytes, padded to 8, and two colours bring it to 16. For 5 x 2 at 8 bits, two
    // rows of 8 make 16, and 1024 of palette make 1040. A depth of 16 bits or a width of zero
    // gives 0.
    const TCase cases[] = {
        {3, 2, 1, 8, 16},   {33, 1, 1, 8, 16},  {3, 2, 4, 8, 72},   {9, 1, 4, 8, 72},   {5, 2, 8, 16, 1040},
        {3, 1, 24, 12, 12}, {5, 2, 24, 32, 32}, {3, 3, 32, 36, 36}, {16, 16, 16, 0, 0}, {0, 5, 8, 0, 0},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TImageSizeCalculator::BMPImageSize(c.W, c.H, c.Bits, false), c.Plain)
            << c.W << "x" << c.H << "x" << c.Bits;
        EXPECT_EQ(TImageSizeCalculator::BMPImageSize(c.W, c.H, c.Bits, true), c.WithPalette);
    }
    // The mask has one bit per pixel and the same row padding: 1 pixel still takes 4 bytes, times
    // 3 rows, and 33 pixels take 8 bytes, times 2 rows.
    EXPECT_EQ(TImageSizeCalculator::BMPMaskSize(1, 3), 12);
    EXPECT_EQ(TImageSizeCalculator::BMPMaskSize(33, 2), 16);
    TGPBitmap bitmap = test::RandomBitmap(20, 20, 4);
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(bitmap, png));
    // The calculated size must equal the length of a real encoding of the same bitmap, as the
    // directory test also expects of the written file.
    EXPECT_EQ(TImageSizeCalculator::PngImageSize(bitmap), png.size());
}

} // namespace velto
