/*
 * Keeps the rows of a layer list in step with the layered document of the selected window: row i
 * stands for layer i, index 0 is the top layer and higher indices lie beneath it. Commands change
 * the document and the rows at the same index, then render the window and notify the subjects. The
 * manager observes those subjects itself, so a notification comes back through UpdateObserver to
 * redraw or reselect rows. FWindow is the window shown, null when there is no layered document,
 * and the layer is looked up from it on each use. An opacity change is held back, so other edits
 * flush it first.
 */
#include "Workspace/LayerManager.h"

#include "Formats/IOManager.h"
#include "Model/FileTypes.h"
#include "Model/GDIColors.h"
#include "Model/GDIUtils.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Platform/GPBrush.h"
#include "Platform/GPPath.h"
#include "Platform/GPPen.h"
#include "Services/Core/Language.h"
#include "Workspace/AppContext.h"
#include "Workspace/ControlEvents.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormLayerProperties.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace velto {

TLayerManager* LayerMngr = nullptr;

const QString TLayerManager::Section = QStringLiteral("frmLayers");

namespace {

// Room kept after the caption for the visibility box.
constexpr int VisibilityRoom = 20;

// The constructor attaches to this list and the destructor detaches from it; UpdateObserver has a
// branch for each entry. A subject added here needs a branch there too.
std::vector<TSubject*> WatchedSubjects()
{
    if (!SubjectMngr)
        return {};
    return {SubjectMngr->FWindowSelected.get(),   SubjectMngr->FWindowClosed.get(),
            SubjectMngr->FImageChanged.get(),     SubjectMngr->FImageSelected.get(),
            SubjectMngr->FAllLayersChanged.get(), SubjectMngr->FWorkspaceChanged.get()};
}

TVTLayeredImage* LayeredImageOf(const TfrmCanvas* Window)
{
    return Window ? dynamic_cast<TVTLayeredImage*>(Window->GetImage()) : nullptr;
}

// Merges Upper into Lower with Upper's operator and opacity; a hidden layer adds nothing.
void MergeInto(TVTImageLayer& Upper, TVTImageLayer& Lower)
{
    // Lower stays as it is, yet the callers delete Upper afterwards, so merging a hidden layer
    // discards its picture.
    if (!Upper.FVisible)
        return;
    const TBlend* blend = Upper.GetBlendObject();
    TGDIBitmap::Merge(Upper.FBitmap, Lower.FBitmap, 0, 0, Upper.GetWidth(), Upper.GetHeight(),
                      blend ? *blend : NormalBlend, Upper.GetOpacity());
}

// Whether a file of that kind holds a picture: a document or an image, not a file to
// extract from.
bool HoldsPicture(TFileTypes Type)
{
    const TFileActions action = GetFileAction(Type);
    return action == faOpen || action == faOpenMac || action == faImport;
}

} // namespace

TGDIListItemLayer::TGDIListItemLayer()
{
    FSpaceAfterText = VisibilityRoom;
}

// Both edges count. In a row of 200 by 40 the box takes x from 179 to 195 and y from 12 to 28.
// DrawAdditional places its frame from the same offsets, so change the two together.
bool TGDIListItemLayer::InVisibilityBox(int W, int H, int X, int Y)
{
    return X >= W - 21 && X <= W - 5 && Y >= H / 2 - 8 && Y <= H / 2 + 8;
}

