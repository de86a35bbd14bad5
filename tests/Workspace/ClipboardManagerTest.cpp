/*
 * Drives a clipboard manager through copy, cut and paste and checks the Qt clipboard, the
 * selection, the layers and the history afterwards. A test opens a document, which Doc() then
 * returns, copies from it, and often opens a second one so that the paste lands elsewhere. Copying
 * leaves an opaque PNG on the clipboard and a private picture with its alpha, read through Clip();
 * several checks tell which of the two a paste used. The clipboard, settings and managers are
 * shared state, so the order of opening, copying and pasting matters.
 */
#include "Workspace/ClipboardManager.h"

#include "EditingFixture.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Platform/BmpCodec.h"
#include "Platform/ByteOrder.h"
#include "Platform/PngCodec.h"
#include "Services/Core/Language.h"
#include "Workspace/ZoomBase.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <zlib.h>

#include <cstdlib>

namespace velto {

namespace {

// Alpha 128 keeps the two outcomes of a paste apart: the private picture gives 0x80FF0000, while
// the composite on white is 0xFFFF7F7F.
constexpr uint32_t HalfRed = 0x80FF0000u;

uint32_t Channel(uint32_t Argb, int Shift)
{
    return (Argb >> Shift) & 0xFF;
}

// Within one step per channel.
bool Near(uint32_t A, uint32_t B)
{
    // The casts to int matter: subtracting the unsigned channels would wrap round for a smaller A.
    // Alpha is compared too, so a half-transparent pixel does not pass for an opaque one.
    for (const int shift : {0, 8, 16, 24})
        if (std::abs(int(Channel(A, shift)) - int(Channel(B, shift))) > 1)
            return false;
    return true;
}

// Straight-alpha "over" of one colour onto an opaque one, as the test reckons it.
uint32_t Over(uint32_t Src, uint32_t Dst)
{
    const uint32_t a = Channel(Src, 24);
    uint32_t result = 0xFF000000u;
    // The weights a and 255 - a add up to 255, so a channel stays within 0 to 255, and adding 127
    // rounds to the nearest value. Half red on white gives green (0 * 128 + 255 * 127 + 127) / 255
    // = 127.
    for (const int shift : {0, 8, 16})
        result |= ((Channel(Src, shift) * a + Channel(Dst, shift) * (255 - a) + 127) / 255) << shift;
    return result;
}

TGPBitmap Filled(int Width, int Height, uint32_t Color)
{
    TGPBitmap bitmap(Width, Height);
    bitmap.Fill(Color);
    return bitmap;
}

// A PNG whose header announces Width x Height, followed by nothing.
QByteArray PngHeaderOnly(uint32_t Width, uint32_t Height)
{
    QByteArray png;
    TPngCodec::Encode(Filled(1, 1, 0xFF000000u), png);
    // The IHDR chunk's width and height follow the signature and the chunk's length and
    // type; its check sum covers the type and the data.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char((Width >> (24 - 8 * i)) & 0xFF);
        png[20 + i] = char((Height >> (24 - 8 * i)) & 0xFF);
    }
    // Offset 12 is the chunk type; its 4 bytes and the 13 data bytes make 17, so the sum belongs
    // at 12 + 17 = 29. Left unpatched, the old sum would let a decoder refuse the header as
    // corrupt before looking at the size.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    // 8 signature bytes, then 4 length, 4 type, 13 data and 4 check sum bytes make 33, so the cut
    // falls just before the next chunk.
    return png.left(33);
}

void PutPicture(const QString& Type, const QByteArray& Data)
{
    // setMimeData takes ownership of the object and replaces the whole content, so nothing is
    // deleted here and no earlier format survives.
    auto* data = new QMimeData;
    data->setData(Type, Data);
    QGuiApplication::clipboard()->setMimeData(data);
}

void PutPng(const TGPBitmap& Picture)
{
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(Picture, png));
    PutPicture("image/png", png);
}

