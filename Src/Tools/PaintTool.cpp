/*
 * Runs a stroke from mouse events: the press copies the target and lays one dab, a move walks the
 * new piece of path, and the release ends the stroke and refreshes the display. Subclasses supply
 * the dab, its size and its spacing, while this code decides where dabs go and what is redrawn.
 * FInStroke is set once a press has found its target, and both the path walk and Cancel depend on
 * it. With no button down, PaintFinished draws the dab at the pointer and MovePointer refreshes
 * the places it leaves and enters.
 */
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
#include <limits>
#include <map>
#include <vector>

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

// The area of the dabs of one path walk as horizontal bands, each the smallest
// rectangle that holds the parts of the dabs that fall into it: a long diagonal move
// is shown without the rest of its bounding box.
class TDabBands {
public:
    // The minimum of 16 keeps a small dab from splitting a long move into a great many thin bands.
    explicit TDabBands(int DabSize) : FHeight(std::max(DabSize, 16)) {}
    void Add(const TGPRect& Dab)
    {
        const int bottom = Dab.Y + Dab.Height;
        // A dab is cut at each band border it crosses: with FHeight 20, a dab at Y 15 of height 22
        // puts rows 15 to 19 into band 0 and rows 20 to 36 into band 1.
        for (int band = FloorDiv(Dab.Y); band * FHeight < bottom; ++band) {
            const int top = std::max(Dab.Y, band * FHeight);
            const int end = std::min(bottom, (band + 1) * FHeight);
            TGPRect& rect = FBands[band];
            // The lookup above creates an empty rectangle for a new band. It must be replaced
            // rather than joined, or the band would stretch to (0, 0).
            if (rect.IsEmpty()) {
                rect = {Dab.X, top, Dab.Width, end - top};
                continue;
            }
            const int left = std::min(rect.X, Dab.X);
            const int right = std::max(rect.X + rect.Width, Dab.X + Dab.Width);
            const int upper = std::min(rect.Y, top);
            const int lower = std::max(rect.Y + rect.Height, end);
            rect = {left, upper, right - left, lower - upper};
        }
    }
    bool IsEmpty() const { return FBands.empty(); }
    std::vector<TGPRect> Rects() const
    {
        std::vector<TGPRect> rects;
        for (const auto& [band, rect] : FBands)
            rects.push_back(rect);
        return rects;
    }
    // Needs at least one band: without one the start values would remain and the subtractions
    // would overflow. WalkPath tests IsEmpty first.
    TGPRect Bounds() const
    {
        int left = std::numeric_limits<int>::max(), top = left;
        int right = std::numeric_limits<int>::min(), bottom = right;
        for (const auto& [band, rect] : FBands) {
            left = std::min(left, rect.X);
            top = std::min(top, rect.Y);
            right = std::max(right, rect.X + rect.Width);
            bottom = std::max(bottom, rect.Y + rect.Height);
        }
        return {left, top, right - left, bottom - top};
    }

private:
    // Plain division would put row -1 into band 0 together with row 1. With FHeight 16 this gives
    // band -1 for rows -16 to -1, so bands above the image have the same height as the others.
    int FloorDiv(int Y) const { return Y >= 0 ? Y / FHeight : -((-Y + FHeight - 1) / FHeight); }

