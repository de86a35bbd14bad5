/*
 * Checks the colour table of a frame: its size at each depth, the built-in tables, the searches,
 * and the calls that change a colour or collect colours from a bitmap. Expected tables are written
 * as hex text and turned into opaque ARGB values for comparison. Two kinds of equality run through
 * the tests: some calls compare all 32 bits, others ignore alpha. Fills and changes work on the
 * entries that exist and do not enlarge the table, so a palette must be resized first.
 */
#include "Model/VTPalette.h"

#include "Platform/GPBitmap.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace velto {

namespace {

// A new palette has no entries, and fills would do nothing to it; sizing it comes first.
TVTPalette Sized(TBitCount bits)
{
    TVTPalette pal;
    pal.Resize(bits);
    return pal;
}

// Rows of the Windows 256-colour table as the design lists them (RRGGBB).
const char* const Win256Rows[16] = {
    "000000 2F0800 500E00 701400 901A00 B02000 CF2600 F02C00 FF3D11 FF5731 FF7151 FF8B71 FFA591 FFBFB1 FFDAD1 FFFFFF",
    "000000 2F1A00 502D00 703F00 905100 B06300 CF7600 F08800 FF9811 FFA631 FFB351 FFC171 FFCF91 FFDDB1 FFEBD1 FFFFFF",
    "000000 2F2C00 504B00 706800 908600 B0A500 CFC300 F0E100 FFEF11 FFF131 FFF351 FFF571 FFF791 FFF9B1 FFFBD1 FFFFFF",
    "000000 212F00 375000 4C7000 639000 79B000 8FCF00 A6F000 B4FF11 BEFF31 C8FF51 D3FF71 DCFF91 E5FFB1 F0FFD1 FFFFFF",
    "000000 0E2F00 185000 227000 2C9000 36B000 40CF00 4AF000 5BFF11 71FF31 87FF51 9DFF71 B2FF91 C9FFB1 DFFFD1 FFFFFF",
    "000000 002F02 005004 007006 009008 00B00A 00CF0B 00F00E 12FF20 31FF3D 51FF5B 71FF79 91FF98 B1FFB5 D1FFD4 FFFFFF",
    "000000 002F14 005022 007030 00903D 00B04C 00CF59 00F067 11FF78 31FF8A 51FF9C 71FFAE 91FFC0 B1FFD2 D1FFE4 FFFFFF",
    "000000 002F26 005040 00705A 009074 00B08E 00CFA9 00F0C2 11FFD1 31FFD8 51FFDE 71FFE3 91FFE9 B1FFEF D1FFF6 FFFFFF",
    "000000 00262F 004150 005B70 007490 008EB0 00A9CF 00C3F0 11D2FF 31D8FF 51DDFF 71E4FF 91EAFF B1F0FF D1F6FF FFFFFF",
    "000000 00142F 002250 003070 003E90 004DB0 005BCF 0069F0 1179FF 318AFF 519DFF 71AFFF 91C1FF B1D2FF D1E5FF FFFFFF",
    "000000 00032F 000450 000670 000990 000AB0 000CCF 000EF0 1220FF 313EFF 515CFF 717AFF 9197FF B1B6FF D1D4FF FFFFFF",
    "000000 0E002F 170050 210070 2B0090 3600B0 4000CF 4900F0 5A11FF 7031FF 8651FF 9C71FF B291FF C8B1FF DFD1FF FFFFFF",
    "000000 20002F 360050 4C0070 620090 7800B0 8E00CF A400F0 B311FF BE31FF C751FF D171FF DC91FF E5B1FF F0D1FF FFFFFF",
    "000000 2F002C 50004B 700069 900087 B000A5 CF00C4 F000E1 FF11F0 FF31F2 FF51F4 FF71F6 FF91F7 FFB1F9 FFD1FB FFFFFF",
    "000000 2F001B 50002D 70003F 900052 B00063 CF0076 F00088 FF1199 FF31A6 FF51B4 FF71C2 FF91CF FFB1DC FFD1EB FFFFFF",
    "000000 2F0008 50000E 700015 90001B B00021 CF0026 F0002C FF113E FF3158 FF5171 FF718C FF91A6 FFB1BF FFD1DA FFFFFF",
};

// Reads each word as hex and adds full alpha, so "2F0800" becomes 0xFF2F0800. Empty parts are
// skipped, so a doubled space does not add a black entry. A word that is not hex would read as 0
// and show up as black.
std::vector<uint32_t> Parse(const QString& text)
{
    std::vector<uint32_t> out;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
        out.push_back(0xFF000000u | word.toUInt(nullptr, 16));
    return out;
}

// The count must not exceed the size of the palette, since the end iterator is not checked.
std::vector<uint32_t> Entries(const TVTPalette& pal, int count)
{
    return std::vector<uint32_t>(pal.Entries().begin(), pal.Entries().begin() + count);
}

} // namespace