class ClipboardManagerTest : public test::EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // The clipboard belongs to the application and outlives a single test, so content from the
        // test before would otherwise still be there.
        QGuiApplication::clipboard()->clear();
    }

    // A 4 x 4 icon of opaque blue with HalfRed in its top-left 2 x 2, which is selected.
    TfrmCanvas* OpenHalfRed()
    {
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(4, 4, bc32Bits);
        TGPBitmap& bmp = doc->GetImage(0)->FBitmap;
        bmp.Fill(0xFF0000FFu);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                bmp.ScanLine(y)[x] = HalfRed;
        TfrmCanvas* wnd = Open(std::move(doc));
        // The mask spans the whole 4 x 4 frame, black outside and white inside the selection,
        // because Copy takes nothing from a mask of another size.
        TGPBitmap mask = Filled(4, 4, 0xFF000000u);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                mask.ScanLine(y)[x] = 0xFFFFFFFFu;
        Doc().FSelection->SetMask(mask);
        Doc().FSelection->CreateMaskRegion(100);
        return wnd;
    }
    TfrmCanvas* OpenEmptyIcon(int Side)
    {
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(Side, Side, bc32Bits);
        return Open(std::move(doc));
    }
    QByteArray ClipboardPng() const { return QGuiApplication::clipboard()->mimeData()->data("image/png"); }
    bool MoveToolSelected() const
    {
        return std::count(Fixture->Log.begin(), Fixture->Log.end(), QStringLiteral("SelectMovePixTool")) > 0;
    }

    TClipboardManager& Manager() const { return *ClipboardMngr; }
};

TEST_F(ClipboardManagerTest, CopyOffersAnOpaqueCompositeAndPasteRestoresTheAlpha)
{
    OpenHalfRed();
    Manager().Copy(Doc());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{"image/png"});

    // Our decoder and Pillow read the composite on white, opaque, straight alpha.
    const QByteArray png = ClipboardPng();
    const std::optional<TGPBitmap> read = TPngCodec::Decode(png);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetWidth(), 2);
    ASSERT_EQ(read->GetHeight(), 2);
    const uint32_t pink = Over(HalfRed, 0xFFFFFFFFu);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_TRUE(Near(read->ScanLine(y)[x], pink)) << std::hex << read->ScanLine(y)[x];
    const QString file = Folder + "/clip.png";
    ASSERT_TRUE(test::WriteAll(file, png));
    QByteArray out;
    ASSERT_EQ(test::RunTool("/usr/bin/python3",
                            {"-c",
                             "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGBA')\n"
                             "print(' '.join('%d,%d,%d,%d' % p for p in im.getdata()))",
                             file},
                            &out),
              0);
    for (const QByteArray& pixel : out.trimmed().split(' ')) {
        const QList<QByteArray> c = pixel.split(',');
        ASSERT_EQ(c.size(), 4);
        EXPECT_TRUE(
            Near(0u + (c[3].toUInt() << 24) + (c[0].toUInt() << 16) + (c[1].toUInt() << 8) + c[2].toUInt(), pink))
            << pixel.constData();
    }

    // Pasted into another window: the private copy, alpha 128 exactly, floating at (0, 0)
    // with the move tool, and no step.
    OpenEmptyIcon(8);
    const int steps = Steps();
    Manager().Paste(Doc());
    const TSelection& sel = *Doc().FSelection;
    ASSERT_TRUE(sel.HasSelection());
    // Compared exactly: the decoded PNG would give opaque pink here, so equality proves that the
    // private picture was used.
    EXPECT_TRUE(test::SameArgb(sel.FSel, Filled(2, 2, HalfRed)));
    EXPECT_EQ(sel.FSelRect.X, 0);
    EXPECT_EQ(sel.FSelRect.Y, 0);
    EXPECT_EQ(sel.FSelRect.Width, 2);
    EXPECT_TRUE(MoveToolSelected());
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ClipboardManagerTest, OurPictureStandsForTheLatestCopyOnly)
{
    // What a paste of our own picture gives after each sequence: the private copy with
    // its alpha while it belongs to that picture, else the opaque composite.
    const uint32_t pink = Over(HalfRed, 0xFFFFFFFFu);
    const struct {
        const char* Name;
        bool Reset;
        bool SecondCopy;
        uint32_t Expected;
    } cases[] = {
        {"copy", false, false, HalfRed},
        {"copy, reset", true, false, pink},
        {"copy, copy again", false, true, HalfRed},
        {"copy, reset, copy again", true, true, HalfRed},
    };
    for (const auto& c : cases) {
        OpenHalfRed();
        Manager().Copy(Doc());
        // ResetClip drops the private picture but leaves the PNG on the clipboard, so the paste
        // still succeeds, now with opaque 0xFFFF7F7F.
        if (c.Reset)
            Manager().ResetClip();
        if (c.SecondCopy)
            Manager().Copy(Doc());
        OpenEmptyIcon(8);
        Manager().Paste(Doc());
        ASSERT_TRUE(Doc().FSelection->HasSelection()) << c.Name;
        const TGPBitmap& pasted = Doc().FSelection->FSel;
        ASSERT_EQ(pasted.GetWidth(), 2) << c.Name;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_TRUE(Near(pasted.ScanLine(y)[x], c.Expected)) << c.Name << std::hex << pasted.ScanLine(y)[x];
        // Near allows one step, so the top-left alpha is checked again without tolerance: 128 for
        // the private picture, 255 for the composite.
        EXPECT_EQ(pasted.ScanLine(0)[0] >> 24, c.Expected >> 24) << c.Name;
    }
}

