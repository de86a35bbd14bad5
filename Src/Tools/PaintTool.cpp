#include "Tools/PaintTool.h"

#include "Model/GDIUtils.h"
#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"
#include "Platform/GPGraphics.h"
#include "Tools/Line.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/WindowManager.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

TfrmCanvas* Selected()
{
    return WinMngr ? WinMngr->Selected() : nullptr;
}

TSelection* SelectionOf(TfrmCanvas* Window)
{
    TVTMultiImage* document = Window ? Window->GetImage() : nullptr;
    return document ? document->FSelection.get() : nullptr;
}

// Bitmap becomes a copy of Source, written over its own pixels when it has Source's size.
void CopyOver(TGPBitmap& Bitmap, const TGPBitmap& Source)
{
    if (Bitmap.GetWidth() != Source.GetWidth() || Bitmap.GetHeight() != Source.GetHeight())
        Bitmap = Source.Clone();
    else
        TGDIBitmap::Copy(Source, Bitmap, 0, 0, Source.GetWidth(), Source.GetHeight());
}

// Bitmap becomes transparent black of W x H, cleared in place when it has that size.
void ClearOver(TGPBitmap& Bitmap, int W, int H)
{
    if (Bitmap.GetWidth() != W || Bitmap.GetHeight() != H)
        Bitmap = TGPBitmap(W, H);
    else
        Bitmap.Fill(0u);
}

} // namespace

TPaintTool::TPaintTool()
{
    FSectionName = QStringLiteral("frmTools");
    FHistoryType = htImage;
    FChangesImage = true;
    FCanBeCanceled = false;
}

void TPaintTool::FreeStroke()
{
    FInStroke = false;
}

void TPaintTool::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (!IsBrushReady())
        return;
    TTool::MouseDown(Button, Shift, X, Y);
    FreeStroke();
    if (PaintsOnMask() && !EnsureQuickMask())
        return;
    TGPBitmap* target = Target();
    if (!target || target->IsNull())
        return;
    CopyOver(OrigBmp, *target);
    if (FUsesStrokeLayer)
        ClearOver(TmpBmp, target->GetWidth(), target->GetHeight());
    FInStroke = true;
    Spacing = 1;
    const int size = DabSize();
    int x = ImgStart.X - size / 2;
    int y = ImgStart.Y - size / 2;
    DrawBrush(x, y, false, true);
}

void TPaintTool::MouseMove(TShiftState Shift, int X, int Y)
{
    if (!IsBrushReady())
        return;
    TTool::MouseMove(Shift, X, Y);
    if (!IsDown)
        MovePointer();
    else if (InStroke())
        WalkPath(PathSpacing());
}

void TPaintTool::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (!IsBrushReady()) {
        FWasCanceled = true;
        return;
    }
    const bool pressed = IsDown;
    TTool::MouseUp(Button, Shift, X, Y);
    if (!pressed) {
        FWasCanceled = true;
        return;
    }
    FreeStroke();
    if (PaintsOnMask()) {
        ShowWholeMask();
        return;
    }
    if (SubjectMngr)
        SubjectMngr->FImageChanged->Notify();
    if (TfrmCanvas* window = GetLastWindow())
        window->imgCanvas->Image()->Repaint();
}

void TPaintTool::Cancel()
{
    if (IsDown && InStroke())
        if (TGPBitmap* target = Target();
            target && target->GetWidth() == OrigBmp.GetWidth() && target->GetHeight() == OrigBmp.GetHeight()) {
            *target = OrigBmp;
            ShowRect(target->Bounds());
        }
    FreeStroke();
    TTool::Cancel();
}

void TPaintTool::MouseEnter()
{
    TTool::MouseEnter();
    AddPainter();
}

void TPaintTool::MouseLeave()
{
    TTool::MouseLeave();
    RemovePainter();
}

void TPaintTool::Deactivate()
{
    FreeStroke();
    TmpBmp = TGPBitmap();
    OrigBmp = TGPBitmap();
    RemovePainter();
    ClosePanel();
    TTool::Deactivate();
}

TGPBitmap* TPaintTool::Target() const
{
    if (!PaintsOnMask())
        return GetImage();
    TSelection* selection = SelectionOf(GetLastWindow());
    return selection && selection->HasMask() ? &selection->FMask : nullptr;
}

const TGPBitmap* TPaintTool::FrameMask() const
{
    if (PaintsOnMask())
        return nullptr;
    const TGPBitmap* mask = GetMask();
    const TGPBitmap* frame = GetImage();
    if (!mask || !frame || mask->GetWidth() != frame->GetWidth() || mask->GetHeight() != frame->GetHeight())
        return nullptr;
    return mask;
}

