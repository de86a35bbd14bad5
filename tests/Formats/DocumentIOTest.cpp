/*
 * Saves icon, cursor and layered documents to temporary files, loads them back and compares pixels
 * and properties with the original. It also feeds the loaders damaged files and the history
 * missing or broken snapshots, and expects the document in memory to stay as it was. The fixture
 * registers the document formats and gives the history its own folder before each test runs. Two
 * helpers carry the layered tests: one builds a document whose layers differ in each property, the
 * other compares two such documents layer by layer. Rendering goes through a target in memory, so
 * a window's picture can be compared with a full render.
 */
#include "Formats/IcoIO.h"
#include "Formats/MultiImageIO.h"
#include "Formats/VelIO.h"
#include "Model/GDIUtils.h"
#include "Model/History.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Platform/PngCodec.h"
#include "Platform/PngDeflate.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace velto {

namespace {

// Stands in for a window. FBitmap starts null and gets its size only through ResizeCanvas, so a
// picture found here after RenderTo also shows that the document asked for a canvas.
class TBitmapTarget : public IRenderTarget {
public:
    // Hands out the address of the member itself. ResizeCanvas assigns a new bitmap to the same
    // member, so the pointer stays valid but the pixels drawn before are gone.
    TGPBitmap* BackBuffer() override { return &FBitmap; }
    void ResizeCanvas(int Width, int Height) override { FBitmap = TGPBitmap(Width, Height); }
    TGPBitmap FBitmap;
};

class DocumentIO : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDocumentFormats();
        // Snapshots are written to disk, so a folder made for this test keeps them apart from
        // those of other tests and of a user. TearDown takes the path away again, because it is
        // set through a static call and would outlive the fixture.
        THistoryFolder::SetPath(test::NewTempFolder() + "/history");
    }
    void TearDown() override { THistoryFolder::SetPath(QString()); }
};

// Compares the saved properties of two layered documents. The count is an ASSERT, since the loop
// reads both documents by the same index. A failed ASSERT leaves only this helper, so the calling
// test still runs on.
void ExpectSameLayers(const TVTLayeredImage& a, const TVTLayeredImage& b)
{
    ASSERT_EQ(a.GetImageCount(), b.GetImageCount());
    EXPECT_EQ(a.SelectedIndex(), b.SelectedIndex());
    for (int i = 0; i < a.GetImageCount(); ++i) {
        SCOPED_TRACE(i);
        const TVTImageLayer& x = *a.Layer(i);
        const TVTImageLayer& y = *b.Layer(i);
        EXPECT_TRUE(test::SameArgb(x.FBitmap, y.FBitmap));
        EXPECT_EQ(x.FName, y.FName);
        EXPECT_EQ(x.GetBlendMode(), y.GetBlendMode());
        EXPECT_EQ(x.GetOpacity(), y.GetOpacity());
        EXPECT_EQ(x.FVisible, y.FVisible);
        EXPECT_EQ(x.FLockPixels, y.FLockPixels);
        EXPECT_EQ(x.FDataType, y.FDataType);
    }
}

// Asks for a folder on each call. Keep the returned path when a file is to be read again, as a
// second call with the same name need not give the same path.
QString Temp(const QString& name)
{
    return test::NewTempFolder() + "/" + name;
}

// Gives each layer its own values, so that swapped or dropped properties show up in a comparison.
// Layer 1 has its pixels locked and layer 2 is hidden, so a document needs at least three layers
// to hold both cases.
std::unique_ptr<TVTLayeredImage> MakeLayered(int layers, int w, int h)
{
    auto doc = std::make_unique<TVTLayeredImage>();
    for (int i = 0; i < layers; ++i) {
        // The returned index must equal i, because the next line fetches the new layer by that
        // index and fills it.
        EXPECT_EQ(doc->AddNewImage(w, h, bc32Bits), i);
        TVTImageLayer* layer = doc->Layer(i);
        layer->FBitmap = test::RandomBitmap(w, h, uint32_t(i + 1));
        layer->FName = QStringLiteral("Layer %1").arg(i);
        layer->SetBlendMode(TBlendMode((i * 7) % BlendModeCount));
        // Layers 0 to 4 get 100, 91, 82, 73 and 64. The formula falls below zero from layer 12 on
        // (100 - 108), so it suits only small documents.
        layer->SetOpacity(100 - 9 * i);
        layer->FVisible = i != 2;
        layer->FLockPixels = i == 1;
    }
    return doc;
}

} // namespace

