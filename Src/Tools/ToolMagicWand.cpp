/*
 * Selects a region of similar colour on release, or drags the existing outline when the press
 * falls where it may be moved. Which of the two applies is settled at the press and kept in
 * MoveMode until the button is up. An outline drag hooks the canvas painting to show the shifted
 * outline and reports the moved rectangle to the status; the mask itself changes in MouseUp. Both
 * ways then rebuild the outline and repaint.
 */
#include "Tools/ToolMagicWand.h"

#include "Model/Selection.h"
#include "Processing/FloodFill.h"
#include "Tools/FormToolMagicWand.h"
#include "Tools/SelectionEditing.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WindowManager.h"

namespace velto {

using namespace SelectionEditing;

namespace {

constexpr int MoveOutlineCursor = 11;

TfrmCanvas* Selected()
{
    return WinMngr ? WinMngr->Selected() : nullptr;
}

// The selection's region fill, given to the model by this layer.
class TMaskFill : public IMaskFloodFill {
public:
    bool MaskFloodFill(const TGPBitmap& Img, TGPBitmap& Mask, int X, int Y, int Tolerance, uint32_t Color) override
    {
        return TFloodFill().MaskFloodFill(Img, Mask, X, Y, Tolerance, Color);
    }
};

// Shows the busy cursor for the length of a scope; the destructor restores the normal one on
// whichever path the scope is left. Without a cursor manager it does nothing.
class TBusyCursor {
public:
    TBusyCursor() : FCursors(AppContext ? AppContext->CursorMngr : nullptr)
    {
        if (FCursors)
            FCursors->Busy();
    }
    ~TBusyCursor()
    {
        if (FCursors)
            FCursors->Normal();
    }
    // A copy would restore the normal cursor when it is destroyed, while the first object is still
    // in use.
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    ICursorManager* FCursors;
};

} // namespace

TToolMagicWand::TToolMagicWand()
{
    // The factory is set on the TSelection class, not on one selection, and has to be in place
    // before MouseUp calls MagicWand.
    TSelection::SetFloodFillFactory([] { return std::make_unique<TMaskFill>(); });
    FCanBeCanceled = false;
    FHistoryType = htSelection;
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actMagicWand");
    FCursor = 13;
    FShownCursor = FCursor;
    SetToolForm(CreateForm<TfrmToolMagicWand>());
}

TfrmToolMagicWand* TToolMagicWand::Panel() const
{
    return static_cast<TfrmToolMagicWand*>(ToolForm());
}

void TToolMagicWand::Hook()
{
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->OnPaintFinished = [this](QObject*, TGPGraphics& Canvas) { PaintFinished(Canvas); };
}

void TToolMagicWand::Unhook()
{
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
}

void TToolMagicWand::UpdateMoveMode()
{
    // Moving needs the new-selection mode; in the other modes a press inside the selection has to
    // reach the wand so that it can add or subtract.
    MoveMode = CanMoveOutline(SelectionOf(GetLastWindow()), Panel()->SelectionType() == stNew, ImgStop);
    const int cursor = MoveMode ? MoveOutlineCursor : FCursor;
    TfrmCanvas* window = GetWindow();
    // FShownCursor remembers the cursor set last, so pointer moves that don't change the mode
    // leave the widget's cursor alone.
    if (window && cursor != FShownCursor && AppContext && AppContext->CursorMngr) {
        window->imgCanvas->Image()->setCursor(AppContext->CursorMngr->GetCursor(cursor));
        FShownCursor = cursor;
    }
}

void TToolMagicWand::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != Qt::LeftButton)
        return;
    // The pointer reached the press point without a move when the press came first.
    ImgStop = ControlToImage(X, Y);
    // The mode is fixed here for the whole drag, since MouseMove updates it just while the button
    // is up.
    UpdateMoveMode();
    TTool::MouseDown(Button, Shift, X, Y);
    if (AppContext && AppContext->SelMngr)
        AppContext->SelMngr->DropSelection();
    if (MoveMode) {
        RectToStatus();
        Hook();
    }
}

