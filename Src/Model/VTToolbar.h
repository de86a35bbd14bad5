#pragma once

#include "Model/VTMultiImage.h"

#include <cstdint>
#include <memory>

namespace velto {

struct TPictureFormat;

// An image strip: square cells of one size and depth side by side in one picture, at
// most 32000 pixels wide. Below 32 bits a strip has no alpha: one colour stands for
// transparency.
class TVTToolbar : public TVTMultiImage {
public:
    static constexpr int MaxStripWidth = 32000;

    TVTToolbar();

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
    // A BMP or PNG strip; one frame per whole cell. A failed load leaves the document as
    // it was, and a strip without a usable cell is a failed load.
    bool LoadFromFile(const QString& FileName) override;
    // ".bmp" or ".png" (by the name's extension), at frame 0's depth.
    bool SaveToFile(const QString& FileName) override;
    std::unique_ptr<TVTMultiImage> Clone() const override;
    void ReverseFrames();

    static TBitCount GetBitCount(const TPictureFormat& Format);
    // The file's palette sized for the depth, for 1, 4 and 8 bits; none for others.
    static std::unique_ptr<TVTPalette> GetPalette(const TPictureFormat& Format);
    // Cell Index of the strip (cells as wide as the strip is high) into the frame.
    static void ImageToToolbar(const TGPBitmap& Strip, TVTImage& Frame, int Index);

    uint32_t FTranspColor = 0xFFFF00FFu;

protected:
    bool IsImageType(const TVTImage& Frame) const override;

private:
    // Whether the strip stays within its width with frames of that width.
    bool FitsWidth(int FrameWidth) const;
};

} // namespace velto
