/*
 * Runs the real main window against workspace files and checks where its panels, bars and tab
 * groups end up. A test seeds settings or files, calls Start to build and size the window, then
 * acts through the workspace or dock manager and reads the result from widget geometry, saved text
 * or recorded messages. The fixture swaps in fakes that log what reaches them, and a scripted
 * dialog service whose answers must be set before the call that asks. Settings store, application
 * folder and dialog service are global, so window and store are closed in that order before
 * another start.
 */
#include "MainWindow/FormMain.h"

#include "MainWindow/CommandCatalogue.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/IniFile.h"
#include "Services/Core/Settings.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/DockManager.h"
#include "Support/TestSupport.h"
#include "Workspace/AppContext.h"
#include "Workspace/DragSeam.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIList.h"
#include "Workspace/InProcessDrag.h"
#include "Workspace/WindowManager.h"
#include "Workspace/WorkspaceManager.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

using namespace velto;

namespace {

// The twelve panels a user can show, hide and drag. The work space, pnlWork in the layout files,
// is left out, as it has no header of this kind to check.
const QString PanelIds[] = {"pnlTools",   "pnlExplorer", "pnlInfo",      "pnlPreview", "pnlColors",  "pnlSwatches",
                            "pnlPalette", "pnlBrushes",  "pnlGradients", "pnlLayers",  "pnlHistory", "pnlHistogram"};

// Stands in for the Explorer and logs calls as words in the order they come, so a test can compare
// a whole sequence such as Ignore, Stop with one assertion.
class FakeExplorer : public IExplorerPanel {
public:
    TExplorerOptions Options() const override { return {}; }
    void SetOptions(const TExplorerOptions&) override {}
    void ApplySettings(bool) override {}
    QString GetPath() const override { return Path; }
    void SetPath(const QString& Value) override
    {
        Path = Value;
        Calls << "SetPath";
    }
    // One method gives two different words, so the log tells parking the Explorer from letting it
    // listen again.
    void SetIgnoreChange(bool Ignore) override { Calls << (Ignore ? "Ignore" : "Listen"); }
    void StopShowContent() override { Calls << "Stop"; }
    // The interface hands out a non-const object from a const method, hence the cast. The address
    // of List matters: the drop test passes it as the drag source.
    QObject* FileList() const override { return const_cast<QObject*>(&List); }
    QString Path = "/pictures";
    QStringList Calls;
    QObject List;
};

class FakeHistogram : public IHistogramPanel {
public:
    void RefreshHistogram() override { ++Refreshes; }
    int Refreshes = 0;
};

// Logs which kind of drop was asked for and does nothing else. The two methods that drop a frame
// or a selection on the work space also keep their argument, because there the right source or
// window has to be picked by the caller.
class RecordingDragManager : public IDragManager {
public:
    void ExplorerToSelection() override { Calls << "ExplorerToSelection"; }
    void ExplorerToMask() override { Calls << "ExplorerToMask"; }
    void ExplorerToSidebar() override { Calls << "ExplorerToSidebar"; }
    void SelectionToSelection(QObject*, TfrmCanvas*, int, int) override { Calls << "SelectionToSelection"; }
    void SidebarToSelection(QObject*, TfrmCanvas*) override { Calls << "SidebarToSelection"; }
    void SidebarToSidebar(QObject*, QObject*) override { Calls << "SidebarToSidebar"; }
    void ExplorerToWorkspace() override { Calls << "ExplorerToWorkspace"; }
    void SidebarToWorkspace(QObject* Source) override
    {
        Calls << "SidebarToWorkspace";
        Sidebar = Source;
    }
    void SelectionToWorkspace(TfrmCanvas* Window) override
    {
        Calls << "SelectionToWorkspace";
        FromWindow = Window;
    }
    QStringList Calls;
    QObject* Sidebar = nullptr;
    TfrmCanvas* FromWindow = nullptr;
};

// The real main window at 1600 x 1000 over the shipped presets, with fakes of the
// Explorer, the Histogram and the drag manager.
class DockingTest : public ::testing::Test {
protected:
    // The application folder is set before the config and data folders are asked for and removed,
    // so each test begins without settings or workspaces from an earlier one. The settings store
    // stays closed until Start, which lets a test run without a window at all.
    void SetUp() override
    {
        // XDG_DATA_DIRS is the search path for shared data, so this has to be set before a window
        // starts and looks for presets there.
        qputenv("XDG_DATA_DIRS", VELTO_BUILD_SHARE);
        FAppFolder = test::NewTempFolder();
        TPathUtilities::SetApplicationFolder(FAppFolder);
        QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
        QDir(TPathUtilities::GetDataFolder()).removeRecursively();
        SetDialogService(&FDialogs);
    }
    void TearDown() override
    {
        // A test need not have called Start, so the context may be null. The fakes are detached
        // first, so nothing done while the window is destroyed can reach them through the context.
        if (AppContext) {
            AppContext->Explorer = nullptr;
            AppContext->Histogram = nullptr;
            AppContext->DragMngr = nullptr;
        }
        // The window goes while the store is still open, and the dialog service is withdrawn after
        // it, because FDialogs dies with the fixture.
        FWindow.reset();
        CloseSettingsStore();
        SetDialogService(nullptr);
        TPathUtilities::SetApplicationFolder(QString());
    }
    // BeforeStart runs in the narrow gap where the store is open but the window does not exist
    // yet. Settings and files written there are what the start-up code finds; written later, they
    // would come too late for it.
    void Start(const std::function<void()>& BeforeStart = {})
    {
        ASSERT_TRUE(OpenSettingsStore());
        if (BeforeStart)
            BeforeStart();
        TStartParams start;
        start.WorkingFolder = FAppFolder;
        FWindow = std::make_unique<TfrmMain>(start);
        FWindow->CreatePanels();
        // The first run's language dialog is not shown here.
        FWindow->Catalogue().Connect("actSelectLanguage", [] {});
        // The fakes go in after the panels are made and before the first activation, so calls made
        // during that activation already land in them. Tests that count calls must therefore clear
        // the logs after Start.
        AppContext->Explorer = &FExplorer;
        AppContext->Histogram = &FHistogram;
        AppContext->DragMngr = &FDrag;
        FWindow->FirstActivation();
        QCoreApplication::processEvents();
        // A maximized window would not keep a size given to it, so the state is reset before the
        // resize. Qt lays out docks through events, so they are processed before the shares are
        // applied to the new size and again before anything is measured.
        FWindow->setWindowState(Qt::WindowNoState);
        FWindow->resize(1600, 1000);
        QCoreApplication::processEvents();
        Dock().ApplyShares();
        QCoreApplication::processEvents();
    }
    TDockManager& Dock() const { return *FWindow->DockManager(); }
    TWorkspaceMngr& Workspaces() const { return *FWindow->WorkspaceManager(); }
    QDockWidget* Panel(const QString& Name) const { return FWindow->DockPanel(Name); }
    // Name carries its extension, since a workspace may have both a .wrk file and a .key file.
    QString WorkspaceFile(const QString& Name) const { return TPathUtilities::GetWorkspacePath() + "/" + Name; }
    // The shipped default lies one folder deeper than the user's workspaces, so it is a different
    // file from WorkspaceFile("Default.wrk").
    static QString DefaultFile() { return TPathUtilities::GetWorkspacePath() + "/Default/Default.wrk"; }
    // Reads the arrangement back from the text the dock manager would save, so comparing two
    // layouts tests the writer and the parser along with the widgets.
    TDockLayout Layout() const { return *TDockLayoutFile::Parse(Dock().SaveToText()); }

