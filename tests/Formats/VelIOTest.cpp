/*
 * Checks the reading and writing of layered .vel data, first on plain layer lists in memory
 * buffers, then on whole documents. The helpers turn layers into bytes and back, and the tests for
 * refused or damaged input change those bytes between the two steps. The offsets used rest on one
 * layout: a 20-byte header, an optional preview PNG, then for each layer a 32-byte record, its
 * name at two bytes per UTF-16 unit, and its PNG. Bitmaps come from a seeded generator, so the
 * same size and seed give the same pixels again.
 */
#include "Formats/VelIO.h"

#include "Formats/MultiImageIO.h"
#include "Model/DocumentIO.h"
#include "Model/History.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace velto {

namespace {

// Multi-byte numbers are stored low byte first. The casts to uint8_t matter where char is signed:
// a byte of 0xFF would otherwise widen to -1 and flood the high byte.
uint16_t Le16(const QByteArray& b, int at)
{
    return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}
uint32_t Le32(const QByteArray& b, int at)
{
    // The high half is widened before the shift, since uint16_t promotes to int and a value such
    // as 0x8000 shifted by 16 would not fit there.
    return Le16(b, at) | (uint32_t(Le16(b, at + 2)) << 16);
}

TVelLayer MakeLayer(int width, int height, uint32_t seed, const QString& name)
{
    TVelLayer layer;
    layer.Bitmap = test::RandomBitmap(width, height, seed);
    layer.Name = name;
    return layer;
}

QByteArray Write(const std::vector<TVelLayer>& layers, int selected, const TGPBitmap* preview)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(TVelIO::WriteLayers(buffer, layers, selected, preview));
    return buffer.data();
}

TVelIO::TReadStatus Read(const QByteArray& file, std::vector<TVelLayer>& layers, int& selected)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return TVelIO::ReadLayers(buffer, layers, selected);
}

// Overwrites two bytes in place, low byte first, and drops bits above 16: 32001 is 0x7D01 and
// becomes 01 7D. The array must already reach past at + 1.
void Set16(QByteArray& b, int at, uint32_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void Set32(QByteArray& b, int at, uint32_t v)
{
    Set16(b, at, v & 0xFFFF);
    Set16(b, at + 2, v >> 16);
}

} // namespace

TEST(VelIOFormat, RoundTripKeepsEveryPixelAndProperty)
{
    std::vector<TVelLayer> layers;
    for (int i = 0; i < 5; ++i) {
        TVelLayer layer = MakeLayer(37, 19, uint32_t(i + 1), QStringLiteral("Layer %1 \u00e9\u4e2d").arg(i));
        // RandomBitmap cycles through every alpha value, 1 included.
        layer.Visible = i % 2 == 0;
        // Gives modes 0, 5, 10, 15 and 20 and opacities 3, 23, 43, 63 and 83, so no two layers
        // agree and a mix-up between records shows.
        layer.BlendMode = TBlendMode(i * 5);
        layer.Opacity = 20 * i + 3;
        layer.LockPosition = i == 1;
        layer.LockPixels = i == 2;
        layer.LockAlpha = i == 3;
        layers.push_back(layer);
    }
    layers[4].Name.clear();
    const QByteArray file = Write(layers, 3, nullptr);
    std::vector<TVelLayer> back;
    // Neither a layer index nor the -1 that stands for no selection, so a value left unset is
    // noticed.
    int selected = -2;
    ASSERT_EQ(Read(file, back, selected), TVelIO::vrOk);
    EXPECT_EQ(selected, 3);
    ASSERT_EQ(back.size(), layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(test::SameArgb(back[i].Bitmap, layers[i].Bitmap));
        EXPECT_EQ(back[i].Name, layers[i].Name);
        EXPECT_EQ(back[i].Visible, layers[i].Visible);
        EXPECT_EQ(back[i].BlendMode, layers[i].BlendMode);
        EXPECT_EQ(back[i].Opacity, layers[i].Opacity);
        EXPECT_EQ(back[i].LockPosition, layers[i].LockPosition);
        EXPECT_EQ(back[i].LockPixels, layers[i].LockPixels);
        EXPECT_EQ(back[i].LockAlpha, layers[i].LockAlpha);
    }
    // Writing what was read gives the same bytes.
    EXPECT_EQ(Write(back, selected, nullptr), file);
}

