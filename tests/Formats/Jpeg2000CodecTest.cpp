/*
 * Checks TJpeg2000Codec in both directions. For decoding, opj_compress turns a test bitmap into a
 * file whose bytes go to Decode; the result is compared with the source if the compression was
 * lossless, and with Pillow's reading otherwise. For encoding, the output of Encode is read back
 * by Decode and by Pillow. Damaged data and pictures with too many tiles must give a result that
 * tests false.
 */
#include "Formats/Jpeg2000Codec.h"
#include "PeerDecode.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace velto {

TEST(Jpeg2000Codec, LosslessFilesComeBackExactly)
{
    const QString folder = test::NewTempFolder();
    TGPBitmap opaque = test::RandomBitmap(33, 21, 5);
    // Alpha is forced to 255, so the exact comparison below also requires the opaque files to come
    // back fully opaque.
    for (int y = 0; y < opaque.GetHeight(); ++y)
        for (int x = 0; x < opaque.GetWidth(); ++x)
            opaque.ScanLine(y)[x] |= 0xFF000000u;
    const TGPBitmap withAlpha = test::RandomBitmap(33, 21, 6);
    const struct {
        const char* Name;
        const TGPBitmap* Source;
    } cases[] = {{"rgb.jp2", &opaque}, {"rgb.j2k", &opaque}, {"rgba.jp2", &withAlpha}, {"rgba.j2k", &withAlpha}};
    // The .jp2 names give files with the JP2 container, the .j2k names the bare codestream; Decode
    // gets only the bytes and has to accept both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString source = folder + "/source.png";
        const QString path = folder + "/" + c.Name;
        ASSERT_TRUE(test::SavePng(*c.Source, source));
        QByteArray ignored;
        // Without a -r option opj_compress is lossless. Three resolutions halve the small picture
        // twice, from 33 x 21 to 17 x 11 and 9 x 6.
        ASSERT_EQ(test::RunTool("opj_compress", {"-i", source, "-o", path, "-n", "3"}, &ignored), 0);
        const auto ours = TJpeg2000Codec::Decode(test::ReadAll(path));
        ASSERT_TRUE(ours);
        EXPECT_TRUE(test::SameArgb(*ours, *c.Source));
    }
}

TEST(Jpeg2000Codec, LossyAndGreyFilesDecodeLikePillow)
{
    const QString folder = test::NewTempFolder();
    const QString source = folder + "/source.png";
    const QString grey = folder + "/grey.png";
    ASSERT_TRUE(test::SavePng(test::SmoothPicture(64, 48, false), source));
    ASSERT_EQ(test::RunTool("convert", {source, "-colorspace", "Gray", grey}), 0);
    // grey.jp2 is compressed without loss but is still compared with Pillow, because its source
    // was made by ImageMagick and is not at hand as a bitmap. The -r values are compression
    // ratios, so 20 asks for about a twentieth of the raw size.
    const struct {
        const char* Name;
        QString Source;
        QStringList Options;
    } cases[] = {
        {"lossy.jp2", source, {"-r", "20"}},
        {"grey.jp2", grey, {}},
        {"grey-lossy.j2k", grey, {"-r", "10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = folder + "/" + c.Name;
        QByteArray ignored;
        ASSERT_EQ(test::RunTool("opj_compress", QStringList{"-i", c.Source, "-o", path} + c.Options, &ignored), 0);
        const auto ours = TJpeg2000Codec::Decode(test::ReadAll(path));
        const auto peer = test::PillowDecode(path);
        ASSERT_TRUE(ours);
        ASSERT_TRUE(peer);
        EXPECT_LE(test::MaxChannelDifference(*ours, *peer), 1);
    }
}

TEST(Jpeg2000Codec, BadInputFailsCleanly)
{
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(test::SavePng(test::RandomBitmap(20, 20, 1), folder + "/a.png"));
    QByteArray ignored;
    ASSERT_EQ(test::RunTool("opj_compress", {"-i", folder + "/a.png", "-o", folder + "/a.jp2", "-n", "3"}, &ignored),
              0);
    const QByteArray good = test::ReadAll(folder + "/a.jp2");
    // The whole file has to decode first; otherwise the failures below would say nothing about the
    // cuts.
    ASSERT_TRUE(TJpeg2000Codec::Decode(good));
    EXPECT_FALSE(TJpeg2000Codec::Decode({}));
    EXPECT_FALSE(TJpeg2000Codec::Decode(good.left(12)));
    // Even half a file is refused, with no partial picture returned. The casts give the list a
    // single element type, which the loop needs to deduce it; the failing length is printed.
    for (const qsizetype cut : {qsizetype(40), qsizetype(120), good.size() / 2})
        EXPECT_FALSE(TJpeg2000Codec::Decode(good.left(cut))) << cut;
}

TEST(Jpeg2000Codec, EncodedFilesAreLosslessJp2ThatPeersRead)
{
    const TGPBitmap picture = test::RandomBitmap(40, 24, 9);
    QByteArray jp2;
    ASSERT_TRUE(TJpeg2000Codec::Encode(picture, jp2));
    EXPECT_TRUE(TJpeg2000Codec::IsJp2(jp2));
    const auto ours = TJpeg2000Codec::Decode(jp2);
    ASSERT_TRUE(ours);
    // The exact match includes alpha, so Encode has to store it without loss.
    EXPECT_TRUE(test::SameArgb(*ours, picture));

    const QString path = test::NewTempFolder() + "/ours.jp2";
    ASSERT_TRUE(test::WriteAll(path, jp2));
    const auto pillow = test::PillowDecode(path);
    ASSERT_TRUE(pillow);
    EXPECT_EQ(test::MaxChannelDifference(*pillow, picture), 0);
    // An empty bitmap cannot be encoded, and the failure is reported through the return value.
    EXPECT_FALSE(TJpeg2000Codec::Encode(TGPBitmap(), jp2));
}

TEST(Jpeg2000Codec, TooManyTilesAreRefused)
{
    const QString folder = test::NewTempFolder();
    // 1040 is divisible by both 16 and 130, so there are no partial tiles at the edges. The two
    // files place the cap somewhere from 64 to 4224 tiles.
    ASSERT_TRUE(test::SavePng(test::SmoothPicture(1040, 1040, false), folder + "/a.png"));
    QByteArray ignored;
    // 65 x 65 tiles of 16 x 16 pixels: 4225, above the cap; 8 x 8 tiles of 130 pass.
    ASSERT_EQ(test::RunTool("opj_compress",
                            {"-i", folder + "/a.png", "-o", folder + "/many.j2k", "-t", "16,16", "-n", "1", "-r", "50"},
                            &ignored),
              0);
    ASSERT_EQ(
        test::RunTool("opj_compress",
                      {"-i", folder + "/a.png", "-o", folder + "/few.j2k", "-t", "130,130", "-n", "1", "-r", "50"},
                      &ignored),
        0);
    EXPECT_FALSE(TJpeg2000Codec::Decode(test::ReadAll(folder + "/many.j2k")));
    EXPECT_TRUE(TJpeg2000Codec::Decode(test::ReadAll(folder + "/few.j2k")));
}

} // namespace velto
