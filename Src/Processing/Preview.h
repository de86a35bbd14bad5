#pragma once

#include "Platform/GPBitmap.h"

#include <memory>

namespace velto {

class TVTMultiImage;

// The pixels a live preview started from, to put back before each new application and
// when the preview ends. The document is not owned and must outlive the snapshot.
class TPreview {
public:
    explicit TPreview(TVTMultiImage& Document) : FImg(Document) {}
    virtual ~TPreview() = default;
    TPreview(const TPreview&) = delete;
    TPreview& operator=(const TPreview&) = delete;

    virtual void Restore() = 0;

protected:
    TVTMultiImage& FImg;
};

// The selected frame's pixels; Restore copies them back into the selected frame.
class TPreviewSingleImage : public TPreview {
public:
    explicit TPreviewSingleImage(TVTMultiImage& Document);
    void Restore() override;

private:
    TGPBitmap FImgCpy;
};

// A clone of the whole document; Restore copies every frame's pixels back by index and,
// for a layered document, the backdrop pre-render.
class TPreviewAllImages : public TPreview {
public:
    explicit TPreviewAllImages(TVTMultiImage& Document);
    ~TPreviewAllImages() override;
    void Restore() override;

private:
    std::unique_ptr<TVTMultiImage> FImgCpy;
};

} // namespace velto
