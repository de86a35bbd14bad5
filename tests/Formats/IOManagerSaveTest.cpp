/*
 * Checks Save, SaveAs and ExportImage down to the bytes on disk. Helpers put a document into a
 * fake window of the road and mark it modified. After the call a test compares the return value,
 * the window's path, preferred type and modified mark, the list of recent files, the messages and
 * the file itself. A cancel or a failed write must leave both the old file and the window's state
 * alone. The colour behind exports without transparency comes through a hook, which the fixture
 * installs and removes.
 */
#include "FileRoadFakes.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"
#include "PeerDecode.h"
#include "Platform/ApngCodec.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Lies outside the fixture because the hook is a plain function and can carry no object. SetUp
// resets it, so a value set by one test does not reach the next.
uint32_t Background = 0x00FFFFFFu;
uint32_t CurrentBackground()
{
    return Background;
}

// A picture-backed layered image of Layers layers in a window of the road, its path,
// preferred type and modified mark as an opened file gives them.
test::TFakeWindow& OpenLayered(test::TFileRoad& road, const QString& path, TFileTypes preferred, int layers = 1,
                               int width = 40, int height = 30)
{
    auto doc = std::make_unique<TVTLayeredImage>();
    for (int i = 0; i < layers; ++i) {
        EXPECT_GE(doc->AddNewImage(width, height, bc32Bits), 0);
        // The seed differs from layer to layer, so a merge in the wrong order would give another
        // picture.
        doc->GetImage(i)->FBitmap = test::RandomBitmap(width, height, uint32_t(i + 1));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                doc->GetImage(i)->FBitmap.ScanLine(y)[x] |= 0xFF000000u;
    }
    doc->Select(0);
    doc->SetPreferedExtension(preferred);
    // New also selects the window, which the lines below rely on.
    EXPECT_TRUE(road.Windows.New(path));
    road.Windows.Selected()->SetImage(std::move(doc));
    // Comes last, so that the window counts as changed whatever SetImage does to the mark.
    road.Windows.Selected()->SetModified(true);
    return *road.Windows.Selected();
}

// The window takes over the document; the caller's pointer is empty afterwards and the document is
// reached through FImage. The returned reference belongs to the road and must not outlive it.
test::TFakeWindow& OpenDocument(test::TFileRoad& road, const QString& path, std::unique_ptr<TVTMultiImage> doc)
{
    EXPECT_TRUE(road.Windows.New(path));
    road.Windows.Selected()->SetImage(std::move(doc));
    road.Windows.Selected()->SetModified(true);
    return *road.Windows.Selected();
}

std::unique_ptr<TVTIcon> IconOf(std::initializer_list<std::pair<int, TBitCount>> frames)
{
    auto doc = std::make_unique<TVTIcon>();
    // The frames stay as AddNewImage makes them. The background test depends on that, as it
    // expects their pixels to be fully transparent.
    for (const auto& [side, bits] : frames)
        EXPECT_GE(doc->AddNewImage(side, side, bits), 0);
    doc->Select(0);
    return doc;
}

QStringList MessagesOf(const TScriptedDialogService& dialogs)
{
    QStringList texts;
    for (const TMessageRequest& message : dialogs.Messages)
        texts << message.Message;
    return texts;
}

class IOManagerSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDocumentFormats();
        FSaved = Setting;
        Setting = &FSettings;
        FFolder = test::NewTempFolder();
        // The hook is global, hence its removal in TearDown.
        SetExportBackgroundHook(&CurrentBackground);
        Background = 0x00FFFFFFu;
    }
    void TearDown() override
    {
        SetExportBackgroundHook(nullptr);
        Setting = FSaved;
    }
    QString Path(const QString& name) const { return FFolder + '/' + name; }

    TScriptedDialogService FDialogs;
    TGlobalSetting FSettings;
    TGlobalSetting* FSaved = nullptr;
    QString FFolder;
    test::TFileRoad FRoad;
};

