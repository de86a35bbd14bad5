/*
 * Arranges equally sized items in a scrolling grid, draws them into the back buffer of a child
 * image control and handles selection and scrolling. The geometry lives in TListLayout, a snapshot
 * taken by Layout() from the first item's size, the image's size and the active scroll bar, and
 * drawing and hit testing both go through it. The Batch methods change the list without drawing,
 * while their plain counterparts also update the picture. Sizes must be settled before the scroll
 * range, and the range before drawing. FDrawing and FRefreshing stop the events raised by these
 * steps from starting them again.
 */
#include "Workspace/GDIList.h"

#include "Model/GDIColors.h"

#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace velto {

// Items on one line across the scroll direction. The result is at least 1 even when the view is
// narrower than one step, so callers can divide by it.
int TListLayout::PerLine() const
{
    if (Dir == TScrollDirection::sdVert)
        return std::max(1, ViewWidth / StepX());
    return std::max(1, ViewHeight / StepY());
}

// Vertical lists fill rows first, horizontal ones fill columns first. With D 4, both steps 54 and
// three per line, index 7 of a vertical list is column 1, row 2, so it lies at X 58, Y 112;
// scrolled by 100, Y becomes 12.
TPoint TListLayout::Position(int Index, bool Scrolled) const
{
    const int n = PerLine();
    TPoint p;
    if (Dir == TScrollDirection::sdVert) {
        p.X = D + StepX() * (Index % n);
        p.Y = D + StepY() * (Index / n);
        if (Scrolled)
            p.Y -= Scroll;
    } else {
        p.X = D + StepX() * (Index / n);
        p.Y = D + StepY() * (Index % n);
        if (Scrolled)
            p.X -= Scroll;
    }
    return p;
}

// Exact hit test: gaps, the space beyond the last item and points outside the grid give -1.
int TListLayout::IndexAt(int X, int Y) const
{
    if (Count <= 0)
        return -1;
    if (Dir == TScrollDirection::sdVert)
        Y += Scroll;
    else
        X += Scroll;
    // This must come before the divisions: integer division rounds towards zero, so a coordinate
    // of -3 would otherwise count as column or row 0.
    if (X < 0 || Y < 0)
        return -1;
    const int c = X / StepX();
    const int r = Y / StepY();
    // Each step begins with the gap of D pixels, so a point in that part belongs to no item.
    if (X < StepX() * c + D || Y < StepY() * r + D)
        return -1;
    const int n = PerLine();
    int64_t index = -1;
    if (Dir == TScrollDirection::sdVert) {
        // Without this test a point to the right of the last column would run on into the next
        // row's items. The product is formed in 64 bits so that a far-off row cannot overflow.
        if (c < n)
            index = c + int64_t(r) * n;
    } else if (r < n) {
        index = r + int64_t(c) * n;
    }
    return index >= 0 && index < Count ? int(index) : -1;
}

// Forgiving hit test: while there are items it gives a valid index, because gaps count to the cell
// behind them and points outside are pulled to the nearest line. With 7 items, three per line,
// column 5 of row 2 is cut to column 2, giving 8, which is then cut to 6.
int TListLayout::IndexAtNoSpace(int X, int Y) const
{
    if (Count <= 0)
        return -1;
    if (Dir == TScrollDirection::sdVert)
        Y += Scroll;
    else
        X += Scroll;
    const int n = PerLine();
    int c = std::max(0, X) / StepX();
    int r = std::max(0, Y) / StepY();
    int64_t index = 0;
    if (Dir == TScrollDirection::sdVert) {
        c = std::min(c, n - 1);
        index = c + int64_t(r) * n;
    } else {
        r = std::min(r, n - 1);
        index = r + int64_t(c) * n;
    }
    return int(std::min<int64_t>(index, Count - 1));
}

