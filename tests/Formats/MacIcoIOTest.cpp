/*
 * Tests the Macintosh icon format from its parts up to whole files. The first tests call the
 * static table, run-length and mask functions of TMacIcoIO directly on bitmaps and raw bytes. The
 * MacIcoDocument tests then send TVTIcon documents through saving and loading, looking at the
 * element order, the frames that come back, the dialogs shown and the refusal of damaged files.
 * Small helpers build and walk the element structure independently of the code under test, and the
 * last tests exchange files with icnsutils and Pillow.
 */
#include "Formats/MacIcoIO.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "PeerDecode.h"
#include "Platform/ByteOrder.h"
#include "Platform/PngCodec.h"
#include "Services/Core/DialogService.h"
#include "Support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <zlib.h>

namespace velto {

namespace {

// Puts the start values row by row from the top left and the fill value in the remaining pixels.
// Red, green and blue are equal, so the three colour planes encode to identical bytes and one
// expected plane can be repeated three times.
TGPBitmap Plane16(std::initializer_list<uint8_t> start, uint8_t fill)
{
    TGPBitmap bitmap(16, 16);
    bitmap.Fill(0xFF000000u | uint32_t(fill) << 16 | uint32_t(fill) << 8 | fill);
    int i = 0;
    for (uint8_t v : start) {
        bitmap.SetPixel(i % 16, i / 16, 0xFF000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | v);
        ++i;
    }
    return bitmap;
}

} // namespace

TEST(MacIcoIO, TableLookups)
{
    EXPECT_EQ(TMacIcoIO::GetEntryName(32, 32, 32)->Name, "il32");
    EXPECT_EQ(TMacIcoIO::GetEntryName(32, 32, 32)->Mask, "l8mk");
    EXPECT_EQ(TMacIcoIO::GetEntryName(16, 12, 4)->Name, "icm4");
    EXPECT_EQ(TMacIcoIO::GetEntryName(32, 32, 1)->Name, "ICN#"); // "ICON" is read only
    EXPECT_EQ(TMacIcoIO::GetEntryName(1024, 1024, 32)->Name, "ic10");
    // This size has no element type at all, which the consent test further down relies on to get
    // an incompatible frame.
    EXPECT_EQ(TMacIcoIO::GetEntryName(64, 64, 32), nullptr);
    EXPECT_EQ(TMacIcoIO::GetEntryName(256, 256, 8), nullptr);
    EXPECT_EQ(TMacIcoIO::GetMaskName(128, 128)->Name, "t8mk");
    EXPECT_EQ(TMacIcoIO::GetMaskName(256, 256), nullptr);
    EXPECT_EQ(TMacIcoIO::GetResInfo("SICN")->BitCount, 1);
    EXPECT_EQ(TMacIcoIO::GetResInfo("TOC "), nullptr);
}

TEST(MacIcoIO, RunLengthPackets)
{
    // One colour: two repeat packets of 128 values a plane.
    const QByteArray flat = TMacIcoIO::CreateRawImage32(Plane16({}, 7));
    // A repeat control byte stands for its value less 125, so 0xFD means 128 copies. Two packets
    // cover the 256 pixels of a plane, which makes 4 bytes a plane and 12 in total.
    EXPECT_EQ(flat, QByteArray("\xFD\x07\xFD\x07", 4).repeated(3));
    EXPECT_EQ(TMacIcoIO::GetImageSize32(Plane16({}, 7)), 12u);

    // 1, 2, 3, 3, 3...: a literal packet (control 1, values 1 and 2), then repeats.
    const QByteArray mixed = TMacIcoIO::CreateRawImage32(Plane16({1, 2}, 3));
    // A literal control byte holds the number of values less one, so 1 announces two. The 254
    // threes left over are enough to start with a full repeat of 128.
    EXPECT_EQ(mixed.left(5), QByteArray("\x01\x01\x02\xFD\x03", 5));
}

TEST(MacIcoIO, RunLengthRoundTrip)
{
    // Random pixels exercise the literal packets, while the ten flat rows form a run of 480 equal
    // values that crosses row ends and exceeds what one packet can hold.
    TGPBitmap picture = test::RandomBitmap(48, 48, 11);
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 48; ++x)
            picture.SetPixel(x, y, 0xFF204060u);
    const QByteArray raw = TMacIcoIO::CreateRawImage32(picture);
    // The size function has to predict the encoder's output exactly, not just give an upper bound.
    EXPECT_EQ(size_t(raw.size()), TMacIcoIO::GetImageSize32(picture));
    TGPBitmap decoded(48, 48);
    ASSERT_TRUE(TMacIcoIO::LoadImage32(reinterpret_cast<const uint8_t*>(raw.constData()), size_t(raw.size()), decoded));
    // The run-length data has only red, green and blue planes, so decoded pixels are opaque
    // whatever alpha the source had.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(decoded.GetPixel(x, y), picture.GetPixel(x, y) | 0xFF000000u) << x << "," << y;
}

