/*
 * Lets the user choose a crop rectangle and cuts the document down to it. Rect, in image pixels,
 * is the shared state: the drag, the panel's boxes and the reset set it, PaintFinished draws it
 * and Crop applies it. The outline comes from a callback hooked to the selected window's image, so
 * a new rectangle shows at the next repaint and vanishes once the callback is unhooked.
 */
#include "Tools/ToolCrop.h"

#include "Model/DataType.h"
#include "Model/GDIUtils.h"
#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"
#include "Platform/GPBrush.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Tools/FormToolCrop.h"
#include "Tools/SelectionEditing.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WindowManager.h"

#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace velto {

using namespace SelectionEditing;

namespace {

constexpr uint32_t Shade = 0x80000000u;

// Callers may use the window, its document and its selected frame without further checks, as null
// comes back if one is missing.
TfrmCanvas* Selected()
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    return window && window->GetImage() && window->GetImage()->Selected() ? window : nullptr;
}

} // namespace

TGPRect CropDragRect(const TPoint& Start, const TPoint& Current, int Width, int Height)
{
    // The + 1 counts both end pixels: a drag from (10, 10) to (4, 12) spans {4, 10, 7, 3}, and a
    // drag that returns to its start is 1 x 1.
    const TGPRect spanned{std::min(Start.X, Current.X), std::min(Start.Y, Current.Y), std::abs(Current.X - Start.X) + 1,
                          std::abs(Current.Y - Start.Y) + 1};
    return ClipToFrame(spanned, Width, Height);
}

TGPRect ClipToFrame(const TGPRect& Rect, int Width, int Height)
{
    // Sums are in 64 bits so that a large X plus Width cannot overflow. For {-5, 2, 20, 10} in a
    // 12 x 8 frame the edges become 0, 2, 12 and 8, giving {0, 2, 12, 6}; no overlap gives an
    // empty rectangle.
    const int64_t left = std::max<int64_t>(0, Rect.X);
    const int64_t top = std::max<int64_t>(0, Rect.Y);
    const int64_t right = std::min<int64_t>(Width, int64_t(Rect.X) + Rect.Width);
    const int64_t bottom = std::min<int64_t>(Height, int64_t(Rect.Y) + Rect.Height);
    if (right <= left || bottom <= top)
        return {};
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

TGPRect InitialCropRect(const TSelection* Selection, int Width, int Height)
{
    if (Selection && Selection->HasMask() && !Selection->FBRect.IsEmpty())
        return Selection->FBRect;
    return {0, 0, Width, Height};
}

TToolCrop::TToolCrop()
{
    // Lets Shift hold the drag to a square in TTool::MouseMove.
    FHasWidth = true;
    FHasAnchor = true;
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actCrop");
    FCursor = 16;
    auto* panel = CreateForm<TfrmToolCrop>();
    panel->FOnCancel = [this] { Canceled(); };
    panel->FOnCrop = [this] { Crop(); };
    panel->FOnChange = [this] { Changed(); };
    panel->FOnInit = [this] { InitCropArea(); };
    SetToolForm(panel);
    // Needs the panel set above, because it writes the rectangle into it.
    InitCropArea();
}

TfrmToolCrop* TToolCrop::Panel() const
{
    return static_cast<TfrmToolCrop*>(ToolForm());
}

void TToolCrop::Hook()
{
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->OnPaintFinished = [this](QObject*, TGPGraphics& Canvas) { PaintFinished(Canvas); };
}

void TToolCrop::Unhook()
{
    if (TfrmCanvas* window = Selected()) {
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
        window->imgCanvas->Image()->Repaint();
    }
}

void TToolCrop::InitCropArea()
{
    TfrmCanvas* window = Selected();
    if (!window)
        return;
    const TVTImage* frame = window->GetImage()->Selected();
    Rect = InitialCropRect(SelectionOf(window), frame->GetWidth(), frame->GetHeight());
    Hook();
    Panel()->SetRect(Rect);
}

void TToolCrop::CancelCrop()
{
    InitCropArea();
    // InitCropArea hooks the painter again, so unhooking has to come second.
    Unhook();
}

// Unlike CancelCrop this keeps the painter, so the reset rectangle stays visible.
void TToolCrop::Canceled()
{
    InitCropArea();
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->Repaint();
}

void TToolCrop::Changed()
{
    TfrmCanvas* window = Selected();
    if (!window)
        return;
    const TVTImage* frame = window->GetImage()->Selected();
    // A box takes no maximum of 0, so a value typed past the frame reaches here.
    Rect = ClipToFrame(Panel()->BoxRect(), frame->GetWidth(), frame->GetHeight());
    if (Rect.IsEmpty())
        Panel()->btnCrop->setEnabled(false);
    Hook();
    window->imgCanvas->Image()->Repaint();
}

void TToolCrop::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseDown(Button, Shift, X, Y);
    // Escape removes the painter, so a new press puts it back.
    Hook();
}

