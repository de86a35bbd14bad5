/*
 * Composites a stack of equally sized layers for display and export, and stores and restores the
 * whole stack for undo. Index 0 is the top, so compositing runs from high indexes to low. Display
 * is split at the selected layer: what lies below comes from BGPreRender, the selected layer is
 * merged anew, and those above go through FAbove. Operations that change the layers' size must
 * drop BGPreRender before rebuilding, because CreatePreRenders keeps an existing bitmap. Loading
 * and undo fill a separate document and swap it in only once it has been read.
 */
#include "Model/VTLayeredImage.h"

#include "Model/BlendModes.h"
#include "Model/DocumentIO.h"
#include "Model/GDIUtils.h"
#include "Model/History.h"
#include "Model/Selection.h"
#include "Platform/GPGraphics.h"
#include "Platform/PngCodec.h"

#include <QFile>

namespace velto {

namespace {

// Blends a layer with its own operator and opacity; a layer without an operator (a
// mode outside the enumeration) blends normally.
void MergeLayer(TVTImageLayer& layer, TGPBitmap& dst, const TRect& rect)
{
    const TBlend* blend = layer.GetBlendObject();
    TGDIBitmap::Merge(layer.FBitmap, dst, rect.Left, rect.Top, rect.Width(), rect.Height(),
                      blend ? *blend : NormalBlend, layer.GetOpacity());
}

} // namespace

TVTLayeredImage::TVTLayeredImage() : FHistory(std::make_unique<THistory>())
{
    // Replaces the factory set by the base constructor, so that InsertNewImage and CopyItemsTo
    // create layers, as the unchecked cast in Layer() requires.
    ImageType = &TVTImageLayer::Create;
    FIcon = 0;
    FSameSizeOnAllImages = true;
    FHasLayers = true;
    FPreferedExtension = ftVel;
}

TVTLayeredImage::~TVTLayeredImage() = default;

bool TVTLayeredImage::IsImageType(const TVTImage& Frame) const
{
    // AddNewImage asks this before it takes a frame; letting another kind in would break the
    // static casts to TVTImageLayer.
    return dynamic_cast<const TVTImageLayer*>(&Frame) != nullptr;
}

int TVTLayeredImage::GetPosition(int, int, TBitCount)
{
    // A position equal to the count appends, which puts the new layer at the bottom of the stack.
    return GetImageCount();
}

bool TVTLayeredImage::CanInsertImage(int W, int H, TBitCount Bits) const
{
    return CanInsertLikeFirst(W, H, Bits);
}

bool TVTLayeredImage::ResolutionsAreCorrect(const std::vector<TImageParam>& Params) const
{
    return AllResolutionsEqual(Params);
}

void TVTLayeredImage::SetZoom(int Value)
{
    SetZoomOnAll(Value);
}

void TVTLayeredImage::DeleteImage(int Index)
{
    // The remaining layers have the same size, so a selection mask still fits and is kept, unlike
    // in the base DeleteImage.
    DeleteKeepingSelection(Index);
}

bool TVTLayeredImage::BitCount(TBitCount Bits, TPaletteMode PaletteMode)
{
    if (GetImageCount() == 0)
        return false;
    BitCountOnAll(Bits, PaletteMode);
    // A change of depth can alter the layers' pixels, so the cached backdrop has to be composited
    // again.
    CreatePreRenders();
    return true;
}

void TVTLayeredImage::CreatePreRenders()
{
    if (GetImageCount() == 0)
        return;
    const TVTImage* top = GetImage(0);
    // The bitmap is made even while pre-rendering is off; only the compositing below waits for
    // FAllowPreRender.
    if (!BGPreRender)
        BGPreRender = std::make_unique<TGPBitmap>(top->GetWidth(), top->GetHeight());
    if (!FAllowPreRender)
        return;
    BGPreRender->Fill(0x00FFFFFFu);
    const int selected = SelectedIndex();
    // With five layers and layer 2 selected, this merges 4 and then 3, each over what already lies
    // beneath it.
    for (int i = GetImageCount() - 1; i > selected; --i) {
        TVTImageLayer* layer = Layer(i);
        if (layer->FVisible)
            MergeLayer(*layer, *BGPreRender, TRect{0, 0, layer->GetWidth(), layer->GetHeight()});
    }
}

void TVTLayeredImage::SetFAllowPreRender(bool Value)
{
    FAllowPreRender = Value;
    // Changes made while pre-rendering was off did not reach the backdrop, so switching it on
    // composites at once.
    if (Value)
        CreatePreRenders();
}

void TVTLayeredImage::CopyRender(const TVTLayeredImage& From)
{
    if (!From.BGPreRender)
        return;
    if (!BGPreRender)
        BGPreRender = std::make_unique<TGPBitmap>(From.BGPreRender->GetWidth(), From.BGPreRender->GetHeight());
    TGDIBitmap::Copy(*From.BGPreRender, *BGPreRender, 0, 0, From.BGPreRender->GetWidth(),
                     From.BGPreRender->GetHeight());
}

void TVTLayeredImage::RenderToBitmap(TGPBitmap& Bitmap) const
{
    // The selected layer only supplies the size here. Every visible layer is merged directly, so
    // the result depends on neither cache.
    const TVTImage* selected = Selected();
    if (!selected)
        return;
    const TRect rect{0, 0, selected->GetWidth(), selected->GetHeight()};
    for (int i = GetImageCount() - 1; i >= 0; --i) {
        TVTImageLayer* layer = Layer(i);
        if (layer->FVisible)
            MergeLayer(*layer, Bitmap, rect);
    }
}

void TVTLayeredImage::RenderImage(TVTImage& Frame, IRenderTarget& Dst, const TRect& Rect)
{
    TGPBitmap* back = BackBufferSizedTo(Dst, Frame);
    if (!back)
        return;
    MergeLayer(static_cast<TVTImageLayer&>(Frame), *back, Rect);
}

void TVTLayeredImage::RenderTo(IRenderTarget& Dst, const TRect& Rect)
{
    if (GetImageCount() == 0)
        return;
    TGPBitmap* back = BackBufferSizedTo(Dst, *GetImage(0));
    if (!back)
        return;
    {
        // The clip limits clearing to Rect, and the block ends the drawing object before Merge
        // works on the same bitmap.
        TGPGraphics graphics(*back);
        graphics.SetClip(ToGPRect(Rect));
        graphics.Clear(0x00FFFFFFu);
    }
    // The layers' own modes and opacities are already in the backdrop, so it goes on with normal
    // blending at 100.
    if (BGPreRender)
        TGDIBitmap::Merge(*BGPreRender, *back, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), NormalBlend, 100);
    const bool floating = !FSelection->FSel.IsNull();
    // FSelForeground decides whether floating pixels lie under or over the selected layer; either
    // way they stay above the backdrop and below the upper layers.
    if (floating && !FSelection->FSelForeground) {
        TGPGraphics graphics(*back);
        DrawSelection(graphics);
    }
    const int selected = SelectedIndex();
    if (selected >= 0 && Layer(selected)->FVisible)
        RenderImage(*Layer(selected), Dst, Rect);
    // RenderImage may have resized the canvas, so the earlier pointer must not be used any
    // further.
    back = Dst.BackBuffer();
    if (!back)
        return;
    if (floating && FSelection->FSelForeground) {
        TGPGraphics graphics(*back);
        DrawSelection(graphics);
    }
    std::vector<TVTImageLayer*> above;
    // Runs from the layer just above the selected one up to the top: with layer 2 selected the
    // list is 1, 0. Hidden layers are handed over as well.
    for (int i = selected - 1; i >= 0; --i)
        above.push_back(Layer(i));
    FAbove.Merge(above, *back, Rect);
}

