/*
 * Turns mouse input on the inner image into selection, hints, rubber-band selection, clicks and
 * drag reordering. A press records the item and position in OldIndex, DownIndex and ClickPos,
 * moves then either start a drag or stretch the band, and the release completes a postponed
 * selection and reports the click. During a drag of the list's own items, ImageDragOver keeps the
 * insertion slot in NewIndex and ImageDragDrop moves the item from OldIndex to it. Handlers and
 * item calls may change the list at many points, so indexes are checked again after them and an
 * event scope delays the freeing of removed items.
 */
#include "Workspace/GDIList.h"

#include "Model/GDIColors.h"
#include "Platform/GPBrush.h"

#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace velto {

namespace {

// Cell size along and across of the list's items, from item 0.
TGPRectF CellRect(const TListLayout& layout, int index, bool scrolled)
{
    const TPoint p = layout.Position(index, scrolled);
    return {float(p.X), float(p.Y), float(layout.W), float(layout.H)};
}

} // namespace

QPoint TGDIList::GlobalPos(int X, int Y) const
{
    return Image->mapToGlobal(QPoint(X, Y));
}

void TGDIList::DrawOverlay(const TGPRectF& Rect)
{
    // The band and the drop marker are painted over the items for this one repaint.
    const TCanvasNotifyEvent previous = Image->OnPaintFinished;
    // The rectangle is captured by value and the handler is in place only while DrawItems runs;
    // the previous handler is put back afterwards and does not take part in this repaint. The fill
    // gets an alpha of 0x80, about half, so the items show through, and sides below 1 are widened
    // to 1 so that an empty band is still visible.
    Image->OnPaintFinished = [Rect](QObject*, TGPGraphics& canvas) {
        const TGPSolidBrush fill((TGDIColors::BtnSelected() & 0x00FFFFFFu) | 0x80000000u);
        const TGPSolidBrush frame(TGDIColors::BtnFrame());
        const float x = std::floor(Rect.X), y = std::floor(Rect.Y);
        const float w = std::max(1.0f, std::floor(Rect.Width)), h = std::max(1.0f, std::floor(Rect.Height));
        canvas.FillRectangle(fill, {x, y, w, h});
        canvas.FillRectangle(frame, {x, y, w, 1});
        canvas.FillRectangle(frame, {x, y + h - 1, w, 1});
        canvas.FillRectangle(frame, {x, y, 1, h});
        canvas.FillRectangle(frame, {x + w - 1, y, 1, h});
    };
    DrawItems();
    Image->OnPaintFinished = previous;
}

void TGDIList::ImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    TEventScope scope(*this);
    Image->setFocus(Qt::MouseFocusReason);
    RaiseEvent(OnClicked, this);
    OldIndex = -1;
    FSelectOnMouseUp = -1;
    MButton = Button;
    DownIndex = -1;
    ClickPos = QPoint(X, Y);
    const int index = GetIndex(X, Y);
    const bool ctrl = Shift & Qt::ControlModifier;
    if (index < 0) {
        // A list that must keep a selected item ignores presses in empty space, which would
        // otherwise clear the selection.
        if (FAlwaysSelected && FSelectionType == TSelectionType::stSingle)
            return;
        if (!ctrl) {
            UnSelectAll();
            DrawItems();
        }
        if (FSelectionType == TSelectionType::stMultipple && Button == Qt::LeftButton) {
            CanDrawSelection = true;
            // RubberBand works from this snapshot on each move. It is taken after the clearing
            // above, so it holds selected items only when Ctrl kept them.
            WasSelected.assign(size_t(GetCount()), false);
            for (int i = 0; i < GetCount(); ++i)
                WasSelected[size_t(i)] = FItems.IsSelected(FItems.GetItem(i));
            const bool vert = FScrollDir == TScrollDirection::sdVert;
            // The band's anchor is stored in content coordinates, scroll position included, so it
            // stays on the same items when the list scrolls under the band.
            DragPos = QPoint(X + (vert ? 0 : ScrollPosition()), Y + (vert ? ScrollPosition() : 0));
            SelectionRect = {};
        }
        return;
    }
    const TPoint cell = Layout().Position(index, true);
    TGDIListItem* item = FItems.GetItem(index);
    const bool allowed = item->CanSelect(Button, Shift, X - cell.X, Y - cell.Y);
    // CanSelect may be overridden and may change the list. Comparing pointers is reliable here
    // because the event scope keeps a removed item alive, so a new item cannot take over its
    // address.
    if (GetItem(index) != item)
        return;
    OldIndex = index;
    if (FItems.IsSelected(item)) {
        // Decided at the release, so that dragging a multiple selection keeps it.
        FSelectOnMouseUp = index;
    } else if (allowed) {
        HandleSelection(index, Shift, Button);
        DrawItems();
    }
    if (GetItem(index) != item)
        return;
    item->MouseDown(this, Button, Shift, X - cell.X, Y - cell.Y);
    // The item may have moved or removed itself in its own MouseDown, so its index is looked up
    // afresh. If it is gone, the indexes are cleared and no selection, click or drag follows from
    // this press.
    const int now = IndexOf(item);
    if (now < 0) {
        OldIndex = -1;
        FSelectOnMouseUp = -1;
        return;
    }
    DownIndex = now;
    OldIndex = now;
    if (FSelectOnMouseUp >= 0)
        FSelectOnMouseUp = now;
    // The same flag is tested in ImageMouseUp, so the click is reported either at the press or at
    // the release, not at both.
    if (FSelectOnMouseDown)
        RaiseEvent(OnItemClicked, this, DownIndex, Button);
}