// Draws the layer centred over what the base class drew, scaled to fit the shorter side. A 64 by
// 16 layer in a 32 by 32 bitmap gets scale 0.5 and is drawn 32 by 8 at (0, 12). Smaller layers are
// enlarged.
void TGDIListItemLayer::BitmapRedraw()
{
    TGDIListItem::BitmapRedraw();
    if (!FImage || FBitmap.IsNull() || FImage->FBitmap.IsNull())
        return;
    const float side = float(std::min(FBitmap.GetWidth(), FBitmap.GetHeight()));
    const float w = float(FImage->GetWidth());
    const float h = float(FImage->GetHeight());
    const float scale = std::min(side / w, side / h);
    // A very long or thin layer would shrink below a pixel: 320 by 2 at scale 0.1 gives a height
    // of 0.2, raised here to 1.
    const float dw = std::max(1.0f, w * scale);
    const float dh = std::max(1.0f, h * scale);
    TGPGraphics canvas(FBitmap);
    canvas.DrawImage(FImage->FBitmap,
                     {(float(FBitmap.GetWidth()) - dw) / 2, (float(FBitmap.GetHeight()) - dh) / 2, dw, dh});
}

void TGDIListItemLayer::DrawAdditional(TGPGraphics& Canvas, float X, float Y)
{
    const float left = X + float(FWidth - 21);
    const float top = Y + float(FHeight / 2 - 8);
    const TGPSolidBrush frame(TGDIColors::BtnShadow());
    Canvas.FillRectangle(frame, {left, top, 16, 1});
    Canvas.FillRectangle(frame, {left, top + 15, 16, 1});
    Canvas.FillRectangle(frame, {left, top, 1, 16});
    Canvas.FillRectangle(frame, {left + 15, top, 1, 16});
    if (!FImage || !FImage->FVisible)
        return;
    // The canvas belongs to the caller, so its smoothing mode is put back after the eye is drawn.
    const TSmoothingMode previous = Canvas.GetSmoothingMode();
    Canvas.SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
    Canvas.FillEllipse(TGPSolidBrush(TGDIColors::BtnText()),
                       {X + float(FWidth - 16), Y + float(FHeight / 2 - 3), 5, 5});
    // Two arcs of 100 degrees, from circles set 9 pixels apart in height, form the lids around the
    // dot.
    TGPGraphicsPath upper;
    upper.AddArc({left, top - 5, 16, 16}, 40, 100);
    TGPGraphicsPath lower;
    lower.AddArc({left, top + 4, 16, 16}, 220, 100);
    const TGPPen pen(TGDIColors::BtnText());
    Canvas.DrawPath(pen, upper);
    Canvas.DrawPath(pen, lower);
    Canvas.SetSmoothingMode(previous);
}

void TGDIListItemLayer::MouseDown(TGDIList* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    const bool inBox = Button == Qt::LeftButton && InVisibilityBox(FWidth, FHeight, X, Y);
    // Set on each press, so two quick clicks in the box toggle twice instead of counting as a
    // double click, and the next press outside it allows double clicks again.
    if (Sender)
        Sender->SetAllowDoubleClick(!inBox);
    if (!inBox || !FImage)
        return;
    FImage->FVisible = !FImage->FVisible;
    // Leads to TLayerManager::VisibleChange, which only notes the change. The picture is rendered
    // when the list reports the click to ItemClicked.
    RaiseEvent(FOnVisibleChange, this, Button);
}

bool TGDIListItemLayer::CanSelect(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    // The answer is also stored, because ItemClicked reads FCanSelect to tell a click in the
    // visibility box from one that selects the layer.
    FCanSelect = !(Button == Qt::LeftButton && InVisibilityBox(FWidth, FHeight, X, Y));
    return FCanSelect;
}

TLayerManager::TLayerManager(TGDIList& List)
    : FList(List), FOpacityStep(Section, QStringLiteral("actProperties"), htLayerProp)
{
    // These handlers capture this while the list is merely referenced, so the destructor has to
    // clear them.
    FList.OnItemClicked = [this](QObject*, int Index, Qt::MouseButton Button) { ItemClicked(Index, Button); };
    FList.OnItemDblClicked = [this](QObject*) { RaiseEvent(FOnItemDoubleClicked); };
    FList.OnItemReordered = [this](QObject*, int OldIndex, int NewIndex) { ItemReordered(OldIndex, NewIndex); };
    for (TSubject* subject : WatchedSubjects())
        subject->Attach(this);
    // The panel starts empty and disabled, until a notification or RefreshList finds a layered
    // document.
    DisableForm();
}

