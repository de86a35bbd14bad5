#pragma once

#include "Model/BlendModes.h"
#include "Model/CommonTypes.h"
#include "Platform/DIBitmap.h"
#include "Platform/GPBitmap.h"
#include "Platform/GPGraphics.h"
#include "Platform/PngImage.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

// The resampling mode pictures entering a frame are drawn with: the InterpolationMode
// setting, high-quality bilinear when there are no settings or the value names no mode.
TInterpolationMode InterpolationSetting();

// Pixel loops over 32-bpp ARGB bitmaps. Placed functions put the whole source with its
// top-left corner at (X, Y) of the destination; same-place functions take the
// rectangle (X, Y, W, H) at the same coordinates in every bitmap. Everything is clipped
// to the destination first; a rectangle that cannot be locked in a bitmap (a source or
// mask too small) makes the call change nothing. A mask is read by its red byte only.
class TGDIBitmap {
public:
    TGDIBitmap() = delete;

    // Operators that write the source (painting behind) change Src.
    static void Blend(TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, const TBlend& Blend, int Opacity);
    // The operator sees a copy of each source pixel with its alpha scaled by the mask
    // (read at destination coordinates); Src is never written.
    static void BlendMask(const TGPBitmap& Src, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y,
                          const TBlend& Blend, int Opacity);
    static void Merge(TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H, const TBlend& Blend, int Opacity);
    static void MergeMask(const TGPBitmap& Src, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y, int W, int H,
                          const TBlend& Blend, int Opacity);
    // Merge at amount 255, for the 0..255 operators.
    static void FadeOut(TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H, const TBlend& Blend);
    // The mask's red is the amount handed to the operator.
    static void FadeOutMask(TGPBitmap& Src, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y, int W, int H,
                            const TBlend& Blend);

    // The filter result for one destination pixel. The image-processing layer supplies
    // it (its 5 x 5 kernel applied to a source bitmap other than Dst, Brush and Mask),
    // which keeps this layer free of the filters themselves.
    using TPixelFilter = std::function<uint32_t(int X, int Y)>;
    // With the brush placed at (X, Y): where a brush pixel's alpha is above 128 the Dst
    // pixel becomes the filter result; FilterMask instead moves it toward the result
    // (TMaskPixel) by the mask's red at that place.
    static void Filter(const TGPBitmap& Brush, TGPBitmap& Dst, int X, int Y, const TPixelFilter& Filter);
    static void FilterMask(const TGPBitmap& Brush, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y,
                           const TPixelFilter& Filter);

    static void Copy(const TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H);
    // The rectangle (X, Y, W, H) of Src to (0, 0) of Dst, where both bitmaps have pixels.
    static void Copy2(const TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H);
    // Dst's alpha becomes Src's over the area both bitmaps cover.
    static void CopyAlpha(const TGPBitmap& Src, TGPBitmap& Dst);
    // Both compare all four bytes.
    static void ReplaceColor(TGPBitmap& Bitmap, uint32_t OldColor, uint32_t NewColor);
    static void MakeColorTransparent(TGPBitmap& Bitmap, uint32_t Color);

    // Device-independent bitmaps: Convert makes VCL 32 bits and Convert4 24 bits with
    // GP's size; Convert2 (32 bits) and Convert3 (24 bits, alpha 255) fill an existing
    // GP of the same size. A source that cannot be read leaves the target alone.
    static void Convert(const TGPBitmap& GP, TDIBitmap& VCL);
    static void Convert2(const TDIBitmap& VCL, TGPBitmap& GP);
    static void Convert3(const TDIBitmap& VCL, TGPBitmap& GP);
    static void Convert4(const TGPBitmap& GP, TDIBitmap& VCL);

