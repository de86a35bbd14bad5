/*
 * Drives the update window against a loopback server that supplies the version text and the news
 * page. The fixture points the base address, the URL opener and the global settings at its own
 * members and puts them back afterwards. Check() creates the window in the global frmUpdate and
 * runs the event loop until the version check ends; the tests then compare widgets, the server's
 * request log and the opened addresses. Deleting the window is expected to clear frmUpdate, so a
 * test may do so itself before TearDown.
 */
#include "Services/Widgets/FormUpdate.h"

#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/WebBrowser.h"
#include "Support/LoopbackServer.h"
#include "Support/TestSupport.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Raises one dotted part of the program's version by one and keeps the others, so 1.4.2 with Part
// 1 becomes 1.5.2. Part must be the index of an existing part.
QString Bumped(int Part)
{
    QStringList parts = TUpdate::ProgramVersion().split('.');
    parts[Part] = QString::number(parts[Part].toInt() + 1);
    return parts.join('.');
}

class FormUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOriginal = TWebUtilities::GetBaseAddress();
        TWebUtilities::SetBaseAddress(FServer.Base());
        FServer.SetRoute("/update/news.html", 200, "<html><body><p>What is new</p></body></html>");
        // Records the address instead of starting a browser, and returns true to report it as
        // opened.
        TWebUtilities::SetUrlOpener([this](const QUrl& url) {
            FOpened << url;
            return true;
        });
        FSavedSetting = Setting;
        Setting = &FSettings;
    }
    void TearDown() override
    {
        // Deleting null does nothing, so this also suits tests that have already closed the
        // window. It runs while FSettings is still the current setting.
        delete frmUpdate;
        Setting = FSavedSetting;
        TWebUtilities::SetUrlOpener({});
        TWebUtilities::SetBaseAddress(FOriginal);
    }
    // Makes the window hidden, as the start does, and waits for the check.
    TfrmUpdate* Check(const QByteArray& Body, int Status = 200)
    {
        // The route must stand before the window is created, because creating it starts the check.
        FServer.SetRoute("/update/version.txt", Status, Body);
        frmUpdate = CreateForm<TfrmUpdate>(nullptr);
        QElapsedTimer clock;
        clock.start();
        // qWait runs the event loop, without which no network reply would be handled. After ten
        // seconds the window is returned even if it is still checking, so a caller that depends on
        // the result should test Checking().
        while (frmUpdate->Checking() && clock.elapsed() < 10000)
            QTest::qWait(10);
        return frmUpdate;
    }

    test::TLoopbackServer FServer;
    QUrl FOriginal;
    QList<QUrl> FOpened;
    TGlobalSetting FSettings;
    TGlobalSetting* FSavedSetting = nullptr;
};

} // namespace

TEST_F(FormUpdateTest, EachResultShowsItsState)
{
    const QString own = TUpdate::ProgramVersion();
    struct Case {
        const char* Name;
        QByteArray Body;
        int Status;
        QString Text;
        bool News;
        bool Upgrade;
    };
    const Case cases[] = {
        {"equal", ("Version " + own).toLatin1(), 200, "There are no new updates available.", false, false},
        {"minor + 1", ("Version " + Bumped(1)).toLatin1(), 200, "A free update is available.", true, false},
        {"major + 1", ("Version " + Bumped(0)).toLatin1(), 200, "An upgrade is available.", true, true},
        {"lower case", ("version " + Bumped(1)).toLatin1(), 200, "Failed to check version. - Timed out.", false, false},
        {"empty", "", 200, "Failed to check version. - Timed out.", false, false},
        {"404", "", 404, "Failed to check version. - Timed out.", false, false},
        {"500", "", 500, "Failed to check version. - Timed out.", false, false},
    };
    // Filled by the "minor + 1" case and read by "major + 1", so that order in the table matters.
    // It stays -1 until measured.
    int plainDownloadX = -1;
    for (const Case& c : cases) {
        FServer.ClearLog();
        TfrmUpdate* form = Check(c.Body, c.Status);
        ASSERT_FALSE(form->Checking()) << c.Name;
        EXPECT_EQ(form->lblUpdate->text(), c.Text) << c.Name;
        // Only news shows the window by itself.
        EXPECT_EQ(form->isVisible(), c.News) << c.Name;
        // A child widget reports itself invisible while its window is hidden, so the window has to
        // be shown before its parts are checked.
        form->show();
        EXPECT_FALSE(form->ProgressBar->isVisible()) << c.Name;
        EXPECT_FALSE(form->btnCancel->isVisible()) << c.Name;
        EXPECT_TRUE(form->btnClose->isVisible()) << c.Name;
        EXPECT_EQ(form->WebBrowser1->isVisible(), c.News) << c.Name;
        EXPECT_EQ(form->btnDownload->isVisible(), c.News) << c.Name;
        EXPECT_EQ(form->btnUpgrade->isVisible(), c.Upgrade) << c.Name;
        EXPECT_EQ(form->height(), c.News ? 300 : 150) << c.Name;
        if (c.News) {
            EXPECT_EQ(form->WebBrowser1->height(), 140) << c.Name;
            QElapsedTimer clock;
            clock.start();
            // The news page is fetched after the version check has ended, so it needs a wait of
            // its own.
            while (form->WebBrowser1->Busy() && clock.elapsed() < 10000)
                QTest::qWait(10);
            EXPECT_TRUE(form->WebBrowser1->toPlainText().contains("What is new")) << c.Name;
            EXPECT_EQ(FServer.Log(), (QStringList{"/update/version.txt", "/update/news.html"})) << c.Name;
            if (!c.Upgrade)
                plainDownloadX = form->btnDownload->x();
            else {
                ASSERT_GE(plainDownloadX, 0);
                EXPECT_EQ(form->btnDownload->x(), plainDownloadX - 40);
                // With the download button at 300 in the plain case, it now has to be at 260 and
                // the upgrade button at 179. The check after this one keeps the two from
                // overlapping.
                EXPECT_EQ(form->btnUpgrade->x(), plainDownloadX - 6 - 75 - 40);
                EXPECT_GE(form->btnDownload->x(), form->btnUpgrade->geometry().right());
            }
        } else {
            EXPECT_EQ(FServer.Log(), QStringList{"/update/version.txt"}) << c.Name;
        }
        // Each case needs a new window, and Check() overwrites the global without deleting what it
        // held.
        delete frmUpdate;
        EXPECT_EQ(frmUpdate, nullptr);
    }
}