TEST_F(ClipboardManagerTest, AForeignPictureKeepsItsPixelsAndAlphaAndAnotherSizeResetsTheCopy)
{
    OpenHalfRed();
    Manager().Copy(Doc());
    // The same 2 x 2 size as the private picture, so size alone cannot tell the two apart and a
    // wrong match would bring back half red.
    TGPBitmap foreign = Filled(2, 2, 0x4000FF00u);
    foreign.ScanLine(1)[1] = 0xFF123456u;
    PutPng(foreign);
    OpenEmptyIcon(8);
    Manager().Paste(Doc());
    ASSERT_TRUE(Doc().FSelection->HasSelection());
    EXPECT_TRUE(test::SameArgb(Doc().FSelection->FSel, foreign));
    EXPECT_EQ(Manager().Clip().GetWidth(), 2);

    // A picture of another size resets the private copy; a BMP is read as well.
    QByteArray bmp;
    ASSERT_TRUE(TBmpCodec::Encode24(Filled(3, 3, 0xFF808080u), bmp));
    PutPicture("image/bmp", bmp);
    Manager().Paste(Doc());
    EXPECT_TRUE(test::SameArgb(Doc().FSelection->FSel, Filled(3, 3, 0xFF808080u)));
    EXPECT_EQ(Manager().Clip().GetWidth(), 1);
    EXPECT_EQ(Manager().Clip().GetHeight(), 1);
}

TEST_F(ClipboardManagerTest, APasteLandsAtTheVisibleCornerOfAZoomedScrolledCanvas)
{
    OpenHalfRed();
    Manager().Copy(Doc());
    TfrmCanvas* wnd = OpenEmptyIcon(256);
    IZoomView& view = *wnd->Zoom().GetImage();
    // At 400 per cent the 256 pixel icon is 1024 wide, and a scroll of 200 screen pixels hides 200
    // / 4 = 50 picture columns, so the paste is expected at X 50.
    view.SetZoom(400);
    view.SetHorzPosition(200);
    ASSERT_EQ(view.GetHorzPosition(), 200);
    ASSERT_EQ(view.GetVertPosition(), 0);
    Manager().Paste(Doc());
    const TSelection& sel = *Doc().FSelection;
    EXPECT_EQ(sel.FSelRect.X, 50);
    EXPECT_EQ(sel.FSelRect.Y, 0);
    EXPECT_EQ(sel.FSelRect.Width, 2);
    EXPECT_EQ(sel.FMask.ScanLine(0)[50] & 0xFF, 0xFFu);
    EXPECT_EQ(sel.FMask.ScanLine(0)[49] & 0xFF, 0u);
}