    QString FAppFolder;
    TScriptedDialogService FDialogs;
    FakeExplorer FExplorer;
    FakeHistogram FHistogram;
    RecordingDragManager FDrag;
    // Declared last, so it is destroyed before the fakes above it. A pointer also lets a test
    // destroy the window and start a second one.
    std::unique_ptr<TfrmMain> FWindow;
};

// Makes missing parent folders, so a test can write before the program has created its own. The
// function returns void because the fatal gtest assertions need that.
void WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(test::WriteAll(path, data));
}

// The tree without sizes, for comparing arrangements.
QString Shape(const TDockZone& zone)
{
    // Indexed by the numeric value of the zone kind, so the order must match TZoneKind.
    static const char* const kinds[] = {"PANEL", "HORZ", "VERT", "TABS"};
    QString text = kinds[int(zone.Kind)];
    // Gives text such as TABS@1{PANEL:a,PANEL:b(hidden)}: the number is the zero-based front tab,
    // and the mark shows a panel that is closed but keeps its place.
    if (zone.Kind == TZoneKind::zkPanel)
        text += ":" + zone.Id + (zone.Visible ? "" : "(hidden)");
    if (zone.Kind == TZoneKind::zkTabs)
        text += QString("@%1").arg(zone.ActiveTab);
    if (!zone.Children.empty()) {
        QStringList children;
        for (const TDockZone& child : zone.Children)
            children << Shape(child);
        text += "{" + children.join(",") + "}";
    }
    return text;
}

// Joins the sites in their stored order. A floating site includes its position and size, so two
// shapes differ when a floating panel has moved, while a docked site is compared by structure
// alone.
QString Shape(const TDockLayout& layout)
{
    QStringList sites;
    for (const TDockSiteLayout& site : layout.Sites)
        sites << (site.Floating
                      ? QString("float(%1,%2,%3x%4)").arg(site.Left).arg(site.Top).arg(site.Width).arg(site.Height)
                      : QString("docked")) +
                     Shape(site.Zone);
    return sites.join(" ");
}

// Compares two trees level by level, in step. The child counts are asserted first, because the
// loop indexes both lists by the length of one. The tolerance is in the units of Size and absorbs
// rounding when space is shared out again.
void ExpectSizesNear(const TDockZone& a, const TDockZone& b, int tolerance)
{
    EXPECT_NEAR(a.Size, b.Size, tolerance) << a.Id.toStdString();
    ASSERT_EQ(a.Children.size(), b.Children.size());
    for (size_t i = 0; i < a.Children.size(); ++i)
        ExpectSizesNear(a.Children[i], b.Children[i], tolerance);
}

// Maps to the top-level window, so widgets with different parents can be compared in one
// coordinate system.
QRect Geometry(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// A docked panel with the tab bar of its group.
QRect GroupGeometry(const QMainWindow& window, const QDockWidget* panel)
{
    // The tab bars that QMainWindow makes for tabbed docks are its direct children and share the
    // panel's coordinates, so the rectangles can be united without mapping. Qt stores the address
    // of the dock widget as the data of its tab, which is how the right bar is found; hidden bars
    // are passed over.
    QRect rect = panel->geometry();
    for (const QTabBar* bar : window.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
        for (int i = 0; !bar->isHidden() && i < bar->count(); ++i)
            if (bar->tabData(i).value<quintptr>() == quintptr(panel))
                rect = rect.united(bar->geometry());
    return rect;
}

} // namespace

// ---------------------------------------------------------------- the template

TEST_F(DockingTest, TheTemplateIsTheShippedDefaultWorkspaceAndWellFormed)
{
    // Needs no window. The text built in code must equal both the preset in the source tree and
    // the copy in the build tree byte for byte, so a change to the default layout has to be made
    // in the code and in the preset.
    const QString file = test::NewTempFolder() + "/Default.wrk";
    TWorkspaceMngr::CreateDefaultWorkspace(file);
    const QByteArray written = test::ReadAll(file);
    EXPECT_EQ(written, test::ReadAll(VELTO_SOURCE_SHARE "/Velto2X/Presets/Workspaces/Default/Default.wrk"));
    EXPECT_EQ(written, test::ReadAll(VELTO_BUILD_SHARE "/Velto2X/Presets/Workspaces/Default/Default.wrk"));
    // Tabs and CRLF line ends are part of the format here, so the start, the end and one zone are
    // checked literally.
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<sitelist>\r\n\t<site "));
    EXPECT_TRUE(written.endsWith("\t<toolbars MainToolbarVisible=\"1\" LocalToolbarVisible=\"1\" "
                                 "StatusbarVisible=\"1\" ToolPropertiesVisible=\"1\"/>\r\n</sitelist>\r\n"));
    EXPECT_TRUE(written.contains("\t\t\t<zone kind=\"PANEL\" id=\"frmMain.pnlWork\" visible=\"1\" floatwidth=\"382\" "
                                 "floatheight=\"450\" size=\"1106\" dsize=\"0.814432989690722\" isspace=\"1\"/>\r\n"));
    // Skipped where the tool is not installed. The option --noout makes it check the syntax
    // without printing the document.
    if (test::HaveTool("xmllint")) {
        EXPECT_EQ(test::RunTool("xmllint", {"--noout", file}), 0);
    }
}

// Checks order and visibility first, then pixel sizes against the shares in the template.
TEST_F(DockingTest, TheDefaultWorkspaceArrangesThePanels)
{
    Start();
    EXPECT_EQ(Setting->Workspace.Get(), "Default");
    EXPECT_TRUE(FDialogs.Messages.empty());
    const QRect work = Geometry(FWindow->WorkSpace());
    const QRect tools = Geometry(Panel("pnlTools"));
    EXPECT_LE(tools.x() + tools.width(), work.x());
    EXPECT_EQ(FWindow->dockWidgetArea(Panel("pnlTools")), Qt::LeftDockWidgetArea);
    // The right column: four tab groups top to bottom, each with its first tab in front.
    const char* const fronts[] = {"pnlPreview", "pnlColors", "pnlBrushes", "pnlLayers"};
    // Starts below any real position, so the first panel passes, and then holds the last y, so
    // each panel has to lie lower than the one before it.
    int top = -1;
    for (const char* name : fronts) {
        QDockWidget* panel = Panel(name);
        EXPECT_EQ(FWindow->dockWidgetArea(panel), Qt::RightDockWidgetArea) << name;
        EXPECT_TRUE(Dock().IsOnScreen(panel)) << name;
        EXPECT_GT(Geometry(panel).y(), top) << name;
        EXPECT_GE(Geometry(panel).x(), work.x() + work.width()) << name;
        top = Geometry(panel).y();
    }
    // These are tabs behind another one: open as far as the dock manager is concerned, yet not on
    // screen. The two questions are separate, and a toggle has to tell them apart.
    for (const char* name : {"pnlInfo", "pnlHistogram", "pnlSwatches", "pnlPalette", "pnlGradients", "pnlHistory"}) {
        EXPECT_TRUE(TDockManager::PanelVisible(Panel(name))) << name;
        EXPECT_FALSE(Dock().IsOnScreen(Panel(name))) << name;
    }
    // Qt leaves out the panel that is asked about, so two others mean a group of three.
    EXPECT_EQ(FWindow->tabifiedDockWidgets(Panel("pnlPreview")).size(), 2);
    EXPECT_TRUE(Panel("pnlExplorer")->isFloating());
    EXPECT_FALSE(TDockManager::PanelVisible(Panel("pnlExplorer")));
    for (const char* bar : {"ToolBar", "ToolProperties"})
        EXPECT_TRUE(FWindow->findChild<QToolBar*>(bar)->isVisible()) << bar;
    EXPECT_TRUE(FWindow->statusBar()->isVisible());
    EXPECT_TRUE(Workspaces().LocalToolBarVisible());

    // Sizes follow the shares of the template at this window size.
    const int separator = FWindow->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, FWindow.get());
    // The three columns share what remains after the two separators between them. With separators
    // of 6 pixels that is 1600 - 12 = 1588, and the right column gets 1588 * 0.162, about 257. The
    // shares add up to 1 apart from rounding, and dividing by their sum removes that rest.
    const double shareSum = 0.0235640648011782 + 0.814432989690722 + 0.1620029455081;
    const int width = 1600 - 2 * separator;
    EXPECT_NEAR(Geometry(Panel("pnlLayers")).width(), width * 0.1620029455081 / shareSum, 4);
    // The share alone would give the tools about 37 pixels in that example. Qt does not shrink a
    // dock below its minimum, so the larger of the two is expected.
    EXPECT_NEAR(tools.width(),
                std::max<double>(width * 0.0235640648011782 / shareSum, Panel("pnlTools")->minimumSizeHint().width()),
                4);
    const double tabShares[] = {0.210293072263738, 0.196429616811893, 0.216806722689076, 0.376470588235294};
    const QRect last = GroupGeometry(*FWindow, Panel("pnlLayers"));
    // Measured from the top of the first panel to the bottom of the last group, tab bar included,
    // less the three separators between four groups. The heights below are also taken per group,
    // since a share covers the panel and its tabs together.
    const int column = last.y() + last.height() - Panel("pnlPreview")->y() - 3 * separator;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(GroupGeometry(*FWindow, Panel(fronts[i])).height(), column * tabShares[i], 4) << fronts[i];
}

