/*
 * Compares TTiffCodec::Decode with Pillow or with the original pixels, over files in both byte
 * orders, in strips and tiles, and with several compressions and pixel types. Since these files
 * are stored without loss, results must match exactly. The remaining tests fix that orientation is
 * ignored, that alpha is returned as stored, and that truncated data gives no bitmap.
 */
#include "Formats/TiffCodec.h"
#include "PeerDecode.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace velto {

namespace {

// Sets every alpha to 255, so that a file written without an alpha channel can still match the
// bitmap exactly.
TGPBitmap Opaque(TGPBitmap bitmap)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            bitmap.ScanLine(y)[x] |= 0xFF000000u;
    return bitmap;
}

} // namespace

TEST(TiffCodec, DecodesLikePillowInBothByteOrders)
{
    const QString folder = test::NewTempFolder();
    const QString rgba = folder + "/rgba.png";
    const QString rgb = folder + "/rgb.png";
    // Random pixels make any misplaced row, tile or channel visible, which a smooth picture could
    // hide. At 23 x 17, tiles of 16 x 16 form a 2 x 2 grid whose right tiles are used for 7
    // columns and whose bottom tiles for a single row.
    ASSERT_TRUE(test::SavePng(test::RandomBitmap(23, 17, 7), rgba));
    ASSERT_TRUE(test::SavePng(Opaque(test::RandomBitmap(23, 17, 8)), rgb));
    const struct {
        const char* Name;
        QString Source;
        QStringList Options;
        int Tolerance;
    } cases[] = {
        {"rgb-lsb", rgb, {"-endian", "LSB", "-alpha", "off"}, 0},
        {"rgb-msb", rgb, {"-endian", "MSB", "-alpha", "off"}, 0},
        {"rgba-lsb", rgba, {"-endian", "LSB"}, 0},
        {"rgba-msb", rgba, {"-endian", "MSB"}, 0},
        {"rgba-lzw", rgba, {"-compress", "LZW"}, 0},
        {"grey", rgb, {"-colorspace", "Gray"}, 0},
        {"rgb-zip-tiled", rgb, {"-alpha", "off", "-compress", "Zip", "-define", "tiff:tile-geometry=16x16"}, 0},
        {"palette", rgb, {"-colors", "16", "-type", "Palette"}, 0},
        {"bilevel", rgb, {"-monochrome"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = folder + "/" + c.Name + ".tif";
        ASSERT_EQ(test::RunTool("convert", QStringList{c.Source} + c.Options + QStringList{path}), 0);
        const auto ours = TTiffCodec::Decode(test::ReadAll(path));
        const auto peer = test::PillowDecode(path);
        ASSERT_TRUE(ours);
        ASSERT_TRUE(peer);
        EXPECT_LE(test::MaxChannelDifference(*ours, *peer), c.Tolerance);
    }
}

// Setting the orientation writes a tag and leaves the stored pixels alone, so decoding must return
// the original bitmap. Strips and tiles are both tried. LeftTop swaps the axes, so applying it
// would even change the size from 23 x 17 to 17 x 23.
TEST(TiffCodec, TheOrientationTagIsNotAppliedOnEitherRoad)
{
    const QString folder = test::NewTempFolder();
    const QString source = folder + "/source.png";
    const TGPBitmap original = Opaque(test::RandomBitmap(23, 17, 2));
    ASSERT_TRUE(test::SavePng(original, source));
    const QStringList variants[] = {{"-orient", "BottomRight"},
                                    {"-orient", "BottomRight", "-define", "tiff:tile-geometry=16x16"},
                                    {"-orient", "LeftTop", "-compress", "Zip", "-define", "tiff:tile-geometry=16x16"}};
    for (const QStringList& options : variants) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const QString path = folder + "/oriented.tif";
        ASSERT_EQ(test::RunTool("convert", QStringList{source, "-alpha", "off"} + options + QStringList{path}), 0);
        const auto ours = TTiffCodec::Decode(test::ReadAll(path));
        ASSERT_TRUE(ours);
        EXPECT_TRUE(test::SameArgb(*ours, original));
    }
}

// Exact equality with random pixels shows that colours are neither multiplied nor divided by alpha
// on the way in.
TEST(TiffCodec, PillowWrittenAlphaComesBackAsStored)
{
    const QString folder = test::NewTempFolder();
    const QString source = folder + "/source.png";
    const TGPBitmap original = test::RandomBitmap(19, 11, 3);
    ASSERT_TRUE(test::SavePng(original, source));
    const QString path = folder + "/pillow.tif";
    const QString script = "import sys\n"
                           "from PIL import Image\n"
                           "Image.open(sys.argv[1]).save(sys.argv[2])\n";
    ASSERT_TRUE(test::RunPillow(script, {source, path}));
    const auto ours = TTiffCodec::Decode(test::ReadAll(path));
    ASSERT_TRUE(ours);
    EXPECT_TRUE(test::SameArgb(*ours, original));
}

TEST(TiffCodec, BadInputFailsCleanly)
{
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(test::SavePng(test::RandomBitmap(20, 20, 1), folder + "/a.png"));
    ASSERT_EQ(test::RunTool("convert", {folder + "/a.png", "-compress", "LZW", folder + "/a.tif"}), 0);
    const QByteArray good = test::ReadAll(folder + "/a.tif");
    // Confirms that the complete file is readable, so the cuts below are what makes it fail.
    ASSERT_TRUE(TTiffCodec::Decode(good));
    EXPECT_FALSE(TTiffCodec::Decode({}));
    // Only the byte order mark and the magic number, without the offset of the first directory.
    EXPECT_FALSE(TTiffCodec::Decode(QByteArray("II*\0", 4)));
    // Eight bytes are just the TIFF header, whose directory offset then points past the end. The
    // longer cuts end inside the file's contents.
    for (const qsizetype cut : {qsizetype(8), qsizetype(60), good.size() / 2})
        EXPECT_FALSE(TTiffCodec::Decode(good.left(cut))) << cut;
}

} // namespace velto
