/*
 * Fakes for the workspace's interfaces that answer questions from plain public fields and note the
 * commands they are given. A test sets the fields, drives the code through the context and then
 * reads the notes. The tool and the tool manager write to a shared log they hold by reference, so
 * the log must outlive them. The main window and the drag manager fill their own lists, while dock
 * sites and panels just hold state.
 */
#pragma once

#include "Workspace/AppContext.h"
#include "Workspace/DragSeam.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/ToolSeam.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Declarations are enough here, as the header handles these two classes by pointer.
class QMdiArea;
class QToolBar;

namespace velto::test {

// Every call the fakes receive, in order, as one text each ("MouseDown 1 10 20").
using TCallLog = std::vector<QString>;

// Writes the commands it gets to the log with its name in front, so two tools on one log can be
// told apart.
class FakeTool : public ITool {
public:
    explicit FakeTool(TCallLog& Log, QString Name = QStringLiteral("tool")) : FLog(Log), FName(std::move(Name)) {}
    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void DblClicked() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void SetWindow(TfrmCanvas* Value) override;
    void AfterPaint() override;
    // The questions from here on leave no entry, so how often the code asks them does not change
    // the expected log.
    int Cursor() const override { return FCursor; }
    bool HasAnchor() const override { return FHasAnchor; }
    bool HasWidth() const override { return FHasWidth; }
    bool HasAngle() const override { return false; }
    bool IsMovePixTool() const override { return FMovePix; }
    void SetDragCanceled(bool Value) override;
    void Reset() override;

    // Run inside MouseUp, to replace the tool as dropping a selection does.
    std::function<void()> OnMouseUp;
    // The window last passed to SetWindow, not owned; null before the first call and after a null
    // one.
    TfrmCanvas* Window = nullptr;
    bool FMovePix = false;
    bool FHasAnchor = false;
    bool FHasWidth = false;
    int FCursor = 0;

private:
    TCallLog& FLog;
    QString FName;
};

// Logs commands without a name in front. The selecting calls leave Active as it is, so a test that
// needs another tool has to assign it.
class FakeToolManager : public IToolManager {
public:
    explicit FakeToolManager(TCallLog& Log) : FLog(Log) {}
    // Null until Active is assigned, which the fixture does in its constructor.
    ITool* Tool() const override { return Active; }
    void CheckQuickMask() override { FLog.push_back("CheckQuickMask"); }
    void SetQuickMask(bool QuickMask) override;
    void UnselectQuickMask() override { FLog.push_back("UnselectQuickMask"); }
    void SelectMovePixTool() override { FLog.push_back("SelectMovePixTool"); }
    void SelectPreviousTool() override { FLog.push_back("SelectPreviousTool"); }
    // The form argument is dropped, so the log shows that a picker was asked for but not for which
    // form.
    void SelectColorPickerForForms(TPickerForm) override { FLog.push_back("SelectColorPickerForForms"); }
    void WindowClosed(TfrmCanvas* Window) override;
    // Fixed answers: an empty list, the index -1 whatever the name, and a null icon.
    QStringList ActionNames() const override { return {}; }
    int ActionImageIndex(const QString&) const override { return -1; }
    QIcon ActionImage(int) const override { return {}; }