// Loads real icon files and checks the order of the frames and the compression flag. It needs the
// NSIS icons installed and is skipped, not failed, when their folder is absent.
TEST_F(DocumentIO, NsisIconsLoadIntoIconDocumentsInViewingOrder)
{
    const QString folder = "/usr/share/nsis/Contrib/Graphics/Icons";
    if (!QDir(folder).exists())
        GTEST_SKIP() << "NSIS icons missing";
    for (const QString& name : QDir(folder).entryList({"*.ico"}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        TVTIcon icon;
        icon.FVerbose = false;
        ASSERT_TRUE(icon.LoadFromFile(folder + "/" + name));
        ASSERT_GT(icon.GetImageCount(), 0);
        EXPECT_EQ(icon.SelectedIndex(), 0);
        for (int i = 1; i < icon.GetImageCount(); ++i) {
            const TVTImage* a = icon.GetImage(i - 1);
            const TVTImage* b = icon.GetImage(i);
            // The greater data type comes first whatever the widths are; within one type the
            // widths may not grow. Equal neighbours pass, so frames that differ only in height are
            // accepted.
            EXPECT_TRUE(a->FDataType > b->FDataType ||
                        (a->FDataType == b->FDataType && a->GetWidth() >= b->GetWidth()));
        }
        for (int i = 0; i < icon.GetImageCount(); ++i) {
            const auto* frame = static_cast<const TVTImageIcon*>(icon.GetImage(i));
            // Compares two booleans, so it fails both for a frame 256 wide without the flag and
            // for a smaller one that has it.
            EXPECT_EQ(frame->FCompress, frame->GetWidth() == 256);
        }
    }
}

// Saves three frames and loads them back, then tries one load and two saves that must fail. After
// each failure it looks at what was there before: first the loaded document, then the file on
// disk.
TEST_F(DocumentIO, IconRoundTripAndFailedLoadLeavesDocumentAlone)
{
    TVTIcon icon;
    ASSERT_GE(icon.InsertNewImage(16, 16, bc32Bits), 0);
    // Selected() has to be the frame just inserted, here and for the 256-pixel frame below, or the
    // random pixels would land in a frame of another size.
    icon.Selected()->FBitmap = test::RandomBitmap(16, 16, 1);
    ASSERT_GE(icon.InsertNewImage(32, 32, bc8Bits), 0);
    ASSERT_GE(icon.InsertNewImage(256, 256, bc32Bits), 0);
    icon.Selected()->FBitmap = test::RandomBitmap(256, 256, 2);
    ASSERT_EQ(icon.GetImageCount(), 3);
    const QString path = Temp("round.ico");
    ASSERT_TRUE(icon.SaveToFile(path));

    TVTIcon back;
    ASSERT_TRUE(back.LoadFromFile(path));
    ASSERT_EQ(back.GetImageCount(), 3);
    // Frames are matched by index although they were inserted as 16, 32 and 256 pixels. This holds
    // only if InsertNewImage puts them in the order a load gives, which is 256 at 32 bits, 16 at
    // 32 bits, then 32 at 8 bits.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.GetImage(i)->FDataType, icon.GetImage(i)->FDataType);
        EXPECT_TRUE(test::SameArgb(back.GetImage(i)->FBitmap, icon.GetImage(i)->FBitmap)) << i;
    }

    const QString garbage = Temp("garbage.ico");
    // The six header bytes are well formed and announce one icon image. The directory entry after
    // them consists of 'x' (0x78), so its image offset reads 0x78787878, far past the end of this
    // 46-byte file. The load therefore fails after the header was accepted.
    ASSERT_TRUE(test::WriteAll(garbage, QByteArray::fromHex("000001000100") + QByteArray(40, 'x')));
    back.FVerbose = false;
    EXPECT_FALSE(back.LoadFromFile(garbage));
    EXPECT_EQ(back.GetImageCount(), 3);

    // A save that cannot succeed leaves the old file untouched.
    TVTIcon empty;
    // A document without frames has nothing to write, so the save returns false. The path is that
    // of the good file, which is loaded again below to show that it still holds three frames.
    EXPECT_FALSE(empty.SaveToFile(path));
    TVTIcon tooBig;
    tooBig.FVerbose = false;
    // The only frame is larger than the format takes, so nothing remains to be saved. The cursor
    // test below shows the other case, where a second frame fits and the save succeeds.
    ASSERT_GE(tooBig.AddNewImage(2048, 2048, bc32Bits), 0);
    EXPECT_FALSE(tooBig.SaveToFile(path));
    TVTIcon again;
    ASSERT_TRUE(again.LoadFromFile(path));
    EXPECT_EQ(again.GetImageCount(), 3);
}