void TGDIList::ImageMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y)
{
    TEventScope scope(*this);
    // While a drag from this list is running, moves go to the drag alone: no hints, item calls or
    // band.
    if (TInProcessDrag::Active() && TInProcessDrag::Source() == this) {
        TInProcessDrag::Move(GlobalPos(X, Y));
        return;
    }
    const int index = GetIndex(X, Y);
    QString hint;
    if (index >= 0 && !CanDrawSelection) {
        const TGDIListItem* item = FItems.GetItem(index);
        hint = FShowTextAsHint ? item->FText : item->FHint;
    }
    Hnt.SetHint(hint);
    Hnt.ActivateHint(GlobalPos(X, Y));
    if (TGDIListItem* item = GetItem(index)) {
        const TPoint cell = Layout().Position(index, true);
        item->MouseMove(this, Shift, X - cell.X, Y - cell.Y);
    }
    // The pointer has to move more than 5 pixels on one axis before a drag starts: from a press at
    // (100, 100), (105, 105) is still a click and (106, 100) is a drag.
    const bool moved = std::abs(X - ClickPos.x()) > 5 || std::abs(Y - ClickPos.y()) > 5;
    if ((Buttons & Qt::LeftButton) && moved && ValidIndex(OldIndex) && FItems.IsSelected(FItems.GetItem(OldIndex)) &&
        (fCanDrag || fCanDragExt) && !CanDrawSelection) {
        Hnt.SetHint(QString());
        Hnt.Hide();
        // Cancels the selection postponed to the release, which would otherwise reduce a dragged
        // multiple selection to one item.
        FSelectOnMouseUp = -1;
        // The callback runs when the drag ends, and the list may have been destroyed by then; the
        // guarded pointer turns null in that case.
        QPointer<TGDIList> self(this);
        if (TInProcessDrag::Begin(this, [self](QWidget* target, bool dropped) {
                if (self)
                    RaiseEvent(self->OnEndDrag, target, dropped);
            }))
            TInProcessDrag::Move(GlobalPos(X, Y));
        return;
    }
    if (CanDrawSelection && (Buttons & Qt::LeftButton))
        RubberBand(Shift, X, Y);
}

void TGDIList::RubberBand(Qt::KeyboardModifiers Shift, int X, int Y)
{
    const bool vert = FScrollDir == TScrollDirection::sdVert;
    const int along = vert ? Y : X;
    const int view = vert ? Image->height() : Image->width();
    // At or beyond an edge of the view the list scrolls by the distance beyond it.
    if (along < 0)
        SetScrollPosition(ScrollPosition() + along);
    else if (along >= view)
        SetScrollPosition(ScrollPosition() + along - view + 1);
    // Read again after the scroll, so the pointer is converted with the position that really
    // applies.
    const int scroll = ScrollPosition();
    const QPoint pointer(X + (vert ? 0 : scroll), Y + (vert ? scroll : 0));
    // Taking minimum and distance lets the band grow in any direction: an anchor at (40, 120) and
    // a pointer at (10, 60) give (10, 60) with a size of 30 x 60.
    const TGPRectF band{float(std::min(DragPos.x(), pointer.x())), float(std::min(DragPos.y(), pointer.y())),
                        float(std::abs(pointer.x() - DragPos.x())), float(std::abs(pointer.y() - DragPos.y()))};
    const bool ctrl = Shift & Qt::ControlModifier;
    const TListLayout layout = Layout();
    for (int i = 0; i < GetCount(); ++i) {
        TGDIListItem* item = FItems.GetItem(i);
        // Starting from the state at the press lets items the band has left again return to what
        // they were. Items beyond the snapshot, added since the press, count as unselected. With
        // Ctrl, touched items are toggled; without it they are selected.
        const bool was = size_t(i) < WasSelected.size() && WasSelected[size_t(i)];
        bool select = was;
        if (BandTouches(band, CellRect(layout, i, false)))
            select = !(ctrl && was);
        if (select)
            FItems.Select(item);
        else
            FItems.UnSelect(item);
    }
    // Converted back to view coordinates for painting. The extra pixel includes both ends: from 10
    // to 40 the distance is 30, but 31 pixels are covered.
    SelectionRect = {band.X - (vert ? 0 : scroll), band.Y - (vert ? scroll : 0), band.Width + 1, band.Height + 1};
    DrawOverlay(SelectionRect);
}

