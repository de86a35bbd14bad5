/*
 * Moves, resizes, aligns, flips and turns the pixels of the selected window's selection.
 * PrepareSelection makes the selection float and raises AddToHist; a gesture or command then
 * changes the pending offset FSelOffset or the rectangle FSelRect. UpdateMask closes a change: it
 * redraws the mask from the kept original, folds the offset into FRect and clears it. FRect is the
 * tool's own copy of the rectangle and has to be written back to FSelRect afterwards. A paint hook
 * on the selected window's image draws the outline and handles, and an application-wide event
 * filter turns Shift+arrow into one-pixel moves.
 */
#include "Tools/ToolMovePix.h"

#include "Model/DataType.h"
#include "Model/GDIUtils.h"
#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Tools/FormToolMovePix.h"
#include "Tools/SelectionEditing.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/InProcessDrag.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/WindowManager.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velto {

using namespace SelectionEditing;

namespace {

constexpr uint32_t DeletedColor = 0x00FFFFFFu;
// UpdateMask fills the whole mask with this value before drawing the selected part, so whatever
// the drawn rectangle does not cover ends up unselected.
constexpr uint32_t Unselected = 0xFF000000u;
// With 5, a handle reaches five pixels to each side of its centre, which makes a square of 11 by
// 11.
constexpr uint8_t HandleRadius = 5;

// Null while there is no window manager or no selected window, so callers have to check before
// they use the result.
TfrmCanvas* Selected()
{
    return WinMngr ? WinMngr->Selected() : nullptr;
}

void NotifyImageChanged()
{
    if (SubjectMngr)
        SubjectMngr->FImageChanged->Notify();
}

bool IsCorner(TDragDirection Handle)
{
    return Handle == ddNW || Handle == ddNE || Handle == ddSW || Handle == ddSE;
}

// Keys typed into a text box belong to it: Shift+arrow selects text there.
bool IsTextInput(const QWidget* Widget)
{
    // With no focus widget there is no text to protect, and the key may move the selection.
    if (!Widget)
        return false;
    if (qobject_cast<const QLineEdit*>(Widget) || qobject_cast<const QAbstractSpinBox*>(Widget) ||
        qobject_cast<const QTextEdit*>(Widget) || qobject_cast<const QPlainTextEdit*>(Widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(Widget);
    // A combo box with a fixed list has no text to select, so Shift+arrow still moves the
    // selection while it has the focus.
    return combo && combo->isEditable();
}

} // namespace

// The hit area is a square, borders included: with radius 5 a click 5 pixels off on both axes
// still hits, one 6 pixels off on either axis misses.
bool TDragPoint::Contains(const TPoint& P) const
{
    return std::abs(P.X - pt.X) <= FRadius && std::abs(P.Y - pt.Y) <= FRadius;
}

// Works from the rectangle at the press and the whole drag since then, so rounding does not add up
// over many mouse moves. The edge opposite the handle stays where it is and no dragged side gets
// shorter than 1. For Old {10, 10, 100, 50}, dragging ddNW by 120 to the right gives X = min(130,
// 109) = 109 and Width = 110 - 109 = 1.
TGPRect ResizeRect(TDragDirection Handle, const TGPRect& Old, const TGPRect& Current, const TPoint& Drag, bool Shift)
{
    const int l = Old.X, t = Old.Y, w = Old.Width, h = Old.Height;
    int dx = Drag.X;
    int dy = Drag.Y;
    if (Shift && IsCorner(Handle)) {
        // With Shift a corner follows the horizontal drag alone and the height is derived from it.
        // At 100 by 50 the ratio is 2, so dx = 20 gives dy = 10 and a result of 120 by 60 for
        // ddSE. A zero side takes ratio 1, which avoids a division by zero.
        const double ratio = w == 0 || h == 0 ? 1.0 : double(w) / double(h);
        dy = int(std::nearbyint(dx / ratio));
        // On these two corners the sides grow in opposite directions: moving ddNE right by 20 must
        // move the top edge up by 10, so dy becomes -10.
        if (Handle == ddNE || Handle == ddSW)
            dy = -dy;
    }
    // Starting from Current leaves the fields a handle does not move as they are; ddN, for
    // instance, changes just Y and Height.
    TGPRect r = Current;
    switch (Handle) {
    case ddNW:
        r.X = std::min(l + dx, l + w - 1);
        r.Y = std::min(t + dy, t + h - 1);
        r.Width = l + w - r.X;
        r.Height = t + h - r.Y;
        break;
    case ddN:
        r.Y = std::min(t + dy, t + h - 1);
        r.Height = t + h - r.Y;
        break;
    case ddNE:
        r.Y = std::min(t + dy, t + h - 1);
        r.Width = std::max(w + dx, 1);
        r.Height = t + h - r.Y;
        break;
    case ddSW:
        r.X = std::min(l + dx, l + w - 1);
        r.Height = std::max(h + dy, 1);
        r.Width = l + w - r.X;
        break;
    case ddS:
        r.Height = std::max(h + Drag.Y, 1);
        break;
    case ddSE:
        r.Width = std::max(w + dx, 1);
        r.Height = std::max(h + dy, 1);
        break;
    case ddW:
        r.X = std::min(l + Drag.X, l + w - 1);
        r.Width = l + w - r.X;
        break;
    case ddE:
        r.Width = std::max(w + Drag.X, 1);
        break;
    case ddNone:
        break;
    }
    return r;
}

// The order is a contract: NW, N, NE, SW, S, SE, W, E. MouseDown casts an index into this array to
// TDragDirection and SetCursor indexes Points by direction, so reordering one without the other
// would make handles drag the wrong edge.
std::array<TPoint, 8> HandlePositions(const TPoint& LeftTop, const TPoint& RightBottom)
{
    const int l = LeftTop.X, t = LeftTop.Y, r = RightBottom.X, b = RightBottom.Y;
    const int midX = l + (r - l) / 2;
    const int midY = t + (b - t) / 2;
    return {TPoint{l, t},    TPoint{midX, t}, TPoint{r, t},    TPoint{l, b},
            TPoint{midX, b}, TPoint{r, b},    TPoint{l, midY}, TPoint{r, midY}};
}

// Changes the position and keeps the size. Centring a height of 30 in 100 gives Y = 35; a
// rectangle larger than the image gets a negative position, such as -15 for a height of 130, and
// sticks out equally on both sides.
TGPRect AlignRect(const TGPRect& Rect, TSelectionAlignment Alignment, int Width, int Height)
{
    TGPRect r = Rect;
    switch (Alignment) {
    case saLeft:
        r.X = 0;
        break;
    case saRight:
        r.X = Width - r.Width;
        break;
    case saTop:
        r.Y = 0;
        break;
    case saBottom:
        r.Y = Height - r.Height;
        break;
    case saCenterVert:
        r.Y = (Height - r.Height) / 2;
        break;
    case saCenterHoriz:
        r.X = (Width - r.Width) / 2;
        break;
    case saCenter:
        r.X = (Width - r.Width) / 2;
        r.Y = (Height - r.Height) / 2;
        break;
    }
    return r;
}

// Swaps the sides around the same centre: {10, 10, 100, 50} becomes {35, -15, 50, 100}. The same
// halves are added and subtracted on the way back, so a second turn gives exactly {10, 10, 100,
// 50} again and repeated turns do not drift.
TGPRect TurnRect(const TGPRect& Rect)
{
    return {Rect.X + Rect.Width / 2 - Rect.Height / 2, Rect.Y + Rect.Height / 2 - Rect.Width / 2, Rect.Height,
            Rect.Width};
}

// Opposite handles stretch along the same line and share a cursor; away from the handles the
// tool's own cursor is returned.
int HandleCursor(TDragDirection Handle, int ToolCursor)
{
    switch (Handle) {
    case ddNW:
    case ddSE:
        return -8;
    case ddN:
    case ddS:
        return -7;
    case ddNE:
    case ddSW:
        return -6;
    case ddW:
    case ddE:
        return -9;
    case ddNone:
        break;
    }
    return ToolCursor;
}

TToolMovePix::TToolMovePix()
{
    FHasWidth = true;
    FHasAnchor = true;
    FCanBeCanceled = false;
    FCheckShift = false;
    FChangesImage = true;
    FAllowDrop = false;
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actMove");
    FCursor = 12;
    // SetCursor compares with this value and touches the widget only on a difference, so it has to
    // start as the tool's normal cursor.
    FShownCursor = FCursor;
    for (TDragPoint& point : Points)
        point.SetRadius(HandleRadius);
    auto* panel = CreateForm<TfrmToolMovePix>();
    panel->FOnWindowSelect = [this] { WindowSelected(); };
    panel->FOnAlign = [this](TSelectionAlignment Alignment) { Align(Alignment); };
    SetToolForm(panel);
    if (qApp) {
        // A filter on the application sees the events of every widget, which is why eventFilter
        // has to narrow them down itself.
        qApp->installEventFilter(this);
        FFilterInstalled = true;
    }
    // Comes last because it hooks the painting of the window that is already selected and takes
    // FRect from its selection, which needs the finished tool.
    WindowSelected();
}

// Deactivate clears the flag when it takes the filter out, so this removal acts just for a tool
// destroyed without having been deactivated.
TToolMovePix::~TToolMovePix()
{
    if (FFilterInstalled && qApp)
        qApp->removeEventFilter(this);
}

// The cast relies on the constructor having set a TfrmToolMovePix as the tool form.
TfrmToolMovePix* TToolMovePix::Panel() const
{
    return static_cast<TfrmToolMovePix*>(ToolForm());
}

TSelection* TToolMovePix::Selection() const
{
    return SelectionOf(GetLastWindow());
}

// In quick-mask mode the mask is being painted by the user, so the handles stay hidden; the
// const_cast is there because SelectionOf takes a non-const window.
bool TToolMovePix::ShowsHandles() const
{
    const TfrmCanvas* window = Selected();
    const TSelection* selection = SelectionOf(const_cast<TfrmCanvas*>(window));
    return window && selection && selection->HasMask() && !window->GetQuickMaskMode();
}

void TToolMovePix::Deactivate()
{
    if (FFilterInstalled && qApp) {
        qApp->removeEventFilter(this);
        FFilterInstalled = false;
    }
    // The hook captures this tool, and a replaced tool is released later, so a paint after that
    // would call into a destroyed object if the hook stayed.
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
    Panel()->FormDestroy();
    TTool::Deactivate();
}

// Moves the paint hook to the newly selected window and reloads FRect from it. Without a selected
// window the hooks are still cleared, but FRect keeps its last value.
void TToolMovePix::WindowSelected()
{
    TfrmCanvas* selected = Selected();
    if (WinMngr)
        for (int i = 0; i < WinMngr->GetCount(); ++i) {
            TfrmCanvas* window = WinMngr->GetWindow(i);
            if (window && window != selected && window->imgCanvas->Image()->OnPaintFinished) {
                window->imgCanvas->Image()->OnPaintFinished = nullptr;
                // Repainting without the hook wipes the handles and frame from the window that
                // lost the selection.
                window->imgCanvas->Image()->Repaint();
            }
        }
    if (!selected)
        return;
    selected->imgCanvas->Image()->OnPaintFinished = [this](QObject*, TGPGraphics& Canvas) { PaintFinished(Canvas); };
    // A floating selection has its own rectangle, which may have been resized; before that, the
    // bounds of the mask are the rectangle.
    if (const TSelection* selection = SelectionOf(selected))
        FRect = selection->HasSelection() ? selection->FSelRect : selection->FBRect;
    selected->imgCanvas->Image()->Repaint();
}

// Makes sure there is a floating selection to work on, and is called first by gestures and
// commands alike. An already floating selection is left as it is, so a later move continues with
// the same pixels instead of taking new ones from the image.
void TToolMovePix::PrepareSelection(bool Alt)
{
    TfrmCanvas* window = Selected();
    TSelection* selection = SelectionOf(window);
    if (!selection || !window->GetImage()->Selected())
        return;
    const bool floating = selection->HasSelection();
    if (!floating) {
        // With nothing selected the tool works on the whole image, and an empty quick mask counts
        // as nothing selected.
        if (!selection->HasMask() || (window->GetQuickMaskMode() && selection->FBRect.Width == 0)) {
            if (SelMngr)
                SelMngr->SelectAll();
            WindowSelected();
        }
        selection->GetSelection(window->GetImage()->Selected()->FBitmap, !Alt, DeletedColor);
        if (DataTypeMngr)
            DataTypeMngr->ProcessWindowImage(*window);
        FRect = selection->FBRect;
        // Raised only when pixels are newly taken, so the lift and the first change share one
        // history entry; further changes to the same floating selection just notify.
        AddToHist = true;
    }
    // The mask is kept as it was at the lift. Since UpdateMask scales from this copy each time,
    // shrinking and enlarging again does not wear the mask down.
    if (selection->HasMask() && (selection->getOrigMask().IsNull() || !floating))
        selection->StoreOrigMask();
}

// Redraws the mask for the current place of the selection and settles the pending offset. FSelRect
// itself is not changed: with FSelRect.X and FRect.X at 10 and an offset of 5, the mask is drawn
// at 15, FRect.X becomes 15 and the offset 0, while FSelRect.X stays 10. Callers must then copy
// FRect to FSelRect, or the pixels would fall back to 10.
void TToolMovePix::UpdateMask()
{
    TfrmCanvas* window = Selected();
    TSelection* selection = SelectionOf(window);
    if (!selection || !selection->HasMask())
        return;
    selection->FMask.Fill(Unselected);
    const TGPBitmap& kept = selection->getOrigMask();
    const TGPRect place{selection->FSelRect.X + selection->FSelOffset.X,
                        selection->FSelRect.Y + selection->FSelOffset.Y, selection->FSelRect.Width,
                        selection->FSelRect.Height};
    if (!kept.IsNull() && !place.IsEmpty()) {
        TGPGraphics graphics(selection->FMask);
        // Source copy replaces the fill with the kept mask's values, where blending would mix the
        // two in partly selected pixels.
        graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
        graphics.SetInterpolationMode(TInterpolationMode(GlobalSetting().GetInterpolationMode()));
        graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
        graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
        graphics.DrawImage(kept, TGPRectF{float(place.X), float(place.Y), float(place.Width), float(place.Height)});
    }
    FRect.X += selection->FSelOffset.X;
    FRect.Y += selection->FSelOffset.Y;
    selection->FSelOffset = {0, 0};
    RebuildOutline(*window);
}

void TToolMovePix::AddToHistIfNeeded()
{
    if (!AddToHist)
        return;
    // Cleared before the notification, so an observer that leads back here adds no second entry.
    AddToHist = false;
    NotifyImageChanged();
    if (HistoryMngr)
        HistoryMngr->AddToHistory(QStringLiteral("frmTools"), QStringLiteral("actMove"), htImage);
}

// Reports the first and last pixel covered, hence the -1: X = 10 with a width of 100 shows 10 to
// 109. The pending offset is added because FRect does not contain it until UpdateMask runs.
void TToolMovePix::RectToStatus()
{
    const TSelection* selection = Selection();
    if (!selection || !SubjectMngr)
        return;
    const TPoint offset = selection->FSelOffset;
    TCoordinateChangedSubject& coordinates = *SubjectMngr->FCoordinateChanged;
    coordinates.SetStart({FRect.X + offset.X, FRect.Y + offset.Y});
    coordinates.SetStop({FRect.X + FRect.Width - 1 + offset.X, FRect.Y + FRect.Height - 1 + offset.Y});
    coordinates.Notify();
}

void TToolMovePix::RefreshPointsPos()
{
    const TSelection* selection = Selection();
    if (!selection)
        return;
    const TPoint offset = selection->FSelOffset;
    const TPoint lt = GetCoordinate(FRect.X + offset.X, FRect.Y + offset.Y);
    // Uses the full width and height, without the -1 of the status display, so the far handles sit
    // on the outer edge of the last pixel.
    const TPoint rb = GetCoordinate(FRect.X + FRect.Width + offset.X, FRect.Y + FRect.Height + offset.Y);
    const std::array<TPoint, 8> points = HandlePositions(GetRealCoordinate(lt.X, lt.Y), GetRealCoordinate(rb.X, rb.Y));
    for (size_t i = 0; i < points.size(); ++i)
        Points[i].pt = points[i];
}

void TToolMovePix::SetCursor(const TPoint& Point)
{
    TDragDirection handle = ddNone;
    if (ShowsHandles()) {
        // The stored points are in control coordinates and go stale when the selection or the view
        // changes, so they are worked out anew before each test.
        RefreshPointsPos();
        // Tested in this order: the diagonals first.
        for (const TDragDirection candidate : {ddNW, ddSE, ddN, ddS, ddNE, ddSW, ddW, ddE})
            if (Points[size_t(candidate)].Contains(Point)) {
                handle = candidate;
                break;
            }
    }
    const int cursor = HandleCursor(handle, FCursor);
    TfrmCanvas* window = GetWindow();
    if (window && cursor != FShownCursor && AppContext && AppContext->CursorMngr) {
        window->imgCanvas->Image()->setCursor(AppContext->CursorMngr->GetCursor(cursor));
        FShownCursor = cursor;
    }
}

void TToolMovePix::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != Qt::LeftButton)
        return;
    TTool::MouseDown(Button, Shift, X, Y);
    TfrmCanvas* window = Selected();
    TSelection* selection = SelectionOf(window);
    if (!selection)
        return;
    // The selection may have changed since the last gesture, so the rectangle is read again before
    // the handles are tested.
    FRect = selection->HasSelection() ? selection->FSelRect : selection->FBRect;
    // Off for the length of the drag; EndGesture turns it on again.
    window->SetDrawSelection(false);
    // ddNone means the whole selection is moved; a hit below turns the gesture into a resize.
    DraggedPoint = ddNone;
    if (selection->HasMask() && !window->GetQuickMaskMode()) {
        RefreshPointsPos();
        for (size_t i = 0; i < Points.size(); ++i)
            if (Points[i].Contains({X, Y})) {
                DraggedPoint = TDragDirection(i);
                // Stays fixed during the gesture, as ResizeRect applies the whole drag to it.
                OldRect = FRect;
                break;
            }
    }
    PrepareSelection(Shift.testFlag(TShiftFlag::ssAlt));
    // Read after PrepareSelection, since a lift may set up the selection anew; MouseMove adds the
    // drag to this start.
    StartPos = selection->FSelOffset;
}