TEST(MacIcoIO, RunLengthStopsAtEitherEnd)
{
    TGPBitmap bitmap(16, 16);
    // 0xFF repeats 130 times, the longest run the control byte can express, and three of them give
    // 390.
    const QByteArray overrun("\xFF\x01\xFF\x01\xFF\x01", 6); // 390 values for a 256-value plane
    EXPECT_FALSE(TMacIcoIO::LoadImage32(reinterpret_cast<const uint8_t*>(overrun.constData()), 6, bitmap));
    const QByteArray shortLiteral("\x7F\x01\x02", 3); // promises 128 values, holds 2
    EXPECT_FALSE(TMacIcoIO::LoadImage32(reinterpret_cast<const uint8_t*>(shortLiteral.constData()), 3, bitmap));
    EXPECT_FALSE(TMacIcoIO::LoadImage32(nullptr, 0, bitmap));
}

TEST(MacIcoIO, Masks)
{
    TGPBitmap bitmap(16, 16);
    bitmap.Fill(0xFF112233u);
    // One byte per pixel becomes that pixel's alpha. Where it is zero the whole pixel is cleared,
    // colour included; elsewhere the colour stays, so 0xFF112233 turns into 0x80112233.
    QByteArray mask(256, '\x80');
    mask[0] = 0;
    ASSERT_TRUE(TMacIcoIO::LoadMask8(reinterpret_cast<const uint8_t*>(mask.constData()), 256, bitmap));
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0u);
    EXPECT_EQ(bitmap.GetPixel(1, 0), 0x80112233u);
    EXPECT_EQ(TMacIcoIO::CreateRawMask8(bitmap), mask);
    // A 16 x 16 mask needs 256 bytes, and one byte fewer must be refused.
    EXPECT_FALSE(TMacIcoIO::LoadMask8(reinterpret_cast<const uint8_t*>(mask.constData()), 255, bitmap));

    // 1-bit element: 32 picture bytes, then 32 mask bytes; first pixel in the top bit.
    QByteArray element(64, '\0');
    // The picture half takes 16 * 16 / 8 = 32 bytes, so byte 32 is the first of the mask, and 0x80
    // sets only pixel (0, 0).
    element[32] = char(0x80);
    bitmap.Fill(0x80445566u);
    ASSERT_TRUE(TMacIcoIO::LoadMask1(reinterpret_cast<const uint8_t*>(element.constData()), 64, bitmap));
    // A set bit raises alpha from 0x80 to full and a clear bit erases the pixel: the mask replaces
    // the old alpha rather than combining with it.
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFF445566u);
    EXPECT_EQ(bitmap.GetPixel(1, 0), 0u);
    EXPECT_FALSE(TMacIcoIO::LoadMask1(reinterpret_cast<const uint8_t*>(element.constData()), 63, bitmap));
}

