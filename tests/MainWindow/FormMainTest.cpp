/*
 * Drives the main window through start, file opening, hand-over from a second process and
 * shutdown, and checks the helpers for shortcuts, splash placement and crash reports without a
 * window. The fixture's Start normally brings the window up in FWindow. Tests that swap in their
 * own file opener build the window by hand instead, in a fixed order: settings store, window,
 * panels, command handlers, opener, FirstActivation. AppContext, Setting and WinMngr are shared
 * globals that are filled by the start and null again once the window has closed.
 */
#include "MainWindow/FormMain.h"
#include "Formats/MultiImageIO.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/MainWindowFixture.h"
#include "MainWindow/StatusBarManager.h"
#include "Model/ObserverBase.h"
#include "Platform/CrashReport.h"
#include "Platform/InstanceChannel.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/IniFile.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/RecentFileManager.h"
#include "Support/TestSupport.h"
#include "Tools/CursorManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormHistory.h"
#include "Workspace/FormLayers.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/LayerManager.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using namespace velto;

namespace {

using MainWindowTest = test::MainWindowFixture;

// Creates the parent folder first, so callers can name files in folders that do not exist yet.
// ASSERT_TRUE returns only from this helper: after a failed write the calling test carries on with
// the failure recorded.
void WriteText(const QString& path, const QString& text)
{
    QFileInfo(path).dir().mkpath(".");
    ASSERT_TRUE(test::WriteAll(path, text.toUtf8()));
}

TEST_F(MainWindowTest, TheWindowHasItsBarsDocksAndWorkSpace)
{
    Start();
    EXPECT_EQ(FWindow->objectName(), "frmMain");
    EXPECT_EQ(FWindow->windowTitle(), "Velto");
    EXPECT_EQ(FWindow->minimumSize(), QSize(600, 400));
    ASSERT_NE(FWindow->findChild<QToolBar*>("ToolBar"), nullptr);
    auto* properties = FWindow->findChild<QToolBar*>("ToolProperties");
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->height(), 38);
    // toolBarBreak is true when a break stands before the bar, so the properties bar begins a new
    // row instead of following the main one.
    EXPECT_TRUE(FWindow->toolBarBreak(properties));
    EXPECT_EQ(FWindow->centralWidget()->objectName(), "pnlWorkSpace");
    EXPECT_EQ(FWindow->statusBar()->objectName(), "StatusBar");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FWindow->StatusBarMngr()->Panel(i)->width(), TStatusBarManager::PanelWidths[i]);
    for (const char* name : TfrmMain::PanelNames()) {
        QDockWidget* dock = FWindow->DockPanel(name);
        ASSERT_NE(dock, nullptr) << name;
        EXPECT_EQ(dock->objectName(), name);
        // The form itself has to sit in the dock as an embedded child. If it had stayed a
        // top-level window, isWindow would be true and the panel would float apart from its dock.
        EXPECT_EQ(dock->widget(), static_cast<QWidget*>(FWindow->PanelForm(name))) << name;
        EXPECT_FALSE(dock->widget()->isWindow()) << name;
        // The Tools panel shows its caption only while two columns of buttons fit.
        if (QLatin1String(name) == QLatin1String("pnlTools"))
            EXPECT_EQ(dock->windowTitle(), FWindow->PanelForm(name)->windowTitle());
        else
            EXPECT_EQ(dock->windowTitle(), TfrmMain::PanelCaption(name));
    }
    EXPECT_EQ(TfrmMain::PanelCaption("pnlHistogram"), "Histogram");
    EXPECT_TRUE(FWindow->isVisible());
    EXPECT_FALSE(FWindow->DockPanel("pnlExplorer")->isVisible());
    EXPECT_TRUE(FWindow->DockPanel("pnlTools")->isVisible());
    EXPECT_EQ(FWindow->dockWidgetArea(FWindow->DockPanel("pnlTools")), Qt::LeftDockWidgetArea);
    EXPECT_EQ(FWindow->dockWidgetArea(FWindow->DockPanel("pnlLayers")), Qt::RightDockWidgetArea);
    auto* layers = qobject_cast<TfrmLayers*>(FWindow->PanelForm("pnlLayers"));
    ASSERT_NE(layers, nullptr);
    // The global pointer and the context's layer manager must belong to this docked form; a second
    // instance would split the layer state between two objects.
    EXPECT_EQ(frmLayers, layers);
    EXPECT_EQ(AppContext->LayerMngr, &layers->Manager());
    EXPECT_NE(qobject_cast<TfrmHistory*>(FWindow->PanelForm("pnlHistory")), nullptr);
    EXPECT_NE(HistoryMngr, nullptr);
}