TEST(VTPalette, ResizeFollowsTheDepth)
{
    TVTPalette pal;
    EXPECT_EQ(pal.Count(), 0);
    // Depths up to 8 bits have two to the power of the depth entries; 24 and 32 bits store colours
    // directly and have none.
    const std::pair<TBitCount, int> sizes[] = {
        {bc1Bit, 2}, {bc4Bits, 16}, {bc8Bits, 256}, {bc24Bits, 0}, {bc32Bits, 0}};
    for (auto [bits, count] : sizes) {
        pal.Resize(bits);
        EXPECT_EQ(pal.Count(), count) << int(bits);
    }
    pal.Resize(bc4Bits);
    pal.SetPalette(3, 0xFF123456u);
    // Growing from 16 to 256 keeps the first 16 entries and sets the new ones to 0, which is
    // transparent and not opaque black.
    pal.Resize(bc8Bits);
    EXPECT_EQ(pal.GetPalette(3), 0xFF123456u) << "kept entries keep their values";
    EXPECT_EQ(pal.GetPalette(200), 0u);
    pal.Resize(TBitCount(16));
    EXPECT_EQ(pal.Count(), 256) << "an unknown depth changes nothing";
    // Passing through a depth without a palette drops all entries, so nothing comes back when the
    // table grows again.
    pal.Resize(bc24Bits);
    pal.Resize(bc8Bits);
    EXPECT_EQ(pal.GetPalette(3), 0u) << "the earlier entries are gone";
}

