/*
 * Starts the main window on a real X server and checks where its docking panels land: in the
 * default arrangement, in a workspace file with a floating Explorer, and when the Layers panel is
 * dragged out and back. SetUp prepares an application folder and opens the settings, and Start
 * builds and shows the window. Whatever the window should read at its start must therefore be
 * written between the two. Panel needs a started window, while Drag and ServerGeometry talk to the
 * X server through outside tools.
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
#include "Workspace/WorkspaceManager.h"
#include "Xvfb/XvfbSupport.h"

#include <QDir>
#include <QDockWidget>
#include <QMdiArea>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

namespace {

// The real main window over the shipped presets, as the program starts it.
class PanelDocking : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_DIRS", VELTO_BUILD_SHARE);
        FAppFolder = test::NewTempFolder();
        TPathUtilities::SetApplicationFolder(FAppFolder);
        // These paths are asked for only after the application folder is set, so the deletion
        // works on the test's folder and each test begins without earlier settings or workspaces.
        QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
        QDir(TPathUtilities::GetDataFolder()).removeRecursively();
        SetDialogService(&FDialogs);
        ASSERT_TRUE(OpenSettingsStore());
    }
    void TearDown() override
    {
        // The window goes first, while the settings store and the dialog service it may still use
        // are there. The service pointer is cleared before FDialogs itself is destroyed.
        FWindow.reset();
        CloseSettingsStore();
        SetDialogService(nullptr);
        TPathUtilities::SetApplicationFolder(QString());
    }
    void Start()
    {
        TStartParams start;
        start.WorkingFolder = FAppFolder;
        FWindow = std::make_unique<TfrmMain>(start);
        FWindow->CreatePanels();
        // The first run's language dialog is not shown here.
        FWindow->Catalogue().Connect("actSelectLanguage", [] {});
        FWindow->FirstActivation();
        FWindow->setWindowState(Qt::WindowNoState);
        FWindow->setGeometry(0, 0, 1200, 900);
        FWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
        QTest::qWait(300);
        // The shares are applied once the window has its final size and the event loop has had
        // time to lay out the panels; the second wait lets the new sizes settle.
        FWindow->DockManager()->ApplyShares();
        QTest::qWait(200);
    }
    QDockWidget* Panel(const char* Name) const { return FWindow->DockPanel(QString::fromLatin1(Name)); }
    // Presses at From, moves the pointer in steps to To and releases there, through the
    // X server, running the event loop between the steps.
    static bool Drag(QPoint From, QPoint To)
    {
        // A false result means a tool failed, not that the panel refused to move, so callers check
        // the panel's state separately.
        if (!xvfb::MovePointer(From.x(), From.y()) || test::RunTool("xdotool", {"mousedown", "1"}) != 0)
            return false;
        QTest::qWait(100);
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            // From (1000, 400) to (400, 450), step 6 is at (700, 425), and the last step is
            // exactly To. A single jump would give the docking code no moves to follow.
            const QPoint at = From + (To - From) * i / steps;
            if (!xvfb::MovePointer(at.x(), at.y()))
                return false;
            QTest::qWait(60);
        }
        // The pause lets the window handle the last move before the button comes up; the one after
        // the release lets the panel settle in its new place.
        QTest::qWait(200);
        const bool released = test::RunTool("xdotool", {"mouseup", "1"}) == 0;
        QTest::qWait(400);
        return released;
    }
    // The window's frame as the X server reports it: "x,y wxh" from xdotool.
    static QString ServerGeometry(const QWidget& Window)
    {
        QByteArray out;
        // A failed call gives an empty string, which matches no expected geometry.
        if (test::RunTool("xdotool", {"getwindowgeometry", "--shell", QString::number(Window.winId())}, &out) != 0)
            return {};
        QHash<QString, QString> values;
        // The tool prints one NAME=value pair a line. X=300, Y=200, WIDTH=260 and HEIGHT=400
        // become "300,200 260x400"; lines without a name before the sign are passed over.
        for (const QByteArray& line : out.split('\n'))
            if (const qsizetype eq = line.indexOf('='); eq > 0)
                values.insert(QString::fromLatin1(line.left(eq)), QString::fromLatin1(line.mid(eq + 1)));
        return values["X"] + "," + values["Y"] + " " + values["WIDTH"] + "x" + values["HEIGHT"];
    }

    QString FAppFolder;
    TScriptedDialogService FDialogs;
    // Null until Start has run.
    std::unique_ptr<TfrmMain> FWindow;
};

} // namespace

TEST_F(PanelDocking, TheFirstStartShowsTheDefaultArrangement)
{
    Start();
    EXPECT_EQ(Setting->Workspace.Get(), "Default");
    EXPECT_TRUE(FDialogs.Messages.empty());
    // The work area is mapped into the main window's coordinates, because a docked panel's
    // geometry is given in them too.
    const QRect work(FWindow->WorkSpace()->mapTo(FWindow.get(), QPoint()), FWindow->WorkSpace()->size());
    EXPECT_LE(Panel("pnlTools")->geometry().right(), work.left());
    for (const char* name : {"pnlPreview", "pnlColors", "pnlBrushes", "pnlLayers"}) {
        EXPECT_EQ(FWindow->dockWidgetArea(Panel(name)), Qt::RightDockWidgetArea) << name;
        EXPECT_TRUE(FWindow->DockManager()->IsOnScreen(Panel(name))) << name;
    }
    EXPECT_FALSE(Panel("pnlExplorer")->isVisible());
    EXPECT_TRUE(FWindow->statusBar()->isVisible());
    EXPECT_FALSE(xvfb::SaveScreenshot("default-workspace").isEmpty());
}

TEST_F(PanelDocking, AStartShowsItsWorkspacesFloatingExplorerAndHiddenStatusBar)
{
    // The default arrangement with the Explorer shown at 300, 200 and no status bar.
    QByteArray text = TWorkspaceMngr::DefaultWorkspaceText();
    // A replace that finds nothing leaves the text as it was without any error. If the default
    // text changes, the checks on position, visibility and status bar at the end of this test are
    // what show it.
    text.replace("left=\"66\" top=\"119\" width=\"212\" height=\"486\"", "left=\"300\" top=\"200\" width=\"260\" "
                                                                         "height=\"400\"");
    text.replace("id=\"frmMain.pnlExplorer\" visible=\"0\"", "id=\"frmMain.pnlExplorer\" visible=\"1\"");
    text.replace("StatusbarVisible=\"1\"", "StatusbarVisible=\"0\"");
    QDir().mkpath(TPathUtilities::GetWorkspacePath());
    ASSERT_TRUE(test::WriteAll(TPathUtilities::GetWorkspacePath() + "/Fixture.wrk", text));
    // Names the file just written, without its extension, and has to be stored before Start picks
    // the workspace.
    SettingsStore()->WriteString("Global", "Workspace", "Fixture");
    Start();
    EXPECT_EQ(Setting->Workspace.Get(), "Fixture");
    QDockWidget* explorer = Panel("pnlExplorer");
    ASSERT_TRUE(explorer->isFloating());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(explorer));
    QTest::qWait(300);
    // Asks the server rather than Qt, so the place and size are those the window really has on the
    // screen.
    EXPECT_EQ(ServerGeometry(*explorer), "300,200 260x400");
    EXPECT_FALSE(FWindow->statusBar()->isVisible());
    EXPECT_FALSE(xvfb::SaveScreenshot("fixture-workspace").isEmpty());
}

TEST_F(PanelDocking, DraggingTheLayersHeaderFloatsThePanelAndDraggingItBackDocksIt)
{
    Start();
    QDockWidget* layers = Panel("pnlLayers");
    ASSERT_FALSE(layers->isFloating());
    TDockPanelHeader* header = FWindow->DockManager()->Header(layers);
    // The pointer tool works in screen coordinates, so the grip, 40 pixels in and halfway down the
    // header, is mapped to them.
    const QPoint grip = header->mapToGlobal(QPoint(40, header->height() / 2));
    const QPoint workCentre = FWindow->WorkSpace()->mapToGlobal(FWindow->WorkSpace()->rect().center());
    ASSERT_TRUE(Drag(grip, workCentre));
    ASSERT_TRUE(QTest::qWaitFor([&] { return layers->isFloating(); }, 3000));
    EXPECT_TRUE(layers->isVisible());
    ASSERT_NE(layers->widget(), nullptr);
    // The panel still holds the same form after floating, not a new one.
    EXPECT_EQ(layers->widget(), FWindow->PanelForm("pnlLayers"));
    EXPECT_TRUE(layers->widget()->isVisible());
    EXPECT_FALSE(xvfb::SaveScreenshot("layers-floating").isEmpty());

    // Back onto the right column, just below the Brushes group.
    QDockWidget* brushes = Panel("pnlBrushes");
    // The header has travelled with the panel, so the old grip point no longer lies on it.
    const QPoint floatingGrip = header->mapToGlobal(QPoint(40, header->height() / 2));
    // Eight pixels above the lower edge of Brushes, so that the drop is taken as below that panel.
    const QPoint target = brushes->mapToGlobal(QPoint(brushes->width() / 2, brushes->height() - 8));
    ASSERT_TRUE(Drag(floatingGrip, target));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !layers->isFloating(); }, 3000));
    EXPECT_EQ(FWindow->dockWidgetArea(layers), Qt::RightDockWidgetArea);
    EXPECT_TRUE(layers->widget()->isVisible());
    EXPECT_FALSE(xvfb::SaveScreenshot("layers-docked").isEmpty());
}

} // namespace velto
