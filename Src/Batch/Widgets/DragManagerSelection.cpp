/*
 * Puts pixels on a canvas as a floating selection, or turns such a selection into a new document.
 * ClearSelection, Fit and Place work on the current window and take no window argument, which is
 * why the routes onto a canvas refuse a target that is not current. A selection that is moved is
 * discarded at its source only after the receiving side has it.
 */
#include "Batch/Widgets/DragManager.h"

#include "Formats/IOManager.h"
#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

// The routes that move floating pixels. The selection's types are kept apart from the
// list controls' in their own file.

namespace velto {

namespace {

TfrmCanvas* Current()
{
    return WinMngr ? WinMngr->Selected() : nullptr;
}

int CanvasZoom(const TfrmCanvas& Window)
{
    return Window.Zoom().GetImage()->GetZoom();
}

void Rerender(TfrmCanvas& Window)
{
    Window.Render(true);
    Window.imgCanvas->Image()->Repaint();
}

// The floating pixels and the mask saved with them go; the frame itself is unchanged.
void DiscardSelection(TfrmCanvas& Window)
{
    TSelection& selection = *Window.GetImage()->FSelection;
    selection.DeleteSelection();
    selection.Deselect();
    // The mask region is built again after Deselect, at the frame's zoom; without a selected frame
    // there is no zoom to build it for.
    if (TVTImage* frame = Window.GetImage()->Selected())
        selection.CreateMaskRegion(frame->FZoom, true);
    Rerender(Window);
}

} // namespace

// The order matters: the floating pixels are merged into the frame first, and only then is the
// selection removed.
void TDragManager::ClearSelection()
{
    if (!SelMngr)
        return;
    SelMngr->DropSelection();
    SelMngr->Deselect();
}

std::optional<TGPBitmap> TDragManager::Fit(TGPBitmap& Bitmap)
{
    TfrmCanvas* window = Current();
    TVTImage* frame = window ? window->GetImage()->Selected() : nullptr;
    if (!frame || !IOMngr || Bitmap.IsNull())
        return std::nullopt;
    int width = frame->GetWidth();
    int height = frame->GetHeight();
    std::optional<TGPBitmap> fitted = IOMngr->SolveBitmapSize(width, height, true, Bitmap, false);
    // A null bitmap is turned into an empty result, so callers have a single test for "nothing to
    // place".
    if (fitted && fitted->IsNull())
        return std::nullopt;
    return fitted;
}

void TDragManager::Place(const TGPBitmap& Bitmap, int X, int Y)
{
    TfrmCanvas* window = Current();
    TVTImage* frame = window ? window->GetImage()->Selected() : nullptr;
    if (!frame)
        return;
    window->GetImage()->FSelection->SetSelection(frame->FBitmap, Bitmap, CanvasZoom(*window), X, Y);
    Rerender(*window);
    if (SubjectMngr)
        SubjectMngr->FImageChanged->Notify();
    IToolManager* tools = AppContext ? AppContext->ToolMngr : nullptr;
    // The move tool is selected again only if it is already active, so that it takes up the new
    // pixels; any other tool stays chosen.
    if (tools && tools->Tool() && tools->Tool()->IsMovePixTool())
        tools->SelectMovePixTool();
}

void TDragManager::SelectionToSelection(QObject* Source, TfrmCanvas* ToWindow, int X, int Y)
{
    TfrmCanvas* source = GetWindow(Source);
    if (!source || !ToWindow || source == ToWindow || Current() != ToWindow)
        return;
    TSelection& from = *source->GetImage()->FSelection;
    // With no floating pixels there is nothing to move: the source loses its remaining mask and
    // the target is not touched.
    if (!from.HasSelection()) {
        DiscardSelection(*source);
        return;
    }
    // Fit takes its bitmap by non-const reference, so it gets a clone and the source's floating
    // pixels stay as they are.
    TGPBitmap copy = from.FSel.Clone();
    // The copy is fitted before anything changes, so that a cancelled question leaves
    // the pixels where they were.
    std::optional<TGPBitmap> fitted = Fit(copy);
    if (!fitted)
        return;
    ClearSelection();
    Place(*fitted, X, Y);
    // Place returns no result, so the target itself is asked; if it holds no floating pixels, the
    // source keeps its own.
    if (ToWindow->GetImage()->FSelection->HasSelection())
        DiscardSelection(*source);
}

void TDragManager::SelectionToWorkspace(TfrmCanvas* FromWindow)
{
    if (!FromWindow || !IOMngr || !FromWindow->GetImage()->FSelection->HasSelection())
        return;
    if (IOMngr->SelToVEL(*FromWindow->GetImage()))
        DiscardSelection(*FromWindow);
}

void TDragManager::SidebarToSelection(QObject* FromSidebar, TfrmCanvas* Win)
{
    TfrmCanvas* source = GetWindow(FromSidebar);
    TVTImage* frame = source ? source->GetImage()->Selected() : nullptr;
    if (!frame || !Win || Current() != Win)
        return;
    // The source may be Win itself here. Cloning before ClearSelection then takes the frame as it
    // was before its floating pixels are merged into it.
    TGPBitmap copy = frame->FBitmap.Clone();
    ClearSelection();
    if (std::optional<TGPBitmap> fitted = Fit(copy))
        Place(*fitted, 0, 0);
}

} // namespace velto
