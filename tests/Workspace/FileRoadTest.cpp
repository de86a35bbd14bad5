/*
 * Sends real files through the IO manager's open, save and duplicate routes and checks the windows
 * that result. SetUp writes an icon and a picture to a temporary folder, shows the main form and
 * installs a history manager that follows window selection. The tests then pass paths to
 * ProcessFile, with questions answered by a scripted dialog service or by clicking the real form.
 * Results are read from the selected window, its document and history, the recent-file list and
 * the messages shown.
 */
#include "Formats/IOManager.h"
#include "Formats/MultiImageIO.h"
#include "Model/DocumentSummary.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"
#include "Platform/PngCodec.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/FormQuestion.h"
#include "Services/Widgets/RecentFileManager.h"
#include "Services/Widgets/ThemeManager.h"
#include "Support/TestSupport.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto {

namespace {

class FileRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDocumentFormats();
        FFolder = test::NewTempFolder();
        FIcon = FFolder + "/icon.ico";
        ASSERT_TRUE(test::WriteAll(FIcon, test::MakeIconFile(false, {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32},
                                                                     {test::MakeBitmapImage(32, 2), 32, 32, 1, 32}})));
        FPicture = FFolder + "/picture.png";
        QByteArray png;
        // A later test calls RandomBitmap with the same arguments to get the expected pixels, so
        // both calls must change together.
        ASSERT_TRUE(TPngCodec::Encode(test::RandomBitmap(40, 30, 3), png));
        ASSERT_TRUE(test::WriteAll(FPicture, png));
        Fixture = std::make_unique<test::WorkspaceFixture>();
        Fixture->Main.Form()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
        // Made first because the manager is constructed from it; being declared before the
        // manager, it is also destroyed after it.
        FHistorySetting = std::make_unique<TFrmHistorySetting>();
        FHistory = std::make_unique<THistoryManager>(nullptr, TThemeManager::BuiltInList(TThemeList::tlTools),
                                                     *FHistorySetting);
        HistoryMngr = FHistory.get();
        // Window selection is the one subject attached here; through it the manager follows each
        // window that the road opens.
        SubjectMngr->FWindowSelected->Attach(FHistory.get());
    }
    void TearDown() override
    {
        // Detached before it is freed, and the global is cleared first as well, so nothing reaches
        // the dead manager while the fixture closes its windows.
        SubjectMngr->FWindowSelected->Detach(FHistory.get());
        HistoryMngr = nullptr;
        FHistory.reset();
        Fixture.reset();
    }
    static TIOManager& Road() { return AppContext->IOManager(); }

    std::unique_ptr<test::WorkspaceFixture> Fixture;
    std::unique_ptr<TFrmHistorySetting> FHistorySetting;
    std::unique_ptr<THistoryManager> FHistory;
    QString FFolder;
    QString FIcon;
    QString FPicture;
};

} // namespace

TEST_F(FileRoadTest, AnIconOpensInARealWindowWithOneUndoStepAndOpeningItAgainSelectsIt)
{
    TScriptedDialogService dialogs;
    ASSERT_TRUE(Road().ProcessFile(FIcon));
    ASSERT_EQ(WinMngr->GetCount(), 1);
    TfrmCanvas* wnd = WinMngr->Selected();
    EXPECT_EQ(wnd->GetCaptionHint(), FIcon);
    // The first 8 characters are exactly "icon.ico"; what follows the name in the title is left
    // open.
    EXPECT_EQ(wnd->windowTitle().left(8), "icon.ico");
    EXPECT_FALSE(wnd->GetModified());
    ASSERT_NE(dynamic_cast<TVTIcon*>(wnd->GetImage()), nullptr);
    EXPECT_EQ(wnd->GetImage()->GetImageCount(), 2);
    EXPECT_EQ(test::SidebarCaptions(*wnd).size(), 2) << "the side bar shows both frames";
    // The opening step is looked up on the selected frame, since icon frames carry histories of
    // their own.
    ASSERT_NE(wnd->GetImage()->Selected()->FHistory, nullptr);
    EXPECT_EQ(wnd->GetImage()->Selected()->FHistory->GetCount(), 1);
    EXPECT_TRUE(dialogs.Messages.empty());

    // The same file spelled with a detour through picture.png, which is no folder. The road has to
    // reduce the path as text to recognise the open window. It still returns true, opens no second
    // window and gives one message.
    ASSERT_TRUE(Road().ProcessFile(FPicture + "/../icon.ico"));
    EXPECT_EQ(WinMngr->GetCount(), 1);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Message, "The file icon.ico is already open!");
    EXPECT_EQ(RecentFileMngr->GetRecentFile(1), FIcon);
}

