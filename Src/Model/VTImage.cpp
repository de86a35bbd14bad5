/*
 * Implements a single frame: its pixels, its depth, the palette that goes with that depth, and its
 * undo snapshots. Geometry changes build a new canvas and replace the bitmap only once that canvas
 * exists, so a failed allocation leaves the frame as it was. The icon, cursor, animation, layer
 * and toolbar frames add their own fields and extend Copy in a chain, each calling its parent
 * first. Their static Create functions share one signature, so a document can hold one as its
 * frame factory.
 */
#include "Model/VTImage.h"

#include "Model/Convert.h"
#include "Model/GDIUtils.h"
#include "Model/History.h"
#include "Model/Selection.h"
#include "Platform/GPGraphics.h"
#include "Platform/PngCodec.h"
#include "Services/Core/Settings.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace velto {

namespace {

// The source's pixels one to one with its top-left corner at (x, y) of the destination,
// clipped to the destination; canvas changes never resample.
void CopyPlaced(const TGPBitmap& source, TGPBitmap& destination, int x, int y)
{
    // The bounds are in destination coordinates. Placing a 5 wide source at x = -2 on a 10 wide
    // canvas gives left 0 and right 3, so three pixels are copied starting at source column 2.
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    // The sum is taken in 64 bits because a large x plus the width could overflow an int; the
    // minimum with the canvas width fits again.
    const int right = int(std::min<int64_t>(destination.GetWidth(), int64_t(x) + source.GetWidth()));
    const int bottom = int(std::min<int64_t>(destination.GetHeight(), int64_t(y) + source.GetHeight()));
    if (right <= left || bottom <= top)
        return;
    // ScanLine is offset in whole pixels, while memcpy counts bytes, four to a pixel.
    for (int row = top; row < bottom; ++row)
        std::memcpy(destination.ScanLine(row) + left, source.ScanLine(row - y) + (left - x), size_t(right - left) * 4);
}

} // namespace

bool IsValidBitCount(int Value)
{
    return Value == bc1Bit || Value == bc4Bits || Value == bc8Bits || Value == bc24Bits || Value == bc32Bits;
}

// Zero means the depth has no palette, which covers 24 and 32 bits as well as unknown values.
int PaletteCountOf(TBitCount Bits)
{
    switch (Bits) {
    case bc1Bit:
        return 2;
    case bc4Bits:
        return 16;
    case bc8Bits:
        return 256;
    default:
        return 0;
    }
}

TVTImage::TVTImage(int Width, int Height, TBitCount DataType)
    : FBitmap(Width, Height), FPalette(std::make_unique<TVTPalette>()), FHistory(std::make_unique<THistory>())
{
    // The palette is sized for the depth before the standard colours are filled in. Frames of 24
    // or 32 bits get no standard colours.
    SetDataType(DataType);
    switch (DataType) {
    case bc1Bit:
        FPalette->FillWin2();
        break;
    case bc4Bits:
        FPalette->FillWin16();
        break;
    case bc8Bits:
        FPalette->FillWin256();
        break;
    default:
        break;
    }
}

TVTImage::~TVTImage() = default;

std::unique_ptr<TVTImage> TVTImage::Create(int Width, int Height, TBitCount DataType)
{
    return std::make_unique<TVTImage>(Width, Height, DataType);
}

// Takes pixels, depth, palette and zoom; the history stays this frame's own. Clone gives separate
// pixels, so painting on one frame does not show in the other. Depth is set before the palette is
// copied, because SetDataType resizes the palette and would otherwise act on the copied colours.
void TVTImage::Copy(const TVTImage& From)
{
    if (&From == this)
        return;
    FBitmap = From.FBitmap.Clone();
    SetDataType(From.FDataType);
    FPalette->Copy(*From.FPalette);
    FZoom = From.FZoom;
}

// The palettes are compared first, and the bitmaps only if those match. Zoom and the fields of
// derived frames do not count.
bool TVTImage::IsEqual(const TVTImage& From) const
{
    return FPalette->IsEqual(*From.FPalette) && TGDIBitmap::IsEqual(FBitmap, From.FBitmap);
}

bool TVTImage::HasPalette() const
{
    return FDataType == bc1Bit || FDataType == bc4Bits || FDataType == bc8Bits;
}

// Changes only the recorded depth and the palette size. The pixels are not converted, so a caller
// reducing colours must do that itself.
void TVTImage::SetDataType(TBitCount Value)
{
    FDataType = Value;
    FPalette->Resize(Value);
}