void TToolCrop::MouseMove(TShiftState Shift, int X, int Y)
{
    TTool::MouseMove(Shift, X, Y);
    TfrmCanvas* window = Selected();
    if (!IsDown || !window)
        return;
    const TVTImage* frame = window->GetImage()->Selected();
    // The base call has already applied scroll, zoom and Shift to ImgStop, which may lie outside
    // the frame.
    Rect = CropDragRect(ImgStart, ImgStop, frame->GetWidth(), frame->GetHeight());
    Panel()->SetRect(Rect);
    window->imgCanvas->Image()->Repaint();
}

void TToolCrop::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseUp(Button, Shift, X, Y);
    // Escape still resets the rectangle while it waits for Crop.
    KeepDragTimer();
    // A drag wholly outside the frame clips to nothing, so the tool goes back to its initial
    // rectangle.
    if (Rect.Width == 0 || Rect.Height == 0)
        CancelCrop();
}

void TToolCrop::Cancel()
{
    TTool::Cancel();
    CancelCrop();
}

void TToolCrop::Deactivate()
{
    // Comes first because it still writes to the panel.
    CancelCrop();
    Panel()->FormDestroy();
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
    TTool::Deactivate();
}

void TToolCrop::Crop()
{
    TfrmCanvas* window = Selected();
    if (!window)
        return;
    TVTMultiImage& document = *window->GetImage();
    const TVTImage* frame = document.Selected();
    // Clipped again because the frame may have changed size since Rect was set.
    const TGPRect rect = ClipToFrame(Rect, frame->GetWidth(), frame->GetHeight());
    // The whole frame leaves nothing to crop.
    if (rect.IsEmpty() || rect == frame->FBitmap.Bounds())
        return;
    if (AppContext && AppContext->SelMngr)
        AppContext->SelMngr->DropSelection();
    // Documents whose frames share one size crop every frame.
    const bool allFrames = document.FSameSizeOnAllImages;
    // A refusal ends here, before any depth processing, redraw or undo step.
    if (!document.Crop(ToRect(rect))) {
        ShowMessageDlg(
            Lang.ReadMessage(QStringLiteral("msgNotUnique"),
                             QStringLiteral("There is already an image with this format in the icon/cursor!")),
            TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
        return;
    }
    if (DataTypeMngr)
        DataTypeMngr->ProcessWindowImage(*window);
    // The mask is cut by the same rectangle to stay aligned with the frame, then its display is
    // rebuilt: an overlay in quick-mask mode, a region at the canvas zoom otherwise.
    if (TSelection* selection = SelectionOf(window); selection && selection->HasMask()) {
        selection->Crop(rect);
        if (window->GetQuickMaskMode())
            selection->CreateMaskOverlay(true);
        else
            selection->CreateMaskRegion(CanvasZoom(*window), true);
    }
    window->Render(true);
    if (window->GetAutoZoom())
        window->ZoomFit();
    if (SubjectMngr) {
        SubjectMngr->FImageChanged->Notify();
        SubjectMngr->FAllLayersChanged->Notify();
    }
    window->FillSidebar();
    window->imgCanvas->Image()->Repaint();
    if (HistoryMngr)
        HistoryMngr->AddToHistory(QStringLiteral("frmTools"), QStringLiteral("actCrop"),
                                  allFrames ? htAllImages : htImage);
    // Rect was measured in the old frame, so it is set anew for the cropped one.
    InitCropArea();
}

void TToolCrop::PaintFinished(TGPGraphics& Canvas)
{
    TfrmCanvas* window = Selected();
    if (!window)
        return;
    // The far corner is one past the last pixel. At 200 % and scrolled by 5 horizontally, {10, 20,
    // 30, 40} runs from zoomed (20, 40) to (80, 120), and on the canvas from (15, 40) to (75,
    // 120).
    const TPoint za = GetCoordinate(Rect.X, Rect.Y);
    const TPoint zb = GetCoordinate(Rect.X + Rect.Width, Rect.Y + Rect.Height);
    const TPoint a = GetRealCoordinate(za.X, za.Y);
    const TPoint b = GetRealCoordinate(zb.X, zb.Y);
    GDI::XorRect(Canvas.Target(), a.X, a.Y, b.X, b.Y);
    if (Rect.Width <= 0 || Rect.Height <= 0)
        return;
    const TGDIZoomImage* image = window->imgCanvas->Image();
    // The zoomed frame's extent on the canvas.
    const TPoint origin = GetRealCoordinate(0, 0);
    const int right = origin.X + image->GetZoomedWidth();
    const int bottom = origin.Y + image->GetZoomedHeight();
    const TGPSolidBrush shade(Shade);
    // The top and bottom bands span the full width and the side bands only the height between
    // them, so no spot is shaded twice. A band is empty where the rectangle touches the frame's
    // edge.
    const TGPRect parts[] = {{origin.X, origin.Y, right - origin.X, a.Y - origin.Y},
                             {origin.X, b.Y, right - origin.X, bottom - b.Y},
                             {origin.X, a.Y, a.X - origin.X, b.Y - a.Y},
                             {b.X, a.Y, right - b.X, b.Y - a.Y}};
    for (const TGPRect& part : parts)
        if (!part.IsEmpty())
            Canvas.FillRectangle(shade, TGPRectF{float(part.X), float(part.Y), float(part.Width), float(part.Height)});
}

} // namespace velto