// Hands the move over to a drag between windows once the pointer leaves the visible canvas.
// Returns true only when the drag has begun; it is refused while windows are maximized, when the
// setting forbids it, or when another such drag is running.
bool TToolMovePix::StartDragOut(int X, int Y)
{
    TfrmCanvas* window = Selected();
    if (!window || !GlobalSetting().AllowDragAndDrop || (WinMngr && WinMngr->GetMaximized()) ||
        TInProcessDrag::Active())
        return false;
    const QPoint global = window->imgCanvas->Image()->mapToGlobal(QPoint(X, Y));
    // The canvas viewport is measured rather than the image, which can be larger than the part in
    // view.
    const QRect area(window->imgCanvas->mapToGlobal(QPoint(0, 0)), window->imgCanvas->size());
    if (area.contains(global))
        return false;
    // The source window may be closed before the drag ends, so the callback holds a guarded
    // pointer and does nothing when it is gone.
    QPointer<TfrmCanvas> source(window);
    if (!TInProcessDrag::Begin(window->imgCanvas, [source](QWidget*, bool Dropped) {
            if (source)
                source->CanvasEndDrag(!Dropped);
        }))
        return false;
    TInProcessDrag::Move(global);
    return true;
}

void TToolMovePix::MouseMove(TShiftState Shift, int X, int Y)
{
    TfrmCanvas* window = Selected();
    // After a drag out has begun the mouse events still arrive here, and they steer the drag
    // instead of the selection.
    if (window && TInProcessDrag::Active() && TInProcessDrag::Source() == window->imgCanvas) {
        TInProcessDrag::Move(window->imgCanvas->Image()->mapToGlobal(QPoint(X, Y)));
        return;
    }
    const bool left = IsDown && LastMouseButton == Qt::LeftButton;
    // While the left button drags, RectToStatus reports the rectangle; without this the base class
    // would also report the pointer position and the two would alternate.
    FSurpressCoordinateNotification = left;
    TTool::MouseMove(Shift, X, Y);
    FSurpressCoordinateNotification = false;
    if (!IsDown)
        SetCursor({X, Y});
    TSelection* selection = SelectionOf(window);
    if (!left || !selection || !selection->HasSelection())
        return;
    if (DraggedPoint == ddNone) {
        // Counted from the press, not from the last move: StartPos.X = 3, ImgStart.X = 10 and
        // ImgStop.X = 25 give 18.
        const TPoint offset{StartPos.X + ImgStop.X - ImgStart.X, StartPos.Y + ImgStop.Y - ImgStart.Y};
        const bool changed = !(offset == selection->FSelOffset);
        selection->SetSelOffset(offset);
        // The gesture ends here; the drag carries the pixels on until the button comes up.
        if (StartDragOut(X, Y)) {
            EndGesture(Qt::LeftButton, Shift, X, Y);
            return;
        }
        RectToStatus();
        // When zoomed in, several mouse moves fall on the same image pixel, and those need no
        // rendering.
        if (changed)
            window->Render(true);
        return;
    }
    const TPoint p = ControlToImage(X, Y);
    FRect = ResizeRect(DraggedPoint, OldRect, FRect, {p.X - ImgStart.X, p.Y - ImgStart.Y},
                       Shift.testFlag(TShiftFlag::ssShift));
    RectToStatus();
    const bool changed = !(FRect == selection->FSelRect);
    // The new rectangle is stored at once, so rendering scales the floating pixels while the
    // handle is still being dragged.
    selection->FSelRect = FRect;
    if (changed)
        window->Render(true);
}

