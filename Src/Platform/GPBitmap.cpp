/*
 * Wraps a QImage of 32-bit ARGB pixels; a size out of range or a failed allocation leaves the
 * bitmap null. Views and pixel access check their bounds before they compute an address. Copies
 * work row by row because a row's stride belongs to its image, and large ones are split over
 * threads. Turning builds a second bitmap and then takes over its image.
 */
#include "Platform/GPBitmap.h"

#include "Platform/ParallelRows.h"

#include <QColorSpace>

#include <cstring>
#include <utility>

namespace velto {

bool TGPBitmap::IsValidSize(int width, int height)
{
    // The product needs 64 bits: 50000 by 50000 is 2.5 billion, more than an int holds.
    return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide && int64_t(width) * height <= MaxPixels;
}

TGPBitmap::TGPBitmap(int width, int height)
{
    if (!IsValidSize(width, height))
        return;
    // QImage leaves new pixels uninitialised, hence the fill with transparent black.
    FImage = QImage(width, height, QImage::Format_ARGB32);
    if (!FImage.isNull())
        FImage.fill(0u);
}

TGPBitmap::TGPBitmap(const QImage& image)
{
    if (image.isNull() || !IsValidSize(image.width(), image.height()))
        return;
    // An image already in this format is shared, not copied, until one side writes.
    FImage = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

static bool Inside(const TGPRect& rect, int width, int height)
{
    // Sums are taken in 64 bits so that a large X plus Width cannot wrap and pass. Empty
    // rectangles are refused.
    return rect.Width > 0 && rect.Height > 0 && rect.X >= 0 && rect.Y >= 0 && int64_t(rect.X) + rect.Width <= width &&
           int64_t(rect.Y) + rect.Height <= height;
}

TBitmapReadView TGPBitmap::ReadView(const TGPRect& rect) const
{
    if (IsNull() || !Inside(rect, GetWidth(), GetHeight()))
        return {};
    const int stride = Stride();
    // The stride stays that of the whole bitmap, not of the rectangle. With a stride of 40, X 2
    // and Y 3 start at byte 3 * 40 + 2 * 4 = 128.
    return {FImage.constBits() + ptrdiff_t(rect.Y) * stride + ptrdiff_t(rect.X) * 4, rect.Width, rect.Height, stride};
}

TBitmapWriteView TGPBitmap::WriteView(const TGPRect& rect)
{
    if (IsNull() || !Inside(rect, GetWidth(), GetHeight()))
        return {};
    const int stride = Stride();
    // bits() first detaches from an image that shares these pixels, so writes through the view do
    // not reach the other one.
    return {FImage.bits() + ptrdiff_t(rect.Y) * stride + ptrdiff_t(rect.X) * 4, rect.Width, rect.Height, stride};
}

uint32_t TGPBitmap::GetPixel(int x, int y) const
{
    // Outside the bitmap the result equals that of a transparent black pixel.
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return 0;
    return ScanLine(y)[x];
}

bool TGPBitmap::SetPixel(int x, int y, uint32_t argb)
{
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return false;
    ScanLine(y)[x] = argb;
    return true;
}

void TGPBitmap::Fill(uint32_t argb)
{
    if (!IsNull())
        FImage.fill(argb);
}

TGPBitmap TGPBitmap::Clone() const
{
    TGPBitmap copy;
    const int width = GetWidth(), height = GetHeight();
    // A null bitmap also goes this way, as its format is not ARGB32, and its copy is null.
    if (FImage.format() != QImage::Format_ARGB32 || int64_t(width) * height < ParallelRowsMinPixels) {
        copy.FImage = FImage.copy();
        return copy;
    }
    // Most of copying a large frame is the first touch of the copy's fresh pages, so
    // the rows are copied in bands on all the cores.
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return copy;
    const uchar* from = FImage.constBits();
    // bits() may detach, so it is called once before the bands start; the workers then use plain
    // pointers, each on its own rows.
    uchar* to = image.bits();
    const qsizetype fromStride = FImage.bytesPerLine(), toStride = image.bytesPerLine();
    ParallelRows(height, width, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            std::memcpy(to + y * toStride, from + y * fromStride, size_t(width) * 4);
    });
    // QImage::copy() would carry these along; an image built by hand needs them set one by one.
    image.setDotsPerMeterX(FImage.dotsPerMeterX());
    image.setDotsPerMeterY(FImage.dotsPerMeterY());
    image.setOffset(FImage.offset());
    image.setDevicePixelRatio(FImage.devicePixelRatio());
    image.setColorSpace(FImage.colorSpace());
    for (const QString& key : FImage.textKeys())
        image.setText(key, FImage.text(key));
    copy.FImage = std::move(image);
    return copy;
}

TGPBitmap TGPBitmap::Clone(const TGPRect& rect) const
{
    if (IsNull() || !Inside(rect, GetWidth(), GetHeight()))
        return {};
    TGPBitmap copy(rect.Width, rect.Height);
    for (int y = 0; y < rect.Height; ++y)
        std::memcpy(copy.ScanLine(y), ScanLine(rect.Y + y) + rect.X, size_t(rect.Width) * 4);
    return copy;
}

void TGPBitmap::RotateFlip(TRotateFlipType type)
{
    if (IsNull() || type == TRotateFlipType::RotateNoneFlipNone)
        return;
    const int index = int(type);
    // The type's value encodes both steps: 5 is one quarter turn (5 % 4) followed by a horizontal
    // flip.
    const int turns = index % 4;   // quarter turns clockwise
    const bool flipX = index >= 4; // the turn comes first, then the horizontal flip
    const int w = GetWidth();
    const int h = GetHeight();
    const bool swap = turns % 2 == 1;
    TGPBitmap result(swap ? h : w, swap ? w : h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = ScanLine(y);
        for (int x = 0; x < w; ++x) {
            int dx = x, dy = y;
            switch (turns) {
            case 1:
                // In a 3 by 2 image the top left pixel goes to (1, 0), the top right corner of the
                // 2 by 3 result.
                dx = h - 1 - y;
                dy = x;
                break;
            case 2:
                dx = w - 1 - x;
                dy = h - 1 - y;
                break;
            case 3:
                // Here the same pixel goes to (0, 2), the bottom left corner.
                dx = y;
                dy = w - 1 - x;
                break;
            default:
                break;
            }
            result.ScanLine(dy)[dx] = src[x];
        }
    }
    if (flipX) {
        const int rw = result.GetWidth();
        for (int y = 0; y < result.GetHeight(); ++y) {
            uint32_t* row = result.ScanLine(y);
            // Stopping at half the row keeps pairs from being swapped back; the middle pixel of an
            // odd width stays.
            for (int x = 0; x < rw / 2; ++x)
                std::swap(row[x], row[rw - 1 - x]);
        }
    }
    // Views and row pointers taken before the turn do not refer to the new image.
    FImage = result.FImage;
}

} // namespace velto