TEST(VelIOFormat, HeaderAndRecordLayout)
{
    TVelLayer layer = MakeLayer(3, 2, 9, QStringLiteral("Ab 1"));
    layer.BlendMode = bmScreen;
    layer.Opacity = 77;
    layer.Visible = false;
    layer.LockAlpha = true;
    layer.PosX = 12; // never written: layers lie at the origin
    const TVelLayer second = MakeLayer(3, 2, 10, QString());
    const QByteArray file = Write({layer, second}, 1, nullptr);
    EXPECT_EQ(file.left(4), QByteArray("VTIM"));
    EXPECT_EQ(uint8_t(file[4]), 1);
    EXPECT_EQ(uint8_t(file[5]), 0);
    EXPECT_EQ(Le16(file, 6), 2);
    EXPECT_EQ(Le32(file, 8), 0u);
    EXPECT_EQ(Le16(file, 12), 1);
    EXPECT_EQ(file.mid(14, 6), QByteArray(6, '\0'));

    const int r = 20;
    const uint32_t pngSize = Le32(file, r);
    EXPECT_EQ(uint8_t(file[r + 4]), 0);
    EXPECT_EQ(uint8_t(file[r + 5]), uint8_t(bmScreen));
    EXPECT_EQ(uint8_t(file[r + 6]), 77);
    EXPECT_EQ(uint8_t(file[r + 7]), 0);
    EXPECT_EQ(Le16(file, r + 8), 3);
    EXPECT_EQ(Le16(file, r + 10), 2);
    EXPECT_EQ(Le32(file, r + 12), 0u);
    // Of these four bytes only the third is set, matching LockAlpha as the one lock that is on.
    EXPECT_EQ(file.mid(r + 16, 4), QByteArray::fromHex("00000100"));
    // The name length counts UTF-16 units, not bytes: 4 here, for the 8 bytes checked below.
    EXPECT_EQ(Le16(file, r + 20), 4);
    EXPECT_EQ(file.mid(r + 22, 10), QByteArray(10, '\0'));
    // Name units are stored high byte first, unlike the numbers around them: A is 00 41.
    EXPECT_EQ(file.mid(r + 32, 8), QByteArray::fromHex("0041006200200031"));
    const QByteArray png = file.mid(r + 40, pngSize);
    const auto pixels = TPngCodec::Decode(png);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_TRUE(test::SameArgb(*pixels, layer.Bitmap));
    // The second record: empty name, pixels right behind the record.
    const int r2 = r + 40 + int(pngSize);
    EXPECT_EQ(Le16(file, r2 + 20), 0);
    EXPECT_TRUE(TPngCodec::IsPng(file.mid(r2 + 32, 8)));
}

TEST(VelIOFormat, PreviewSitsAtOffsetTwenty)
{
    const TGPBitmap preview = test::RandomBitmap(3, 2, 3);
    const std::vector<TVelLayer> layers = {MakeLayer(3, 2, 4, "x")};
    const QByteArray file = Write(layers, 0, &preview);
    QByteArray png;
    // Encoding the same bitmap here must give the very bytes that the writer embeds, which
    // supplies both the expected size and the expected content.
    ASSERT_TRUE(TPngCodec::Encode(preview, png));
    EXPECT_EQ(uint8_t(file[5]), 1);
    EXPECT_EQ(Le32(file, 8), uint32_t(png.size()));
    EXPECT_EQ(file.mid(20, png.size()), png);
    EXPECT_EQ(Le16(file, 20 + int(png.size()) + 8), 3); // first record's width

    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    std::optional<TGPBitmap> read;
    ASSERT_EQ(TVelIO::ReadPreview(buffer, read), TVelIO::vrOk);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(test::SameArgb(*read, preview));

    std::vector<TVelLayer> back;
    int selected = -1;
    ASSERT_EQ(Read(file, back, selected), TVelIO::vrOk);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(test::SameArgb(back[0].Bitmap, layers[0].Bitmap));

    // Without a preview there is none to read, and no complaint.
    QBuffer plain;
    plain.setData(Write(layers, 0, nullptr));
    plain.open(QIODevice::ReadOnly);
    // read still holds the bitmap from above, so the empty result shows that ReadPreview clears
    // it.
    EXPECT_EQ(TVelIO::ReadPreview(plain, read), TVelIO::vrOk);
    EXPECT_FALSE(read.has_value());
}

TEST(VelIOReading, WrongMagicOrVersionIsInvalid)
{
    QByteArray file = Write({MakeLayer(2, 2, 1, "a")}, 0, nullptr);
    std::vector<TVelLayer> back;
    int selected = 0;
    QByteArray v2 = file;
    v2[4] = 2;
    QByteArray magic = file;
    magic[0] = 'X';
    // Ten bytes end inside the header, which counts as no .vel file at all; the cuts from byte 20
    // on in the next test count as damage instead.
    for (const QByteArray& bad : {v2, magic, file.left(10)}) {
        EXPECT_EQ(Read(bad, back, selected), TVelIO::vrInvalidVel);
        EXPECT_TRUE(back.empty());
        QBuffer buffer;
        buffer.setData(bad);
        buffer.open(QIODevice::ReadOnly);
        std::optional<TGPBitmap> preview;
        EXPECT_EQ(TVelIO::ReadPreview(buffer, preview), TVelIO::vrInvalidVel);
    }
}