TEST(VTPalette, BuiltInTablesEqualTheDesign)
{
    TVTPalette pal = Sized(bc8Bits);
    pal.FillWin256();
    // Sixteen rows of sixteen cover all 256 entries; comparing by row makes a failure name the
    // line of the table above.
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(std::vector<uint32_t>(pal.Entries().begin() + 16 * row, pal.Entries().begin() + 16 * row + 16),
                  Parse(Win256Rows[row]))
            << "row " << row;

    pal.FillWin16();
    EXPECT_EQ(Entries(pal, 16), Parse("000000 800000 008000 808000 000080 800080 008080 808080 C0C0C0 FF0000 00FF00 "
                                      "FFFF00 0000FF FF00FF 00FFFF FFFFFF"));
    // Entry 16 is the first that the 16-colour fill does not reach, so it still holds the start of
    // the second row of the 256-colour table.
    EXPECT_EQ(pal.GetPalette(16), Parse(Win256Rows[1])[0]) << "a larger palette keeps its further entries";
    pal.FillWin2();
    EXPECT_EQ(Entries(pal, 2), Parse("000000 FFFFFF"));

    pal.FillMac2();
    // The Mac tables run from white to black, the reverse of the two Windows colours.
    EXPECT_EQ(Entries(pal, 2), Parse("FFFFFF 000000"));
    pal.FillMac16();
    EXPECT_EQ(Entries(pal, 16), Parse("FFFFFF FCF305 FF6402 DD0806 F20884 4600A5 0000D4 02ABEA 1FB714 006411 562C05 "
                                      "90713A C0C0C0 808080 404040 000000"));

    pal.FillMac256();
    const int levels[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
    // The first 215 entries count down a 6x6x6 cube with blue changing fastest: index = 36 * red +
    // 6 * green + blue. For 214 that gives steps 5, 5 and 4, so 0x000033. The cube's last colour,
    // black, would be entry 215, but it stands at 255 instead.
    for (int i = 0; i < 215; ++i)
        EXPECT_EQ(pal.GetPalette(i),
                  0xFF000000u | uint32_t(levels[i / 36]) << 16 | uint32_t(levels[i / 6 % 6]) << 8 | levels[i % 6])
            << i;
    EXPECT_EQ(pal.GetPalette(0), 0xFFFFFFFFu);
    EXPECT_EQ(pal.GetPalette(1), 0xFFFFFFCCu);
    EXPECT_EQ(pal.GetPalette(214), 0xFF000033u);
    // These ten levels are the multiples of 0x11 that the cube lacks. They fill four runs of ten:
    // red from 215, green from 225, blue from 235 and grey from 245.
    const auto ramp = Parse("EE DD BB AA 88 77 55 44 22 11");
    for (int i = 0; i < 10; ++i) {
        // Parsing added full alpha, so only the low byte is the level. Multiplying it by 0x010101
        // repeats it in all three channels for grey.
        const uint32_t level = ramp[size_t(i)] & 0xFF;
        EXPECT_EQ(pal.GetPalette(215 + i), 0xFF000000u | level << 16);
        EXPECT_EQ(pal.GetPalette(225 + i), 0xFF000000u | level << 8);
        EXPECT_EQ(pal.GetPalette(235 + i), 0xFF000000u | level);
        EXPECT_EQ(pal.GetPalette(245 + i), 0xFF000000u | level * 0x010101u);
    }
    EXPECT_EQ(pal.GetPalette(255), 0xFF000000u);
}

TEST(VTPalette, FillOnlyWhenLargeEnough)
{
    TVTPalette pal = Sized(bc1Bit);
    pal.SetPalette(0, 0x11111111u);
    pal.SetPalette(1, 0x22222222u);
    // Two entries are too few for either table. Neither fill writes a part of it; both leave the
    // palette as it was.
    pal.FillWin16();
    pal.FillMac256();
    EXPECT_EQ(pal.GetPalette(0), 0x11111111u);
    EXPECT_EQ(pal.GetPalette(1), 0x22222222u);
    TVTPalette empty;
    empty.FillWin2();
    EXPECT_EQ(empty.Count(), 0);
}

TEST(VTPalette, LookUps)
{
    TVTPalette pal = Sized(bc1Bit);
    pal.FillWin2();
    // The index search compares alpha too, so transparent black does not find the opaque black at
    // 0.
    EXPECT_EQ(pal.GetPaletteIndex(0x00000000u), -1);
    EXPECT_EQ(pal.GetPaletteIndex(0xFFFFFFFFu), 1);
    EXPECT_EQ(TVTPalette().GetPaletteIndex(0), -1);
    // The distance is the sum of the channel differences: 3 * 127 = 381 to white and 3 * 128 = 384
    // to black. One step darker, the two sums change places.
    EXPECT_EQ(pal.GetClosestColor(0xFF808080u), 0xFFFFFFFFu); // 381 against 384
    EXPECT_EQ(pal.GetClosestColor(0xFF7F7F7Fu), 0xFF000000u);
    EXPECT_EQ(pal.GetClosestColor(0x00FFFFFFu), 0xFFFFFFFFu) << "alpha is not compared";

    TVTPalette ties = Sized(bc4Bits);
    ties.SetPalette(0, 0xFF000010u);
    ties.SetPalette(1, 0xFF100000u); // both 16 away from 000000... and entry 2 exact
    for (int i = 2; i < 16; ++i)
        ties.SetPalette(i, 0xFFFFFFFFu);
    EXPECT_EQ(ties.GetClosestColor(0xFF000000u), 0xFF000010u) << "the first of equals wins";
    // Entry 5 matches exactly once alpha is left out, and it is returned with its own alpha of
    // 0x80.
    ties.SetPalette(5, 0x80000000u);
    EXPECT_EQ(ties.GetClosestColor(0xFF000000u), 0x80000000u);

    // The index is exclusive and alpha is ignored: the colour stands at entry 1, so it is found
    // before 2 but not before 1.
    EXPECT_TRUE(ties.IsColorPresentBeforeIndex(0x00100000u, 2));
    EXPECT_FALSE(ties.IsColorPresentBeforeIndex(0xFF100000u, 1));
    // Entry 5 is the match here; the limit of 1000 is cut to the 16 entries.
    EXPECT_TRUE(ties.IsColorPresentBeforeIndex(0xFF000000u, 1000)) << "never beyond the last entry";
    EXPECT_FALSE(ties.IsColorPresentBeforeIndex(0xFF123456u, 1000));

    TVTPalette copy;
    EXPECT_TRUE(copy.IsEqual(TVTPalette()));
    copy.Copy(ties);
    EXPECT_TRUE(copy.IsEqual(ties));
    // Only the alpha of the last entry differs, and that is enough for the palettes to count as
    // unequal.
    copy.SetPalette(15, 0xFEFFFFFFu);
    EXPECT_FALSE(copy.IsEqual(ties));
    // Palettes of 2 and 16 entries are unequal.
    EXPECT_FALSE(pal.IsEqual(ties));
}

TEST(VTPalette, ChangeColorFollowsTheEntryOnlyWhenUnique)
{
    TVTPalette pal = Sized(bc4Bits);
    pal.FillWin16();
    TGPBitmap bitmap(3, 1);
    bitmap.SetPixel(0, 0, 0xFF800000u);
    bitmap.SetPixel(1, 0, 0x7F800000u);
    bitmap.SetPixel(2, 0, 0xFF008000u);
    // The old colour stands in the palette once, so pixels that use it can be moved along with the
    // entry. The second pixel has the same RGB but alpha 0x7F and stays.
    pal.ChangeColor(1, 0xFF123456u, bitmap);
    EXPECT_EQ(pal.GetPalette(1), 0xFF123456u);
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFF123456u);
    EXPECT_EQ(bitmap.GetPixel(1, 0), 0x7F800000u) << "exact match only";

    pal.SetPalette(7, 0xFF008000u); // green now stands at 2 and 7
    // With green at two entries, a green pixel could belong to either, so only the entry changes
    // and the bitmap is left alone.
    pal.ChangeColor(2, 0xFFABCDEFu, bitmap);
    EXPECT_EQ(pal.GetPalette(2), 0xFFABCDEFu);
    EXPECT_EQ(bitmap.GetPixel(2, 0), 0xFF008000u);

    const TVTPalette before = pal;
    // The first index past the end and a negative one both leave the palette unchanged.
    pal.ChangeColor(16, 0xFF000000u, bitmap);
    pal.ChangeColor(-1, 0xFF000000u, bitmap);
    EXPECT_TRUE(pal.IsEqual(before));
}

