/*
 * Builds the side bar of frame thumbnails for a document window, keeps it matched to the document
 * and handles drags dropped on the side bar or the canvas. Thumbnails sit in document order, so
 * item i stands for frame i, and each keeps a pointer to its frame. Refreshes first compare those
 * pointers with the document and refill the whole list on a mismatch; otherwise they redraw what
 * is there. A click travels from the list's callback through the selection manager to the
 * document, then to the canvas and the observers. A reorder of frames changes the document to
 * follow the thumbnails, while a reorder of layers is handed to the layer manager.
 */
#include "Workspace/FormCanvas.h"

#include "Model/Convert.h"
#include "Model/GDIColors.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"
#include "Platform/GPBrush.h"
#include "Workspace/AppContext.h"
#include "Workspace/DragSeam.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIListItemSidebar.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WindowManager.h"

#include <QApplication>

#include <cmath>

namespace velto {

namespace {

// The bar is 32 pixels wider than a thumbnail (127 - 95), which leaves room beside it for the
// permanently shown scroll bar.
constexpr int SidebarWidth = 127;
constexpr int ThumbnailWidth = 95;
constexpr int ThumbnailHeight = 110;
constexpr int ThumbnailDistance = 5;
constexpr int CompressedSide = 256;
constexpr uint32_t BadgeDisc = 0xFF474747u;
constexpr uint32_t BadgeGlyph = 0xFFE0E0E0u;
constexpr float BadgeSize = 15;
// The badge's square starts this far left of the item's right edge and below its top.
constexpr float BadgeRight = 20;
constexpr float BadgeTop = 4;

// Whether captions carry the frame's index: the frames of animated cursors and image
// strips are numbered.
bool NumberedFrames(const TVTMultiImage& Document)
{
    return dynamic_cast<const TVTAni*>(&Document) || dynamic_cast<const TVTToolbar*>(&Document);
}

bool AllOneSize(const TVTMultiImage& Document)
{
    // Every later frame is compared with frame 0. With one frame or none the loop body never runs,
    // so the answer is true and first is not dereferenced.
    const TVTImage* first = Document.GetImage(0);
    for (int i = 1; i < Document.GetImageCount(); ++i) {
        const TVTImage* frame = Document.GetImage(i);
        if (frame->GetWidth() != first->GetWidth() || frame->GetHeight() != first->GetHeight())
            return false;
    }
    return true;
}

bool IsExplorerList(const QObject* Source)
{
    return Source && Source->objectName() == ExplorerFileListName;
}

// A document window's side bar, while at least one window exists.
bool IsSidebar(const QObject* Source)
{
    // The cast comes first because it turns a null source into false before objectName is called.
    return qobject_cast<const TGDIList*>(Source) && Source->objectName() == QLatin1String("SideBar") && WinMngr &&
           WinMngr->GetCount() > 0;
}

// A canvas: the drag of a selection out of a window.
bool IsCanvas(const QObject* Source)
{
    return qobject_cast<const TGDIAdvancedImage*>(Source) != nullptr;
}

// Null without an application context or a drag manager; both drop handlers then leave the drop
// alone.
IDragManager* Drags()
{
    return AppContext ? AppContext->DragMngr : nullptr;
}

void Notify(TSubject* subject)
{
    if (subject)
        subject->Notify();
}

} // namespace

QString SidebarCaption(const TVTMultiImage& Document, int Index)
{
    const TVTImage* frame = Document.GetImage(Index);
    if (!frame)
        return {};
    // A 32 by 16 frame whose data type has the integer value 5 reads "32x16 - 5"; at index 2 of a
    // numbered document it becomes "2: 32x16 - 5". Indexes count from zero.
    QString caption =
        QStringLiteral("%1x%2 - %3").arg(frame->GetWidth()).arg(frame->GetHeight()).arg(int(frame->FDataType));
    if (NumberedFrames(Document))
        caption.prepend(QString::number(Index) + QStringLiteral(": "));
    return caption;
}

TGDIListItemSidebar::TGDIListItemSidebar()
{
    SetTextPosition(TTextPosition::tpUnderBitmap);
}

std::unique_ptr<TGPFont> TGDIListItemSidebar::GetFont()
{
    // An item outside a list has no list font to take, so it gets a fixed one: 8 points at 96 dots
    // per inch, 8 * 96 / 72, or about 10.7 pixels.
    if (!Parent())
        return std::make_unique<TGPFont>(QStringLiteral("DejaVu Sans"), float(8 * 96 / 72.0));
    return TGDIListItem::GetFont();
}

void TGDIListItemSidebar::SetImage(TVTImage* Value)
{
    // Just the pointer is kept, and SidebarShowsDocument later compares it with the document's
    // frame to tell whether this thumbnail is still current.
    FImage = Value;
    BitmapRedraw();
}

void TGDIListItemSidebar::BitmapRedraw()
{
    // The base class prepares the item's bitmap first, and the frame is then drawn over it.
    // Without a parent list, a frame or either bitmap, the base result stands.
    TGDIListItem::BitmapRedraw();
    if (!FImage || !Parent() || FBitmap.IsNull() || FImage->FBitmap.IsNull())
        return;
    const TGPBitmap& picture = FImage->FBitmap;
    const TGPRectF fitted =
        TConvertCoordinate::GetImgDest({0, 0, float(FBitmap.GetWidth()), float(FBitmap.GetHeight())},
                                       {0, 0, float(picture.GetWidth()), float(picture.GetHeight())});
    // Whole pixels keep a frame shown at its own size sharp.
    const TGPRectF dest{std::round(fitted.X), std::round(fitted.Y), std::round(fitted.Width),
                        std::round(fitted.Height)};
    // Rounding can remove a very thin side altogether: a fitted height of 0.3 becomes 0, and there
    // is nothing to draw.
    if (dest.Width <= 0 || dest.Height <= 0)
        return;
    // One side larger than its target is enough to count as shrunk. A picture 256 wide drawn 95
    // wide is smoothed, while one drawn at its own size or larger keeps hard pixel edges.
    const bool shrunk = picture.GetWidth() > dest.Width || picture.GetHeight() > dest.Height;
    TGPGraphics canvas(FBitmap);
    canvas.SetInterpolationMode(shrunk ? TInterpolationMode::InterpolationModeHighQualityBilinear
                                       : TInterpolationMode::InterpolationModeNearestNeighbor);
    canvas.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    canvas.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
    canvas.DrawImage(picture, dest);
}

bool TGDIListItemSidebar::ShowsCompressionBadge() const
{
    const auto* icon = dynamic_cast<const TVTImageIcon*>(FImage);
    // Both sides must reach 256, so a compressed 256 by 255 icon image gets no badge. A null frame
    // or one that is not an icon image fails the cast and gets none either.
    return FAllowCompressionIndicator && icon && icon->FCompress && icon->GetWidth() >= CompressedSide &&
           icon->GetHeight() >= CompressedSide;
}

void TGDIListItemSidebar::DrawAdditional(TGPGraphics& Canvas, float X, float Y)
{
    TGDIListItem::DrawAdditional(Canvas, X, Y);
    if (!ShowsCompressionBadge())
        return;
    // For an item 95 wide at X = 0 the disc starts at 75 and ends at 90, five pixels short of the
    // right edge.
    const float left = X + float(GetWidth()) - BadgeRight;
    const float top = Y + BadgeTop;
    // The canvas belongs to the caller, so its smoothing mode is saved here and put back after the
    // badge. The disc needs smooth edges, the glyph's strokes sharp ones.
    const TSmoothingMode smoothing = Canvas.GetSmoothingMode();
    Canvas.SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
    Canvas.FillEllipse(TGPSolidBrush(BadgeDisc), {left, top, BadgeSize, BadgeSize});
    Canvas.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    // The glyph, in whole pixels relative to the disc's square.
    const TGPSolidBrush glyph(BadgeGlyph);
    // The strokes reach at most 13 across and 12 down, which keeps them within the 15-pixel
    // square.
    const TGPRectF strokes[] = {{4, 6, 5, 4},  {4, 4, 6, 1},  {4, 11, 6, 1},
                                {11, 4, 1, 8}, {10, 5, 3, 1}, {10, 10, 3, 1}};
    for (const TGPRectF& stroke : strokes)
        Canvas.FillRectangle(glyph, {left + stroke.X, top + stroke.Y, stroke.Width, stroke.Height});
    Canvas.SetSmoothingMode(smoothing);
}

QWidget* TfrmCanvas::CreateSidebar()
{
    SideBar = new TGDIList(this);
    SideBar->setObjectName(QStringLiteral("SideBar"));
    SideBar->setFixedWidth(SidebarWidth);
    SideBar->SetItemType(TItemType::itCustom);
    SideBar->SetCustomItemWidth(ThumbnailWidth);
    SideBar->SetCustomItemHeight(ThumbnailHeight);
    SideBar->SetItemDistance(ThumbnailDistance);
    SideBar->SetAlwaysSelected(true);
    SideBar->SetReorderPreviewDirection(TScrollDirection::sdHoriz);
    SideBar->SetAlwaysShowScrollbar(true);
    SideBar->SetAutoChangeChecker(true);
    SideBar->SetCanDragExternal(true);
    SideBar->SetSelectOnMouseDown(true);
    SideBar->SetShowTextAsHint(false);
    SideBar->SetBGColor(TGDIColors::Window());
    SideBar->setToolTip(QString());
    // The callbacks capture this window, so they must be cleared through DetachSidebar before the
    // window stops being usable. The reorder callback is not set here but in SetSidebarReorder,
    // which picks it by the kind of document.
    SideBar->OnItemClicked = [this](QObject*, int Index, Qt::MouseButton) { SidebarItemClicked(Index); };
    SideBar->OnMouseEnter = [this](QObject*) { CapHint->ForceHideHint(); };
    SideBar->OnDragOver = [this](QObject*, QObject* Source, int, int, TDragState) { return SidebarDragOver(Source); };
    // The list's drop callback does not carry the modifier keys, so they are read at the moment of
    // the drop.
    SideBar->OnDragDrop = [this](QObject*, QObject* Source, int, int) {
        SidebarDragDrop(Source, QApplication::keyboardModifiers());
    };
    SideBar->InnerImage()->installEventFilter(this);
    Components().Add(SideBar);
    return SideBar;
}

// Undoes the connections of CreateSidebar and SetSidebarReorder, so that a late event from the
// list cannot call into a window being torn down.
void TfrmCanvas::DetachSidebar()
{
    SideBar->OnItemClicked = nullptr;
    SideBar->OnItemReordered = nullptr;
    SideBar->OnMouseEnter = nullptr;
    SideBar->OnDragOver = nullptr;
    SideBar->OnDragDrop = nullptr;
    SideBar->InnerImage()->removeEventFilter(this);
}

QObject* TfrmCanvas::SidebarImage() const
{
    return SideBar->InnerImage();
}

void TfrmCanvas::SetCompressionIndicators(bool Allow)
{
    // This reaches just the thumbnails present now; FillSidebar sets the flag anew from the
    // document's preferred extension.
    for (int i = 0; i < SideBar->GetCount(); ++i)
        if (auto* thumbnail = dynamic_cast<TGDIListItemSidebar*>(SideBar->GetItem(i)))
            thumbnail->SetAllowCompressionIndicator(Allow);
    SideBar->DrawItems();
    SideBar->InnerImage()->Repaint();
}

void TfrmCanvas::SetSidebarReorder(bool Layers)
{
    SideBar->SetAllowReorder(true);
    SideBar->SetCanDrag(true);
    // The list has a single reorder callback, so setting one kind replaces the other and a move is
    // never handled twice.
    if (Layers)
        SideBar->OnItemReordered = [this](QObject*, int OldIndex, int NewIndex) { LayerReordered(OldIndex, NewIndex); };
    else
        SideBar->OnItemReordered = [this](QObject*, int OldIndex, int NewIndex) { ItemReordered(OldIndex, NewIndex); };
}

void TfrmCanvas::ShowSidebar(bool Show)
{
    SideBar->setVisible(Show);
    actLocalSidebar->setChecked(Show);
    SetActions();
}

void TfrmCanvas::FillSidebar()
{
    // Old items go first, so a window without a document ends with an empty bar. The scroll bar
    // and the drawing are brought up to date once, after the loop.
    SideBar->ClearBatch();
    if (FImage) {
        const bool indicator = FImage->FPreferedExtension == ftIco;
        for (int i = 0; i < FImage->GetImageCount(); ++i) {
            auto item = std::make_unique<TGDIListItemSidebar>();
            item->SetAllowCompressionIndicator(indicator);
            item->SetImage(FImage->GetImage(i));
            item->SetCaption(SidebarCaption(*FImage, i));
            SideBar->AddBatch(std::move(item));
        }
    }
    SideBar->RefreshScrolbar();
    ShowSidebarSelection();
}

bool TfrmCanvas::SidebarShowsDocument() const
{
    const int count = FImage ? FImage->GetImageCount() : 0;
    if (SideBar->GetCount() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        const auto* item = dynamic_cast<const TGDIListItemSidebar*>(SideBar->GetItem(i));
        // Comparing pointers catches a replaced or moved frame even when the count is unchanged. A
        // frame edited in place still passes, which is why ChangedSidebar redraws its thumbnail
        // afterwards.
        if (!item || item->GetImage() != FImage->GetImage(i))
            return false;
    }
    return true;
}

void TfrmCanvas::RefreshSidebar()
{
    // Frames added, removed or replaced without a refill get their thumbnails first.
    if (!SidebarShowsDocument()) {
        FillSidebar();
        return;
    }
    ShowSidebarSelection();
}

void TfrmCanvas::ShowSidebarSelection()
{
    if (FImage)
        if (TGDIListItem* item = SideBar->GetItem(FImage->SelectedIndex()); item && !SideBar->IsSelect(item))
            SideBar->Select(item);
    // The redraw happens even when the selection was already right, because callers also rely on
    // it to show new items.
    SideBar->DrawItems();
    SideBar->InnerImage()->Repaint();
}

void TfrmCanvas::RedrawThumbnail(int Index)
{
    auto* item = dynamic_cast<TGDIListItemSidebar*>(SideBar->GetItem(Index));
    if (!item || !FImage)
        return;
    // The caption is rebuilt because an edit may have changed the frame's size or data type. Then
    // the order matters: the item's own bitmap, the list's image, and last the screen.
    item->SetCaption(SidebarCaption(*FImage, Index));
    item->Redraw();
    SideBar->DrawItem(Index);
    SideBar->InnerImage()->Repaint();
}

void TfrmCanvas::ChangedSidebar()
{
    if (!SidebarShowsDocument()) {
        FillSidebar();
        return;
    }
    if (!FImage || SideBar->GetCount() == 0)
        return;
    const int index = FImage->SelectedIndex();
    if (index < 0 || index >= SideBar->GetCount())
        return;
    RedrawThumbnail(index);
}

void TfrmCanvas::SidebarItemClicked(int Index)
{
    // A click on the frame already selected stops here, so it neither drops the selection nor
    // notifies observers.
    if (!FImage || Index < 0 || Index >= FImage->GetImageCount() || FImage->SelectedIndex() == Index)
        return;
    TVTImage* frame = FImage->GetImage(Index);
    if (AppContext && AppContext->SelMngr)
        AppContext->SelMngr->DropSelection();
    // Dropping records a step and may refill the side bar; the frame is found again.
    if (!FImage)
        return;
    FImage->Select(frame);
    // Frames of different sizes, say 16 by 16 and 32 by 32, need the zoom worked out again.
    // Repainting is held back meanwhile, so the new frame does not flash up at the old zoom.
    if (!AllOneSize(*FImage)) {
        TGDIZoomImage* image = imgCanvas->Image();
        image->SetAllowRepaint(false);
        Render(false);
        if (FAutoZoom)
            ZoomFit();
        else
            ZoomFromImage();
        image->SetAllowRepaint(true);
        image->Repaint();
    } else if (!FImage->FHasLayers) {
        // With equal sizes the zoom still fits and composing is enough. A layered document of
        // equal sizes is not composed again here and goes straight to the notifications.
        Render(false);
        imgCanvas->Image()->Repaint();
    }
    if (SubjectMngr) {
        // Observers are told last, when the document already has its new selection.
        Notify(SubjectMngr->FImageChanged.get());
        Notify(SubjectMngr->FImageSelected.get());
    }
}

void TfrmCanvas::ItemReordered(int OldIndex, int NewIndex)
{
    if (!FImage || OldIndex == NewIndex || OldIndex < 0 || NewIndex < 0 || OldIndex >= FImage->GetImageCount() ||
        NewIndex >= FImage->GetImageCount())
        return;
    // Neighbours are exchanged step by step so the frames in between keep their order. Moving 0 to
    // 2 in A B C gives B A C, then B C A; one swap of 0 and 2 would give C B A.
    const int step = OldIndex < NewIndex ? 1 : -1;
    for (int i = OldIndex; i != NewIndex; i += step)
        FImage->Exchange(i, i + step);
    // The order is saved with the file.
    FModified = true;
    // Other captions hold no index, so a move leaves them correct.
    if (NumberedFrames(*FImage))
        for (int i = 0; i < SideBar->GetCount(); ++i)
            if (TGDIListItem* item = SideBar->GetItem(i))
                item->SetCaption(SidebarCaption(*FImage, i));
    SideBar->DrawItems();
    SideBar->InnerImage()->Repaint();
}

void TfrmCanvas::LayerReordered(int OldIndex, int NewIndex)
{
    // Unlike ItemReordered, this touches neither the frames nor the modified mark itself; the
    // layer manager is asked to make the move.
    if (OldIndex != NewIndex && AppContext && AppContext->LayerMngr)
        AppContext->LayerMngr->Move(OldIndex, NewIndex);
}

bool TfrmCanvas::CanvasDragOver(QObject* Source) const
{
    return IsExplorerList(Source) || IsSidebar(Source) || IsCanvas(Source);
}

void TfrmCanvas::CanvasDragDrop(QObject* Source, Qt::KeyboardModifiers Shift)
{
    IDragManager* drags = Drags();
    if (!drags || !CanvasDragOver(Source))
        return;
    // The window is selected before the transfer, since the Explorer calls below take no target
    // window.
    SelectSelf();
    if (IsExplorerList(Source)) {
        if (Shift.testFlag(Qt::ControlModifier))
            drags->ExplorerToMask();
        else
            drags->ExplorerToSelection();
    } else if (IsSidebar(Source)) {
        drags->SidebarToSelection(Source, this);
    } else {
        // CanvasDragOver accepted the source above, so what is left here can only be a canvas.
        drags->SelectionToSelection(Source, this, 0, 0);
    }
}

bool TfrmCanvas::SidebarDragOver(QObject* Source) const
{
    // Unlike the canvas, the side bar refuses a selection dragged out of a canvas.
    return IsExplorerList(Source) || IsSidebar(Source);
}

void TfrmCanvas::SidebarDragDrop(QObject* Source, Qt::KeyboardModifiers Shift)
{
    IDragManager* drags = Drags();
    if (!drags || !SidebarDragOver(Source))
        return;
    if (IsExplorerList(Source)) {
        SelectSelf();
        if (Shift.testFlag(Qt::ControlModifier))
            drags->ExplorerToMask();
        else
            drags->ExplorerToSidebar();
    } else if (Source != SideBar) {
        // A drag inside the own side bar is the list's own reorder.
        SelectSelf();
        drags->SidebarToSidebar(Source, SideBar);
    }
}

} // namespace velto
