/*
 * Ties the canvas widget's zoom, scroll position and painting to the document's selected frame.
 * Zoom requests go to the widget first, and ZoomChanged then copies the zoom the widget took into
 * the document; ZoomFromImage works the other way and loads the frame's zoom into the widget.
 * Render has the document draw itself through RenderTo and then optionally shows the result, while
 * the selection is added at paint time by BeforePaint. CreateCanvas has to run first, because the
 * form's other methods use imgCanvas and FZoom without a null check.
 */
#include "Workspace/FormCanvas.h"

#include "Model/Selection.h"
#include "Model/VTImage.h"
#include "Services/Core/Settings.h"
#include "Workspace/AppContext.h"
#include "Workspace/GDIImage.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace velto {

// Zoom is a percentage; ScreenRect divides the same value by 100 to get its factor.
int TAdvancedImageZoomView::GetZoom() const
{
    return FImage.Image()->GetZoom();
}

void TAdvancedImageZoomView::SetZoom(int zoom)
{
    FImage.Image()->SetZoom(zoom);
}

int TAdvancedImageZoomView::GetHorzPosition() const
{
    return FImage.HorizScroll()->value();
}

int TAdvancedImageZoomView::GetVertPosition() const
{
    return FImage.VertScroll()->value();
}

void TAdvancedImageZoomView::SetHorzPosition(int position)
{
    FImage.HorizScroll()->setValue(position);
}

void TAdvancedImageZoomView::SetVertPosition(int position)
{
    FImage.VertScroll()->setValue(position);
}

// The view size is that of the centre container, not of the image widget inside it.
int TAdvancedImageZoomView::GetClientWidth() const
{
    return FImage.GetCenterCont()->width();
}

int TAdvancedImageZoomView::GetClientHeight() const
{
    return FImage.GetCenterCont()->height();
}

void TAdvancedImageZoomView::SetZoomFit()
{
    FImage.SetZoomFit();
}

void TAdvancedImageZoomView::SetZoomOriginal()
{
    FImage.SetZoomOriginal();
}

void TAdvancedImageZoomView::SetAllowRepaint(bool allow)
{
    FImage.Image()->SetAllowRepaint(allow);
}

// cmbZoom must exist before this runs, since its signals are connected at the end. Qt deletes
// imgCanvas with the form, its parent, while FZoom is owned by its unique_ptr.
void TfrmCanvas::CreateCanvas()
{
    imgCanvas = new TGDIAdvancedImage(this);
    imgCanvas->setObjectName(QStringLiteral("imgCanvas"));
    imgCanvas->setAutoFillBackground(true);
    imgCanvas->GetCenterCont()->setAutoFillBackground(true);
    imgCanvas->SetPopup(popColor);
    FZoom = std::make_unique<TZoomCanvas>(*imgCanvas);
    TGDIZoomImage* image = imgCanvas->Image();
    // Tools follow the pointer without a button too.
    image->setMouseTracking(true);
    imgCanvas->GetCenterCont()->setMouseTracking(true);
    imgCanvas->GetCenterCont()->installEventFilter(this);
    image->OnMouseDown = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
        // The area is set from the image's current rectangle before the press is handled, so the
        // handler doesn't work with an older size.
        SetCanvasArea(imgCanvas->Image()->rect());
        // The flag is read and cleared before the call, so it marks one press only, even if the
        // handler leads to another press.
        const bool dbl = FNextPressDouble;
        FNextPressDouble = false;
        CanvasMouseDown(Button, Shift, X, Y, dbl);
    };
    image->OnMouseMove = [this](QObject*, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y) {
        CanvasMouseMove(Buttons, Shift, X, Y);
    };
    image->OnMouseUp = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
        CanvasMouseUp(Button, Shift, X, Y);
    };
    image->OnMouseEnter = [this](QObject*) { CanvasMouseEnter(); };
    image->OnMouseLeave = [this](QObject*) { CanvasMouseLeave(); };
    image->OnDblClick = [this](QObject*) { CanvasDblClick(); };
    image->OnBeforePaintFinished = [this](QObject*, TGPGraphics& Canvas) { BeforePaint(Canvas); };
    image->OnDragOver = [this](QObject*, QObject* Source, int, int, TDragState) { return CanvasDragOver(Source); };
    image->OnDragDrop = [this](QObject*, QObject* Source, int, int) {
        // The drop callback brings no modifier keys, so they are read from the application at the
        // moment of the drop.
        CanvasDragDrop(Source, QApplication::keyboardModifiers());
    };
    imgCanvas->OnBorderClicked = [this](QObject*) { SelectSelf(); };
    imgCanvas->OnScrolled = [this](QObject*) { CanvasScrolled(); };
    connect(cmbZoom->lineEdit(), &QLineEdit::returnPressed, this, [this] { ApplyZoomText(); });
    // Unlike a text change signal, activated fires on a user's choice only, so the text ShowZoom
    // writes doesn't come back here.
    connect(cmbZoom, &QComboBox::activated, this, [this] { ApplyZoomText(); });
}