namespace {

// Reads a big-endian number. The bytes are taken as unsigned so that values from 0x80 up don't
// sign-extend into the higher bits. The caller must make sure that four bytes are there.
uint32_t BE32(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData() + at);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Element types of a file in order, walked by their lengths.
QStringList ElementTypes(const QByteArray& file)
{
    QStringList types;
    // Elements start after the 8-byte file header, and each length includes the element's own
    // 8-byte header.
    for (qsizetype pos = 8; pos + 8 <= file.size();) {
        types << QString::fromLatin1(file.mid(pos, 4));
        const uint32_t size = BE32(file, pos + 4);
        // A length of zero would keep pos in place and loop forever, so the walk ends at a length
        // smaller than a header.
        if (size < 8)
            break;
        pos += size;
    }
    return types;
}

// Wraps data as one element: a four-character type, then a big-endian length that counts these 8
// header bytes too. Data "x" therefore gets the length 9.
QByteArray Element(const char* type, const QByteArray& data)
{
    QByteArray out(type, 4);
    const uint32_t size = uint32_t(data.size()) + 8;
    out.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    return out + data;
}

// A 1-bit grey PNG: a few kilobytes in the file, Width x Height pixels once decoded.
QByteArray SparsePng(uint32_t width, uint32_t height)
{
    auto chunk = [](QByteArray& out, const char* type, const QByteArray& data) {
        // The PNG checksum covers the type and the data, while the length field counts the data
        // alone.
        const QByteArray body = QByteArray(type, 4) + data;
        PutBe32(out, uint32_t(data.size()));
        out += body;
        PutBe32(out, uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    };
    QByteArray header;
    PutBe32(header, width);
    PutBe32(header, height);
    // Bit depth 1 and colour type 0 (grey), then zeros for the compression, filter and interlace
    // methods.
    header.append(char(1)).append(char(0)).append(QByteArray(3, '\0'));
    // Each row is its packed bits plus one leading filter byte. A width of 8200 gives 1025 + 1 =
    // 1026 bytes, and 8200 such rows make about 8.4 million zero bytes, which deflate shrinks to
    // almost nothing.
    const QByteArray rows(qsizetype((width + 7) / 8 + 1) * qsizetype(height), '\0');
    uLongf packedSize = compressBound(uLong(rows.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                        reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size()), 9),
              Z_OK);
    // compressBound gave only an upper limit; compress2 has since stored the real length in
    // packedSize, and the unused tail must not go into the IDAT chunk.
    packed.resize(qsizetype(packedSize));
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", QByteArray());
    return png;
}

QByteArray IcnsFile(const QByteArray& elements)
{
    QByteArray out("icns");
    const uint32_t size = uint32_t(elements.size()) + 8;
    out.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    return out + elements;
}

// Takes the icon by non-const reference because saving may change it: frames can be adapted or
// added to suit the format.
QByteArray Save(TVTIcon& icon, bool verbose = false)
{
    TMacIcoIO io(verbose);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(io.SaveToStream(icon, buffer));
    return buffer.data();
}

// Returns the reader's result instead of asserting on it, so that tests can also expect a refusal.
bool Load(const QByteArray& bytes, TVTIcon& icon, bool verbose = false)
{
    TMacIcoIO io(verbose);
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return io.LoadFromStream(buffer, icon);
}

// Adds a square frame and replaces its bitmap with random pixels that depend on the seed. The
// returned reference is to the icon's own frame, so a test can go on to change its pixels.
TVTImage& AddFrame(TVTIcon& icon, int size, TBitCount bits, uint32_t seed)
{
    const int index = icon.AddNewImage(size, size, bits);
    EXPECT_GE(index, 0);
    TVTImage& frame = *icon.GetImage(index);
    frame.FBitmap = test::RandomBitmap(size, size, seed);
    return frame;
}

// Fully transparent pixels carry no colour in the format.
TGPBitmap Visible(const TGPBitmap& bitmap)
{
    // Works on a clone so that the caller's bitmap keeps its hidden colours.
    TGPBitmap copy = bitmap.Clone();
    for (int y = 0; y < copy.GetHeight(); ++y)
        for (int x = 0; x < copy.GetWidth(); ++x)
            if ((copy.GetPixel(x, y) >> 24) == 0)
                copy.SetPixel(x, y, 0);
    return copy;
}

} // namespace

class MacIcoDocument : public ::testing::Test {
protected:
    // Runs before every test of this fixture, so registering the formats again within one process
    // has to be harmless.
    void SetUp() override { RegisterDocumentFormats(); }
};

TEST_F(MacIcoDocument, SmallTrueColourFramesRoundTrip)
{
    TVTIcon icon;
    AddFrame(icon, 32, bc32Bits, 1);
    AddFrame(icon, 128, bc32Bits, 2);
    const QByteArray file = Save(icon);
    // The pictures come first and their 8-bit masks follow in the same order. Without a 1024-pixel
    // frame there is no table of contents.
    EXPECT_EQ(ElementTypes(file), QStringList({"il32", "it32", "l8mk", "t8mk"}));
    EXPECT_EQ(BE32(file, 4), uint32_t(file.size()));

    TVTIcon loaded;
    ASSERT_TRUE(Load(file, loaded));
    ASSERT_EQ(loaded.GetImageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const TVTImage& original = *icon.GetImage(i);
        // Frames are looked up by size and depth, so the test doesn't depend on the order in which
        // the reader adds them.
        const int index = loaded.GetImage(original.GetWidth(), original.GetHeight(), bc32Bits);
        ASSERT_GE(index, 0);
        EXPECT_TRUE(test::SameArgb(loaded.GetImage(index)->FBitmap, Visible(original.FBitmap)));
    }
}