void TToolMovePix::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == Qt::MiddleButton)
        return;
    TfrmCanvas* window = Selected();
    // The gesture itself was ended in MouseMove when the drag began, so the release just drops the
    // pixels and must not run EndGesture again.
    if (window && TInProcessDrag::Active() && TInProcessDrag::Source() == window->imgCanvas) {
        FWasCanceled = true;
        TInProcessDrag::Drop(window->imgCanvas->Image()->mapToGlobal(QPoint(X, Y)));
        return;
    }
    EndGesture(Button, Shift, X, Y);
}

// Ends a move or resize, either on the button's release or from MouseMove when the pixels are
// dragged out of the window. The right button drops the selection instead.
void TToolMovePix::EndGesture(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseUp(Button, Shift, X, Y);
    TfrmCanvas* window = Selected();
    TSelection* selection = SelectionOf(window);
    if (!selection) {
        FWasCanceled = true;
        return;
    }
    window->SetDrawSelection(true);
    if (Button == Qt::RightButton) {
        FWasCanceled = true;
        // The drop brings a fresh move tool in place of this one: nothing of it is
        // touched afterwards.
        if (SelMngr && selection->HasSelection()) {
            SelMngr->DropSelection();
            return;
        }
        window->imgCanvas->Image()->Repaint();
        return;
    }
    UpdateMask();
    // Has to follow UpdateMask, which puts the offset into FRect. Copied earlier, FSelRect would
    // keep the old place while the offset is already zero, and the pixels would jump back.
    selection->FSelRect = FRect;
    DraggedPoint = ddNone;
    window->Render(false);
    // AddToHistIfNeeded notifies by itself when an entry is due, so this keeps it to one
    // notification for each change.
    if (!AddToHist)
        NotifyImageChanged();
    window->imgCanvas->Image()->Repaint();
    AddToHistIfNeeded();
}