TEST_F(IOManagerSave, FirstSaveOfAPictureAsksItsOptionsOnceAndKeepsThePath)
{
    const QString path = Path("photo.jpg");
    test::TFakeWindow& wnd = OpenLayered(FRoad, path, ftJpg);
    // One answer for two saves: the first has to ask for the options, the second has to use those
    // kept in FParam.
    FDialogs.AnswerOptions(TExportOptions{80, true, true, false});
    ASSERT_TRUE(FRoad.IO->Save());
    ASSERT_EQ(FDialogs.OptionRequests.size(), 1u);
    EXPECT_EQ(FDialogs.OptionRequests[0].Kind, TExportOptionsKind::okJpeg);
    EXPECT_EQ(wnd.FPath, path);
    EXPECT_FALSE(wnd.FModified);
    EXPECT_FALSE(wnd.FFirstExport);
    ASSERT_TRUE(wnd.FParam);
    EXPECT_EQ(dynamic_cast<const TExportJpgParam&>(*wnd.FParam).Quality(), 80);
    EXPECT_EQ(QImage(path).size(), QSize(40, 30));
    EXPECT_EQ(FRoad.Recorder.FRecent, QStringList{path});
    EXPECT_EQ(FRoad.Recorder.FBusy, 0);
    EXPECT_EQ(FRoad.Recorder.FDrops, 1);

    // Marked as changed again, so that the cleared mark below can only come from the second save.
    wnd.SetModified(true);
    ASSERT_TRUE(FRoad.IO->Save());
    EXPECT_EQ(FDialogs.OptionRequests.size(), 1u);
    EXPECT_FALSE(wnd.FModified);
    EXPECT_TRUE(FDialogs.Messages.empty());
}

TEST_F(IOManagerSave, CancelledOptionsChangeNothing)
{
    const QString path = Path("photo.jpg");
    ASSERT_TRUE(test::WriteAll(path, "old contents"));
    test::TFakeWindow& wnd = OpenLayered(FRoad, path, ftJpg);
    // An empty answer is the cancel. Since it comes before anything is written, the old contents,
    // the mark and the first-export state must all survive.
    FDialogs.AnswerOptions(std::nullopt);
    EXPECT_FALSE(FRoad.IO->Save());
    EXPECT_TRUE(wnd.FModified);
    EXPECT_TRUE(wnd.FFirstExport);
    EXPECT_FALSE(wnd.FParam);
    EXPECT_TRUE(FRoad.Recorder.FRecent.isEmpty());
    EXPECT_TRUE(FDialogs.Messages.empty());
    EXPECT_EQ(test::ReadAll(path), "old contents");
    EXPECT_EQ(FRoad.Recorder.FBusy, 0);
}

TEST_F(IOManagerSave, PngSaveAsOfAnIconExportsTheSelectedFrameOnly)
{
    const QString icon = Path("icon.ico");
    test::TFakeWindow& wnd = OpenDocument(FRoad, icon, IconOf({{16, bc32Bits}, {32, bc32Bits}}));
    // The second frame is selected, and its 32 pixels a side tell it from the first one with 16 in
    // the written file.
    wnd.FImage->Select(1);
    const QString png = Path("frame.png");
    // SaveAs gives false although the file is written, because the window still holds the icon
    // with all its frames: path, type and modified mark stay as they were. Success therefore has
    // to be read from the file and the recent list.
    EXPECT_FALSE(FRoad.IO->SaveAs(png));
    EXPECT_EQ(QImage(png).size(), QSize(32, 32));
    EXPECT_EQ(FRoad.Recorder.FRecent, QStringList{png});
    EXPECT_EQ(wnd.FPath, icon);
    EXPECT_EQ(wnd.FImage->FPreferedExtension, ftIco);
    EXPECT_TRUE(wnd.FModified);
}

