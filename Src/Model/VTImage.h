#pragma once

#include "Model/BlendModes.h"
#include "Model/VTPalette.h"
#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace velto {

class THistory;
class TMemento;
class TSelection;
struct TSnapshotCache;
enum THistoryType : int;

// TBitCount comes with the palette, whose size follows it.

// True for the five values above; anything else read from a file is refused.
bool IsValidBitCount(int Value);
// Entries of the palette a depth carries: 2, 16, 256, or 0 for 24 and 32 bits.
int PaletteCountOf(TBitCount Bits);

class TVTImage;
// How a document names the kind of frame it makes ("class reference" of the frame kinds).
using TVTImageClass = std::unique_ptr<TVTImage> (*)(int Width, int Height, TBitCount DataType);

// One frame: a 32-bpp ARGB bitmap whatever its depth, the depth tag, the palette the
// depth allows, the zoom it was last shown at and its own undo history. Every edit
// works on FBitmap; the depth is a tag that bit-depth enforcement applies afterwards.
class TVTImage {
public:
    TVTImage(int Width, int Height, TBitCount DataType);
    virtual ~TVTImage();
    TVTImage(const TVTImage&) = delete;
    TVTImage& operator=(const TVTImage&) = delete;

    static std::unique_ptr<TVTImage> Create(int Width, int Height, TBitCount DataType);

    // Pixels, depth, palette and zoom of From; never the history. A kind copies its own
    // fields only when From is of its kind (or derived from it).
    virtual void Copy(const TVTImage& From);
    // Same palette and identical pixels; 24 and 32 bits are not told apart.
    virtual bool IsEqual(const TVTImage& From) const;

    int GetWidth() const { return FBitmap.GetWidth(); }
    int GetHeight() const { return FBitmap.GetHeight(); }
    bool HasPalette() const;
    // Changes the tag and the palette's size, never a pixel.
    void SetDataType(TBitCount Value);
    void SetZoom(int Value) { FZoom = Value; }

    void Crop(const TGPRect& Rect);
    // Canvas size: the picture stays unscaled with its top-left corner at (X, Y).
    bool Expand(int X, int Y, int Width, int Height);
    // Image size; the new bitmap, or none when the size did not change.
    TGPBitmap* Resize(int Width, int Height, bool ResizeImage);
    // About (X, Y) on a canvas of the same size; clockwise unless Reverse.
    void Rotate(double Angle, int X, int Y, bool Reverse);
    void RotateLeft();
    void RotateRight();

    // One undo snapshot of the frame in the history folder, with the selection mask when
    // it has the frame's size. None when the snapshot file could not be written; no
    // step should then be recorded.
    std::unique_ptr<TMemento> GetMemento(const QString& Section, const QString& Key, THistoryType HistType,
                                         const TSelection* Selection) const;
    // Depth, palette and pixels from a snapshot, all together or not at all.
    bool SetMemento(const TMemento& Mem);

    TGPBitmap FBitmap;
    TBitCount FDataType = bc32Bits;
    std::unique_ptr<TVTPalette> FPalette;
    int FZoom = 100;
    std::unique_ptr<THistory> FHistory;
    // The snapshot writer's memory of this frame's last snapshot; no part of its state.
    mutable std::unique_ptr<TSnapshotCache> FLastSnapshot;
    // The PNG that last carried the frame's pixels in a file (a layer of a layered file,
    // an icon's PNG block), with the content key those pixels had then (any write access
    // to them changes it), so that writing the document again encodes only the frames
    // that changed and holds no second copy of their pixels. No part of its state.
    struct TEncodedPixels {
        qint64 Key = 0;
        QByteArray Png;
    };
    mutable std::optional<TEncodedPixels> FLastPng;
};

class TVTImageIcon : public TVTImage {
public:
    TVTImageIcon(int Width, int Height, TBitCount DataType);
    static std::unique_ptr<TVTImage> Create(int Width, int Height, TBitCount DataType);
    void Copy(const TVTImage& From) override;

    // The canvas scroll position the document window keeps for this frame.
    TPoint FPos;
    // Stored as PNG by the icon writer when the frame is at least 256 x 256.
    bool FCompress = true;
};

class TVTImageCursor : public TVTImageIcon {
public:
    TVTImageCursor(int Width, int Height, TBitCount DataType);
    static std::unique_ptr<TVTImage> Create(int Width, int Height, TBitCount DataType);
    void Copy(const TVTImage& From) override;

    int FHotSpotX = 0;
    int FHotSpotY = 0;
};

class TVTImageAni : public TVTImage {
public:
    TVTImageAni(int Width, int Height, TBitCount DataType);
    static std::unique_ptr<TVTImage> Create(int Width, int Height, TBitCount DataType);
    void Copy(const TVTImage& From) override;

    // Seconds; never 0 or less (becomes 0.1), never above 2147483647.
    void SetFrameRate(double Value);
    double GetFrameRate() const { return FFrameRate; }

private:
    double FFrameRate = 0.3;
};

class TVTImageLayer : public TVTImage {
public:
    TVTImageLayer(int Width, int Height, TBitCount DataType);
    ~TVTImageLayer() override;
    static std::unique_ptr<TVTImage> Create(int Width, int Height, TBitCount DataType);
    void Copy(const TVTImage& From) override;

    // Clamped to 0..100.
    void SetOpacity(int Value);
    uint8_t GetOpacity() const { return FOpacity; }
    // Also replaces the operator object; a value outside the enumeration leaves none.
    void SetBlendMode(TBlendMode Value);
    TBlendMode GetBlendMode() const { return FBlendMode; }
    const TBlend* GetBlendObject() const { return FBlendObject.get(); }

    bool FVisible = true;
    bool FLockPosition = false;
    bool FLockPixels = false;
    bool FLockAlpha = false;
    QString FName;
    int16_t FPosX = 0;
    int16_t FPosY = 0;

private:
    uint8_t FOpacity = 100;
    TBlendMode FBlendMode = bmNormal;
    std::unique_ptr<TBlend> FBlendObject;
};

// A strip cell: the base frame's fields only.
class TVTImageToolbar : public TVTImage {
public:
    TVTImageToolbar(int Width, int Height, TBitCount DataType);
    static std::unique_ptr<TVTImage> Create(int Width, int Height, TBitCount DataType);
};

} // namespace velto