TEST_F(ClipboardManagerTest, CopyTakesNothingWithoutAMaskOfTheFramesSize)
{
    PutPicture("text/plain", "kept");
    OpenEmptyIcon(4);
    Manager().Copy(Doc());
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));
    // A mask left at another size, as a crop may leave it.
    Doc().FSelection->SelectAll(2, 2);
    // The 2 x 2 mask on a 4 x 4 frame does select pixels, so here the size mismatch is what stops
    // the copy.
    Manager().Copy(Doc());
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST_F(ClipboardManagerTest, NothingPasteableLeavesSelectionAndHistoryAsTheyWere)
{
    QByteArray good;
    ASSERT_TRUE(TPngCodec::Encode(Filled(6, 6, 0xFF00FF00u), good));
    // The forged header reads as valid, so the cases below fail for what follows it or for the
    // size it claims, not for a bad check sum.
    ASSERT_TRUE(TPngCodec::ReadSize(PngHeaderOnly(100000, 100000)));
    struct TCase {
        const char* Name;
        std::function<void()> Put;
    };
    // 100000 x 100000 is 10^10 pixels, which overflows a 32-bit pixel count. 30000 x 30000 is 900
    // million pixels, which fit, but their 3.6 billion bytes at 4 per pixel exceed a signed 32-bit
    // size, so the two claims probe different limits.
    const TCase cases[] = {
        {"empty", [] { QGuiApplication::clipboard()->clear(); }},
        {"text only", [] { PutPicture("text/plain", "hello"); }},
        {"truncated PNG", [good] { PutPicture("image/png", good.left(good.size() / 2)); }},
        {"PNG claiming 100000 x 100000", [] { PutPicture("image/png", PngHeaderOnly(100000, 100000)); }},
        {"PNG claiming 30000 x 30000", [] { PutPicture("image/png", PngHeaderOnly(30000, 30000)); }},
        {"garbage BMP", [] { PutPicture("image/bmp", QByteArray("BM\xff\xff\xff\x7f garbage")); }},
        {"cancelled paste question", [this] {
             // The picture is larger than the frame and than a new image; each answer asks
             // for the Import dialog, which is not there.
             PutPng(Filled(1100, 10, 0xFF00FF00u));
             // The setting stays changed, so this case has to remain the last one. Two answers are
             // queued, one for Paste and one for PasteToImage.
             Setting->PasteAction = TResizeAction::raPrompt;
             Messages.Answer({2, true, false});
             Messages.Answer({2, true, false});
         }}};
    OpenHalfRed();
    const TGPBitmap mask = Doc().FSelection->FMask.Clone();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Put();
        const int steps = Steps();
        Manager().Paste(Doc());
        Manager().PasteToImage();
        EXPECT_EQ(WinMngr->GetCount(), 1);
        // The mask is still set, yet HasSelection is false: it tells of floating pixels, which
        // appear after a successful paste.
        EXPECT_FALSE(Doc().FSelection->HasSelection());
        EXPECT_TRUE(test::SameArgb(Doc().FSelection->FMask, mask));
        EXPECT_EQ(Steps(), steps);
    }
}

TEST_F(ClipboardManagerTest, PasteToLayerAddsALayerThatUndoRemoves)
{
    auto doc = std::make_unique<TVTLayeredImage>();
    doc->AddNewImage(8, 8, bc32Bits);
    doc->Select(0);
    Open(std::move(doc));
    PutPng(Filled(4, 4, 0xFFFF0000u));
    Manager().PasteToLayer(Doc());
    ASSERT_EQ(Doc().GetImageCount(), 2);
    EXPECT_EQ(LastStep(), "frmMain/actPaste/" + QString::number(int(htAllImages)));
    // Fitted to the layer's size, centred, never enlarged.
    const TGPBitmap& layer = Doc().Selected()->FBitmap;
    // A 4 x 4 picture in an 8 x 8 layer starts at (8 - 4) / 2 = 2, so (2, 2) is red and (0, 0)
    // stays transparent.
    EXPECT_EQ(layer.ScanLine(2)[2], 0xFFFF0000u);
    EXPECT_EQ(layer.ScanLine(0)[0] >> 24, 0u);
    HistoryMngr->Undo();
    EXPECT_EQ(Doc().GetImageCount(), 1);
}

