/*
 * Manages an ordered list of frames with one selected frame, on which editing, drawing and undo
 * act by default. Every successful insertion ends in Select, whose ImageSelected hook lets derived
 * documents refresh what depends on the selection. Edits that alter size or depth first check that
 * the result is allowed beside the other frames, so a refusal changes nothing. Each frame owns its
 * history, while the selection belongs to the document and is restored separately. The helpers
 * near the end work on all frames together and leave out the per-frame check, for documents whose
 * frames change as one.
 */
#include "Model/VTMultiImage.h"

#include "Model/BlendModes.h"
#include "Model/GDIUtils.h"
#include "Model/History.h"
#include "Model/Selection.h"
#include "Platform/GPGraphics.h"
#include "Platform/PngCodec.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"

#include <QFile>

namespace velto {

namespace {

// Not owned here and null until one is installed, so users must test it. Whoever installs a
// manager has to clear it before destroying it.
ISelectionManager* InstalledSelectionManager = nullptr;

} // namespace

ISelectionManager* SelectionManager()
{
    return InstalledSelectionManager;
}
void SetSelectionManager(ISelectionManager* Manager)
{
    InstalledSelectionManager = Manager;
}

TVTMultiImage::TVTMultiImage() : FSelection(std::make_unique<TSelection>()), ImageType(&TVTImage::Create) {}

TVTMultiImage::~TVTMultiImage() = default;

bool TVTMultiImage::IsImageType(const TVTImage&) const
{
    // The base document takes any kind of frame; derived ones narrow this, and AddNewImage
    // enforces it.
    return true;
}

void TVTMultiImage::DeselectAll()
{
    // An installed manager handles the deselection for this document; without one the selection
    // object is reset directly.
    if (ISelectionManager* manager = SelectionManager())
        manager->Deselect(*this);
    else
        FSelection->Deselect();
}

TVTImage* TVTMultiImage::Selected() const
{
    // Select empties the selection list before adding a frame, so item 0 is the one selected
    // frame.
    return FItems.GetSelectedCount() > 0 ? FItems.GetSelectedItem(0) : nullptr;
}

int TVTMultiImage::SelectedIndex() const
{
    return FItems.IndexOf(Selected());
}

void TVTMultiImage::Select(TVTImage* Frame)
{
    // Selecting the current frame again ends here, so ImageSelected does not repeat its work.
    // Frames from another document are refused.
    if (!Frame || Frame == Selected() || FItems.IndexOf(Frame) < 0)
        return;
    // A 32 x 32 mask survives the change to another 32 x 32 frame but not to a 48 x 48 one. This
    // runs before the switch, so the old frame is still selected while the selection ends.
    if (FSelection->HasMask() &&
        (FSelection->FMask.GetWidth() != Frame->GetWidth() || FSelection->FMask.GetHeight() != Frame->GetHeight()))
        DeselectAll();
    FItems.UnSelectAll();
    FItems.Select(Frame);
    // The hook comes last because overrides read the new selection, for example to composite the
    // layers below it.
    ImageSelected();
}

void TVTMultiImage::Select(int Index)
{
    if (Index >= 0 && Index < FItems.GetCount())
        Select(FItems.GetItem(Index));
}

int TVTMultiImage::GetImage(int W, int H, TBitCount Bits) const
{
    for (int i = 0; i < FItems.GetCount(); ++i) {
        const TVTImage* frame = FItems.GetItem(i);
        if (frame->GetWidth() == W && frame->GetHeight() == H && frame->FDataType == Bits)
            return i;
    }
    return -1;
}

void TVTMultiImage::Exchange(int Index1, int Index2)
{
    FItems.Exchange(Index1, Index2);
    // Overrides refresh order-dependent data here, such as a layer backdrop.
    ImageExchanged();
}

void TVTMultiImage::SwapImages(int Index1, int Index2)
{
    // Leaves out the ImageExchanged hook, so a caller must refresh any data that depends on the
    // order.
    FItems.Exchange(Index1, Index2);
}

void TVTMultiImage::CopyItemsTo(TVTMultiImage& Dest) const
{
    Dest.SetPreferedExtension(FPreferedExtension);
    Dest.FItems.Clear();
    for (const auto& frame : FItems) {
        // The 1 x 1 frame is only a start: Copy gives it the real size and depth before
        // AddNewImage checks them. Using ImageType keeps the fields of the frame's kind.
        std::unique_ptr<TVTImage> copy = ImageType(1, 1, bc32Bits);
        copy->Copy(*frame);
        Dest.AddNewImage(copy);
    }
    // Each AddNewImage selected the frame it added, so the source's selection is set once all are
    // in place.
    Dest.Select(SelectedIndex());
}

void TVTMultiImage::SwapContents(TVTMultiImage& Other)
{
    // Frames take their histories with them, but flags, factory and extension stay. No hook runs,
    // so derived classes must handle their own caches.
    FItems.Swap(Other.FItems);
    std::swap(FSelection, Other.FSelection);
}

int TVTMultiImage::GetZoom() const
{
    return Selected() ? Selected()->FZoom : 100;
}

void TVTMultiImage::SetZoom(int Value)
{
    if (TVTImage* frame = Selected())
        frame->SetZoom(Value);
}

bool TVTMultiImage::ResolutionsAreCorrect(const std::vector<TImageParam>& Params) const
{
    // Compares each pair once. Two 32 x 32 frames may differ in depth, but a second one with the
    // same size and depth makes the set invalid.
    for (size_t i = 0; i < Params.size(); ++i)
        for (size_t j = i + 1; j < Params.size(); ++j)
            if (Params[i].Width == Params[j].Width && Params[i].Height == Params[j].Height &&
                Params[i].BitCount == Params[j].BitCount)
                return false;
    return true;
}

int TVTMultiImage::InsertNewImage(int W, int H, TBitCount Bits)
{
    const int index = GetPosition(W, H, Bits);
    // A negative position means the document has no place for such a frame.
    return index < 0 ? -1 : InsertNewImage(W, H, Bits, index);
}

int TVTMultiImage::InsertNewImage(int W, int H, TBitCount Bits, int Index)
{
    // Index may equal the count, which appends. Everything is checked before a frame is made, so a
    // refusal leaves the list unchanged.
    if (!CanInsertImage(W, H, Bits) || Index < 0 || Index > FItems.GetCount() || !TGPBitmap::IsValidSize(W, H))
        return -1;
    std::unique_ptr<TVTImage> frame = ImageType(W, H, Bits);
    // A frame without a bitmap is discarded here and never enters the list.
    if (frame->FBitmap.IsNull())
        return -1;
    // The pointer is taken before the move, which leaves the unique_ptr empty.
    TVTImage* raw = frame.get();
    FItems.Insert(Index, std::move(frame));
    Select(raw);
    return Index;
}

int TVTMultiImage::AddNewImage(int W, int H, TBitCount Bits)
{
    if (!CanInsertImage(W, H, Bits) || !TGPBitmap::IsValidSize(W, H))
        return -1;
    std::unique_ptr<TVTImage> frame = ImageType(W, H, Bits);
    if (frame->FBitmap.IsNull())
        return -1;
    TVTImage* raw = frame.get();
    const int index = FItems.Add(std::move(frame));
    Select(raw);
    return index;
}

int TVTMultiImage::AddNewImage(std::unique_ptr<TVTImage>& Frame)
{
    // Frame is a reference so that the caller keeps ownership when -1 is returned; it is emptied
    // only when the list takes the frame.
    if (!Frame || Frame->FBitmap.IsNull() || !IsImageType(*Frame) ||
        !CanInsertImage(Frame->GetWidth(), Frame->GetHeight(), Frame->FDataType))
        return -1;
    TVTImage* raw = Frame.get();
    const int index = FItems.Add(std::move(Frame));
    Select(raw);
    return index;
}

void TVTMultiImage::DeleteImage(int Index)
{
    if (Index < 0 || Index >= FItems.GetCount())
        return;
    // The mask is dropped while the frame still exists, because deselecting may need it.
    if (FSelection->HasMask())
        DeselectAll();
    FItems.Delete(Index);
    // If no frame is selected after the deletion, the first one takes over, so a document with
    // frames does not stay without a selection.
    if (!Selected() && FItems.GetCount() > 0)
        Select(0);
}

void TVTMultiImage::DrawSelection(TGPGraphics& Graphics) const
{
    const TSelection& sel = *FSelection;
    if (sel.FSel.IsNull() || sel.FSelRect.IsEmpty())
        return;
    // The offset holds how far the floating pixels were moved: a rectangle at (4, 4) with offset
    // (3, -1) is drawn at (7, 3), size unchanged.
    const TGPRect dest{sel.FSelRect.X + sel.FSelOffset.X, sel.FSelRect.Y + sel.FSelOffset.Y, sel.FSelRect.Width,
                       sel.FSelRect.Height};
    const TGPRect oldClip = Graphics.GetClip();
    Graphics.SetClip(dest);
    const bool transparent = GlobalSetting().TransSel;
    // SourceOver lets the picture show through transparent pixels of the selection, whereas
    // SourceCopy replaces it with them.
    Graphics.SetCompositingMode(transparent ? TCompositingMode::CompositingModeSourceOver
                                            : TCompositingMode::CompositingModeSourceCopy);
    Graphics.SetInterpolationMode(TInterpolationMode(GlobalSetting().GetInterpolationMode()));
    Graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    Graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
    Graphics.DrawImage(sel.FSel, TGPRectF{float(dest.X), float(dest.Y), float(dest.Width), float(dest.Height)});
    // Mode and clip are put back because the drawing object belongs to the caller.
    Graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceOver);
    Graphics.SetClip(oldClip);
}

