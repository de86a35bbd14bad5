#include "Model/GDIUtils.h"

#include "Model/Convert.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace velto {

namespace {

inline TRGBQuad* Quads(uint32_t* row)
{
    return reinterpret_cast<TRGBQuad*>(row);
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
    return !clipped.IsEmpty() && clipped.X < dst.GetWidth() && clipped.Y < dst.GetHeight();
}

TGPRect Moved(const TGPRect& r, int dx, int dy)
{
    return {r.X + dx, r.Y + dy, r.Width, r.Height};
}

// Walks the clipped rectangle in destination, source and (optionally) mask together.
// Each lock is validated by the bitmap itself; a failed one means no pixel changes.
template <class PerPixel>
void Walk(TGPBitmap& src, const TGPRect& srcRect, TGPBitmap& dst, const TGPRect& dstRect, const TGPBitmap* mask,
          bool writeSource, PerPixel perPixel)
{
    TBitmapData s, d, m;
    const bool srcLocked =
        writeSource ? src.LockBits(srcRect, TImageLockMode::ilmReadWrite, s) : std::as_const(src).LockBits(srcRect, s);
    if (!srcLocked)
        return;
    if (!dst.LockBits(dstRect, TImageLockMode::ilmReadWrite, d)) {
        src.UnlockBits(s);
        return;
    }
    if (mask && !mask->LockBits(dstRect, m)) {
        src.UnlockBits(s);
        dst.UnlockBits(d);
        return;
    }
    for (int y = 0; y < d.Height; ++y) {
        TRGBQuad* dp = Quads(d.Row(y));
        TRGBQuad* sp = Quads(s.Row(y));
        const TRGBQuad* mp = mask ? Quads(m.Row(y)) : nullptr;
        for (int x = 0; x < d.Width; ++x)
            perPixel(dp + x, sp + x, mp ? mp[x].Red : 255);
    }
    src.UnlockBits(s);
    dst.UnlockBits(d);
    if (mask)
        mask->UnlockBits(m);
}

// The masked variants never write the source, so a shared source stays shared.
TGPBitmap& Readable(const TGPBitmap& bitmap)
{
    return const_cast<TGPBitmap&>(bitmap);
}

} // namespace

void TGDIBitmap::Blend(TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, const TBlend& Blend, int Opacity)
{
    TGPRect r;
    if (Src.IsNull() || !ClipToDestination(Dst, X, Y, Src.GetWidth(), Src.GetHeight(), r))
        return;
    Walk(Src, Moved(r, -X, -Y), Dst, r, nullptr, true,
         [&](TRGBQuad* d, TRGBQuad* s, int) { Blend.Blend(d, s, Opacity); });
}

void TGDIBitmap::BlendMask(const TGPBitmap& Src, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y,
                           const TBlend& Blend, int Opacity)
{
    TGPRect r;
    if (Src.IsNull() || !ClipToDestination(Dst, X, Y, Src.GetWidth(), Src.GetHeight(), r))
        return;
    Walk(Readable(Src), Moved(r, -X, -Y), Dst, r, &Mask, false, [&](TRGBQuad* d, TRGBQuad* s, int mask) {
        TRGBQuad scaled = *s;
        scaled.Alpha = uint8_t(s->Alpha * mask / 255);
        Blend.Blend(d, &scaled, Opacity);
    });
}

void TGDIBitmap::Merge(TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H, const TBlend& Blend, int Opacity)
{
    TGPRect r;
    if (!ClipToDestination(Dst, X, Y, W, H, r))
        return;
    Walk(Src, r, Dst, r, nullptr, true, [&](TRGBQuad* d, TRGBQuad* s, int) { Blend.Blend(d, s, Opacity); });
}

void TGDIBitmap::MergeMask(const TGPBitmap& Src, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y, int W, int H,
                           const TBlend& Blend, int Opacity)
{
    TGPRect r;
    if (!ClipToDestination(Dst, X, Y, W, H, r))
        return;
    Walk(Readable(Src), r, Dst, r, &Mask, false, [&](TRGBQuad* d, TRGBQuad* s, int mask) {
        TRGBQuad scaled = *s;
        scaled.Alpha = uint8_t(s->Alpha * mask / 255);
        Blend.Blend(d, &scaled, Opacity);
    });
}