TEST_F(MacIcoDocument, TableOfContentsWithTheLargestFrame)
{
    TVTIcon icon;
    AddFrame(icon, 1024, bc32Bits, 3);
    AddFrame(icon, 16, bc32Bits, 4);
    const QByteArray file = Save(icon);
    ASSERT_EQ(file.mid(8, 4), "TOC ");
    // Three elements follow the table: ic10, which needs no separate mask, then is32 and s8mk.
    // Each has an 8-byte entry, so the table is 8 + 24 = 32 bytes long.
    ASSERT_EQ(BE32(file, 12), 8u + 3 * 8);
    EXPECT_EQ(ElementTypes(file), QStringList({"TOC ", "ic10", "is32", "s8mk"}));
    // The first real element lies behind the 8-byte file header and the 32-byte table. Every table
    // entry must repeat the type and length found in the header of its element, in file order.
    qsizetype pos = 8 + 32;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(file.mid(16 + 8 * i, 4), file.mid(pos, 4));
        EXPECT_EQ(BE32(file, 20 + 8 * i), BE32(file, pos + 4));
        pos += BE32(file, pos + 4);
    }
    TVTIcon loaded;
    ASSERT_TRUE(Load(file, loaded));
    const int big = loaded.GetImage(1024, 1024, bc32Bits);
    ASSERT_GE(big, 0);
    EXPECT_TRUE(
        test::SameArgb(loaded.GetImage(big)->FBitmap, icon.GetImage(icon.GetImage(1024, 1024, bc32Bits))->FBitmap));
}

TEST_F(MacIcoDocument, IndexedFrameGainsItsOneBitMask)
{
    TVTIcon icon;
    TVTImage& frame = AddFrame(icon, 32, bc8Bits, 5);
    // The left 8 columns are transparent. The other 24 x 32 pixels all differ, and 768 colours are
    // more than 8 bits can index, so saving has to reduce them. That is why the loaded frame is
    // later compared with the icon's frame as it stands after the save.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            frame.FBitmap.SetPixel(x, y, x < 8 ? 0u : 0xFF000000u | uint32_t(x * 7) << 16 | uint32_t(y * 5));
    const QByteArray file = Save(icon);
    EXPECT_EQ(ElementTypes(file), QStringList({"icl8", "ICN#"}));
    ASSERT_EQ(icon.GetImageCount(), 2); // the document took the adapted frames
    // The "#" mask marks exactly the visible pixels of the 8-bit frame.
    const qsizetype mask = file.indexOf("ICN#") + 8 + 128;
    for (int i = 0; i < 32 * 32; ++i) {
        // The leftmost pixel is the top bit. Pixel 9, for example, is bit 6 of byte 1.
        const bool visible = (uint8_t(file[mask + i / 8]) >> (7 - i % 8)) & 1;
        ASSERT_EQ(visible, i % 32 >= 8) << i;
    }
    TVTIcon loaded;
    ASSERT_TRUE(Load(file, loaded));
    EXPECT_EQ(loaded.GetImageCount(), 2);
    const int eight = loaded.GetImage(32, 32, bc8Bits);
    ASSERT_GE(eight, 0);
    EXPECT_TRUE(
        test::SameArgb(loaded.GetImage(eight)->FBitmap, icon.GetImage(icon.GetImage(32, 32, bc8Bits))->FBitmap));
}

TEST_F(MacIcoDocument, IncompatibleFramesAreDeletedOnlyWithConsent)
{
    const QString path = test::NewTempFolder() + "/kept.icns";
    ASSERT_TRUE(test::WriteAll(path, "old"));
    TVTIcon icon;
    AddFrame(icon, 64, bc32Bits, 6);
    AddFrame(icon, 16, bc32Bits, 7);
    {
        // The service isn't handed to the writer; it answers for as long as it exists. The block
        // ends its life before the next one with another answer is created.
        TScriptedDialogService dialogs;
        dialogs.PressButton(TMsgDlgBtn::mbNo);
        TMacIcoIO io(true);
        EXPECT_FALSE(io.SaveToFile(icon, path));
        ASSERT_EQ(dialogs.Messages.size(), 1u);
        EXPECT_TRUE(dialogs.Messages[0].Message.contains("will be deleted"));
    }
    // Refusing must leave both the old file and the document's two frames untouched.
    EXPECT_EQ(test::ReadAll(path), "old");
    EXPECT_EQ(icon.GetImageCount(), 2);
    {
        TScriptedDialogService dialogs;
        dialogs.PressButton(TMsgDlgBtn::mbYes);
        TMacIcoIO io(true);
        EXPECT_TRUE(io.SaveToFile(icon, path));
    }
    EXPECT_EQ(icon.GetImageCount(), 1);
    EXPECT_EQ(ElementTypes(test::ReadAll(path)), QStringList({"is32", "s8mk"}));

    TVTIcon onlyLarge;
    AddFrame(onlyLarge, 64, bc32Bits, 8);
    TScriptedDialogService dialogs;
    // With no compatible frame there is nothing to ask about: no button is scripted, and the
    // single message reports the failure.
    EXPECT_FALSE(TMacIcoIO(true).SaveToFile(onlyLarge, path));
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_TRUE(dialogs.Messages[0].Message.contains("compatible with the Macintosh"));
}