TEST_F(MainWindowTest, TheContextIsFilledAndFreedInOrder)
{
    Start();
    ASSERT_NE(AppContext, nullptr);
    EXPECT_EQ(AppContext->CursorMngr, FWindow->CursorMngr());
    EXPECT_NE(AppContext->WorkspaceMngr, nullptr);
    EXPECT_NE(Setting, nullptr);
    EXPECT_NE(WinMngr, nullptr);
    // Selection outlines have their painter in the program.
    EXPECT_NE(AppContext->Ants, nullptr);
    // The shutdown runs inside close, so the globals are already null when it returns. FWindow
    // itself still exists, which is why its own getters can be asked afterwards and must answer
    // null.
    FWindow->close();
    EXPECT_TRUE(FWindow->Deinitialized);
    EXPECT_EQ(AppContext, nullptr);
    EXPECT_EQ(Setting, nullptr);
    EXPECT_EQ(WinMngr, nullptr);
    EXPECT_EQ(FWindow->CursorMngr(), nullptr);
    EXPECT_EQ(FWindow->PanelForm("pnlColors"), nullptr);
}

// One start of the program: the language that "lang.ini" names, and whether a settings file was
// there beforehand. ExpectDialog also settles the update check, which is expected exactly when the
// dialog is not.
struct TStartCase {
    const char* Name;
    const char* LangIni; // null: no "lang.ini"
    bool SettingsFile;
    bool ExpectDialog;
};

TEST_F(MainWindowTest, FirstStartsPickTheLanguageOrAskForIt)
{
    // "de" is matched by the German.lng written below. An unknown, empty or missing language leads
    // to the question. The last row has the same unknown "xx", but the existing settings file
    // makes it a later start, so nothing is asked.
    const TStartCase cases[] = {
        {"de", "de", false, false},
        {"xx", "xx", false, true},
        {"empty", "", false, true},
        {"none", nullptr, false, true},
        {"settings exist", "xx", true, false},
    };
    for (const TStartCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row needs a fresh fixture, or the settings left by the row before would turn this
        // start into a later one. The first pass tears down what the framework set up, and the
        // framework tears down the last. The files have to be written between SetUp and Start,
        // since the start reads them.
        TearDown();
        SetUp();
        WriteText(TPathUtilities::GetLanguagePath() + "/German.lng",
                  "[Messages]\nCannotOpenFile=Kann %s nicht öffnen!\n");
        if (c.LangIni)
            WriteText(FAppFolder + "/lang.ini", QString("[Language]\nSetupLanguage=%1\n").arg(c.LangIni));
        if (c.SettingsFile)
            WriteText(TPathUtilities::GetConfigFileName(), "[Global]\nUpdateOnStartup=1\n");
        Start();
        EXPECT_EQ(FSelectLanguage, c.ExpectDialog ? 1 : 0);
        EXPECT_EQ(FUpdateChecks, c.ExpectDialog ? 0 : 1);
        if (std::string(c.Name) == "de") {
            EXPECT_EQ(Setting->LanguageFile.Get(), "German.lng");
            EXPECT_TRUE(Lang.FileName().endsWith("German.lng"));
        }
    }
}