void TToolMovePix::Cancel()
{
    TTool::Cancel();
    TfrmCanvas* window = Selected();
    if (!DragCanceled || !window)
        return;
    // The pending offset is settled as at the end of a gesture, so the mask, FRect and FSelRect
    // agree again before the region is rebuilt for the current zoom.
    UpdateMask();
    if (TSelection* selection = SelectionOf(window)) {
        selection->FSelRect = FRect;
        if (const TVTImage* frame = window->GetImage()->Selected())
            selection->CreateMaskRegion(frame->FZoom, true);
    }
    window->Render(true);
}

// Shared ending of Align, RotateFlip and Rotate. The caller must already have found a window and a
// selection, and must take care of FSelRect itself, since just FRect receives the offset here.
void TToolMovePix::FinishTransform()
{
    TfrmCanvas* window = Selected();
    UpdateMask();
    window->Render(false);
    if (!AddToHist)
        NotifyImageChanged();
    window->imgCanvas->Image()->Repaint();
    AddToHistIfNeeded();
}

void TToolMovePix::MoveOnePixel(TMoveDirection Direction)
{
    TfrmCanvas* window = Selected();
    TSelection* selection = SelectionOf(window);
    if (!selection || !window->GetImage()->Selected())
        return;
    window->FocusImage();
    // Shift is held for the arrow keys, so Alt is asked from the keyboard state; the first step
    // may lift the pixels just as a mouse press does.
    PrepareSelection(TKeyUtilities::IsAltDown());
    TPoint offset = selection->FSelOffset;
    switch (Direction) {
    case mdLeft:
        --offset.X;
        break;
    case mdRight:
        ++offset.X;
        break;
    case mdUp:
        --offset.Y;
        break;
    case mdDown:
        ++offset.Y;
        break;
    }
    selection->SetSelOffset(offset);
    // Settles the step at once: from X = 10, mdRight makes the offset 1, then FRect.X and
    // FSelRect.X become 11 and the offset is 0 again for the next key.
    UpdateMask();
    selection->FSelRect = FRect;
    window->Render(false);
    if (!AddToHist)
        NotifyImageChanged();
    window->imgCanvas->Image()->Repaint();
    if (SubjectMngr) {
        SubjectMngr->FCoordinateChanged->SetStop({FRect.X, FRect.Y});
        SubjectMngr->FCoordinateChanged->Notify();
    }
    AddToHistIfNeeded();
}

