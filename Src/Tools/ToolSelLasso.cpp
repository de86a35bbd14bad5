/*
 * Collects image pixels into a polygon over several presses and turns it into the selection mask
 * once the polygon is closed. MouseDown starts the lasso, hooks the canvas painting and adds
 * vertices, MouseMove adds more while the left button is held, and EndSelection edits the mask and
 * clears the state. Started spans the time from the first vertex to the close. MoveMode, which
 * needs Started to be false, makes a drag shift the existing outline instead. PaintFinished draws
 * either one over the canvas while the hook is set.
 */
#include "Tools/ToolSelLasso.h"

#include "Model/GDIUtils.h"
#include "Model/Selection.h"
#include "Platform/GPGraphics.h"
#include "Platform/GPPath.h"
#include "Tools/FormToolSel.h"
#include "Tools/SelectionEditing.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WindowManager.h"

#include <algorithm>
#include <cstdlib>

namespace velto {

using namespace SelectionEditing;

namespace {

constexpr int EndZone = 5;
constexpr int MoveOutlineCursor = 11;

TfrmCanvas* Selected()
{
    return WinMngr ? WinMngr->Selected() : nullptr;
}

void Record()
{
    if (HistoryMngr)
        HistoryMngr->AddToHistory(QStringLiteral("frmTools"), QStringLiteral("actSelLasso"), htSelection);
}

} // namespace

// The limits are inclusive: with First at (100, 100), the pointer (105, 95) is inside and (106,
// 100) is outside.
bool InLassoEndZone(const TPoint& First, const TPoint& Pointer)
{
    return std::abs(Pointer.X - First.X) <= EndZone && std::abs(Pointer.Y - First.Y) <= EndZone;
}

// Both divisions drop their remainder: zoom 350 gives z = 3 and an offset of 1, and a zoom below
// 100 is held at z = 1 with an offset of 0.
TPoint SnapToPixelCentre(const TPoint& CanvasPosition, int Zoom)
{
    const int z = std::max(1, Zoom / 100);
    return {CanvasPosition.X + z / 2, CanvasPosition.Y + z / 2};
}

TToolSelLasso::TToolSelLasso()
{
    FHasAnchor = true;
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actSelLasso");
    FCursor = 10;
    FShownCursor = FCursor;
    auto* panel = CreateForm<TfrmToolSel>();
    panel->HideFixedSelection();
    SetToolForm(panel);
}

TfrmToolSel* TToolSelLasso::Panel() const
{
    return static_cast<TfrmToolSel*>(ToolForm());
}

void TToolSelLasso::Hook()
{
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->OnPaintFinished = [this](QObject*, TGPGraphics& Canvas) { PaintFinished(Canvas); };
}

void TToolSelLasso::Unhook()
{
    if (TfrmCanvas* window = Selected()) {
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
        window->imgCanvas->Image()->Repaint();
    }
}

TPoint TToolSelLasso::CanvasCentre(const TPoint& Pixel) const
{
    const TfrmCanvas* window = GetLastWindow();
    const TPoint zoomed = GetCoordinate(Pixel.X, Pixel.Y);
    return SnapToPixelCentre(GetRealCoordinate(zoomed.X, zoomed.Y),
                             window ? window->imgCanvas->Image()->GetZoom() : 100);
}

void TToolSelLasso::UpdateEndZone()
{
    InEndZone = !FPoints.empty() && InLassoEndZone(CanvasCentre(FPoints.front()), Stop);
}

void TToolSelLasso::UpdateMoveMode()
{
    // Started is tested first, so a vertex set inside an existing selection goes on with the lasso
    // and does not turn into a move.
    MoveMode = !Started && CanMoveOutline(SelectionOf(GetLastWindow()), Panel()->SelectionType() == stNew, ImgStop);
    const int cursor = MoveMode ? MoveOutlineCursor : FCursor;
    TfrmCanvas* window = GetWindow();
    // FShownCursor holds the last cursor set here, so moves that keep the mode leave the widget's
    // cursor alone.
    if (window && cursor != FShownCursor && AppContext && AppContext->CursorMngr) {
        window->imgCanvas->Image()->setCursor(AppContext->CursorMngr->GetCursor(cursor));
        FShownCursor = cursor;
    }
}

void TToolSelLasso::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == Qt::MiddleButton)
        return;
    // The pointer reached the press point without a move when the press came first.
    if (!Started && !DblClick) {
        ImgStop = ControlToImage(X, Y);
        UpdateMoveMode();
    }
    TTool::MouseDown(Button, Shift, X, Y);
    // MouseMove uses this flag to let the first move after a press pass without adding a vertex.
    Click = true;
    if (AppContext && AppContext->SelMngr)
        AppContext->SelMngr->DropSelection();
    if (MoveMode) {
        if (Button != Qt::LeftButton)
            return;
        RectToStatus();
        Hook();
        return;
    }
    // DblClicked has already closed the polygon. This press only clears the flag, otherwise it
    // would start a new lasso with one vertex.
    if (DblClick) {
        DblClick = false;
        return;
    }
    if (!Started) {
        Hook();
        Started = true;
    }
    if (Button == Qt::LeftButton) {
        AddPoint(true);
    } else if (Button == Qt::RightButton) {
        // A right press with no lasso running gets here too: Started was just set, and
        // EndSelection finds no points, clears it and unhooks.
        EndSelection();
        if (TfrmCanvas* window = Selected())
            window->imgCanvas->Image()->Repaint();
    }
}