// Follows a PNG frame from file to document and back to file. A block is written again byte for
// byte only if it is RGBA with good checksums and its pixels are unchanged; the other frames are
// encoded anew.
TEST_F(DocumentIO, IconPngFramesAreStoredAgainAsReadUntilTheirPixelsChange)
{
    // A 256-pixel block as no save of ours writes it (stored, not compressed), the same
    // with a damaged ancillary checksum, and an RGB one; beside a small BMP frame.
    const TGPBitmap picture = test::RandomBitmap(256, 256, 3);
    TGPBitmap opaque(256, 256);
    // Encode24 stores no alpha, so this picture has to be opaque to come back from the RGB block
    // unchanged.
    opaque.Fill(0xFF336699u);
    QByteArray stored, damaged, rgb;
    ASSERT_TRUE(TPngDeflate::Encode(picture, stored, 0, 0));
    ASSERT_TRUE(TPngDeflate::Encode(picture, damaged, 0, 3780));
    // Confirms where the chunk lies before a byte of it is damaged. The signature takes 8 bytes
    // and the IHDR chunk 25, so the next chunk starts at 33 and its type at 37. Its 9 data bytes
    // fill 41 to 49, which puts the checksum at 50 to 53.
    ASSERT_EQ(damaged.mid(37, 4), "pHYs");
    // Inverting all bits of the first checksum byte makes it differ from the right value whatever
    // that value is. The chunk's data and the picture stay intact.
    damaged[50] = char(~damaged[50]);
    ASSERT_TRUE(TPngCodec::Encode24(opaque, rgb));
    struct TCase {
        const char* Name;
        QByteArray Block;
        TGPBitmap Pixels;
        bool Kept;
    };
    const std::vector<TCase> cases = {{"stored RGBA", stored, picture, true},
                                      {"damaged ancillary checksum", damaged, picture, false},
                                      {"RGB", rgb, opaque, false}};
    // Returns the bytes of the first directory entry that begins with the PNG signature, or an
    // empty array if no entry does. The BMP frame is passed over because its data starts
    // differently.
    const auto pngBlock = [](const QString& path) {
        QBuffer buffer;
        QByteArray file = test::ReadAll(path);
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        TIcoHeader header;
        EXPECT_TRUE(TIcoIO::ReadHeader(buffer, header));
        for (const TIcoDirEntry& entry : TIcoIO::ReadDirectory(buffer, header.Count))
            if (file.mid(entry.ImageOffset, 4) == "\x89PNG")
                return file.mid(entry.ImageOffset, entry.BytesInRes);
        return QByteArray();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TIcoImage> images(2);
        images[0].Bitmap = c.Pixels;
        images[0].Png = true;
        // With Png set, the writer stores these bytes as given instead of encoding the bitmap. The
        // check on pngBlock(path) below makes sure of that before the document comes into play.
        images[0].PngBytes = c.Block;
        images[1].Bitmap = test::RandomBitmap(32, 32, 4);
        QBuffer source;
        source.open(QIODevice::WriteOnly);
        bool noBlack = false;
        ASSERT_TRUE(TIcoIO::WriteImages(source, images, false, noBlack));
        const QString path = Temp("given.ico");
        ASSERT_TRUE(test::WriteAll(path, source.data()));
        ASSERT_EQ(pngBlock(path), c.Block);

        TVTIcon icon;
        ASSERT_TRUE(icon.LoadFromFile(path));
        ASSERT_EQ(icon.GetImageCount(), 2);
        // Finds the large frame by its width, so this test does not depend on the order in which a
        // load arranges the frames.
        TVTImage* large = icon.GetImage(0)->GetWidth() == 256 ? icon.GetImage(0) : icon.GetImage(1);
        const QString again = Temp("again.ico");
        ASSERT_TRUE(icon.SaveToFile(again));
        QByteArray fresh;
        ASSERT_TRUE(TPngCodec::Encode(c.Pixels, fresh));
        // Bytes of another kind are encoded as every save encodes: RGBA at the usual level.
        EXPECT_EQ(pngBlock(again), c.Kept ? c.Block : fresh);
        const QByteArray firstSave = test::ReadAll(again);
        // A second save must give the same file. Saving may therefore neither use up nor replace
        // the block remembered from the load.
        ASSERT_TRUE(icon.SaveToFile(again));
        EXPECT_EQ(test::ReadAll(again), firstSave);

        // One pixel changed: the frame is encoded anew, from its own pixels.
        large->FBitmap.SetPixel(7, 9, 0x80123456u);
        // For the RGB case the changed pixel also brings in an alpha of 0x80, which the old block
        // could not hold. Decoding the new block and comparing it with the frame shows that this
        // alpha was kept.
        ASSERT_TRUE(icon.SaveToFile(again));
        const QByteArray changed = pngBlock(again);
        EXPECT_NE(changed, c.Block);
        const auto back = TPngCodec::Decode(changed);
        ASSERT_TRUE(back);
        EXPECT_TRUE(test::SameArgb(*back, large->FBitmap));
        TVTIcon reloaded;
        ASSERT_TRUE(reloaded.LoadFromFile(again));
        ASSERT_EQ(reloaded.GetImageCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(test::SameArgb(reloaded.GetImage(i)->FBitmap, icon.GetImage(i)->FBitmap)) << i;
    }
}

TEST_F(DocumentIO, ShowingADocumentLeavesItsFramesPixelsAsTheyWere)
{
    // Rendering reads the frames only: what a save remembered of them stays valid.
    TVTIcon icon;
    ASSERT_GE(icon.InsertNewImage(256, 256, bc32Bits), 0);
    icon.Selected()->FBitmap = test::RandomBitmap(256, 256, 5);
    std::unique_ptr<TVTLayeredImage> layered = MakeLayered(3, 30, 20);
    // Selecting the middle layer leaves one layer above and one below it, so rendering has to deal
    // with both sides of the selection.
    layered->Select(1);
    for (TVTMultiImage* doc : std::initializer_list<TVTMultiImage*>{&icon, layered.get()}) {
        // Qt gives an image a new cache key when it is detached for writing, even if the pixels
        // end up equal. Comparing keys thus catches a stray write access that a comparison of
        // pixels would miss.
        std::vector<qint64> keys;
        for (int i = 0; i < doc->GetImageCount(); ++i)
            keys.push_back(doc->GetImage(i)->FBitmap.Image().cacheKey());
        TBitmapTarget target;
        doc->RenderTo(target);
        EXPECT_FALSE(target.FBitmap.IsNull());
        for (int i = 0; i < doc->GetImageCount(); ++i)
            EXPECT_EQ(doc->GetImage(i)->FBitmap.Image().cacheKey(), keys[size_t(i)]) << i;
    }
}

// Two images of equal size and depth in one file count as the same format, so the loaded icon
// keeps a single frame.
TEST_F(DocumentIO, DuplicateFormatLoadsOnlyTheFirst)
{
    std::vector<TIcoImage> images(2);
    for (auto& image : images)
        image.Bitmap = test::RandomBitmap(32, 32, 5);
    const QString path = Temp("dup.ico");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    bool noBlack = false;
    ASSERT_TRUE(TIcoIO::WriteImages(file, images, false, noBlack));
    // Closing flushes what the file object still buffers; the load below opens the path on its own
    // and would otherwise see a short file.
    file.close();
    TVTIcon icon;
    ASSERT_TRUE(icon.LoadFromFile(path));
    EXPECT_EQ(icon.GetImageCount(), 1);
}

TEST_F(DocumentIO, CursorKeepsHotSpotsAndOversizedFramesAreNamed)
{
    // Must exist before the save, as it records the message that the save shows. The count of one
    // is checked against this object alone.
    TScriptedDialogService dialogs;
    TVTCursor cursor;
    ASSERT_GE(cursor.AddNewImage(32, 32, bc32Bits), 0);
    // The pointer is used again after the next AddNewImage and in the last comparison, so adding a
    // frame must not move the earlier ones in memory.
    auto* frame = static_cast<TVTImageCursor*>(cursor.Selected());
    frame->FBitmap = test::RandomBitmap(32, 32, 3);
    frame->FHotSpotX = 7;
    frame->FHotSpotY = 21;
    ASSERT_GE(cursor.AddNewImage(2048, 2048, bc32Bits), 0);
    const QString path = Temp("hot.cur");
    // Returns true although the 2048-pixel frame is left out, since the other frame could be
    // saved. The user learns of the loss from the message, which gives width, height and bit
    // depth.
    ASSERT_TRUE(cursor.SaveToFile(path));
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Message,
              QStringLiteral("The following unsupported images were not saved:\n   2048x2048 - 32"));

    TVTCursor back;
    ASSERT_TRUE(back.LoadFromFile(path));
    ASSERT_EQ(back.GetImageCount(), 1);
    const auto* loaded = static_cast<const TVTImageCursor*>(back.GetImage(0));
    EXPECT_EQ(loaded->FHotSpotX, 7);
    EXPECT_EQ(loaded->FHotSpotY, 21);
    EXPECT_TRUE(test::SameArgb(loaded->FBitmap, frame->FBitmap));
}