    int FHeight;
    std::map<int, TGPRect> FBands;
};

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
    // The mask has to exist before Target is asked, since in quick-mask mode Target gives null
    // without one.
    if (PaintsOnMask() && !EnsureQuickMask())
        return;
    TGPBitmap* target = Target();
    if (!target || target->IsNull())
        return;
    // Has to come before the first dab, or Cancel would bring back a target that already shows it.
    CopyOver(OrigBmp, *target);
    if (FUsesStrokeLayer)
        ClearOver(TmpBmp, target->GetWidth(), target->GetHeight());
    FInStroke = true;
    // The dab below stands on the start point, which Tline leaves out, so the count begins at 1:
    // with a spacing of 3 the next dabs fall on path points 3 and 6.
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
    // Read before the base class handles the release, so the test below sees the state in which
    // the event arrived.
    const bool pressed = IsDown;
    TTool::MouseUp(Button, Shift, X, Y);
    if (!pressed) {
        FWasCanceled = true;
        return;
    }
    FreeStroke();
    // During the stroke only the overlay rectangles around the dabs were rebuilt; the release
    // rebuilds the overlay as a whole.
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
    // MouseUp has already cleared FInStroke after a normal release, so a later Cancel leaves the
    // finished stroke alone. A target whose size no longer equals that of the copy is not
    // restored.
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
    // This class's FreeStroke clears only the flag, so the two bitmaps are emptied here to give
    // their memory back.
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
    // Null tells the caller to paint without a mask. In quick-mask mode the mask is itself the
    // target, and a mask of another size could not be matched to the frame pixel by pixel.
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
    // An existing mask keeps its contents; only a newly created one needs its overlay built here.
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

// ImgPrev is not among the points of the line, so a pixel where two moves meet is counted once.
// Spacing carries over between calls, so the distance between dabs does not depend on how the path
// was split into moves.
void TPaintTool::WalkPath(int SpacingPx)
{
    Tline line(ImgPrev, ImgStop);
    line.Draw();
    const int size = DabSize();
    TDabBands bands(size);
    for (int n = 1; n <= line.PixelNumber(); ++n) {
        // A counter past the distance (the size changed during the stroke) lays the
        // next dab at once rather than never.
        if (Spacing >= SpacingPx) {
            Spacing = 0;
            const TPoint point = line.getpixel(n);
            int x = point.X - size / 2;
            int y = point.Y - size / 2;
            DrawBrush(x, y, true, false);
            // DrawBrush may have shifted x and y, so the area is taken from the corner it handed
            // back, with one pixel more on each side: a dab of 9 at x = 20 adds 11 columns from 19
            // on.
            bands.Add({x - 1, y - 1, size + 2, size + 2});
        }
        ++Spacing;
    }
    // Stands before the test for empty bands, so it also runs on a move that laid no dab.
    ComposeDabs();
    if (bands.IsEmpty())
        return;
    TfrmCanvas* window = GetLastWindow();
    // In quick-mask mode ShowRect repaints the canvas on each call, so one call with the joined
    // bounds takes the place of one repaint per band.
    if (PaintsOnMask() || !window) {
        ShowRect(bands.Bounds());
        return;
    }
    // Every band is rendered before any is shown, so no screen pixel of one band can
    // show a pixel of another that is not rendered yet.
    const std::vector<TGPRect> rects = bands.Rects();
    for (const TGPRect& rect : rects)
        window->Render(rect, false);
    for (const TGPRect& rect : rects)
        window->imgCanvas->Image()->Flush(window->ScreenRect(rect));
}

void TPaintTool::CalculateRefreshRect()
{
    TfrmCanvas* window = GetLastWindow();
    const int zoom = window ? window->imgCanvas->Image()->GetZoom() : 100;
    OverlayDab();
    const int size = DabSize();
    // A dab of 15 at 50 percent gives 7.5 and, in the default rounding mode, a side of 8. A dab of
    // 1 at 25 percent gives 0, and PaintFinished then draws nothing.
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
    // The handler holds a bare pointer to this tool, so it has to be unset before the tool is
    // destroyed; MouseLeave and Deactivate call RemovePainter.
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
    // Worked out anew at each paint, so the overlay follows a zoom that changed since the pointer
    // last moved.
    CalculateRefreshRect();
    const TGPBitmap* dab = OverlayDab();
    if (!dab || dab->IsNull() || RefreshRect.Width <= 0)
        return;
    // Nearest neighbour keeps the pixels of an enlarged dab as hard squares. The canvas gets its
    // former mode back for whatever is drawn after this.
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
    // The old rectangle must be flushed before CalculateRefreshRect overwrites it, or the dab
    // would stay visible where the pointer was.
    image->Flush(RefreshRect);
    CalculateRefreshRect();
    image->Flush(RefreshRect);
}

} // namespace velto
