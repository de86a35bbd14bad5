/*
 * Runs a real main window together with its update, Welcome, About, language download and splash
 * windows, and checks when they appear and go. A test writes a settings file first, because the
 * flags in it decide what opens at the start, then starts the window and looks at the global form
 * pointers such as frmTips, which are null while there is no such window. Page requests go to a
 * loopback server whose log tells how often a page was fetched, and opened links are collected in
 * a list. Where a test starts twice, window and settings store are closed in between.
 */
#include "MainWindowFixture.h"

#include "DialogFixture.h"
#include "Formats/MultiImageIO.h"
#include "MainWindow/CommandForwards.h"
#include "MainWindow/FormMain.h"
#include "MainWindow/FormNewIcon.h"
#include "MainWindow/FormTips.h"
#include "MainWindow/MainMenus.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Update.h"
#include "Services/Widgets/FormAbout.h"
#include "Services/Widgets/FormLanguage.h"
#include "Services/Widgets/FormSetting.h"
#include "Services/Widgets/FormSplash.h"
#include "Services/Widgets/FormUpdate.h"
#include "Services/Widgets/RecentFileManager.h"
#include "Services/Widgets/WebBrowser.h"
#include "Support/LoopbackServer.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace velto {
namespace {

// The main window with its own Welcome window, update check and About box, over a
// loopback server; not a first run unless asked.
class StartupWindows : public test::MainWindowFixture {
public:
    // The base address and the link opener belong to the whole process, so the address in force is
    // kept before the server's replaces it. The opener returns true, which tells the caller that
    // the link was opened.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterDocumentFormats();
        FOriginal = TWebUtilities::GetBaseAddress();
        TWebUtilities::SetBaseAddress(FServer.Base());
        TWebUtilities::SetUrlOpener([this](const QUrl& url) {
            FOpened << url;
            return true;
        });
    }
    // The base fixture goes first, while address and opener still lead to this test. The opener is
    // then replaced because it captures this object, which is about to be destroyed.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        TWebUtilities::SetUrlOpener({});
        TWebUtilities::SetBaseAddress(FOriginal);
    }
    // Settings of an earlier run, so the start is not a first run.
    void EarlierRun(const QByteArray& Global)
    {
        // The folder has to exist before the file can be written. A failed assertion here leaves
        // this helper but not the calling test.
        ASSERT_TRUE(QDir().mkpath(TPathUtilities::GetConfigFilePath()));
        ASSERT_TRUE(test::WriteAll(TPathUtilities::GetConfigFileName(), "[Global]\r\n" + Global));
    }
    // Starts with the program's own start-up windows in place of the fixture's recorders.
    void StartOwn(const QStringList& Params = {})
    {
        Start(Params, false);
        // The commands are connected before the first activation, since the start-up windows come
        // up during it or in the events that follow. The second round of events gives a turn to
        // what the first one queued.
        ConnectStartupWindowCommands(FWindow->Catalogue(), *FWindow);
        FWindow->FirstActivation();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Polls a condition while the event loop keeps running, so replies and timers can make it
    // true. The condition is asked again at the end, which lets a change during the last pause
    // count; as it is called at least twice, it must have no side effects.
    static bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!Done() && clock.elapsed() < TimeoutMs)
            QTest::qWait(10);
        return Done();
    }
    // Finds an entry of the Help menu by its object name, or null, so callers assert on the
    // result. The title is compared without its mnemonic mark, "&Help" matching as "Help"; text()
    // returns a copy, so the menu keeps its mark. Entries of submenus are not searched.
    QAction* HelpItem(const QString& Name)
    {
        for (QAction* top : FWindow->Menus().MenuBar->actions())
            if (top->menu() && top->text().remove('&') == "Help")
                for (QAction* item : top->menu()->actions())
                    if (item->objectName() == Name)
                        return item;
        return nullptr;
    }

    test::TLoopbackServer FServer;
    // The address found at set-up, put back at tear-down.
    QUrl FOriginal;
    // Links in the order they were opened, so tests can tell them apart by index.
    QList<QUrl> FOpened;
};