    // Fills GP (of the PNG's size) from the PNG by its transparency mode: opaque, one
    // transparent colour, or colour rows with alpha rows; palette images take their
    // colours from the palette and the whole alpha of their transparency chunk.
    static void ConvertFromPng(TGPBitmap& GP, TPngImage& Png);
    // Only into an RGB-with-alpha PNG of GP's size; other PNGs are left alone.
    static void ConvertToPng(const TGPBitmap& GP, TPngImage& Png);
    // True when the colour rows are not grey levels or palette indexes.
    static bool GetScanlineType(const TPngImage& Png);

    // Decodes exactly the next Size bytes of Stream; none when Size is 0, the stream
    // ends early or the data is no picture.
    static std::optional<TGPBitmap> LoadFromStream(QIODevice& Stream, qint64 Size);
    // A picture stored among the program's resources under ResType/ResName.
    static std::optional<TGPBitmap> LoadFromResource(const QString& ResName, const QString& ResType);
    // Appends the bitmap as PNG at the stream's position; Size is its byte count, 0
    // when encoding or writing failed.
    static bool SaveToStream(const TGPBitmap& Bitmap, QIODevice& Stream, qint64& Size);

    // Replaces Bitmap by the rectangle's pixels (transparent black where it reaches
    // outside). Nothing happens for the bitmap's own bounds; false for an empty or
    // oversized rectangle, which changes nothing.
    static bool Crop(TGPBitmap& Bitmap, const TGPRect& Rect);
    // Bounding rectangle of the pixels whose alpha (ByAlpha) or red is not 0; empty
    // (all 0) when there is none.
    static TGPRect CropTransparent(const TGPBitmap& Bitmap, bool ByAlpha);
    // Bounding rectangle of the pixels that differ from the reference colour in any
    // byte; the whole bitmap when none does.
    static TGPRect GetTrimRect(const TGPBitmap& Bitmap, TTrimColor TrimColor);

    // Rotate turns the picture by Angle degrees (clockwise; counter-clockwise with
    // Reverse) about (X, Y) on a canvas of the same size; RotateResize enlarges the
    // canvas to hold the whole turned picture. Both resample with the interpolation
    // setting; uncovered pixels are transparent white.
    static void Rotate(TGPBitmap& Bitmap, double Angle, int X, int Y, bool Reverse);
    static void RotateResize(TGPBitmap& Bitmap, double Angle, int X, int Y, bool Reverse);

    // The answers are False for a bitmap that cannot be read.
    static bool IsColorUsed(const TGPBitmap& Bitmap, uint32_t Color);
    static bool IsEmpty(const TGPBitmap& Bitmap);
    static bool IsEqual(const TGPBitmap& A, const TGPBitmap& B);
};

// Rubber-band figures drawn by inverting pixels of a control's back buffer (colour
// bytes only; alpha stays). Every pixel a call touches is inverted exactly once, so
// drawing the same figure twice restores the buffer. Dotted figures invert the
// gaps of a three-on, three-off pattern along the outline, as a dotted pen does
// whose dots leave the picture alone and whose gaps are drawn in white.
class GDI {
public:
    GDI() = delete;

    // Outline of the rectangle whose right and bottom edges are exclusive.
    static void XorRect(TGPBitmap& Target, int X1, int Y1, int X2, int Y2);
    // Outline of the ellipse in that rectangle.
    static void XorEllipse(TGPBitmap& Target, int X1, int Y1, int X2, int Y2);
    // From (X1, Y1) up to, not including, (X2, Y2).
    static void XorLine(TGPBitmap& Target, int X1, int Y1, int X2, int Y2);
    // Through all points in order; one point draws nothing.
    static void XorPoly(TGPBitmap& Target, const std::vector<TPoint>& Points);
    // Solid, two pixels wide, every pixel inverted.
    static void XorSolidLine(TGPBitmap& Target, int X1, int Y1, int X2, int Y2);
    // Every pixel of the rectangle inverted.
    static void XorFillRect(TGPBitmap& Target, int X1, int Y1, int X2, int Y2);
};

} // namespace velto