TEST_F(MainWindowTest, NamedFilesOpenInOrderAndStopAtTheFirstFailure)
{
    const QString folder = test::NewTempFolder();
    QStringList tried;
    // The window is built by hand here, because the opener must be replaced before FirstActivation
    // opens the named files.
    ASSERT_TRUE(OpenSettingsStore());
    TStartParams start;
    start.Params = {"a.ico", "damaged.ico", "b.ico"};
    start.WorkingFolder = folder;
    FWindow = std::make_unique<TfrmMain>(start);
    FWindow->CreatePanels();
    // With no "lang.ini" and no settings file, a start asks for the language, so that command gets
    // an empty handler.
    FWindow->Catalogue().Connect("actSelectLanguage", [] {});
    int tip = 0;
    FWindow->Catalogue().Connect("actTip", [&tip] { ++tip; });
    int busyDuringOpen = 0;
    // The busy count is sampled inside the opener, the one moment when it should be 1. The last
    // sample comes from the failing file, so the later check for 0 also shows that a failed open
    // releases the cursor.
    FWindow->SetFileOpener([&](const QString& name) {
        tried.append(name);
        busyDuringOpen = FWindow->CursorMngr()->BusyCount();
        return !name.endsWith("damaged.ico");
    });
    FWindow->FirstActivation();
    QCoreApplication::processEvents();
    // Relative names are resolved against WorkingFolder. "b.ico" is missing from the list because
    // the failure before it ends the run.
    EXPECT_EQ(tried, QStringList({folder + "/a.ico", folder + "/damaged.ico"}));
    EXPECT_EQ(busyDuringOpen, 1);
    EXPECT_EQ(FWindow->CursorMngr()->BusyCount(), 0);
    EXPECT_EQ(tip, 0);
}

TEST_F(MainWindowTest, ADamagedFileIsReportedAndOpensNothing)
{
    const QString folder = test::NewTempFolder();
    // An icon header whose directory is cut off.
    ASSERT_TRUE(test::WriteAll(folder + "/damaged.ico", QByteArray("\0\0\1\0\5\0", 6)));
    Start({folder + "/damaged.ico"});
    // A failed open must leave one message, no document window and a busy count back at 0; a count
    // left above 0 would keep the cursor busy.
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message, "Invalid File Format!");
    EXPECT_EQ(WinMngr->GetCount(), 0);
    EXPECT_EQ(FWindow->CursorMngr()->BusyCount(), 0);
}

TEST_F(MainWindowTest, NamedDocumentsOpenInWindowsOfTheirOwnAndJoinTheRecentFiles)
{
    // The formats must be registered before Start, which already opens the named files.
    RegisterDocumentFormats();
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(test::WriteAll(folder + "/one.ico",
                               test::MakeIconFile(false, {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}})));
    ASSERT_TRUE(
        test::WriteAll(folder + "/two.cur", test::MakeIconFile(true, {{test::MakeBitmapImage(32, 2), 32, 32, 3, 4}})));
    Start({folder + "/one.ico", folder + "/two.cur"});
    EXPECT_TRUE(FDialogs.Messages.empty());
    ASSERT_EQ(WinMngr->GetCount(), 2);
    EXPECT_EQ(WinMngr->GetWindow(0)->GetCaptionHint(), folder + "/one.ico");
    EXPECT_EQ(WinMngr->GetWindow(1)->GetCaptionHint(), folder + "/two.cur");
    EXPECT_FALSE(WinMngr->GetWindow(0)->GetModified());
    ASSERT_NE(WinMngr->GetWindow(1)->GetImage(), nullptr);
    EXPECT_EQ(DocumentKindOf(*WinMngr->GetWindow(1)), 2);
    // The recent list counts from 1 with the newest first: "two.cur" was opened last, so it is
    // entry 1 and "one.ico" has moved to entry 2.
    EXPECT_EQ(RecentFileMngr->GetRecentFile(1), folder + "/two.cur");
    EXPECT_EQ(RecentFileMngr->GetRecentFile(2), folder + "/one.ico");
    EXPECT_EQ(FWindow->CursorMngr()->BusyCount(), 0);
}