void TVTImage::Crop(const TGPRect& Rect)
{
    TGDIBitmap::Crop(FBitmap, Rect);
}

// X and Y say where the old top-left corner lands on the new canvas; negative values cut off the
// left or top. An unchanged size counts as success and returns before the offsets are looked at.
bool TVTImage::Expand(int X, int Y, int Width, int Height)
{
    if (Width == GetWidth() && Height == GetHeight())
        return true;
    TGPBitmap canvas(Width, Height);
    if (canvas.IsNull())
        return false;
    CopyPlaced(FBitmap, canvas, X, Y);
    FBitmap = canvas;
    return true;
}

// Returns the frame's own bitmap, still owned by the frame, for further work such as sharpening.
// Null means nothing was replaced, either because the size already matches or because a bitmap is
// missing, so it is not by itself an error. Without scaling, a 32 wide picture on a 48 wide canvas
// starts at column 8.
TGPBitmap* TVTImage::Resize(int Width, int Height, bool ResizeImage)
{
    if (Width == GetWidth() && Height == GetHeight())
        return nullptr;
    TGPBitmap canvas(Width, Height);
    if (canvas.IsNull() || FBitmap.IsNull())
        return nullptr;
    if (ResizeImage) {
        // The destination rectangle is worked out from both sizes, and the whole source is drawn
        // into it with the interpolation mode from the settings.
        const TGPRectF dest = TConvertCoordinate::GetImgDest3(TGPRectF{0, 0, float(Width), float(Height)},
                                                              TGPRectF{0, 0, float(GetWidth()), float(GetHeight())});
        TGPGraphics graphics(canvas);
        graphics.SetInterpolationMode(InterpolationSetting());
        graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
        graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
        graphics.DrawImage(FBitmap, dest);
    } else {
        // Whole-pixel centring (the offset rounded down), never below 0, so a larger
        // picture is cut at the right and bottom and nothing is resampled.
        CopyPlaced(FBitmap, canvas, std::max(0, (Width - GetWidth()) / 2), std::max(0, (Height - GetHeight()) / 2));
    }
    FBitmap = canvas;
    return &FBitmap;
}

void TVTImage::Rotate(double Angle, int X, int Y, bool Reverse)
{
    TGDIBitmap::Rotate(FBitmap, Angle, X, Y, Reverse);
}

void TVTImage::RotateLeft()
{
    // The flip types count clockwise, so 270 degrees is a quarter turn to the left. Width and
    // height change places.
    FBitmap.RotateFlip(TRotateFlipType::Rotate270FlipNone);
}

void TVTImage::RotateRight()
{
    FBitmap.RotateFlip(TRotateFlipType::Rotate90FlipNone);
}

