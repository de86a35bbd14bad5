#pragma once

#include "Model/VTMultiImage.h"

namespace velto {

// An icon: one frame per size and depth, kept in viewing order (depth, width, height,
// each descending) while it is edited.
class TVTIcon : public TVTMultiImage {
public:
    TVTIcon();

    int GetPosition(int W, int H, TBitCount Bits) override;
    bool CanInsertImage(int W, int H, TBitCount Bits) const override;
    // ICO/CUR, or the Apple icon reader for content of that kind. A failed load leaves
    // the document as it was.
    bool LoadFromFile(const QString& FileName) override;
    // The Apple icon writer for a ".icns" name, the ICO/CUR writer otherwise.
    bool SaveToFile(const QString& FileName) override;
    std::unique_ptr<TVTMultiImage> Clone() const override;

    // Bubble sorts; True when anything moved. The viewing and saving orders apply only
    // with FAutoOrderIconImages (otherwise they report True at once).
    bool SortImagesForViewing();
    bool SortImagesRecommended();
    bool SortImagesReverseRecommended();
    bool SortImagesForSaving();

    bool FAutoOrderIconImages = true;

protected:
    bool IsImageType(const TVTImage& Frame) const override;
    virtual std::unique_ptr<TVTIcon> CreateEmpty() const;

private:
    template <typename TLess> bool BubbleSort(TLess comesFirst);
};

// An icon whose frames carry a hot spot.
class TVTCursor : public TVTIcon {
public:
    TVTCursor();

protected:
    bool IsImageType(const TVTImage& Frame) const override;
    std::unique_ptr<TVTIcon> CreateEmpty() const override;
};

} // namespace velto