// A round trip through a file. The structure must survive exactly, while sizes may move by up to
// two units because they are fitted to the window again on loading.
TEST_F(DockingTest, SaveLoadAndSaveAgainKeepTheTree)
{
    Start();
    const TDockLayout first = Layout();
    EXPECT_EQ(Shape(first), Shape(*TDockLayoutFile::Parse(TWorkspaceMngr::DefaultWorkspaceText())));
    ASSERT_TRUE(Workspaces().Save("Mine", {}, TSaveOption::soPanel));
    ASSERT_TRUE(Workspaces().LoadWorkSpace("Mine"));
    QCoreApplication::processEvents();
    const TDockLayout second = Layout();
    EXPECT_EQ(Shape(first), Shape(second));
    ExpectSizesNear(first.Sites[0].Zone, second.Sites[0].Zone, 2);
    if (test::HaveTool("xmllint")) {
        EXPECT_EQ(test::RunTool("xmllint", {"--noout", WorkspaceFile("Mine.wrk")}), 0);
    }
}

TEST_F(DockingTest, ALayoutWithEveryPanelElsewhereComesBack)
{
    Start();
    // Puts tools above info on the left, preview above and a tab group below the work space in the
    // middle, and layers beside a stack of history and brushes on the right. Three floating sites
    // follow, with one of the panels in the first and the whole last one hidden.
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<sitelist>\r\n"
                            "<site id=\"frmMain.LMDDockSite1\"><zone kind=\"HORZ\">"
                            "<zone kind=\"VERT\" size=\"200\" dsize=\"0.15\">"
                            "<zone kind=\"PANEL\" id=\"frmMain.pnlTools\" size=\"300\" dsize=\"0.5\"/>"
                            "<zone kind=\"PANEL\" id=\"frmMain.pnlInfo\" size=\"300\" dsize=\"0.5\"/></zone>"
                            "<zone kind=\"VERT\" size=\"1000\" dsize=\"0.7\">"
                            "<zone kind=\"PANEL\" id=\"frmMain.pnlPreview\" size=\"150\" dsize=\"0.2\"/>"
                            "<zone kind=\"PANEL\" id=\"frmMain.pnlWork\" isspace=\"1\" size=\"450\" dsize=\"0.6\"/>"
                            "<zone kind=\"TABS\" activetab=\"1\" size=\"150\" dsize=\"0.2\">"
                            "<zone kind=\"PANEL\" id=\"frmMain.pnlColors\"/><zone kind=\"PANEL\" "
                            "id=\"frmMain.pnlSwatches\"/></zone></zone>"
                            "<zone kind=\"HORZ\" size=\"300\" dsize=\"0.15\">"
                            "<zone kind=\"PANEL\" id=\"frmMain.pnlLayers\" size=\"150\" dsize=\"0.5\"/>"
                            "<zone kind=\"VERT\" size=\"150\" dsize=\"0.5\">"
                            "<zone kind=\"PANEL\" id=\"frmMain.pnlHistory\" size=\"300\" dsize=\"0.5\"/>"
                            "<zone kind=\"PANEL\" id=\"frmMain.pnlBrushes\" size=\"300\" dsize=\"0.5\"/>"
                            "</zone></zone></zone></site>"
                            "<site floating=\"1\" left=\"100\" top=\"120\" width=\"300\" height=\"400\">"
                            "<zone kind=\"TABS\"><zone kind=\"PANEL\" id=\"frmMain.pnlExplorer\"/>"
                            "<zone kind=\"PANEL\" id=\"frmMain.pnlPalette\" visible=\"0\"/></zone></site>"
                            "<site floating=\"1\" left=\"500\" top=\"300\" width=\"200\" height=\"150\">"
                            "<zone kind=\"PANEL\" id=\"frmMain.pnlGradients\"/></site>"
                            "<site floating=\"1\" left=\"700\" top=\"300\" width=\"200\" height=\"150\">"
                            "<zone kind=\"PANEL\" id=\"frmMain.pnlHistogram\" visible=\"0\"/></site>"
                            "</sitelist>";
    WriteFile(WorkspaceFile("Elsewhere.wrk"), text);
    ASSERT_TRUE(Workspaces().LoadWorkSpace("Elsewhere"));
    QCoreApplication::processEvents();
    // The dock area follows from where a zone lies relative to the work space: the left column is
    // Left, Preview above it is Top, the tabs below it Bottom, and the right column Right.
    EXPECT_EQ(FWindow->dockWidgetArea(Panel("pnlTools")), Qt::LeftDockWidgetArea);
    EXPECT_EQ(FWindow->dockWidgetArea(Panel("pnlPreview")), Qt::TopDockWidgetArea);
    EXPECT_EQ(FWindow->dockWidgetArea(Panel("pnlSwatches")), Qt::BottomDockWidgetArea);
    // The file says activetab 1, counted from zero, so the second tab, Swatches, is in front and
    // Colors is behind it.
    EXPECT_TRUE(Dock().IsOnScreen(Panel("pnlSwatches")));
    EXPECT_FALSE(Dock().IsOnScreen(Panel("pnlColors")));
    EXPECT_EQ(FWindow->dockWidgetArea(Panel("pnlBrushes")), Qt::RightDockWidgetArea);
    EXPECT_LT(Geometry(Panel("pnlLayers")).x(), Geometry(Panel("pnlHistory")).x());
    EXPECT_LT(Geometry(Panel("pnlHistory")).y(), Geometry(Panel("pnlBrushes")).y());
    // A floating site of two panels floats each at its place.
    for (const char* name : {"pnlExplorer", "pnlPalette"}) {
        EXPECT_TRUE(Panel(name)->isFloating()) << name;
        EXPECT_EQ(Panel(name)->geometry(), QRect(100, 120, 300, 400)) << name;
    }
    EXPECT_TRUE(Panel("pnlExplorer")->isVisible());
    EXPECT_FALSE(TDockManager::PanelVisible(Panel("pnlPalette")));
    EXPECT_FALSE(TDockManager::PanelVisible(Panel("pnlHistogram")));
    const TDockLayout first = Layout();
    // Only the docked site is compared with literal text. The second comparison further down
    // covers the floating sites as well, with their positions and hidden panels.
    EXPECT_EQ(Shape(first.Sites[0].Zone),
              "HORZ{VERT{PANEL:frmMain.pnlTools,PANEL:frmMain.pnlInfo},VERT{PANEL:frmMain.pnlPreview,"
              "PANEL:frmMain.pnlWork,TABS@1{PANEL:frmMain.pnlColors,PANEL:frmMain.pnlSwatches}},"
              "HORZ{PANEL:frmMain.pnlLayers,VERT{PANEL:frmMain.pnlHistory,PANEL:frmMain.pnlBrushes}}}");
    ASSERT_TRUE(Workspaces().Save("Again", {}, TSaveOption::soPanel));
    ASSERT_TRUE(Workspaces().LoadWorkSpace("Again"));
    QCoreApplication::processEvents();
    const TDockLayout second = Layout();
    EXPECT_EQ(Shape(first), Shape(second));
    ExpectSizesNear(first.Sites[0].Zone, second.Sites[0].Zone, 2);
}

