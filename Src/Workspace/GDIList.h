#pragma once

#include "Model/SelectableContainer.h"
#include "Platform/GPBitmap.h"
#include "Platform/GPFont.h"
#include "Platform/GPGraphics.h"
#include "Workspace/CustomHint.h"
#include "Workspace/GDIImage.h"
#include "Workspace/InProcessDrag.h"

#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollBar;

namespace velto {

enum class TScrollDirection { sdHoriz, sdVert };
enum class TTextPosition { tpAfterBitmap, tpUnderBitmap };
enum class TSelectionType { stNone, stSingle, stMultipple };
enum class TItemType {
    itSmallThumb,
    itMediumThumb,
    itLargeThumb,
    itSmallList,
    itMediumList,
    itLargeList,
    itText,
    itCustom
};
constexpr int32_t SettingEnumLast(TItemType)
{
    return int32_t(TItemType::itCustom);
}

class TGDIList;

using TItemClickedNotifyEvent = std::function<void(QObject* Sender, int ItemIndex, Qt::MouseButton Button)>;
using TItemReorderedNotifyEvent = std::function<void(QObject* Sender, int OldIndex, int NewIndex)>;

// Shortens Text until it plus "..." measures less than MaxWidth ("..." alone at
// worst); a text that fits is returned unchanged.
QString TruncateText(const QString& Text, double MaxWidth, const std::function<double(const QString&)>& Measure);

// The cell geometry every item of a list shares: cells of W x H with D pixels between
// them and before the first row and column, laid out in lines across the view and
// growing along the scroll direction.
struct TListLayout {
    int W = 0;
    int H = 0;
    int D = 0;
    // The inner image's size.
    int ViewWidth = 0;
    int ViewHeight = 0;
    TScrollDirection Dir = TScrollDirection::sdVert;
    int Count = 0;
    // The scroll position along the scroll direction.
    int Scroll = 0;

    // Pitches, never below 1.
    int StepX() const { return std::max(1, W + D); }
    int StepY() const { return std::max(1, H + D); }
    // Cells per line across the scroll direction, at least 1.
    int PerLine() const;
    // Unscrolled, or minus the scroll position along the scroll direction.
    TPoint Position(int Index, bool Scrolled) const;
    // The item under a point of the view; -1 in a gap, beyond the line or the last
    // item, or left of or above the content.
    int IndexAt(int X, int Y) const;
    // The same without gaps, clamped to the line and the last item; -1 only without items.
    int IndexAtNoSpace(int X, int Y) const;
    // The content's extent along the scroll direction (0 without items).
    int ScrollSize() const;
    // The view's extent along the scroll direction plus 1.
    int PageSize() const;
    // The items whose cells meet the view, as a range [First, Last).
    std::pair<int, int> VisibleRange() const;
};

// Closed intervals on both axes: a band touching a cell's edge selects it.
bool BandTouches(const TGPRectF& Band, const TGPRectF& Cell);

// An item of a TGDIList: a cell that draws its frame, caption, thumbnail and overlays.
// Subclasses give panels their own look through the virtual operations.
class TGDIListItem {
public:
    TGDIListItem();
    virtual ~TGDIListItem();
    TGDIListItem(const TGDIListItem&) = delete;
    TGDIListItem& operator=(const TGDIListItem&) = delete;