TGPBitmap* TVTMultiImage::BackBufferSizedTo(IRenderTarget& Dst, const TVTImage& Frame)
{
    TGPBitmap* back = Dst.BackBuffer();
    if (back && (back->GetWidth() != Frame.GetWidth() || back->GetHeight() != Frame.GetHeight())) {
        Dst.ResizeCanvas(Frame.GetWidth(), Frame.GetHeight());
        // Resizing may replace the buffer, so it is fetched again. The result is null when the
        // target has none, and callers must check that.
        back = Dst.BackBuffer();
    }
    return back;
}

void TVTMultiImage::RenderImage(TVTImage& Frame, IRenderTarget& Dst, const TRect& Rect)
{
    TGPBitmap* back = BackBufferSizedTo(Dst, Frame);
    if (!back)
        return;
    TGDIBitmap::Merge(Frame.FBitmap, *back, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), NormalBlend, 100);
}

void TVTMultiImage::RenderTo(IRenderTarget& Dst, const TRect& Rect)
{
    TGPBitmap* back = Dst.BackBuffer();
    if (!back)
        return;
    {
        // Only Rect is cleared, to white with zero alpha, and the block ends the drawing object
        // before the bitmap is used otherwise.
        TGPGraphics graphics(*back);
        graphics.SetClip(ToGPRect(Rect));
        graphics.Clear(0x00FFFFFFu);
    }
    const bool floating = !FSelection->FSel.IsNull();
    // Background pixels are drawn before the frame so that it covers them; foreground ones follow
    // after it.
    if (floating && !FSelection->FSelForeground) {
        TGPGraphics graphics(*back);
        DrawSelection(graphics);
    }
    if (TVTImage* frame = Selected())
        RenderImage(*frame, Dst, Rect);
    // RenderImage can resize the canvas, which makes the pointer from the start unusable.
    back = Dst.BackBuffer();
    if (back && floating && FSelection->FSelForeground) {
        TGPGraphics graphics(*back);
        DrawSelection(graphics);
    }
}