bool TVTLayeredImage::Resize(int Width, int Height, bool ResizeImage)
{
    // Checked before anything changes, so a refused size leaves selection and layers as they were.
    if (!TGPBitmap::IsValidSize(Width, Height))
        return false;
    FSelection->Deselect();
    for (const auto& layer : FItems)
        layer->Resize(Width, Height, ResizeImage);
    // Without the reset the rebuild would composite into a bitmap of the old size.
    BGPreRender.reset();
    CreatePreRenders();
    return true;
}

bool TVTLayeredImage::Expand(int X, int Y, int Width, int Height)
{
    if (!TGPBitmap::IsValidSize(Width, Height))
        return false;
    FSelection->Deselect();
    // The same offset for each layer keeps the pictures aligned with one another.
    for (const auto& layer : FItems)
        layer->Expand(X, Y, Width, Height);
    BGPreRender.reset();
    CreatePreRenders();
    return true;
}

bool TVTLayeredImage::Crop(const TRect& Rect)
{
    if (Rect.IsEmpty())
        return false;
    // All layers are cut by the same rectangle, which keeps their sizes equal.
    for (const auto& layer : FItems)
        TGDIBitmap::Crop(layer->FBitmap, ToGPRect(Rect));
    BGPreRender.reset();
    CreatePreRenders();
    return true;
}