// ---------------------------------------------------------------- old and bad files

TEST_F(DockingTest, AnOldFileGainsAHiddenFloatingHistogram)
{
    Start();
    // Has no Histogram zone, which is what makes loading add one. The second case repeats the text
    // with blank lines after the closing tag, to show that the insertion point is found in spite
    // of them.
    const QByteArray old = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<sitelist>\r\n"
                           "\t<site floating=\"1\" left=\"10\" top=\"20\" width=\"200\" height=\"300\">\r\n"
                           "\t\t<zone kind=\"PANEL\" id=\"frmMain.pnlInfo\" visible=\"1\"/>\r\n\t</site>\r\n"
                           "</sitelist>\r\n";
    struct TCase {
        const char* Name;
        QByteArray Text;
    } cases[] = {{"Old", old}, {"Blank", old + "\r\n  \r\n"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Docked and shown beforehand, so that the hidden floating state checked below must come
        // from the load.
        Panel("pnlHistogram")->setFloating(false);
        Panel("pnlHistogram")->show();
        WriteFile(WorkspaceFile(QString(c.Name) + ".wrk"), c.Text);
        ASSERT_TRUE(Workspaces().LoadWorkSpace(c.Name));
        // Loading rewrites the file itself. Both cases must end the same way, so the trailing
        // blank lines are gone and the new site stands just before the closing tag.
        const QByteArray upgraded = test::ReadAll(WorkspaceFile(QString(c.Name) + ".wrk"));
        EXPECT_TRUE(upgraded.endsWith("\t</site>\r\n"
                                      " <site floating=\"1\" left=\"44\" top=\"123\" width=\"206\" height=\"136\">\r\n"
                                      "     <zone kind=\"PANEL\" id=\"frmMain.pnlHistogram\" visible=\"0\" "
                                      "floatwidth=\"206\" floatheight=\"136\"/>\r\n </site>\r\n</sitelist>\r\n"));
        EXPECT_TRUE(Panel("pnlHistogram")->isFloating());
        EXPECT_FALSE(TDockManager::PanelVisible(Panel("pnlHistogram")));
        EXPECT_EQ(Panel("pnlHistogram")->geometry(), QRect(44, 123, 206, 136));
    }

    // A file naming the Histogram anywhere loads as it is.
    const QByteArray named = "<sitelist><site floating=\"1\" left=\"1\" top=\"2\" width=\"200\" height=\"100\">"
                             "<zone kind=\"PANEL\" id=\"frmMain.pnlInfo\" note=\"no pnlHistogram here\"/></site>"
                             "</sitelist>";
    WriteFile(WorkspaceFile("Named.wrk"), named);
    // The name occurs in an unrelated attribute and in no zone id, yet that is enough to prevent
    // the upgrade, and the file keeps its exact bytes.
    ASSERT_TRUE(Workspaces().LoadWorkSpace("Named"));
    EXPECT_EQ(test::ReadAll(WorkspaceFile("Named.wrk")), named);

    // One that cannot be rewritten loads from the upgraded text: a read-only folder, or
    // for the superuser, who writes there anyway, a file size limit below the text's.
    const QString folder = test::NewTempFolder() + "/locked";
    WriteFile(folder + "/Locked.wrk", old);
    // Without write permission on the folder no new file can be created in it, while the existing
    // one can still be read.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit unlimited = limit;
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error that the program can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (::geteuid() == 0) {
        // Lowers the soft limit alone. The hard limit stays as it was, so the old value can be put
        // back.
        limit.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    Panel("pnlHistogram")->setFloating(false);
    // The result is kept and asserted later, because a failed ASSERT returns at once and would
    // leave the limit, the signal handler and the folder's permissions changed for the tests that
    // follow.
    const bool loaded = Workspaces().LoadWorkSpace("Locked", folder);
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, oldHandler);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(loaded);
    // The file is unchanged, yet the Histogram sits where the added site puts it, so the layout
    // came from the upgraded text in memory.
    EXPECT_EQ(test::ReadAll(folder + "/Locked.wrk"), old);
    EXPECT_EQ(Panel("pnlHistogram")->geometry(), QRect(44, 123, 206, 136));
}

TEST_F(DockingTest, AFileWithoutBarFlagsShowsEveryBar)
{
    Start();
    // All four bars are hidden first, since they are visible by default and the load would
    // otherwise prove nothing.
    Workspaces().SetToolBarVisible(false);
    Workspaces().SetStatusBarVisible(false);
    Workspaces().SetToolPropertiesVisible(false);
    Workspaces().SetLocalToolBarVisible(false);
    // Names the Histogram, so the file is not upgraded, and has no toolbars element.
    WriteFile(WorkspaceFile("NoBars.wrk"), "<sitelist><site floating=\"1\"><zone kind=\"PANEL\" "
                                           "id=\"frmMain.pnlHistogram\"/></site></sitelist>");
    ASSERT_TRUE(Workspaces().LoadWorkSpace("NoBars"));
    EXPECT_TRUE(Workspaces().GetToolBarVisible());
    EXPECT_TRUE(Workspaces().GetStatusBarVisible());
    EXPECT_TRUE(Workspaces().GetToolPropertiesVisible());
    EXPECT_TRUE(Workspaces().LocalToolBarVisible());

    // Saved flags come back.
    Workspaces().SetStatusBarVisible(false);
    ASSERT_TRUE(Workspaces().Save("Bars", {}, TSaveOption::soPanel));
    EXPECT_TRUE(test::ReadAll(WorkspaceFile("Bars.wrk"))
                    .contains("<toolbars MainToolbarVisible=\"1\" LocalToolbarVisible=\"1\" StatusbarVisible=\"0\" "
                              "ToolPropertiesVisible=\"1\"/>"));
    // Turned on again after saving, so the hidden status bar can only come from the file.
    Workspaces().SetStatusBarVisible(true);
    ASSERT_TRUE(Workspaces().LoadWorkSpace("Bars"));
    EXPECT_FALSE(Workspaces().GetStatusBarVisible());
}

// Seven kinds of bad file are loaded one after another, and after each the layout, the current
// workspace and the enabled window must be as before.
TEST_F(DockingTest, ARefusedFileChangesNothing)
{
    Start();
    const QByteArray good = TWorkspaceMngr::DefaultWorkspaceText();
    QByteArray huge = good;
    // Adds as many spaces as the limit allows for a whole file, so together with the layout it is
    // over the limit. The XML stays well formed, which leaves size as the reason to refuse it.
    huge.insert(huge.indexOf("</sitelist>"), QByteArray(TDockLayoutFile::MaxFileSize, ' '));
    QByteArray unknownKind = good;
    unknownKind.replace("kind=\"VERT\"", "kind=\"DIAG\"");
    QByteArray negative = good;
    negative.replace("size=\"117\"", "size=\"-117\"");
    QByteArray wrongRoot = good;
    // The pattern matches the opening and the closing tag alike, so the text stays well formed and
    // only the root's name is wrong.
    wrongRoot.replace("sitelist>", "sites>");
    // Well formed and made of known kinds, but the work space may not be a tab of a group.
    QByteArray tabbedSpace = "<sitelist><site><zone kind=\"TABS\"><zone kind=\"PANEL\" id=\"frmMain.pnlWork\" "
                             "isspace=\"1\"/></zone></site></sitelist>";
    const struct {
        const char* Name;
        QByteArray Text;
    } cases[] = {{"Truncated", good.left(good.size() / 2)},
                 {"NotXml", "this is no layout"},
                 {"WrongRoot", wrongRoot},
                 {"OverTheCap", huge},
                 {"UnknownKind", unknownKind},
                 {"Negative", negative},
                 {"TabbedSpace", tabbedSpace}};
    // Makes the arrangement differ from the default, so falling back to the default layout would
    // be noticed as a change.
    Panel("pnlInfo")->setFloating(true);
    const QByteArray before = Dock().SaveToText();
    // Start has already logged calls; cleared here so that the counts after the loop come from the
    // seven refused loads.
    FExplorer.Calls.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(WorkspaceFile(QString(c.Name) + ".wrk"), c.Text);
        FDialogs.Messages.clear();
        EXPECT_FALSE(Workspaces().LoadWorkSpace(c.Name, {}, true));
        EXPECT_EQ(Setting->Workspace.Get(), "Default");
        EXPECT_EQ(Dock().SaveToText(), before);
        ASSERT_EQ(FDialogs.Messages.size(), 1u);
        EXPECT_EQ(FDialogs.Messages[0].Message, QString("Cannot open file %1.wrk!").arg(c.Name));
        EXPECT_TRUE(FWindow->isEnabled());
    }
    // The Explorer was parked and given its folder back every time.
    EXPECT_EQ(FExplorer.Calls.count("Stop"), int(std::size(cases)));
    EXPECT_EQ(FExplorer.Calls.count("Listen"), int(std::size(cases)));
}

