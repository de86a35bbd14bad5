/*
 * Tests the reading and writing of RIFF PAL, ACT and ACO palettes through memory buffers, then
 * whole files through TPalette. Sample makes a palette with predictable colours and names, Save
 * and Load pass it through one of the format classes, and Words spells out ACO data by hand. Byte
 * offsets are checked as well as round trips, because a reader and a writer with the same mistake
 * would still agree with each other.
 */
#include "Formats/PaletteIO.h"
#include "Services/Core/DialogService.h"
#include "Support/TestSupport.h"

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Colour i is i times 0x010305, so the three channels differ and a swapped order would show:
// colour 2 is 0x02060A. The mask keeps larger products out of the alpha byte. The accented letter
// in each name tests text beyond ASCII.
TPalette Sample(uint32_t count)
{
    TPalette palette;
    palette.SetColorNumber(count);
    for (uint32_t i = 0; i < count; ++i) {
        palette.SetColor(i, 0xFF000000u | (i * 0x010305u & 0xFFFFFFu));
        palette.SetColorName(i, QString("Colour %1 \u00e9").arg(i));
    }
    return palette;
}

QByteArray Save(TPaletteIO& io, const TPalette& palette)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(io.SaveToStream(palette, buffer));
    return buffer.data();
}

// Takes the bytes by value because QBuffer needs a modifiable array that lives as long as the
// buffer.
bool Load(TPaletteIO& io, QByteArray bytes, TPalette& palette)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return io.LoadFromStream(buffer, palette);
}

// Writes each word with its high byte first, the order ACO files use.
QByteArray Words(std::initializer_list<uint16_t> words)
{
    QByteArray out;
    for (uint16_t w : words) {
        out.append(char(w >> 8));
        out.append(char(w & 0xFF));
    }
    return out;
}

} // namespace