TLayerManager::~TLayerManager()
{
    for (TSubject* subject : WatchedSubjects())
        subject->Detach(this);
    FList.OnItemClicked = nullptr;
    FList.OnItemDblClicked = nullptr;
    FList.OnItemReordered = nullptr;
}

TVTLayeredImage* TLayerManager::Image() const
{
    return LayeredImageOf(FWindow);
}

TVTImageLayer* TLayerManager::SelectedLayer() const
{
    TVTLayeredImage* image = Image();
    return image ? dynamic_cast<TVTImageLayer*>(image->Selected()) : nullptr;
}

int TLayerManager::SelectedIndex() const
{
    TVTLayeredImage* image = Image();
    return image ? image->SelectedIndex() : -1;
}

TGDIListItemLayer* TLayerManager::ItemAt(int Index) const
{
    return dynamic_cast<TGDIListItemLayer*>(FList.GetItem(Index));
}

void TLayerManager::Notify(TSubject* Subject)
{
    if (Subject)
        Subject->Notify();
}

void TLayerManager::DropSelection()
{
    if (AppContext && AppContext->SelMngr)
        AppContext->SelMngr->DropSelection();
}

void TLayerManager::ItemSelected()
{
    RaiseEvent(FOnItemSelected);
}

// Called ahead of other edits and before the window changes, so the held opacity step enters the
// history before theirs and still belongs to its own window.
void TLayerManager::FlushPending()
{
    FOpacityStep.Flush();
}

// The step is given the layer selected at this moment, so any change of selection must come before
// the call. Without a history manager the window is still marked as modified.
void TLayerManager::Record(const QString& Key, THistoryType HistType)
{
    if (!FWindow)
        return;
    if (HistoryMngr)
        HistoryMngr->AddToHistory(*FWindow, SelectedLayer(), Section, Key, HistType);
    else
        FWindow->SetModified(true);
}

void TLayerManager::RenderChanged()
{
    if (!FWindow)
        return;
    FWindow->Render(true);
    // This notification also reaches UpdateObserver, which redraws the selected row's thumbnail.
    // Callers need not repaint that row themselves.
    if (SubjectMngr)
        Notify(SubjectMngr->FImageChanged.get());
}

void TLayerManager::EnabledForm()
{
    FList.Clear();
    FEnabled = true;
    RaiseEvent(FOnEnable, true);
}

void TLayerManager::DisableForm()
{
    FList.Clear();
    FEnabled = false;
    RaiseEvent(FOnEnable, false);
}

void TLayerManager::RefreshList()
{
    // Must come first, while FWindow is still the window the held step was made in.
    FlushPending();
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    TVTLayeredImage* image = LayeredImageOf(window);
    if (!image) {
        FWindow = nullptr;
        DisableForm();
        ItemSelected();
        return;
    }
    EnabledForm();
    FWindow = window;
    FillFromImage(*image);
}

void TLayerManager::FillFromImage(TVTLayeredImage& Img)
{
    FList.ClearBatch();
    for (int i = 0; i < Img.GetImageCount(); ++i) {
        std::unique_ptr<TGDIListItemLayer> item = CreateItem(Img.Layer(i)->FName);
        item->FImage = Img.Layer(i);
        TGDIListItemLayer* raw = item.get();
        FList.AddBatch(std::move(item));
        // The list owns the row by now, so it is reached through raw.
        raw->BitmapRedraw();
    }
    SelectItemOfImage();
    ItemSelected();
    FList.DrawItems();
}

std::unique_ptr<TGDIListItemLayer> TLayerManager::CreateItem(const QString& Text)
{
    auto item = std::make_unique<TGDIListItemLayer>();
    item->SetCaption(Text);
    item->FOnVisibleChange = [this](TGDIListItemLayer*, Qt::MouseButton) { VisibleChange(); };
    return item;
}