// Makes the server's reply from the program's own version with the second number moved by
// MinorStep: for a program version 5.3.1, step 1 gives "Version 5.4.1" and step 0 the same
// version. The version needs at least two dotted parts, as the second is indexed without a check.
QByteArray VersionBody(int MinorStep)
{
    QStringList parts = TUpdate::ProgramVersion().split('.');
    parts[1] = QString::number(parts[1].toInt() + MinorStep);
    return ("Version " + parts.join('.') + "\r\n").toLatin1();
}

TEST_F(StartupWindows, CheckForUpdatesShowsTheResult)
{
    EarlierRun("UpdateOnStartup=0\r\nTipsOnStartup=0\r\n");
    FServer.SetRoute("/update/version.txt", 200, VersionBody(0));
    StartOwn();
    // With both flags at 0 the start opened no update window and asked for no page, so what
    // follows comes from the menu item.
    EXPECT_EQ(frmUpdate, nullptr);
    EXPECT_TRUE(FServer.Log().isEmpty());
    QAction* item = HelpItem("actUpdate");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Check For Updates...");
    item->trigger();
    ASSERT_NE(frmUpdate, nullptr);
    EXPECT_TRUE(frmUpdate->isVisible());
    // Opened by the command, the window belongs to the main window; a check made at the start has
    // no parent, as the next test shows.
    EXPECT_EQ(frmUpdate->parentWidget(), FWindow.get());
    // The label holds the result once the reply is in, so it is read after the check has ended.
    ASSERT_TRUE(WaitUntil([] { return !frmUpdate->Checking(); }));
    EXPECT_EQ(frmUpdate->lblUpdate->text(), "There are no new updates available.");
    // A second run of the command shows the same window without a new check.
    TfrmUpdate* first = frmUpdate;
    item->trigger();
    EXPECT_EQ(frmUpdate, first);
    EXPECT_EQ(FServer.Count("/update/version.txt"), 1);
}

TEST_F(StartupWindows, AStartupCheckWithoutNewsStaysHiddenUntilTheCommandShowsIt)
{
    // UpdateOnStartup is left out, and the check runs all the same: without the key it counts as
    // on.
    EarlierRun("TipsOnStartup=0\r\n");
    FServer.SetRoute("/update/version.txt", 200, VersionBody(0));
    StartOwn();
    ASSERT_NE(frmUpdate, nullptr);
    EXPECT_EQ(frmUpdate->parentWidget(), nullptr);
    ASSERT_TRUE(WaitUntil([] { return !frmUpdate->Checking(); }));
    // A window that shows itself late, in reaction to the end of the check, gets time to do so;
    // without the pause the next line could pass too early.
    QTest::qWait(20);
    EXPECT_FALSE(frmUpdate->isVisible());
    FWindow->ExecuteAction("actUpdate");
    EXPECT_TRUE(frmUpdate->isVisible());
    EXPECT_EQ(frmUpdate->lblUpdate->text(), "There are no new updates available.");
    // The whole log is one request, so the command showed the result of the start-up check and did
    // not ask again.
    EXPECT_EQ(FServer.Log(), QStringList{"/update/version.txt"});
}

TEST_F(StartupWindows, AStartupCheckWithNewsShowsItself)
{
    EarlierRun("TipsOnStartup=0\r\n");
    FServer.SetRoute("/update/version.txt", 200, VersionBody(1));
    StartOwn();
    ASSERT_NE(frmUpdate, nullptr);
    // The wait is for the window itself, since nothing but the newer version in the reply brings
    // it up here.
    ASSERT_TRUE(WaitUntil([] { return frmUpdate->isVisible(); }));
    EXPECT_EQ(frmUpdate->lblUpdate->text(), "A free update is available.");
}