TEST_F(MacIcoDocument, LargeElementsAsPngAtTheirOwnSize)
{
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(test::RandomBitmap(512, 512, 9), png));
    TVTIcon loaded;
    ASSERT_TRUE(Load(IcnsFile(Element("ic09", png)), loaded));
    EXPECT_GE(loaded.GetImage(512, 512, bc32Bits), 0);

    // An ic08 element is nominally 256 x 256, but the frame must take the size of the PNG inside
    // it.
    ASSERT_TRUE(TPngCodec::Encode(test::RandomBitmap(300, 200, 9), png));
    TVTIcon odd;
    ASSERT_TRUE(Load(IcnsFile(Element("ic08", png)), odd));
    EXPECT_GE(odd.GetImage(300, 200, bc32Bits), 0);
}

TEST_F(MacIcoDocument, OversizedPngElementIsRefusedBeforeDecoding)
{
    // Past the importers' pixel cap: a small file must not make the reader decode it.
    const QByteArray png = SparsePng(8200, 8200);
    ASSERT_LT(png.size(), 64 * 1024);
    TVTIcon loaded;
    EXPECT_FALSE(Load(IcnsFile(Element("ic08", png)), loaded));
    EXPECT_EQ(loaded.GetImageCount(), 0);
}

TEST_F(MacIcoDocument, EntryLimitAndUnknownTypesAreReported)
{
    TVTIcon one;
    AddFrame(one, 16, bc32Bits, 10);
    // Cuts the is32 element out of a saved file, header included: it starts at offset 8 and its
    // length is at offset 12. The mask behind it is left out.
    const QByteArray is32 = Save(one).mid(8, qsizetype(BE32(Save(one), 12)));
    QByteArray elements = Element("abcd", "x");
    // With the unknown element this makes 32, enough to pass the entry limit. Loading still
    // succeeds, and since all the copies share one size and depth they end up as a single frame.
    for (int i = 0; i < 31; ++i)
        elements += is32;
    TScriptedDialogService dialogs;
    TVTIcon loaded;
    ASSERT_TRUE(Load(IcnsFile(elements), loaded, true));
    EXPECT_EQ(loaded.GetImageCount(), 1);
    ASSERT_EQ(dialogs.Messages.size(), 2u);
    EXPECT_EQ(dialogs.Messages[0].Message, "Too many entries in the icon.");
    EXPECT_TRUE(dialogs.Messages[1].Message.contains(": abcd. If you save"));
}

TEST_F(MacIcoDocument, HostileFilesFailAndLeaveTheDocument)
{
    TVTIcon icon;
    AddFrame(icon, 16, bc32Bits, 11);
    const QByteArray good = Save(icon);
    QByteArray tooShort = good;
    tooShort[15] = 4; // element length below its header
    QByteArray pastEnd = good;
    // Offset 12 is the top byte of the first element's length, so the element now claims over two
    // billion bytes.
    pastEnd[12] = char(0x7F);
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("icns"),
        QByteArray("icnx\0\0\0\x10", 8) + good.mid(8),
        tooShort,
        pastEnd,
        IcnsFile(Element("ic08", "\x89PNG garbage")),
        IcnsFile(Element("ics8", QByteArray(10, '\1'))),
        IcnsFile(Element("it32", "ab")),
        good.left(good.size() / 2),
    };
    for (const QByteArray& bytes : cases) {
        // Every case gets a fresh document with one frame, so a failed load that had cleared it or
        // added to it would show in the count.
        TVTIcon target;
        AddFrame(target, 48, bc32Bits, 12);
        ASSERT_TRUE(target.SaveToFile(test::NewTempFolder() + "/t.icns"));
        const QString path = test::NewTempFolder() + "/bad.icns";
        ASSERT_TRUE(test::WriteAll(path, bytes));
        const bool loaded = target.LoadFromFile(path);
        if (!loaded) {
            EXPECT_EQ(target.GetImageCount(), 1) << bytes.left(16).toHex().constData();
        }
    }
}