// At start-up a broken workspace is replaced by the default without a message, unlike a load the
// user asks for.
TEST_F(DockingTest, ARefusedWorkspaceAtStartUpGivesTheDefault)
{
    Start([] {
        SettingsStore()->WriteString("Global", "Workspace", "Broken");
        QDir().mkpath(TPathUtilities::GetWorkspacePath());
        test::WriteAll(TPathUtilities::GetWorkspacePath() + "/Broken.wrk", "<sitelist><site>");
    });
    EXPECT_EQ(Setting->Workspace.Get(), "Default");
    EXPECT_TRUE(Panel("pnlExplorer")->isFloating());
    EXPECT_TRUE(FDialogs.Messages.empty());
}

TEST_F(DockingTest, ARefusedDefaultWorkspaceIsWrittenAnewWithAWarning)
{
    Start([] {
        // Installed, with the brushes in place, so the start copies no presets.
        TVersionUtilities::FirstRunFolderInitialization();
        // The length is given because the data contains zero bytes, where a plain C string would
        // end.
        WriteFile(TPathUtilities::GetBrushesPath() + "/Default/Default.brs", QByteArray("VTBR\0\0\0\0", 8));
        test::WriteAll(DefaultFile(), "<sitelist");
    });
    // The broken preset is replaced by the built-in text, and the user is told once. The start
    // still ends on the default workspace.
    EXPECT_EQ(test::ReadAll(DefaultFile()), TWorkspaceMngr::DefaultWorkspaceText());
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message, "Velto was not correctly installed. Please install it again.");
    EXPECT_EQ(Setting->Workspace.Get(), "Default");
}

