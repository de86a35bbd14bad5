/*
 * Blends, copies, converts, trims, turns and compares 32-bit ARGB bitmaps, and draws figures on
 * them by inverting pixels. The blending calls clip their rectangle to the destination and pass it
 * to WalkRows, which locks the pixel views and hands matching rows to a blend operator. The
 * copying and converting functions take their views directly. Inverted figures are first collected
 * as a list of pixels, thinned to a dotted pattern unless solid, and then inverted once per pixel,
 * so that drawing the same figure again restores the picture. Filled rectangles are inverted
 * directly, without a list.
 */
#include "Model/GDIUtils.h"

#include "Model/Convert.h"
#include "Platform/GPGraphics.h"
#include "Platform/ImageCodecs.h"
#include "Platform/ParallelRows.h"
#include "Services/Core/Settings.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace velto {

namespace {

// The cast relies on TRGBQuad having the size and byte order of one 32-bit pixel.
inline TRGBQuad* Quads(uint32_t* row)
{
    return reinterpret_cast<TRGBQuad*>(row);
}

inline const TRGBQuad* Quads(const uint32_t* row)
{
    return reinterpret_cast<const TRGBQuad*>(row);
}

// The working rectangle clipped to the destination; false when nothing of it is left.
bool ClipToDestination(const TGPBitmap& dst, int x, int y, int w, int h, TGPRect& clipped)
{
    if (dst.IsNull() || w <= 0 || h <= 0)
        return false;
    // Far-off rectangles are refused before any sum could overflow.
    if (int64_t(x) + w <= 0 || int64_t(y) + h <= 0 || x >= dst.GetWidth() || y >= dst.GetHeight())
        return false;
    clipped = TConvertCoordinate::GetNormalizeDrawingRect(dst.Bounds(), {x, y, w, h});
    // Checked again because the loops that follow take it for granted that at least one
    // destination pixel is left.
    return !clipped.IsEmpty() && clipped.X < dst.GetWidth() && clipped.Y < dst.GetHeight();
}

TGPRect Moved(const TGPRect& r, int dx, int dy)
{
    return {r.X + dx, r.Y + dy, r.Width, r.Height};
}

// True when two views share pixel memory, so that one row's result may be another's
// input and the rows must run in order.
template <class A, class B> bool Overlap(const A& a, const B& b)
{
    // Each range ends one past the last pixel of the last row, so ranges that merely touch do not
    // overlap. They also span everything between the rows, so two rectangles side by side in one
    // bitmap can count as overlapping though they share no pixel; the cost is just the parallel
    // run.
    const auto* aFirst = reinterpret_cast<const char*>(a.Row(0));
    const auto* aLast = reinterpret_cast<const char*>(a.Row(a.Height() - 1) + a.Width());
    const auto* bFirst = reinterpret_cast<const char*>(b.Row(0));
    const auto* bLast = reinterpret_cast<const char*>(b.Row(b.Height() - 1) + b.Width());
    return aFirst < bLast && bFirst < aLast;
}

// Walks the clipped rectangle in destination, source and (optionally) mask together,
// a row at a time: PerRow(dst, src, mask, count) with the mask row null without a mask.
// LockSource() locks the source rectangle after the destination is locked, so that a
// source that is the destination itself sees the very pixels being written. Each view
// is validated by its bitmap; a failed one means no pixel changes. Rows run in bands on
// all the cores unless source and destination share memory.
template <class LockSource, class PerRow>
void WalkRows(LockSource lockSource, TGPBitmap& dst, const TGPRect& dstRect, const TGPBitmap* mask, PerRow perRow)
{
    const TBitmapWriteView d = dst.WriteView(dstRect);
    if (!d)
        return;
    const auto s = lockSource();
    if (!s)
        return;
    const TBitmapReadView m = mask ? mask->ReadView(dstRect) : TBitmapReadView();
    if (mask && !m)
        return;
    // Height and width come from the destination view alone, so the source rectangle must have the
    // size of dstRect.
    auto rows = [&](int first, int last) {
        for (int y = first; y < last; ++y)
            perRow(Quads(d.Row(y)), Quads(s.Row(y)), mask ? Quads(m.Row(y)) : nullptr, d.Width());
    };
    // Without shared memory several bands may call perRow at the same time, so a callback may
    // write only to the rows it is given and must not keep state between calls.
    if (Overlap(s, d))
        rows(0, d.Height());
    else
        ParallelRows(d.Height(), d.Width(), rows);
}

// WalkRows with the source handed to an operator: writable rows of the bitmap's own
// pixels for an operator that writes its source (painting behind); for every other one
// read-only rows, so that blending from a bitmap never unshares its pixels nor counts as
// a change to them. Those operators only read through the writable pointer they take.
template <class PerRow>
void WalkOperator(const TBlend& blend, TGPBitmap& src, const TGPRect& srcRect, TGPBitmap& dst, const TGPRect& dstRect,
                  const TGPBitmap* mask, PerRow perRow)
{
    if (blend.WritesSource()) {
        WalkRows([&] { return src.WriteView(srcRect); }, dst, dstRect, mask, perRow);
        return;
    }
    // The cast back to a writable pointer holds only because WritesSource() was false. An operator
    // that writes its source yet reports false would change pixels through a read-only view.
    WalkRows([&] { return src.ReadView(srcRect); }, dst, dstRect, mask,
             [&](TRGBQuad* d, const TRGBQuad* s, const TRGBQuad* m, int count) {
                 perRow(d, const_cast<TRGBQuad*>(s), m, count);
             });
}

// The source row with its alpha scaled by the mask, blended as one row.
void BlendMaskedRow(TRGBQuad* dp, const TRGBQuad* sp, const TRGBQuad* mp, int count, const TBlend& blend, int opacity)
{
    // The scaled copy leaves the source row untouched, and the fixed buffer avoids an allocation
    // per row. A row of 600 pixels is blended in runs of 256, 256 and 88.
    constexpr int Chunk = 256;
    TRGBQuad scaled[Chunk];
    for (int x0 = 0; x0 < count; x0 += Chunk) {
        const int n = std::min(Chunk, count - x0);
        for (int x = 0; x < n; ++x) {
            scaled[x] = sp[x0 + x];
            // The mask value is taken from the red channel, and the division rounds down: alpha
            // 200 under a mask of 128 becomes 25600 / 255 = 100.
            scaled[x].Alpha = uint8_t(sp[x0 + x].Alpha * mp[x0 + x].Red / 255);
        }
        blend.BlendRow(dp + x0, scaled, n, opacity);
    }
}

} // namespace