TEST_F(ClipboardManagerTest, PasteToImageFitsALargePictureIntoANewLayeredImage)
{
    PutPng(Filled(2000, 1500, 0xFF336699u));
    Messages.Answer({0, true, false});
    Manager().PasteToImage();
    ASSERT_EQ(WinMngr->GetCount(), 1);
    auto* layered = dynamic_cast<TVTLayeredImage*>(&Doc());
    ASSERT_NE(layered, nullptr);
    ASSERT_EQ(layered->GetImageCount(), 1);
    // The picture is scaled by 1024 / 2000 = 0.512, and 1500 * 0.512 = 768, so the proportions are
    // kept.
    EXPECT_EQ(layered->Selected()->GetWidth(), 1024);
    EXPECT_EQ(layered->Selected()->GetHeight(), 768);
    EXPECT_EQ(dynamic_cast<TVTImageLayer*>(layered->Selected())->FName, "Layer 1");
    EXPECT_EQ(LastStep(), "frmMain/actPaste/" + QString::number(int(htAllImages)));
}

TEST_F(ClipboardManagerTest, CopyMergedCopiesTheFlattenedPictureAndCutRecordsTheDelete)
{
    auto doc = std::make_unique<TVTLayeredImage>();
    doc->AddNewImage(4, 4, bc32Bits);
    doc->AddNewImage(4, 4, bc32Bits);
    // Index 0 is the top layer: half red over opaque blue.
    doc->GetImage(0)->FBitmap.Fill(HalfRed);
    doc->GetImage(1)->FBitmap.Fill(0xFF0000FFu);
    doc->Select(0);
    Open(std::move(doc));
    Doc().FSelection->SelectAll(4, 4);
    Doc().FSelection->CreateMaskRegion(100);
    Manager().CopyMerged(Doc());
    EXPECT_EQ(Doc().GetImageCount(), 2);
    ASSERT_EQ(Manager().Clip().GetWidth(), 4);
    const uint32_t merged = Over(HalfRed, 0xFF0000FFu);
    EXPECT_TRUE(Near(Manager().Clip().ScanLine(3)[3], merged)) << std::hex << Manager().Clip().ScanLine(3)[3];

    OpenHalfRed();
    Manager().Cut(Doc());
    EXPECT_EQ(LastStep(), "frmMain/actDel/" + QString::number(int(htImage)));
    EXPECT_EQ(Doc().Selected()->FBitmap.ScanLine(0)[0] >> 24, 0u);
    EXPECT_TRUE(test::SameArgb(Manager().Clip(), Filled(2, 2, HalfRed)));
}

TEST_F(ClipboardManagerTest, ClosingClearsOnlyOurOwnPicture)
{
    OpenHalfRed();
    Setting->ClearClipboard = true;
    {
        // A manager of its own in an inner scope, so that its destructor runs at the closing brace
        // while the test still watches the clipboard.
        TClipboardManager own;
        own.Copy(Doc());
        ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));
    }
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData() &&
                 QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));
    {
        TClipboardManager own;
        own.Copy(Doc());
        // Same size as our picture but other content: the destructor must recognise that the
        // clipboard no longer holds its own.
        PutPng(Filled(2, 2, 0xFF010203u));
    }
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));
    // Our picture answers even after the manager that made it is gone.
    Setting->ClearClipboard = false;
    {
        TClipboardManager own;
        own.Copy(Doc());
    }
    EXPECT_TRUE(TPngCodec::Decode(ClipboardPng()));
}

} // namespace

} // namespace velto