void TToolMovePix::Align(TSelectionAlignment Alignment)
{
    TfrmCanvas* window = Selected();
    TSelection* selection = SelectionOf(window);
    const TVTImage* frame = window && window->GetImage() ? window->GetImage()->Selected() : nullptr;
    if (!selection || !frame)
        return;
    PrepareSelection(TKeyUtilities::IsAltDown());
    if (!selection->HasSelection())
        return;
    const TGPRect size = selection->FSelRect;
    FRect = AlignRect(FRect, Alignment, frame->GetWidth(), frame->GetHeight());
    // Takes the aligned position but keeps the floating selection's own size.
    selection->FSelRect = {FRect.X, FRect.Y, size.Width, size.Height};
    FinishTransform();
}

// Turns is true for quarter turns, where width and height change places; flips and the half turn
// fit the same rectangle.
void TToolMovePix::RotateFlip(TRotateFlipType Type, bool Turns)
{
    TSelection* selection = SelectionOf(Selected());
    if (!selection)
        return;
    PrepareSelection(TKeyUtilities::IsAltDown());
    if (!selection->HasSelection())
        return;
    selection->FSel.RotateFlip(Type);
    // Must happen before FinishTransform, because UpdateMask draws the mask into FSelRect and
    // would squeeze a turned mask into the old shape.
    if (Turns)
        selection->FSelRect = TurnRect(selection->FSelRect);
    // The kept mask gets the same turn as the pixels, otherwise the next UpdateMask would bring
    // back the unturned outline.
    selection->FOrigMask.RotateFlip(Type);
    if (!Turns) {
        FinishTransform();
        return;
    }
    FRect = TurnRect(FRect);
    FinishTransform();
    selection->FSelRect = FRect;
}

