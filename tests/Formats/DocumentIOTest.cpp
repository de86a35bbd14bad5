#include "Formats/IcoIO.h"
#include "Formats/MultiImageIO.h"
#include "Formats/VelIO.h"
#include "Model/GDIUtils.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace velto {

namespace {

class TBitmapTarget : public IRenderTarget {
public:
    TGPBitmap* BackBuffer() override { return &FBitmap; }
    void ResizeCanvas(int Width, int Height) override { FBitmap = TGPBitmap(Width, Height); }
    TGPBitmap FBitmap;
};

class DocumentIO : public ::testing::Test {
protected:
    void SetUp() override { RegisterDocumentFormats(); }
};

QString Temp(const QString& name) { return test::NewTempFolder() + "/" + name; }

std::unique_ptr<TVTLayeredImage> MakeLayered(int layers, int w, int h)
{
    auto doc = std::make_unique<TVTLayeredImage>();
    for (int i = 0; i < layers; ++i) {
        EXPECT_EQ(doc->AddNewImage(w, h, bc32Bits), i);
        TVTImageLayer* layer = doc->Layer(i);
        layer->FBitmap = test::RandomBitmap(w, h, uint32_t(i + 1));
        layer->FName = QStringLiteral("Layer %1").arg(i);
        layer->SetBlendMode(TBlendMode((i * 7) % BlendModeCount));
        layer->SetOpacity(100 - 9 * i);
        layer->FVisible = i != 2;
        layer->FLockPixels = i == 1;
    }
    return doc;
}

} // namespace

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
            EXPECT_TRUE(a->FDataType > b->FDataType || (a->FDataType == b->FDataType && a->GetWidth() >= b->GetWidth()));
        }
        for (int i = 0; i < icon.GetImageCount(); ++i) {
            const auto* frame = static_cast<const TVTImageIcon*>(icon.GetImage(i));
            EXPECT_EQ(frame->FCompress, frame->GetWidth() == 256);
        }
    }
}

TEST_F(DocumentIO, IconRoundTripAndFailedLoadLeavesDocumentAlone)
{
    TVTIcon icon;
    ASSERT_GE(icon.InsertNewImage(16, 16, bc32Bits), 0);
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
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.GetImage(i)->FDataType, icon.GetImage(i)->FDataType);
        EXPECT_TRUE(test::SameArgb(back.GetImage(i)->FBitmap, icon.GetImage(i)->FBitmap)) << i;
    }

    const QString garbage = Temp("garbage.ico");
    ASSERT_TRUE(test::WriteAll(garbage, QByteArray::fromHex("000001000100") + QByteArray(40, 'x')));
    back.FVerbose = false;
    EXPECT_FALSE(back.LoadFromFile(garbage));
    EXPECT_EQ(back.GetImageCount(), 3);

    // A save that cannot succeed leaves the old file untouched.
    TVTIcon empty;
    EXPECT_FALSE(empty.SaveToFile(path));
    TVTIcon tooBig;
    tooBig.FVerbose = false;
    ASSERT_GE(tooBig.AddNewImage(2048, 2048, bc32Bits), 0);
    EXPECT_FALSE(tooBig.SaveToFile(path));
    TVTIcon again;
    ASSERT_TRUE(again.LoadFromFile(path));
    EXPECT_EQ(again.GetImageCount(), 3);
}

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
    file.close();
    TVTIcon icon;
    ASSERT_TRUE(icon.LoadFromFile(path));
    EXPECT_EQ(icon.GetImageCount(), 1);
}

TEST_F(DocumentIO, CursorKeepsHotSpotsAndOversizedFramesAreNamed)
{
    TScriptedDialogService dialogs;
    TVTCursor cursor;
    ASSERT_GE(cursor.AddNewImage(32, 32, bc32Bits), 0);
    auto* frame = static_cast<TVTImageCursor*>(cursor.Selected());
    frame->FBitmap = test::RandomBitmap(32, 32, 3);
    frame->FHotSpotX = 7;
    frame->FHotSpotY = 21;
    ASSERT_GE(cursor.AddNewImage(2048, 2048, bc32Bits), 0);
    const QString path = Temp("hot.cur");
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
    TGPBitmap flat(24, 17);
    doc->RenderToBitmap(flat);
    EXPECT_TRUE(test::SameArgb(*preview, flat));

    // A damaged file changes nothing.
    QByteArray bytes = test::ReadAll(path);
    const QString cut = Temp("cut.vel");
    ASSERT_TRUE(test::WriteAll(cut, bytes.left(bytes.size() - 30)));
    EXPECT_FALSE(back.LoadFromFile(cut));
    EXPECT_EQ(back.GetImageCount(), 4);
    TScriptedDialogService dialogs;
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
    for (int i = 4; i >= 0; --i) {
        TVTImageLayer* layer = doc->Layer(i);
        if (layer->FVisible)
            TGDIBitmap::Merge(layer->FBitmap, reference, 0, 0, 20, 12, *layer->GetBlendObject(), layer->GetOpacity());
    }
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

TEST_F(DocumentIO, LayeredDocumentsTakeOnlyLayersOfTheFirstSize)
{
    TVTLayeredImage doc;
    EXPECT_EQ(doc.AddNewImage(8, 8, bc32Bits), 0);
    EXPECT_EQ(doc.AddNewImage(9, 8, bc32Bits), -1);
    std::unique_ptr<TVTImage> icon = TVTImageIcon::Create(8, 8, bc32Bits);
    EXPECT_EQ(doc.AddNewImage(icon), -1);
    EXPECT_NE(icon, nullptr);
    EXPECT_FALSE(doc.SaveToFile(QString()));
}

} // namespace velto