void TToolMagicWand::MouseMove(TShiftState Shift, int X, int Y)
{
    // During an outline drag the status shows the moved rectangle, so the base class's coordinate
    // notice is held back for this one call.
    FSurpressCoordinateNotification = MoveMode && IsDown;
    TTool::MouseMove(Shift, X, Y);
    FSurpressCoordinateNotification = false;
    if (!IsDown) {
        UpdateMoveMode();
        return;
    }
    TfrmCanvas* window = Selected();
    if (!window)
        return;
    const bool drawn = window->GetDrawSelection();
    if (MoveMode) {
        // The regular outline is switched off for this repaint, or it would show at its old place
        // beside the moved one. The earlier setting is put back right after.
        window->SetDrawSelection(false);
        RectToStatus();
    }
    window->imgCanvas->Image()->Repaint();
    window->SetDrawSelection(drawn);
}

void TToolMagicWand::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != Qt::LeftButton || !IsDown) {
        FWasCanceled = true;
        return;
    }
    TTool::MouseUp(Button, Shift, X, Y);
    Unhook();
    TfrmCanvas* window = GetLastWindow();
    TSelection* selection = SelectionOf(window);
    const TGPBitmap* frame = GetImage();
    if (!selection || !frame) {
        FWasCanceled = true;
        return;
    }
    // This is read before the wand changes the selection, because the subtract check at the end
    // needs the state from before.
    const bool hadSelection = HasVisibleSelection(selection);
    if (MoveMode) {
        // A release on the press point moves nothing and counts as canceled.
        if (Start == Stop) {
            FWasCanceled = true;
            window->imgCanvas->Image()->Repaint();
            return;
        }
        // The mask moves by the drag in image pixels: from (10, 10) to (25, 7) it shifts by (15,
        // -3).
        selection->ShiftMask(ImgStop.X - ImgStart.X, ImgStop.Y - ImgStart.Y);
    } else {
        // The region is the released pixel's; a release beside the frame selects nothing
        // and keeps the selection as it was.
        const TPoint scrolled = GetAbsoluteCoordinate(X, Y);
        if (!IsOnImage(scrolled)) {
            FWasCanceled = true;
            return;
        }
        const TPoint pixel = GetImageCoordinate(scrolled.X, scrolled.Y);
        selection->MagicWand(*frame, pixel.X, pixel.Y, Panel()->GetTolerance(), Panel()->SelectionType(),
                             frame->GetWidth(), frame->GetHeight());
    }
    {
        TBusyCursor busy;
        RebuildOutline(*window);
    }
    window->imgCanvas->Image()->Repaint();
    // Subtracting from nothing can't leave a selection, so the user is told and the action counts
    // as canceled.
    if (!MoveMode && !hadSelection && Panel()->SelectionType() == stSubtract) {
        ShowNoSelection();
        FWasCanceled = true;
    }
}

void TToolMagicWand::Deactivate()
{
    Unhook();
    Panel()->FormDestroy();
    TTool::Deactivate();
}

void TToolMagicWand::PaintFinished(TGPGraphics& Canvas)
{
    if (!MoveMode || !IsDown)
        return;
    if (TfrmCanvas* window = Selected())
        DrawMovedOutline(Canvas, *window, {ImgStop.X - ImgStart.X, ImgStop.Y - ImgStart.Y});
}

void TToolMagicWand::RectToStatus()
{
    const TSelection* selection = SelectionOf(GetLastWindow());
    if (!selection)
        return;
    // Both flags are raised just for this publish, so that the status takes the width and the
    // anchor; a wand click has neither.
    FHasWidth = FHasAnchor = true;
    PublishStatus(
        StatusRect(selection->FBRect, selection->FSelOffset, {ImgStop.X - ImgStart.X, ImgStop.Y - ImgStart.Y}));
    FHasWidth = FHasAnchor = false;
}

} // namespace velto