void TLayerManager::SelectItemOfImage()
{
    TGDIListItem* item = FList.GetItem(SelectedIndex());
    if (!item)
        return;
    // Rows follow the document's selection here, not the other way round. A row that is already
    // the single selected one is left alone.
    if (!FList.IsSelect(item) || FList.GetSelectedCount() != 1) {
        FList.UnSelectAll();
        FList.Select(item);
    }
}

// The document must already hold Layer at Index, or rows and layers would no longer match. Drawing
// the list is left to the caller.
void TLayerManager::InsertItem(int Index, TVTImageLayer& Layer)
{
    std::unique_ptr<TGDIListItemLayer> item = CreateItem(Layer.FName);
    item->FImage = &Layer;
    TGDIListItemLayer* raw = item.get();
    FList.InsertBatch(Index, std::move(item));
    raw->BitmapRedraw();
    FList.UnSelectAll();
    FList.Select(raw);
    ItemSelected();
}

QString TLayerManager::GetNextName() const
{
    const QString base = Lang.ReadMessage(QStringLiteral("msgLayer"), QStringLiteral("Layer"));
    // With rows "Layer 2", "Layer 7" and "Layer x" the largest number is 7 and the result is
    // "Layer 8"; the text that is no number is skipped. Without any numbered row the result is
    // "Layer 1". Gaps are not filled.
    qint64 largest = 0;
    for (const auto& item : FList) {
        const QString caption = item->GetText();
        if (!caption.startsWith(base, Qt::CaseSensitive))
            continue;
        bool ok = false;
        const qint64 number = caption.mid(base.size() + 1).toLongLong(&ok);
        if (ok)
            largest = std::max(largest, number);
    }
    // One more than the largest, counted without overflow.
    const quint64 next = quint64(largest) + 1;
    return base + QLatin1Char(' ') + QString::number(next);
}

void TLayerManager::New()
{
    TVTLayeredImage* image = Image();
    const TVTImage* selected = image ? image->Selected() : nullptr;
    if (!selected)
        return;
    FlushPending();
    DropSelection();
    // The new layer takes the selected one's index and so lies directly above it; the old layer
    // moves to index + 1.
    const int index = std::max(0, image->SelectedIndex());
    const int zoom = image->GetZoom();
    if (image->InsertNewImage(selected->GetWidth(), selected->GetHeight(), bc32Bits, index) < 0)
        return;
    TVTImageLayer& layer = *image->Layer(index);
    layer.SetZoom(zoom);
    // The name is set before InsertItem, which copies it into the row's caption. GetNextName reads
    // the existing rows, so the new one is not counted.
    layer.FName = GetNextName();
    FWindow->FillSidebar();
    InsertItem(index, layer);
    if (SubjectMngr)
        Notify(SubjectMngr->FImageSelected.get());
    FList.ScrollToFirstSelected();
    FList.DrawItems();
    FWindow->Render(true);
}

void TLayerManager::Duplicate()
{
    TVTLayeredImage* image = Image();
    const TVTImage* selected = image ? image->Selected() : nullptr;
    if (!selected)
        return;
    FlushPending();
    DropSelection();
    const int index = std::max(0, image->SelectedIndex());
    if (image->InsertNewImage(selected->GetWidth(), selected->GetHeight(), bc32Bits, index) < 0)
        return;
    TVTImageLayer& layer = *image->Layer(index);
    // The insertion has pushed the source down by one, so it is now at index + 1. Copying before
    // InsertItem lets the row's thumbnail show the copied picture.
    layer.Copy(*image->Layer(index + 1));
    FWindow->FillSidebar();
    InsertItem(index, layer);
    FWindow->Render(true);
    if (SubjectMngr) {
        Notify(SubjectMngr->FImageSelected.get());
        Notify(SubjectMngr->FImageChanged.get());
    }
    FList.ScrollToFirstSelected();
    FList.DrawItems();
}