TEST_F(IOManagerSave, PngSaveAsOfALayeredImageTakesThePathAndWarnsOnceAboutLayers)
{
    test::TFakeWindow& wnd = OpenLayered(FRoad, "Untitled-1", ftVel, 3);
    const QString png = Path("merged.png");
    // False again, yet here the window does move to the new path and type and loses its mark. A
    // caller cannot tell from the result alone whether the path was taken.
    EXPECT_FALSE(FRoad.IO->SaveAs(png));
    EXPECT_EQ(wnd.FPath, png);
    EXPECT_EQ(wnd.FImage->FPreferedExtension, ftPng);
    EXPECT_FALSE(wnd.FModified);
    EXPECT_FALSE(wnd.FFirstExport);
    EXPECT_TRUE(wnd.FLayerWarning);
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message,
              "This image format does not support layers. Layers will be merged in the saved image.");
    EXPECT_EQ(FDialogs.Messages[0].DlgType, TMsgDlgType::mtWarning);
    // The written picture is the three layers merged, the top layer (first) in front.
    const auto& doc = dynamic_cast<const TVTLayeredImage&>(*wnd.FImage);
    // The document draws itself over a cleared bitmap of the same size, which gives the reference
    // for the decoded file.
    TGPBitmap expected(40, 30);
    expected.Fill(0);
    doc.RenderToBitmap(expected);
    const std::optional<TGPBitmap> written = test::PillowDecode(png);
    ASSERT_TRUE(written);
    EXPECT_TRUE(test::SameArgb(*written, expected));

    // The window remembers in FLayerWarning that the warning was shown, so a second export of the
    // three layers adds no message.
    FRoad.IO->ExportImage(Path("second.bmp"), true);
    EXPECT_EQ(FDialogs.Messages.size(), 1u);
}

TEST_F(IOManagerSave, IcoSaveAsOfACursorUsesItsOwnWriter)
{
    auto cursor = std::make_unique<TVTCursor>();
    ASSERT_GE(cursor->AddNewImage(32, 32, bc32Bits), 0);
    cursor->Select(0);
    test::TFakeWindow& wnd = OpenDocument(FRoad, Path("arrow.cur"), std::move(cursor));
    // Options left from an earlier JPEG export, set here so that the check below shows that the
    // change of format discards them.
    wnd.FParam = std::make_unique<TExportJpgParam>(50);
    const QString ico = Path("arrow.ico");
    ASSERT_TRUE(FRoad.IO->SaveAs(ico));
    EXPECT_EQ(wnd.FPath, ico);
    EXPECT_EQ(wnd.FImage->FPreferedExtension, ftIco);
    EXPECT_FALSE(wnd.FModified);
    EXPECT_FALSE(wnd.FParam);
    EXPECT_EQ(FRoad.Recorder.FRecent, QStringList{ico});
    // A cursor file: resource type 2.
    EXPECT_EQ(test::ReadAll(ico).mid(0, 4), QByteArray("\0\0\2\0", 4));
}

TEST_F(IOManagerSave, SaveAsAsksBeforeItOverwritesItsOwnFormat)
{
    const QString ico = Path("exists.ico");
    ASSERT_TRUE(test::WriteAll(ico, "keep me"));
    test::TFakeWindow& wnd = OpenDocument(FRoad, "Untitled-1", IconOf({{16, bc32Bits}}));
    // The No must keep the file and also the window's old path, since the second attempt starts
    // from the same state.
    FDialogs.PressButton(TMsgDlgBtn::mbNo);
    EXPECT_FALSE(FRoad.IO->SaveAs(ico));
    EXPECT_EQ(test::ReadAll(ico), "keep me");
    EXPECT_EQ(wnd.FPath, "Untitled-1");
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message, "The file exists.ico already exists. Overwrite?");

    FDialogs.PressButton(TMsgDlgBtn::mbYes);
    EXPECT_TRUE(FRoad.IO->SaveAs(ico));
    EXPECT_EQ(wnd.FPath, ico);
    EXPECT_NE(test::ReadAll(ico), "keep me");
}