TEST(PaletteIO, PalLayoutAndRoundTrip)
{
    TPalIO io(false);
    const TPalette palette = Sample(3);
    const QByteArray bytes = Save(io, palette);
    // A 24-byte header and four bytes for each of three colours. The RIFF length leaves out its
    // own first 8 bytes (36 - 8 = 28), and the data length counts version, count and colours (4 +
    // 12 = 16).
    ASSERT_EQ(bytes.size(), 24 + 12);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(uint8_t(bytes[4]), 16 + 12);
    EXPECT_EQ(bytes.mid(8, 8), "PAL data");
    EXPECT_EQ(uint8_t(bytes[16]), 4 + 12);
    // Version 0x0300 and the colour count are little-endian, unlike the words of an ACO file.
    EXPECT_EQ(uint8_t(bytes[20]), 0x00);
    EXPECT_EQ(uint8_t(bytes[21]), 0x03);
    EXPECT_EQ(uint8_t(bytes[22]), 3);
    EXPECT_EQ(uint8_t(bytes[24 + 4 * 2 + 3]), 0); // flags

    TPalette loaded;
    ASSERT_TRUE(Load(io, bytes, loaded));
    ASSERT_EQ(loaded.ColorNumber(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(loaded.GetColor(i), palette.GetColor(i));

    TPalette empty;
    // An empty palette is valid: it saves as the bare header and loads back with no colours.
    const QByteArray none = Save(io, TPalette());
    EXPECT_EQ(none.size(), 24);
    EXPECT_TRUE(Load(io, none, empty));
    EXPECT_EQ(empty.ColorNumber(), 0u);
}

TEST(PaletteIO, ActIsAlways768BytesPaddedWithWhite)
{
    TActIO io(false);
    const QByteArray bytes = Save(io, Sample(16));
    ASSERT_EQ(bytes.size(), 768);
    // Sixteen colours fill bytes 0 to 47, so byte 48 is the first of the padding.
    EXPECT_EQ(uint8_t(bytes[16 * 3]), 255);
    EXPECT_EQ(uint8_t(bytes[767]), 255);
    TPalette loaded;
    ASSERT_TRUE(Load(io, bytes, loaded));
    // The format as written here doesn't record how many colours were real, so the padding comes
    // back as white entries.
    EXPECT_EQ(loaded.ColorNumber(), 256u);
    EXPECT_EQ(loaded.GetColor(5), Sample(16).GetColor(5));
    EXPECT_EQ(loaded.GetColor(200), 0xFFFFFFFFu);
    // Extra bytes after the 768 are accepted, but a file one byte short is not.
    EXPECT_TRUE(Load(io, bytes + QByteArray(4, '\x7f'), loaded));
    EXPECT_FALSE(Load(io, bytes.left(767), loaded));
}

TEST(PaletteIO, AcoRoundTripKeepsNames)
{
    TAcoIO io(false);
    const TPalette palette = Sample(4);
    TPalette loaded;
    ASSERT_TRUE(Load(io, Save(io, palette), loaded));
    ASSERT_EQ(loaded.ColorNumber(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded.GetColor(i), palette.GetColor(i));
        EXPECT_EQ(loaded.GetColorName(i), palette.GetColorName(i));
    }
    // An empty name is word 0, word 1, no characters, word 0.
    TPalette unnamed;
    unnamed.SetColorNumber(1);
    const QByteArray bytes = Save(io, unnamed);
    EXPECT_EQ(bytes.right(6), Words({0, 1, 0}));
}

TEST(PaletteIO, AcoColourSpaces)
{
    struct Case {
        uint16_t Space, W, X, Y, Z;
        uint32_t Expected;
    };
    // RGB words keep their high byte, so 0x8000 becomes 0x80. Grey and CMYK run the other way from
    // RGB: a grey of 0 is white, and 65535 in a CMYK word means no ink. A colour space the reader
    // doesn't know gives opaque black instead of failing the file.
    const Case cases[] = {
        {0, 0x8000, 0x4000, 0xFF00, 0, 0xFF8040FFu},
        {8, 10000, 0, 0, 0, 0xFF000000u}, // 10000 / 39 = 256, limited to 255
        {8, 0, 0, 0, 0, 0xFFFFFFFFu},
        {1, 0, 65535, 65535, 0, 0xFFFF0000u},         // hue 0, full saturation and brightness
        {2, 65535, 65535, 65535, 65535, 0xFFFFFFFFu}, // no ink at all
        {7, 1, 2, 3, 4, 0xFF000000u},
    };
    TAcoIO io(false);
    for (const Case& c : cases) {
        TPalette loaded;
        // Version 1, one colour, then its record of five words.
        ASSERT_TRUE(Load(io, Words({1, 1, c.Space, c.W, c.X, c.Y, c.Z}), loaded)) << c.Space;
        EXPECT_EQ(loaded.GetColor(0), c.Expected) << c.Space << " " << c.W;
    }
}

TEST(PaletteIO, AcoVersion2Only)
{
    // Version 2 adds a name to each record: a zero word, a length that includes the terminating
    // zero (3 for "Hi"), and the characters. The reader must not insist on a version 1 section in
    // front of it.
    QByteArray bytes = Words({2, 1, 0, 0x1200, 0x3400, 0x5600, 0, 0, 3, 'H', 'i', 0});
    TAcoIO io(false);
    TPalette loaded;
    ASSERT_TRUE(Load(io, bytes, loaded));
    ASSERT_EQ(loaded.ColorNumber(), 1u);
    EXPECT_EQ(loaded.GetColor(0), 0xFF123456u);
    EXPECT_EQ(loaded.GetColorName(0), "Hi");
}

TEST(PaletteIO, HostileFilesFailAndLeaveThePalette)
{
    TAcoIO aco(false);
    TPalIO pal(false);
    const QByteArray cases[] = {
        Words({1, 0xFFFF}),                      // count past the end
        Words({3, 1}),                           // unknown version
        Words({1, 1, 0, 1, 2}),                  // record cut short
        Words({2, 1, 0, 1, 2, 3, 4, 0, 0xFFFF}), // name longer than the file
    };
    for (const QByteArray& bytes : cases) {
        TPalette palette;
        EXPECT_FALSE(Load(aco, bytes, palette)) << bytes.toHex().constData();
    }
    QByteArray riff = Save(pal, Sample(2));
    // Raises the count at offset 22 from 2 to 255 while the data still holds two colours.
    riff[22] = char(0xFF);
    TPalette palette;
    EXPECT_FALSE(Load(pal, riff, palette));
    // As long as an empty PAL file, but with another RIFF form type.
    EXPECT_FALSE(Load(pal, QByteArray("RIFF0000WAVEdata00000000"), palette));

    // A failed file load leaves the palette as it was.
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(test::WriteAll(folder + "/bad.aco", Words({1, 0xFFFF})));
    TPalette kept = Sample(2);
    EXPECT_FALSE(kept.LoadFromFile(folder + "/bad.aco"));
    EXPECT_EQ(kept.ColorNumber(), 2u);
}

TEST(PaletteIO, FilesByExtension)
{
    const QString folder = test::NewTempFolder();
    const TPalette palette = Sample(5);
    // The capital letters check that the extension is matched without regard to case.
    ASSERT_TRUE(TPalette(palette).SaveToFile(folder + "/a.PAL", ptPal));
    TPalette loaded;
    EXPECT_TRUE(loaded.LoadFromFile(folder + "/a.PAL"));
    EXPECT_EQ(loaded.ColorNumber(), 5u);
    // Saving follows the type argument and loading follows the extension, so valid ACO data in a
    // .txt file is written but not read back.
    ASSERT_TRUE(TPalette(palette).SaveToFile(folder + "/a.txt", ptAco));
    EXPECT_FALSE(loaded.LoadFromFile(folder + "/a.txt"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2); // no temporary file left
}

TEST(PaletteIO, InvalidFileWarnsOnlyWhenVerbose)
{
    TScriptedDialogService dialogs;
    TPalette palette;
    TAcoIO quiet(false), verbose(true);
    // Version 9 doesn't exist for the reader, so both objects fail in the same way and differ only
    // in the warning.
    const QByteArray bytes = Words({9, 0});
    EXPECT_FALSE(Load(quiet, bytes, palette));
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_FALSE(Load(verbose, bytes, palette));
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Message, "Invalid palette file!");
    EXPECT_EQ(dialogs.Messages[0].DlgType, TMsgDlgType::mtWarning);
}

} // namespace velto