void TGDIBitmap::FadeOut(TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H, const TBlend& Blend)
{
    Merge(Src, Dst, X, Y, W, H, Blend, 255);
}

void TGDIBitmap::FadeOutMask(TGPBitmap& Src, TGPBitmap& Dst, const TGPBitmap& Mask, int X, int Y, int W, int H,
                             const TBlend& Blend)
{
    TGPRect r;
    if (!ClipToDestination(Dst, X, Y, W, H, r))
        return;
    Walk(Src, r, Dst, r, &Mask, true, [&](TRGBQuad* d, TRGBQuad* s, int mask) { Blend.Blend(d, s, mask); });
}

void TGDIBitmap::Copy(const TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H)
{
    TGPRect r;
    if (!ClipToDestination(Dst, X, Y, W, H, r))
        return;
    TBitmapData s, d;
    if (!Src.LockBits(r, s))
        return;
    if (!Dst.LockBits(r, TImageLockMode::ilmWrite, d)) {
        Src.UnlockBits(s);
        return;
    }
    for (int y = 0; y < d.Height; ++y)
        std::memmove(d.Row(y), s.Row(y), size_t(d.Width) * 4);
    Src.UnlockBits(s);
    Dst.UnlockBits(d);
}

void TGDIBitmap::Copy2(const TGPBitmap& Src, TGPBitmap& Dst, int X, int Y, int W, int H)
{
    if (Src.IsNull() || Dst.IsNull() || W <= 0 || H <= 0)
        return;
    // Source pixels (X + i, Y + j) go to (i, j): keep the i and j for which both exist.
    const int64_t i0 = std::max<int64_t>(0, -int64_t(X));
    const int64_t j0 = std::max<int64_t>(0, -int64_t(Y));
    const int64_t i1 = std::min<int64_t>({W, int64_t(Src.GetWidth()) - X, Dst.GetWidth()});
    const int64_t j1 = std::min<int64_t>({H, int64_t(Src.GetHeight()) - Y, Dst.GetHeight()});
    if (i1 <= i0 || j1 <= j0)
        return;
    const TGPRect dstRect{int(i0), int(j0), int(i1 - i0), int(j1 - j0)};
    const TGPRect srcRect{int(X + i0), int(Y + j0), dstRect.Width, dstRect.Height};
    TBitmapData s, d;
    if (!Src.LockBits(srcRect, s))
        return;
    if (!Dst.LockBits(dstRect, TImageLockMode::ilmWrite, d)) {
        Src.UnlockBits(s);
        return;
    }
    for (int y = 0; y < d.Height; ++y)
        std::memmove(d.Row(y), s.Row(y), size_t(d.Width) * 4);
    Src.UnlockBits(s);
    Dst.UnlockBits(d);
}

void TGDIBitmap::CopyAlpha(const TGPBitmap& Src, TGPBitmap& Dst)
{
    if (Src.IsNull() || Dst.IsNull())
        return;
    const TGPRect r{0, 0, std::min(Src.GetWidth(), Dst.GetWidth()), std::min(Src.GetHeight(), Dst.GetHeight())};
    TBitmapData s, d;
    if (!Src.LockBits(r, s))
        return;
    if (!Dst.LockBits(r, TImageLockMode::ilmReadWrite, d)) {
        Src.UnlockBits(s);
        return;
    }
    for (int y = 0; y < d.Height; ++y) {
        const uint32_t* sp = s.Row(y);
        uint32_t* dp = d.Row(y);
        for (int x = 0; x < d.Width; ++x)
            dp[x] = (dp[x] & 0x00FFFFFFu) | (sp[x] & 0xFF000000u);
    }
    Src.UnlockBits(s);
    Dst.UnlockBits(d);
}

void TGDIBitmap::ReplaceColor(TGPBitmap& Bitmap, uint32_t OldColor, uint32_t NewColor)
{
    TBitmapData d;
    if (!Bitmap.LockBits(Bitmap.Bounds(), TImageLockMode::ilmReadWrite, d))
        return;
    for (int y = 0; y < d.Height; ++y) {
        uint32_t* row = d.Row(y);
        std::replace(row, row + d.Width, OldColor, NewColor);
    }
    Bitmap.UnlockBits(d);
}

void TGDIBitmap::MakeColorTransparent(TGPBitmap& Bitmap, uint32_t Color)
{
    ReplaceColor(Bitmap, Color, 0);
}

} // namespace velto
