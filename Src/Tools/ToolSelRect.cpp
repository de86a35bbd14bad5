/*
 * Turns one left-button drag into a shape in the selection mask, or into a shift of the existing
 * outline. MouseDown settles which of the two through UpdateMoveMode and hooks the canvas
 * painting, MouseMove repaints, and MouseUp changes the mask and ends through Cancel, which
 * unhooks. A new shape goes from MarqueeRect through the virtual AddShape to FillShape, so a
 * subclass replaces AddShape and DrawShapePreview and keeps the drag logic. ImgStart and ImgStop
 * carry the drag in image pixels for the mask, while Start and Stop tell whether the pointer moved
 * on the canvas.
 */
#include "Tools/ToolSelRect.h"

#include "Model/GDIUtils.h"
#include "Model/Selection.h"
#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"
#include "Platform/GPGraphics.h"
#include "Platform/GPPath.h"
#include "Tools/FormToolSel.h"
#include "Tools/SelectionEditing.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WindowManager.h"

#include <algorithm>
#include <cmath>

namespace velto {

using namespace SelectionEditing;

namespace {

constexpr int MoveOutlineCursor = 11;

TfrmCanvas* Selected()
{
    return WinMngr ? WinMngr->Selected() : nullptr;
}

} // namespace

// A drag from (2, 3) to (5, 3) gives {2, 3, 4, 1} without anti-aliasing and {2, 3, 3, 0} with it.
// The zero height is left for RectangleShape to deal with. A fixed 10 x 10 at (2, 3) ends at (11,
// 12), and the added last pixel makes it 10 wide again.
TGPRect MarqueeRect(const TPoint& Start, const TPoint& Current, bool Fixed, int W, int H, bool Antialias)
{
    const TPoint from = Fixed ? Current : Start;
    const TPoint to = Fixed ? TPoint{Current.X + W - 1, Current.Y + H - 1} : Current;
    const int left = std::min(from.X, to.X);
    const int top = std::min(from.Y, to.Y);
    int right = std::max(from.X, to.X);
    int bottom = std::max(from.Y, to.Y);
    if (!Antialias) {
        ++right;
        ++bottom;
    }
    return {left, top, right - left, bottom - top};
}

// A still click in add mode arrives as 1 x 1 without anti-aliasing, shrinks to 0 x 0 and comes
// back as 1 x 1, so it selects one pixel. An anti-aliased drag along one row arrives as 3 x 0 and
// becomes 4 x 1, the same pixels an aliased drag takes.
TMarqueeShape RectangleShape(const TGPRect& Rect, bool Moved, bool Fixed, bool Antialias)
{
    int w = Rect.Width;
    int h = Rect.Height;
    if (!Moved && !Fixed) {
        w = std::max(0, w - 1);
        h = std::max(0, h - 1);
    }
    if (w == 0 || h == 0)
        return {{float(Rect.X), float(Rect.Y), float(w + 1), float(h + 1)}, false};
    return {{float(Rect.X), float(Rect.Y), float(w), float(h)}, Antialias};
}

// Unlike the rectangle, a side of 0 stays 0. Without anti-aliasing AddAliasedEllipse then adds
// nothing to the path.
TMarqueeShape EllipseShape(const TGPRect& Rect, bool Moved, bool Fixed, bool Antialias)
{
    int w = Rect.Width;
    int h = Rect.Height;
    if (!Moved && !Fixed) {
        w = std::max(0, w - 1);
        h = std::max(0, h - 1);
    }
    return {{float(Rect.X), float(Rect.Y), float(w), float(h)}, Antialias};
}

void AddAliasedEllipse(TGPGraphicsPath& Path, const TGPRectF& Rect)
{
    const double a = Rect.Width / 2.0;
    const double b = Rect.Height / 2.0;
    if (a <= 0 || b <= 0)
        return;
    // Pixel (x, y) covers x..x+1 here; its centre decides.
    const double cx = Rect.X + a;
    const double cy = Rect.Y + b;
    const int top = int(std::floor(Rect.Y));
    const int bottom = int(std::ceil(Rect.Y + Rect.Height));
    for (int y = top; y < bottom; ++y) {
        const double dy = (y + 0.5 - cy) / b;
        // Skips rows whose centre lies on or beyond the top or bottom, which also keeps the root
        // below from going negative.
        if (dy * dy >= 1)
            continue;
        const double half = a * std::sqrt(1 - dy * dy);
        // The centres strictly inside: x + 0.5 in (cx - half, cx + half).
        const int left = int(std::floor(cx - half - 0.5)) + 1;
        // Rounding up and stepping back one leaves out a centre lying exactly on the edge, as the
        // left side does. A row too narrow to hold a centre ends with right < left and adds no
        // run.
        const int right = int(std::ceil(cx + half - 0.5)) - 1;
        if (right >= left)
            Path.AddRectangle({float(left), float(y), float(right - left + 1), 1});
    }
}

TToolSelRect::TToolSelRect()
{
    FHasWidth = true;
    FHasAnchor = true;
    FHistoryType = htSelection;
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actSelRectangle");
    FCursor = 8;
    FShownCursor = FCursor;
    SetToolForm(CreateForm<TfrmToolSel>());
}

TfrmToolSel* TToolSelRect::Panel() const
{
    return static_cast<TfrmToolSel*>(ToolForm());
}

void TToolSelRect::Hook()
{
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->OnPaintFinished = [this](QObject*, TGPGraphics& Canvas) { PaintFinished(Canvas); };
}

void TToolSelRect::Unhook()
{
    if (TfrmCanvas* window = Selected()) {
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
        window->imgCanvas->Image()->Repaint();
    }
}

void TToolSelRect::UpdateMoveMode()
{
    // The outline can be dragged only in new mode; in the adding and subtracting modes a press
    // inside the selection starts another shape.
    MoveMode = CanMoveOutline(SelectionOf(GetLastWindow()), Panel()->SelectionType() == stNew, ImgStop);
    const int cursor = MoveMode ? MoveOutlineCursor : FCursor;
    TfrmCanvas* window = GetWindow();
    if (window && cursor != FShownCursor && AppContext && AppContext->CursorMngr) {
        window->imgCanvas->Image()->setCursor(AppContext->CursorMngr->GetCursor(cursor));
        FShownCursor = cursor;
    }
}

void TToolSelRect::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != Qt::LeftButton)
        return;
    // The pointer reached the press point without a move when the press came first.
    ImgStop = ControlToImage(X, Y);
    UpdateMoveMode();
    // A fixed-size marquee follows the pointer, so it has neither an anchor nor a dragged size,
    // while a moved outline has both. This needs the MoveMode just settled and comes before the
    // base class handles the press.
    FHasWidth = FHasAnchor = !(Panel()->GetFixedSelection() && !MoveMode);
    TTool::MouseDown(Button, Shift, X, Y);
    if (AppContext && AppContext->SelMngr)
        AppContext->SelMngr->DropSelection();
    if (MoveMode)
        RectToStatus();
    Hook();
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->Repaint();
}

