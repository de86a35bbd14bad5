/*
 * Shows five effect dialogs over a real main window holding a painted icon and saves a screenshot
 * of each. The test sets up a fresh application folder, the settings store and the window, then
 * calls Shoot once per dialog with a callback that moves its controls. Shoot checks that the
 * picture file is not empty and that the controls lie inside the form, then rejects the dialog.
 * The window lives in an inner block so that it is gone before the store closes.
 */
#include "Formats/MultiImageIO.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "Model/Convert.h"
#include "Model/VTIcon.h"
#include "Processing/Widgets/FormBevel.h"
#include "Processing/Widgets/FormFadeout.h"
#include "Processing/Widgets/FormReplaceColor.h"
#include "Processing/Widgets/FormReplacePixels.h"
#include "Processing/Widgets/FormShadow.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/WindowManager.h"
#include "Xvfb/XvfbSupport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace velto {

namespace {

// Shows the dialog over the main window with its live preview, lets the server draw both
// and keeps a screenshot under Name for a person to look at.
template <class TForm> void Shoot(const QString& Name, const std::function<void(TForm&)>& Prepare = {})
{
    std::unique_ptr<TForm> form(new TForm);
    form->FormCreate();
    form->move(700, 80);
    form->show();
    // A failed assertion here leaves this helper alone; the test goes on with the next dialog.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::qWait(150);
    // Runs on the visible form, so the controls act as they would for a user.
    if (Prepare)
        Prepare(*form);
    // Keeps events running, so the changed controls and the preview can be drawn before the
    // picture is taken.
    QTest::qWait(250);
    const QString shot = xvfb::SaveScreenshot("adjust-" + Name);
    // A missing file has size 0 as well, so this also catches a screenshot that was not saved.
    EXPECT_GT(QFileInfo(shot).size(), 0) << Name.toStdString();
    xvfb::ExpectChildrenInside(*form, Name);
    form->reject();
}

// A coloured disc on transparency, as these dialogs meet their pictures.
void PaintDisc(TGPBitmap& bitmap)
{
    // Takes the width for both directions, so the bitmap has to be square.
    const int side = bitmap.GetWidth();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The half puts the distance at pixel centres and keeps the disc symmetric: with side
            // 96, columns 47 and 48 are both 0.5 from the middle.
            const double d = std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0);
            if (d > side * 0.4)
                continue;
            int r = 0, g = 0, b = 0;
            // atan2 gives -180 to 180 degrees; adding 360 and taking the remainder brings that to
            // 0 to 359, so straight up, -90, becomes 270.
            const int hue = int(std::atan2(y - side / 2.0, x - side / 2.0) * 180 / 3.14159265 + 360) % 360;
            TConvertColor::HSBToRGB(hue, 90, 95, r, g, b);
            bitmap.SetPixel(x, y, 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
        }
}

} // namespace

TEST(AlphaReplaceShots, TheDialogsOverALivePreview)
{
    qputenv("XDG_DATA_DIRS", VELTO_BUILD_SHARE);
    RegisterDocumentFormats();
    const QString appFolder = test::NewTempFolder();
    TPathUtilities::SetApplicationFolder(appFolder);
    // Done before the store opens, so settings from an earlier run cannot alter the pictures.
    QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
    TScriptedDialogService dialogs;
    ASSERT_TRUE(OpenSettingsStore());
    {
        TStartParams start;
        start.WorkingFolder = appFolder;
        TfrmMain main(start);
        main.CreatePanels();
        // Given an empty handler before the first activation, so running this action does nothing.
        main.Catalogue().Connect("actSelectLanguage", [] {});
        main.FirstActivation();
        // Comes before the geometry, as a maximised window would not keep the size set next.
        main.setWindowState(Qt::WindowNoState);
        main.setGeometry(0, 0, 1200, 900);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        auto icon = std::make_unique<TVTIcon>();
        icon->AddNewImage(96, 96, bc32Bits);
        PaintDisc(icon->Selected()->FBitmap);
        ASSERT_TRUE(WinMngr->New(QString()));
        // The window takes over the icon and the local pointer is empty afterwards, so the disc is
        // painted before this.
        WinMngr->Selected()->SetImage(std::move(icon));
        QTest::qWait(200);
        Setting->PreviewAdjustments = true;

        Shoot<TfrmBevel>("bevel", [](TfrmBevel& form) { form.barSize->SetPosition(12); });
        Shoot<TfrmShadow>("shadow", [](TfrmShadow& form) {
            form.barSize->SetPosition(4);
            form.barPosX->SetPosition(6);
            form.barPosY->SetPosition(6);
            form.barOpac->SetPosition(40);
        });
        Shoot<TfrmFadeout>("fadeout", [](TfrmFadeout& form) { form.btnRadial->click(); });
        Shoot<TfrmReplaceColor>("replace-color", [](TfrmReplaceColor& form) {
            // An opaque red, near the colour of the disc's right edge, where the hue is 0.
            form.SetOldColor(0xFFFF2020u);
            form.barToler->SetPosition(25);
            form.barHue->SetPosition(120);
        });
        Shoot<TfrmReplacePixels>("replace-pixels", [](TfrmReplacePixels& form) {
            // An opaque green, near the disc's lower left at hue 120. Colour and tolerance are set
            // first, so they are in place when Add runs.
            form.SetOldColor(0xFF20FF20u);
            form.barToler->SetPosition(120);
            form.actAdd->trigger();
        });
    }
    CloseSettingsStore();
    // The folder is process-wide, so it is reset for the tests that follow.
    TPathUtilities::SetApplicationFolder(QString());
}

} // namespace velto