TEST(VTPalette, PaletteFromImage)
{
    TVTPalette pal = Sized(bc8Bits);
    pal.FillWin256();
    const TVTPalette win = pal;

    TGPBitmap clear(4, 4);
    // The colour is red but the alpha is 0, so no pixel counts.
    clear.Fill(0x00FF0000u);
    pal.GetPaletteFromImage(clear);
    EXPECT_TRUE(pal.IsEqual(win)) << "transparent pixels give nothing";
    pal.GetPaletteFromImage(TGPBitmap());
    EXPECT_TRUE(pal.IsEqual(win));

    // 300 distinct colours, every pixel visible; each colour appears twice in a row.
    TGPBitmap many(20, 30);
    // The alpha runs through 1 to 255 and never reaches 0. The largest colour number is 299, and
    // 299 * 0x000301 is 0x03822B, so the product stays clear of the alpha byte.
    for (int i = 0; i < 600; ++i)
        many.SetPixel(i % 20, i / 20, (uint32_t(1 + i % 255) << 24) | uint32_t(i / 2) * 0x000301u);
    pal.GetPaletteFromImage(many);
    // The first 256 colours in reading order are taken and the other 44 are left out. Entries come
    // out opaque whatever alpha the pixel had.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(pal.GetPalette(i), 0xFF000000u | uint32_t(i) * 0x000301u) << i;

    // Fewer colours than entries: the rest keep their values; colour equality ignores alpha.
    TVTPalette small = Sized(bc4Bits);
    small.FillWin16();
    TGPBitmap few(3, 2);
    // The first two pixels share one colour and give a single entry, the third is transparent and
    // gives none, and the fourth fills entry 1. From entry 2 on the Windows colours remain.
    few.SetPixel(0, 0, 0x10ABCDEFu);
    few.SetPixel(1, 0, 0xFFABCDEFu);
    few.SetPixel(2, 0, 0x00111111u);
    few.SetPixel(0, 1, 0x80222222u);
    small.GetPaletteFromImage(few);
    EXPECT_EQ(small.GetPalette(0), 0xFFABCDEFu);
    EXPECT_EQ(small.GetPalette(1), 0xFF222222u);
    EXPECT_EQ(small.GetPalette(2), 0xFF008000u);
    EXPECT_EQ(small.GetPalette(15), 0xFFFFFFFFu);

    TVTPalette none;
    // An empty palette stays empty: collecting colours does not size it.
    none.GetPaletteFromImage(few);
    EXPECT_EQ(none.Count(), 0);
}

} // namespace velto