// Length of the content along the scroll direction: the far edge of the last item plus a closing
// gap. The last index always lies on the last line, so its position is enough.
int TListLayout::ScrollSize() const
{
    if (Count <= 0)
        return 0;
    const TPoint last = Position(Count - 1, false);
    return Dir == TScrollDirection::sdVert ? last.Y + H + D : last.X + W + D;
}

// The extra 1 is taken back in RefreshScrolbar, where the range ends at content - page + 1, which
// is content minus view.
int TListLayout::PageSize() const
{
    return (Dir == TScrollDirection::sdVert ? ViewHeight : ViewWidth) + 1;
}

// Half-open index range of the items to draw, with a spare line at both ends so that partly
// visible lines are included. With Scroll 100, D 4, step 54, a view of 200 and three per line, the
// lines are 0 to 6 and the range is 0 to 21, cut to Count.
std::pair<int, int> TListLayout::VisibleRange() const
{
    if (Count <= 0)
        return {0, 0};
    const int n = PerLine();
    const int step = Dir == TScrollDirection::sdVert ? StepY() : StepX();
    const int view = Dir == TScrollDirection::sdVert ? ViewHeight : ViewWidth;
    // Line k covers D + step * k .. D + step * k + extent of the content.
    const int64_t firstLine = std::max<int64_t>(0, (int64_t(Scroll) - D) / step - 1);
    const int64_t lastLine = (int64_t(Scroll) + view) / step + 1;
    const int64_t first = std::min<int64_t>(firstLine * n, Count);
    const int64_t last = std::min<int64_t>((lastLine + 1) * n, Count);
    return {int(first), int(last)};
}

// Edges count as touching, so a band of zero size still hits the cell it lies in. Both rectangles
// need sides that are not negative.
bool BandTouches(const TGPRectF& Band, const TGPRectF& Cell)
{
    return Cell.X <= Band.X + Band.Width && Band.X <= Cell.X + Cell.Width && Cell.Y <= Band.Y + Band.Height &&
           Band.Y <= Cell.Y + Cell.Height;
}

TGDIList::TGDIList(QWidget* parent) : QWidget(parent), FBGColor(TGDIColors::BtnFace())
{
    // The three parts are children of this widget, so Qt deletes them with it.
    Image = new TGDIImage(this);
    VertScrollBar = new QScrollBar(Qt::Vertical, this);
    HorzScrollBar = new QScrollBar(Qt::Horizontal, this);
    for (QScrollBar* bar : {VertScrollBar, HorzScrollBar}) {
        bar->setSingleStep(10);
        bar->setPageStep(50);
        bar->setRange(0, 0);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, [this] { ScrollChange(); });
    }
    Image->setFocusPolicy(Qt::ClickFocus);
    Image->OnCanvasResized = [this](QObject*) { DrawItems(); };
    Image->OnCheckerChanged = [this](QObject*) {
        TEventScope scope(*this);
        // The count is read again on each turn, so the loop ends properly if the list shrinks
        // meanwhile.
        for (int i = 0; i < GetCount(); ++i)
            FItems.GetItem(i)->BitmapRedraw();
        DrawItems();
    };
    Image->OnMouseDown = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        ImageMouseDown(b, m, x, y);
    };
    Image->OnMouseMove = [this](QObject*, Qt::MouseButtons b, Qt::KeyboardModifiers m, int x, int y) {
        ImageMouseMove(b, m, x, y);
    };
    Image->OnMouseUp = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        ImageMouseUp(b, m, x, y);
    };
    Image->OnDblClick = [this](QObject*) { WasDoubleclicked = true; };
    Image->OnMouseEnter = [this](QObject* sender) { RaiseEvent(OnMouseEnter, sender); };
    Image->OnMouseLeave = [this](QObject* sender) {
        // A hint left standing over other windows would be wrong.
        Hnt.Hide();
        RaiseEvent(OnMouseLeave, sender);
    };
    Image->OnDragOver = [this](QObject*, QObject* source, int x, int y, TDragState state) {
        return ImageDragOver(source, x, y, state);
    };
    Image->OnDragDrop = [this](QObject*, QObject* source, int x, int y) { ImageDragDrop(source, x, y); };
    resize(150, 200);
    LayoutParts();
}