void TGDIBitmap::Blend(TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, const TBlend& Blend, int Opacity)
{
    TGPRect r;
    if (Src.IsNull() || !ClipToDestination(Dst, X, Y, Src.GetWidth(), Src.GetHeight(), r))
        return;
    // The clipped rectangle is in destination coordinates; moving it by (-X, -Y) turns it into
    // source coordinates. With X = -3 and a clip that starts at column 0, reading starts at source
    // column 3.
    WalkOperator(Blend, Src, Moved(r, -X, -Y), Dst, r, nullptr,
                 [&](TRGBQuad* d, TRGBQuad* s, const TRGBQuad*, int count) { Blend.BlendRow(d, s, count, Opacity); });
}

void TGDIBitmap::BlendMask(const TGPBitmap& Src, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y,
                           const TBlend& Blend, int Opacity)
{
    TGPRect r;
    if (Src.IsNull() || !ClipToDestination(Dst, X, Y, Src.GetWidth(), Src.GetHeight(), r))
        return;
    // The mask is read at the destination rectangle, not the source one, so it has to be laid out
    // like Dst.
    WalkRows([&] { return Src.ReadView(Moved(r, -X, -Y)); }, Dst, r, &Mask,
             [&](TRGBQuad* d, const TRGBQuad* s, const TRGBQuad* m, int count) {
                 BlendMaskedRow(d, s, m, count, Blend, Opacity);
             });
}

// Src and Dst are addressed by the same coordinates here: pixel (X, Y) of one is blended with
// pixel (X, Y) of the other. Blend, by contrast, places the source's corner at (X, Y).
void TGDIBitmap::Merge(TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H, const TBlend& Blend, int Opacity)
{
    TGPRect r;
    if (!ClipToDestination(Dst, X, Y, W, H, r))
        return;
    WalkOperator(Blend, Src, r, Dst, r, nullptr,
                 [&](TRGBQuad* d, TRGBQuad* s, const TRGBQuad*, int count) { Blend.BlendRow(d, s, count, Opacity); });
}

void TGDIBitmap::MergeMask(const TGPBitmap& Src, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y, int W, int H,
                           const TBlend& Blend, int Opacity)
{
    TGPRect r;
    if (!ClipToDestination(Dst, X, Y, W, H, r))
        return;
    WalkRows([&] { return Src.ReadView(r); }, Dst, r, &Mask,
             [&](TRGBQuad* d, const TRGBQuad* s, const TRGBQuad* m, int count) {
                 BlendMaskedRow(d, s, m, count, Blend, Opacity);
             });
}

void TGDIBitmap::FadeOut(TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H, const TBlend& Blend)
{
    Merge(Src, Dst, X, Y, W, H, Blend, 255);
}

// The mask value goes to the operator as the opacity of each pixel, instead of being multiplied
// into a copy of the source as in BlendMaskedRow. The operator therefore gets the real source
// pixels and can write to them if it is one that does.
void TGDIBitmap::FadeOutMask(TGPBitmap& Src, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y, int W, int H,
                             const TBlend& Blend)
{
    TGPRect r;
    if (!ClipToDestination(Dst, X, Y, W, H, r))
        return;
    WalkOperator(Blend, Src, r, Dst, r, &Mask, [&](TRGBQuad* d, TRGBQuad* s, const TRGBQuad* m, int count) {
        for (int x = 0; x < count; ++x)
            Blend.Blend(d + x, s + x, m[x].Red);
    });
}