TEST_F(IOManagerSave, BackgroundOfExportsWithoutTransparency)
{
    struct TCase {
        const char* Name;
        bool Transparency;
        uint32_t Background;
        const char* File;
        uint32_t Expected;
    } cases[] = {
        {"transparency kept", true, 0x00FFFFFF, "a.png", 0x00000000},
        {"colour with alpha 0 gives white", false, 0x00123456, "b.png", 0xFFFFFFFF},
        {"colour made opaque", false, 0x80FF0000, "c.png", 0xFFFF0000},
        {"jpeg always filled", true, 0x0000FF00, "d.jpg", 0xFFFFFFFF},
        {"jpeg over the background", true, 0xFF0000FF, "e.jpg", 0xFF0000FF},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FSettings.ExportTransparency = c.Transparency;
        Background = c.Background;
        // A new road for each case, so that no window, option or warning is carried over.
        test::TFileRoad road;
        OpenDocument(road, "Untitled-1", IconOf({{16, bc32Bits}}));
        ASSERT_TRUE(road.IO->ExportImage(Path(c.File), true));
        const std::optional<TGPBitmap> written = test::PillowDecode(Path(c.File));
        ASSERT_TRUE(written);
        // A pixel from the middle of the blank 16 x 16 frame, which therefore shows nothing but
        // the background.
        const uint32_t pixel = written->ScanLine(8)[8];
        if (QString(c.File).endsWith(".jpg")) {
            // Lossy: every channel within a few levels.
            for (const int shift : {0, 8, 16, 24})
                EXPECT_NEAR(int(pixel >> shift & 0xFF), int(c.Expected >> shift & 0xFF), 3) << shift;
        } else {
            EXPECT_EQ(pixel, c.Expected);
        }
    }
}

TEST_F(IOManagerSave, AnAnimationKeptAsAnimatedPngIsSavedAsOneUnderAPngName)
{
    auto ani = std::make_unique<TVTAni>();
    for (int i = 0; i < 3; ++i) {
        ASSERT_GE(ani->AddNewImage(24, 24, bc32Bits), 0);
        // Different pictures, so that the frames cannot pass for repeats of one another.
        ani->GetImage(i)->FBitmap = test::RandomBitmap(24, 24, uint32_t(i + 7));
    }
    ani->Select(0);
    // The name ends in .png, so only this preferred type tells Save to write an animation and not
    // a single picture.
    ani->SetPreferedExtension(ftApng);
    const QString path = Path("moving.png");
    test::TFakeWindow& wnd = OpenDocument(FRoad, path, std::move(ani));
    FDialogs.AnswerOptions(TExportOptions{});
    ASSERT_TRUE(FRoad.IO->Save());
    EXPECT_FALSE(wnd.FModified);
    TApngCodec codec;
    TApngTiming timing;
    // Decoding the file proves that all three frames were written; a plain PNG under this name
    // would not give that count.
    ASSERT_TRUE(codec.Load(test::ReadAll(path), timing));
    EXPECT_EQ(codec.FrameCount(), 3);
    EXPECT_EQ(wnd.FImage->FPreferedExtension, ftApng);
}