void TVTLayeredImage::RotateAll(bool Left, bool All)
{
    const TVTImage* selected = Selected();
    if (!selected)
        return;
    // Turning a 40 x 20 layer gives 20 x 40, so the others must turn too or the stack would lose
    // its common size. Only a square layer can turn alone.
    if (All || selected->GetWidth() != selected->GetHeight()) {
        for (const auto& layer : FItems)
            Left ? layer->RotateLeft() : layer->RotateRight();
        BGPreRender.reset();
        CreatePreRenders();
    } else {
        // The backdrop holds only layers below the selected one, so it stays valid here.
        Left ? Selected()->RotateLeft() : Selected()->RotateRight();
    }
}

bool TVTLayeredImage::RotateLeft(bool All)
{
    RotateAll(true, All);
    return true;
}

bool TVTLayeredImage::RotateRight(bool All)
{
    RotateAll(false, All);
    return true;
}

void TVTLayeredImage::SwapLayers(TVTLayeredImage& Other)
{
    SwapContents(Other);
    // The backdrop travels with the layers it was made from. FHistory is not exchanged, so undo
    // can swap in a snapshot and keep its list of steps.
    std::swap(BGPreRender, Other.BGPreRender);
}

bool TVTLayeredImage::LoadFromFile(const QString& FileName)
{
    // The reader fills a fresh document; only a complete load replaces this one.
    TVTLayeredImage loaded;
    loaded.FVerbose = FVerbose;
    // Selecting a layer calls CreatePreRenders, so with this on, the stack could be composited
    // again for each layer added.
    loaded.FAllowPreRender = false;
    if (!LoadDocument(dfVel, FileName, loaded, FVerbose) || loaded.GetImageCount() == 0)
        return false;
    SwapLayers(loaded);
    BGPreRender.reset();
    SetFAllowPreRender(true);
    return true;
}

bool TVTLayeredImage::SaveToFile(const QString& FileName)
{
    return GetImageCount() > 0 && SaveDocument(dfVel, *this, FileName, FVerbose);
}

std::unique_ptr<TVTMultiImage> TVTLayeredImage::Clone() const
{
    auto clone = std::make_unique<TVTLayeredImage>();
    // CopyItemsTo selects each copy as it is added; with pre-rendering off, that does not
    // composite the stack each time.
    clone->FAllowPreRender = false;
    clone->FSavePreview = FSavePreview;
    CopyItemsTo(*clone);
    if (BGPreRender && clone->GetImageCount() > 0) {
        clone->BGPreRender =
            std::make_unique<TGPBitmap>(clone->GetImage(0)->GetWidth(), clone->GetImage(0)->GetHeight());
        TGDIBitmap::Copy(*BGPreRender, *clone->BGPreRender, 0, 0, BGPreRender->GetWidth(), BGPreRender->GetHeight());
    }
    // Sets the field directly, since SetFAllowPreRender would composite again what was just
    // copied.
    clone->FAllowPreRender = true;
    // Comes after the frames, because selecting a frame of another size than the mask would end
    // the selection.
    clone->FSelection->Copy(*FSelection);
    return clone;
}

void TVTLayeredImage::ClearHistory()
{
    FHistory->Clear();
}