// Only a drag that started in this list is cancelled; it must not go on with a destroyed source.
TGDIList::~TGDIList()
{
    if (TInProcessDrag::Active() && TInProcessDrag::Source() == this)
        TInProcessDrag::Cancel();
}

// Takes ownership of an item already extracted from the list. While FEventDepth is above 0 the
// item is parked in FRemoved, so code still working with it has a live object; otherwise it is
// destroyed on return.
void TGDIList::Dispose(std::unique_ptr<TGDIListItem> Item)
{
    if (!Item)
        return;
    Item->FParent = nullptr;
    if (FEventDepth > 0)
        FRemoved.push_back(std::move(Item));
}

QScrollBar* TGDIList::ScrollBar() const
{
    return FScrollDir == TScrollDirection::sdVert ? VertScrollBar : HorzScrollBar;
}

int TGDIList::ScrollPosition() const
{
    return ScrollBar()->value();
}

void TGDIList::SetScrollPosition(int Value)
{
    ScrollBar()->setValue(Value);
}

// The first item's size stands for all of them, so items must be kept equally large. The result is
// a copy: take a new one after anything that scrolls, resizes or changes the list.
TListLayout TGDIList::Layout() const
{
    TListLayout layout;
    if (GetCount() > 0) {
        const TGDIListItem* first = FItems.GetItem(0);
        layout.W = first->FWidth;
        layout.H = first->FHeight;
    }
    layout.D = FItemDist;
    layout.ViewWidth = Image->width();
    layout.ViewHeight = Image->height();
    layout.Dir = FScrollDir;
    layout.Count = GetCount();
    layout.Scroll = ScrollPosition();
    return layout;
}

TPoint TGDIList::GetPosition(int Index, bool Scrolled) const
{
    if (!ValidIndex(Index) || !Image->GetBitmap())
        return {};
    return Layout().Position(Index, Scrolled);
}

int TGDIList::GetIndex(int X, int Y) const
{
    return Layout().IndexAt(X, Y);
}

int TGDIList::GetIndexNoSpace(int X, int Y) const
{
    return Layout().IndexAtNoSpace(X, Y);
}

void TGDIList::LayoutParts()
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, VertScrollBar);
    QScrollBar* bar = ScrollBar();
    QScrollBar* other = bar == VertScrollBar ? HorzScrollBar : VertScrollBar;
    other->hide();
    // isHidden tells whether the bar itself was hidden. isVisible would also be false while the
    // parent is not yet on screen, and the bar would get no room.
    const bool shown = !bar->isHidden();
    if (FScrollDir == TScrollDirection::sdVert) {
        const int imageWidth = std::max(0, width() - (shown ? extent : 0));
        Image->setGeometry(0, 0, imageWidth, height());
        if (shown)
            bar->setGeometry(imageWidth, 0, extent, height());
    } else {
        const int imageHeight = std::max(0, height() - (shown ? extent : 0));
        Image->setGeometry(0, 0, width(), imageHeight);
        if (shown)
            bar->setGeometry(0, imageHeight, width(), extent);
    }
}

void TGDIList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The order matters: list-type items take their width from the image, and the scroll range is
    // computed from the item sizes.
    LayoutParts();
    ResizeAllItems();
    RefreshScrolbar();
}

void TGDIList::paintEvent(QPaintEvent*)
{
    Image->Repaint();
}