TEST(VelIOReading, DamagedFilesFail)
{
    const QByteArray file = Write({MakeLayer(4, 4, 1, "a"), MakeLayer(4, 4, 2, "b")}, 0, nullptr);
    std::vector<TVelLayer> back;
    int selected = 0;
    // Every cut short of the whole file fails.
    for (qsizetype cut = 20; cut < file.size(); cut += 7) {
        // At 20 the header is whole but its two promised records are gone; steps of 7 then land
        // within records and pixel data.
        EXPECT_EQ(Read(file.left(cut), back, selected), TVelIO::vrDamaged) << cut;
    }
    QByteArray zero = file;
    Set32(zero, 20, 0);
    EXPECT_EQ(Read(zero, back, selected), TVelIO::vrDamaged);
    QByteArray huge = file;
    Set32(huge, 20, 0x7FFFFFFFu);
    EXPECT_EQ(Read(huge, back, selected), TVelIO::vrDamaged);
    QByteArray previewTooLong = file;
    previewTooLong[5] = 1;
    // Added to the offset 20 in 32 bits, this size would wrap to 4 and seem to lie inside the
    // file.
    Set32(previewTooLong, 8, 0xFFFFFFF0u);
    EXPECT_EQ(Read(previewTooLong, back, selected), TVelIO::vrDamaged);
    QByteArray garbagePng = file;
    // Byte 55: header 20, record 32, two bytes for the name a, then the second signature byte.
    garbagePng[20 + 32 + 2 + 1] = 'X'; // inside the PNG signature of layer 0
    EXPECT_EQ(Read(garbagePng, back, selected), TVelIO::vrDamaged);
}

TEST(VelIOReading, RefusedLayersAreLeftOut)
{
    // A layer of another size than the first, and layers beyond the caps, are refused;
    // the rest loads. The selected index follows the kept layers.
    std::vector<TVelLayer> layers = {MakeLayer(4, 4, 1, "a"), MakeLayer(5, 4, 2, "b"), MakeLayer(4, 4, 3, "c")};
    QByteArray file = Write(layers, 2, nullptr);
    std::vector<TVelLayer> back;
    int selected = 0;
    ASSERT_EQ(Read(file, back, selected), TVelIO::vrOk);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].Name, "c");
    // Index 2 in the file becomes 1 because the layer before it is gone.
    EXPECT_EQ(selected, 1);

    QByteArray selectsRefused = Write(layers, 1, nullptr);
    ASSERT_EQ(Read(selectsRefused, back, selected), TVelIO::vrOk);
    // When the selected layer itself is refused, no neighbour takes its place.
    EXPECT_EQ(selected, -1);

    // Record sides over 32000: refused without decoding.
    QByteArray wide = Write({MakeLayer(4, 4, 1, "a")}, 0, nullptr);
    // Width sits 8 bytes into the record, height 10. back still holds layers from the read before,
    // so finding it empty also shows that reading replaces the list.
    Set16(wide, 20 + 8, 32001);
    ASSERT_EQ(Read(wide, back, selected), TVelIO::vrOk);
    EXPECT_TRUE(back.empty());
    // 8001 x 8001 holds more than 64 million pixels.
    QByteArray many = wide;
    // Both sides are under 32000, so only the product, 64,016,001, can cause the refusal.
    Set16(many, 20 + 8, 8001);
    Set16(many, 20 + 10, 8001);
    ASSERT_EQ(Read(many, back, selected), TVelIO::vrOk);
    EXPECT_TRUE(back.empty());
}

TEST(VelIOReading, UnknownBlendModeIsNormalAndPictureIsPlacedAtOrigin)
{
    QByteArray file = Write({MakeLayer(4, 4, 1, "a")}, 0, nullptr);
    // Out-of-range properties are mended rather than refused: mode 200 becomes bmNormal and
    // opacity 150 is held to 100.
    file[20 + 5] = char(200);
    file[20 + 6] = char(150);
    Set16(file, 20 + 8, 6); // the record asks for a larger layer than the picture
    std::vector<TVelLayer> back;
    int selected = 0;
    ASSERT_EQ(Read(file, back, selected), TVelIO::vrOk);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].BlendMode, bmNormal);
    EXPECT_EQ(back[0].Opacity, 100);
    EXPECT_EQ(back[0].Bitmap.GetWidth(), 6);
    const TGPBitmap original = test::RandomBitmap(4, 4, 1);
    EXPECT_EQ(back[0].Bitmap.GetPixel(3, 3), original.GetPixel(3, 3));
    // Column 5 lies right of the 4-pixel picture, and the added area is fully clear.
    EXPECT_EQ(back[0].Bitmap.GetPixel(5, 3), 0u);
}