// ---------------------------------------------------------------- workspaces

TEST_F(DockingTest, SavingOverAWorkspaceAsksFirst)
{
    Start();
    // The name is new, so nothing is asked, and saving makes it the current workspace.
    ASSERT_TRUE(Workspaces().Save("Mine", {}, {}));
    EXPECT_TRUE(QFileInfo::exists(WorkspaceFile("Mine.wrk")));
    EXPECT_EQ(Setting->Workspace.Get(), "Mine");
    EXPECT_TRUE(FDialogs.Messages.empty());

    // Makes another name current, so the refused save can be seen to leave the setting alone. The
    // marker text written to the file shows in the same way whether it was overwritten.
    Setting->Workspace = QString("Other");
    FDialogs.PressButton(TMsgDlgBtn::mbNo);
    test::WriteAll(WorkspaceFile("Mine.wrk"), "kept");
    EXPECT_FALSE(Workspaces().Save("Mine", {}, {}));
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message, "Workspace Mine already exists. Overwrite?");
    EXPECT_EQ(test::ReadAll(WorkspaceFile("Mine.wrk")), "kept");
    EXPECT_EQ(Setting->Workspace.Get(), "Other");

    FDialogs.PressButton(TMsgDlgBtn::mbYes);
    EXPECT_TRUE(Workspaces().Save("Mine", {}, {}));
    EXPECT_NE(test::ReadAll(WorkspaceFile("Mine.wrk")), "kept");

    // A workspace of only its shortcut file counts as existing.
    test::WriteAll(WorkspaceFile("Keys.key"), "[Shortcuts]\r\n");
    EXPECT_TRUE(Workspaces().ExistsWorkspace("Keys"));
    FDialogs.Messages.clear();
    FDialogs.PressButton(TMsgDlgBtn::mbNo);
    EXPECT_FALSE(Workspaces().Save("Keys", {}, {}));
    EXPECT_EQ(FDialogs.Messages.size(), 1u);
}

TEST_F(DockingTest, AFailedSaveKeepsTheOldFileAndTheCurrentWorkspace)
{
    Start();
    // A folder in the file's place cannot be replaced by a file.
    const QString folder = test::NewTempFolder();
    // Creates a folder called Mine.wrk with a file in it, which blocks the name for the save.
    WriteFile(folder + "/Mine.wrk/kept", "old");
    // Rules out the question about overwriting, so the single message expected below is the one
    // about the failed save.
    Workspaces().SetFileExistsAction(TFileExistAction::feOverwrite);
    EXPECT_FALSE(Workspaces().Save("Mine", folder, TSaveOption::soPanel, true));
    EXPECT_EQ(test::ReadAll(folder + "/Mine.wrk/kept"), "old");
    EXPECT_EQ(Setting->Workspace.Get(), "Default");
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message, "Cannot save file Mine.wrk!");
}

TEST_F(DockingTest, ShutDownSavesWithoutAskingAndKeepsTheWorkspace)
{
    Start();
    ASSERT_TRUE(Workspaces().Save("Mine", {}, TSaveOption::soPanel));
    QStringList saved;
    // The window calls this hook with the path for the shortcuts. Recording the path shows both
    // that it was called once and that it was given the right file.
    Workspaces().OnSaveShortcuts = [&saved](const QString& file) {
        saved << file;
        return test::WriteAll(file, "[Shortcuts]\r\n");
    };
    // A file already stands in the place the shutdown writes to. The save must replace it without
    // the question that a save by the user would raise.
    test::WriteAll(TPathUtilities::GetConfigFilePath() + "/Last.key", "old");
    FWindow->close();
    EXPECT_TRUE(FDialogs.Messages.empty());
    EXPECT_EQ(saved, QStringList{TPathUtilities::GetConfigFilePath() + "/Last.key"});
    // Closing the window leaves the store open, so what was written can be read here. The setting
    // still says Mine, although the shutdown saved under the name Last.
    ASSERT_NE(SettingsStore(), nullptr);
    EXPECT_EQ(SettingsStore()->ReadString("Global", "Workspace", ""), "Mine");
}

TEST_F(DockingTest, TheDefaultWorkspaceComesFromItsSubfolderUnlessTheUserSavedOne)
{
    Start();
    // Only files directly in the workspace folder count as existing, so the shipped default in its
    // subfolder does not.
    EXPECT_FALSE(Workspaces().ExistsWorkspace("Default"));
    EXPECT_TRUE(QFileInfo::exists(DefaultFile()));
    // A workspace saved as "Default" directly in the folder wins at the next start.
    Panel("pnlTools")->setFloating(true);
    Panel("pnlTools")->setGeometry(300, 200, 80, 300);
    ASSERT_TRUE(Workspaces().Save("Default", {}, TSaveOption::soPanel));
    // A restart within one test: window, then store, then Start. SetUp is not run again, so the
    // folders and the workspace just saved are still there.
    FWindow->close();
    FWindow.reset();
    CloseSettingsStore();
    Start();
    EXPECT_TRUE(Panel("pnlTools")->isFloating());
}

TEST_F(DockingTest, DeletingAWorkspaceLeavesNoneCurrent)
{
    Start();
    // The default workspace is current and cannot be deleted, and Delete returns without asking.
    EXPECT_FALSE(Workspaces().CanDeleteCurrentWorkspace());
    Workspaces().Delete();
    EXPECT_TRUE(FDialogs.Messages.empty());

    ASSERT_TRUE(Workspaces().Save("Gone", {}, TSaveOption::soPanel));
    test::WriteAll(WorkspaceFile("Gone.key"), "[Shortcuts]\r\n");
    ASSERT_TRUE(Workspaces().CanDeleteCurrentWorkspace());
    FDialogs.PressButton(TMsgDlgBtn::mbNo);
    Workspaces().Delete();
    EXPECT_TRUE(QFileInfo::exists(WorkspaceFile("Gone.wrk")));
    FDialogs.PressButton(TMsgDlgBtn::mbYes);
    // Taken before the deletion, to show that removing the files leaves the panels on screen where
    // they are.
    const QByteArray arrangement = Dock().SaveToText();
    Workspaces().Delete();
    // One question for the answer No and one for Yes. After Yes both the layout and the shortcut
    // file are gone and the current name is empty.
    ASSERT_EQ(FDialogs.Messages.size(), 2u);
    EXPECT_EQ(FDialogs.Messages[1].Message, "Delete workspace Gone ?");
    EXPECT_FALSE(QFileInfo::exists(WorkspaceFile("Gone.wrk")));
    EXPECT_FALSE(QFileInfo::exists(WorkspaceFile("Gone.key")));
    EXPECT_EQ(Setting->Workspace.Get(), "");
    EXPECT_EQ(Dock().SaveToText(), arrangement);
}