// Applies the current item type to one item. The thumbnail and list types overwrite the item's
// text flag; itCustom leaves it as it stands, so a value forced by an earlier type stays in
// effect. The bitmap flag is turned on again by every type except itText.
void TGDIList::SetItemSize(TGDIListItem* Item)
{
    const int w = Image->width();
    int width = 0, height = 0;
    bool showText = Item->FShowText;
    bool showBitmap = true;
    switch (FItemType) {
    case TItemType::itSmallThumb:
        width = height = Item->GetSmallSize();
        showText = false;
        break;
    case TItemType::itMediumThumb:
        width = height = Item->GetMediumSize();
        showText = false;
        break;
    case TItemType::itLargeThumb:
        width = height = Item->GetLargeSize();
        showText = false;
        break;
    case TItemType::itSmallList:
        width = w;
        height = Item->GetSmallSize();
        showText = true;
        break;
    case TItemType::itMediumList:
        width = w;
        height = Item->GetMediumSize();
        showText = true;
        break;
    case TItemType::itLargeList:
        width = w;
        height = Item->GetLargeSize();
        showText = true;
        break;
    case TItemType::itText:
        width = w;
        height = Item->GetTextItemSize();
        showText = true;
        showBitmap = false;
        break;
    case TItemType::itCustom:
        width = FItemWidth;
        height = FItemHeight;
        break;
    }
    Item->FShowText = showText;
    Item->FShowBitmap = showBitmap;
    bool changed = false;
    if (Item->FWidth != width) {
        Item->SetWidth(width);
        changed = true;
    }
    if (Item->FHeight != height) {
        Item->SetHeight(height);
        changed = true;
    }
    if (changed)
        Item->SetCaption(Item->FText);
}

void TGDIList::ResizeAllItems()
{
    TEventScope scope(*this);
    for (int i = 0; i < GetCount(); ++i)
        SetItemSize(FItems.GetItem(i));
}

int TGDIList::AddBatch(std::unique_ptr<TGDIListItem> Item)
{
    if (!Item)
        return -1;
    // The plain pointer is kept because the unique_ptr is empty after the move.
    TGDIListItem* item = Item.get();
    const int index = FItems.Add(std::move(Item));
    item->FParent = this;
    SetItemSize(item);
    if (FAlwaysSelected && GetSelectedCount() == 0)
        Select(item);
    // If the item is no longer in the list after the selection step, the caller gets -1, and Add
    // then skips drawing.
    return FItems.IndexOf(item) >= 0 ? index : -1;
}

int TGDIList::Add(std::unique_ptr<TGDIListItem> Item)
{
    const int index = AddBatch(std::move(Item));
    if (index < 0)
        return index;
    // An appended item moves no other, so drawing its own cell is enough. Insert and Delete shift
    // the items behind and redraw everything.
    DrawItem(index);
    RefreshScrolbar();
    Image->Repaint();
    return index;
}

// An index equal to the count appends. With an index out of range the item is destroyed, since
// ownership has already passed to this method.
void TGDIList::InsertBatch(int Index, std::unique_ptr<TGDIListItem> Item)
{
    if (!Item || Index < 0 || Index > GetCount())
        return;
    TGDIListItem* item = Item.get();
    item->FParent = this;
    // Sized before it joins the list, because an item inserted at index 0 sets the cell size for
    // Layout.
    SetItemSize(item);
    FItems.Insert(Index, std::move(Item));
    if (FAlwaysSelected && GetSelectedCount() == 0)
        Select(item);
}

void TGDIList::Insert(int Index, std::unique_ptr<TGDIListItem> Item)
{
    if (!Item || Index < 0 || Index > GetCount())
        return;
    InsertBatch(Index, std::move(Item));
    DrawItems();
}

int TGDIList::RemoveBatch(TGDIListItem* Item)
{
    const int index = IndexOf(Item);
    if (index < 0)
        return -1;
    DeleteBatch(index);
    return index;
}

int TGDIList::Remove(TGDIListItem* Item)
{
    const int index = RemoveBatch(Item);
    if (index >= 0)
        DrawItems();
    return index;
}

void TGDIList::DeleteBatch(int Index)
{
    if (!ValidIndex(Index))
        return;
    Dispose(FItems.Extract(Index));
    // Checked after the extraction, so that the count covers only the items that remain.
    if (FAlwaysSelected && GetSelectedCount() == 0 && GetCount() > 0)
        Select(FItems.GetItem(0));
}