void TVTMultiImage::RenderTo(IRenderTarget& Dst)
{
    if (const TVTImage* frame = Selected())
        RenderTo(Dst, TRect{0, 0, frame->GetWidth(), frame->GetHeight()});
}

THistory* TVTMultiImage::GetHistory()
{
    // Undo follows the selected frame; with no frame selected there is no history, so callers must
    // expect null.
    return Selected() ? Selected()->FHistory.get() : nullptr;
}

bool TVTMultiImage::SaveHistoryState(int Idx, int Max, const QString& Section, const QString& Key,
                                     THistoryType HistType)
{
    switch (HistType) {
    case htAllImages: {
        // Every snapshot first: a step is recorded on all frames or on none.
        std::vector<std::unique_ptr<TMemento>> mementos;
        for (const auto& frame : FItems) {
            mementos.push_back(frame->GetMemento(Section, Key, HistType, FSelection.get()));
            if (!mementos.back())
                return false;
        }
        for (int i = 0; i < GetImageCount(); ++i) {
            // Histories differ in length and position, so each frame adds at its own FSelected and
            // Idx is not used.
            THistory& history = *GetImage(i)->FHistory;
            history.AddMemento(history.FSelected, Max, std::move(mementos[size_t(i)]));
        }
        // A document without frames recorded nothing, hence false.
        return !mementos.empty();
    }
    case htImage:
    case htSelection: {
        TVTImage* frame = Selected();
        std::unique_ptr<TMemento> memento =
            frame ? frame->GetMemento(Section, Key, HistType, FSelection.get()) : nullptr;
        if (!memento)
            return false;
        // Idx is a position in the selected frame's history, the only one that gains a step here.
        frame->FHistory->AddMemento(Idx, Max, std::move(memento));
        return true;
    }
    default:
        return false;
    }
}