void TToolSelLasso::MouseMove(TShiftState Shift, int X, int Y)
{
    const bool dragging = IsDown && LastMouseButton == Qt::LeftButton;
    // The flag is up for the base call alone, and only while an outline is dragged, when
    // RectToStatus publishes the bounds instead.
    FSurpressCoordinateNotification = MoveMode && dragging;
    TTool::MouseMove(Shift, X, Y);
    FSurpressCoordinateNotification = false;
    TfrmCanvas* window = Selected();
    if (!window || GetWindow() != window)
        return;
    // The mode is frozen while a button is down, so a drag of the outline goes on after the
    // pointer leaves the selection.
    if (!IsDown)
        UpdateMoveMode();
    if (MoveMode) {
        if (!dragging)
            return;
        // The stored outline is switched off during this repaint because PaintFinished draws the
        // shifted one. The former setting is put back afterwards.
        const bool drawn = window->GetDrawSelection();
        window->SetDrawSelection(false);
        RectToStatus();
        window->imgCanvas->Image()->Repaint();
        window->SetDrawSelection(drawn);
        return;
    }
    if (Click)
        Click = false;
    else if (dragging && Started)
        AddPoint(false);
    UpdateEndZone();
    if (Started)
        window->imgCanvas->Image()->Repaint();
}

void TToolSelLasso::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == Qt::MiddleButton || !IsDown)
        return;
    TTool::MouseUp(Button, Shift, X, Y);
    // An unfinished lasso lives on between presses, so the drag timer is kept after the release.
    if (Started)
        KeepDragTimer();
    TfrmCanvas* window = GetLastWindow();
    if (MoveMode && Button == Qt::LeftButton) {
        TSelection* selection = SelectionOf(window);
        if (!PressMoved() || !selection) {
            FWasCanceled = true;
        } else {
            // The mask itself moves only now; until the release just the drawn outline did. A drag
            // from pixel (10, 10) to (14, 7) shifts it by (4, -3).
            Unhook();
            selection->ShiftMask(ImgStop.X - ImgStart.X, ImgStop.Y - ImgStart.Y);
            RebuildOutline(*window);
            window->imgCanvas->Image()->Repaint();
            if (!ShowMessage)
                Record();
        }
    } else if (!MoveMode && !Started) {
        Unhook();
    }
    ShowNoSelMessage();
}

// Compares canvas points, not image pixels, so at a high zoom a drag within one image pixel counts
// as moved although its shift is (0, 0).
bool TToolSelLasso::PressMoved() const
{
    return !(Start == Stop);
}

void TToolSelLasso::AddPoint(bool CanEnd)
{
    // Only a press may close the polygon. Drag vertices come with CanEnd false, so a freehand
    // stroke can cross the end zone and go on. With no vertex yet InEndZone is false, and the
    // first press adds one.
    if (CanEnd) {
        UpdateEndZone();
        if (InEndZone) {
            EndSelection();
            return;
        }
    }
    FPoints.push_back(ImgStop);
    FPointsPrev.push_back(CanvasCentre(ImgStop));
}