void TGDIList::Delete(int Index)
{
    if (!ValidIndex(Index))
        return;
    DeleteBatch(Index);
    DrawItems();
}

void TGDIList::ExchangeBatch(int Index1, int Index2)
{
    if (ValidIndex(Index1) && ValidIndex(Index2))
        FItems.Exchange(Index1, Index2);
}

void TGDIList::Exchange(int Index1, int Index2)
{
    if (!ValidIndex(Index1) || !ValidIndex(Index2))
        return;
    ExchangeBatch(Index1, Index2);
    DrawItems();
    Image->Repaint();
}

void TGDIList::ClearBatch()
{
    // The index would point at an item that is about to go. LastSelected is left alone, as
    // HandleSelection clamps it before use.
    DownIndex = -1;
    CanDrawSelection = false;
    FItems.UnSelectAll();
    while (GetCount() > 0)
        Dispose(FItems.Extract(GetCount() - 1));
}

void TGDIList::Clear()
{
    ClearBatch();
    DrawItems();
}

TGDIListItem* TGDIList::GetItem(int Index) const
{
    return ValidIndex(Index) ? FItems.GetItem(Index) : nullptr;
}

TGDIListItem* TGDIList::GetSelectedItem(int Index) const
{
    return Index >= 0 && Index < GetSelectedCount() ? FItems.GetSelectedItem(Index) : nullptr;
}

// Returns a copy, so that callers can change the selection while they walk through it.
std::vector<TGDIListItem*> TGDIList::Selected() const
{
    std::vector<TGDIListItem*> items;
    for (int i = 0; i < GetSelectedCount(); ++i)
        items.push_back(FItems.GetSelectedItem(i));
    return items;
}

int TGDIList::Select(TGDIListItem* Item)
{
    if (FSelectionType == TSelectionType::stNone || IndexOf(Item) < 0)
        return -1;
    if (FSelectionType == TSelectionType::stSingle)
        for (TGDIListItem* other : Selected())
            if (other != Item)
                FItems.UnSelect(other);
    return FItems.Select(Item);
}

// Returns the place the item had in the selection, not its list index; the second of three
// selected items gives 1. The result is -1 if it was not selected or is the one that
// FAlwaysSelected keeps.
int TGDIList::UnSelect(TGDIListItem* Item)
{
    if (FAlwaysSelected && GetSelectedCount() == 1)
        return -1;
    const std::vector<TGDIListItem*> selected = Selected();
    const auto it = std::find(selected.begin(), selected.end(), Item);
    if (it == selected.end())
        return -1;
    FItems.UnSelect(Item);
    return int(it - selected.begin());
}

void TGDIList::UnSelectAll()
{
    FItems.UnSelectAll();
    LastSelected = 0;
}

void TGDIList::HandleSelection(int Index, Qt::KeyboardModifiers Shift, Qt::MouseButton Button)
{
    if (FSelectionType == TSelectionType::stNone || !ValidIndex(Index))
        return;
    TGDIListItem* item = FItems.GetItem(Index);
    if (FSelectionType == TSelectionType::stSingle) {
        UnSelectAll();
        Select(item);
        // Set last, since UnSelectAll puts the anchor back to 0.
        LastSelected = Index;
        return;
    }
    const bool ctrl = Shift & Qt::ControlModifier;
    const bool shift = Shift & Qt::ShiftModifier;
    if (ctrl && !shift) {
        if (FItems.IsSelected(item))
            FItems.UnSelect(item);
        else
            Select(item);
    } else if (shift) {
        // The anchor may lie past the end after deletions. With anchor 2, a Shift click on 5
        // selects 2 to 5, and a following one on 0 selects 0 to 2, because the anchor stays. Ctrl
        // with Shift adds the range to the existing selection.
        const int anchor = std::clamp(LastSelected, 0, GetCount() - 1);
        const int keep = LastSelected;
        if (!ctrl)
            FItems.UnSelectAll();
        for (int i = std::min(Index, anchor); i <= std::max(Index, anchor); ++i)
            Select(FItems.GetItem(i));
        LastSelected = keep;
    } else if (Button == Qt::LeftButton || !FItems.IsSelected(item)) {
        // Not reached when another button than the left hits a selected item, so a right click on
        // a multiple selection keeps it whole.
        FItems.UnSelectAll();
        Select(item);
    }
    if (!shift)
        LastSelected = Index;
}

