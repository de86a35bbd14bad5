#pragma once

#include "Platform/Geometry.h"

#include <QImage>

#include <cstdint>

namespace velto {

enum class TImageLockMode { ilmRead = 1, ilmWrite = 2, ilmReadWrite = 3 };

// What a successful lock hands out: the first scan line of the locked rectangle and
// the distance in bytes between scan lines.
struct TBitmapData {
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    uint8_t* Scan0 = nullptr;

    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(Scan0 + ptrdiff_t(y) * Stride); }
};

enum class TRotateFlipType {
    RotateNoneFlipNone,
    Rotate90FlipNone,
    Rotate180FlipNone,
    Rotate270FlipNone,
    RotateNoneFlipX,
    Rotate90FlipX,
    Rotate180FlipX,
    Rotate270FlipX,
};

// A 32-bpp ARGB bitmap (not premultiplied; bytes blue, green, red, alpha in memory).
// Copies share pixels until one of them is written (implicit sharing).
class TGPBitmap {
public:
    // Largest side and pixel count a bitmap may have; larger requests give a null
    // bitmap rather than a huge allocation.
    static constexpr int MaxSide = 32767;
    static constexpr int64_t MaxPixels = int64_t(1) << 28;

    TGPBitmap() = default;
    // Fully transparent black pixels; null when the size is not positive or too large.
    TGPBitmap(int width, int height);
    // Takes any image and converts it to unpremultiplied ARGB.
    explicit TGPBitmap(const QImage& image);

    static bool IsValidSize(int width, int height);

    bool IsNull() const { return FImage.isNull(); }
    int GetWidth() const { return FImage.width(); }
    int GetHeight() const { return FImage.height(); }
    TGPRect Bounds() const { return {0, 0, GetWidth(), GetHeight()}; }

    // Locks a rectangle that must lie fully inside the bitmap; otherwise fails and
    // changes nothing. The data stays valid until the bitmap is next copied or resized.
    bool LockBits(const TGPRect& rect, TImageLockMode mode, TBitmapData& data);
    bool LockBits(const TGPRect& rect, TBitmapData& data) const;
    void UnlockBits(TBitmapData& data) const { data = TBitmapData(); }

    uint32_t* ScanLine(int y) { return reinterpret_cast<uint32_t*>(FImage.scanLine(y)); }
    const uint32_t* ScanLine(int y) const { return reinterpret_cast<const uint32_t*>(FImage.constScanLine(y)); }
    int Stride() const { return int(FImage.bytesPerLine()); }

    // Out-of-range coordinates read 0 and write nothing.
    uint32_t GetPixel(int x, int y) const;
    bool SetPixel(int x, int y, uint32_t argb);
    void Fill(uint32_t argb);

    // A deep copy, or a copy of a rectangle fully inside (null otherwise).
    TGPBitmap Clone() const;
    TGPBitmap Clone(const TGPRect& rect) const;

    // Exact quarter turns and mirror images.
    void RotateFlip(TRotateFlipType type);

    // For QPainter (scaling, rotation, anti-aliased paths, text) and the Qt boundary.
    const QImage& Image() const { return FImage; }
    QImage& Image() { return FImage; }

private:
    QImage FImage;
};

} // namespace velto