TEST_F(DockingTest, SaveWorkspaceProposesUntitledForTheDefault)
{
    Start();
    QStringList proposed;
    // Takes the place of the save dialog: it receives the proposed name and returns the user's
    // choice, or nullopt for a cancelled dialog.
    Workspaces().OnSaveDialog = [&proposed](const QString& name) -> std::optional<TWorkspaceMngr::TSaveChoice> {
        proposed << name;
        return TWorkspaceMngr::TSaveChoice{"Picked", TSaveOption::soPanel};
    };
    Workspaces().Save();
    EXPECT_TRUE(QFileInfo::exists(WorkspaceFile("Picked.wrk")));
    Workspaces().OnSaveDialog = [&proposed](const QString& name) -> std::optional<TWorkspaceMngr::TSaveChoice> {
        proposed << name;
        return std::nullopt;
    };
    Workspaces().Save();
    // The default's name is not proposed, so the first dialog starts with Untitled. That save made
    // Picked current, so the second one proposes Picked.
    EXPECT_EQ(proposed, QStringList({"Untitled", "Picked"}));
}

TEST_F(DockingTest, AWorkspaceOfOnlyShortcutsLoadsNothing)
{
    Start([] {
        SettingsStore()->WriteString("Global", "Workspace", "Keys");
        QDir().mkpath(TPathUtilities::GetWorkspacePath());
        test::WriteAll(TPathUtilities::GetWorkspacePath() + "/Keys.key", "[Shortcuts]\r\n");
    });
    // The name stays current although there is no layout to load. Loading it by hand returns false
    // for the same reason.
    EXPECT_EQ(Setting->Workspace.Get(), "Keys");
    EXPECT_FALSE(Workspaces().LoadWorkSpace("Keys"));
}

TEST_F(DockingTest, ShowOrHideTogglesAndBringsBackTabsForward)
{
    Start();
    // A hidden tab behind Preview comes forward; a tab in front hides.
    EXPECT_TRUE(Workspaces().ShowOrHideHistogramPanel());
    // Qt brings a tab forward through events, so what is on screen can be asked only after they
    // have run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Dock().IsOnScreen(Panel("pnlHistogram")));
    EXPECT_FALSE(Dock().IsOnScreen(Panel("pnlPreview")));
    EXPECT_FALSE(Workspaces().ShowOrHideHistogramPanel());
    EXPECT_FALSE(TDockManager::PanelVisible(Panel("pnlHistogram")));
    EXPECT_TRUE(Workspaces().ShowOrHideHistogramPanel());
    EXPECT_TRUE(TDockManager::PanelVisible(Panel("pnlHistogram")));
    // The floating, hidden Explorer shows.
    EXPECT_TRUE(Workspaces().ShowOrHideExplorerPanel());
    EXPECT_TRUE(Panel("pnlExplorer")->isVisible());
    // The ten panels not toggled above. Each toggle returns whether its panel is shown afterwards.
    const std::function<bool(TWorkspaceMngr&)> toggles[] = {
        &TWorkspaceMngr::ShowOrHideBrushesPanel,   &TWorkspaceMngr::ShowOrHideColorsPanel,
        &TWorkspaceMngr::ShowOrHideGradientsPanel, &TWorkspaceMngr::ShowOrHideHistoryPanel,
        &TWorkspaceMngr::ShowOrHideInfoPanel,      &TWorkspaceMngr::ShowOrHideLayersPanel,
        &TWorkspaceMngr::ShowOrHidePalettePanel,   &TWorkspaceMngr::ShowOrHidePreviewPanel,
        &TWorkspaceMngr::ShowOrHideSwatchesPanel,  &TWorkspaceMngr::ShowOrHideToolsPanel};
    for (const auto& toggle : toggles) {
        // The first result depends on the panel's place in its group. Colors is in front, so it
        // hides and returns false, and a second call must show it; Swatches lies behind Colors, so
        // it comes forward and returns true.
        const bool first = toggle(Workspaces());
        // Front tabs hide; back tabs come forward and stay shown.
        if (!first) {
            EXPECT_TRUE(toggle(Workspaces()));
        }
    }
}

// ---------------------------------------------------------------- panels