// Checks a save and load of a layered document, then its preview, then two damaged copies of the
// file. The copies are loaded into the document that already holds the good layers, so that a
// partial load would show.
TEST_F(DocumentIO, LayeredRoundTripIsExactAndKeepsEveryProperty)
{
    auto doc = MakeLayered(4, 24, 17);
    doc->Select(2);
    const QString path = Temp("doc.vel");
    ASSERT_TRUE(doc->SaveToFile(path));

    TVTLayeredImage back;
    ASSERT_TRUE(back.LoadFromFile(path));
    ASSERT_EQ(back.GetImageCount(), 4);
    EXPECT_EQ(back.SelectedIndex(), 2);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TVTImageLayer* a = doc->Layer(i);
        const TVTImageLayer* b = back.Layer(i);
        EXPECT_TRUE(test::SameArgb(a->FBitmap, b->FBitmap));
        EXPECT_EQ(a->FName, b->FName);
        EXPECT_EQ(a->GetBlendMode(), b->GetBlendMode());
        EXPECT_EQ(a->GetOpacity(), b->GetOpacity());
        EXPECT_EQ(a->FVisible, b->FVisible);
        EXPECT_EQ(a->FLockPixels, b->FLockPixels);
    }
    // The preview is the flattened picture.
    TVelIO io(false);
    const auto preview = io.LoadPreview(path);
    ASSERT_TRUE(preview.has_value());
    // Has the size of the layers, 24 by 17, as the preview is compared pixel by pixel with this
    // render of the document.
    TGPBitmap flat(24, 17);
    doc->RenderToBitmap(flat);
    EXPECT_TRUE(test::SameArgb(*preview, flat));

    // A damaged file changes nothing.
    QByteArray bytes = test::ReadAll(path);
    const QString cut = Temp("cut.vel");
    // Only the end is missing, so the start of the file still reads as valid. The load has to fail
    // without having replaced the layers already there.
    ASSERT_TRUE(test::WriteAll(cut, bytes.left(bytes.size() - 30)));
    EXPECT_FALSE(back.LoadFromFile(cut));
    EXPECT_EQ(back.GetImageCount(), 4);
    TScriptedDialogService dialogs;
    // The array still has its full length, because left() returned a copy. This one byte near the
    // start is therefore the only difference from the good file.
    bytes[4] = 2;
    ASSERT_TRUE(test::WriteAll(cut, bytes));
    EXPECT_FALSE(back.LoadFromFile(cut));
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Message, QStringLiteral("Invalid Velto image file!"));
    EXPECT_EQ(back.GetImageCount(), 4);
}