namespace {

// The brush loops of the filters: the operation receives the destination pixel, its
// destination coordinates and the mask value there (255 without a mask).
template <class PerPixel>
void FilterWalk(const TGPBitmap& brush, TGPBitmap& dst, const TGPBitmap* mask, int x0, int y0, PerPixel perPixel)
{
    TGPRect r;
    if (brush.IsNull() || !ClipToDestination(dst, x0, y0, brush.GetWidth(), brush.GetHeight(), r))
        return;
    // The brush view is taken before the write view, for the same reason as in CopyRows below.
    const TBitmapReadView b = brush.ReadView(Moved(r, -x0, -y0));
    if (!b)
        return;
    const TBitmapWriteView d = dst.WriteView(r);
    if (!d)
        return;
    const TBitmapReadView m = mask ? mask->ReadView(r) : TBitmapReadView();
    if (mask && !m)
        return;
    // The rows run one after another on the calling thread, so the filter callback need not cope
    // with parallel calls. The brush supplies just a shape: pixels of alpha 129 or more are worked
    // on, its colours are ignored.
    for (int y = 0; y < d.Height(); ++y) {
        const uint32_t* bp = b.Row(y);
        uint32_t* dp = d.Row(y);
        const uint32_t* mp = mask ? m.Row(y) : nullptr;
        for (int x = 0; x < d.Width(); ++x)
            if ((bp[x] >> 24) > 128)
                perPixel(dp[x], r.X + x, r.Y + y, mp ? int((mp[x] >> 16) & 0xFF) : 255);
    }
}

} // namespace

void TGDIBitmap::Filter(const TGPBitmap& Brush, TGPBitmap& Dst, int X, int Y, const TPixelFilter& Filter)
{
    if (!Filter)
        return;
    // The filter's value replaces the whole pixel, its alpha included.
    FilterWalk(Brush, Dst, nullptr, X, Y, [&](uint32_t& pixel, int x, int y, int) { pixel = Filter(x, y); });
}

void TGDIBitmap::FilterMask(const TGPBitmap& Brush, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y,
                            const TPixelFilter& Filter)
{
    if (!Filter)
        return;
    // The filtered value goes into a local because the blend takes both pixels by pointer, with
    // the mask value as the third argument. The old pixel is thus still there to be blended with.
    const TMaskPixel toward;
    FilterWalk(Brush, Dst, &Mask, X, Y, [&](uint32_t& pixel, int x, int y, int mask) {
        uint32_t filtered = Filter(x, y);
        toward.Blend(reinterpret_cast<TRGBQuad*>(&pixel), reinterpret_cast<TRGBQuad*>(&filtered), mask);
    });
}

namespace {

// The source view is taken before the destination is unshared, so a source that shares
// its pixels with the destination still reads the old ones.
void CopyRows(const TBitmapReadView& s, TGPBitmap& dst, const TGPRect& dstRect)
{
    if (!s)
        return;
    const TBitmapWriteView d = dst.WriteView(dstRect);
    if (!d)
        return;
    // memmove, unlike memcpy, allows the two rows to overlap, which can happen when source and
    // destination are one bitmap.
    for (int y = 0; y < d.Height(); ++y)
        std::memmove(d.Row(y), s.Row(y), size_t(d.Width()) * 4);
}

} // namespace

// The rectangle names the same pixels in both bitmaps; Copy2 is the variant that shifts them.
void TGDIBitmap::Copy(const TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H)
{
    TGPRect r;
    if (!ClipToDestination(Dst, X, Y, W, H, r))
        return;
    CopyRows(Src.ReadView(r), Dst, r);
}

void TGDIBitmap::Copy2(const TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H)
{
    if (Src.IsNull() || Dst.IsNull() || W <= 0 || H <= 0)
        return;
    // Source pixels (X + i, Y + j) go to (i, j): keep the i and j for which both exist.
    const int64_t i0 = std::max<int64_t>(0, -int64_t(X));
    // The bounds are worked out in 64 bits because negating X or Y, or subtracting it from a size,
    // could overflow an int.
    const int64_t j0 = std::max<int64_t>(0, -int64_t(Y));
    // With X = -2, W = 10, a source 5 wide and a destination 10 wide, i runs from 2 to min(10, 7,
    // 10) = 7, so source columns 0 to 4 land in columns 2 to 6. Destination pixels outside that
    // range keep their values.
    const int64_t i1 = std::min<int64_t>({W, int64_t(Src.GetWidth()) - X, Dst.GetWidth()});
    const int64_t j1 = std::min<int64_t>({H, int64_t(Src.GetHeight()) - Y, Dst.GetHeight()});
    if (i1 <= i0 || j1 <= j0)
        return;
    const TGPRect dstRect{int(i0), int(j0), int(i1 - i0), int(j1 - j0)};
    const TGPRect srcRect{int(X + i0), int(Y + j0), dstRect.Width, dstRect.Height};
    CopyRows(Src.ReadView(srcRect), Dst, dstRect);
}

// Works on the area both bitmaps have in common from the top left corner and keeps the
// destination's colours. A pixel 0xFF102030 that meets a source alpha of 0x40 becomes 0x40102030.
void TGDIBitmap::CopyAlpha(const TGPBitmap& Src, TGPBitmap& Dst)
{
    if (Src.IsNull() || Dst.IsNull())
        return;
    const TGPRect r{0, 0, std::min(Src.GetWidth(), Dst.GetWidth()), std::min(Src.GetHeight(), Dst.GetHeight())};
    const TBitmapReadView s = Src.ReadView(r);
    if (!s)
        return;
    const TBitmapWriteView d = Dst.WriteView(r);
    if (!d)
        return;
    for (int y = 0; y < d.Height(); ++y) {
        const uint32_t* sp = s.Row(y);
        uint32_t* dp = d.Row(y);
        for (int x = 0; x < d.Width(); ++x)
            dp[x] = (dp[x] & 0x00FFFFFFu) | (sp[x] & 0xFF000000u);
    }
}

