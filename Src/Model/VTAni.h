#pragma once

#include "Model/VTMultiImage.h"

#include <QString>

namespace velto {

// An animated cursor: frames of one size and depth in the order the user gives them,
// with one hot spot and a title and author for the whole animation. Geometry and depth
// changes act on every frame.
class TVTAni : public TVTMultiImage {
public:
    TVTAni();

    int GetPosition(int W, int H, TBitCount Bits) override;
    bool CanInsertImage(int W, int H, TBitCount Bits) const override;
    bool ResolutionsAreCorrect(const std::vector<TImageParam>& Params) const override;
    void SetZoom(int Value) override;
    void DeleteImage(int Index) override;
    bool BitCount(TBitCount Bits, TPaletteMode PaletteMode) override;
    bool Resize(int Width, int Height, bool ResizeImage) override;
    bool Expand(int X, int Y, int Width, int Height) override;
    bool Crop(const TRect& Rect) override;
    bool RotateLeft(bool All) override;
    bool RotateRight(bool All) override;
    // Through the animated-cursor reader; a failed load leaves the document as it was.
    bool LoadFromFile(const QString& FileName) override;
    bool SaveToFile(const QString& FileName) override;
    std::unique_ptr<TVTMultiImage> Clone() const override;
    void ReverseFrames();

    int FHotSpotX = 0;
    int FHotSpotY = 0;
    // Title and author; the file stores them in the Windows ANSI code page.
    QString FName;
    QString FArtist;

protected:
    bool IsImageType(const TVTImage& Frame) const override;
};

} // namespace velto
