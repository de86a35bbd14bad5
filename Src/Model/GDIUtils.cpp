#include "Model/GDIUtils.h"

#include "Model/Convert.h"
#include "Platform/PngCodec.h"

#include <QFile>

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

namespace {

// Bytes a stream may hand to the picture decoder in one piece.
constexpr qint64 MaxPictureBytes = qint64(256) << 20;

bool SameSize(const TDIBitmap& vcl, const TGPBitmap& gp)
{
    return !vcl.IsEmpty() && !gp.IsNull() && vcl.Width() == gp.GetWidth() && vcl.Height() == gp.GetHeight();
}

// Bounding box of the pixels for which counts() is true, as (x, y, w, h).
template <class Counts> std::optional<TGPRect> Bounding(const TBitmapData& d, Counts counts)
{
    int left = d.Width, top = d.Height, right = -1, bottom = -1;
    for (int y = 0; y < d.Height; ++y) {
        const uint32_t* row = d.Row(y);
        for (int x = 0; x < d.Width; ++x)
            if (counts(row[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
    }
    if (right < 0)
        return std::nullopt;
    return TGPRect{left, top, right - left + 1, bottom - top + 1};
}

} // namespace

void TGDIBitmap::Convert(const TGPBitmap& GP, TDIBitmap& VCL)
{
    TBitmapData d;
    if (!GP.LockBits(GP.Bounds(), d))
        return;
    TDIBitmap result;
    if (result.SetSize(d.Width, d.Height, TPixelFormat::pf32bit)) {
        for (int y = 0; y < d.Height; ++y)
            std::memcpy(result.ScanLine(y), d.Row(y), size_t(d.Width) * 4);
        VCL = std::move(result);
    }
    GP.UnlockBits(d);
}

void TGDIBitmap::Convert2(const TDIBitmap& VCL, TGPBitmap& GP)
{
    TBitmapData d;
    if (VCL.PixelFormat() != TPixelFormat::pf32bit || !SameSize(VCL, GP) ||
        !GP.LockBits(GP.Bounds(), TImageLockMode::ilmWrite, d))
        return;
    for (int y = 0; y < d.Height; ++y)
        std::memcpy(d.Row(y), VCL.ScanLine(y), size_t(d.Width) * 4);
    GP.UnlockBits(d);
}

void TGDIBitmap::Convert3(const TDIBitmap& VCL, TGPBitmap& GP)
{
    TBitmapData d;
    if (VCL.PixelFormat() != TPixelFormat::pf24bit || !SameSize(VCL, GP) ||
        !GP.LockBits(GP.Bounds(), TImageLockMode::ilmWrite, d))
        return;
    for (int y = 0; y < d.Height; ++y) {
        const uint8_t* src = VCL.ScanLine(y);
        uint32_t* dst = d.Row(y);
        for (int x = 0; x < d.Width; ++x, src += 3)
            dst[x] = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
    }
    GP.UnlockBits(d);
}

void TGDIBitmap::Convert4(const TGPBitmap& GP, TDIBitmap& VCL)
{
    TBitmapData d;
    if (!GP.LockBits(GP.Bounds(), d))
        return;
    TDIBitmap result;
    if (result.SetSize(d.Width, d.Height, TPixelFormat::pf24bit)) {
        for (int y = 0; y < d.Height; ++y) {
            const uint32_t* src = d.Row(y);
            uint8_t* dst = result.ScanLine(y);
            for (int x = 0; x < d.Width; ++x, dst += 3) {
                dst[0] = uint8_t(src[x]);
                dst[1] = uint8_t(src[x] >> 8);
                dst[2] = uint8_t(src[x] >> 16);
            }
        }
        VCL = std::move(result);
    }
    GP.UnlockBits(d);
}

std::optional<TGPBitmap> TGDIBitmap::LoadFromStream(QIODevice& Stream, qint64 Size)
{
    if (Size <= 0 || Size > MaxPictureBytes || !Stream.isReadable())
        return std::nullopt;
    if (!Stream.isSequential() && Stream.size() - Stream.pos() < Size)
        return std::nullopt;
    const QByteArray data = Stream.read(Size);
    if (data.size() != Size)
        return std::nullopt;
    return TPngCodec::Decode(data);
}

std::optional<TGPBitmap> TGDIBitmap::LoadFromResource(const QString& ResName, const QString& ResType)
{
    QFile file(QStringLiteral(":/%1/%2").arg(ResType, ResName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return LoadFromStream(file, file.size());
}

bool TGDIBitmap::SaveToStream(const TGPBitmap& Bitmap, QIODevice& Stream, qint64& Size)
{
    Size = 0;
    QByteArray png;
    if (!TPngCodec::Encode(Bitmap, png) || Stream.write(png) != png.size())
        return false;
    Size = png.size();
    return true;
}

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
    TBitmapData d;
    if (!Bitmap.LockBits(Bitmap.Bounds(), d))
        return {};
    const int shift = ByAlpha ? 24 : 16;
    const auto box = Bounding(d, [shift](uint32_t p) { return ((p >> shift) & 0xFF) != 0; });
    Bitmap.UnlockBits(d);
    return box.value_or(TGPRect());
}

TGPRect TGDIBitmap::GetTrimRect(const TGPBitmap& Bitmap, TTrimColor TrimColor)
{
    TBitmapData d;
    if (!Bitmap.LockBits(Bitmap.Bounds(), d))
        return Bitmap.Bounds();
    uint32_t reference = 0;
    if (TrimColor == tcTopLeft)
        reference = d.Row(0)[0];
    else if (TrimColor == tcBottomRight)
        reference = d.Row(d.Height - 1)[d.Width - 1];
    const auto box = Bounding(d, [reference](uint32_t p) { return p != reference; });
    Bitmap.UnlockBits(d);
    return box.value_or(Bitmap.Bounds());
}

bool TGDIBitmap::IsColorUsed(const TGPBitmap& Bitmap, uint32_t Color)
{
    TBitmapData d;
    if (!Bitmap.LockBits(Bitmap.Bounds(), d))
        return false;
    bool used = false;
    for (int y = 0; y < d.Height && !used; ++y) {
        const uint32_t* row = d.Row(y);
        used = std::find(row, row + d.Width, Color) != row + d.Width;
    }
    Bitmap.UnlockBits(d);
    return used;
}

bool TGDIBitmap::IsEmpty(const TGPBitmap& Bitmap)
{
    TBitmapData d;
    if (!Bitmap.LockBits(Bitmap.Bounds(), d))
        return false;
    bool empty = true;
    for (int y = 0; y < d.Height && empty; ++y) {
        const uint32_t* row = d.Row(y);
        empty = std::all_of(row, row + d.Width, [](uint32_t p) { return (p >> 24) == 0; });
    }
    Bitmap.UnlockBits(d);
    return empty;
}

bool TGDIBitmap::IsEqual(const TGPBitmap& A, const TGPBitmap& B)
{
    if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight())
        return false;
    TBitmapData a, b;
    if (!A.LockBits(A.Bounds(), a))
        return false;
    if (!B.LockBits(B.Bounds(), b)) {
        A.UnlockBits(a);
        return false;
    }
    bool equal = true;
    for (int y = 0; y < a.Height && equal; ++y)
        equal = std::memcmp(a.Row(y), b.Row(y), size_t(a.Width) * 4) == 0;
    A.UnlockBits(a);
    B.UnlockBits(b);
    return equal;
}

} // namespace velto