void TGDIList::ImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    TEventScope scope(*this);
    if (TInProcessDrag::Active() && TInProcessDrag::Source() == this) {
        // The drop ends the press: nothing of a click follows a drag.
        CanDrawSelection = false;
        WasDoubleclicked = false;
        TInProcessDrag::Drop(GlobalPos(X, Y));
        return;
    }
    // Finishes a press on an already selected item that did not become a drag, using the button of
    // the press. The index is checked because items may have gone since.
    if (ValidIndex(FSelectOnMouseUp)) {
        HandleSelection(FSelectOnMouseUp, Shift, MButton);
        FSelectOnMouseUp = -1;
        DrawItems();
    }
    if (CanDrawSelection) {
        CanDrawSelection = false;
        SelectionRect = {};
        DrawItems();
    } else {
        Image->Repaint();
    }
    if (TGDIListItem* item = GetItem(GetIndex(X, Y))) {
        const TPoint cell = Layout().Position(GetIndex(X, Y), true);
        item->MouseUp(this, Button, Shift, X - cell.X, Y - cell.Y);
    }
    // Restores the rule that something stays selected, for instance after a Ctrl click emptied the
    // selection. Setting DownIndex to 0 makes the click below report item 0.
    if (FAlwaysSelected && GetSelectedCount() == 0 && GetCount() > 0) {
        DownIndex = 0;
        HandleSelection(0, Shift, MButton);
        DrawItem(0);
        Image->Repaint();
    }
    // The click belongs to the pressed item, even if the button was released elsewhere.
    if (!FSelectOnMouseDown && ValidIndex(DownIndex))
        RaiseEvent(OnItemClicked, this, DownIndex, Button);
    const bool doubleClicked = WasDoubleclicked;
    // Cleared before the handler runs, so a release handled inside it cannot report the double
    // click again.
    WasDoubleclicked = false;
    if (FAllowDoubleClick && doubleClicked && ValidIndex(DownIndex))
        RaiseEvent(OnItemDblClicked, this);
}

bool TGDIList::ImageDragOver(QObject* Source, int X, int Y, TDragState State)
{
    TEventScope scope(*this);
    if (Source != this)
        return OnDragOver ? OnDragOver(Image, Source, X, Y, State) : false;
    if (!fCanDrag)
        return false;
    if (State == TDragState::dsDragLeave) {
        DraggedItemRect = {};
        DrawItems();
        return false;
    }
    const TListLayout layout = Layout();
    const int cell = layout.IndexAtNoSpace(X, Y);
    if (cell < 0)
        return false;
    const TPoint p = layout.Position(cell, true);
    const int d = FItemDist;
    // The half of the cell under the pointer picks the slot. With a cell at X = 110, a width of
    // 100 and a distance of 10, the middle is 160: left of it the marker starts at 104 and
    // NewIndex is the cell, otherwise it starts at 214 and NewIndex is the next one. Both place
    // the two-pixel marker in the centre of the gap. NewIndex can equal the item count, meaning
    // the end.
    if (FPrevDir == TScrollDirection::sdVert) {
        const bool before = X < p.X + layout.W / 2;
        const int x = before ? p.X - d / 2 - 1 : p.X + layout.W + d / 2 - 1;
        DraggedItemRect = {float(x), float(p.Y), 2, float(layout.H)};
        NewIndex = before ? cell : cell + 1;
    } else {
        const bool before = Y < p.Y + layout.H / 2;
        const int y = before ? p.Y - d / 2 - 1 : p.Y + layout.H + d / 2 - 1;
        DraggedItemRect = {float(p.X), float(y), float(layout.W), 2};
        NewIndex = before ? cell : cell + 1;
    }
    DrawOverlay(DraggedItemRect);
    return true;
}

void TGDIList::ImageDragDrop(QObject* Source, int X, int Y)
{
    TEventScope scope(*this);
    if (Source != this) {
        RaiseEvent(OnDragDrop, Image, Source, X, Y);
        return;
    }
    if (!fCanDrag)
        return;
    DraggedItemRect = {};
    if (NewIndex != OldIndex && ValidIndex(OldIndex) && NewIndex >= 0 && NewIndex <= GetCount()) {
        // NewIndex was counted with the item still in its old place, and taking it out moves later
        // items down by one. Dragging B from index 1 to slot 4 in ABCDE gives a target of 3 and
        // the order ACDBE.
        const int target = OldIndex < NewIndex ? NewIndex - 1 : NewIndex;
        TGDIListItem* item = FItems.GetItem(OldIndex);
        const bool wasSelected = FItems.IsSelected(item);
        std::unique_ptr<TGDIListItem> moved = FItems.Extract(OldIndex);
        FItems.Insert(std::min(target, GetCount()), std::move(moved));
        if (wasSelected)
            FItems.Select(item);
        const int from = OldIndex;
        DrawItems();
        RaiseEvent(OnItemReordered, this, from, target);
        RaiseEvent(OnItemClicked, this, target, Qt::LeftButton);
    }
    // Drawn in every case: it removes the marker when nothing was moved and shows changes made by
    // the handlers above.
    DrawItems();
}

} // namespace velto
