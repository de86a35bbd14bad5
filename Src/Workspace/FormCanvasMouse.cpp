#include "Workspace/FormCanvas.h"

#include "Workspace/AppContext.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

namespace velto {

namespace {

// Asked afresh at every call: a tool may replace itself inside its own handler.
ITool* ActiveTool()
{
    IToolManager* tools = AppContext ? AppContext->ToolMngr : nullptr;
    return tools ? tools->Tool() : nullptr;
}

} // namespace

void TfrmCanvas::CanvasMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y, bool Double)
{
    if (IsClosing)
        return;
    if (WinMngr && WinMngr->Selected() != this) {
        WinMngr->Select(this);
        update();
    }
    Down = true;
    TmrAnt.SetEnabled(false);
    if (ITool* tool = ActiveTool())
        tool->MouseDown(Button, ShiftStateOf(Shift, Button, Double), X, Y);
}

void TfrmCanvas::CanvasMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (IsClosing)
        return;
    CapHint->ForceHideHint();
    if (Down && FCanvasArea.isValid()) {
        const bool inside = FCanvasArea.contains(X, Y);
        if (inside != FPointerInside) {
            if (inside)
                CanvasMouseEnter();
            else
                CanvasMouseLeave();
        }
    }
    if (ITool* tool = ActiveTool())
        tool->MouseMove(ShiftStateOf(Shift, Buttons), X, Y);
}

void TfrmCanvas::CanvasMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (!Down || IsClosing)
        return;
    Down = false;
    if (ITool* tool = ActiveTool())
        tool->MouseUp(Button, ShiftStateOf(Shift, {}), X, Y);
    if (WinMngr && WinMngr->Selected() == this)
        TmrAnt.SetEnabled(true);
    if (ITool* tool = ActiveTool())
        tool->AfterPaint();
}

void TfrmCanvas::CanvasMouseEnter()
{
    if (FPointerInside || IsClosing)
        return;
    FPointerInside = true;
    if (ITool* tool = ActiveTool()) {
        tool->SetWindow(this);
        tool->MouseEnter();
    }
}

void TfrmCanvas::CanvasMouseLeave()
{
    if (!FPointerInside || IsClosing)
        return;
    // While a button is held the pointer belongs to the canvas until the release; the
    // edge crossings of the held pointer come from the moves.
    if (Down && !FCanvasArea.isValid())
        return;
    FPointerInside = false;
    if (ITool* tool = ActiveTool()) {
        tool->MouseLeave();
        tool->SetWindow(nullptr);
    }
}

void TfrmCanvas::CanvasDblClick()
{
    if (IsClosing)
        return;
    if (ITool* tool = ActiveTool())
        tool->DblClicked();
    // The press that follows is the second of the double click.
    FNextPressDouble = true;
}

void TfrmCanvas::CanvasEndDrag(bool NoTarget)
{
    ITool* tool = ActiveTool();
    if (!NoTarget || !tool || !tool->IsMovePixTool())
        return;
    tool->SetDragCanceled(true);
    tool->Cancel();
    if (ITool* after = ActiveTool(); after && after->IsMovePixTool())
        after->SetDragCanceled(false);
}

} // namespace velto