TEST(VelIODocument, AnUndoSnapshotIsTheSavedFileWrittenIntoItsReservedName)
{
    RegisterDocumentFormats();
    QTemporaryDir folder;
    // The history folder is program-wide state, so it is pointed at the temporary folder here and
    // reset at the end, where that folder is deleted.
    THistoryFolder::SetPath(folder.path());
    TVTLayeredImage doc;
    doc.FVerbose = false;
    doc.AddNewImage(24, 16, bc32Bits);
    doc.AddNewImage(24, 16, bc32Bits);
    doc.Layer(0)->FBitmap = test::RandomBitmap(24, 16, 5);
    doc.Layer(1)->FName = QStringLiteral("top");
    // A deep copy is needed, as the Fill below writes into the layer's own bitmap.
    const TGPBitmap before = doc.Layer(0)->FBitmap.Clone();
    ASSERT_TRUE(doc.SaveHistoryState(0, 10, "frmMain", "actBrush", htImage));
    const TMemento* memento = doc.GetHistory()->GetItem(0);
    ASSERT_NE(memento, nullptr);
    EXPECT_TRUE(memento->FFileName.startsWith(folder.path() + "/~vt"));

    doc.FSavePreview = false;
    const QString saved = folder.path() + "/saved.vel";
    ASSERT_TRUE(SaveDocument(dfVel, doc, saved, false));
    QFile a(memento->FFileName), b(saved);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll()) << "the snapshot holds what Save writes";

    doc.Layer(0)->FBitmap.Fill(0xFF102030u);
    doc.Layer(1)->FName = QStringLiteral("changed");
    doc.LoadHistoryState(0);
    EXPECT_TRUE(test::SameArgb(doc.Layer(0)->FBitmap, before));
    EXPECT_EQ(doc.Layer(1)->FName, "top");

    // A device that takes nothing refuses the write.
    QFile full(QStringLiteral("/dev/full"));
    // On Linux this device opens but fails writes for lack of space. QFile buffers, so the failure
    // may appear only at flush; either call returning false is enough. Elsewhere the open fails
    // and the check is skipped.
    if (full.open(QIODevice::WriteOnly)) {
        EXPECT_FALSE(WriteDocument(dfVel, doc, full) && full.flush());
    }
    THistoryFolder::SetPath({});
}

TEST(VelIODocument, WritingAgainReusesTheUnchangedLayersAndMatchesAFreshWriteEachTime)
{
    RegisterDocumentFormats();
    TVTLayeredImage doc;
    doc.FVerbose = false;
    doc.FSavePreview = false;
    for (int i = 0; i < 3; ++i) {
        doc.AddNewImage(20, 12, bc32Bits);
        doc.Layer(i)->FBitmap = test::RandomBitmap(20, 12, uint32_t(7 + i));
    }
    auto write = [](TVTLayeredImage& Document) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(WriteDocument(dfVel, Document, buffer));
        return buffer.data();
    };
    // The clone has not been written before, so its output serves as the reference that repeated
    // writes of doc must equal.
    auto fresh = [&] {
        const std::unique_ptr<TVTMultiImage> copy = doc.Clone();
        auto* layered = dynamic_cast<TVTLayeredImage*>(copy.get());
        EXPECT_NE(layered, nullptr);
        layered->FSavePreview = false;
        return layered ? write(*layered) : QByteArray();
    };
    const QByteArray first = write(doc);
    EXPECT_EQ(first, fresh());
    // Written in place, given the same pixels in new memory, and put back as they were.
    doc.Layer(1)->FBitmap.SetPixel(3, 4, 0x80FF00FFu);
    // Layer 1 changes pixels without changing memory, layer 2 the reverse, so a reuse check based
    // on the bitmap's address alone would miss the first.
    doc.Layer(2)->FBitmap = doc.Layer(2)->FBitmap.Clone();
    const QByteArray second = write(doc);
    EXPECT_NE(second, first);
    EXPECT_EQ(second, fresh());
    std::vector<TVelLayer> back;
    int selected = -1;
    ASSERT_EQ(Read(second, back, selected), TVelIO::vrOk);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].Bitmap.GetPixel(3, 4), 0x80FF00FFu);
    EXPECT_TRUE(test::SameArgb(back[0].Bitmap, doc.Layer(0)->FBitmap));
    // Layer 1 was made with seed 8 (7 + 1), so this takes the original pixel from a fresh copy of
    // that picture.
    doc.Layer(1)->FBitmap.SetPixel(3, 4, test::RandomBitmap(20, 12, 8).GetPixel(3, 4));
    EXPECT_EQ(write(doc), first);
}

} // namespace velto