void TGDIList::SetAlwaysSelected(bool Value)
{
    FAlwaysSelected = Value;
    if (Value && FSelectionType != TSelectionType::stNone && GetCount() > 0 && GetSelectedCount() == 0)
        Select(FItems.GetItem(0));
}

void TGDIList::SetItemType(TItemType Value)
{
    FItemType = Value;
    ResizeAllItems();
    RefreshScrolbar();
    DrawItems();
}

void TGDIList::SetScrollDir(TScrollDirection Value)
{
    FScrollDir = Value;
    LayoutParts();
    RefreshScrolbar();
}

void TGDIList::SetBGColor(uint32_t Value)
{
    FBGColor = Value;
    DrawItems();
}

void TGDIList::SetAlwaysShowScrollbar(bool Value)
{
    FAlwaysShowScrollbar = Value;
    RefreshScrolbar();
}

// Fits the active bar to the content. Showing or hiding it resizes the image, which can lead back
// here through the image's events; FRefreshing makes that inner call return at once.
void TGDIList::RefreshScrolbar()
{
    if (!Image->GetBitmap() || FRefreshing)
        return;
    FRefreshing = true;
    QScrollBar* bar = ScrollBar();
    const TListLayout layout = Layout();
    const int page = layout.PageSize();
    const int content = layout.ScrollSize();
    const int max = page < content ? content : 0;
    bar->setPageStep(page);
    // With a view of 200 and content of 500 the page is 201 and the range 0 to 300, so the end
    // position shows exactly the last 200 pixels.
    bar->setRange(0, max > 0 ? max - page + 1 : 0);
    const bool wasShown = !bar->isHidden();
    bool shown = max > 0;
    // The bar then stays in place and is merely disabled when everything fits, so the image keeps
    // its width or height.
    if (FAlwaysShowScrollbar) {
        bar->setEnabled(max > 0);
        shown = true;
    } else {
        bar->setEnabled(max > 0);
    }
    bar->setVisible(shown);
    if (shown != wasShown) {
        // The image has gained or lost the bar's extent, and list-type items are as wide as the
        // image.
        LayoutParts();
        ResizeAllItems();
    }
    FRefreshing = false;
}

void TGDIList::ScrollChange()
{
    // A position pulled back while the bar is refreshed is drawn by the refresh's caller.
    if (FRefreshing)
        return;
    DrawItems();
}

// Draws into the back buffer only, without clearing the cell first; the caller must repaint the
// image to show it.
void TGDIList::DrawItem(int Index)
{
    if (!ValidIndex(Index) || !Image->GetCanvas())
        return;
    const TPoint p = Layout().Position(Index, true);
    TEventScope scope(*this);
    FItems.GetItem(Index)->Draw(*Image->GetCanvas(), p.X, p.Y);
}

void TGDIList::DrawItems()
{
    if (!Image->GetCanvas() || FDrawing)
        return;
    // OnCanvasResized leads to this method, so a buffer re-created below would otherwise start a
    // second pass inside this one.
    FDrawing = true;
    {
        TEventScope scope(*this);
        Image->AllocateCanvas();
        RefreshScrolbar();
        // The refresh may have shown or hidden the bar and so changed the image's size. The canvas
        // and the layout are fetched only after this call, as earlier ones could be out of date.
        Image->AllocateCanvas();
        if (TGPGraphics* canvas = Image->GetCanvas()) {
            // A clip left from earlier drawing would keep Clear from reaching the whole buffer.
            canvas->ResetClip();
            canvas->Clear(FBGColor);
            const TListLayout layout = Layout();
            const auto [first, last] = layout.VisibleRange();
            for (int i = first; i < last && i < GetCount(); ++i) {
                const TPoint p = layout.Position(i, true);
                FItems.GetItem(i)->Draw(*canvas, p.X, p.Y);
            }
        }
    }
    // Released before the repaint, so that a paint handler calling DrawItems is not ignored.
    FDrawing = false;
    Image->Repaint();
}