void TLayerManager::Delete()
{
    TVTLayeredImage* image = Image();
    // The last layer cannot be deleted, so the document keeps at least one.
    if (!image || image->GetImageCount() <= 1 || image->SelectedIndex() < 0)
        return;
    FlushPending();
    DropSelection();
    const int index = image->SelectedIndex();
    image->DeleteImage(index);
    // With three layers, deleting index 0 selects the new layer 0, while deleting index 2 leaves
    // two layers and selects index 1.
    FList.DeleteBatch(index);
    // The layer that took the deleted one's place follows it as the selected one.
    image->Select(std::min(index, image->GetImageCount() - 1));
    image->CreatePreRenders();
    FWindow->FillSidebar();
    SelectItemOfImage();
    FList.DrawItems();
    RenderChanged();
    if (SubjectMngr)
        Notify(SubjectMngr->FImageSelected.get());
}

void TLayerManager::DeleteBatch(const std::vector<int>& Idx)
{
    TVTLayeredImage* image = Image();
    if (!image)
        return;
    FlushPending();
    DropSelection();
    // Each index applies to what the earlier deletions left. With five layers, {1, 3} removes the
    // original layers 1 and 4, while {3, 1} removes 3 and 1, so pass indices in descending order.
    // Those out of range are skipped, and the loop stops at the last layer.
    for (int index : Idx) {
        if (image->GetImageCount() <= 1)
            break;
        if (index < 0 || index >= image->GetImageCount())
            continue;
        image->DeleteImage(index);
        FList.DeleteBatch(index);
    }
    image->CreatePreRenders();
    FWindow->FillSidebar();
    SelectItemOfImage();
    FList.DrawItems();
    ItemSelected();
    RenderChanged();
    if (SubjectMngr)
        Notify(SubjectMngr->FImageSelected.get());
}

void TLayerManager::MergeDown()
{
    TVTLayeredImage* image = Image();
    const int index = SelectedIndex();
    // The bottom layer has nothing beneath it to merge into.
    if (!image || index < 0 || index >= image->GetImageCount() - 1)
        return;
    FlushPending();
    DropSelection();
    MergeInto(*image->Layer(index), *image->Layer(index + 1));
    image->DeleteImage(index);
    FList.DeleteBatch(index);
    FWindow->FillSidebar();
    // After the deletion the merged layer has moved up to index. That may equal the selected
    // index, so the selection is forced to get the backdrop built and the subjects told.
    Select(index, true);
    FWindow->Render(true);
    RepaintImage(index);
}

// Works from the bottom up, so each layer is blended onto the finished picture of those beneath
// it. With A, B and C from top to bottom, B goes into C and is deleted, then A goes into C. It
// touches no list, so Flatten removes the rows itself.
void TLayerManager::FlattenImage(TVTLayeredImage& Img)
{
    while (Img.GetImageCount() > 1) {
        const int bottom = Img.GetImageCount() - 1;
        MergeInto(*Img.Layer(bottom - 1), *Img.Layer(bottom));
        Img.DeleteImage(bottom - 1);
    }
    Img.Select(0);
    Img.CreatePreRenders();
}

void TLayerManager::Flatten()
{
    TVTLayeredImage* image = Image();
    if (!image || image->GetImageCount() <= 1)
        return;
    FlushPending();
    DropSelection();
    FlattenImage(*image);
    // Rows leave from the top because the bottom layer is the one that survives, and the last row
    // already points to it.
    while (FList.GetCount() > 1)
        FList.DeleteBatch(0);
    FWindow->FillSidebar();
    Select(0, true);
    FWindow->Render(true);
    RepaintImage(0);
}

