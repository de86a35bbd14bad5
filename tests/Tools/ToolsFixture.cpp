/*
 * Builds and tears down the workspace the tool tests run in, and turns presses, moves and drags
 * into Qt events for a widget. Managers enter the shared context before the panels are created and
 * leave it before they are freed, so construction and destruction both depend on order. Events are
 * sent synchronously, which means the target has handled one by the time the call returns. The
 * recording classes write text entries whose order shows the sequence of calls.
 */
#include "ToolsFixture.h"

#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Timer.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormColors.h"
#include "Workspace/FormHistory.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>

namespace velto::test {

ToolsFixture::ToolsFixture(const QByteArray& Config) : Workspace(Config)
{
    RegisterDocumentFormats();
    TTimer::UseVirtualClock(true);
    // No tool manager is registered while the cursor manager is being built; the real one takes
    // the slot further down.
    Workspace.Context->ToolMngr = nullptr;
    Cursors = std::make_unique<TCusrsorMngr>();
    Workspace.Context->CursorMngr = Cursors.get();
    Tools = std::make_unique<TToolManager>();
    Workspace.Context->ToolMngr = Tools.get();
    History = CreateForm<TfrmHistory>();
    Colors = CreateForm<TfrmColors>(Workspace.Main.Form());
    // Comes after both managers are in the context, because creating this panel already makes a
    // tool.
    Palette = CreateForm<TfrmTools>();
    Workspace.Main.Form()->show();
    if (!QTest::qWaitForWindowExposed(Workspace.Main.Form()))
        qWarning("the main window was not exposed");
}

ToolsFixture::~ToolsFixture()
{
    // In the order of the program's end: the panels, the tool manager, then the windows.
    delete Palette;
    // Runs the pending releases while the tool manager still exists. The context pointer is
    // cleared next, so nothing can reach the manager through it during its own destruction.
    FlushDeferred();
    Workspace.Context->ToolMngr = nullptr;
    Tools.reset();
    if (WinMngr)
        WinMngr->DestroyAll();
    delete History;
    delete Colors;
    Workspace.Context->CursorMngr = nullptr;
    Cursors.reset();
    TTimer::UseVirtualClock(false);
}

void ToolsFixture::FlushDeferred()
{
    // A null receiver covers objects of the whole thread. Naming the event type delivers deferred
    // deletes here, without a return to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TfrmCanvas* ToolsFixture::Open(std::unique_ptr<TVTMultiImage> Document)
{
    // On failure the result is null and the document is freed with the parameter.
    if (!WinMngr->New(QString()))
        return nullptr;
    TfrmCanvas* window = WinMngr->Selected();
    window->SetImage(std::move(Document));
    window->Render(true);
    // The window was selected before it held the document.
    if (HistoryMngr)
        HistoryMngr->WindowSelected(true);
    return window;
}

TfrmCanvas* ToolsFixture::OpenIcon(int Width, int Height, uint32_t Color)
{
    auto document = std::make_unique<TVTIcon>();
    document->AddNewImage(Width, Height, bc32Bits);
    // The frame is filled before the window takes the document, so the first render already shows
    // the colour.
    document->Selected()->FBitmap.Fill(Color);
    return Open(std::move(document));
}

void ToolsFixture::RecreatePalette()
{
    delete Palette;
    // The old panel's pending releases finish before the new panel makes its tool. Pointers to the
    // old panel are invalid from here on.
    FlushDeferred();
    Palette = CreateForm<TfrmTools>();
}

namespace {

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers keys)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, keys);
    QApplication::sendEvent(target, &event);
}

} // namespace

void Mouse::Enter(QPoint At)
{
    QEnterEvent event(At, At, FTarget->mapToGlobal(At));
    QApplication::sendEvent(FTarget, &event);
}

void Mouse::Leave()
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(FTarget, &event);
}

void Mouse::Press(QPoint At, Qt::MouseButton Button, Qt::KeyboardModifiers Keys)
{
    FButton = Button;
    SendMouse(FTarget, QEvent::MouseButtonPress, At, Button, Button, Keys);
}

void Mouse::Move(QPoint At, Qt::KeyboardModifiers Keys)
{
    // Qt reports a move with no causing button; the held one appears only in the button state.
    SendMouse(FTarget, QEvent::MouseMove, At, Qt::NoButton, FButton, Keys);
}

void Mouse::Release(QPoint At, Qt::KeyboardModifiers Keys)
{
    const Qt::MouseButton button = FButton;
    // Cleared before sending, since Qt's state for a release no longer includes the released
    // button. Later moves then count as hovering.
    FButton = Qt::NoButton;
    SendMouse(FTarget, QEvent::MouseButtonRelease, At, button, Qt::NoButton, Keys);
}

void Mouse::Drag(QPoint From, QPoint To, Qt::MouseButton Button, Qt::KeyboardModifiers Keys)
{
    Press(From, Button, Keys);
    // The midpoint gives the tool an intermediate position. QPoint rounds the division, so 40 to
    // 49 passes through 45. Equal end points still send both moves.
    Move((From + To) / 2, Keys);
    Move(To, Keys);
    Release(To, Keys);
}

void RecordingAdjustments::Return(const char* Form, uint32_t Color)
{
    // The colour is padded to eight lowercase hex digits: 0xFF becomes "ReplaceColor 000000ff".
    // The entry is written before the tool switch, so it precedes whatever the switch logs
    // elsewhere.
    Calls << QStringLiteral("%1 %2").arg(QLatin1String(Form)).arg(Color, 8, 16, QLatin1Char('0'));
    if (ToolMngr)
        ToolMngr->SelectPreviousTool();
}

RecordingTool::RecordingTool(QStringList& Log, QString Name) : FLog(Log), FName(std::move(Name))
{
    FSectionName = QStringLiteral("frmTools");
    FKeyName = FName;
}

RecordingTool::~RecordingTool()
{
    // The log is held by reference and written even here, so it must outlive the tool, including
    // one whose release is deferred.
    FLog << FName + " destroyed";
}

void RecordingTool::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseDown(Button, Shift, X, Y);
    FLog << QStringLiteral("%1 MouseDown %2 %3").arg(FName).arg(X).arg(Y);
}

void RecordingTool::MouseMove(TShiftState Shift, int X, int Y)
{
    TTool::MouseMove(Shift, X, Y);
    // Logs Stop as it stands after the base call, not the raw arguments, so the entry shows the
    // end point the tool works with.
    FLog << QStringLiteral("%1 MouseMove %2 %3 %4").arg(FName).arg(Shift.toInt()).arg(Stop.X).arg(Stop.Y);
}

void RecordingTool::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseUp(Button, Shift, X, Y);
    FLog << QStringLiteral("%1 MouseUp %2 %3").arg(FName).arg(X).arg(Y);
    // Calling an empty std::function throws, hence the test. The hook runs last, when the entry
    // for this release is already in the log.
    if (OnMouseUp)
        OnMouseUp();
}

void RecordingTool::Cancel()
{
    TTool::Cancel();
    FLog << FName + " Cancel";
}

void RecordingTool::MouseEnter()
{
    FLog << FName + " MouseEnter";
}

void RecordingTool::SetWindow(TfrmCanvas* Window)
{
    TTool::SetWindow(Window);
    FLog << FName + (Window ? " SetWindow" : " SetWindow none");
}

void RecordingTool::Deactivate()
{
    // Logged before the base call, unlike Cancel, so anything the base triggers appears after this
    // entry.
    FLog << FName + " Deactivate";
    TTool::Deactivate();
}

} // namespace velto::test