// Can still return null when no frame is selected, as there is then no size to make a buffer from.
// An existing bitmap is returned without resizing.
TGPBitmap* TfrmCanvas::BackBuffer()
{
    // The canvas has no buffer before its first paint; the document's frame sizes it.
    if (!imgCanvas->Image()->GetBitmap())
        if (const TVTImage* frame = FImage ? FImage->Selected() : nullptr)
            imgCanvas->ResizeCanvas(frame->GetWidth(), frame->GetHeight());
    return imgCanvas->Image()->GetBitmap();
}

void TfrmCanvas::ResizeCanvas(int Width, int Height)
{
    imgCanvas->ResizeCanvas(Width, Height);
}

void TfrmCanvas::Render(bool Flush)
{
    if (!FImage || IsClosing)
        return;
    FImage->RenderTo(*this);
    if (Flush)
        imgCanvas->Image()->Repaint();
}

// Turns document coordinates into widget coordinates: scale, then subtract the scroll position. At
// 150 percent, scrolled 10 to the right, X 3 and width 5 become trunc(4.5) - 10 = -6 and ceil(7.5)
// = 8.
TGPRect TfrmCanvas::ScreenRect(const TGPRect& Rect) const
{
    const TVTImage* frame = FImage ? FImage->Selected() : nullptr;
    const double f = (frame ? frame->FZoom : imgCanvas->Image()->GetZoom()) / 100.0;
    return {int(std::trunc(Rect.X * f)) - imgCanvas->HorizScroll()->value(),
            int(std::trunc(Rect.Y * f)) - imgCanvas->VertScroll()->value(), int(std::ceil(Rect.Width * f)),
            int(std::ceil(Rect.Height * f))};
}

void TfrmCanvas::Render(const TGPRect& Rect, bool Flush)
{
    if (!FImage || IsClosing)
        return;
    // Rect stays in document coordinates for rendering; only the flush needs it converted by
    // ScreenRect.
    FImage->RenderTo(*this, ToRect(Rect));
    if (Flush)
        imgCanvas->Image()->Flush(ScreenRect(Rect));
}

void TfrmCanvas::ShowZoom()
{
    // Clearing first leaves the box empty when there is no document.
    cmbZoom->setCurrentText(QString());
    if (FImage)
        cmbZoom->setCurrentText(TZoomBase::FormatZoom(imgCanvas->Image()->GetZoom()));
}

void TfrmCanvas::ApplyZoomText()
{
    SelectSelf();
    // A refused text shows the zoom again; an accepted one shows the zoom the canvas took.
    FZoom->SetZoom(cmbZoom->currentText());
    ShowZoom();
}

// Brings the document up to the widget's zoom. With the frame at 100 and the widget at 200, the
// document gets 200 and is repainted; with equal values only the zoom text and the mask region are
// renewed.
void TfrmCanvas::ZoomChanged()
{
    if (!FImage || !FImage->Selected())
        return;
    ShowZoom();
    const int zoom = imgCanvas->Image()->GetZoom();
    // The mask region is made for a given zoom, so it is rebuilt before the repaint below.
    if (FImage->FSelection)
        FImage->FSelection->CreateMaskRegion(zoom, true);
    if (FImage->Selected()->FZoom != zoom) {
        FImage->SetZoom(zoom);
        imgCanvas->Image()->Repaint();
        // A zoom chosen by hand ends auto zoom; one that came from fitting leaves it on, so later
        // resizes keep adjusting.
        if (!FWasZoomFit)
            FAutoZoom = false;
        SetActions();
    }
    FWasZoomFit = false;
}