// A second start hands its names over to this window: before the start's own files are
// open they wait and follow them; afterwards they open at once with the window maximized.
TEST_F(MainWindowTest, FilesHandedOverOpenAfterTheStartsOwnAndMaximizeTheWindow)
{
    // A process sees its working folder with symbolic links resolved, so the folder is made
    // canonical for the expected names to match.
    const QString folder = QDir(test::NewTempFolder()).canonicalPath();
    ASSERT_TRUE(OpenSettingsStore());
    TStartParams start;
    start.Params = {"own.ico"};
    start.WorkingFolder = folder;
    // A copy of the host of its own has a channel no other test's instances share.
    const QString host = test::NewTempFolder() + "/InstanceHost";
    ASSERT_TRUE(QFile::copy(INSTANCE_HOST, host));
    // The window's channel folder is derived from the path of the copied host, the same program
    // that later runs as the second start, so both sides meet in one channel.
    start.ChannelFolder = TInstanceChannel::Folder(QFileInfo(host).canonicalFilePath());
    ASSERT_FALSE(start.ChannelFolder.isEmpty());
    FWindow = std::make_unique<TfrmMain>(start);
    ASSERT_FALSE(FWindow->HandedOver());
    FWindow->CreatePanels();
    FWindow->Catalogue().Connect("actSelectLanguage", [] {});
    FWindow->Catalogue().Connect("actTip", [] {});
    QStringList opened;
    FWindow->SetFileOpener([&](const QString& name) {
        opened.append(name);
        return true;
    });
    // Runs the host as a second start and keeps this thread's event loop turning meanwhile. The
    // receiving window lives in this thread, so a plain blocking wait could leave the second
    // process without an answer. The loop gives up after ten seconds.
    auto handOver = [&](const QStringList& names) {
        QProcess second;
        second.setWorkingDirectory(folder);
        second.start(host, names);
        QElapsedTimer clock;
        clock.start();
        while (second.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            second.waitForFinished(10);
        }
        return second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
    };
    // Handed over before the first activation: held back until the start's own file.
    ASSERT_TRUE(handOver({"early.ico"}));
    // Gives a name that was not held back the chance to be opened, so that the empty list means
    // something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(FWindow->windowState() & Qt::WindowMaximized);
    FWindow->FirstActivation();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList({folder + "/own.ico", folder + "/early.ico"}));
    // Afterwards: at once, in order, the window maximized.
    ASSERT_TRUE(handOver({"late 1.ico", "sub/../late2.ico"}));
    QElapsedTimer clock;
    clock.start();
    // The second process may end before its names have been opened here, so the test waits up to
    // five seconds for four names: two from the start and two new ones.
    while (opened.size() < 4 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(opened.mid(2), QStringList({folder + "/late 1.ico", folder + "/late2.ico"}));
    EXPECT_TRUE(FWindow->windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindowTest, ShutDownWritesTheSettingsEvenWhenAStepThrows)
{
    Start();
    // Changed in memory only; finding it in the store later shows that the shutdown wrote it.
    Setting->Workspace = QString("Mine");
    // The probe is called with a step's name, and throwing from it makes the "Panels" step fail.
    // The exception must not leave close, and the settings must still be written and freed.
    FWindow->SetShutdownProbe([](const char* step) {
        if (std::string(step) == "Panels")
            throw std::runtime_error("injected");
    });
    FWindow->close();
    EXPECT_TRUE(FWindow->Deinitialized);
    EXPECT_EQ(Setting, nullptr);
    // The store outlives Setting, so what was written can be read back through it.
    ASSERT_NE(SettingsStore(), nullptr);
    EXPECT_EQ(SettingsStore()->ReadString("Global", "Workspace", ""), "Mine");
    EXPECT_TRUE(SettingsStore()->SectionExists("frmMain"));
    bool canClose = true;
    // Asking again after the shutdown must not veto the close, even though the settings and the
    // context are gone. canClose starts as true, so only a veto would change it.
    FWindow->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
}

// Contents of the two key files before the merge. Expected lists the merged section as key=value
// pairs joined by semicolons, with added keys after the old ones.
struct TShortcutCase {
    const char* Name;
    const char* Last;    // null: no file
    const char* Default; // null: no file
    const char* Expected;
};

TEST(UpdateShortcuts, MergesNewDefaultsThatAreFree)
{
    // A default is added when its key is new and its number is free: 200 goes in, but 100 is
    // dropped while actOpen holds it. A key already present keeps its value, even 0. Zero never
    // counts as taken, so several actions may have it. Text such as "x1" is not added from the
    // defaults, while "abc" in the last file stays and does not hinder the merge.
    const TShortcutCase cases[] = {
        {"added when free", "[frmMain]\nactOpen=100\n", "[frmMain]\nactSave=200\n", "actOpen=100;actSave=200"},
        {"taken elsewhere", "[frmMain]\nactOpen=100\n", "[frmMain]\nactSave=100\n", "actOpen=100"},
        {"kept value", "[frmMain]\nactOpen=0\n", "[frmMain]\nactOpen=100\n", "actOpen=0"},
        {"zero always added", "[frmMain]\nactOpen=0\n", "[frmMain]\nactSave=0\n", "actOpen=0;actSave=0"},
        {"not a number in L", "[frmMain]\nactOpen=abc\n", "[frmMain]\nactSave=0\nactCut=5\n",
         "actOpen=abc;actSave=0;actCut=5"},
        {"not a number in D", "[frmMain]\nactOpen=1\n", "[frmMain]\nactSave=x1\n", "actOpen=1"},
        {"no default file", "[frmMain]\nactOpen=1\n", nullptr, "actOpen=1"},
    };
    for (const TShortcutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = test::NewTempFolder();
        const QString last = folder + "/Last.key";
        const QString defaults = folder + "/Default.key";
        test::WriteAll(last, c.Last);
        if (c.Default)
            test::WriteAll(defaults, c.Default);
        TfrmMain::UpdateShortcuts(last, defaults);
        TIniFile ini(last);
        ini.LoadFromFile(last);
        QStringList lines;
        for (const QString& key : ini.ReadSection("frmMain"))
            lines.append(key + "=" + ini.ReadString("frmMain", key, ""));
        EXPECT_EQ(lines.join(";").toStdString(), c.Expected);
    }
    // Without a last file there is nothing to merge into, and the defaults alone must not create
    // one.
    const QString folder = test::NewTempFolder();
    test::WriteAll(folder + "/Default.key", "[frmMain]\nactSave=1\n");
    TfrmMain::UpdateShortcuts(folder + "/Last.key", folder + "/Default.key");
    EXPECT_FALSE(QFileInfo::exists(folder + "/Last.key"));
}

TEST(SplashPosition, CentresOnTheMonitorOrMonitorZero)
{
    // For a 200x100 splash, monitor 0 gives (1000-200)/2 = 400 and (800-100)/2 = 350. Monitor 1
    // adds its left edge: 1000 + (600-200)/2 = 1200, and 150 down. Numbers 2 and -1 name no
    // monitor and fall back to monitor 0.
    const std::vector<QRect> monitors = {QRect(0, 0, 1000, 800), QRect(1000, 0, 600, 400)};
    const struct {
        int MonNum;
        QPoint Expected;
    } cases[] = {{0, {400, 350}}, {1, {1200, 150}}, {2, {400, 350}}, {-1, {400, 350}}};
    for (const auto& c : cases)
        EXPECT_EQ(TfrmMain::SplashPosition(monitors, c.MonNum, QSize(200, 100)), c.Expected) << c.MonNum;
}

TEST(CrashReport, ZipReportsCarryTheVersionInFront)
{
    const struct {
        TCrashFileKind Kind;
        const char* Name;
        QString Expected;
    } cases[] = {
        {TCrashFileKind::Zip, "/data/report.zip", QString("/data/") + VELTO_VERSION + "_report.zip"},
        {TCrashFileKind::Text, "/data/report.txt", "/data/report.txt"},
    };
    for (const auto& c : cases) {
        // The name is changed in place, so each row works on its own copy. For a zip, the version
        // and an underscore go before the file name, not before the folder; a text report keeps
        // its name.
        QString name = c.Name;
        TfrmMain::CrashReportFileName(c.Kind, name);
        EXPECT_EQ(name, c.Expected);
    }
}

TEST(CrashReport, TheReportSaysWhetherTheProgramIsPortable)
{
    // Install comes first because it supplies the version that the prepared text has to show.
    TCrashReport::Install(test::NewTempFolder(), VELTO_VERSION);
    EXPECT_TRUE(TCrashReport::PreparedText().contains("Portable=False"));
    EXPECT_TRUE(TCrashReport::PreparedText().contains(QString("Version=") + VELTO_VERSION));
}

} // namespace