void TGDIList::ScrollToStart()
{
    SetScrollPosition(0);
}

void TGDIList::ScrollToEnd()
{
    // The scroll bar limits any value to its range, so this lands on the maximum.
    SetScrollPosition(INT_MAX);
}

void TGDIList::ScrollToFirstSelected()
{
    if (GetSelectedCount() == 0)
        return;
    const int index = IndexOf(FItems.GetSelectedItem(0));
    const TPoint p = Layout().Position(index, false);
    // Leaves the gap before the item in view: an item at 112 with a distance of 4 scrolls to 108.
    SetScrollPosition((FScrollDir == TScrollDirection::sdVert ? p.Y : p.X) - FItemDist);
}

// Scrolls only as far as needed to show the item's end and the gap after it. With an end of 562, a
// position of 100 and a view of 200, the new position is 362. A horizontal list first goes to the
// item's start and moves on only if the end is still out of view.
void TGDIList::ScrollToFirstSelectedEnd()
{
    if (GetSelectedCount() == 0)
        return;
    if (FScrollDir == TScrollDirection::sdHoriz)
        ScrollToFirstSelected();
    const TListLayout layout = Layout();
    const int index = IndexOf(FItems.GetSelectedItem(0));
    const TPoint p = layout.Position(index, false);
    const bool vert = FScrollDir == TScrollDirection::sdVert;
    const int end = (vert ? p.Y + layout.H : p.X + layout.W) + FItemDist;
    const int visible = vert ? layout.ViewHeight : layout.ViewWidth;
    if (end > ScrollPosition() + visible)
        SetScrollPosition(end - visible);
}

void TGDIList::wheelEvent(QWheelEvent* event)
{
    // One small change per notch of 120; finer deltas add up.
    FWheelRest += event->angleDelta().y();
    // Division rounds towards zero, so both directions behave alike: three deltas of 50 give one
    // notch and a rest of 30, three of -50 give -1 and -30.
    const int notches = FWheelRest / 120;
    FWheelRest -= notches * 120;
    if (notches != 0) {
        QScrollBar* bar = ScrollBar();
        // A positive delta scrolls towards the start, hence the subtraction.
        SetScrollPosition(bar->value() - notches * bar->singleStep());
    }
    event->accept();
}

// Stores the size for itCustom, the only item type that reads it, with 15 pixels added to the
// height when the first item shows text: 100 becomes 100 by 115. An empty list ignores the call
// and stores nothing.
void TCustomItemHelper::Resize(int Size)
{
    if (FLst->GetCount() == 0)
        return;
    FLst->FItemWidth = Size;
    FLst->FItemHeight = FLst->GetItem(0)->GetShowText() ? Size + 15 : Size;
    FLst->ResizeAllItems();
    FLst->DrawItems();
}

void TCustomItemHelper::ShowText(bool Value)
{
    if (FLst->GetCount() == 0)
        return;
    for (int i = 0; i < FLst->GetCount(); ++i) {
        TGDIListItem* item = FLst->GetItem(i);
        item->SetShowText(Value);
        item->SetHeight(Value ? item->GetWidth() + 15 : item->GetWidth());
    }
    const TGDIListItem* first = FLst->GetItem(0);
    // Mirrors the height just given to the items, so that a later ResizeAllItems under itCustom
    // does not undo it.
    FLst->FItemHeight = Value ? first->GetWidth() + 15 : first->GetWidth();
    FLst->DrawItems();
}

} // namespace velto
