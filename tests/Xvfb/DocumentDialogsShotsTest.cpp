/*
 * Opens the document dialogs one after another over the real main window, keeps a screenshot of
 * each and passes it to a check on its child widgets. The main window first gets a document of six
 * frames, and the dialogs are filled from it or from small images made for them. The settings
 * store has to be open before the main window is built and is closed after the window's block has
 * ended.
 */
#include "Formats/MultiImageIO.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormAuthor.h"
#include "MainWindow/FormDelete.h"
#include "MainWindow/FormFrameRate.h"
#include "MainWindow/FormHotSpot.h"
#include "MainWindow/FormMain.h"
#include "MainWindow/FormNewCursor.h"
#include "MainWindow/FormNewIcon.h"
#include "MainWindow/FormProperties.h"
#include "MainWindow/FormSnapshot.h"
#include "MainWindow/FormTest.h"
#include "MainWindow/FormToolbarTranspCol.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"
#include "Xvfb/XvfbSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velto {

namespace {

// Shows the form over the main window, lets the server draw it and keeps a screenshot
// of it under Name for a person to look at.
template <class TForm> void Shoot(const QString& Name, const std::function<void(TForm&)>& Prepare = {})
{
    // The form is destroyed on return, so it cannot cover the next one. An ASSERT that fails in
    // here ends only this shot, and the dialogs after it are still tried.
    std::unique_ptr<TForm> form(CreateForm<TForm>());
    if (Prepare)
        Prepare(*form);
    // Shown without a modal loop, so the code below goes on running. Prepare has already filled
    // the form, so its first layout has the contents.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Exposed means only that the window may be painted; the wait gives the drawing time to reach
    // the screen.
    QTest::qWait(250);
    const QString shot = xvfb::SaveScreenshot("dialog-" + Name);
    // The size is also 0 when the file does not exist, so this catches a screenshot that was never
    // written.
    EXPECT_GT(QFileInfo(shot).size(), 0) << Name.toStdString();
    xvfb::ExpectChildrenInside(*form, Name);
}

} // namespace

TEST(DocumentDialogShots, EveryDialogOnARealServer)
{
    qputenv("XDG_DATA_DIRS", VELTO_BUILD_SHARE);
    RegisterDocumentFormats();
    const QString appFolder = test::NewTempFolder();
    TPathUtilities::SetApplicationFolder(appFolder);
    QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
    TScriptedDialogService dialogs;
    ASSERT_TRUE(OpenSettingsStore());
    {
        TStartParams start;
        start.WorkingFolder = appFolder;
        TfrmMain main(start);
        main.CreatePanels();
        // The first run's language question is another dialog's matter.
        main.Catalogue().Connect("actSelectLanguage", [] {});
        main.FirstActivation();
        main.setWindowState(Qt::WindowNoState);
        main.setGeometry(0, 0, 1200, 900);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        auto ani = std::make_unique<TVTAni>();
        for (int i = 0; i < 6; ++i) {
            const int index = ani->AddNewImage(32, 32, bc32Bits);
            ani->GetImage(index)->FBitmap = test::RandomBitmap(32, 32, uint32_t(i));
        }
        const QString cursorFile = test::NewTempFolder() + "/test.cur";
        // Saved before the document is moved into the window, as ani is null after that. The
        // cursor test dialog takes this file and not the open document.
        ASSERT_TRUE(ani->SaveToFile(cursorFile));
        ASSERT_TRUE(WinMngr->New(QString()));
        WinMngr->Selected()->SetImage(std::move(ani));
        QTest::qWait(200);
        // Refers to the image the window now owns, so it is good only while the window keeps that
        // image. The lambdas below use it.
        const TVTMultiImage& doc = *WinMngr->Selected()->GetImage();
        // These two images are never put into a window; they only feed the dialogs and live until
        // the last shot is done.
        TVTIcon icon;
        icon.AddNewImage(16, 16, bc32Bits);
        icon.AddNewImage(32, 32, bc8Bits);
        TVTImage palette(16, 16, bc8Bits);
        // The transparent colour form is shot twice, with a 32 bit frame of the document and with
        // this 8 bit image, whose palette needs entries to show.
        palette.FPalette->FillWin256();

        Shoot<TfrmNewIcon>("new-icon-image", [&](TfrmNewIcon& form) {
            form.SetShowImages(true);
            form.FillImages(icon);
        });
        Shoot<TfrmNewCursor>("new-cursor-import", [](TfrmNewCursor& form) { form.HideTypeAndImages(); });
        Shoot<TfrmProperties>("properties");
        Shoot<TfrmDelete>("delete", [&](TfrmDelete& form) { form.FillFrames(doc); });
        Shoot<TfrmAuthor>("author");
        Shoot<TfrmFrameRate>("frame-rate", [&](TfrmFrameRate& form) { form.FillFrames(doc, 2); });
        Shoot<TfrmHotSpot>("hot-spot", [](TfrmHotSpot& form) { form.SetHotSpot(3, 4, 31, 31); });
        Shoot<TfrmToobarTranspCol>("transparent-chart", [&](TfrmToobarTranspCol& form) {
            form.SetFrame(*doc.GetImage(0));
            form.SetSelectedColor(0xFFFF00FFu);
        });
        Shoot<TfrmToobarTranspCol>("transparent-palette", [&](TfrmToobarTranspCol& form) {
            form.SetFrame(palette);
            form.SetSelectedColor(0xFF000000u);
        });
        Shoot<TfrmTest>("cursor-test", [&](TfrmTest& form) { form.SetFileName(cursorFile); });
        Shoot<TfrmSnapshot>("snapshot");
    }
    CloseSettingsStore();
    TPathUtilities::SetApplicationFolder(QString());
}

} // namespace velto
