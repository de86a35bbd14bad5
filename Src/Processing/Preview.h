#pragma once

#include "Platform/GPBitmap.h"

#include <functional>
#include <memory>

namespace velto {

class TVTImage;
class TVTMultiImage;

// The frames a change reaches, each handed over with the mask that limits it: every
// frame when AdjustAll is on and either the change is real (not Preview) or the document
// has layers, otherwise the selected frame only. The selection mask limits a frame only
// when it has the frame's width and height; any other frame gets no mask and changes
// whole, so a mask left from another frame is never read at the wrong place.
void ForEachTarget(TVTMultiImage& Document, bool AdjustAll, bool Preview,
                   const std::function<void(TVTImage& Frame, const TGPBitmap* Mask)>& Operation);
// Whether ForEachTarget visits every frame.
bool TargetsAllFrames(const TVTMultiImage& Document, bool AdjustAll, bool Preview);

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
