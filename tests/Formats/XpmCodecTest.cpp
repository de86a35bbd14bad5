/*
 * Checks the XPM decoder in three ways: on files ImageMagick writes, on a handwritten file with
 * awkward colour entries, and on malformed text. In the first two, ImageMagick decodes the same
 * file and the pixels must match exactly, so its command-line tools have to be present. The
 * malformed cases expect an empty result.
 */
#include "Formats/XpmCodec.h"
#include "PeerDecode.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace velto {

TEST(XpmCodec, ReadsImageMagicksFilesLikeImageMagick)
{
    const QString folder = test::NewTempFolder();
    // Many colours force codes of several characters; binary alpha becomes "None".
    TGPBitmap many = test::RandomBitmap(40, 30, 9);
    for (int y = 0; y < many.GetHeight(); ++y)
        for (int x = 0; x < many.GetWidth(); ++x) {
            uint32_t& p = many.ScanLine(y)[x];
            // XPM has no partial alpha, so pixels become either clear or opaque: (3, 4) sums to 7
            // and is cleared, (3, 5) keeps its colour. With 1200 pixels, far more colours can
            // remain than one printable character can tell apart.
            p = (x + y) % 7 == 0 ? 0u : (p | 0xFF000000u);
        }
    const struct {
        const char* Name;
        TGPBitmap Source;
    } cases[] = {{"many", many}, {"smooth", test::SmoothPicture(32, 24, false)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString source = folder + "/" + c.Name + ".png";
        const QString path = folder + "/" + c.Name + ".xpm";
        ASSERT_TRUE(test::SavePng(c.Source, source));
        ASSERT_EQ(test::RunTool("convert", {source, path}), 0);
        const auto ours = TXpmCodec::Decode(test::ReadAll(path));
        const auto peer = test::MagickDecode(path);
        ASSERT_TRUE(ours);
        ASSERT_TRUE(peer);
        EXPECT_EQ(test::MaxChannelDifference(*ours, *peer), 0);
    }
}

TEST(XpmCodec, NamesNoneAndLongCodes)
{
    const QString folder = test::NewTempFolder();
    const QString path = folder + "/names.xpm";
    // Four columns at two characters make rows of 8. The first code is two blanks, so entries
    // cannot be trimmed, and where several keys are given the colour is the one after c, not m or
    // s.
    const QByteArray text = "/* XPM */\n"
                            "static char *names[] = {\n"
                            "/* columns rows colors chars-per-pixel */\n"
                            "\"4 3 6 2 \",\n"
                            "\"  c None\",\n"
                            "\"..\tc #F0A\",\n"
                            "\"XX m white c light goldenrod yellow\",\n"
                            "\"oO c gray50\",\n"
                            "\"@# c #123456789ABC\",\n"
                            "\"z. s border c DarkSlateGray\",\n"
                            "/* pixels */\n"
                            "\"  ..XXoO\",\n"
                            "\"@#z.  ..\",\n"
                            "\"XXXXXXXX\"\n"
                            "};\n";
    ASSERT_TRUE(test::WriteAll(path, text));
    const auto ours = TXpmCodec::Decode(text);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->GetPixel(0, 0), 0u);
    // Each short digit is doubled: F, 0, A gives FF, 00, AA.
    EXPECT_EQ(ours->GetPixel(1, 0), 0xFFFF00AAu);
    EXPECT_EQ(ours->GetPixel(2, 0), 0xFFFAFAD2u);
    EXPECT_EQ(ours->GetPixel(3, 0), 0xFF7F7F7Fu);
    // Twelve digits are four per channel, and the high byte of each is kept: 1234, 5678, 9ABC give
    // 12, 56, 9A.
    EXPECT_EQ(ours->GetPixel(0, 1), 0xFF12569Au);
    const auto peer = test::MagickDecode(path);
    ASSERT_TRUE(peer);
    EXPECT_EQ(test::MaxChannelDifference(*ours, *peer), 0);
}

TEST(XpmCodec, BadInputFailsCleanly)
{
    const QByteArray head = "/* XPM */\nstatic char *x[] = {\n";
    // The last entry is complete but lacks the leading XPM comment, and is refused for that.
    const QByteArray cases[] = {
        head + "\"2 1 1 1\", \". c red\", \"..\"",            // unterminated array is fine, but
        head + "\"2 1 1 1\", \". c red\", \".\"};",           // a short row
        head + "\"2 1 1 1\", \". c nosuchcolour\", \"..\"};", // an unknown colour
        head + "\"2 1 1 1\", \". c red\", \".x\"};",          // an unknown code
        head + "\"99999 99999 1 1\", \". c red\"};",          // beyond the import cap
        head + "\"2 1 1 9\", \". c red\"};",                  // codes too long
        head + "\"2 2 1 1\", \". c red\", \"..\"};",          // a row missing
        head + "\"2 1 1 1\", \". c red\", \"..",              // unterminated string
        head + "/* \"2 1 1 1\"",                              // unterminated comment
        "static char *x[] = {\"1 1 1 1\", \". c red\", \".\"};",
    };
    // The missing closing brace is tolerated, which also shows that head itself is valid and not
    // the cause of the failures below.
    EXPECT_TRUE(TXpmCodec::Decode(cases[0]));
    for (size_t i = 1; i < std::size(cases); ++i)
        EXPECT_FALSE(TXpmCodec::Decode(cases[i])) << i;
}

} // namespace velto