    // The list's font at its point size, "Tahoma" 8 points without a list.
    virtual std::unique_ptr<TGPFont> GetFont();
    virtual void DrawText(TGPGraphics& Canvas, float X, float Y);
    virtual void DrawBitmap(TGPGraphics& Canvas, float X, float Y);
    virtual void DrawFrame(TGPGraphics& Canvas, float X, float Y);
    virtual void DrawAdditional(TGPGraphics& Canvas, float X, float Y);
    // X and Y relative to the item's cell.
    virtual void MouseDown(TGDIList* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseUp(TGDIList* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseMove(TGDIList* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    // Fills the thumbnail with the list's checkerboard; subclasses draw theirs here.
    virtual void BitmapRedraw();
    virtual int GetSmallSize();
    virtual int GetMediumSize();
    virtual int GetLargeSize();
    // False for presses that must not change the selection.
    virtual bool CanSelect(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual int GetTextItemSize();

    void Draw(TGPGraphics& Canvas, int X, int Y);
    void SetCaption(const QString& Value);
    void SetWidth(int Value);
    void SetHeight(int Value);
    QSizeF GetTextSize(const QString& Text);
    QString TruncText(const QString& Text, int MaxWidth);
    // Replaces Bitmap by an empty one of the new size (none for a side of 0 or less).
    static void Resize(TGPBitmap& Bitmap, int Width, int Height);
    bool GetSelected() const;

    QString GetText() const { return FText; }
    // The caption fitted to the item's room, measured when first asked for after a change.
    QString GetSmallText();
    // The width the caption is drawn clipped to.
    int TextClipWidth() const;
    QString GetHint() const { return FHint; }
    void SetHint(const QString& Value) { FHint = Value; }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    bool GetShowText() const { return FShowText; }
    void SetShowText(bool Value) { FShowText = Value; }
    bool GetShowBitmap() const { return FShowBitmap; }
    void SetShowBitmap(bool Value) { FShowBitmap = Value; }
    TTextPosition GetTextPosition() const { return FTextPosition; }
    void SetTextPosition(TTextPosition Value) { FTextPosition = Value; }
    TGPBitmap& Bitmap() { return FBitmap; }
    TGDIList* Parent() const { return FParent; }

protected:
    friend class TGDIList;

    QString FHint;
    QString FText;
    QString FSmallText;
    bool FSmallTextStale = false;
    int FWidth = 25;
    int FHeight = 12;
    TGPBitmap FBitmap;
    bool FShowText = true;
    bool FShowBitmap = true;
    TGDIList* FParent = nullptr;
    TTextPosition FTextPosition = TTextPosition::tpAfterBitmap;
    uint32_t FBGColor;
    int FSpaceAfterText = 0;
};

// The program's list control: an owner-drawn, scrolling grid or column of items in
// equal cells, with single or multiple selection (Ctrl, Shift, rubber band), a hint
// that follows the pointer, and reordering by dragging with a drop marker.
//
// Owners may change the list from inside its events and item calls: indexes are
// checked again after each, and an item removed during its own call is freed once the
// event handling has returned.
class TGDIList : public QWidget {
    Q_OBJECT
public:
    explicit TGDIList(QWidget* parent = nullptr);
    ~TGDIList() override;

    int Add(std::unique_ptr<TGDIListItem> Item);
    int AddBatch(std::unique_ptr<TGDIListItem> Item);
    void Insert(int Index, std::unique_ptr<TGDIListItem> Item);
    void InsertBatch(int Index, std::unique_ptr<TGDIListItem> Item);
    int Remove(TGDIListItem* Item);
    int RemoveBatch(TGDIListItem* Item);
    void Delete(int Index);
    void DeleteBatch(int Index);
    void Exchange(int Index1, int Index2);
    void ExchangeBatch(int Index1, int Index2);
    void Clear();
    void ClearBatch();

    int GetCount() const { return FItems.GetCount(); }
    // None for an index out of range.
    TGDIListItem* GetItem(int Index) const;
    int IndexOf(const TGDIListItem* Item) const { return FItems.IndexOf(Item); }
    bool IsSelect(const TGDIListItem* Item) const { return FItems.IsSelected(Item); }
    int GetSelectedCount() const { return FItems.GetSelectedCount(); }
    int SelecedCount() const { return GetSelectedCount(); }
    TGDIListItem* GetSelectedItem(int Index) const;
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    // The selected items in order of selection, a copy that stays valid while the
    // selection changes.
    std::vector<TGDIListItem*> Selected() const;

    int Select(TGDIListItem* Item);
    int UnSelect(TGDIListItem* Item);
    void UnSelectAll();
    // Selection by a click on Index with the given keys and mouse button.
    void HandleSelection(int Index, Qt::KeyboardModifiers Shift = Qt::NoModifier,
                         Qt::MouseButton Button = Qt::LeftButton);

    // Draws one item into the inner image's back buffer, without a repaint.
    void DrawItem(int Index);
    void DrawItems();
    void ScrollToStart();
    void ScrollToEnd();
    void ScrollToFirstSelected();
    void ScrollToFirstSelectedEnd();
    void RefreshScrolbar();
    void ResizeAllItems();

    TListLayout Layout() const;
    // (0, 0) for an index out of range or while the inner image has no bitmap.
    TPoint GetPosition(int Index, bool Scrolled) const;
    int GetIndex(int X, int Y) const;
    int GetIndexNoSpace(int X, int Y) const;
    int GetScrollSize() const { return Layout().ScrollSize(); }
    int GetPageSize() const { return Layout().PageSize(); }
    int ScrollPosition() const;
    void SetScrollPosition(int Value);
    QScrollBar* ScrollBar() const;

    TItemType GetItemType() const { return FItemType; }
    void SetItemType(TItemType Value);
    TScrollDirection GetScrollDir() const { return FScrollDir; }
    void SetScrollDir(TScrollDirection Value);
    uint32_t GetBGColor() const { return FBGColor; }
    void SetBGColor(uint32_t Value);
    bool GetAlwaysSelected() const { return FAlwaysSelected; }
    void SetAlwaysSelected(bool Value);
    bool GetAutoChangeChecker() const { return Image->GetAutoChangeChecker(); }
    void SetAutoChangeChecker(bool Value) { Image->SetAutoChangeChecker(Value); }
    TSelectionType GetSelectionType() const { return FSelectionType; }
    void SetSelectionType(TSelectionType Value) { FSelectionType = Value; }
    int GetItemDistance() const { return FItemDist; }
    void SetItemDistance(int Value) { FItemDist = std::max(0, Value); }
    bool GetAllowReorder() const { return FAllowReorder; }
    void SetAllowReorder(bool Value) { FAllowReorder = Value; }
    TScrollDirection GetReorderPreviewDirection() const { return FPrevDir; }
    void SetReorderPreviewDirection(TScrollDirection Value) { FPrevDir = Value; }
    bool GetShowTextAsHint() const { return FShowTextAsHint; }
    void SetShowTextAsHint(bool Value) { FShowTextAsHint = Value; }
    bool GetAlwaysShowScrollbar() const { return FAlwaysShowScrollbar; }
    void SetAlwaysShowScrollbar(bool Value);
    bool GetSelectOnMouseDown() const { return FSelectOnMouseDown; }
    void SetSelectOnMouseDown(bool Value) { FSelectOnMouseDown = Value; }
    bool GetCanDrag() const { return fCanDrag; }
    void SetCanDrag(bool Value) { fCanDrag = Value; }
    bool GetCanDragExternal() const { return fCanDragExt; }
    void SetCanDragExternal(bool Value) { fCanDragExt = Value; }
    int GetCustomItemWidth() const { return FItemWidth; }
    void SetCustomItemWidth(int Value) { FItemWidth = Value; }
    int GetCustomItemHeight() const { return FItemHeight; }
    void SetCustomItemHeight(int Value) { FItemHeight = Value; }
    bool GetAllowDoubleClick() const { return FAllowDoubleClick; }
    void SetAllowDoubleClick(bool Value) { FAllowDoubleClick = Value; }
    int GetLastSelected() const { return LastSelected; }

    TGDIImage* InnerImage() const { return Image; }
    TCustomHint& Hint() { return Hnt; }
    // The drop marker while a reorder drag is over the list (empty otherwise).
    TGPRectF GetDropMarker() const { return DraggedItemRect; }
    TGPRectF GetSelectionRect() const { return SelectionRect; }
    bool IsDrawingSelection() const { return CanDrawSelection; }
    int GetDownIndex() const { return DownIndex; }

    TItemClickedNotifyEvent OnItemClicked;
    TNotifyEvent OnItemDblClicked;
    TItemReorderedNotifyEvent OnItemReordered;
    TNotifyEvent OnClicked;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    // Drags that started elsewhere; Sender is the inner image.
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    // A drag started in this list ended: over Target when it was dropped there.
    TInProcessDrag::TEndDragEvent OnEndDrag;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class TCustomItemHelper;
    // Counts the event handling in progress; items removed meanwhile are freed when the
    // outermost handling returns.
    class TEventScope {
    public:
        explicit TEventScope(TGDIList& list) : FList(list) { ++FList.FEventDepth; }
        ~TEventScope()
        {
            if (--FList.FEventDepth == 0)
                FList.FRemoved.clear();
        }
        TEventScope(const TEventScope&) = delete;
        TEventScope& operator=(const TEventScope&) = delete;

    private:
        TGDIList& FList;
    };

    void LayoutParts();
    void SetItemSize(TGDIListItem* Item);
    void Dispose(std::unique_ptr<TGDIListItem> Item);
    bool ValidIndex(int Index) const { return Index >= 0 && Index < GetCount(); }
    QPoint GlobalPos(int X, int Y) const;
    void DrawOverlay(const TGPRectF& Rect);
    void ScrollChange();

    void ImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ImageMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y);
    void ImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void RubberBand(Qt::KeyboardModifiers Shift, int X, int Y);
    bool ImageDragOver(QObject* Source, int X, int Y, TDragState State);
    void ImageDragDrop(QObject* Source, int X, int Y);

    bool FAllowDoubleClick = true;
    TCustomHint Hnt;
    TGDIImage* Image;
    TSelectableContainer<TGDIListItem> FItems;
    QScrollBar* VertScrollBar;
    QScrollBar* HorzScrollBar;
    TScrollDirection FScrollDir = TScrollDirection::sdVert;
    TSelectionType FSelectionType = TSelectionType::stSingle;
    int LastSelected = 0;
    int FItemDist = 0;
    bool FAlwaysSelected = false;
    uint32_t FBGColor;
    bool fCanDrag = false;
    QPoint ClickPos;
    QPoint DragPos;
    int DownIndex = -1;
    bool CanDrawSelection = false;
    std::vector<bool> WasSelected;
    TGPRectF SelectionRect;
    TGPRectF DraggedItemRect;
    int NewIndex = -1;
    int OldIndex = -1;
    bool FAllowReorder = false;
    TScrollDirection FPrevDir = TScrollDirection::sdVert;
    TItemType FItemType = TItemType::itSmallThumb;
    int FItemWidth = 50;
    int FItemHeight = 50;
    bool FShowTextAsHint = true;
    bool WasDoubleclicked = false;
    bool fCanDragExt = false;
    bool FAlwaysShowScrollbar = false;
    int FSelectOnMouseUp = -1;
    bool FSelectOnMouseDown = false;
    Qt::MouseButton MButton = Qt::NoButton;

    int FWheelRest = 0;
    int FEventDepth = 0;
    bool FDrawing = false;
    bool FRefreshing = false;
    std::vector<std::unique_ptr<TGDIListItem>> FRemoved;
};

// Sizes the cells of an itCustom list whose cell size the user changes; a caption band
// of 15 pixels under the picture when captions are shown.
class TCustomItemHelper {
public:
    explicit TCustomItemHelper(TGDIList* Lst) : FLst(Lst) {}
    void Resize(int Size);
    void ShowText(bool Value);

private:
    TGDIList* FLst;
};

} // namespace velto