void TToolSelLasso::CancelSelection()
{
    Started = false;
    InEndZone = false;
    FPoints.clear();
    FPointsPrev.clear();
}

void TToolSelLasso::EndSelection()
{
    TfrmCanvas* window = GetLastWindow();
    TSelection* selection = SelectionOf(window);
    const TGPBitmap* frame = GetImage();
    if (FPoints.size() <= 2 || !selection || !frame) {
        CancelSelection();
        Unhook();
        return;
    }
    // Has to be read before EditMask changes the selection, as the choice between history and
    // message below depends on the state before the edit.
    const bool hadSelection = HasVisibleSelection(selection);
    std::vector<TGPPointF> polygon;
    polygon.reserve(FPoints.size() + 1);
    for (const TPoint& point : FPoints)
        polygon.push_back({float(point.X), float(point.Y)});
    // Repeats the first vertex to close the outline, which is the one extra place reserved above.
    polygon.push_back(polygon.front());
    // Winding fill selects every loop of a self-crossing lasso, the overlaps too.
    TGPGraphicsPath path(TFillMode::FillModeWinding);
    path.AddPolygon(polygon);
    const TfrmToolSel& panel = *Panel();
    selection->EditMask(path, panel.SelectionType(), panel.GetAntialiased(), frame->GetWidth(), frame->GetHeight());
    RebuildOutline(*window);
    CancelSelection();
    Unhook();
    // Subtracting where no selection was visible gives no history entry. The message is only noted
    // here and shown by MouseUp, after the button is up.
    if (MoveMode || hadSelection || panel.SelectionType() != stSubtract)
        Record();
    else
        ShowMessage = true;
}

void TToolSelLasso::DblClicked()
{
    EndSelection();
    DblClick = true;
}

void TToolSelLasso::ShowNoSelMessage()
{
    if (!ShowMessage)
        return;
    ShowMessage = false;
    ShowNoSelection();
}

void TToolSelLasso::PaintFinished(TGPGraphics& Canvas)
{
    TfrmCanvas* window = Selected();
    if (!window)
        return;
    if (MoveMode) {
        if (IsDown)
            DrawMovedOutline(Canvas, *window, {ImgStop.X - ImgStart.X, ImgStop.Y - ImgStart.Y});
        return;
    }
    if (!Started || FPoints.empty())
        return;
    // The canvas positions are worked out again from the frame pixels on each paint, since zooming
    // or scrolling makes the earlier ones stale.
    FPointsPrev.clear();
    for (const TPoint& point : FPoints)
        FPointsPrev.push_back(CanvasCentre(point));
    const TPoint first = FPointsPrev.front();
    GDI::XorFillRect(Canvas.Target(), first.X - EndZone, first.Y - EndZone, first.X + EndZone, first.Y + EndZone);
    GDI::XorPoly(Canvas.Target(), FPointsPrev);
    // The open side runs from the last vertex to the centre of the pointer's pixel, where the next
    // vertex would go.
    if (GetWindow()) {
        const TPoint pointer = CanvasCentre(ImgStop);
        GDI::XorLine(Canvas.Target(), FPointsPrev.back().X, FPointsPrev.back().Y, pointer.X, pointer.Y);
    }
}

void TToolSelLasso::RectToStatus()
{
    const TSelection* selection = SelectionOf(GetLastWindow());
    if (!selection)
        return;
    // The width flag is raised for this publish alone; a lasso being drawn has no rectangle to
    // report.
    FHasWidth = true;
    PublishStatus(
        StatusRect(selection->FBRect, selection->FSelOffset, {ImgStop.X - ImgStart.X, ImgStop.Y - ImgStart.Y}));
    FHasWidth = false;
}

void TToolSelLasso::Cancel()
{
    TTool::Cancel();
    CancelSelection();
    Unhook();
}

void TToolSelLasso::Deactivate()
{
    // The callback captures this tool, so it is taken off the canvas here, without the repaint
    // that Unhook would add.
    CancelSelection();
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
    Panel()->FormDestroy();
    TTool::Deactivate();
}

} // namespace velto