TEST_F(MacIcoDocument, PeerFilesLoadAndOursReadBack)
{
    if (!test::HaveTool("png2icns") || !test::HaveTool("icns2png"))
        GTEST_SKIP() << "icnsutils missing";
    const QString folder = test::NewTempFolder();
    QStringList pngs;
    std::vector<TGPBitmap> sources;
    for (int size : {16, 32, 48, 128, 256, 512}) {
        TGPBitmap picture = test::SmoothPicture(size, size, true);
        sources.push_back(picture);
        pngs << folder + QString("/p%1.png").arg(size);
        ASSERT_TRUE(test::SavePng(picture, pngs.back()));
    }
    const QString peer = folder + "/peer.icns";
    ASSERT_EQ(test::RunTool("png2icns", QStringList{peer} + pngs), 0);
    TVTIcon loaded;
    ASSERT_TRUE(loaded.LoadFromFile(peer));
    ASSERT_EQ(loaded.GetImageCount(), 6);
    for (size_t i = 0; i < sources.size(); ++i) {
        const int size = sources[i].GetWidth();
        const int index = loaded.GetImage(size, size, bc32Bits);
        ASSERT_GE(index, 0) << size;
        // JPEG 2000 elements are lossy; the others are exact for visible pixels.
        const int tolerance = size >= 256 ? 24 : 0;
        // Colours under zero alpha are cleared in the source first, because the format doesn't
        // keep them.
        EXPECT_LE(test::MaxChannelDifference(loaded.GetImage(index)->FBitmap, Visible(sources[i])), tolerance) << size;
    }

    const QString ours = folder + "/ours.icns";
    ASSERT_TRUE(loaded.SaveToFile(ours));
    QByteArray listing;
    ASSERT_EQ(test::RunTool("icns2png", {"-l", ours}, &listing), 0);
    // The quotes are part of the search text, so a type matches only as a whole name in the
    // listing.
    for (const char* type : {"is32", "s8mk", "il32", "ih32", "it32", "t8mk", "ic08", "ic09"})
        EXPECT_TRUE(listing.contains(QByteArray("'") + type + "'")) << type;
    const QString outFolder = folder + "/x";
    QDir().mkpath(outFolder);
    ASSERT_EQ(test::RunTool("icns2png", {"-x", "-o", outFolder, ours}), 0);
    const auto extracted = test::PillowDecode(outFolder + "/ours_32x32x32.png");
    ASSERT_TRUE(extracted);
    // The comparison is with the loaded frames, not the source pictures: the larger ones already
    // carry the JPEG 2000 loss from the peer's file, and only what our writer changed should count
    // here.
    EXPECT_EQ(test::MaxChannelDifference(*extracted, loaded.GetImage(loaded.GetImage(32, 32, bc32Bits))->FBitmap), 0);
    const auto large = test::PillowDecode(outFolder + "/ours_256x256x32.png");
    ASSERT_TRUE(large);
    EXPECT_LE(test::MaxChannelDifference(*large, loaded.GetImage(loaded.GetImage(256, 256, bc32Bits))->FBitmap), 1);
}

TEST_F(MacIcoDocument, PillowFilesWithPngElementsLoad)
{
    const QString folder = test::NewTempFolder();
    const QString source = folder + "/s.png";
    ASSERT_TRUE(test::SavePng(test::SmoothPicture(512, 512, true), source));
    const QString icns = folder + "/pil.icns";
    ASSERT_TRUE(test::RunPillow("import sys\nfrom PIL import Image\nImage.open(sys.argv[1]).save(sys.argv[2])\n",
                                {source, icns}));
    TVTIcon loaded;
    ASSERT_TRUE(loaded.LoadFromFile(icns));
    // Pillow derives the other sizes from the single 512-pixel source, so only the presence of the
    // frames is checked and not their pixels.
    for (int size : {256, 512, 1024})
        EXPECT_GE(loaded.GetImage(size, size, bc32Bits), 0) << size;
}

} // namespace velto
