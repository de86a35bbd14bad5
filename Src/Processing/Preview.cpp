/*
 * Chooses the frames an image change is applied to and puts pixels back after a live preview.
 * ForEachTarget resolves the frames and the usable selection mask, then hands each pair to the
 * caller's operation. The preview classes copy pixels when constructed and write them into the
 * document's existing bitmaps on Restore, which can be repeated because the snapshot is only read.
 */
#include "Processing/Preview.h"

#include "Model/GDIUtils.h"
#include "Model/Selection.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTMultiImage.h"

#include <algorithm>

namespace velto {

namespace {

void CopyPixels(const TGPBitmap& From, TGPBitmap& To)
{
    TGDIBitmap::Copy(From, To, 0, 0, To.GetWidth(), To.GetHeight());
}

} // namespace

bool TargetsAllFrames(const TVTMultiImage& Document, bool AdjustAll, bool Preview)
{
    return AdjustAll && (!Preview || Document.FHasLayers);
}

void ForEachTarget(TVTMultiImage& Document, bool AdjustAll, bool Preview,
                   const std::function<void(TVTImage& Frame, const TGPBitmap* Mask)>& Operation)
{
    const TSelection* selection = Document.FSelection.get();
    // The pointer refers to the document's own mask, so the operation must not replace the
    // selection while frames are being visited.
    const TGPBitmap* mask = selection && selection->HasMask() ? &selection->FMask : nullptr;
    const auto visit = [&](TVTImage& frame) {
        const bool fits = mask && mask->GetWidth() == frame.GetWidth() && mask->GetHeight() == frame.GetHeight();
        Operation(frame, fits ? mask : nullptr);
    };
    if (TargetsAllFrames(Document, AdjustAll, Preview)) {
        for (int i = 0; i < Document.GetImageCount(); ++i)
            visit(*Document.GetImage(i));
    } else if (TVTImage* frame = Document.Selected()) {
        visit(*frame);
    }
}

TPreviewSingleImage::TPreviewSingleImage(TVTMultiImage& Document) : TPreview(Document)
{
    if (const TVTImage* frame = Document.Selected())
        FImgCpy = frame->FBitmap.Clone();
}

void TPreviewSingleImage::Restore()
{
    // The frame is looked up at each call, so the selection must still be on the frame that was
    // copied.
    if (TVTImage* frame = FImg.Selected())
        CopyPixels(FImgCpy, frame->FBitmap);
}

TPreviewAllImages::TPreviewAllImages(TVTMultiImage& Document) : TPreview(Document), FImgCpy(Document.Clone()) {}

// Defined here because the header only declares TVTMultiImage, and destroying the unique_ptr needs
// the complete type.
TPreviewAllImages::~TPreviewAllImages() = default;

void TPreviewAllImages::Restore()
{
    if (!FImgCpy)
        return;
    // The smaller count keeps both indexes valid if frames were added or removed since the
    // snapshot; extra frames are left alone.
    const int count = std::min(FImg.GetImageCount(), FImgCpy->GetImageCount());
    for (int i = 0; i < count; ++i)
        CopyPixels(FImgCpy->GetImage(i)->FBitmap, FImg.GetImage(i)->FBitmap);
    auto* layered = dynamic_cast<TVTLayeredImage*>(&FImg);
    const auto* copy = dynamic_cast<const TVTLayeredImage*>(FImgCpy.get());
    if (layered && copy)
        layered->CopyRender(*copy);
}

} // namespace velto
