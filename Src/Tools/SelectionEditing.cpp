/*
 * Helps to drag a selection outline and to keep it in step with the mask. The functions hold no
 * state: callers pass in the window or selection, and SelectionOf gives null when there is no
 * window or document. A drag is counted in frame pixels and is not stored in the selection here:
 * StatusRect adds it to the reported bounds, DrawMovedOutline to the drawn lines.
 */
#include "Tools/SelectionEditing.h"

#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/PanelSeams.h"

#include <QScrollBar>

namespace velto::SelectionEditing {

TSelection* SelectionOf(TfrmCanvas* Window)
{
    TVTMultiImage* document = Window ? Window->GetImage() : nullptr;
    return document ? document->FSelection.get() : nullptr;
}

bool HasVisibleSelection(const TSelection* Selection)
{
    return Selection && Selection->HasMask() && Selection->FZoomedBRect.Width != 0 &&
           Selection->FZoomedBRect.Height != 0;
}

int CanvasZoom(const TfrmCanvas& Window)
{
    return Window.imgCanvas->Image()->GetZoom();
}

TStatusRect StatusRect(const TGPRect& Bounds, const TPoint& Offset, const TPoint& Drag)
{
    // Stop is inclusive, hence the -1: bounds at (10, 20) of 5 x 4 with offset (2, 0) and drag (3,
    // -1) give (15, 19) to (19, 22).
    const TPoint start{Bounds.X + Offset.X + Drag.X, Bounds.Y + Offset.Y + Drag.Y};
    return {start, {start.X + Bounds.Width - 1, start.Y + Bounds.Height - 1}};
}

void PublishStatus(const TStatusRect& Rect)
{
    if (!SubjectMngr)
        return;
    TCoordinateChangedSubject& coordinates = *SubjectMngr->FCoordinateChanged;
    // Both ends are set before Notify, so observers do not read a new start with an old stop.
    coordinates.SetStart(Rect.Start);
    coordinates.SetStop(Rect.Stop);
    coordinates.Notify();
}

void DrawMovedOutline(TGPGraphics& Canvas, TfrmCanvas& Window, const TPoint& Drag)
{
    const TSelection* selection = SelectionOf(&Window);
    const TVTImage* frame = Window.GetImage() ? Window.GetImage()->Selected() : nullptr;
    if (!selection || !frame || frame->GetWidth() <= 0 || frame->GetHeight() <= 0 || !AppContext || !AppContext->Ants)
        return;
    const TGDIZoomImage* image = Window.imgCanvas->Image();
    // Scales the drag to canvas pixels, with a 64-bit product and truncation: a drag of 5 on a
    // frame 400 wide and shown 600 wide gives 7.
    const int dx = int(int64_t(Drag.X) * image->GetZoomedWidth() / frame->GetWidth());
    const int dy = int(int64_t(Drag.Y) * image->GetZoomedHeight() / frame->GetHeight());
    AppContext->Ants->March(Canvas, selection->Lines, dx - Window.imgCanvas->HorizScroll()->value(),
                            dy - Window.imgCanvas->VertScroll()->value());
}

void RebuildOutline(TfrmCanvas& Window)
{
    TSelection* selection = SelectionOf(&Window);
    if (!selection)
        return;
    selection->CreateMaskRegion(CanvasZoom(Window), true);
    // Asked after CreateMaskRegion, so the answer reflects what that call left. GetImage is not
    // null here, since the selection was reached through it.
    if (Window.GetQuickMaskMode() && !selection->HasMask())
        if (const TVTImage* frame = Window.GetImage()->Selected()) {
            selection->CreateEmptyMask(frame->GetWidth(), frame->GetHeight());
            selection->CreateMaskOverlay(true);
        }
}

void ShowNoSelection()
{
    ShowMessageDlg(Lang.ReadMessage(QStringLiteral("msgNoSelection"),
                                    QStringLiteral("There is no selection from which to subtract.")),
                   TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
}

bool CanMoveOutline(const TSelection* Selection, bool NewMode, const TPoint& Pixel)
{
    // Outside new mode a press inside the selection does not start a drag.
    return NewMode && Selection && Selection->IsPTInRgn(Pixel.X, Pixel.Y);
}

} // namespace velto::SelectionEditing