void TToolMovePix::FlipHorizontal()
{
    RotateFlip(TRotateFlipType::RotateNoneFlipX, false);
}

void TToolMovePix::FlipVertical()
{
    // A half turn followed by a left-right mirror is the same as a top-bottom mirror.
    RotateFlip(TRotateFlipType::Rotate180FlipX, false);
}

void TToolMovePix::Rotate180()
{
    RotateFlip(TRotateFlipType::Rotate180FlipNone, false);
}

void TToolMovePix::RotateLeft()
{
    // The rotation counts clockwise, so 270 degrees is a quarter turn to the left.
    RotateFlip(TRotateFlipType::Rotate270FlipNone, true);
}

void TToolMovePix::RotateRight()
{
    RotateFlip(TRotateFlipType::Rotate90FlipNone, true);
}

void TToolMovePix::Rotate(int Angle, bool Left)
{
    TSelection* selection = SelectionOf(Selected());
    if (!selection)
        return;
    PrepareSelection(TKeyUtilities::IsAltDown());
    if (!selection->HasSelection())
        return;
    const TGPRect before = selection->FSelRect;
    selection->Rotate(Angle, selection->FSel.GetWidth() / 2, selection->FSel.GetHeight() / 2, Left);
    // Read after the rotation, as a turned bitmap may need a larger box.
    const int w = selection->FSel.GetWidth();
    const int h = selection->FSel.GetHeight();
    // Keeps the centre: {10, 10, 100, 50} turned into a bitmap of 120 by 90 lands at X = 10 + 50 -
    // 60 = 0 and Y = 10 + 25 - 45 = -10.
    FRect = {before.X + before.Width / 2 - w / 2, before.Y + before.Height / 2 - h / 2, w, h};
    selection->FSelRect = FRect;
    FinishTransform();
    // Written a second time because FinishTransform may have added a pending offset to FRect.
    selection->FSelRect = FRect;
}