TEST_F(DockingTest, TheMenuButtonFollowsTheFormsPopupMenu)
{
    Start();
    // The panels with a pop-up menu of their own show it from the start.
    for (const QString& name : PanelIds) {
        const TDockPanelHeader* header = Dock().Header(Panel(name));
        ASSERT_NE(header, nullptr);
        const QMenu* own = FWindow->PanelForm(name)->PopupMenu();
        // The button has to be there exactly when the form has a menu. The next check fixes which
        // six panels have one, so that a form losing its menu is noticed too.
        EXPECT_EQ(header->MenuButton()->isVisibleTo(header), own != nullptr) << name.toStdString();
        EXPECT_EQ(own != nullptr, name == "pnlPalette" || name == "pnlSwatches" || name == "pnlPreview" ||
                                      name == "pnlHistogram" || name == "pnlGradients" || name == "pnlBrushes")
            << name.toStdString();
        EXPECT_TRUE(header->CloseButton()->isVisibleTo(header)) << name.toStdString();
    }
    QMenu menu;
    TfrmBaseDockable* palette = FWindow->PanelForm("pnlPalette");
    const TDockPanelHeader* header = Dock().Header(Panel("pnlPalette"));
    EXPECT_EQ(header->Menu(), palette->PopupMenu());
    // The header follows a menu set while the window is running. It is set back to null below,
    // before the local menu goes out of scope.
    palette->SetPopupMenu(&menu);
    EXPECT_TRUE(header->MenuButton()->isVisibleTo(header));
    EXPECT_EQ(header->Menu(), &menu);
    palette->SetPopupMenu(nullptr);
    EXPECT_FALSE(header->MenuButton()->isVisibleTo(header));

    // The close button closes the panel.
    QTest::mouseClick(Dock().Header(Panel("pnlTools"))->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(TDockManager::PanelVisible(Panel("pnlTools")));
}

TEST_F(DockingTest, BothDockStylesPaintAnActiveHeaderAsAnInactiveOne)
{
    for (const TDockStyle style : {TDockStyle::dsVS2005, TDockStyle::dsVS2010}) {
        SCOPED_TRACE(int(style));
        // The style is read at start-up, so each one gets a window of its own, with the setting
        // written before that window exists.
        Start([style] { SettingsStore()->WriteInteger("Global", "DockStyle", int(style)); });
        const QColor face = QApplication::palette().color(QPalette::Button);
        const TDockColors& c = Dock().Colors();
        EXPECT_EQ(c[dpZoneActiveTabBk], face);
        // Pairs each colour of an active header with its inactive counterpart. Equal colours are
        // what keep a header from changing when its panel gets the focus.
        for (const auto& [active, inactive] : {std::pair{dpActivePnlHeaderBk, dpInactivePnlHeaderBk},
                                               {dpActivePnlHeaderBkGrd, dpInactivePnlHeaderBkGrd},
                                               {dpActivePnlHeaderFont, dpInactivePnlHeaderFont},
                                               {dpActivePnlNormalBtnBk, dpInactivePnlNormalBtnBk},
                                               {dpActivePnlNormalBtnGlyph, dpInactivePnlNormalBtnGlyph},
                                               {dpActivePnlHotBtnBk, dpInactivePnlHotBtnBk},
                                               {dpActivePnlHotBtnFrame, dpInactivePnlHotBtnFrame},
                                               {dpActivePnlHotBtnGlyph, dpInactivePnlHotBtnGlyph}})
            EXPECT_EQ(c[active], c[inactive]) << active;
        if (style == TDockStyle::dsVS2005) {
            // The older style runs from a lighter shade of the button colour to the colour itself.
            // An invalid QColor for the tab's second colour means that none is set.
            EXPECT_EQ(c[dpActivePnlHeaderBk], TDockStylePainter::Shifted(face, 30));
            EXPECT_EQ(c[dpActivePnlHeaderBkGrd], face);
            EXPECT_EQ(c[dpSiteBk], TDockStylePainter::Shifted(face, -30));
            EXPECT_FALSE(c[dpZoneActiveTabBkGrd].isValid());
        }
        // A header with the focus inside its panel looks as one without.
        TDockPanelHeader* header = Dock().Header(Panel("pnlLayers"));
        // The colours alone do not prove the painting, so the header is also compared as pixels,
        // before and after the focus moves into its panel.
        const QImage unfocused = header->grab().toImage();
        FWindow->PanelForm("pnlLayers")->setFocus();
        FWindow->activateWindow();
        QApplication::setActiveWindow(FWindow.get());
        // Activating the window may move the focus, so it is requested again once the window is
        // active.
        FWindow->PanelForm("pnlLayers")->setFocus();
        EXPECT_EQ(header->grab().toImage(), unfocused);
        FWindow->close();
        FWindow.reset();
        CloseSettingsStore();
    }
}

// Parking and recounting belong to the panel concerned: the same drag is made with Explorer,
// Histogram and Layers, and Layers must cause neither.
TEST_F(DockingTest, DraggingAPanelHeaderParksTheExplorerAndRecountsTheHistogram)
{
    Start();
    for (const char* name : {"pnlExplorer", "pnlHistogram", "pnlLayers"}) {
        SCOPED_TRACE(name);
        QDockWidget* panel = Panel(name);
        // Explorer starts floating and hidden, and Histogram behind a tab. Each is docked, shown
        // and raised, so its header can take the mouse.
        panel->setFloating(false);
        panel->show();
        panel->raise();
        QCoreApplication::processEvents();
        // Docking and showing may already have called the fakes, so the logs start again right
        // before the press.
        FExplorer.Calls.clear();
        FHistogram.Refreshes = 0;
        TDockPanelHeader* header = Dock().Header(panel);
        const QPoint start(header->width() / 2, header->height() / 2);
        QTest::mousePress(header, Qt::LeftButton, {}, start);
        // One pixel is below the distance Qt asks for before a press becomes a drag, so nothing
        // may happen yet.
        QTest::mouseMove(header, start + QPoint(1, 0));
        EXPECT_TRUE(FExplorer.Calls.isEmpty());
        QTest::mouseMove(header, start + QPoint(QApplication::startDragDistance() + 20, 30));
        // Changes are ignored before the content is stopped, and the comparison includes that
        // order.
        EXPECT_EQ(FExplorer.Calls, name == QString("pnlExplorer") ? QStringList({"Ignore", "Stop"}) : QStringList());
        EXPECT_EQ(FHistogram.Refreshes, name == QString("pnlHistogram") ? 1 : 0);
        // The header is looked up again, so the release does not depend on a pointer taken before
        // the drag. After it the panel must still hold its form, visible.
        QTest::mouseRelease(Dock().Header(panel), Qt::LeftButton, {}, start + QPoint(40, 30));
        EXPECT_EQ(panel->widget(), FWindow->PanelForm(name));
        EXPECT_TRUE(panel->widget()->isVisible());
        EXPECT_TRUE(panel->isVisible());
    }
}

// ---------------------------------------------------------------- drops on the work space

TEST_F(DockingTest, TheWorkSpaceTakesFilesFramesAndSelections)
{
    Start();
    ASSERT_TRUE(WinMngr->New("first.ico"));
    TfrmCanvas* first = WinMngr->Selected();
    auto* firstBar = new TGDIList(first);
    ASSERT_TRUE(WinMngr->New("second.ico"));
    // The window made last is the selected one, which is why the second side bar is accepted below
    // and the first is refused.
    TfrmCanvas* second = WinMngr->Selected();
    ASSERT_NE(first, second);
    auto* secondBar = new TGDIList(second);
    TGDIAdvancedImage canvas;
    QObject stranger;
    TGDIList loose;
    // Carries the name of the Explorer's file list without being it, so accepting a source by name
    // alone would be noticed.
    loose.setObjectName(ExplorerFileListName);
    EXPECT_TRUE(FWindow->WorkSpaceDragOver(&FExplorer.List, {}));
    EXPECT_TRUE(FWindow->WorkSpaceDragOver(secondBar, {}));
    EXPECT_FALSE(FWindow->WorkSpaceDragOver(firstBar, {}));
    EXPECT_TRUE(FWindow->WorkSpaceDragOver(&canvas, {}));
    EXPECT_FALSE(FWindow->WorkSpaceDragOver(&stranger, {}));
    EXPECT_FALSE(FWindow->WorkSpaceDragOver(&loose, {}));
    EXPECT_FALSE(FWindow->WorkSpaceDragOver(nullptr, {}));

    FWindow->WorkSpaceDragDrop(&FExplorer.List, {});
    FWindow->WorkSpaceDragDrop(secondBar, {});
    FWindow->WorkSpaceDragDrop(&canvas, {});
    // A drop makes the same choice as the drag over it: the side bar of the window that is not
    // selected and the unknown object add nothing, so five drops give three calls.
    FWindow->WorkSpaceDragDrop(firstBar, {});
    FWindow->WorkSpaceDragDrop(&stranger, {});
    EXPECT_EQ(FDrag.Calls, QStringList({"ExplorerToWorkspace", "SidebarToWorkspace", "SelectionToWorkspace"}));
    EXPECT_EQ(FDrag.Sidebar, secondBar);
    // The image belongs to no window, so the selection is taken from the selected one.
    EXPECT_EQ(FDrag.FromWindow, second);
    EXPECT_TRUE(TInProcessDrag::IsRegistered(FWindow->WorkSpace()));
}