TEST_F(FileRoadTest, ARecentFileEntryOpensThroughTheRoad)
{
    TScriptedDialogService dialogs;
    // With the answer already stored in the setting, the picture opens as a layered document
    // without a question.
    Setting->OpenAction = TOpenAction::oaImage;
    RecentFileMngr->Select(FPicture);
    ASSERT_EQ(WinMngr->GetCount(), 1);
    TfrmCanvas* wnd = WinMngr->Selected();
    ASSERT_NE(dynamic_cast<TVTLayeredImage*>(wnd->GetImage()), nullptr);
    EXPECT_EQ(wnd->GetImage()->Selected()->GetWidth(), 40);
    EXPECT_EQ(wnd->GetImage()->FPreferedExtension, ftPng);
    // Every visible pixel as stored; fully transparent ones carry no colour.
    TGPBitmap expected = test::RandomBitmap(40, 30, 3);
    // A pixel such as 0x00123456 becomes 0, while 0x01123456 keeps its colour because its alpha is
    // not zero.
    for (int y = 0; y < expected.GetHeight(); ++y)
        for (int x = 0; x < expected.GetWidth(); ++x)
            if (expected.ScanLine(y)[x] >> 24 == 0)
                expected.ScanLine(y)[x] = 0;
    EXPECT_TRUE(test::SameArgb(wnd->GetImage()->Selected()->FBitmap, expected));
    EXPECT_EQ(RecentFileMngr->GetRecentFile(1), FPicture);
}

TEST_F(FileRoadTest, TheRealOpenQuestionShowsItsPicturesAndStoresTheTickedAnswer)
{
    const TPngImageList pictures = TThemeManager::BuiltInList(TThemeList::tlToolbar);
    std::vector<bool> samePictures;
    QStringList captions;
    // ProcessFile blocks in the modal question, so the click has to be queued before the call. The
    // zero timer fires once the dialog's event loop runs, and the captured locals are still alive
    // then.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmQuestion*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        const QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
        // Positions in the toolbar picture list for the four answers; the last one is out of
        // sequence. Further buttons on the form are ignored.
        const int expected[] = {0, 1, 2, 24};
        for (int i = 0; i < buttons.size() && i < 4; ++i) {
            captions << buttons[i]->text();
            const QImage picture = pictures.Image(expected[i]).convertToFormat(QImage::Format_ARGB32);
            // The icon is asked for at the picture's own size and both sides are brought to one
            // pixel format, so the comparison covers pixels and not scaling or storage.
            const QImage shown =
                buttons[i]->icon().pixmap(picture.size()).toImage().convertToFormat(QImage::Format_ARGB32);
            // Two null images compare equal, so a missing picture has to count as a mismatch.
            samePictures.push_back(!picture.isNull() && shown == picture);
        }
        // The tick makes the answer permanent: button 1 creates an icon, and oaIcon is then
        // expected in the setting.
        form->cbDefault->setChecked(true);
        QTest::mouseClick(buttons[1], Qt::LeftButton);
    });
    EXPECT_TRUE(Road().ProcessFile(FPicture));
    EXPECT_EQ(captions, QStringList({"Open as an image", "Create an icon from the image",
                                     "Create a cursor from the image", "Create an animated cursor from the image"}));
    // Also fails when fewer than four buttons were found or the timer callback returned early.
    EXPECT_EQ(samePictures, std::vector<bool>(4, true));
    ASSERT_EQ(WinMngr->GetCount(), 1);
    EXPECT_NE(dynamic_cast<TVTIcon*>(WinMngr->Selected()->GetImage()), nullptr);
    EXPECT_EQ(Setting->OpenAction.Get(), TOpenAction::oaIcon);
}

