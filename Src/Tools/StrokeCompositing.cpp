/*
 * Puts dabs and pencil stamps into the target pixel by pixel. Brush-like strokes take two steps:
 * LayStrokeDab gathers dabs in the stroke layer and notes the touched spans, then ComposeStroke
 * blends that layer over the stroke-start pixels into the target. ComposePencilStamp does it in
 * one step and uses a marker layer to remember painted pixels. Both blend onto Orig and not onto
 * the current target, so overlapping dabs or repeated composing do not apply the colour to the
 * target twice.
 */
#include "Tools/StrokeCompositing.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velto {

namespace {

bool SameSize(const TGPBitmap& a, const TGPBitmap& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight();
}

bool Matches(const TGPBitmap& Stroke, const TGPBitmap& Orig, const TGPBitmap& Target, const TGPBitmap* Mask)
{
    return !Target.IsNull() && SameSize(Stroke, Target) && SameSize(Orig, Target) && (!Mask || SameSize(*Mask, Target));
}

// The part of the W x H rectangle at (X, Y) inside the target; empty when the stroke
// bitmaps do not match it.
TGPRect Clip(int X, int Y, int W, int H, const TGPBitmap& Stroke, const TGPBitmap& Orig, const TGPBitmap& Target,
             const TGPBitmap* Mask)
{
    if (!Matches(Stroke, Orig, Target, Mask))
        return {};
    // The sums are taken in 64 bits so that X + W cannot overflow. With X = -3, W = 10 and a
    // target 100 wide, columns 0 to 6 remain, and callers start reading the dab at column r.X - X
    // = 3.
    const int64_t left = std::max<int64_t>(X, 0);
    const int64_t top = std::max<int64_t>(Y, 0);
    const int64_t right = std::min<int64_t>(int64_t(X) + W, Target.GetWidth());
    const int64_t bottom = std::min<int64_t>(int64_t(Y) + H, Target.GetHeight());
    if (right <= left || bottom <= top)
        return {};
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

TRGBQuad* Quads(uint32_t* pixels)
{
    return reinterpret_cast<TRGBQuad*>(pixels);
}

} // namespace

void TStrokeSpans::Add(int Y, int Left, int Right)
{
    // A negative Y would become a huge index here, so callers clip first. New rows start with Left
    // above Right, which marks them as untouched and lets the first min and max take the given
    // values as they are.
    if (size_t(Y) >= FLeft.size()) {
        FLeft.resize(size_t(Y) + 1, std::numeric_limits<int>::max());
        FRight.resize(size_t(Y) + 1, std::numeric_limits<int>::min());
    }
    FLeft[size_t(Y)] = std::min(FLeft[size_t(Y)], Left);
    FRight[size_t(Y)] = std::max(FRight[size_t(Y)], Right);
    FTop = std::min(FTop, Y);
    FBottom = std::max(FBottom, Y);
}

void LayStrokeDab(const TGPBitmap& Dab, int X, int Y, TGPBitmap& Stroke, TStrokeSpans& Spans)
{
    if (Dab.IsNull())
        return;
    // The stroke layer stands in for all three bitmaps, so the size test passes for any layer that
    // is not null and only the clipping matters.
    const TGPRect r = Clip(X, Y, Dab.GetWidth(), Dab.GetHeight(), Stroke, Stroke, Stroke, nullptr);
    if (r.IsEmpty())
        return;
    const TBitmapReadView dab = Dab.ReadView({r.X - X, r.Y - Y, r.Width, r.Height});
    TBitmapWriteView stroke = Stroke.WriteView(r);
    if (!dab || !stroke)
        return;
    // Runs of dab pixels that are not transparent go through the row operator.
    std::vector<uint32_t> source(size_t(r.Width));
    for (int y = 0; y < r.Height; ++y) {
        const uint32_t* d = dab.Row(y);
        uint32_t* s = stroke.Row(y);
        int first = r.Width, last = 0;
        int x = 0;
        while (x < r.Width) {
            if ((d[x] >> 24) == 0) {
                ++x;
                continue;
            }
            int end = x;
            while (end < r.Width && (d[end] >> 24) != 0)
                ++end;
            const int n = end - x;
            // The blend takes its source through a pointer that is not const, so it gets a copy
            // and the dab stays as it is for the next use.
            std::memcpy(source.data(), d + x, size_t(n) * 4);
            NormalBlend.BlendRow(Quads(s + x), Quads(source.data()), n, 100);
            // The span covers the whole row from the first run to the last, gaps included: alphas
            // 0, 9, 9, 0, 9, 0 give first = 1 and last = 5. ComposeStroke skips pixels in the gaps
            // that are still transparent.
            first = std::min(first, x);
            last = end;
            x = end;
        }
        if (first < last)
            Spans.Add(r.Y + y, r.X + first, r.X + last);
    }
}

void ComposeStroke(TStrokeSpans& Spans, const TGPBitmap& Stroke, const TGPBitmap& Orig, TGPBitmap& Target,
                   const TGPBitmap* Mask, const TBlend& Blend)
{
    if (Spans.IsEmpty())
        return;
    const bool matches = Matches(Stroke, Orig, Target, Mask);
    const TBitmapReadView stroke = matches ? Stroke.ReadView() : TBitmapReadView();
    const TBitmapReadView orig = matches ? Orig.ReadView() : TBitmapReadView();
    const TBitmapReadView mask = matches && Mask ? Mask->ReadView() : TBitmapReadView();
    TBitmapWriteView target = matches ? Target.WriteView() : TBitmapWriteView();
    if (!stroke || !orig || !target || (Mask && !mask)) {
        // The spans are dropped even though nothing can be composed, so they are not applied later
        // to bitmaps they do not belong to.
        Spans.Take([](int, int, int) {});
        return;
    }
    std::vector<uint32_t> layer(size_t(Target.GetWidth())), result(size_t(Target.GetWidth()));
    Spans.Take([&](int y, int left, int right) {
        const uint32_t* s = stroke.Row(y);
        const uint32_t* o = orig.Row(y);
        const uint32_t* m = Mask ? mask.Row(y) : nullptr;
        uint32_t* t = target.Row(y);
        int x = left;
        while (x < right) {
            if ((s[x] >> 24) == 0) {
                ++x;
                continue;
            }
            int end = x;
            while (end < right && (s[end] >> 24) != 0)
                ++end;
            const int n = end - x;
            std::memcpy(layer.data(), s + x, size_t(n) * 4);
            if (m)
                for (int i = 0; i < n; ++i) {
                    // Alpha 200 under a mask value of 128 becomes 200 * 128 / 255 = 100. The
                    // scaling is done in the layer copy; the stroke layer keeps its full alpha,
                    // otherwise each further composing would scale it again. The copy starts at 0
                    // while the mask row is indexed from x.
                    const uint32_t alpha = (layer[size_t(i)] >> 24) * ((m[x + i] >> 16) & 0xFF) / 255;
                    layer[size_t(i)] = (layer[size_t(i)] & 0x00FFFFFFu) | (alpha << 24);
                }
            // The blend runs in a scratch row because it overwrites its destination, and Orig must
            // stay unchanged until the stroke ends.
            std::memcpy(result.data(), o + x, size_t(n) * 4);
            Blend.BlendRow(Quads(result.data()), Quads(layer.data()), n, 100);
            std::memcpy(t + x, result.data(), size_t(n) * 4);
            x = end;
        }
    });
}

void ComposePencilStamp(const TGPBitmap& Stamp, int X, int Y, uint32_t Color, TGPBitmap& Marker, const TGPBitmap& Orig,
                        TGPBitmap& Target, const TGPBitmap* Mask, const TBlend& Blend)
{
    if (Stamp.IsNull())
        return;
    const TGPRect r = Clip(X, Y, Stamp.GetWidth(), Stamp.GetHeight(), Marker, Orig, Target, Mask);
    if (r.IsEmpty())
        return;
    const TBitmapReadView stamp = Stamp.ReadView({r.X - X, r.Y - Y, r.Width, r.Height});
    const TBitmapReadView orig = Orig.ReadView(r);
    const TBitmapReadView mask = Mask ? Mask->ReadView(r) : TBitmapReadView();
    TBitmapWriteView marker = Marker.WriteView(r);
    TBitmapWriteView target = Target.WriteView(r);
    if (!stamp || !orig || !marker || !target || (Mask && !mask))
        return;
    for (int y = 0; y < r.Height; ++y) {
        const uint32_t* p = stamp.Row(y);
        const uint32_t* o = orig.Row(y);
        const uint32_t* m = Mask ? mask.Row(y) : nullptr;
        uint32_t* k = marker.Row(y);
        uint32_t* t = target.Row(y);
        for (int x = 0; x < r.Width; ++x) {
            // Only whether the stamp's alpha is 0 counts: alpha 1 paints as fully as 255, and the
            // stamp's own colour is not used.
            if ((p[x] >> 24) == 0 || (k[x] >> 24) != 0)
                continue;
            // Taken afresh for each pixel, or the mask scaling would add up along the row.
            uint32_t color = Color;
            if (m)
                color = (Color & 0x00FFFFFFu) | (((Color >> 24) * ((m[x] >> 16) & 0xFF) / 255) << 24);
            uint32_t pixel = o[x];
            Blend.Blend(Quads(&pixel), Quads(&color), 100);
            t[x] = pixel;
            // Set even where the mask brought the alpha down to 0; later stamps of the stroke then
            // skip this pixel.
            k[x] = 0xFF000000u;
        }
    }
}

} // namespace velto