TEST_F(StartupWindows, QuittingDuringAHiddenCheckEndsAtOnce)
{
    EarlierRun("TipsOnStartup=0\r\n");
    FServer.SetSilent(true);
    StartOwn();
    ASSERT_NE(frmUpdate, nullptr);
    // Once the request is in the log the check is under way, so the window is closed during it and
    // not before it.
    ASSERT_TRUE(WaitUntil([this] { return !FServer.Log().isEmpty(); }));
    QElapsedTimer clock;
    clock.start();
    FWindow->close();
    FWindow.reset();
    // This update window has no parent to delete it, so the end of the main window has to take it
    // along, and within the time limit although the server has not answered.
    EXPECT_EQ(frmUpdate, nullptr);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(StartupWindows, TheWelcomeWindowShowsAtStartOnlyWithoutFiles)
{
    EarlierRun("UpdateOnStartup=0\r\n");
    const QString file = FAppFolder + "/start.ico";
    ASSERT_TRUE(test::WriteAll(file, test::MakeIconFile(false, {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}})));
    // TipsOnStartup is not set, so the Welcome window would be due; the file on the command line
    // keeps it away.
    StartOwn({file});
    EXPECT_EQ(WinMngr->GetCount(), 1);
    EXPECT_EQ(frmTips, nullptr);
    // The window goes before the settings store, and both before the second start, which then
    // begins like a new run of the program.
    FWindow.reset();
    CloseSettingsStore();
    StartOwn();
    ASSERT_NE(frmTips, nullptr);
    EXPECT_TRUE(frmTips->isVisible());
    EXPECT_EQ(frmTips->windowTitle(), "Welcome");
    // The click aims at the left end, where the box is drawn, because the middle of a wide check
    // box can lie outside the part that reacts.
    QTest::mouseClick(frmTips->cbStartup, Qt::LeftButton, {}, QPoint(6, frmTips->cbStartup->height() / 2));
    EXPECT_FALSE(Setting->TipsOnStartup.Get());
    // frmTips is cleared as soon as the window closes, while the object itself is deleted later.
    // The QPointer follows the object, and the deferred deletion is sent by hand because a plain
    // round of events at this level would leave it waiting.
    QPointer<TfrmTips> tips(frmTips);
    QTest::mouseClick(frmTips->btnClose, Qt::LeftButton);
    EXPECT_EQ(frmTips, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tips.isNull());
}

TEST_F(StartupWindows, TipsRunInTheirUnbrokenOrder)
{
    EarlierRun("UpdateOnStartup=0\r\nTipsOnStartup=0\r\n");
    QDir().mkpath(TPathUtilities::GetUserLanguagePath());
    // Tip 4 is missing, so the unbroken run ends at 3 and tip 5 is out of reach.
    ASSERT_TRUE(test::WriteAll(TPathUtilities::GetUserLanguagePath() + "/Tips.lng",
                               "[General]\r\nLanguageName=Tips\r\n[MSG]\r\nmsgTip1=One\r\nmsgTip2=Two\r\n"
                               "msgTip3=Three\r\nmsgTip5=Five\r\n"));
    StartOwn();
    Lang.SetFileName(TPathUtilities::ResolveLanguageFile("Tips.lng"));
    // The function passed in picks the first tip. Its answer bound - 1 is the highest choice,
    // which leads to the last tip, Three.
    std::unique_ptr<TfrmTips> tips(CreateForm<TfrmTips>(*FWindow, [](int bound) { return bound - 1; }));
    EXPECT_EQ(tips->Tips().MaxTipNumber, 3);
    EXPECT_EQ(tips->lblTip->text(), "Three");
    tips->show();
    // Next goes round from tip 3 to tip 1, and Previous back from 1 to 3 and then to 2.
    QTest::mouseClick(tips->btnNext, Qt::LeftButton);
    EXPECT_EQ(tips->lblTip->text(), "One");
    QTest::mouseClick(tips->btnPrev, Qt::LeftButton);
    EXPECT_EQ(tips->lblTip->text(), "Three");
    QTest::mouseClick(tips->btnPrev, Qt::LeftButton);
    EXPECT_EQ(tips->lblTip->text(), "Two");
    tips.reset();

    ASSERT_TRUE(test::WriteAll(TPathUtilities::GetUserLanguagePath() + "/Tips.lng",
                               "[General]\r\nLanguageName=Tips\r\n[MSG]\r\nmsgTip2=Two\r\n"));
    // The rewritten file keeps its name, so another name is set in between to have the new
    // contents take effect.
    Lang.SetFileName(QString());
    Lang.SetFileName(TPathUtilities::ResolveLanguageFile("Tips.lng"));
    // Without msgTip1 the run is empty. The pick of 7 must then be ignored: the number stays 1,
    // the text is "...", and Next has nothing to go round.
    tips.reset(CreateForm<TfrmTips>(*FWindow, [](int) { return 7; }));
    EXPECT_EQ(tips->Tips().MaxTipNumber, 0);
    EXPECT_EQ(tips->Tips().TipNumber, 1);
    EXPECT_EQ(tips->lblTip->text(), "...");
    QTest::mouseClick(tips->btnNext, Qt::LeftButton);
    EXPECT_EQ(tips->lblTip->text(), "...");
    // Lang outlives this test, so the test's own language is let go.
    Lang.SetFileName(QString());
}