void TToolSelRect::MouseMove(TShiftState Shift, int X, int Y)
{
    const bool dragging = IsDown && LastMouseButton == Qt::LeftButton;
    FSurpressCoordinateNotification = MoveMode && dragging;
    TTool::MouseMove(Shift, X, Y);
    FSurpressCoordinateNotification = false;
    // While the button is held the mode from the press stays, even when the pointer leaves the old
    // selection.
    if (!IsDown)
        UpdateMoveMode();
    FHasWidth = FHasAnchor = !(Panel()->GetFixedSelection() && !MoveMode);
    TfrmCanvas* window = Selected();
    if (!dragging || !window)
        return;
    // In move mode the stored outline is off during the repaint, as PaintFinished draws the
    // shifted one in its place.
    const bool drawn = window->GetDrawSelection();
    if (MoveMode) {
        window->SetDrawSelection(false);
        RectToStatus();
    }
    window->imgCanvas->Image()->Repaint();
    window->SetDrawSelection(drawn);
}

void TToolSelRect::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != Qt::LeftButton || !IsDown) {
        FWasCanceled = true;
        return;
    }
    TTool::MouseUp(Button, Shift, X, Y);
    // An earlier click may have left this at htNone, so it is set again for each release.
    FHistoryType = htSelection;
    TfrmCanvas* window = GetLastWindow();
    TSelection* selection = SelectionOf(window);
    if (!selection || !GetImage()) {
        FWasCanceled = true;
        Cancel();
        return;
    }
    // Taken before the mask changes; it decides below whether a subtraction had anything to work
    // on.
    const bool hadSelection = HasVisibleSelection(selection);
    const TfrmToolSel& panel = *Panel();
    if (MoveMode) {
        if (PressMoved())
            selection->ShiftMask(ImgStop.X - ImgStart.X, ImgStop.Y - ImgStart.Y);
        else
            FWasCanceled = true;
    } else if (PressMoved() || panel.SelectionType() != stNew || panel.GetFixedSelection()) {
        // Still clicks come here too when adding, subtracting or using a fixed size.
        // RectangleShape or EllipseShape then corrects their size.
        const TGPRect rect = MarqueeRect(ImgStart, ImgStop, panel.GetFixedSelection(), panel.GetWidth(),
                                         panel.GetHeight(), panel.GetAntialiased());
        AddShape(rect.X, rect.Y, rect.Width, rect.Height);
    } else {
        // A plain click in new mode clears the selection, and the history type goes to htNone for
        // this release.
        selection->Deselect();
        FHistoryType = htNone;
    }
    // The outline is rebuilt before Cancel, because the repaint in Unhook has to show the new one.
    RebuildOutline(*window);
    Cancel();
    if (!MoveMode && !hadSelection && panel.SelectionType() == stSubtract) {
        ShowNoSelection();
        FWasCanceled = true;
    }
}

