/*
 * Shows the four icon wizards and the Import dialog over the real main window and keeps a
 * screenshot of each. ShootWizard does the same work for each wizard type: it hands over the
 * source picture, shows the form and checks that the visible controls lie inside it. The Import
 * dialog is driven by hand instead, with mouse calls that drag its handles. Settings and main
 * window are set up first and are taken down in reverse order.
 */
#include "Batch/Widgets/FormImageToAndroidIco.h"
#include "Batch/Widgets/FormImageToIPhoneIco.h"
#include "Batch/Widgets/FormImageToIco.h"
#include "Batch/Widgets/FormImageToMacIco.h"
#include "Batch/Widgets/FormImport.h"
#include "Formats/MultiImageIO.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "Model/VTImage.h"
#include "Processing/Filters.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"
#include "Xvfb/XvfbSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

namespace velto {

namespace {

// A soft picture with a transparent corner, so previews show colour and checkerboard.
TGPBitmap WizardPicture()
{
    TGPBitmap picture(300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            // Clears a triangle in the top left corner: (59, 0) is transparent, (60, 0) is opaque.
            const uint32_t alpha = x + y < 60 ? 0 : 255;
            picture.SetPixel(x, y,
                             (alpha << 24) | (uint32_t(x * 255 / 299) << 16) | (uint32_t(y * 255 / 199) << 8) | 0x60);
        }
    return picture;
}

// Shows the form over the main window and keeps a screenshot of it; every control lies
// inside the dialog.
template <class TForm> void ShootWizard(const QString& Name, const TVTImage& Source)
{
    std::unique_ptr<TForm> form(CreateForm<TForm>());
    form->SetBmp(&Source);
    form->show();
    // In this helper a failed ASSERT leaves only the helper, so the test still goes on to the next
    // wizard.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::qWait(250);
    const QString shot = xvfb::SaveScreenshot("wizard-" + Name);
    EXPECT_GT(QFileInfo(shot).size(), 0) << Name.toStdString();
    for (QWidget* child : form->template findChildren<QWidget*>())
        if (child->isVisible()) {
            // The search also finds nested children, whose own positions count from their parents,
            // so each is mapped to the form before the comparison.
            const QRect inForm(child->mapTo(form.get(), QPoint(0, 0)), child->size());
            EXPECT_TRUE(form->rect().contains(inForm))
                << Name.toStdString() << " " << child->objectName().toStdString();
        }
}

} // namespace

TEST(IconWizardShots, EveryWizardOnARealServer)
{
    qputenv("XDG_DATA_DIRS", VELTO_BUILD_SHARE);
    RegisterDocumentFormats();
    InstallSharpenFilter();
    const QString appFolder = test::NewTempFolder();
    TPathUtilities::SetApplicationFolder(appFolder);
    // The application folder is set before this, so the path to be deleted is taken under that
    // setting.
    QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
    TScriptedDialogService dialogs;
    ASSERT_TRUE(OpenSettingsStore());
    {
        TStartParams start;
        start.WorkingFolder = appFolder;
        TfrmMain main(start);
        main.CreatePanels();
        // The empty handler must be in place before FirstActivation, or the language dialog could
        // come up in front of the wizards.
        main.Catalogue().Connect("actSelectLanguage", [] {});
        main.FirstActivation();
        main.setWindowState(Qt::WindowNoState);
        main.setGeometry(0, 0, 1200, 900);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        TVTImage source(300, 200, bc32Bits);
        source.FBitmap = WizardPicture();
        ShootWizard<TfrmImageToIco>("windows", source);
        ShootWizard<TfrmImageToMacIco>("macintosh", source);
        ShootWizard<TfrmImageToAndroidIco>("android", source);
        ShootWizard<TfrmImageToIPhoneIco>("ios", source);

        // The Import dialog over a large picture, a fixed rectangle moved into its middle.
        TGPBitmap large(1600, 1200);
        for (int y = 0; y < 1200; ++y)
            for (int x = 0; x < 1600; ++x)
                large.SetPixel(x, y,
                               0xFF000000u | (uint32_t(x * 255 / 1599) << 16) | (uint32_t(y * 255 / 1199) << 8) | 0x80);
        // The dialog is given a pointer to the bitmap and is declared after it, so the dialog is
        // destroyed first.
        std::unique_ptr<TfrmImport> import(CreateForm<TfrmImport>());
        import->SetBitmap(&large);
        import->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(import.get()));
        for (const auto& [handle, dx, dy] : {std::tuple{5, -150, -100}, std::tuple{0, 60, 40}}) {
            // The handle is read again for each drag, because the first drag moves the rectangle.
            // For a handle at (400, 300), the first pass would press at (399, 299) and release at
            // (250, 200).
            const TPoint at = import->Handles()[size_t(handle)].pt;
            import->ImageMouseDown(Qt::LeftButton, {}, at.X - 1, at.Y - 1);
            import->ImageMouseMove({}, at.X + dx, at.Y + dy);
            import->ImageMouseUp(Qt::LeftButton, {}, at.X + dx, at.Y + dy);
        }
        QTest::qWait(250);
        EXPECT_GT(QFileInfo(xvfb::SaveScreenshot("import")).size(), 0);
    }
    // The block above has ended, so the dialog and main window are gone before their settings
    // close.
    CloseSettingsStore();
    TPathUtilities::SetApplicationFolder(QString());
}

} // namespace velto
