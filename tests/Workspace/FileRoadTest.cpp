#include "Formats/IOManager.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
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
        ASSERT_TRUE(TPngCodec::Encode(test::RandomBitmap(40, 30, 3), png));
        ASSERT_TRUE(test::WriteAll(FPicture, png));
        Fixture = std::make_unique<test::WorkspaceFixture>();
        Fixture->Main.Form()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
        FHistorySetting = std::make_unique<TFrmHistorySetting>();
        FHistory = std::make_unique<THistoryManager>(nullptr, TThemeManager::BuiltInList(TThemeList::tlTools),
                                                     *FHistorySetting);
        HistoryMngr = FHistory.get();
        SubjectMngr->FWindowSelected->Attach(FHistory.get());
    }
    void TearDown() override
    {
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
    EXPECT_EQ(wnd->windowTitle().left(8), "icon.ico");
    EXPECT_FALSE(wnd->GetModified());
    ASSERT_NE(dynamic_cast<TVTIcon*>(wnd->GetImage()), nullptr);
    EXPECT_EQ(wnd->GetImage()->GetImageCount(), 2);
    EXPECT_EQ(test::SidebarCaptions(*wnd).size(), 2) << "the side bar shows both frames";
    ASSERT_NE(wnd->GetImage()->Selected()->FHistory, nullptr);
    EXPECT_EQ(wnd->GetImage()->Selected()->FHistory->GetCount(), 1);
    EXPECT_TRUE(dialogs.Messages.empty());

    ASSERT_TRUE(Road().ProcessFile(FPicture + "/../icon.ico"));
    EXPECT_EQ(WinMngr->GetCount(), 1);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Message, "The file icon.ico is already open!");
    EXPECT_EQ(RecentFileMngr->GetRecentFile(1), FIcon);
}

TEST_F(FileRoadTest, ARecentFileEntryOpensThroughTheRoad)
{
    TScriptedDialogService dialogs;
    Setting->OpenAction = TOpenAction::oaImage;
    RecentFileMngr->Select(FPicture);
    ASSERT_EQ(WinMngr->GetCount(), 1);
    TfrmCanvas* wnd = WinMngr->Selected();
    ASSERT_NE(dynamic_cast<TVTLayeredImage*>(wnd->GetImage()), nullptr);
    EXPECT_EQ(wnd->GetImage()->Selected()->GetWidth(), 40);
    EXPECT_EQ(wnd->GetImage()->FPreferedExtension, ftPng);
    // Every visible pixel as stored; fully transparent ones carry no colour.
    TGPBitmap expected = test::RandomBitmap(40, 30, 3);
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
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmQuestion*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        const QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
        const int expected[] = {0, 1, 2, 24};
        for (int i = 0; i < buttons.size() && i < 4; ++i) {
            captions << buttons[i]->text();
            const QImage picture = pictures.Image(expected[i]).convertToFormat(QImage::Format_ARGB32);
            const QImage shown =
                buttons[i]->icon().pixmap(picture.size()).toImage().convertToFormat(QImage::Format_ARGB32);
            samePictures.push_back(!picture.isNull() && shown == picture);
        }
        form->cbDefault->setChecked(true);
        QTest::mouseClick(buttons[1], Qt::LeftButton);
    });
    EXPECT_TRUE(Road().ProcessFile(FPicture));
    EXPECT_EQ(captions, QStringList({"Open as an image", "Create an icon from the image",
                                     "Create a cursor from the image", "Create an animated cursor from the image"}));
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
    wnd->SetModified(true);
    const QString layered = FFolder + "/picture.vel";
    ASSERT_TRUE(Road().SaveAs(layered));
    EXPECT_EQ(wnd->GetCaptionHint(), layered);
    EXPECT_EQ(wnd->windowTitle().left(11), "picture.vel");
    EXPECT_FALSE(wnd->GetModified());
    EXPECT_EQ(wnd->GetImage()->FPreferedExtension, ftVel);
    EXPECT_EQ(RecentFileMngr->GetRecentFile(1), layered);
    wnd->SetModified(true);
    ASSERT_TRUE(Road().Save());
    EXPECT_FALSE(wnd->GetModified());
    TVTLayeredImage reread;
    ASSERT_TRUE(reread.LoadFromFile(layered));
    EXPECT_TRUE(test::SameArgb(reread.GetImage(0)->FBitmap, wnd->GetImage()->GetImage(0)->FBitmap));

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

} // namespace velto