void TfrmCanvas::ZoomFit()
{
    // Must be set before ZoomChanged, which would otherwise take this for a zoom by hand and clear
    // FAutoZoom.
    FWasZoomFit = true;
    // The fixed level replaces fitting only while auto zoom is on. The clamp keeps a stored value
    // outside MinZoom to MaxZoom from reaching the canvas.
    if (FAutoZoom && Setting && Setting->FixedZoom)
        FZoom->SetZoom(std::clamp(int(Setting->FixedZoomLevel), TZoomBase::MinZoom, TZoomBase::MaxZoom));
    else
        FZoom->ZoomFit();
    ZoomChanged();
}

void TfrmCanvas::ZoomFitAll()
{
    if (!FImage || !FImage->Selected())
        return;
    FWasZoomFit = true;
    if (FAutoZoom && Setting && Setting->FixedZoom) {
        const int fixed = std::clamp(int(Setting->FixedZoomLevel), TZoomBase::MinZoom, TZoomBase::MaxZoom);
        for (TVTImage* frame : Images())
            frame->SetZoom(fixed);
        FZoom->SetZoom(fixed);
    } else {
        // Each frame is fitted by its own size, so frames of different sizes can end with
        // different zooms.
        for (TVTImage* frame : Images())
            frame->SetZoom(imgCanvas->GetZoomFit(frame->GetWidth(), frame->GetHeight()));
        FZoom->ZoomFit();
    }
    ZoomChanged();
}

void TfrmCanvas::ZoomFromImage()
{
    TVTImage* frame = FImage ? FImage->Selected() : nullptr;
    if (!frame)
        return;
    // Zoom comes before scrolling because a scroll bar clamps a value to its current range.
    imgCanvas->Image()->SetZoom(frame->FZoom);
    if (auto* icon = dynamic_cast<TVTImageIcon*>(frame)) {
        TGDIZoomImage* image = imgCanvas->Image();
        image->SetAllowRepaint(false);
        // Without this, moving the first bar would make CanvasScrolled overwrite FPos. From bars
        // at 0, 0 and FPos 40, 30 it would store 40, 0, and the vertical position would be lost
        // before it is used.
        FAllowScrolPosRefresh = false;
        imgCanvas->HorizScroll()->setValue(icon->FPos.X);
        imgCanvas->VertScroll()->setValue(icon->FPos.Y);
        FAllowScrolPosRefresh = true;
        image->SetAllowRepaint(true);
    }
}

void TfrmCanvas::CanvasScrolled()
{
    if (IsClosing)
        return;
    if (AppContext && AppContext->Preview) {
        AppContext->Preview->UpdateViewRect();
        AppContext->Preview->RefreshPreview();
    }
    // Icon frames remember their own scroll position, which ZoomFromImage restores later.
    if (auto* icon = FImage ? dynamic_cast<TVTImageIcon*>(FImage->Selected()) : nullptr)
        if (FAllowScrolPosRefresh)
            icon->FPos = {imgCanvas->HorizScroll()->value(), imgCanvas->VertScroll()->value()};
}

void TfrmCanvas::BeforePaint(TGPGraphics& Canvas)
{
    if (!FDrawSelection || !FImage || !FImage->FSelection)
        return;
    TGDIZoomImage* image = imgCanvas->Image();
    // The picture's origin lies left of and above the view by the scrolled amount, so a scroll of
    // 30 gives -30.
    const int x = -imgCanvas->HorizScroll()->value();
    const int y = -imgCanvas->VertScroll()->value();
    // Quick mask mode shows the overlay stretched to the zoomed size in place of the outline,
    // hence the return even when the overlay is null.
    if (FQuickMaskMode) {
        if (!FImage->FSelection->FOverlay.IsNull())
            Canvas.DrawImage(FImage->FSelection->FOverlay, TGPRectF{float(x), float(y), float(image->GetZoomedWidth()),
                                                                    float(image->GetZoomedHeight())});
        return;
    }
    if (AppContext && AppContext->Ants)
        AppContext->Ants->March(Canvas, FImage->FSelection->Lines, x, y);
}

void TfrmCanvas::resizeEvent(QResizeEvent* event)
{
    TfrmBase::resizeEvent(event);
    if (IsClosing)
        return;
    // Auto zoom is applied again for the new size; otherwise the zoom stays and only the preview's
    // view rectangle needs updating.
    if (FAutoZoom && FImage)
        SetAutoZoom(true);
    else if (AppContext && AppContext->Preview)
        AppContext->Preview->UpdateViewRect();
}

} // namespace velto
