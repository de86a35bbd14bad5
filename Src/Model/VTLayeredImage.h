#pragma once

#include "Model/LayersAboveCache.h"
#include "Model/VTMultiImage.h"

#include <memory>

namespace velto {

class THistory;
class TMemento;

// A stack of layers of one size and depth; layer 0 is the top. The backdrop caches the
// composite of the visible layers below the selected one, and the layers above it keep
// what they decide alone, so the window mostly draws only the selected layer anew.
class TVTLayeredImage : public TVTMultiImage {
public:
    TVTLayeredImage();
    ~TVTLayeredImage() override;

    int GetPosition(int W, int H, TBitCount Bits) override;
    bool CanInsertImage(int W, int H, TBitCount Bits) const override;
    bool ResolutionsAreCorrect(const std::vector<TImageParam>& Params) const override;
    void SetZoom(int Value) override;
    void ImageSelected() override { CreatePreRenders(); }
    void ImageExchanged() override { CreatePreRenders(); }
    void DeleteImage(int Index) override;
    // Every layer takes the depth, so that all layers keep one size and depth.
    bool BitCount(TBitCount Bits, TPaletteMode PaletteMode) override;
    void RenderImage(TVTImage& Frame, IRenderTarget& Dst, const TRect& Rect) override;
    void RenderTo(IRenderTarget& Dst, const TRect& Rect) override;
    using TVTMultiImage::RenderTo;
    bool Resize(int Width, int Height, bool ResizeImage) override;
    bool Expand(int X, int Y, int Width, int Height) override;
    bool Crop(const TRect& Rect) override;
    bool RotateLeft(bool All) override;
    bool RotateRight(bool All) override;
    // A failed load leaves the document as it was.
    bool LoadFromFile(const QString& FileName) override;
    bool SaveToFile(const QString& FileName) override;
    std::unique_ptr<TVTMultiImage> Clone() const override;
    THistory* GetHistory() override { return FHistory.get(); }
    void ClearHistory() override;
    // Every scope records the one snapshot of the whole document.
    bool SaveHistoryState(int Idx, int Max, const QString& Section, const QString& Key, THistoryType HistType) override;
    void LoadHistoryState(int Index) override;
    void ChangeHistoryStateOnAll(bool Undo) override;
    bool CanOverwriteHistory(int Index) const override;

    void CreatePreRenders();
    void SetFAllowPreRender(bool Value);
    void ResetRender() { CreatePreRenders(); }
    void CopyRender(const TVTLayeredImage& From);
    // Composites every visible layer, bottom first, onto Bitmap (not cleared first).
    void RenderToBitmap(TGPBitmap& Bitmap) const;
    // The whole document as a layered file without preview, with the selection mask (of
    // any size) beside it; none when a file could not be written.
    std::unique_ptr<TMemento> GetMemento(const QString& Section, const QString& Key, THistoryType HistType);
    // The document from a snapshot. A snapshot that does not read whole changes nothing.
    bool SetMemento(const TMemento& Mem);
    // Replaces layers, selection and backdrop with Other's in one step.
    void SwapLayers(TVTLayeredImage& Other);

    TVTImageLayer* Layer(int Index) const { return static_cast<TVTImageLayer*>(GetImage(Index)); }

    std::unique_ptr<TGPBitmap> BGPreRender;
    bool FAllowPreRender = true;
    bool FSavePreview = true;
    std::unique_ptr<THistory> FHistory;

protected:
    bool IsImageType(const TVTImage& Frame) const override;

private:
    void RotateAll(bool Left, bool All);

    TLayersAboveCache FAbove;
};

} // namespace velto