// The comparison covers all 32 bits, so a pixel of the same colour but another alpha is left
// alone.
void TGDIBitmap::ReplaceColor(TGPBitmap& Bitmap, uint32_t OldColor, uint32_t NewColor)
{
    const TBitmapWriteView d = Bitmap.WriteView();
    for (int y = 0; y < d.Height(); ++y) {
        uint32_t* row = d.Row(y);
        std::replace(row, row + d.Width(), OldColor, NewColor);
    }
}

// Color must include the alpha to look for: opaque white is 0xFFFFFFFF. Matching pixels lose their
// colour as well as their alpha.
void TGDIBitmap::MakeColorTransparent(TGPBitmap& Bitmap, uint32_t Color)
{
    ReplaceColor(Bitmap, Color, 0);
}

namespace {

// Bytes a stream may hand to the picture decoder in one piece.
constexpr qint64 MaxPictureBytes = qint64(256) << 20;

bool SameSize(const TDIBitmap& vcl, const TGPBitmap& gp)
{
    return !vcl.IsEmpty() && !gp.IsNull() && vcl.Width() == gp.GetWidth() && vcl.Height() == gp.GetHeight();
}

// Bounding box of the pixels for which counts() is true, as (x, y, w, h).
template <class Counts> std::optional<TGPRect> Bounding(const TBitmapReadView& d, Counts counts)
{
    // The box starts inside out, so the first counted pixel sets all four edges and a right edge
    // still at -1 means that none was found. Pixels at (2, 3) and (5, 7) give x 2, y 3, width 4,
    // height 5.
    int left = d.Width(), top = d.Height(), right = -1, bottom = -1;
    for (int y = 0; y < d.Height(); ++y) {
        const uint32_t* row = d.Row(y);
        for (int x = 0; x < d.Width(); ++x)
            if (counts(row[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                // Rows are visited from the top, so the latest row with a counted pixel is the
                // lowest one and no comparison is needed.
                bottom = y;
            }
    }
    if (right < 0)
        return std::nullopt;
    return TGPRect{left, top, right - left + 1, bottom - top + 1};
}

} // namespace

// The copy is built in a local and moved into VCL at the end, so an unreadable source or a failed
// SetSize leaves VCL as it was.
void TGDIBitmap::Convert(const TGPBitmap& GP, TDIBitmap& VCL)
{
    const TBitmapReadView d = GP.ReadView();
    if (!d)
        return;
    TDIBitmap result;
    if (result.SetSize(d.Width(), d.Height(), TPixelFormat::pf32bit)) {
        for (int y = 0; y < d.Height(); ++y)
            std::memcpy(result.ScanLine(y), d.Row(y), size_t(d.Width()) * 4);
        VCL = std::move(result);
    }
}

// GP is not resized: it must already have the size of VCL, and VCL must be 32-bit, or nothing
// happens. Convert3 has the same rule for 24-bit bitmaps.
void TGDIBitmap::Convert2(const TDIBitmap& VCL, TGPBitmap& GP)
{
    if (VCL.PixelFormat() != TPixelFormat::pf32bit || !SameSize(VCL, GP))
        return;
    const TBitmapWriteView d = GP.WriteView();
    for (int y = 0; y < d.Height(); ++y)
        std::memcpy(d.Row(y), VCL.ScanLine(y), size_t(d.Width()) * 4);
}

void TGDIBitmap::Convert3(const TDIBitmap& VCL, TGPBitmap& GP)
{
    if (VCL.PixelFormat() != TPixelFormat::pf24bit || !SameSize(VCL, GP))
        return;
    const TBitmapWriteView d = GP.WriteView();
    for (int y = 0; y < d.Height(); ++y) {
        const uint8_t* src = VCL.ScanLine(y);
        uint32_t* dst = d.Row(y);
        // The three bytes are stored blue, green, red, and every pixel comes out opaque: bytes 30
        // 20 10 in hexadecimal give 0xFF102030.
        for (int x = 0; x < d.Width(); ++x, src += 3)
            dst[x] = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
    }
}

// Alpha is dropped without blending, so a transparent pixel shows whatever colour it carries.
void TGDIBitmap::Convert4(const TGPBitmap& GP, TDIBitmap& VCL)
{
    const TBitmapReadView d = GP.ReadView();
    if (!d)
        return;
    TDIBitmap result;
    if (result.SetSize(d.Width(), d.Height(), TPixelFormat::pf24bit)) {
        for (int y = 0; y < d.Height(); ++y) {
            const uint32_t* src = d.Row(y);
            uint8_t* dst = result.ScanLine(y);
            for (int x = 0; x < d.Width(); ++x, dst += 3) {
                dst[0] = uint8_t(src[x]);
                dst[1] = uint8_t(src[x] >> 8);
                dst[2] = uint8_t(src[x] >> 16);
            }
        }
        VCL = std::move(result);
    }
}

bool TGDIBitmap::GetScanlineType(const TPngImage& Png)
{
    return Png.ColorType() != TPngImage::ctGrey && Png.ColorType() != TPngImage::ctPalette;
}

// GP must already have the picture's size; it is not resized. The alpha of a pixel comes from the
// palette's alpha table, from a match with the transparent colour or from a separate alpha row,
// depending on the transparency mode and colour type.
void TGDIBitmap::ConvertFromPng(TGPBitmap& GP, TPngImage& Png)
{
    if (Png.IsEmpty() || GP.GetWidth() != Png.Width() || GP.GetHeight() != Png.Height())
        return;
    const TBitmapWriteView d = GP.WriteView();
    if (!d)
        return;
    const TPngTransparencyMode mode = Png.TransparencyMode();
    const bool palette = Png.ColorType() == TPngImage::ctPalette;
    // Runs before the references below are taken, so that they describe the image as it is after
    // this call.
    if (palette && mode == TPngTransparencyMode::ptmPartial)
        Png.CreateTransparency();
    const std::vector<uint32_t>& table = Png.Palette();
    const std::vector<uint8_t>& tableAlpha = Png.PaletteAlpha();
    const auto& gamma = Png.GammaTable();
    const int colorBytes = Png.ColorBytes();
    for (int y = 0; y < d.Height(); ++y) {
        const uint8_t* color = Png.Scanline(y);
        // May be null; the test for partial transparency below allows for that and leaves the
        // pixel opaque.
        const uint8_t* alpha = Png.AlphaScanline(y);
        uint32_t* dst = d.Row(y);
        for (int x = 0; x < d.Width(); ++x, color += colorBytes) {
            uint32_t rgb = 0;
            uint32_t a = 0xFF;
            if (palette) {
                // An index beyond the table is black; one beyond the transparency chunk opaque.
                const uint8_t index = color[0];
                const uint32_t entry = index < table.size() ? table[index] : 0;
                if (mode == TPngTransparencyMode::ptmPartial) {
                    rgb = uint32_t(gamma[(entry >> 16) & 0xFF]) << 16 | uint32_t(gamma[(entry >> 8) & 0xFF]) << 8 |
                          gamma[entry & 0xFF];
                    a = index < tableAlpha.size() ? tableAlpha[index] : 0xFF;
                } else {
                    rgb = entry;
                }
            } else if (colorBytes == 3) {
                rgb = uint32_t(color[2]) << 16 | uint32_t(color[1]) << 8 | color[0];
            } else {
                // Grey levels fill all three colour bytes.
                rgb = uint32_t(color[0]) * 0x010101u;
            }
            // The finished colour is compared, not the palette index, so two palette entries with
            // the same colour both turn transparent.
            if (mode == TPngTransparencyMode::ptmBit && rgb == Png.TransparentColor())
                a = 0;
            else if (mode == TPngTransparencyMode::ptmPartial && !palette && alpha)
                a = alpha[x];
            dst[x] = a << 24 | rgb;
        }
    }
}

void TGDIBitmap::ConvertToPng(const TGPBitmap& GP, TPngImage& Png)
{
    // The target must have been created with alpha and in the right size. Colour and alpha go to
    // separate rows, three bytes and one byte per pixel.
    if (Png.ColorType() != TPngImage::ctRGBAlpha || Png.IsEmpty() || GP.GetWidth() != Png.Width() ||
        GP.GetHeight() != Png.Height())
        return;
    const TBitmapReadView d = GP.ReadView();
    for (int y = 0; y < d.Height(); ++y) {
        const uint32_t* src = d.Row(y);
        uint8_t* color = Png.Scanline(y);
        uint8_t* alpha = Png.AlphaScanline(y);
        for (int x = 0; x < d.Width(); ++x, color += 3) {
            color[0] = uint8_t(src[x]);
            color[1] = uint8_t(src[x] >> 8);
            color[2] = uint8_t(src[x] >> 16);
            alpha[x] = uint8_t(src[x] >> 24);
        }
    }
}

std::optional<TGPBitmap> TGDIBitmap::LoadFromStream(QIODevice& Stream, qint64 Size)
{
    // The size is checked before the read, so a damaged size field cannot cause a huge allocation.
    if (Size <= 0 || Size > MaxPictureBytes || !Stream.isReadable())
        return std::nullopt;
    // A sequential device cannot tell how much is left, so for it a shortage shows up in the
    // length check after the read.
    if (!Stream.isSequential() && Stream.size() - Stream.pos() < Size)
        return std::nullopt;
    // Exactly Size bytes are consumed on a full read, even if decoding fails later, so data behind
    // the picture can still be read from the stream.
    const QByteArray data = Stream.read(Size);
    if (data.size() != Size)
        return std::nullopt;
    return TImageCodecs::Decode(data);
}

std::optional<TGPBitmap> TGDIBitmap::LoadFromResource(const QString& ResName, const QString& ResType)
{
    // The resource type is the folder and the name comes second, the reverse of the parameter
    // order.
    QFile file(QStringLiteral(":/%1/%2").arg(ResType, ResName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return LoadFromStream(file, file.size());
}

// The picture is encoded in memory first, so nothing is written when encoding fails and the size
// is known exactly. A short write counts as failure although part of the data may already be in
// the stream; Size is 0 after any failure.
bool TGDIBitmap::SaveToStream(const TGPBitmap& Bitmap, QIODevice& Stream, qint64& Size)
{
    Size = 0;
    QByteArray png;
    if (!TImageCodecs::Encode(Bitmap, QStringLiteral("image/png"), png) || Stream.write(png) != png.size())
        return false;
    Size = png.size();
    return true;
}

// The rectangle may reach beyond the bitmap, which makes the result larger instead of smaller.
// Bitmap is replaced at the very end, so a refused size leaves it unchanged.
bool TGDIBitmap::Crop(TGPBitmap& Bitmap, const TGPRect& Rect)
{
    if (Rect == Bitmap.Bounds())
        return true;
    if (!TGPBitmap::IsValidSize(Rect.Width, Rect.Height))
        return false;
    TGPBitmap result(Rect.Width, Rect.Height);
    // The old pixels land at (-Rect.X, -Rect.Y); Copy2 clips both sides.
    Copy2(Bitmap, result, Rect.X, Rect.Y, Rect.Width, Rect.Height);
    Bitmap = result;
    return true;
}

TGPRect TGDIBitmap::CropTransparent(const TGPBitmap& Bitmap, bool ByAlpha)
{
    const TBitmapReadView d = Bitmap.ReadView();
    if (!d)
        return {};
    // Without ByAlpha the red byte is tested, the channel in which the masks of this code keep
    // their values. The result is an empty rectangle when no pixel counts.
    const int shift = ByAlpha ? 24 : 16;
    return Bounding(d, [shift](uint32_t p) { return ((p >> shift) & 0xFF) != 0; }).value_or(TGPRect());
}

TGPRect TGDIBitmap::GetTrimRect(const TGPBitmap& Bitmap, TTrimColor TrimColor)
{
    const TBitmapReadView d = Bitmap.ReadView();
    if (!d)
        return Bitmap.Bounds();
    // For any other trim setting the reference stays 0, so just pixels with all 32 bits zero are
    // trimmed; a pixel of alpha 0 that still carries a colour is kept.
    uint32_t reference = 0;
    if (TrimColor == tcTopLeft)
        reference = d.Row(0)[0];
    else if (TrimColor == tcBottomRight)
        reference = d.Row(d.Height() - 1)[d.Width() - 1];
    // A bitmap filled with the reference value alone gives its full bounds, so trimming does not
    // reduce a picture to nothing.
    return Bounding(d, [reference](uint32_t p) { return p != reference; }).value_or(Bitmap.Bounds());
}

// The setting is a plain number, so a value outside the range, both ends of which are allowed, is
// replaced before the cast to the enum.
TInterpolationMode InterpolationSetting()
{
    const int mode = GlobalSetting().GetInterpolationMode();
    if (mode < int(TInterpolationMode::InterpolationModeDefault) ||
        mode > int(TInterpolationMode::InterpolationModeHighQualityBicubic))
        return TInterpolationMode::InterpolationModeHighQualityBilinear;
    return TInterpolationMode(mode);
}

namespace {

// Draws the old picture at (left, top) of a cleared canvas of the given size, turned
// about (cx, cy) of the canvas, and puts the canvas in its place.
void DrawTurned(TGPBitmap& bitmap, int width, int height, double angle, float cx, float cy, int left, int top)
{
    TGPBitmap canvas(width, height);
    if (canvas.IsNull())
        return;
    // Corners that the turned picture does not cover stay at alpha 0 over white.
    canvas.Fill(0x00FFFFFFu);
    TGPGraphics graphics(canvas);
    // The three steps together turn the drawing about (cx, cy): the later calls apply to a point
    // first, so it is moved to the origin, turned and moved back. In another order the pivot
    // itself would move.
    graphics.TranslateTransform(cx, cy);
    graphics.RotateTransform(float(angle));
    graphics.TranslateTransform(-cx, -cy);
    graphics.SetInterpolationMode(InterpolationSetting());
    graphics.DrawImage(bitmap, left, top);
    bitmap = canvas;
}

} // namespace

// The canvas keeps its size, so parts turned beyond its edges are cut off; RotateResize enlarges
// or shrinks it to fit.
void TGDIBitmap::Rotate(TGPBitmap& Bitmap, double Angle, int X, int Y, bool Reverse)
{
    if (Bitmap.IsNull() || !std::isfinite(Angle))
        return;
    DrawTurned(Bitmap, Bitmap.GetWidth(), Bitmap.GetHeight(), Reverse ? -Angle : Angle, float(X), float(Y), 0, 0);
}

void TGDIBitmap::RotateResize(TGPBitmap& Bitmap, double Angle, int X, int Y, bool Reverse)
{
    if (Bitmap.IsNull() || !std::isfinite(Angle))
        return;
    const double a = Angle * M_PI / 180;
    const int w = Bitmap.GetWidth(), h = Bitmap.GetHeight();
    // Absolute values make the size the same for both directions of turn, so Reverse matters only
    // when drawing.
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    // Rounding noise of the sine and cosine must not turn an exact quarter turn into an
    // extra row or column.
    constexpr double noise = 1e-9;
    // At 90 degrees a 100 by 50 picture needs a canvas 50 wide, but the cosine comes out near
    // 6e-17 instead of 0 and the sum can land just above 50. Without the subtraction, ceil would
    // then give 51.
    const double newHeight = std::ceil(c * h + s * w - noise);
    const double newWidth = std::ceil(w * c + h * s - noise);
    if (!TGPBitmap::IsValidSize(int(newWidth), int(newHeight)))
        return;
    const int nw = int(newWidth), nh = int(newHeight);
    // The pivot keeps its relative place on the new canvas: X = 50 of 100 becomes 25 on a canvas
    // 50 wide. The old picture is drawn from (50 - 100) / 2 = -25, so its middle is at 25 too and
    // a turn about the centre stays centred.
    const double dx = std::ceil(X * 100.0 / w * nw / 100);
    const double dy = std::ceil(Y * 100.0 / h * nh / 100);
    DrawTurned(Bitmap, nw, nh, Reverse ? -Angle : Angle, float(dx), float(dy), (nw - w) / 2, (nh - h) / 2);
}

bool TGDIBitmap::IsColorUsed(const TGPBitmap& Bitmap, uint32_t Color)
{
    // Compares all 32 bits and stops after the first row that holds the colour.
    const TBitmapReadView d = Bitmap.ReadView();
    bool used = false;
    for (int y = 0; y < d.Height() && !used; ++y) {
        const uint32_t* row = d.Row(y);
        used = std::find(row, row + d.Width(), Color) != row + d.Width();
    }
    return used;
}

// Alpha alone decides, whatever colours the pixels carry. A bitmap that cannot be read is not
// reported as empty.
bool TGDIBitmap::IsEmpty(const TGPBitmap& Bitmap)
{
    const TBitmapReadView d = Bitmap.ReadView();
    if (!d)
        return false;
    bool empty = true;
    for (int y = 0; y < d.Height() && empty; ++y) {
        const uint32_t* row = d.Row(y);
        empty = std::all_of(row, row + d.Width(), [](uint32_t p) { return (p >> 24) == 0; });
    }
    return empty;
}

// Compares raw pixels, so two fully transparent pixels with different hidden colours differ. A
// bitmap whose view fails equals nothing, not even itself. Rows are compared one by one, over
// their visible width.
bool TGDIBitmap::IsEqual(const TGPBitmap& A, const TGPBitmap& B)
{
    if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight())
        return false;
    const TBitmapReadView a = A.ReadView();
    const TBitmapReadView b = B.ReadView();
    if (!a || !b)
        return false;
    bool equal = true;
    for (int y = 0; y < a.Height() && equal; ++y)
        equal = std::memcmp(a.Row(y), b.Row(y), size_t(a.Width()) * 4) == 0;
    return equal;
}

namespace {

// Pixels of a figure in drawing order.
using TTrace = std::vector<TPoint>;

// Bresenham from a to b, without b itself.
void TraceLine(TTrace& trace, TPoint a, TPoint b)
{
    // With dy held negative, one error value serves all directions. From (0, 0) to (4, 2) it
    // starts at 4 - 2 = 2 and the trace is (0, 0), (1, 1), (2, 1), (3, 2).
    const int64_t dx = std::abs(int64_t(b.X) - a.X), dy = -std::abs(int64_t(b.Y) - a.Y);
    const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    int64_t error = dx + dy;
    int64_t x = a.X, y = a.Y;
    while (x != b.X || y != b.Y) {
        trace.push_back({int(x), int(y)});
        // Taken once before either step, because both tests must see the same error; when both
        // pass, the move is diagonal.
        const int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

// Keeps the pattern's gaps: positions 3, 4, 5 of every six along the trace.
TTrace Dotted(const TTrace& trace)
{
    // The count runs along the whole trace, so the pattern carries on round corners. Of ten
    // pixels, those at 3, 4, 5 and 9 are kept.
    TTrace gaps;
    for (size_t i = 0; i < trace.size(); ++i)
        if (i % 6 >= 3)
            gaps.push_back(trace[i]);
    return gaps;
}

// Inverts each distinct pixel inside the bitmap once. Pixels beside it are dropped
// before the sort: a figure far larger than the bitmap shows only a little of itself.
void Invert(TGPBitmap& target, TTrace pixels)
{
    if (target.IsNull())
        return;
    const int width = target.GetWidth();
    const int height = target.GetHeight();
    std::erase_if(pixels, [&](const TPoint& p) { return p.X < 0 || p.Y < 0 || p.X >= width || p.Y >= height; });
    // Sorting brings equal pixels together, as std::unique needs. A pixel left in twice would be
    // inverted twice and so not change at all.
    std::sort(pixels.begin(), pixels.end(),
              [](const TPoint& a, const TPoint& b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    // The alpha stays: 0xFF102030 becomes 0xFFEFDFCF, and a second inversion brings it back.
    for (const TPoint& p : pixels)
        target.ScanLine(p.Y)[p.X] ^= 0x00FFFFFFu;
}

// Figures larger than this are clipped to it first; nothing on a bitmap lies beyond.
constexpr int FigureLimit = 1 << 16;

// Bounds the length of a trace, and so the memory and time it takes, whatever coordinates come in.
int Limit(int v)
{
    return std::clamp(v, -FigureLimit, FigureLimit);
}

// Afterwards the first corner is the upper left one. The callers treat X2 and Y2 as one past the
// last column and row.
void Normalize(int& x1, int& y1, int& x2, int& y2)
{
    x1 = Limit(x1);
    y1 = Limit(y1);
    x2 = Limit(x2);
    y2 = Limit(y2);
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
}

} // namespace

void GDI::XorRect(TGPBitmap& Target, int X1, int Y1, int X2, int Y2)
{
    Normalize(X1, Y1, X2, Y2);
    if (X2 - X1 < 1 || Y2 - Y1 < 1)
        return;
    const int right = X2 - 1, bottom = Y2 - 1;
    TTrace trace;
    // Each side leaves out its end pixel, with which the next side begins, so corners appear once
    // and the dots run on evenly. A rectangle from (0, 0) to (4, 3) gives 3 + 2 + 3 + 2 = 10
    // pixels.
    TraceLine(trace, {X1, Y1}, {right, Y1});
    TraceLine(trace, {right, Y1}, {right, bottom});
    TraceLine(trace, {right, bottom}, {X1, bottom});
    TraceLine(trace, {X1, bottom}, {X1, Y1});
    if (trace.empty())
        trace.push_back({X1, Y1});
    Invert(Target, Dotted(trace));
}

void GDI::XorEllipse(TGPBitmap& Target, int X1, int Y1, int X2, int Y2)
{
    Normalize(X1, Y1, X2, Y2);
    if (X2 - X1 < 1 || Y2 - Y1 < 1)
        return;
    // Centre and radii are measured between pixel centres: X1 = 0 and X2 = 5 give centre 2 and
    // radius 2, which covers columns 0 to 4.
    const double cx = (X1 + X2 - 1) / 2.0, cy = (Y1 + Y2 - 1) / 2.0;
    const double rx = (X2 - X1 - 1) / 2.0, ry = (Y2 - Y1 - 1) / 2.0;
    // Enough steps that neighbouring samples never skip a pixel of the outline.
    const int steps = std::max(8, int(std::ceil(8 * (rx + ry))));
    TTrace trace;
    for (int i = 0; i < steps; ++i) {
        const double t = 2 * M_PI * i / steps;
        const TPoint p{int(std::lrint(cx + rx * std::cos(t))), int(std::lrint(cy + ry * std::sin(t)))};
        // Neighbouring samples often round to the same pixel. Dropping the repeats makes the
        // dotted pattern count pixels instead of samples.
        if (trace.empty() || !(trace.back() == p))
            trace.push_back(p);
    }
    // The last samples can fall on the starting pixel again, which would disturb the pattern where
    // the outline closes.
    while (trace.size() > 1 && trace.back() == trace.front())
        trace.pop_back();
    Invert(Target, Dotted(trace));
}

void GDI::XorLine(TGPBitmap& Target, int X1, int Y1, int X2, int Y2)
{
    TTrace trace;
    TraceLine(trace, {Limit(X1), Limit(Y1)}, {Limit(X2), Limit(Y2)});
    Invert(Target, Dotted(trace));
}

void GDI::XorPoly(TGPBitmap& Target, const std::vector<TPoint>& Points)
{
    TTrace trace;
    // Fewer than two points give no segment. The outline is not closed by itself: a caller who
    // wants that must repeat the first point at the end.
    for (size_t i = 1; i < Points.size(); ++i)
        TraceLine(trace, {Limit(Points[i - 1].X), Limit(Points[i - 1].Y)}, {Limit(Points[i].X), Limit(Points[i].Y)});
    Invert(Target, Dotted(trace));
}

void GDI::XorSolidLine(TGPBitmap& Target, int X1, int Y1, int X2, int Y2)
{
    TTrace trace;
    TraceLine(trace, {Limit(X1), Limit(Y1)}, {Limit(X2), Limit(Y2)});
    // The second pixel of the width lies across the line's main direction.
    const bool steep = std::abs(int64_t(Y2) - Y1) > std::abs(int64_t(X2) - X1);
    // The length is fixed before the loop because the loop appends to the very vector it reads;
    // testing the growing size would never end.
    const size_t count = trace.size();
    for (size_t i = 0; i < count; ++i)
        trace.push_back({trace[i].X + (steep ? 1 : 0), trace[i].Y + (steep ? 0 : 1)});
    Invert(Target, trace);
}

// The right and bottom edges are left out. Each pixel is visited once, so no trace or removal of
// duplicates is needed, and a second call with the same corners restores the picture.
void GDI::XorFillRect(TGPBitmap& Target, int X1, int Y1, int X2, int Y2)
{
    Normalize(X1, Y1, X2, Y2);
    const int left = std::max(X1, 0), top = std::max(Y1, 0);
    const int right = std::min(X2, Target.GetWidth()), bottom = std::min(Y2, Target.GetHeight());
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = Target.ScanLine(y);
        for (int x = left; x < right; ++x)
            row[x] ^= 0x00FFFFFFu;
    }
}

} // namespace velto