TEST_F(DocumentIO, LayeredWindowRenderEqualsFullRenderForEverySelectedLayer)
{
    auto doc = MakeLayered(5, 20, 12);
    // A plain composite: bottom layer first, each with its own operator and opacity.
    TGPBitmap reference(20, 12);
    reference.Fill(0x00FFFFFFu);
    // Runs from 4 down to 0 because layer 0 lies on top. Hidden layers are passed over, here layer
    // 2, whose opacity and blend mode must then have no effect.
    for (int i = 4; i >= 0; --i) {
        TVTImageLayer* layer = doc->Layer(i);
        if (layer->FVisible)
            TGDIBitmap::Merge(layer->FBitmap, reference, 0, 0, 20, 12, *layer->GetBlendObject(), layer->GetOpacity());
    }
    // The same document is rendered with each layer selected in turn. Whatever it keeps from the
    // previous RenderTo must be renewed when the selection moves, or the window would differ from
    // the reference.
    for (int selected = 0; selected < 5; ++selected) {
        SCOPED_TRACE(selected);
        doc->Select(selected);
        TBitmapTarget window;
        doc->RenderTo(window);
        TGPBitmap full(20, 12);
        full.Fill(0x00FFFFFFu);
        doc->RenderToBitmap(full);
        EXPECT_TRUE(test::SameArgb(window.FBitmap, full));
        EXPECT_TRUE(test::SameArgb(full, reference));
    }
}