TEST_F(FormUpdateTest, DownloadAndUpgradeOpenTheMakersPagesInTheUsersBrowser)
{
    // A higher major version is the case in which both buttons are on show.
    TfrmUpdate* form = Check(("Version " + Bumped(0)).toLatin1());
    QTest::mouseClick(form->btnDownload, Qt::LeftButton);
    QTest::mouseClick(form->btnUpgrade, Qt::LeftButton);
    EXPECT_EQ(FOpened, (QList<QUrl>{FServer.Base().resolved(QUrl("download.html")),
                                    FServer.Base().resolved(QUrl("upgrade.html"))}));
}

TEST_F(FormUpdateTest, TheStartupBoxWritesTheSettingAtOnce)
{
    FSettings.UpdateOnStartup = true;
    TfrmUpdate* form = Check(("Version " + TUpdate::ProgramVersion()).toLatin1());
    form->show();
    EXPECT_TRUE(form->cbUpdate->isChecked());
    // The click is aimed at the box near the left edge, since the default, the widget's centre,
    // may lie beyond the part of a wide check box that reacts.
    QTest::mouseClick(form->cbUpdate, Qt::LeftButton, {}, QPoint(6, form->cbUpdate->height() / 2));
    EXPECT_FALSE(FSettings.UpdateOnStartup.Get());
    QTest::mouseClick(form->cbUpdate, Qt::LeftButton, {}, QPoint(6, form->cbUpdate->height() / 2));
    EXPECT_TRUE(FSettings.UpdateOnStartup.Get());
    delete frmUpdate;
    // Changed between two windows to show that a new one takes its tick from the setting.
    FSettings.UpdateOnStartup = false;
    form = Check(("Version " + TUpdate::ProgramVersion()).toLatin1());
    EXPECT_FALSE(form->cbUpdate->isChecked());
}

TEST_F(FormUpdateTest, ClosingDuringASilentCheckReturnsAtOnce)
{
    // The check stays unanswered here, so the window is created directly; Check() would wait out
    // its ten seconds.
    FServer.SetSilent(true);
    frmUpdate = CreateForm<TfrmUpdate>(nullptr);
    frmUpdate->show();
    EXPECT_TRUE(frmUpdate->ProgressBar->isVisible());
    EXPECT_TRUE(frmUpdate->btnCancel->isVisible());
    EXPECT_FALSE(frmUpdate->btnClose->isVisible());
    EXPECT_EQ(frmUpdate->lblUpdate->text(), "Velto is checking for updates...");
    QElapsedTimer clock;
    clock.start();
    // Waits until the request has reached the server, so that Escape interrupts a check that is
    // really under way.
    while (FServer.Log().isEmpty() && clock.elapsed() < 5000)
        QTest::qWait(10);
    ASSERT_EQ(FServer.Log(), QStringList{"/update/version.txt"});
    // Watches the object itself, because the global may be cleared on closing while the object
    // still awaits its deferred deletion.
    QPointer<TfrmUpdate> form(frmUpdate);
    clock.restart();
    QTest::keyClick(frmUpdate, Qt::Key_Escape);
    EXPECT_EQ(frmUpdate, nullptr);
    EXPECT_FALSE(form.isNull() ? false : form->Checking());
    // Delivers pending deleteLater() calls now, as the test does not return to an event loop that
    // would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_LT(clock.elapsed(), 2000);
}

} // namespace velto
