/*
 * Blinks a marker on a cursor document's hot spot and hands a left click to the image manager as
 * the new position. The timer drives the display: each tick repaints the canvas with a paint hook
 * set just for that call, and the hook draws the marker every second time. The tool is tied to the
 * window selected at construction; a tick that finds another one selected asks for the previous
 * tool instead of painting.
 */
#include "Tools/ToolHotSpot.h"

#include "Model/GDIUtils.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Platform/GPGraphics.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

namespace velto {

TToolHotSpot::TToolHotSpot()
{
    FCanBeCanceled = false;
    FSectionName = QStringLiteral("frmMain");
    FKeyName = QStringLiteral("actHotSpot");
    FCursor = 14;
    Win = WinMngr ? WinMngr->Selected() : nullptr;
    FBlink.SetInterval(BlinkInterval);
    FBlink.SetOnTimer([this] { OnHotSpotTimer(); });
    FBlink.SetEnabled(true);
}

TToolHotSpot::~TToolHotSpot()
{
    // The timer's handler captures this tool, so it is stopped and detached before the members are
    // destroyed.
    FBlink.SetEnabled(false);
    FBlink.SetOnTimer(nullptr);
}

void TToolHotSpot::Deactivate()
{
    FBlink.SetEnabled(false);
    TTool::Deactivate();
    // The marker goes with the tool.
    if (WinMngr && WinMngr->GetCount() > 0)
        if (TfrmCanvas* window = WinMngr->Selected())
            window->imgCanvas->Image()->Repaint();
}

TPoint TToolHotSpot::GetHotSpot() const
{
    TVTMultiImage* document = Win ? Win->GetImage() : nullptr;
    // An animated document holds one hot spot itself, while a cursor document keeps one in the
    // selected frame. A null document fails both casts and gives (-1, -1), which DrawHotspot takes
    // as nothing to draw.
    if (const auto* ani = dynamic_cast<const TVTAni*>(document))
        return {ani->FHotSpotX, ani->FHotSpotY};
    if (dynamic_cast<const TVTCursor*>(document))
        if (const auto* frame = dynamic_cast<const TVTImageCursor*>(document->Selected()))
            return {frame->FHotSpotX, frame->FHotSpotY};
    return {-1, -1};
}

void TToolHotSpot::OnHotSpotTimer()
{
    TfrmCanvas* selected = WinMngr && WinMngr->GetCount() > 0 ? WinMngr->Selected() : nullptr;
    if (!selected || selected != Win) {
        // The previous tool replaces this one; nothing of it is touched afterwards.
        if (AppContext && AppContext->ToolMngr)
            AppContext->ToolMngr->SelectPreviousTool();
        return;
    }
    TGDIZoomImage* image = Win->imgCanvas->Image();
    // With the hook set just around this call, repaints started elsewhere don't flip the blink
    // phase.
    image->OnPaintFinished = [this](QObject*, TGPGraphics& Canvas) { PaintFinished(Canvas); };
    image->Repaint();
    image->OnPaintFinished = nullptr;
}

void TToolHotSpot::PaintFinished(TGPGraphics& Canvas)
{
    if (Paint)
        DrawHotspot(Canvas);
    // One tick draws and the next leaves the marker out, so a full blink takes two intervals, 2 x
    // 333 = 666 ms.
    Paint = !Paint;
}

void TToolHotSpot::DrawHotspot(TGPGraphics& Canvas)
{
    const TPoint hot = GetHotSpot();
    if (hot.X < 0 || hot.Y < 0)
        return;
    const TPoint zp = GetCoordinate(hot.X, hot.Y);
    // The pixel's far corner is the near corner of its diagonal neighbour: hot spot (3, 5) spans
    // (3, 5) to (4, 6). The marker thus grows with the zoom.
    const TPoint zq = GetCoordinate(hot.X + 1, hot.Y + 1);
    const TPoint p = GetRealCoordinate(zp.X, zp.Y);
    const TPoint q = GetRealCoordinate(zq.X, zq.Y);
    GDI::XorFillRect(Canvas.Target(), p.X - 1, p.Y - 1, q.X + 1, q.Y + 1);
}

void TToolHotSpot::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseDown(Button, Shift, X, Y);
}

void TToolHotSpot::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    // The pressed state is read before the base class handles the release, since that may change
    // it.
    const bool pressed = IsDown;
    TTool::MouseUp(Button, Shift, X, Y);
    if (Button != Qt::LeftButton || !pressed || !AppContext || !AppContext->ImageMngr)
        return;
    // The image manager brings the previous tool back before it sets the hot spot: this
    // handler ends here.
    AppContext->ImageMngr->SetHotSpotFromTool(ImgStart.X, ImgStart.Y);
}

} // namespace velto