// The first layer sets the size for the document, so a layer one pixel wider is refused with -1
// and nothing is added.
TEST_F(DocumentIO, LayeredDocumentsTakeOnlyLayersOfTheFirstSize)
{
    TVTLayeredImage doc;
    EXPECT_EQ(doc.AddNewImage(8, 8, bc32Bits), 0);
    EXPECT_EQ(doc.AddNewImage(9, 8, bc32Bits), -1);
    std::unique_ptr<TVTImage> icon = TVTImageIcon::Create(8, 8, bc32Bits);
    // The image has the right size but is an icon frame, not a layer. AddNewImage takes the owning
    // pointer by reference and must leave it filled on refusal, so the caller still owns the
    // image.
    EXPECT_EQ(doc.AddNewImage(icon), -1);
    EXPECT_NE(icon, nullptr);
    EXPECT_FALSE(doc.SaveToFile(QString()));
}

// Records three states, goes back to the first and compares it with a clone taken at that time. It
// covers what lies outside the layers too: zoom, selection mask, snapshot file and the choice of
// overwritable states.
TEST_F(DocumentIO, LayeredUndoBringsBackADeletedLayerWithItsPropertiesAndTheMask)
{
    auto doc = MakeLayered(4, 12, 10);
    doc->Select(2);
    doc->SetZoom(300);
    TGPBitmap mask(12, 10);
    mask.Fill(0xFF808080u);
    doc->FSelection->SetMask(mask);
    THistory& history = *doc->GetHistory();
    ASSERT_TRUE(doc->SaveHistoryState(history.FSelected, 10, "frmMain", "actOpen", htAllImages));
    const std::unique_ptr<TVTMultiImage> before = doc->Clone();
    // This reference to the stored item is read only up to the opening of its file, before the
    // next SaveHistoryState adds an item to the history.
    const TMemento& state = *history.GetItem(0);
    EXPECT_EQ(state.FWidth, 12);
    EXPECT_EQ(state.FHeight, 10);
    EXPECT_FALSE(state.FSelectionFileName.isEmpty());
    // The snapshot is a layered file without preview.
    QFile snapshot(state.FFileName);
    ASSERT_TRUE(snapshot.open(QIODevice::ReadOnly));
    TVelHeader header;
    ASSERT_EQ(TVelIO::ReadHeader(snapshot, header), TVelIO::vrOk);
    EXPECT_FALSE(header.HasPreview);
    EXPECT_EQ(header.PreviewSize, 0u);
    // The snapshot was written without a preview, yet the document's own flag must still be on.
    // Otherwise the next ordinary save would lose its preview.
    EXPECT_TRUE(doc->FSavePreview);

    doc->DeleteImage(1);
    doc->FSelection->Deselect();
    ASSERT_TRUE(doc->SaveHistoryState(history.FSelected, 10, "frmLayers", "actDeleteLayer", htLayer));
    ASSERT_EQ(history.GetCount(), 2);
    ASSERT_TRUE(doc->SaveHistoryState(history.FSelected, 10, "frmLayers", "actOpacity", htLayerProp));
    // State 2 holds a change of a layer property and may be overwritten by a following one. State
    // 1 holds the deletion of a layer and must stay a step of its own.
    EXPECT_TRUE(doc->CanOverwriteHistory(2));
    EXPECT_FALSE(doc->CanOverwriteHistory(1));
    EXPECT_FALSE(doc->SaveHistoryState(history.FSelected, 10, "frmLayers", "actNone", htNone));

    // Jumps from state 2 straight to state 0, so the restored document cannot depend on passing
    // through state 1.
    doc->LoadHistoryState(0);
    EXPECT_EQ(history.FSelected, 0);
    ExpectSameLayers(*doc, static_cast<const TVTLayeredImage&>(*before));
    EXPECT_EQ(doc->GetZoom(), 300);
    ASSERT_TRUE(doc->FSelection->HasMask());
    EXPECT_EQ(doc->FSelection->FMask.ScanLine(4)[4], 0xFF808080u);

    // Undo and redo on all layers are plain undo and redo.
    doc->ChangeHistoryStateOnAll(false);
    // The argument false moved forward from state 0 to state 1, where three layers and no mask
    // were recorded. True moves back, and at state 0 it has no further effect.
    EXPECT_EQ(history.FSelected, 1);
    EXPECT_EQ(doc->GetImageCount(), 3);
    EXPECT_FALSE(doc->FSelection->HasMask());
    doc->ChangeHistoryStateOnAll(true);
    EXPECT_EQ(history.FSelected, 0);
    EXPECT_EQ(doc->GetImageCount(), 4);
    doc->ChangeHistoryStateOnAll(true);
    EXPECT_EQ(history.FSelected, 0);

    // The backdrop follows the restored layers.
    TBitmapTarget window;
    doc->RenderTo(window);
    TGPBitmap full(12, 10);
    full.Fill(0x00FFFFFFu);
    doc->RenderToBitmap(full);
    EXPECT_TRUE(test::SameArgb(window.FBitmap, full));
}

