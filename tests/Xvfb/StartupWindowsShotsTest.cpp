/*
 * Opens the windows a user meets around startup, one after another, and takes a screenshot of each
 * while checking its layout. The web pages and the version file come from a local server, so the
 * pictures do not depend on the network. Settings, base address and application folder are shared
 * by the whole process. They are set before the main window is built and put back after it is
 * gone.
 */
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "MainWindow/FormTips.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Update.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/FormAbout.h"
#include "Services/Widgets/FormLanguage.h"
#include "Services/Widgets/FormSplash.h"
#include "Services/Widgets/FormUpdate.h"
#include "Services/Widgets/WebBrowser.h"
#include "Support/LoopbackServer.h"
#include "Support/TestSupport.h"
#include "Xvfb/XvfbSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Gives up silently after ten seconds, so the checks that follow have to notice a failure. qWait
// keeps events flowing, which page loads need to make progress.
void WaitUntil(const std::function<bool()>& Done)
{
    QElapsedTimer clock;
    clock.start();
    while (!Done() && clock.elapsed() < 10000)
        QTest::qWait(20);
}

// Lets the server draw the window, keeps a screenshot under Name and checks that every
// visible control lies inside its parent.
void Shoot(QWidget* Window, const QString& Name)
{
    // An ASSERT in a helper leaves only the helper, so the test goes on with the next window.
    ASSERT_NE(Window, nullptr) << Name.toStdString();
    Window->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window)) << Name.toStdString();
    QTest::qWait(300);
    EXPECT_GT(QFileInfo(xvfb::SaveScreenshot("startup-" + Name)).size(), 0) << Name.toStdString();
    // Covers nested children too. A child's geometry is given in its parent's coordinates, so it
    // is compared with the parent's own rectangle. Hidden children and separate windows are left
    // out.
    for (QWidget* child : Window->findChildren<QWidget*>()) {
        if (child->isVisible() && child->parentWidget() && !child->isWindow()) {
            EXPECT_TRUE(child->parentWidget()->rect().contains(child->geometry()))
                << Name.toStdString() << " " << child->objectName().toStdString();
        }
    }
}

} // namespace

TEST(StartupWindowShots, SplashAboutWelcomeUpdateAndDownload)
{
    qputenv("XDG_DATA_DIRS", VELTO_BUILD_SHARE);
    const QString appFolder = test::NewTempFolder();
    // Comes first, because the configuration paths used below are asked for after it.
    TPathUtilities::SetApplicationFolder(appFolder);
    QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
    QDir().mkpath(TPathUtilities::GetConfigFilePath());
    // Must be written before OpenSettingsStore is called.
    ASSERT_TRUE(
        test::WriteAll(TPathUtilities::GetConfigFileName(), "[Global]\r\nUpdateOnStartup=0\r\nTipsOnStartup=0\r\n"));
    test::TLoopbackServer server;
    const QUrl original = TWebUtilities::GetBaseAddress();
    TWebUtilities::SetBaseAddress(server.Base());
    // Reports success without opening anything, so no browser starts during the test.
    TWebUtilities::SetUrlOpener([](const QUrl&) { return true; });
    QStringList parts = TUpdate::ProgramVersion().split('.');
    // Raises the first part of the running version, so the server offers a newer one: 2.4.1 would
    // become 3.4.1.
    parts[0] = QString::number(parts[0].toInt() + 1);
    server.SetRoute("/update/version.txt", 200, ("Version " + parts.join('.')).toLatin1());
    server.SetRoute("/update/news.html", 200,
                    "<html><body><h3>What is new</h3><ul><li>Faster filters</li><li>New brushes</li></ul>"
                    "</body></html>");
    server.SetRoute("/languages/index.html", 200,
                    "<html><body><h2>Languages</h2><p><a href=\"German.lng\">Deutsch (German)</a></p>"
                    "<p><a href=\"Hungarian.lng\">Magyar (Hungarian)</a></p></body></html>");
    TScriptedDialogService dialogs;
    ASSERT_TRUE(OpenSettingsStore());
    {
        {
            // The inner block destroys the splash window before the main window is created.
            TfrmSplash splash;
            splash.move(200, 200);
            splash.Execute();
            Shoot(&splash, "splash");
        }

        TStartParams start;
        start.WorkingFolder = appFolder;
        TfrmMain main(start);
        main.CreatePanels();
        main.FirstActivation();
        // Leaves a maximized or full-screen state first, so that the fixed geometry takes effect
        // and the screenshots keep one size.
        main.setWindowState(Qt::WindowNoState);
        main.setGeometry(0, 0, 1200, 900);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

        main.ExecuteAction("actAbout");
        Shoot(frmAbout, "about");
        frmAbout->PageControl->setCurrentWidget(frmAbout->tsAcknow);
        Shoot(frmAbout, "about-acknowledgements");
        frmAbout->close();

        main.ExecuteAction("actTip");
        Shoot(frmTips, "welcome");
        frmTips->close();

        main.ExecuteAction("actUpdate");
        ASSERT_NE(frmUpdate, nullptr);
        // Waits for both the version check and the news page, otherwise the screenshot could show
        // a half-loaded window.
        WaitUntil([] { return !frmUpdate->Checking() && !frmUpdate->WebBrowser1->Busy(); });
        Shoot(frmUpdate, "update");
        frmUpdate->close();

        main.ExecuteAction("actDownloadLanguage");
        ASSERT_NE(frmLangauge, nullptr);
        WaitUntil([] { return !frmLangauge->WebBrowser1->Busy(); });
        Shoot(frmLangauge, "download-languages");
        frmLangauge->close();
        // Carries out pending deleteLater calls now, while the main window and the settings store
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The block above has ended, so the main window is destroyed before the store closes.
    CloseSettingsStore();
    TWebUtilities::SetUrlOpener({});
    TWebUtilities::SetBaseAddress(original);
    TPathUtilities::SetApplicationFolder(QString());
}

} // namespace velto