TEST_F(StartupWindows, RecentFilesListOrSayThereAreNone)
{
    EarlierRun("UpdateOnStartup=0\r\nTipsOnStartup=0\r\n");
    StartOwn();
    ASSERT_NE(RecentFileMngr, nullptr);
    // Clearing first makes the empty case hold whatever the start may have put in the list.
    RecentFileMngr->Clear();
    FWindow->ExecuteAction("actTip");
    ASSERT_NE(frmTips, nullptr);
    EXPECT_TRUE(frmTips->lblNoRecent->isVisible());
    EXPECT_EQ(frmTips->lblNoRecent->text(), "No recent files");
    EXPECT_FALSE(frmTips->lstRecent->isVisible());
    frmTips->close();

    const QString file = FAppFolder + "/recent.ico";
    ASSERT_TRUE(test::WriteAll(file, test::MakeIconFile(false, {{test::MakeBitmapImage(16, 2), 16, 16, 1, 32}})));
    // The last file added is listed first. other.ico is not written to disk, yet it is listed, so
    // an entry does not need an existing file.
    RecentFileMngr->Add(file);
    RecentFileMngr->Add(FAppFolder + "/other.ico");
    FWindow->ExecuteAction("actTip");
    ASSERT_NE(frmTips, nullptr);
    EXPECT_FALSE(frmTips->lblNoRecent->isVisible());
    ASSERT_EQ(frmTips->lstRecent->count(), 2);
    EXPECT_EQ(frmTips->lstRecent->item(0)->text(), "other.ico");
    EXPECT_EQ(frmTips->lstRecent->item(1)->text(), "recent.ico");
    // The list shows bare file names, while Recent() keeps the full paths in the same order.
    EXPECT_EQ(frmTips->Recent().at(1), file);
    const int before = WinMngr->GetCount();
    QListWidget* list = frmTips->lstRecent;
    list->setCurrentRow(1);
    // Item views take mouse events on their viewport, and visualItemRect gives its place in those
    // coordinates.
    const QRect cell = list->visualItemRect(list->item(1));
    // A double click arrives after the press of its first click.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(frmTips, nullptr);
    EXPECT_EQ(WinMngr->GetCount(), before + 1);
}

TEST_F(StartupWindows, AQuickStartHidesTheWindowRunsItsCommandAndCloses)
{
    EarlierRun("UpdateOnStartup=0\r\nTipsOnStartup=0\r\n");
    StartOwn();
    FWindow->ExecuteAction("actTip");
    ASSERT_NE(frmTips, nullptr);
    bool welcomeHidden = false;
    bool dialogShown = false;
    // The handler is set before the click, since the click does not return until the dialog has
    // closed. It notes the Welcome window's state while the dialog is open, as frmTips is null
    // afterwards, and Escape then ends the dialog. Even a cancelled dialog leaves the Welcome
    // window closed.
    test::WhenModal([&](QWidget* modal) {
        dialogShown = qobject_cast<TfrmNewIcon*>(modal) != nullptr;
        welcomeHidden = frmTips && !frmTips->isVisible();
        if (modal)
            QTest::keyClick(modal, Qt::Key_Escape);
    });
    QTest::mouseClick(frmTips->QuickStart(TfrmTips::TQuickStart::qsNewIcon), Qt::LeftButton);
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(welcomeHidden);
    EXPECT_EQ(frmTips, nullptr);
}

