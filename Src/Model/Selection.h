#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"
#include "Platform/Region.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velto {

enum TSelectionType { stNew, stAdd, stSubtract };

// One outline segment in zoomed pixels; the marching ants walk these.
struct TLine {
    int32_t X1 = 0;
    int32_t Y1 = 0;
    int32_t X2 = 0;
    int32_t Y2 = 0;
    friend bool operator==(const TLine&, const TLine&) = default;
};
using TLines = std::vector<TLine>;

// Work data of the outline builder: whether a horizontal segment's start and end are
// already joined by a vertical one.
struct LineCheck {
    bool Start = false;
    bool End = false;
};

// The flood fill the magic wand needs. Image processing sits above the model, so the
// model names only what it calls and a later layer supplies the fill.
class IMaskFloodFill {
public:
    virtual ~IMaskFloodFill() = default;
    // Paints Color into Mask over the region of Img around (X, Y) accepted at Tolerance
    // percent; false with nothing painted when it cannot.
    virtual bool MaskFloodFill(const TGPBitmap& Img, TGPBitmap& Mask, int X, int Y, int Tolerance, uint32_t Color) = 0;
};
// Makes one fill object per use.
using TMaskFloodFillFactory = std::function<std::unique_ptr<IMaskFloodFill>()>;

// Which pixels of the frame being edited are selected, as a grey mask of the frame's
// size read by its red byte (0 not, 255 fully, between partly selected), with what the
// document window draws from it, and the floating pixels of a move or paste.
class TSelection {
public:
    TSelection() = default;
    ~TSelection() { Deselect(); }
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;

    static void SetFloodFillFactory(TMaskFloodFillFactory Factory);

    bool HasMask() const { return !FMask.IsNull(); }
    bool HasSelection() const { return !FSel.IsNull(); }
    const TGPBitmap& getOrigMask() const { return FOrigMask; }

    // Makes this selection equal to Sel with bitmaps and region of its own; the outline
    // is rebuilt by the next CreateMaskRegion.
    void Copy(const TSelection& Sel);
    void CreateEmptyMask(int W, int H);
    void SelectAll(int W, int H);
    // Takes Mask's pixels; the mask is made anew when none exists or its size differs.
    void SetMask(const TGPBitmap& Mask);
    void InvertMask();
    void ShiftMask(int X, int Y);
    void MagicWand(const TGPBitmap& Img, int X, int Y, int Tolerance, TSelectionType SelType, int W, int H);

    // Rebuilds region, bounding boxes, quick-mask overlay and outline from the mask.
    // DelSelIfEmpty plays no part; callers pass True.
    void CreateMaskRegion(int Zoom, bool DelSelIfEmpty = true);
    void CreateMaskOverlay(const TGPRect& Rect, bool Recreate);
    void CreateMaskOverlay(bool Recreate);
    bool IsPTInRgn(int X, int Y) const;

    // Lifts the selected pixels of Img into the floating bitmap; with Cut they leave Img.
    void GetSelection(TGPBitmap& Img, bool Cut, uint32_t BGColor);
    // The frame's pixels under the bounding box, alpha scaled by the mask; null when
    // nothing is selected.
    TGPBitmap GetSelectionAsBmp(const TGPBitmap& Img) const;
    void StoreOrigMask();
    void SetSelection(const TGPBitmap& Img, const TGPBitmap& Sel, int Zoom, int XOffset, int YOffset);
    void SetSelOffset(const TPoint& Point) { FSelOffset = Point; }
    void ResizeSelRect(int W, int H, bool AllowMove);
    void DeleteSelection();
    // Clears the selected pixels of Img to BGColor as far as they are selected.
    void Delete(TGPBitmap& Img, uint32_t BGColor);
    void Deselect();

    TGPBitmap FMask;
    TGPBitmap FSel;
    TGPBitmap FOverlay;
    uint32_t FGCol = 0xFFFFFFFFu;
    uint32_t BGCol = 0xFF000000u;
    TRegion FRgn;
    TPoint FSelOffset;
    bool FSelForeground = true;
    // Empty (all zero) when nothing is selected.
    TGPRect FBRect;
    TGPRect FZoomedBRect;
    TGPRect FSelRect;
    TGPBitmap FOrigMask;
    TLines Lines;

private:
    void GetMaskFrame(int Zoom);
    void NewMask(int W, int H, uint32_t Color);
};

} // namespace velto