// Exchanges neighbours one by one so the other layers keep their order: moving 0 to 2 in A, B, C
// gives B, A, C and then B, C, A, where a single exchange would give C, B, A. Callers make sure of
// a document and valid indices.
void TLayerManager::MoveStepwise(int OldIndex, int NewIndex, bool WithList)
{
    TVTLayeredImage* image = Image();
    const int step = OldIndex < NewIndex ? 1 : -1;
    for (int i = OldIndex; i != NewIndex; i += step) {
        image->Exchange(i, i + step);
        if (WithList)
            FList.ExchangeBatch(i, i + step);
    }
    FWindow->FillSidebar();
}

void TLayerManager::MoveUp()
{
    const int index = SelectedIndex();
    if (FList.GetCount() == 0 || index < 0)
        return;
    FlushPending();
    DropSelection();
    // At the top nothing moves, but the held step has been flushed and the selection dropped by
    // then.
    if (index == 0)
        return;
    MoveStepwise(index, index - 1, true);
    FList.DrawItems();
    RenderChanged();
    ItemSelected();
}

void TLayerManager::MoveDown()
{
    TVTLayeredImage* image = Image();
    const int index = SelectedIndex();
    // An index of 0 or more implies a document, so image is not null beyond this check.
    if (FList.GetCount() == 0 || index < 0)
        return;
    FlushPending();
    DropSelection();
    if (index >= image->GetImageCount() - 1)
        return;
    MoveStepwise(index, index + 1, true);
    FList.DrawItems();
    RenderChanged();
    ItemSelected();
}

// Unlike MoveUp and MoveDown, this records its own history step, under the same key for both
// directions.
void TLayerManager::Move(int OldIndex, int NewIndex)
{
    TVTLayeredImage* image = Image();
    if (!image || OldIndex == NewIndex || OldIndex < 0 || NewIndex < 0 || OldIndex >= image->GetImageCount() ||
        NewIndex >= image->GetImageCount())
        return;
    FlushPending();
    MoveStepwise(OldIndex, NewIndex, true);
    FList.DrawItems();
    RenderChanged();
    ItemSelected();
    Record(QStringLiteral("actMoveUp"), htLayer);
}

void TLayerManager::ItemReordered(int OldIndex, int NewIndex)
{
    TVTLayeredImage* image = Image();
    if (!image || OldIndex == NewIndex || OldIndex < 0 || NewIndex < 0 || OldIndex >= image->GetImageCount() ||
        NewIndex >= image->GetImageCount())
        return;
    FlushPending();
    // The list has already moved its own row, so only the document's layers are exchanged; moving
    // rows again would undo the match.
    MoveStepwise(OldIndex, NewIndex, false);
    RenderChanged();
    ItemSelected();
    Record(QStringLiteral("actMoveUp"), htLayer);
}

void TLayerManager::Select(int Idx, bool ForceSelection)
{
    TVTLayeredImage* image = Image();
    if (!image || Idx < 0 || Idx >= image->GetImageCount())
        return;
    // Choosing the selected layer again normally ends here, which keeps the current selection.
    // ForceSelection is for callers that have changed the layers under an unchanged index.
    if (Idx == image->SelectedIndex() && !ForceSelection)
        return;
    FlushPending();
    DropSelection();
    // Compared before Select, since afterwards the two indices would be equal in any case.
    const bool same = Idx == image->SelectedIndex();
    image->Select(Idx);
    // Selecting the selected layer again builds no backdrop by itself.
    if (same)
        image->CreatePreRenders();
    if (SubjectMngr) {
        Notify(SubjectMngr->FImageChanged.get());
        Notify(SubjectMngr->FImageSelected.get());
    }
    SelectItemOfImage();
    FList.DrawItems();
    ItemSelected();
}

// Follows the row's MouseDown. A click outside the visibility box selects the layer; one inside it
// leaves the selection alone and finishes the toggle noted in FNeedsRender.
void TLayerManager::ItemClicked(int Index, Qt::MouseButton)
{
    TGDIListItemLayer* item = ItemAt(Index);
    if (!item)
        return;
    // The toggled layer lies beneath the selected one, so the document's render is reset before it
    // is composed again.
    if (item->FCanSelect)
        Select(Index, false);
    else if (FNeedsRender && Index > SelectedIndex())
        if (TVTLayeredImage* image = Image())
            image->ResetRender();
    if (FNeedsRender && FWindow) {
        // Cleared before rendering, so one toggle causes one render even if a notification leads
        // back here.
        FNeedsRender = false;
        RenderChanged();
        FWindow->SetModified(true);
    }
}