    ITool* Active = nullptr;

private:
    TCallLog& FLog;
};

class FakeDockPanel : public IDockPanel {
public:
    bool IsVisible() const override { return Visible; }
    void SetVisible(bool Value) override { Visible = Value; }
    int Tag() const override { return FTag; }
    void SetTag(int Value) override { FTag = Value; }
    bool Visible = true;
    int FTag = 0;
};

class FakeDockSite : public IDockSite {
public:
    bool IsFloating() const override { return Floating; }
    QRect FloatingBounds() const override { return Bounds; }
    // Moves the top left corner and keeps the size: bounds of 200 by 100 at 0, 0 become 200 by 100
    // at 30, 40 after MoveFloating(30, 40).
    void MoveFloating(int Left, int Top) override { Bounds.moveTo(Left, Top); }
    std::vector<IDockPanel*> Panels() const override;
    bool Floating = true;
    QRect Bounds;
    // Panels are held by pointer, so those already handed out by Panels() stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<FakeDockPanel>> Owned;
};

// A main window with a work space, recording the actions it is asked to run.
class FakeMainWindow : public IMainWindow {
public:
    // Builds real widgets, so a QApplication has to exist first.
    FakeMainWindow();
    ~FakeMainWindow() override;
    QWidget* Form() const override { return FForm.get(); }
    void ExecuteAction(const QString& Name) override;
    void SetCaption(const QString& Caption) override;
    QMdiArea* WorkSpace() const override { return FArea; }
    QWidget* ToolProperties() const override;
    // Accepts whatever is dragged over. The drop is noted in Actions, without its source or
    // modifiers, and does not run OnAction.
    bool WorkSpaceDragOver(QObject*, Qt::KeyboardModifiers) override { return true; }
    void WorkSpaceDragDrop(QObject*, Qt::KeyboardModifiers) override { Actions.push_back("WorkSpaceDragDrop"); }
    std::vector<IDockSite*> DockSites() const override;
    // Changes the flag alone; the real form is neither shown nor hidden.
    void SetVisible(bool Visible) override { Shown = Visible; }
    QRect DesktopBounds() const override { return Desktop; }
    bool IsOnlyInstance() const override { return OnlyInstance; }
    // Goes into the same list as the actions with the category behind it, and OnAction is not
    // called.
    void ShowPreferences(const QString& Category) override { Actions.push_back("Preferences " + Category); }
    bool HistogramVisible() const override { return HistogramShown; }

    QStringList Actions;
    // Run for an action, when set.
    std::function<void(const QString&)> OnAction;
    std::vector<std::unique_ptr<FakeDockSite>> Sites;
    // Runs from x = -1280 to 1279, so positions left of zero are still on the desktop.
    QRect Desktop{-1280, 0, 2560, 1024};
    bool Shown = true;
    bool OnlyInstance = true;
    bool HistogramShown = true;

private:
    std::unique_ptr<QMainWindow> FForm;
    QMdiArea* FArea;
    QToolBar* FToolProperties;
};

// Keeps its own list, apart from the fixture's log, so the order between drags and tool calls is
// not recorded. The objects and windows passed in are ignored; SelectionToSelection is the one
// call whose coordinates are noted.
class FakeDragManager : public IDragManager {
public:
    void ExplorerToSelection() override { Calls.push_back("ExplorerToSelection"); }
    void ExplorerToMask() override { Calls.push_back("ExplorerToMask"); }
    void ExplorerToSidebar() override { Calls.push_back("ExplorerToSidebar"); }
    void SelectionToSelection(QObject*, TfrmCanvas*, int X, int Y) override;
    void SidebarToSelection(QObject*, TfrmCanvas*) override { Calls.push_back("SidebarToSelection"); }
    void SidebarToSidebar(QObject*, QObject*) override { Calls.push_back("SidebarToSidebar"); }
    void ExplorerToWorkspace() override { Calls.push_back("ExplorerToWorkspace"); }
    void SidebarToWorkspace(QObject*) override { Calls.push_back("SidebarToWorkspace"); }
    void SelectionToWorkspace(TfrmCanvas*) override { Calls.push_back("SelectionToWorkspace"); }
    QStringList Calls;
};

// The application context over a fake main window and fake tools, on a settings store
// of its own in the test's configuration folder.
class WorkspaceFixture {
public:
    // Starts from a settings file holding the given text (none: no file).
    explicit WorkspaceFixture(const QByteArray& Config = {});
    ~WorkspaceFixture();

    // Stays ahead of the tool manager and the tool: members are built in this order and destroyed
    // in reverse, and both of those keep a reference to the log.
    TCallLog Log;
    FakeMainWindow Main;
    FakeToolManager ToolManager{Log};
    FakeTool Tool{Log};
    FakeDragManager Drag;
    // Built in the constructor body, once the store is open, over the fakes above; it comes last
    // so that they exist before it and outlive it.
    std::unique_ptr<TApplicationContext> Context;
};

// The captions of a document window's side bar, top to bottom.
QStringList SidebarCaptions(const TfrmCanvas& Window);

} // namespace velto::test