TEST_F(DocumentIO, BadOrMissingLayeredSnapshotsChangeNothing)
{
    auto doc = MakeLayered(3, 8, 8);
    THistory& history = *doc->GetHistory();
    ASSERT_TRUE(doc->SaveHistoryState(history.FSelected, 10, "frmMain", "actOpen", htAllImages));
    doc->DeleteImage(0);
    ASSERT_TRUE(doc->SaveHistoryState(history.FSelected, 10, "frmLayers", "actDeleteLayer", htLayer));
    const std::unique_ptr<TVTMultiImage> now = doc->Clone();

    // The history still lists state 0 while its file is gone. Loading it must leave both the
    // selected state and the layers alone.
    QFile::remove(history.GetItem(0)->FFileName);
    TScriptedDialogService dialogs;
    doc->LoadHistoryState(0);
    EXPECT_EQ(history.FSelected, 1);
    ExpectSameLayers(*doc, static_cast<const TVTLayeredImage&>(*now));

    // Tries a file that ends after four letters, an empty one and one of 64 bytes of 0xFF.
    // WriteAll creates the file that was removed above.
    for (const QByteArray& bad : {QByteArray("VELT"), QByteArray(), QByteArray(64, '\xff')}) {
        ASSERT_TRUE(test::WriteAll(history.GetItem(0)->FFileName, bad));
        // SetMemento reports the failure through its result. LoadHistoryState is judged by its
        // effects instead: FSelected stays at 1 and the layers stay equal to the clone.
        EXPECT_FALSE(doc->SetMemento(*history.GetItem(0)));
        doc->LoadHistoryState(0);
        EXPECT_EQ(history.FSelected, 1);
        ExpectSameLayers(*doc, static_cast<const TVTLayeredImage&>(*now));
    }
    EXPECT_TRUE(dialogs.Messages.empty());
}

} // namespace velto