void TLayerManager::VisibleChange()
{
    // The row is redrawn at once, but rendering waits for ItemClicked, which knows the index.
    FNeedsRender = true;
    FList.DrawItems();
}

// Redraws one row and leaves the others untouched; AllImagesChanged does the whole list.
void TLayerManager::RepaintImage(int Idx)
{
    TGDIListItemLayer* item = ItemAt(Idx);
    if (!item)
        return;
    item->BitmapRedraw();
    FList.DrawItem(Idx);
    FList.InnerImage()->Repaint();
}

void TLayerManager::ImageChanged()
{
    RepaintImage(SelectedIndex());
}

void TLayerManager::AllImagesChanged()
{
    for (int i = 0; i < FList.GetCount(); ++i)
        if (TGDIListItemLayer* item = ItemAt(i))
            item->BitmapRedraw();
    FList.DrawItems();
}

void TLayerManager::SetOpacity(int Value)
{
    TVTImageLayer* layer = SelectedLayer();
    // Compared after limiting to 0 to 100, so 150 on a layer already at 100 changes nothing and
    // holds no step.
    if (!layer || layer->GetOpacity() == std::clamp(Value, 0, 100))
        return;
    layer->SetOpacity(Value);
    FWindow->SetModified(true);
    RenderChanged();
    // Held instead of recorded, until FlushPending is called by the next other edit.
    FOpacityStep.Hold(*FWindow, layer);
}

void TLayerManager::SetBlendMode(int Index)
{
    TVTImageLayer* layer = SelectedLayer();
    // Index is the value of TBlendMode itself, from 0 to BlendModeCount - 1, so a list that offers
    // the modes must keep the enumeration's order.
    if (!layer || Index < 0 || Index >= BlendModeCount || int(layer->GetBlendMode()) == Index)
        return;
    FlushPending();
    layer->SetBlendMode(TBlendMode(Index));
    FWindow->SetModified(true);
    RenderChanged();
    Record(QStringLiteral("actProperties"), htLayerProp);
}

bool TLayerManager::Properties()
{
    TVTImageLayer* layer = SelectedLayer();
    if (!layer)
        return false;
    FlushPending();
    std::unique_ptr<TfrmLayerProperties> dialog(CreateForm<TfrmLayerProperties>());
    dialog->SetLayer(*layer);
    if (dialog->ShowModal() != mrOk)
        return false;
    // The dialog was modal, but the window may have gone with a timer or a close request.
    layer = SelectedLayer();
    if (!layer)
        return false;
    // Writes the dialog's values into the layer selected now, not through the pointer taken before
    // the dialog. The caption is then set again because the name may have changed.
    dialog->GetLayer(*layer);
    if (TGDIListItemLayer* item = ItemAt(SelectedIndex())) {
        item->SetCaption(layer->FName);
        RepaintImage(SelectedIndex());
    }
    FWindow->Render(true);
    FWindow->SetModified(true);
    Record(QStringLiteral("actProperties"), htLayerProp);
    if (SubjectMngr)
        Notify(SubjectMngr->FImageChanged.get());
    return true;
}

bool TLayerManager::Import(const QStringList& FileNames)
{
    if (FileNames.isEmpty() || !Image())
        return false;
    FlushPending();
    bool result = false;
    bool added = false;
    for (const QString& name : FileNames) {
        // Stops at the first failure and keeps what was added. If the second of three files fails,
        // the first stays, the third is not tried, one history step is recorded and the result is
        // false.
        result = ImportOne(name);
        if (!result)
            break;
        added = true;
    }
    if (added)
        Record(QStringLiteral("actImport"), htLayer);
    return result;
}