bool TPaintTool::EnsureQuickMask() const
{
    TfrmCanvas* window = GetLastWindow();
    TSelection* selection = SelectionOf(window);
    const TGPBitmap* frame = GetImage();
    if (!selection || !frame)
        return false;
    if (!selection->HasMask()) {
        selection->CreateEmptyMask(frame->GetWidth(), frame->GetHeight());
        selection->CreateMaskOverlay(true);
        window->imgCanvas->Image()->Repaint();
    }
    return true;
}

void TPaintTool::ShowRect(const TGPRect& Rect) const
{
    TfrmCanvas* window = GetLastWindow();
    if (!window)
        return;
    if (PaintsOnMask()) {
        if (TSelection* selection = SelectionOf(window))
            selection->CreateMaskOverlay(Rect, false);
        window->imgCanvas->Image()->Repaint();
    } else {
        window->Render(Rect, true);
    }
}

void TPaintTool::ShowWholeMask() const
{
    TfrmCanvas* window = GetLastWindow();
    if (!window)
        return;
    if (TSelection* selection = SelectionOf(window))
        selection->CreateMaskOverlay(true);
    window->imgCanvas->Image()->Repaint();
}

void TPaintTool::WalkPath(int SpacingPx)
{
    Tline line(ImgPrev, ImgStop);
    line.Draw();
    const int size = DabSize();
    bool any = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    for (int n = 1; n <= line.PixelNumber(); ++n) {
        // A counter past the distance (the size changed during the stroke) lays the
        // next dab at once rather than never.
        if (Spacing >= SpacingPx) {
            Spacing = 0;
            const TPoint point = line.getpixel(n);
            int x = point.X - size / 2;
            int y = point.Y - size / 2;
            DrawBrush(x, y, true, false);
            if (!any) {
                left = right = x;
                top = bottom = y;
                any = true;
            } else {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ++Spacing;
    }
    ComposeDabs();
    if (any)
        ShowRect({left - 1, top - 1, right - left + size + 2, bottom - top + size + 2});
}

void TPaintTool::CalculateRefreshRect()
{
    TfrmCanvas* window = GetLastWindow();
    const int zoom = window ? window->imgCanvas->Image()->GetZoom() : 100;
    OverlayDab();
    const int size = DabSize();
    const int side = int(std::lrint(size * double(zoom) / 100));
    const TPoint zoomed = GetCoordinate(ImgStop.X - size / 2, ImgStop.Y - size / 2);
    const TPoint control = GetRealCoordinate(zoomed.X, zoomed.Y);
    RefreshRect = {control.X, control.Y, side, side};
}

void TPaintTool::AddPainter()
{
    TfrmCanvas* window = Selected();
    if (!window)
        return;
    TGDIZoomImage* image = window->imgCanvas->Image();
    image->OnPaintFinished = [this](QObject*, TGPGraphics& Canvas) { PaintFinished(Canvas); };
    image->Repaint();
}

void TPaintTool::RemovePainter()
{
    TfrmCanvas* window = Selected();
    if (!window)
        return;
    TGDIZoomImage* image = window->imgCanvas->Image();
    image->OnPaintFinished = nullptr;
    image->Repaint();
}

void TPaintTool::PaintFinished(TGPGraphics& Canvas)
{
    if (IsDown || !ActiveWindow || Selected() != ActiveWindow || !ToolForm() || !IsBrushReady())
        return;
    CalculateRefreshRect();
    const TGPBitmap* dab = OverlayDab();
    if (!dab || dab->IsNull() || RefreshRect.Width <= 0)
        return;
    const TInterpolationMode mode = Canvas.GetInterpolationMode();
    Canvas.SetInterpolationMode(TInterpolationMode::InterpolationModeNearestNeighbor);
    Canvas.DrawImage(*dab, TGPRectF{float(RefreshRect.X), float(RefreshRect.Y), float(RefreshRect.Width),
                                    float(RefreshRect.Height)});
    Canvas.SetInterpolationMode(mode);
}

void TPaintTool::MovePointer()
{
    TfrmCanvas* window = ActiveWindow;
    if (!window || !IsBrushReady())
        return;
    TGDIZoomImage* image = window->imgCanvas->Image();
    image->Flush(RefreshRect);
    CalculateRefreshRect();
    image->Flush(RefreshRect);
}

} // namespace velto