TEST_F(FileRoadTest, SaveAsRenamesTheRealWindowAndDuplicateOpensACopy)
{
    TScriptedDialogService dialogs;
    Setting->OpenAction = TOpenAction::oaImage;
    ASSERT_TRUE(Road().ProcessFile(FPicture));
    TfrmCanvas* wnd = WinMngr->Selected();
    // Set by hand so that the cleared flag after SaveAs is a real change.
    wnd->SetModified(true);
    const QString layered = FFolder + "/picture.vel";
    ASSERT_TRUE(Road().SaveAs(layered));
    EXPECT_EQ(wnd->GetCaptionHint(), layered);
    EXPECT_EQ(wnd->windowTitle().left(11), "picture.vel");
    EXPECT_FALSE(wnd->GetModified());
    // The preferred type follows the new extension: the document came from a PNG and is a .vel
    // from here on.
    EXPECT_EQ(wnd->GetImage()->FPreferedExtension, ftVel);
    EXPECT_EQ(RecentFileMngr->GetRecentFile(1), layered);
    // Save() takes no path, so it must write to the one SaveAs left in the window. Reading that
    // file back and comparing pixels proves the content arrived.
    wnd->SetModified(true);
    ASSERT_TRUE(Road().Save());
    EXPECT_FALSE(wnd->GetModified());
    TVTLayeredImage reread;
    ASSERT_TRUE(reread.LoadFromFile(layered));
    EXPECT_TRUE(test::SameArgb(reread.GetImage(0)->FBitmap, wnd->GetImage()->GetImage(0)->FBitmap));

    // The copy becomes the selected window. It counts as modified and has one state of its own,
    // but its caption is no absolute path, which is why the Save() below must fail.
    ASSERT_TRUE(Road().Duplicate(*wnd->GetImage()));
    ASSERT_EQ(WinMngr->GetCount(), 2);
    TfrmCanvas* copy = WinMngr->Selected();
    EXPECT_NE(copy, wnd);
    EXPECT_FALSE(QDir::isAbsolutePath(copy->GetCaptionHint()));
    ASSERT_NE(copy->GetImage()->GetHistory(), nullptr);
    EXPECT_EQ(copy->GetImage()->GetHistory()->GetCount(), 1);
    EXPECT_TRUE(copy->GetModified());
    // An untitled window has no path to save to.
    EXPECT_FALSE(Road().Save());
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(FileRoadTest, TheMainRoutesOpenRealWindowsWithTheirHistory)
{
    {
        // These documents exist just to write the input files and are gone before the first route
        // runs.
        TVTAni ani;
        ani.AddNewImage(32, 32, bc32Bits);
        ani.AddNewImage(32, 32, bc32Bits);
        ASSERT_TRUE(ani.SaveToFile(FFolder + "/anim.ani"));
        TVTIcon apple;
        apple.AddNewImage(16, 16, bc32Bits);
        apple.AddNewImage(32, 32, bc32Bits);
        ASSERT_TRUE(apple.SaveToFile(FFolder + "/apple.icns"));
        TVTLayeredImage layered;
        layered.AddNewImage(40, 30, bc32Bits);
        layered.AddNewImage(40, 30, bc32Bits);
        ASSERT_TRUE(layered.SaveToFile(FFolder + "/layered.vel"));
    }
    // In a cursor file the two fields that hold planes and bit depth for an icon hold the hotspot,
    // here 5, 6.
    ASSERT_TRUE(test::WriteAll(FFolder + "/cursor.cur",
                               test::MakeIconFile(true, {{test::MakeBitmapImage(32, 3), 32, 32, 5, 6}})));
    QByteArray strip;
    // 48 x 16 divides into three square cells, hence the three 16x16 frames expected of the strip
    // route.
    ASSERT_TRUE(TPngCodec::Encode(test::RandomBitmap(48, 16, 4), strip));
    ASSERT_TRUE(test::WriteAll(FFolder + "/strip48.png", strip));
    // The length 13 is needed because the literal contains zero bytes and would otherwise end at
    // the first. The header announces five images, but seven bytes of text follow, less than one
    // directory entry.
    ASSERT_TRUE(test::WriteAll(FFolder + "/broken.ico", QByteArray("\0\0\1\0\x05\0garbage", 13)));

    // The first number picks the button, as 0 opens an image and 1 makes an icon in the routes
    // below. The false after it marks the question as closed without a choice.
    const TQuestionAnswer dismissed{0, false, false};
    // The twelve frames expected of a picture turned into an icon, written as width x height x
    // depth. They stand in text order, so 16x16x32 comes before 16x16x4.
    const QString iconSet = "16x16x32 16x16x4 16x16x8 20x20x32 24x24x32 32x32x32 32x32x4 32x32x8 40x40x32 48x48x32 "
                            "48x48x8 64x64x32";
    // The defaults describe a plain opening: no question, the path as caption, not modified, no
    // message. A null Kind means that the file must be refused, and a negative Preferred leaves
    // the preferred type unchecked. The initialisers in the table must follow the order of these
    // fields.
    struct TRoute {
        const char* Name;
        const char* File;
        TOpenAction Open = TOpenAction::oaPrompt;
        std::vector<TQuestionAnswer> Answers = {};
        const char* Kind = nullptr;
        QString Frames = {};
        bool Titled = true;
        bool Modified = false;
        int Preferred = -1;
        QString Message = {};
    };
    const TRoute routes[] = {
        {.Name = "icon", .File = "icon.ico", .Kind = "icon", .Frames = "16x16x32 32x32x32"},
        {.Name = "cursor", .File = "cursor.cur", .Kind = "cursor", .Frames = "32x32x32"},
        {.Name = "animated cursor", .File = "anim.ani", .Kind = "ani", .Frames = "32x32x32 32x32x32"},
        {.Name = "Apple icon", .File = "apple.icns", .Kind = "icon", .Frames = "16x16x32 32x32x32"},
        {.Name = "layered", .File = "layered.vel", .Kind = "layered", .Frames = "40x30x32 40x30x32"},
        {.Name = "strip, its question dismissed",
         .File = "strip48.png",
         .Answers = {dismissed},
         .Kind = "strip",
         .Frames = "16x16x32 16x16x32 16x16x32",
         .Preferred = ftPng},
        {.Name = "picture as an image",
         .File = "picture.png",
         .Answers = {{0, true, false}},
         .Kind = "layered",
         .Frames = "40x30x32",
         .Preferred = ftPng},
        {.Name = "picture to icon",
         .File = "picture.png",
         .Answers = {{1, true, false}},
         .Kind = "icon",
         .Frames = iconSet,
         .Titled = false,
         .Modified = true},
        {.Name = "picture to cursor",
         .File = "picture.png",
         .Open = TOpenAction::oaCursor,
         .Kind = "cursor",
         .Frames = "32x32x32",
         .Titled = false,
         .Modified = true},
        {.Name = "picture to animated cursor",
         .File = "picture.png",
         .Open = TOpenAction::oaAni,
         .Kind = "ani",
         .Frames = "256x256x32",
         .Titled = false,
         .Modified = true},
        {.Name = "damaged document", .File = "broken.ico", .Message = "Invalid File Format!"},
        {.Name = "missing file",
         .File = "missing.ico",
         .Message = QString("The file %1/missing.ico does not exist!").arg(FFolder)},
    };
    for (const TRoute& route : routes) {
        SCOPED_TRACE(route.Name);
        // Windows and recent files of the previous route go first, so that a count of one and
        // entry 1 below can come from this route alone.
        WinMngr->DestroyAll();
        RecentFileMngr->Clear();
        TScriptedDialogService dialogs;
        for (const TQuestionAnswer& answer : route.Answers)
            dialogs.Answer(answer);
        // Both settings are written in each round, so a choice made for one route does not carry
        // over to the next.
        Setting->OpenAction = route.Open;
        Setting->OpenToolbarAction = TToolbarAction::taPrompt;
        const QString path = FFolder + '/' + route.File;
        EXPECT_EQ(Road().ProcessFile(path), route.Kind != nullptr);
        // Each queued answer must be used up by a question, and a route without answers must not
        // ask.
        EXPECT_EQ(dialogs.Questions.size(), route.Answers.size());
        QStringList messages;
        for (const TMessageRequest& message : dialogs.Messages)
            messages << message.Message;
        EXPECT_EQ(messages, route.Message.isEmpty() ? QStringList() : QStringList{route.Message});
        // A refused file leaves no window and no recent entry. The rest of the loop needs a
        // selected window, so the route ends here.
        if (!route.Kind) {
            EXPECT_EQ(WinMngr->GetCount(), 0);
            EXPECT_TRUE(RecentFileMngr->GetRecentFile(1).isEmpty());
            continue;
        }
        ASSERT_EQ(WinMngr->GetCount(), 1);
        TfrmCanvas* wnd = WinMngr->Selected();
        TVTMultiImage& doc = *wnd->GetImage();
        EXPECT_STREQ(test::KindOf(&doc), route.Kind);
        EXPECT_EQ(test::FramesOf(&doc), route.Frames.toStdString());
        // Converted pictures lose their path and get an "Untitled-" caption, so that saving cannot
        // overwrite the source with another format.
        if (route.Titled)
            EXPECT_EQ(wnd->GetCaptionHint(), path);
        else
            EXPECT_TRUE(wnd->GetCaptionHint().startsWith("Untitled-")) << wnd->GetCaptionHint().toStdString();
        EXPECT_EQ(wnd->GetModified(), route.Modified);
        EXPECT_EQ(test::SidebarCaptions(*wnd).size(), size_t(doc.GetImageCount()));
        if (route.Preferred >= 0) {
            EXPECT_EQ(doc.FPreferedExtension, route.Preferred);
        }
        // One opening step on the document's own history.
        THistory* history = doc.GetHistory();
        ASSERT_NE(history, nullptr);
        ASSERT_EQ(history->GetCount(), 1);
        EXPECT_EQ(history->GetItem(0)->FSection, "frmMain");
        EXPECT_EQ(history->GetItem(0)->FKey, "actOpen");
        // Holds for untitled conversions too: the list remembers the file that was opened, not the
        // document made from it.
        EXPECT_EQ(RecentFileMngr->GetRecentFile(1), path);
    }
}

} // namespace velto
