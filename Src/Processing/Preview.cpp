#include "Processing/Preview.h"

#include "Model/GDIUtils.h"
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

TPreviewSingleImage::TPreviewSingleImage(TVTMultiImage& Document) : TPreview(Document)
{
    if (const TVTImage* frame = Document.Selected())
        FImgCpy = frame->FBitmap.Clone();
}

void TPreviewSingleImage::Restore()
{
    if (TVTImage* frame = FImg.Selected())
        CopyPixels(FImgCpy, frame->FBitmap);
}

TPreviewAllImages::TPreviewAllImages(TVTMultiImage& Document) : TPreview(Document), FImgCpy(Document.Clone()) {}

TPreviewAllImages::~TPreviewAllImages() = default;

void TPreviewAllImages::Restore()
{
    if (!FImgCpy)
        return;
    const int count = std::min(FImg.GetImageCount(), FImgCpy->GetImageCount());
    for (int i = 0; i < count; ++i)
        CopyPixels(FImgCpy->GetImage(i)->FBitmap, FImg.GetImage(i)->FBitmap);
    auto* layered = dynamic_cast<TVTLayeredImage*>(&FImg);
    const auto* copy = dynamic_cast<const TVTLayeredImage*>(FImgCpy.get());
    if (layered && copy)
        layered->CopyRender(*copy);
}

} // namespace velto