bool TLayerManager::ImportOne(const QString& FileName)
{
    QString name = FileName;
    if (!TIOManager::IsFileOK(name))
        return false;
    TVTLayeredImage* image = Image();
    const TVTImage* selected = image ? image->Selected() : nullptr;
    if (!selected)
        return false;
    const std::optional<TFileTypes> type = GetFileType(name);
    // A file of unknown kind, or one that holds no picture, gets the error message before anything
    // in the document changes.
    if (!type || !HoldsPicture(*type)) {
        TIOManager::OpenErrorMessage(name);
        return false;
    }
    // The picture fitted to the layers' size; none when it did not load (its message has
    // been shown) or the user cancelled the import question.
    int width = selected->GetWidth();
    int height = selected->GetHeight();
    bool changed = false;
    const std::optional<TGPBitmap> picture =
        IOMngr ? IOMngr->ImportToImage(width, height, false, name, *type, changed) : std::nullopt;
    // The import question is modal: the window may have gone meanwhile.
    image = Image();
    selected = image ? image->Selected() : nullptr;
    if (!picture || !selected)
        return false;
    DropSelection();
    const int index = std::max(0, image->SelectedIndex());
    // Read before the insertion, so the new layer can be given the same zoom as the rest.
    const int zoom = image->GetZoom();
    if (image->InsertNewImage(selected->GetWidth(), selected->GetHeight(), bc32Bits, index) < 0)
        return false;
    TVTImageLayer& layer = *image->Layer(index);
    layer.SetZoom(zoom);
    TIOManager::ImageToLayer(*picture, layer, TResizeAction::raResize);
    // Drops the folder and the last suffix: "photo.v2.png" gives "photo.v2".
    layer.FName = QFileInfo(name).completeBaseName();
    FWindow->FillSidebar();
    InsertItem(index, layer);
    FList.ScrollToFirstSelected();
    FList.DrawItems();
    FWindow->Render(true);
    if (SubjectMngr) {
        Notify(SubjectMngr->FImageSelected.get());
        Notify(SubjectMngr->FImageChanged.get());
    }
    return true;
}

void TLayerManager::UpdateObserver(TSubject* Subject)
{
    if (!SubjectMngr || !Subject)
        return;
    TfrmCanvas* current = WinMngr ? WinMngr->Selected() : nullptr;
    if (Subject == SubjectMngr->FWindowSelected.get()) {
        if (LayeredImageOf(current)) {
            // Selecting the window already shown keeps its rows. A workspace change, further down,
            // fills them again even for the same window.
            if (current != FWindow)
                RefreshList();
        } else {
            FWindow = nullptr;
            DisableForm();
            ItemSelected();
        }
    } else if (Subject == SubjectMngr->FWindowClosed.get()) {
        // The window may be gone, so its pointer is looked up in the window manager and not
        // followed.
        if (FWindow && (!WinMngr || WinMngr->IndexOf(FWindow) < 0)) {
            FWindow = nullptr;
            DisableForm();
            ItemSelected();
        }
        if (!WinMngr || WinMngr->GetCount() == 0)
            DisableForm();
    } else if (Subject == SubjectMngr->FImageChanged.get()) {
        if (FWindow)
            ImageChanged();
    } else if (Subject == SubjectMngr->FAllLayersChanged.get()) {
        if (FWindow)
            AllImagesChanged();
    } else if (Subject == SubjectMngr->FImageSelected.get()) {
        // Another window's selection must not move the rows, so the window shown has to be the
        // current one.
        if (FWindow && current == FWindow) {
            SelectItemOfImage();
            ItemSelected();
            FList.DrawItems();
        }
    } else if (Subject == SubjectMngr->FWorkspaceChanged.get()) {
        if (LayeredImageOf(current))
            RefreshList();
    }
}

} // namespace velto
