#pragma once

#include "Platform/Geometry.h"

#include <QImage>

#include <cstdint>
#include <type_traits>
#include <utility>

namespace velto {

// A locked rectangle of a bitmap's pixels: Height rows of Width pixels. A read view
// (TBitmapReadView) hands out const rows and never unshares the bitmap; a write view
// (TBitmapWriteView) hands out writable rows of the bitmap's own pixels. A lock that
// failed is an empty view that tests false and hands out no rows. The lock is held
// for the view's scope and released with it; a view borrows its bitmap and must not
// outlive it, nor be used after the bitmap is copied or resized.
template <typename Pixel> class TBitmapView {
    using Byte = std::conditional_t<std::is_const_v<Pixel>, const uint8_t, uint8_t>;

public:
    TBitmapView() = default;
    TBitmapView(const TBitmapView&) = delete;
    TBitmapView& operator=(const TBitmapView&) = delete;
    TBitmapView(TBitmapView&& other) noexcept { Take(other); }
    TBitmapView& operator=(TBitmapView&& other) noexcept
    {
        if (this != &other)
            Take(other);
        return *this;
    }

    explicit operator bool() const { return FScan0 != nullptr; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    Pixel* Row(int y) const { return reinterpret_cast<Pixel*>(FScan0 + ptrdiff_t(y) * FStride); }

private:
    friend class TGPBitmap;
    TBitmapView(Byte* scan0, int width, int height, int stride)
        : FScan0(scan0), FWidth(width), FHeight(height), FStride(stride)
    {
    }
    void Take(TBitmapView& other)
    {
        FScan0 = std::exchange(other.FScan0, nullptr);
        FWidth = std::exchange(other.FWidth, 0);
        FHeight = std::exchange(other.FHeight, 0);
        FStride = std::exchange(other.FStride, 0);
    }

    Byte* FScan0 = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    int FStride = 0;
};

using TBitmapReadView = TBitmapView<const uint32_t>;
using TBitmapWriteView = TBitmapView<uint32_t>;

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

    // Locks a rectangle that must lie fully inside the bitmap; otherwise the view is
    // empty and nothing changes. Without a rectangle the whole bitmap is locked.
    TBitmapReadView ReadView(const TGPRect& rect) const;
    TBitmapReadView ReadView() const { return ReadView(Bounds()); }
    TBitmapWriteView WriteView(const TGPRect& rect);
    TBitmapWriteView WriteView() { return WriteView(Bounds()); }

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