void TToolMovePix::FitToScreen()
{
    TfrmCanvas* window = Selected();
    TSelection* selection = SelectionOf(window);
    const TVTImage* frame = window && window->GetImage() ? window->GetImage()->Selected() : nullptr;
    // Nothing is lifted here, unlike in Align: without a floating selection the command does
    // nothing.
    if (!selection || !frame || !selection->HasSelection())
        return;
    selection->ResizeSelRect(frame->GetWidth(), frame->GetHeight(), true);
    UpdateMask();
    FRect = selection->FSelRect;
    window->Render(true);
}

void TToolMovePix::OriginalSize()
{
    TfrmCanvas* window = Selected();
    TSelection* selection = SelectionOf(window);
    if (!selection || !selection->HasSelection() || selection->getOrigMask().IsNull())
        return;
    // The kept mask still has the size from before any resizing, and quarter turns are applied to
    // it too, so its width and height are the ones to return to.
    selection->ResizeSelRect(selection->getOrigMask().GetWidth(), selection->getOrigMask().GetHeight(), false);
    UpdateMask();
    FRect = selection->FSelRect;
    window->Render(true);
}

void TToolMovePix::PaintFinished(TGPGraphics& Canvas)
{
    TfrmCanvas* window = Selected();
    const TSelection* selection = SelectionOf(window);
    if (!window || !selection)
        return;
    if (IsDown && AppContext && AppContext->Ants) {
        // A move shows the distance dragged in this gesture; a resize shows just the offset
        // pending on the selection.
        const TPoint drag = DraggedPoint == ddNone ? TPoint{ImgStop.X - ImgStart.X, ImgStop.Y - ImgStart.Y}
                                                   : TPoint{selection->FSelOffset.X, selection->FSelOffset.Y};
        DrawMovedOutline(Canvas, *window, drag);
    }
    if (!Panel()->ShowTransform() || !ShowsHandles())
        return;
    RefreshPointsPos();
    TGPBitmap& target = Canvas.Target();
    for (const TDragPoint& point : Points) {
        const int r = point.Radius();
        // The far edges take one more pixel, so the drawn square covers the centre and r pixels on
        // each side, the same area that Contains accepts.
        GDI::XorFillRect(target, point.pt.X - r, point.pt.Y - r, point.pt.X + r + 1, point.pt.Y + r + 1);
    }
    GDI::XorRect(target, Points[ddNW].pt.X, Points[ddNW].pt.Y, Points[ddSE].pt.X, Points[ddSE].pt.Y);
}