void TVTMultiImage::RestoreSelection(const TMemento& Mem, int Zoom)
{
    if (!Mem.FSelectionFileName.isEmpty()) {
        QFile file(Mem.FSelectionFileName);
        // The limit is four bytes for each pixel of the largest bitmap plus 1 MiB (1 << 20 bytes);
        // a bigger file is not read into memory.
        const qint64 maxBytes = TGPBitmap::MaxPixels * 4 + (qint64(1) << 20);
        if (file.open(QIODevice::ReadOnly) && file.size() <= maxBytes)
            if (const auto mask = TPngCodec::Decode(file.readAll())) {
                FSelection->SetMask(*mask);
                // The region depends on the zoom as well as on the mask, so it is built again for
                // the zoom passed in.
                FSelection->CreateMaskRegion(Zoom, true);
                return;
            }
    }
    // Reached when the step had no mask or it could not be read; the current selection must not
    // remain over a restored picture.
    FSelection->DeleteSelection();
    FSelection->Deselect();
}

void TVTMultiImage::ShowNoUndo() const
{
    if (FVerbose)
        ShowMessageDlg(
            Lang.ReadMessage(QStringLiteral("msgNoUndo"),
                             QStringLiteral("This operation was cancelled because it would create an invalid image.")),
            TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

void TVTMultiImage::LoadHistoryState(int Index)
{
    TVTImage* frame = Selected();
    const TMemento* memento = frame ? frame->FHistory->GetItem(Index) : nullptr;
    if (!memento || !QFile::exists(memento->FFileName))
        return;
    // A state with the frame's present size and depth needs no check, and asking CanInsertImage
    // could count the frame as a clash with itself.
    const bool same = memento->FWidth == frame->GetWidth() && memento->FHeight == frame->GetHeight() &&
                      memento->FBitCount == frame->FDataType;
    if (!same && !CanInsertImage(memento->FWidth, memento->FHeight, memento->FBitCount)) {
        ShowNoUndo();
        return;
    }
    if (!frame->SetMemento(*memento))
        return;
    // Set only after SetMemento succeeded, so a failed restore leaves the history pointing at the
    // picture still shown.
    frame->FHistory->FSelected = Index;
    RestoreSelection(*memento, GetZoom());
}

void TVTMultiImage::ChangeHistoryStateOnAll(bool Undo)
{
    // A frame whose history holds no state takes part with its current size and depth
    // and keeps its picture.
    std::vector<TImageParam> params;
    // The first pass only plans: it picks a target for each frame and checks the sizes and depths
    // that would result. Nothing is changed until the whole set has passed.
    std::vector<int> targets;
    for (const auto& frame : FItems) {
        const THistory& history = *frame->FHistory;
        const int current = history.FSelected;
        int target = Undo ? current - 1 : current + 1;
        // Undo from 0 gives -1, and redo from 2 in a history of three gives 3; such a frame stays
        // at its current entry, whose size still counts in the check.
        const bool real = Undo ? target >= 0 : target < history.GetCount();
        if (!real)
            target = current;
        const TMemento* state = history.GetItem(target);
        params.push_back(state ? TImageParam{state->FWidth, state->FHeight, state->FBitCount}
                               : TImageParam{frame->GetWidth(), frame->GetHeight(), frame->FDataType});
        // -1 marks a frame that the second pass leaves alone.
        targets.push_back(real && state ? target : -1);
        if (!ResolutionsAreCorrect(params)) {
            ShowNoUndo();
            return;
        }
    }
    TVTImage* selected = Selected();
    for (int i = 0; i < GetImageCount(); ++i) {
        if (targets[size_t(i)] < 0)
            continue;
        TVTImage* frame = GetImage(i);
        const TMemento& state = *frame->FHistory->GetItem(targets[size_t(i)]);
        // A frame that cannot be restored is skipped with its index unchanged, while the others
        // still move.
        if (!QFile::exists(state.FFileName) || !frame->SetMemento(state))
            continue;
        frame->FHistory->FSelected = targets[size_t(i)];
        // The document has one selection for all frames, so only the selected frame's state may
        // set it.
        if (frame == selected)
            RestoreSelection(state, GetZoom());
    }
}

bool TVTMultiImage::CanOverwriteHistory(int) const
{
    return false;
}

void TVTMultiImage::ClearHistory()
{
    if (THistory* history = GetHistory())
        history->Clear();
}

bool TVTMultiImage::BitCount(TBitCount Bits, TPaletteMode PaletteMode)
{
    TVTImage* frame = Selected();
    if (!frame)
        return false;
    // With one 32 x 32 frame at 4 bits and another at 8, the first cannot become 8 bits, as both
    // would then be alike. The frame itself is left out of the comparison.
    for (const auto& other : FItems)
        if (other.get() != frame && other->GetWidth() == frame->GetWidth() &&
            other->GetHeight() == frame->GetHeight() && other->FDataType == Bits)
            return false;
    TDataType().Change(*frame, Bits, PaletteMode);
    return true;
}

bool TVTMultiImage::Resize(int Width, int Height, bool ResizeImage)
{
    TVTImage* frame = Selected();
    if (!frame || !CanBecome(*frame, Width, Height) || !TGPBitmap::IsValidSize(Width, Height))
        return false;
    // Comes after the checks, so a refused resize keeps the selection, and before the bitmap
    // changes size.
    FSelection->Deselect();
    frame->Resize(Width, Height, ResizeImage);
    return true;
}

bool TVTMultiImage::Expand(int X, int Y, int Width, int Height)
{
    TVTImage* frame = Selected();
    if (!frame || !CanBecome(*frame, Width, Height) || !TGPBitmap::IsValidSize(Width, Height))
        return false;
    FSelection->Deselect();
    frame->Expand(X, Y, Width, Height);
    return true;
}

bool TVTMultiImage::Crop(const TRect& Rect)
{
    TVTImage* frame = Selected();
    // The cropped frame counts as a frame of the rectangle's size, which must be allowed beside
    // the others.
    if (!frame || Rect.IsEmpty() || !CanBecome(*frame, Rect.Width(), Rect.Height()))
        return false;
    return TGDIBitmap::Crop(frame->FBitmap, ToGPRect(Rect));
}

bool TVTMultiImage::CanBecome(const TVTImage& Frame, int W, int H) const
{
    // A frame keeping its size is always accepted, since it already holds that place and could
    // otherwise be refused because of itself.
    return (Frame.GetWidth() == W && Frame.GetHeight() == H) || CanInsertImage(W, H, Frame.FDataType);
}

bool TVTMultiImage::CanRotate(const TVTImage& Frame) const
{
    // A quarter turn swaps the sides, so 32 x 16 must be allowed as 16 x 32; a square keeps its
    // size and needs no check.
    return Frame.GetWidth() == Frame.GetHeight() ||
           CanInsertImage(Frame.GetHeight(), Frame.GetWidth(), Frame.FDataType);
}

bool TVTMultiImage::RotateLeft(bool All)
{
    if (All) {
        // All frames are checked before the first one turns, so a refusal cannot leave some
        // rotated and others not.
        for (const auto& frame : FItems)
            if (!CanRotate(*frame))
                return false;
        for (const auto& frame : FItems)
            frame->RotateLeft();
        return true;
    }
    TVTImage* frame = Selected();
    if (!frame || !CanRotate(*frame))
        return false;
    frame->RotateLeft();
    return true;
}

bool TVTMultiImage::RotateRight(bool All)
{
    if (All) {
        // As with the left turn, one frame that cannot rotate stops the operation before any pixel
        // moves.
        for (const auto& frame : FItems)
            if (!CanRotate(*frame))
                return false;
        for (const auto& frame : FItems)
            frame->RotateRight();
        return true;
    }
    TVTImage* frame = Selected();
    if (!frame || !CanRotate(*frame))
        return false;
    frame->RotateRight();
    return true;
}

bool TVTMultiImage::CanInsertLikeFirst(int W, int H, TBitCount Bits) const
{
    // The first frame may have any size and depth and thereby sets them for all that follow.
    if (GetImageCount() == 0)
        return true;
    const TVTImage* first = GetImage(0);
    return first->GetWidth() == W && first->GetHeight() == H && first->FDataType == Bits;
}

bool TVTMultiImage::AllResolutionsEqual(const std::vector<TImageParam>& Params) const
{
    // An empty list never enters the loop, so Params[0] is read only when it exists, and the
    // answer is true.
    for (const TImageParam& p : Params)
        if (p.Width != Params[0].Width || p.Height != Params[0].Height || p.BitCount != Params[0].BitCount)
            return false;
    return true;
}

void TVTMultiImage::SetZoomOnAll(int Value)
{
    for (const auto& frame : FItems)
        frame->SetZoom(Value);
}

void TVTMultiImage::DeleteKeepingSelection(int Index)
{
    if (Index < 0 || Index >= GetImageCount())
        return;
    FItems.Delete(Index);
    // The selection mask is left in place, which suits documents whose frames share one size; only
    // a lost frame selection is replaced.
    if (!Selected() && GetImageCount() > 0)
        Select(0);
}

bool TVTMultiImage::BitCountOnAll(TBitCount Bits, TPaletteMode PaletteMode)
{
    TDataType dataType;
    // No check for equal frames, unlike BitCount: here all frames are meant to end with the same
    // depth.
    for (const auto& frame : FItems)
        dataType.Change(*frame, Bits, PaletteMode);
    return true;
}

bool TVTMultiImage::ResizeAll(int Width, int Height, bool ResizeImage)
{
    if (!TGPBitmap::IsValidSize(Width, Height))
        return false;
    FSelection->Deselect();
    TDataType dataType;
    for (const auto& frame : FItems) {
        frame->Resize(Width, Height, ResizeImage);
        // Resizing works on the 32-bit bitmap and can blend colours, so the frame's depth is
        // applied again afterwards.
        dataType.ProcessImage(*frame);
    }
    return true;
}

bool TVTMultiImage::ExpandAll(int X, int Y, int Width, int Height)
{
    if (!TGPBitmap::IsValidSize(Width, Height))
        return false;
    FSelection->Deselect();
    for (const auto& frame : FItems)
        frame->Expand(X, Y, Width, Height);
    return true;
}

bool TVTMultiImage::CropAll(const TRect& Rect)
{
    if (Rect.IsEmpty())
        return false;
    for (const auto& frame : FItems)
        frame->Crop(ToGPRect(Rect));
    return true;
}

bool TVTMultiImage::RotateAllOrSelected(bool Left, bool All)
{
    TVTImage* selected = Selected();
    if (!selected)
        return true;
    // Turning one 40 x 20 frame alone would leave it 20 x 40 among the others, so all turn unless
    // the selected frame is square and All is false.
    if (All || selected->GetWidth() != selected->GetHeight()) {
        for (const auto& frame : FItems)
            Left ? frame->RotateLeft() : frame->RotateRight();
    } else {
        Left ? selected->RotateLeft() : selected->RotateRight();
    }
    return true;
}

void TVTMultiImage::ReverseItems()
{
    const int count = GetImageCount();
    // Swaps from both ends inwards: five frames exchange 0 with 4 and 1 with 3, and the middle one
    // stays. The list is used directly, so ImageExchanged does not run.
    for (int i = 0; i < count / 2; ++i)
        FItems.Exchange(i, count - 1 - i);
}

} // namespace velto