TEST_F(IOManagerSave, AppleIconNoIsACancel)
{
    const QString path = Path("apple.icns");
    {
        TVTIcon apple;
        apple.AddNewImage(32, 32, bc32Bits);
        // Puts a valid Apple icon at the path first, so that the refused save has something it
        // could damage.
        ASSERT_TRUE(apple.SaveToFile(path));
    }
    const QByteArray before = test::ReadAll(path);
    test::TFakeWindow& wnd = OpenDocument(FRoad, path, IconOf({{32, bc32Bits}, {20, bc32Bits}}));
    FDialogs.PressButton(TMsgDlgBtn::mbNo);
    EXPECT_FALSE(FRoad.IO->Save());
    EXPECT_TRUE(wnd.FModified);
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(test::ReadAll(path), before);
    // The refusal must also leave the document alone, with both frames still in it.
    EXPECT_EQ(wnd.FImage->GetImageCount(), 2);

    FDialogs.PressButton(TMsgDlgBtn::mbYes);
    ASSERT_TRUE(FRoad.IO->Save());
    EXPECT_FALSE(wnd.FModified);
    // After a Yes the document itself has lost a frame, not just the file. That is why the window
    // then has to refresh its drawing and its sidebar, once each.
    EXPECT_EQ(wnd.FImage->GetImageCount(), 1);
    EXPECT_EQ(wnd.FFlushedRenders, 1);
    EXPECT_EQ(wnd.FSidebarFills, 1);
}

TEST_F(IOManagerSave, AFailedWriteLeavesTheOldFileAndTheMark)
{
    const QString path = Path("big.ico");
    ASSERT_TRUE(test::WriteAll(path, "old icon"));
    test::TFakeWindow& wnd = OpenDocument(FRoad, path, IconOf({{256, bc32Bits}}));
    // Random pixels hardly compress, so the written icon cannot slip under the size limit.
    wnd.FImage->GetImage(0)->FBitmap = test::RandomBitmap(256, 256, 3);
    {
        // Holds for this block only, because the reads and writes after it need the normal limit
        // again.
        test::FileSizeLimit limit(64);
        EXPECT_FALSE(FRoad.IO->Save());
    }
    EXPECT_EQ(test::ReadAll(path), "old icon");
    EXPECT_TRUE(wnd.FModified);
    EXPECT_EQ(MessagesOf(FDialogs), QStringList{"Cannot save file big.ico!"});
    EXPECT_EQ(FDialogs.Messages[0].DlgType, TMsgDlgType::mtError);

    // The export road reports its failure once.
    const QString png = Path("big.png");
    ASSERT_TRUE(test::WriteAll(png, "old png"));
    {
        test::FileSizeLimit limit(64);
        EXPECT_FALSE(FRoad.IO->ExportImage(png, true));
    }
    EXPECT_EQ(test::ReadAll(png), "old png");
    // Counts from the start of the test: one message from the failed Save and two since then, the
    // last of them being the error.
    EXPECT_EQ(MessagesOf(FDialogs).size(), 3);
    EXPECT_EQ(MessagesOf(FDialogs).last(), "Cannot save file big.png!");
    EXPECT_TRUE(FRoad.Recorder.FRecent.isEmpty());
}

TEST_F(IOManagerSave, NothingToSaveGivesFalse)
{
    // No window is open yet, so each of the three calls has nothing to work on.
    EXPECT_FALSE(FRoad.IO->Save());
    EXPECT_FALSE(FRoad.IO->SaveAs(Path("none.ico")));
    EXPECT_FALSE(FRoad.IO->ExportImage(Path("none.png"), true));
    test::TFakeWindow& wnd = OpenDocument(FRoad, "Untitled-3", IconOf({{16, bc32Bits}}));
    // "Untitled-3" is no place to save to, and a name without an extension names no format. Both
    // calls must return quietly, with no file, no message and the mark still set.
    EXPECT_FALSE(FRoad.IO->Save());
    EXPECT_FALSE(FRoad.IO->SaveAs(Path("noextension")));
    EXPECT_TRUE(wnd.FModified);
    EXPECT_TRUE(QDir(FFolder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(FDialogs.Messages.empty());
    // An extension without exporter takes the preferred type's.
    ASSERT_TRUE(FRoad.IO->ExportImage(Path("unknown.xyz"), true));
    // The first bytes of an icon file, with resource type 1: the unknown extension fell back to
    // the ICO type that the document prefers.
    EXPECT_EQ(test::ReadAll(Path("unknown.xyz")).left(4), QByteArray("\0\0\1\0", 4));
}

} // namespace

} // namespace velto