bool TToolMovePix::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress || !AppContext)
        return QObject::eventFilter(Watched, Event);
    // The key reaches the focus widget first and its parents after; it counts once.
    QWidget* focus = QApplication::focusWidget();
    if (Watched != focus)
        return QObject::eventFilter(Watched, Event);
    const auto* key = static_cast<QKeyEvent*>(Event);
    const QWidget* main = AppContext->MainWindow().Form();
    // The arrows act only with Shift, in the active main window and outside text boxes, so dialogs
    // and edit fields keep their own keys.
    if (!key->modifiers().testFlag(Qt::ShiftModifier) || !main || !main->isActiveWindow() || IsTextInput(focus))
        return QObject::eventFilter(Watched, Event);
    // A move notifies observers, and one of them may replace and destroy this tool; the guarded
    // pointer shows that afterwards without touching a member.
    QPointer<TToolMovePix> self(this);
    switch (key->key()) {
    case Qt::Key_Left:
        MoveOnePixel(mdLeft);
        break;
    case Qt::Key_Right:
        MoveOnePixel(mdRight);
        break;
    case Qt::Key_Up:
        MoveOnePixel(mdUp);
        break;
    case Qt::Key_Down:
        MoveOnePixel(mdDown);
        break;
    default:
        break;
    }
    // Either way the key is not swallowed, and the focus widget still receives it after the move.
    return self ? QObject::eventFilter(Watched, Event) : false;
}

} // namespace velto
