#include "Batch/Widgets/FormImageToAndroidIco.h"
#include "Batch/Widgets/FormImageToIPhoneIco.h"
#include "Batch/Widgets/FormImageToIco.h"
#include "Batch/Widgets/FormImageToMacIco.h"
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

namespace velto {

namespace {

// A soft picture with a transparent corner, so previews show colour and checkerboard.
TGPBitmap WizardPicture()
{
    TGPBitmap picture(300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::qWait(250);
    const QString shot = xvfb::SaveScreenshot("wizard-" + Name);
    EXPECT_GT(QFileInfo(shot).size(), 0) << Name.toStdString();
    for (QWidget* child : form->template findChildren<QWidget*>())
        if (child->isVisible()) {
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
    QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
    TScriptedDialogService dialogs;
    ASSERT_TRUE(OpenSettingsStore());
    {
        TStartParams start;
        start.WorkingFolder = appFolder;
        TfrmMain main(start);
        main.CreatePanels();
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
    }
    CloseSettingsStore();
    TPathUtilities::SetApplicationFolder(QString());
}

} // namespace velto
