/*
 * Opens the Preferences dialog through its command in the real main window, clicks through its
 * categories, keeps a screenshot of each page and checks that the page's controls fit. Language
 * files and settings are prepared first, so that they are in place when the window and the dialog
 * are built. At the end the dialog is closed and must have cleared frmPreferences.
 */
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "MainWindow/FormPreferences.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"
#include "Xvfb/XvfbSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

TEST(PreferencesShots, EveryPageOnARealServer)
{
    qputenv("XDG_DATA_DIRS", VELTO_BUILD_SHARE);
    const QString appFolder = test::NewTempFolder();
    TPathUtilities::SetApplicationFolder(appFolder);
    QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
    // The shipped English file and a second language with its flag, as an
    // installation lists them.
    const QString languages = TPathUtilities::GetUserLanguagePath();
    ASSERT_TRUE(QDir().mkpath(languages));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(VELTO_BUILD_SHARE "/velto2/Languages/English.lng"), languages + "/English.lng"));
    ASSERT_TRUE(
        test::WriteAll(languages + "/German.lng", "[General]\nLanguageName=German\nLocalizedLanguageName=Deutsch\n"));
    // The flag shares its base name with German.lng and lies beside it.
    QImage flag(18, 12, QImage::Format_RGB32);
    flag.fill(QColor(255, 204, 0));
    ASSERT_TRUE(flag.save(languages + "/German.jpg", "JPEG"));
    TScriptedDialogService dialogs;
    ASSERT_TRUE(OpenSettingsStore());
    {
        TStartParams start;
        start.WorkingFolder = appFolder;
        TfrmMain main(start);
        main.CreatePanels();
        // The first run's language question is another dialog's matter.
        main.Catalogue().Connect("actSelectLanguage", [] {});
        // Both handlers are emptied before FirstActivation, so that neither command can put a
        // dialog over the pages.
        main.Catalogue().Connect("actTip", [] {});
        main.FirstActivation();
        main.setWindowState(Qt::WindowNoState);
        main.setGeometry(0, 0, 1200, 900);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

        main.Action(QStringLiteral("actPreferences"))->trigger();
        // The test carries on straight after the trigger, so the command must leave the dialog
        // open and return. The pointer is checked before it is dereferenced.
        ASSERT_TRUE(frmPreferences);
        TfrmPreferences& dialog = *frmPreferences;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (int category = 0; category < TfrmPreferences::CategoryCount; ++category) {
            const QRect row = dialog.lbCategory->visualItemRect(dialog.lbCategory->item(category));
            // The row's rectangle is in the list's viewport coordinates, so the click is sent to
            // the viewport and not to the list itself.
            QTest::mouseClick(dialog.lbCategory->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
            QTest::qWait(200);
            QWidget* page = dialog.Pages->currentWidget();
            // Categories and pages must keep the same order: the click on row n has to show page
            // n.
            ASSERT_EQ(dialog.Pages->currentIndex(), category);
            const QString name = page->objectName();
            const QString shot = xvfb::SaveScreenshot("preferences-" + name);
            EXPECT_GT(QFileInfo(shot).size(), 0) << name.toStdString();
            // Every control of the page shows whole inside the page, at least its own
            // size hint wide where it shows text.
            for (QWidget* child : page->findChildren<QWidget*>()) {
                // Only direct children are measured, because geometry() counts from the parent and
                // would be wrong against the page for anything deeper.
                if (!child->isVisible() || child->parentWidget() != page)
                    continue;
                EXPECT_TRUE(page->rect().contains(child->geometry()))
                    << name.toStdString() << " " << child->objectName().toStdString();
                // The smaller of the two hints is the limit. With hints of 80 and 120 a width of
                // 80 passes and 79 fails; a widget without a hint reports -1 and passes.
                EXPECT_GE(child->width(), std::min(child->minimumSizeHint().width(), child->sizeHint().width()))
                    << name.toStdString() << " " << child->objectName().toStdString();
            }
        }
        dialog.close();
        // Closing only schedules the deletion, and waiting would not surely run it here. Sending
        // the deferred deletes at once makes the next check meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(frmPreferences);
    }
    // The main window has been destroyed at the end of the block, before its settings close.
    CloseSettingsStore();
    TPathUtilities::SetApplicationFolder(QString());
}

} // namespace velto
