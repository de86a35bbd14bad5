/*
 * Turns mouse gestures on the selected canvas into zoom steps or a zoom to a rectangle. A left
 * press hooks the canvas image's paint-finished callback, each move while the button is down
 * stores the pointer and asks for a repaint, and that callback then draws the band. The release
 * unhooks it before zooming. The selected window is looked up afresh at each step, not remembered
 * from the press.
 */
#include "Tools/ToolZoom.h"

#include "Model/GDIUtils.h"
#include "Platform/GPGraphics.h"
#include "Tools/FormToolZoom.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/WindowManager.h"

#include <algorithm>
#include <cstdlib>

namespace velto {

namespace {

constexpr int RectZoomExtent = 10;

TfrmCanvas* Selected()
{
    return WinMngr ? WinMngr->Selected() : nullptr;
}

} // namespace

TToolZoom::TToolZoom()
{
    FHasWidth = true;
    FHasAnchor = true;
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actZoom");
    FCursor = 1;
    SetToolForm(CreateForm<TfrmToolZoom>());
}

TfrmToolZoom* TToolZoom::Panel() const
{
    return static_cast<TfrmToolZoom*>(ToolForm());
}

// Orders the corners so that a drag in any direction gives a positive size: from (50, 40) to (20,
// 70) the band is left 20, top 40, 30 by 30.
TGPRect TToolZoom::Band() const
{
    const int left = std::min(ZoomStart.X, ZoomStop.X);
    const int top = std::min(ZoomStart.Y, ZoomStop.Y);
    return {left, top, std::abs(ZoomStop.X - ZoomStart.X), std::abs(ZoomStop.Y - ZoomStart.Y)};
}

void TToolZoom::UpdateRectZoom()
{
    const TGPRect band = Band();
    // The flag is only ever raised here, so a drag that once reached the extent stays a rectangle
    // when the pointer comes back. A band of 12 by 3 counts, one of 9 by 9 does not.
    if (band.Width >= RectZoomExtent || band.Height >= RectZoomExtent)
        RectZoom = true;
}

void TToolZoom::Unhook()
{
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
}

void TToolZoom::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseDown(Button, Shift, X, Y);
    if (Button == Qt::LeftButton)
        if (TfrmCanvas* window = Selected())
            window->imgCanvas->Image()->OnPaintFinished = [this](QObject*, TGPGraphics& Canvas) {
                PaintFinished(Canvas);
            };
    ZoomStart = ZoomStop = {X, Y};
    RectZoom = false;
}

void TToolZoom::MouseMove(TShiftState Shift, int X, int Y)
{
    TTool::MouseMove(Shift, X, Y);
    if (!IsDown)
        return;
    ZoomStop = {X, Y};
    UpdateRectZoom();
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->Repaint();
}

void TToolZoom::PaintFinished(TGPGraphics& Canvas)
{
    if (!RectZoom || LastMouseButton != Qt::LeftButton)
        return;
    const TGPRect band = Band();
    // XorRect takes two corners rather than a size, so the width and height are added to the
    // origin.
    GDI::XorRect(Canvas.Target(), band.X, band.Y, band.X + band.Width, band.Y + band.Height);
}

void TToolZoom::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (!IsDown)
        return;
    TTool::MouseUp(Button, Shift, X, Y);
    // The callback goes first, so no repaint from here on draws the band again.
    Unhook();
    // The release point is counted too, so a drag can become a rectangle even when no move came
    // before the release.
    ZoomStop = {X, Y};
    UpdateRectZoom();
    TfrmCanvas* window = Selected();
    {
        // The inner block limits the suspension to the zoom; it has ended by the time of the
        // repaint below.
        TOutlineSuspension suspended(window);
        if (Button == Qt::LeftButton) {
            if (RectZoom) {
                const TGPRect band = Band();
                Zoom.SetZoom(TGPRectF{float(band.X), float(band.Y), float(band.Width), float(band.Height)});
            } else {
                Zoom.ZoomIn(ZoomStop);
            }
        } else if (Button == Qt::RightButton) {
            Zoom.ZoomOut(ZoomStop);
        }
    }
    // A zoom that changed nothing (at a limit) still has a band to take away.
    if (window)
        window->imgCanvas->Image()->Repaint();
}

void TToolZoom::Cancel()
{
    TTool::Cancel();
    RectZoom = false;
    if (TfrmCanvas* window = Selected()) {
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
        window->imgCanvas->Image()->Repaint();
    }
}

void TToolZoom::Deactivate()
{
    Unhook();
    TTool::Deactivate();
}

} // namespace velto
