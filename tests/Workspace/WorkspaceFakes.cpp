/*
 * Records what workspace code asks of its tools, tool manager, main window and drag manager, and
 * sets up the context such code runs in. The tool and the tool manager append lines to a log
 * handed to them by reference, so the order of calls across both can be checked; the main window
 * and the drag manager keep lists of their own. The fixture prepares the settings file, opens the
 * store, then builds the context and points it at the fakes. Its destructor takes the context down
 * before the store.
 */
#include "WorkspaceFakes.h"

#include "Services/Core/Settings.h"
#include "Services/Core/SettingsBase.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIList.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QToolBar>

namespace velto::test {

namespace {

// Gives Qt's enum value: the left button is logged as 1, the right one as 2.
QString ButtonText(Qt::MouseButton button)
{
    return QString::number(int(button));
}

} // namespace

void FakeTool::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    // The two-string arg fills %1 and %2 in one pass and leaves %3 to %5 for the numbers. A left
    // press at 10, 20 with no modifiers reads "tool MouseDown 1 0 10 20".
    FLog.push_back(
        QStringLiteral("%1 MouseDown %2 %3 %4 %5").arg(FName, ButtonText(Button)).arg(Shift.toInt()).arg(X).arg(Y));
}

void FakeTool::MouseMove(TShiftState Shift, int X, int Y)
{
    FLog.push_back(QStringLiteral("%1 MouseMove %2 %3 %4").arg(FName).arg(Shift.toInt()).arg(X).arg(Y));
}

void FakeTool::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    FLog.push_back(
        QStringLiteral("%1 MouseUp %2 %3 %4 %5").arg(FName, ButtonText(Button)).arg(Shift.toInt()).arg(X).arg(Y));
    // Called after the entry is written, so whatever the callback logs follows the MouseUp line.
    if (OnMouseUp)
        OnMouseUp();
}

void FakeTool::Cancel()
{
    FLog.push_back(FName + " Cancel");
}

void FakeTool::DblClicked()
{
    FLog.push_back(FName + " DblClicked");
}

void FakeTool::MouseEnter()
{
    FLog.push_back(FName + " MouseEnter");
}

void FakeTool::MouseLeave()
{
    FLog.push_back(FName + " MouseLeave");
}

void FakeTool::SetWindow(TfrmCanvas* Value)
{
    // A null window is kept too, and logged as "SetWindow none".
    Window = Value;
    FLog.push_back(FName + (Value ? " SetWindow" : " SetWindow none"));
}

void FakeTool::AfterPaint()
{
    FLog.push_back(FName + " AfterPaint");
}

void FakeTool::SetDragCanceled(bool Value)
{
    FLog.push_back(FName + (Value ? " DragCanceled on" : " DragCanceled off"));
}

void FakeTool::Reset()
{
    FLog.push_back(FName + " Reset");
}

void FakeToolManager::SetQuickMask(bool QuickMask)
{
    FLog.push_back(QuickMask ? "SetQuickMask on" : "SetQuickMask off");
}

void FakeToolManager::WindowClosed(TfrmCanvas*)
{
    FLog.push_back("WindowClosed");
}

std::vector<IDockPanel*> FakeDockSite::Panels() const
{
    // Plain pointers into Owned; the site keeps the ownership, so they hold only while their
    // panels stay in it.
    std::vector<IDockPanel*> panels;
    for (const auto& panel : Owned)
        panels.push_back(panel.get());
    return panels;
}

FakeMainWindow::FakeMainWindow() : FForm(std::make_unique<QMainWindow>())
{
    FForm->setObjectName(QStringLiteral("frmMain"));
    // The area and the tool bar are children of the form, which deletes them; the two raw pointers
    // are never deleted here.
    FArea = new QMdiArea(FForm.get());
    FArea->setObjectName(QStringLiteral("pnlWork"));
    FForm->setCentralWidget(FArea);
    FToolProperties = new QToolBar(QStringLiteral("ToolProperties"), FForm.get());
    FToolProperties->setObjectName(QStringLiteral("ToolProperties"));
    FToolProperties->setFixedHeight(38);
    FForm->addToolBar(Qt::TopToolBarArea, FToolProperties);
    FForm->resize(1000, 800);
}

FakeMainWindow::~FakeMainWindow() = default;

void FakeMainWindow::ExecuteAction(const QString& Name)
{
    // Recorded before the callback runs, so an action started from inside it comes later in the
    // list.
    Actions.push_back(Name);
    if (OnAction)
        OnAction(Name);
}

QWidget* FakeMainWindow::ToolProperties() const
{
    return FToolProperties;
}

void FakeMainWindow::SetCaption(const QString& Caption)
{
    FForm->setWindowTitle(Caption);
}

std::vector<IDockSite*> FakeMainWindow::DockSites() const
{
    std::vector<IDockSite*> sites;
    for (const auto& site : Sites)
        sites.push_back(site.get());
    return sites;
}

void FakeDragManager::SelectionToSelection(QObject*, TfrmCanvas*, int X, int Y)
{
    Calls.push_back(QStringLiteral("SelectionToSelection %1 %2").arg(X).arg(Y));
}

WorkspaceFixture::WorkspaceFixture(const QByteArray& Config)
{
    const QString path = QDir::homePath() + "/.config/config.cfg";
    // Removes what an earlier fixture left at the same path, so the store starts from the given
    // text alone.
    QFile::remove(path);
    if (!Config.isEmpty()) {
        // The file object closes at the end of this block, which puts the text on disk before the
        // store opens.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(Config);
    }
    OpenSettingsStore(path);
    Context = std::make_unique<TApplicationContext>(Main);
    Context->ToolMngr = &ToolManager;
    Context->DragMngr = &Drag;
    ToolManager.Active = &Tool;
}

WorkspaceFixture::~WorkspaceFixture()
{
    // Done by hand because members are destroyed after this body, when the store would already be
    // closed.
    Context.reset();
    CloseSettingsStore();
}

QStringList SidebarCaptions(const TfrmCanvas& Window)
{
    QStringList captions;
    for (int i = 0; i < Window.SideBar->GetCount(); ++i)
        captions << Window.SideBar->GetItem(i)->GetText();
    return captions;
}

} // namespace velto::test
