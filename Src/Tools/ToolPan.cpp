/*
 * Turns a drag on the selected canvas into scrolling. The press stores both scroll positions and
 * the pointer, and each move sets positions measured from that stored start, not from the previous
 * move.
 */
#include "Tools/ToolPan.h"

#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"
#include "Workspace/ZoomBase.h"

namespace velto {

namespace {

IZoomView* SelectedView()
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    return window ? window->Zoom().GetImage() : nullptr;
}

} // namespace

TToolPan::TToolPan()
{
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actPan");
    FCursor = 2;
}

void TToolPan::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseDown(Button, Shift, X, Y);
    if (IZoomView* view = SelectedView()) {
        HorizPos = view->GetHorzPosition();
        VertPos = view->GetVertPosition();
    }
    PanStart = {X, Y};
}

void TToolPan::MouseMove(TShiftState Shift, int X, int Y)
{
    TTool::MouseMove(Shift, X, Y);
    IZoomView* view = SelectedView();
    if (!IsDown || !view)
        return;
    // The scroll bars keep the positions inside their ranges.
    view->SetAllowRepaint(false);
    // Pressed at X 100 with the position at 40, a pointer now at 70 gives 40 + 100 - 70 = 70.
    view->SetHorzPosition(HorizPos + PanStart.X - X);
    view->SetVertPosition(VertPos + PanStart.Y - Y);
    view->SetAllowRepaint(true);
}

} // namespace velto
