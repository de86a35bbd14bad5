/*
 * Previews a gradient during a drag and blends it into the frame, or into the selection mask, on
 * release. The press allocates a frame-sized working bitmap and installs a paint hook on the
 * selected window; each hooked repaint then redraws the gradient from the current drag points and
 * lays it over the canvas. The release draws it once more, merges it and goes through Cancel,
 * which drops the bitmap and the hook. A null working bitmap means there is nothing to preview or
 * commit.
 */
#include "Tools/ToolGradient.h"

#include "Model/BlendModes.h"
#include "Model/GDIUtils.h"
#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Model/VTMultiImage.h"
#include "Platform/GPGraphics.h"
#include "Processing/GradientFill.h"
#include "Processing/PixelOPUnary.h"
#include "Tools/FormToolGradient.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/WindowManager.h"

#include <QScrollBar>

namespace velto {

namespace {

TfrmCanvas* Selected()
{
    return WinMngr ? WinMngr->Selected() : nullptr;
}

} // namespace

TToolGradient::TToolGradient()
{
    FHasWidth = false;
    FHasAngle = true;
    FHasAnchor = true;
    FCanBeCanceled = true;
    FChangesImage = true;
    FHistoryType = htImage;
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actGradient");
    FCursor = 7;
    SetToolForm(CreateForm<TfrmToolGradient>());
}

TToolGradient::~TToolGradient() = default;

TfrmToolGradient* TToolGradient::Panel() const
{
    // The cast holds because the constructor gives SetToolForm a TfrmToolGradient.
    return static_cast<TfrmToolGradient*>(ToolForm());
}

void TToolGradient::Unhook()
{
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
}

void TToolGradient::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (!Panel() || !Panel()->IsReady())
        return;
    TTool::MouseDown(Button, Shift, X, Y);
    // A bitmap left from an earlier press goes first, so an early return below leaves none and
    // MouseUp marks the action as canceled.
    bmp.reset();
    const TGPBitmap* frame = GetImage();
    TfrmCanvas* window = Selected();
    if (!frame || frame->IsNull() || !window)
        return;
    bmp = std::make_unique<TGPBitmap>(frame->GetWidth(), frame->GetHeight());
    // The hook captures this tool, so it must be cleared before the tool goes; Cancel and
    // Deactivate both do so on the selected window.
    window->imgCanvas->Image()->OnPaintFinished = [this](QObject*, TGPGraphics& Canvas) { PaintFinished(Canvas); };
    window->imgCanvas->Image()->Repaint();
}

void TToolGradient::MouseMove(TShiftState Shift, int X, int Y)
{
    TTool::MouseMove(Shift, X, Y);
    if (IsDown && bmp && Panel() && Panel()->IsReady())
        if (TfrmCanvas* window = Selected())
            window->imgCanvas->Image()->Repaint();
}

void TToolGradient::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (!IsDown || !Panel() || !Panel()->IsReady())
        return;
    TTool::MouseUp(Button, Shift, X, Y);
    if (bmp)
        Commit();
    else
        FWasCanceled = true;
    Cancel();
}

void TToolGradient::Cancel()
{
    TTool::Cancel();
    bmp.reset();
    if (TfrmCanvas* window = Selected()) {
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
        window->imgCanvas->Image()->Repaint();
    }
}

void TToolGradient::Deactivate()
{
    Unhook();
    bmp.reset();
    if (Panel())
        Panel()->FormDestroy();
    TTool::Deactivate();
}

void TToolGradient::PaintWorking()
{
    if (!bmp)
        return;
    // The drag is passed in image pixels because the bitmap has the frame's size, whatever the
    // zoom.
    PaintGradient(*bmp, &Panel()->Gradient(), Panel()->Layout(ImgStart, ImgStop, LastMouseButton == Qt::RightButton));
}

void TToolGradient::PaintFinished(TGPGraphics& Canvas)
{
    TfrmCanvas* window = Selected();
    if (!bmp || !window)
        return;
    PaintWorking();
    const TGDIZoomImage* image = window->imgCanvas->Image();
    // The image's origin is the negated scroll position: with the horizontal bar at 40, its left
    // edge lies at x = -40.
    const float x = -float(window->imgCanvas->HorizScroll()->value());
    const float y = -float(window->imgCanvas->VertScroll()->value());
    // Nearest neighbour with a half-pixel offset keeps enlarged pixels as sharp blocks instead of
    // blurring them.
    Canvas.SetInterpolationMode(TInterpolationMode::InterpolationModeNearestNeighbor);
    Canvas.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHalf);
    Canvas.DrawImage(*bmp, TGPRectF{x, y, float(image->GetZoomedWidth()), float(image->GetZoomedHeight())});
    const TGradientType type = Panel()->GradientType();
    // The guide is a rectangle for radial and diamond gradients and a line otherwise. A drag may
    // run left or up, so the corners are sorted: Start.X 80 and Stop.X 30 give 30 to 80.
    if (type == gtRadial || type == gtDiamond)
        GDI::XorRect(Canvas.Target(), std::min(Start.X, Stop.X), std::min(Start.Y, Stop.Y), std::max(Start.X, Stop.X),
                     std::max(Start.Y, Stop.Y));
    else
        GDI::XorLine(Canvas.Target(), Start.X, Start.Y, Stop.X, Stop.Y);
}

void TToolGradient::Commit()
{
    TfrmCanvas* window = GetLastWindow();
    TGPBitmap* frame = GetImage();
    // The merge takes both bitmaps at the same size, so a frame whose size differs from that at
    // the press cancels the action.
    if (!window || !frame || !window->GetImage() || frame->GetWidth() != bmp->GetWidth() ||
        frame->GetHeight() != bmp->GetHeight()) {
        FWasCanceled = true;
        return;
    }
    // The commit draws from the final drag: the last preview may be older.
    PaintWorking();
    const int w = bmp->GetWidth();
    const int h = bmp->GetHeight();
    TVTMultiImage& doc = *window->GetImage();
    if (window->GetQuickMaskMode()) {
        // A missing selection, or a mask that is absent or of another size, is set up here so that
        // the merge below covers the same w by h area.
        if (!doc.FSelection)
            doc.FSelection = std::make_unique<TSelection>();
        if (!doc.FSelection->HasMask() || doc.FSelection->FMask.GetWidth() != w ||
            doc.FSelection->FMask.GetHeight() != h)
            doc.FSelection->CreateEmptyMask(w, h);
        // The mask receives grey levels, merged in normal mode; the panel's blend mode plays no
        // part here, but its opacity does.
        TGrayscalePixelOp grey;
        TImageProcess::Process(*bmp, grey);
        const std::unique_ptr<TBlend> normal = TBlendUtility::BlendFactory(bmNormal);
        TGDIBitmap::Merge(*bmp, doc.FSelection->FMask, 0, 0, w, h, *normal, Panel()->GetOpacity());
        doc.FSelection->CreateMaskOverlay(true);
        // The frame's pixels have not changed on this path, so it ends before the render and the
        // image notification.
        return;
    }
    if (const TGPBitmap* mask = GetMask())
        TGDIBitmap::MergeMask(*bmp, *frame, *mask, 0, 0, w, h, Panel()->BlendMode(), Panel()->GetOpacity());
    else
        TGDIBitmap::Merge(*bmp, *frame, 0, 0, w, h, Panel()->BlendMode(), Panel()->GetOpacity());
    window->Render(false);
    if (SubjectMngr)
        SubjectMngr->FImageChanged->Notify();
}

} // namespace velto