void TToolSelRect::Cancel()
{
    TTool::Cancel();
    Unhook();
}

void TToolSelRect::Deactivate()
{
    // The callback captures this tool and is dropped here without the repaint of Unhook.
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
    Panel()->FormDestroy();
    TTool::Deactivate();
}

void TToolSelRect::FillShape(const TMarqueeShape& Shape, bool Ellipse)
{
    TfrmCanvas* window = GetLastWindow();
    TSelection* selection = SelectionOf(window);
    const TGPBitmap* frame = GetImage();
    if (!selection || !frame)
        return;
    // The runs of an aliased ellipse lie on separate rows and never overlap, so alternate filling
    // leaves no holes between them.
    TGPGraphicsPath path(TFillMode::FillModeAlternate);
    if (Ellipse && !Shape.Antialias)
        AddAliasedEllipse(path, Shape.Rect);
    else if (Ellipse)
        path.AddEllipse(Shape.Rect);
    else
        path.AddRectangle(Shape.Rect);
    // The shape's own anti-aliasing flag is used rather than the panel's, since RectangleShape
    // turns it off for a one-pixel side.
    selection->EditMask(path, Panel()->SelectionType(), Shape.Antialias, frame->GetWidth(), frame->GetHeight());
}

void TToolSelRect::AddShape(int X, int Y, int W, int H)
{
    const TfrmToolSel& panel = *Panel();
    FillShape(RectangleShape({X, Y, W, H}, PressMoved(), panel.GetFixedSelection(), panel.GetAntialiased()), false);
}

bool TToolSelRect::PreviewCorners(TPoint& From, TPoint& To) const
{
    const TfrmCanvas* window = GetLastWindow();
    if (!window)
        return false;
    const TfrmToolSel& panel = *Panel();
    TPoint a = ImgStart;
    TPoint b = ImgStop;
    if (panel.GetFixedSelection()) {
        a = ImgStop;
        // The far pixel is W - 1 and H - 1 away, as in MarqueeRect, so the band matches the
        // rectangle applied on release.
        b = {ImgStop.X + panel.GetWidth() - 1, ImgStop.Y + panel.GetHeight() - 1};
    }
    const TPoint za = GetCoordinate(a.X, a.Y);
    const TPoint zb = GetCoordinate(b.X, b.Y);
    const TPoint ca = GetRealCoordinate(za.X, za.Y);
    const TPoint cb = GetRealCoordinate(zb.X, zb.Y);
    const int z = std::max(1, window->imgCanvas->Image()->GetZoom() / 100);
    // A drag up or to the left gives reversed corners, so they are ordered here. The zoomed pixel
    // added below takes the last pixel in whole: 4 canvas points at zoom 400.
    From = {std::min(ca.X, cb.X), std::min(ca.Y, cb.Y)};
    To = {std::max(ca.X, cb.X) + z, std::max(ca.Y, cb.Y) + z};
    return true;
}

void TToolSelRect::DrawShapePreview(TGPGraphics& Canvas)
{
    // A fixed size is shown from the press on, while a free one needs a movement first.
    if (!Panel()->GetFixedSelection() && !PressMoved())
        return;
    TPoint from, to;
    if (PreviewCorners(from, to))
        GDI::XorRect(Canvas.Target(), from.X, from.Y, to.X, to.Y);
}

void TToolSelRect::PaintFinished(TGPGraphics& Canvas)
{
    if (!IsDown)
        return;
    TfrmCanvas* window = Selected();
    if (MoveMode) {
        if (window)
            DrawMovedOutline(Canvas, *window, {ImgStop.X - ImgStart.X, ImgStop.Y - ImgStart.Y});
        return;
    }
    DrawShapePreview(Canvas);
}

void TToolSelRect::RectToStatus()
{
    const TSelection* selection = SelectionOf(GetLastWindow());
    if (!selection)
        return;
    // The drag distance is passed separately because the mask stays where it is until MouseUp
    // shifts it.
    PublishStatus(
        StatusRect(selection->FBRect, selection->FSelOffset, {ImgStop.X - ImgStart.X, ImgStop.Y - ImgStart.Y}));
}

} // namespace velto
