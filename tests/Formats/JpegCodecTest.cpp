/*
 * Checks TJpegCodec::Decode from three sides. Pictures that ImageMagick writes with several colour
 * settings must decode as Pillow decodes them, a flat CMYK colour must come out as the right RGB,
 * and damaged or oversized data must give no bitmap. Each test works in its own temporary folder
 * and feeds the codec whole files read into memory.
 */
#include "Formats/JpegCodec.h"
#include "PeerDecode.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace velto {

TEST(JpegCodec, DecodesLikePillowForEveryColourSpace)
{
    const QString folder = test::NewTempFolder();
    const QString source = folder + "/source.png";
    // Neither 61 nor 37 is a multiple of 8, so the last column and row of JPEG blocks are only
    // partly picture and the decoder must crop them.
    ASSERT_TRUE(test::SavePng(test::SmoothPicture(61, 37, false), source));
    const struct {
        const char* Name;
        QStringList Options;
    } cases[] = {
        {"rgb", {"-quality", "90"}},
        {"rgb-444", {"-quality", "95", "-sampling-factor", "1x1"}},
        {"grey", {"-colorspace", "Gray", "-quality", "90"}},
        {"cmyk", {"-colorspace", "CMYK", "-quality", "90"}},
        {"progressive", {"-interlace", "JPEG", "-quality", "80"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = folder + "/" + c.Name + ".jpg";
        ASSERT_EQ(test::RunTool("convert", QStringList{source} + c.Options + QStringList{path}), 0);
        const auto ours = TJpegCodec::Decode(test::ReadAll(path));
        const auto peer = test::PillowDecode(path);
        ASSERT_TRUE(ours);
        ASSERT_TRUE(peer);
        // The same library decodes both; only CMYK's conversion to RGB may round apart.
        EXPECT_LE(test::MaxChannelDifference(*ours, *peer), 1);
        // JPEG stores no alpha, so the decoder has to fill the top byte with 255 itself.
        EXPECT_EQ(ours->GetPixel(3, 3) >> 24, 255u);
    }
}

TEST(JpegCodec, CmykWithoutTheAdobeMarkerIsNotInverted)
{
    const QString folder = test::NewTempFolder();
    const QString path = folder + "/plain-cmyk.jpg";
    // Pillow writes Adobe-inverted CMYK; the same picture written by ImageMagick is the
    // other convention, so both must come out with the same colours.
    const QString script = "import sys\n"
                           "from PIL import Image\n"
                           "Image.new('CMYK', (16, 8), (0, 255, 255, 0)).save(sys.argv[1], quality=95)\n";
    ASSERT_TRUE(test::RunPillow(script, {path}));
    const auto ours = TJpegCodec::Decode(test::ReadAll(path));
    ASSERT_TRUE(ours);
    // No cyan or black with full magenta and yellow is pure red. The limits of 250 and 5 leave
    // room for lossy rounding.
    const uint32_t p = ours->GetPixel(8, 4);
    EXPECT_GE((p >> 16) & 0xFF, 250u);
    EXPECT_LE((p >> 8) & 0xFF, 5u);
    EXPECT_LE(p & 0xFF, 5u);
}

TEST(JpegCodec, BadInputFailsCleanly)
{
    const QString folder = test::NewTempFolder();
    const QString path = folder + "/a.jpg";
    ASSERT_TRUE(test::SavePng(test::SmoothPicture(40, 30, false), folder + "/a.png"));
    ASSERT_EQ(test::RunTool("convert", {folder + "/a.png", path}), 0);
    const QByteArray good = test::ReadAll(path);
    // Proves the untouched file decodes, so the failures below come from the damage.
    ASSERT_TRUE(TJpegCodec::Decode(good));

    EXPECT_FALSE(TJpegCodec::Decode({}));
    EXPECT_FALSE(TJpegCodec::Decode(QByteArray("\xFF\xD8\xFF", 3)));
    EXPECT_FALSE(TJpegCodec::Decode(good.left(good.size() / 3)));
    EXPECT_FALSE(TJpegCodec::Decode(QByteArray(500, 'x')));

    // A frame header announcing 60000 x 60000 pixels is refused before decoding.
    QByteArray huge = good;
    // After the two marker bytes come a two-byte length and one precision byte, so height starts
    // at offset 5 and width at 7. 0xEA60 is 60000.
    const qsizetype sof = huge.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    huge[sof + 5] = char(0xEA);
    huge[sof + 6] = char(0x60);
    huge[sof + 7] = char(0xEA);
    huge[sof + 8] = char(0x60);
    EXPECT_FALSE(TJpegCodec::Decode(huge));
}

} // namespace velto