TEST_F(StartupWindows, APictureConversionStopsAtTheFirstThatConverts)
{
    EarlierRun("UpdateOnStartup=0\r\nTipsOnStartup=0\r\n");
    StartOwn();
    const QString broken = FAppFolder + "/broken.png";
    const QString good = FAppFolder + "/good.png";
    const QString also = FAppFolder + "/also.png";
    // The bytes begin with the PNG signature but no valid picture follows, so the conversion fails
    // on the contents and not on the name.
    ASSERT_TRUE(test::WriteAll(broken, "\x89PNG\r\n\x1a\nbroken"));
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor(200, 40, 40));
    ASSERT_TRUE(picture.save(good));
    ASSERT_TRUE(picture.save(also));

    FWindow->ExecuteAction("actTip");
    ASSERT_NE(frmTips, nullptr);
    const int before = WinMngr->GetCount();
    // The broken file is passed over, good.png converts, and also.png is left alone: one new
    // window rather than two.
    FDialogs.AnswerFile(TFileAnswer{{broken, good, also}, 1});
    QTest::mouseClick(frmTips->QuickStart(TfrmTips::TQuickStart::qsWinIconFromImage), Qt::LeftButton);
    EXPECT_EQ(WinMngr->GetCount(), before + 1);
    EXPECT_EQ(frmTips, nullptr);

    FWindow->ExecuteAction("actTip");
    ASSERT_NE(frmTips, nullptr);
    // Neither file converts, so the Welcome window has to stay open for another choice. The same
    // holds below when the file dialog gives no answer.
    FDialogs.AnswerFile(TFileAnswer{{broken, FAppFolder + "/missing.png"}, 1});
    QTest::mouseClick(frmTips->QuickStart(TfrmTips::TQuickStart::qsCursorFromImage), Qt::LeftButton);
    ASSERT_NE(frmTips, nullptr);
    EXPECT_TRUE(frmTips->isVisible());
    FDialogs.AnswerFile(std::nullopt);
    QTest::mouseClick(frmTips->QuickStart(TfrmTips::TQuickStart::qsMacIconFromImage), Qt::LeftButton);
    ASSERT_NE(frmTips, nullptr);
    EXPECT_TRUE(frmTips->isVisible());
    EXPECT_EQ(WinMngr->GetCount(), before + 1);
}

TEST_F(StartupWindows, TutorialLinksOpenTheirPages)
{
    EarlierRun("UpdateOnStartup=0\r\nTipsOnStartup=0\r\n");
    StartOwn();
    FWindow->ExecuteAction("actTip");
    ASSERT_NE(frmTips, nullptr);
    const std::vector<QLabel*>& links = frmTips->Links();
    ASSERT_EQ(links.size(), 9u);
    QTest::mouseClick(links[0], Qt::LeftButton);
    // The first and the last link are clicked, which would show a shift in the order of the list.
    QTest::mouseClick(links[8], Qt::LeftButton);
    ASSERT_EQ(FOpened.size(), 2);
    // Comparing just the end keeps the test free of the address the pages are under.
    EXPECT_TRUE(FOpened[0].toString().endsWith("tut15.html")) << FOpened[0].toString().toStdString();
    EXPECT_TRUE(FOpened[1].toString().endsWith("icons.html")) << FOpened[1].toString().toStdString();
    // The program's own tutorial page comes first when it is there.
    ASSERT_TRUE(QDir().mkpath(TPathUtilities::GetApplicationFolder() + "/Tutorials"));
    ASSERT_TRUE(test::WriteAll(TPathUtilities::GetTutorialsPath() + "/tut1.html", "<html></html>"));
    // The file was written after the window had opened, so the local page is looked for at the
    // click.
    QTest::mouseClick(links[2], Qt::LeftButton);
    ASSERT_EQ(FOpened.size(), 3);
    EXPECT_EQ(FOpened[2], QUrl::fromLocalFile(TPathUtilities::GetTutorialsPath() + "/tut1.html"));
}

TEST_F(StartupWindows, AboutShowsTheVersionAndCloses)
{
    EarlierRun("UpdateOnStartup=0\r\nTipsOnStartup=0\r\n");
    StartOwn();
    QAction* item = HelpItem("actAbout");
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_NE(frmAbout, nullptr);
    EXPECT_TRUE(frmAbout->isVisible());
    EXPECT_EQ(frmAbout->lblVersion->text(), "Version " + TUpdate::ProgramVersion());
    // Return closes the box, and its pointer must be null at once.
    QTest::keyClick(frmAbout, Qt::Key_Return);
    EXPECT_EQ(frmAbout, nullptr);
}