// Writes the picture to a history file and returns a record holding its name, size and depth. Null
// means no undo step could be made, so callers must check for it. Selection may be null, and then
// only the picture is recorded.
std::unique_ptr<TMemento> TVTImage::GetMemento(const QString& Section, const QString& Key, THistoryType HistType,
                                               const TSelection* Selection) const
{
    std::unique_ptr<TMemento> memento = TMemento::Create();
    if (!memento)
        return nullptr;
    memento->FSection = Section;
    memento->FKey = Key;
    memento->FHistType = HistType;
    memento->FWidth = GetWidth();
    memento->FHeight = GetHeight();
    memento->FBitCount = FDataType;
    THistoryIOImage writer;
    if (!writer.Save(*this, memento->FFileName))
        return nullptr;
    // A mask of another size belongs to another frame's state and is not recorded.
    if (Selection && Selection->HasMask() && Selection->FMask.GetWidth() == GetWidth() &&
        Selection->FMask.GetHeight() == GetHeight()) {
        const auto maskFile = THistoryFolder::ReserveFile();
        if (!maskFile)
            return nullptr;
        memento->FSelectionFileName = *maskFile;
        QByteArray png;
        QFile file(*maskFile);
        if (TPngCodec::EncodeCompact(Selection->FMask, png, 1) && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(png);
    }
    return memento;
}

// Brings back the picture alone; a recorded mask is not read here, so the caller has to restore
// the selection from FSelectionFileName.
bool TVTImage::SetMemento(const TMemento& Mem)
{
    THistoryIOImage reader;
    return reader.Load(*this, Mem.FFileName);
}

TVTImageIcon::TVTImageIcon(int Width, int Height, TBitCount DataType)
    : TVTImage(Width, Height, DataType), FCompress(GlobalSetting().Compress)
{
}

std::unique_ptr<TVTImage> TVTImageIcon::Create(int Width, int Height, TBitCount DataType)
{
    return std::make_unique<TVTImageIcon>(Width, Height, DataType);
}

void TVTImageIcon::Copy(const TVTImage& From)
{
    TVTImage::Copy(From);
    // The cast is null for frames of another kind, and this frame then keeps its own setting. The
    // other Copy overrides work the same way.
    if (const auto* icon = dynamic_cast<const TVTImageIcon*>(&From))
        FCompress = icon->FCompress;
}

TVTImageCursor::TVTImageCursor(int Width, int Height, TBitCount DataType) : TVTImageIcon(Width, Height, DataType) {}

std::unique_ptr<TVTImage> TVTImageCursor::Create(int Width, int Height, TBitCount DataType)
{
    return std::make_unique<TVTImageCursor>(Width, Height, DataType);
}

void TVTImageCursor::Copy(const TVTImage& From)
{
    TVTImageIcon::Copy(From);
    if (const auto* cursor = dynamic_cast<const TVTImageCursor*>(&From)) {
        FHotSpotX = cursor->FHotSpotX;
        FHotSpotY = cursor->FHotSpotY;
    }
}

TVTImageAni::TVTImageAni(int Width, int Height, TBitCount DataType) : TVTImage(Width, Height, DataType) {}

std::unique_ptr<TVTImage> TVTImageAni::Create(int Width, int Height, TBitCount DataType)
{
    return std::make_unique<TVTImageAni>(Width, Height, DataType);
}

void TVTImageAni::Copy(const TVTImage& From)
{
    TVTImage::Copy(From);
    if (const auto* ani = dynamic_cast<const TVTImageAni*>(&From))
        FFrameRate = ani->FFrameRate;
}

// Zero and negative rates become 0.1, but that is no lower bound: 0.05 is kept as it is. The upper
// limit is the largest signed 32-bit integer.
void TVTImageAni::SetFrameRate(double Value)
{
    // Also catches NaN, which no comparison below would.
    if (!(Value > 0))
        FFrameRate = 0.1;
    else if (Value > 2147483647.0)
        FFrameRate = 2147483647.0;
    else
        FFrameRate = Value;
}

TVTImageLayer::TVTImageLayer(int Width, int Height, TBitCount DataType) : TVTImage(Width, Height, DataType)
{
    // Going through the setter also creates the blend object, so a new layer has one from the
    // start.
    SetBlendMode(bmNormal);
}

TVTImageLayer::~TVTImageLayer() = default;

std::unique_ptr<TVTImage> TVTImageLayer::Create(int Width, int Height, TBitCount DataType)
{
    return std::make_unique<TVTImageLayer>(Width, Height, DataType);
}

void TVTImageLayer::Copy(const TVTImage& From)
{
    TVTImage::Copy(From);
    if (const auto* layer = dynamic_cast<const TVTImageLayer*>(&From)) {
        FVisible = layer->FVisible;
        SetOpacity(layer->FOpacity);
        FLockPosition = layer->FLockPosition;
        FLockPixels = layer->FLockPixels;
        FLockAlpha = layer->FLockAlpha;
        FName = layer->FName;
        FPosX = layer->FPosX;
        FPosY = layer->FPosY;
        // The mode is set rather than the object copied, so this layer gets a blend object from
        // the factory instead of using the other layer's.
        SetBlendMode(layer->FBlendMode);
    }
}

void TVTImageLayer::SetOpacity(int Value)
{
    // Value is adjusted in place before it is narrowed to a byte; cast directly, 300 would wrap to
    // 44.
    TNormalize::MakePercent(Value);
    FOpacity = uint8_t(Value);
}

// Mode and blend object must change together, so FBlendMode should not be assigned on its own.
void TVTImageLayer::SetBlendMode(TBlendMode Value)
{
    FBlendMode = Value;
    FBlendObject = TBlendUtility::BlendFactory(Value);
}

TVTImageToolbar::TVTImageToolbar(int Width, int Height, TBitCount DataType) : TVTImage(Width, Height, DataType) {}

std::unique_ptr<TVTImage> TVTImageToolbar::Create(int Width, int Height, TBitCount DataType)
{
    return std::make_unique<TVTImageToolbar>(Width, Height, DataType);
}

} // namespace velto