std::unique_ptr<TMemento> TVTLayeredImage::GetMemento(const QString& Section, const QString& Key, THistoryType HistType)
{
    const TVTImage* selected = Selected();
    std::unique_ptr<TMemento> memento = selected ? TMemento::Create() : nullptr;
    if (!memento)
        return nullptr;
    memento->FSection = Section;
    memento->FKey = Key;
    memento->FHistType = HistType;
    memento->FWidth = selected->GetWidth();
    memento->FHeight = selected->GetHeight();
    memento->FBitCount = selected->FDataType;
    // The snapshot goes straight into its reserved file: it lives only as long as the
    // session, so it needs no safe replace and no flush to disk.
    const bool savePreview = FSavePreview;
    // The writer receives this document itself, so the flag is changed only for the write and put
    // back before either outcome returns.
    FSavePreview = false;
    QFile snapshot(memento->FFileName);
    bool written = snapshot.open(QIODevice::WriteOnly | QIODevice::Truncate) && WriteDocument(dfVel, *this, snapshot) &&
                   snapshot.flush();
    snapshot.close();
    // Closing can still report an error, so the file's state is checked once more afterwards.
    written = written && snapshot.error() == QFileDevice::NoError;
    FSavePreview = savePreview;
    if (!written)
        return nullptr;
    // A mask that cannot be stored fails the whole snapshot, so no step is recorded that would
    // lose the selection.
    if (FSelection->HasMask()) {
        const auto maskFile = THistoryFolder::ReserveFile();
        if (!maskFile)
            return nullptr;
        memento->FSelectionFileName = *maskFile;
        QByteArray png;
        QFile file(*maskFile);
        if (!TPngCodec::EncodeCompact(FSelection->FMask, png, 1) ||
            !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(png) != png.size())
            return nullptr;
    }
    return memento;
}

bool TVTLayeredImage::SetMemento(const TMemento& Mem)
{
    // Read before the swap, since the loaded layers bring their own zoom.
    const int zoom = GetZoom();
    TVTLayeredImage loaded;
    loaded.FVerbose = false;
    loaded.FAllowPreRender = false;
    if (!LoadDocument(dfVel, Mem.FFileName, loaded, false) || loaded.GetImageCount() == 0)
        return false;
    SwapLayers(loaded);
    // Undo does not change how the document is shown.
    SetZoomOnAll(zoom);
    BGPreRender.reset();
    SetFAllowPreRender(true);
    // Must follow the swap, which also exchanged the selection object.
    RestoreSelection(Mem, zoom);
    return true;
}

bool TVTLayeredImage::SaveHistoryState(int Idx, int Max, const QString& Section, const QString& Key,
                                       THistoryType HistType)
{
    if (HistType == htNone)
        return false;
    // The snapshot is written before the history is touched, so a failed write leaves the list of
    // steps unchanged.
    std::unique_ptr<TMemento> memento = GetMemento(Section, Key, HistType);
    if (!memento)
        return false;
    FHistory->AddMemento(Idx, Max, std::move(memento));
    return true;
}

void TVTLayeredImage::LoadHistoryState(int Index)
{
    const TMemento* memento = FHistory->GetItem(Index);
    // FSelected moves only after the state was restored, so it keeps naming the state on display.
    if (memento && QFile::exists(memento->FFileName) && SetMemento(*memento))
        FHistory->FSelected = Index;
}

void TVTLayeredImage::ChangeHistoryStateOnAll(bool Undo)
{
    // From step 3, undo goes to 2 and redo to 4. With five steps, redo from 4 gives 5 and is
    // ignored, as is undo from 0.
    const int target = FHistory->FSelected + (Undo ? -1 : 1);
    if (target >= 0 && target < FHistory->GetCount())
        LoadHistoryState(target);
}

bool TVTLayeredImage::CanOverwriteHistory(int Index) const
{
    const TMemento* memento = Index >= 0 && Index < FHistory->GetCount() ? FHistory->GetItem(Index) : nullptr;
    // Only a step of type htLayerProp may be replaced; an index outside the list answers false.
    return memento && memento->FHistType == htLayerProp;
}

} // namespace velto