TEST_F(StartupWindows, TheDownloadWindowIsReachedOnlyByItsCommand)
{
    EarlierRun("UpdateOnStartup=0\r\nTipsOnStartup=0\r\n");
    FServer.SetRoute("/languages/index.html", 200, "<html><body><p>Languages</p></body></html>");
    StartOwn();
    // No menu offers it.
    QAction* action = FWindow->Action("actDownloadLanguage");
    ASSERT_NE(action, nullptr);
    // findChildren goes down into submenus as well. A menu may hold the action as long as it is
    // hidden.
    for (QMenu* menu : FWindow->Menus().MenuBar->findChildren<QMenu*>())
        EXPECT_FALSE(menu->actions().contains(action) && action->isVisible()) << menu->title().toStdString();
    FWindow->ExecuteAction("actDownloadLanguage");
    ASSERT_NE(frmLangauge, nullptr);
    EXPECT_TRUE(frmLangauge->isVisible());
    EXPECT_FALSE(frmLangauge->isModal());
    TfrmLangauge* first = frmLangauge;
    // The text is there once the browser has finished loading.
    ASSERT_TRUE(WaitUntil([] { return !frmLangauge->WebBrowser1->Busy(); }));
    EXPECT_TRUE(frmLangauge->WebBrowser1->toPlainText().contains("Languages"));
    FWindow->ExecuteAction("actDownloadLanguage");
    EXPECT_EQ(frmLangauge, first);
    // The second command brought back the same window without loading the page again.
    EXPECT_EQ(FServer.Count("/languages/index.html"), 1);
    QTest::keyClick(frmLangauge, Qt::Key_Escape);
    EXPECT_EQ(frmLangauge, nullptr);
}

TEST_F(StartupWindows, TheSplashShowsOnlyWithItsMarkerAndGoesBeforeTheWindow)
{
    EarlierRun("UpdateOnStartup=0\r\nTipsOnStartup=0\r\n");
    // Start is used without the first activation, because the splash has to be looked at before
    // that ends it.
    Start({}, false);
    EXPECT_EQ(FWindow->Splash(), nullptr);
    FWindow.reset();
    CloseSettingsStore();

    ASSERT_TRUE(test::WriteAll(FAppFolder + "/splash", ""));
    const std::vector<QRect> monitors = TFormSetting::Monitors();
    // Monitors are counted from 0, so -1, the number of monitors and 1000 name none. Like 0, they
    // must put the splash on the first monitor.
    for (int monNum : {-1, 0, int(monitors.size()), 1000}) {
        ASSERT_TRUE(test::WriteAll(TPathUtilities::GetConfigFileName(),
                                   "[Global]\r\nUpdateOnStartup=0\r\nTipsOnStartup=0\r\n[frmMain]\r\nMonNum=" +
                                       QByteArray::number(monNum) + "\r\n"));
        Start({}, false);
        TfrmSplash* splash = FWindow->Splash();
        ASSERT_NE(splash, nullptr) << monNum;
        EXPECT_EQ(frmSplash, splash);
        EXPECT_EQ(splash->size(), QSize(570, 260));
        const QRect monitor = monitors.front();
        // Half of 570 x 260 is 285 and 130. On a 1920 x 1080 monitor at the origin the splash
        // stands at 960 - 285 = 675 and 540 - 130 = 410.
        EXPECT_EQ(splash->pos(),
                  QPoint(monitor.left() + monitor.width() / 2 - 285, monitor.top() + monitor.height() / 2 - 130))
            << monNum;
        // Starts as true, so the test also fails if the window is not shown at all.
        bool splashAtShow = true;
        // An event filter runs before the window handles the event, so it records whether the
        // splash still existed at the moment of showing. It returns false to let the event
        // through.
        struct TShowWatch : QObject {
            TfrmMain* Main;
            bool* Seen;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Show)
                    *Seen = Main->Splash() != nullptr;
                return false;
            }
        } watch;
        watch.Main = FWindow.get();
        watch.Seen = &splashAtShow;
        FWindow->installEventFilter(&watch);
        FWindow->FirstActivation();
        FWindow->removeEventFilter(&watch);
        EXPECT_FALSE(splashAtShow) << monNum;
        EXPECT_EQ(FWindow->Splash(), nullptr);
        EXPECT_EQ(frmSplash, nullptr);
        // The round ends like a run of the program, so that the next one reads its own MonNum.
        FWindow.reset();
        CloseSettingsStore();
    }
}

} // namespace
} // namespace velto
