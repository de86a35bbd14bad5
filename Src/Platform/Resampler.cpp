/*
 * Scales a bitmap in two passes, first along the rows and then down the columns. MakeTaps works
 * out beforehand which source pixels feed an output column or row and with what weights. The
 * horizontal pass fills a float buffer with alpha and alpha-weighted colour sums, and the vertical
 * pass combines rows of that buffer, divides the colour by alpha again and writes the result. The
 * vertical pass reads rows filled by different bands, so it may start only after the parallel pass
 * has ended.
 */
#include "Platform/Resampler.h"

#include "Platform/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velto {

namespace {

// Entries of the intermediate buffer (four floats each): 256 MiB.
constexpr int64_t MaxPassPixels = int64_t(1) << 24;

// A run of neighbouring source pixels starting at First, with one weight per pixel; MakeTaps
// scales the weights to add up to 1.
struct TTap {
    int First = 0;
    std::vector<float> Weights;
};

// The weight at distance x from the centre, the same on both sides. Linear reaches 1 and cubic
// reaches 2; the cubic dips below zero between 1 and 2, for example 0.5625 at 0.5 but -0.0625 at
// 1.5.
double FilterValue(TResampleFilter filter, double x)
{
    x = std::fabs(x);
    if (filter == TResampleFilter::rfLinear)
        return x < 1 ? 1 - x : 0;
    // Keys' cubic with a = -0.5.
    const double a = -0.5;
    if (x < 1)
        return ((a + 2) * x - (a + 3)) * x * x + 1;
    if (x < 2)
        return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    return 0;
}

// Taps for the output pixels first .. first + count - 1 along one axis. Source pixels
// are limited to lo .. hi - 1.
std::vector<TTap> MakeTaps(TResampleFilter filter, int first, int count, double deviceStart, double deviceSize,
                           double sourceStart, double sourceSize, int lo, int hi)
{
    const double scale = sourceSize / deviceSize;
    // When enlarging, scale is below 1 and the filter keeps its natural width; a narrower one
    // could fall between source pixels.
    const double widen = std::max(1.0, scale);
    const double radius = (filter == TResampleFilter::rfLinear ? 1.0 : 2.0) * widen;
    std::vector<TTap> taps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Maps pixel centre to pixel centre, hence the two halves. With 8 source pixels on 4
        // device pixels, both from 0, scale is 2 and output pixel 0 has its centre at 0.5 * 2 -
        // 0.5 = 0.5; the linear radius is 2, so the taps run from -1 to 2.
        const double centre = sourceStart + (first + i + 0.5 - deviceStart) * scale - 0.5;
        const int from = int(std::floor(centre - radius)) + 1;
        const int to = int(std::floor(centre + radius));
        TTap& tap = taps[size_t(i)];
        tap.First = std::clamp(from, lo, hi - 1);
        const int last = std::clamp(to, lo, hi - 1);
        tap.Weights.assign(size_t(last - tap.First + 1), 0.0f);
        double total = 0;
        for (int s = from; s <= to; ++s) {
            const double w = FilterValue(filter, (s - centre) / widen);
            // A tap outside the limits adds its weight to the edge pixel, which repeats the edge.
            // In the example above the raw weights 0.25, 0.75, 0.75, 0.25 become 1, 0.75, 0.25 for
            // pixels 0 to 2, and dividing by the total of 2 gives 0.5, 0.375, 0.125.
            tap.Weights[size_t(std::clamp(s, lo, hi - 1) - tap.First)] += float(w);
            total += w;
        }
        if (total != 0)
            for (float& w : tap.Weights)
                w = float(w / total);
    }
    return taps;
}

bool Finite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// A source reaching beyond this is no bitmap's: its edges would not convert to pixel
// indexes, and its reduction factor would make every filter tap span billions of pixels.
bool WithinReach(const QRectF& r)
{
    constexpr double Reach = 2.0 * TGPBitmap::MaxSide;
    return std::fabs(r.left()) <= Reach && std::fabs(r.right()) <= Reach && std::fabs(r.top()) <= Reach &&
           std::fabs(r.bottom()) <= Reach;
}

} // namespace

bool TResampler::Resample(const TGPBitmap& Source, const QRectF& SourceRect, const QRectF& DeviceRect,
                          const TGPRect& Area, TResampleFilter Filter, TGPBitmap& Result, std::vector<uint8_t>& Covered)
{
    // These checks must come before the conversions to int below, which are undefined for values
    // outside int's range. A device side of at least 1 also bounds the scale, and with it the
    // number of taps.
    if (Source.IsNull() || Area.IsEmpty() || !Finite(SourceRect) || !WithinReach(SourceRect) || !Finite(DeviceRect) ||
        !(SourceRect.width() > 0) || !(SourceRect.height() > 0) || !(DeviceRect.width() >= 1) ||
        !(DeviceRect.height() >= 1))
        return false;
    // Pixels that the source rectangle touches in part count as inside: edges 1.5 and 3.2 give
    // pixels 1 to 3. The clamps leave at least one pixel even when the rectangle lies beside the
    // bitmap.
    const int lox = std::clamp(int(std::floor(SourceRect.left())), 0, Source.GetWidth() - 1);
    const int hix = std::clamp(int(std::ceil(SourceRect.right())), lox + 1, Source.GetWidth());
    const int loy = std::clamp(int(std::floor(SourceRect.top())), 0, Source.GetHeight() - 1);
    const int hiy = std::clamp(int(std::ceil(SourceRect.bottom())), loy + 1, Source.GetHeight());
    // Result is replaced before the buffer check below, so after a failure its former contents may
    // be gone.
    Result = TGPBitmap(Area.Width, Area.Height);
    if (Result.IsNull())
        return false;
    const std::vector<TTap> columns = MakeTaps(Filter, Area.X, Area.Width, DeviceRect.left(), DeviceRect.width(),
                                               SourceRect.left(), SourceRect.width(), lox, hix);
    const std::vector<TTap> rows = MakeTaps(Filter, Area.Y, Area.Height, DeviceRect.top(), DeviceRect.height(),
                                            SourceRect.top(), SourceRect.height(), loy, hiy);

    // Only the source rows the output rows reach go through the horizontal pass; its
    // buffer is capped so that a huge reduction fails instead of allocating gigabytes.
    int firstRow = hiy, lastRow = loy;
    for (const TTap& tap : rows) {
        firstRow = std::min(firstRow, tap.First);
        lastRow = std::max(lastRow, tap.First + int(tap.Weights.size()));
    }
    const int sourceRows = lastRow - firstRow;
    if (sourceRows <= 0 || int64_t(sourceRows) * Area.Width > MaxPassPixels)
        return false;
    std::vector<float> pass(size_t(sourceRows) * size_t(Area.Width) * 4);
    // Each source row fills its own row of the buffer, so bands of rows run at once; a
    // strong reduction (a large frame into a thumbnail) spends its time here. A row's
    // work is its taps, not its width.
    const int rowTaps = Area.Width * int(std::max<size_t>(1, columns.front().Weights.size()));
    ParallelRows(sourceRows, rowTaps, [&](int First, int Last) {
        for (int sy = First; sy < Last; ++sy) {
            const uint32_t* src = Source.ScanLine(firstRow + sy);
            float* out = &pass[size_t(sy) * size_t(Area.Width) * 4];
            for (int x = 0; x < Area.Width; ++x) {
                const TTap& tap = columns[size_t(x)];
                float a = 0, r = 0, g = 0, b = 0;
                for (size_t k = 0; k < tap.Weights.size(); ++k) {
                    const uint32_t p = src[tap.First + int(k)];
                    // Weighting colour by alpha keeps the colour of transparent pixels out. Opaque
                    // red and a transparent pixel at half weight each give an alpha of 127.5 and,
                    // after the later division, still a red of 255.
                    const float pa = float(p >> 24) * tap.Weights[k];
                    a += pa;
                    r += float((p >> 16) & 0xFF) * pa;
                    g += float((p >> 8) & 0xFF) * pa;
                    b += float(p & 0xFF) * pa;
                }
                out[4 * x] = a;
                out[4 * x + 1] = r;
                out[4 * x + 2] = g;
                out[4 * x + 3] = b;
            }
        }
    });

    Covered.assign(size_t(Area.Width) * size_t(Area.Height), 0);
    for (int y = 0; y < Area.Height; ++y) {
        const double cy = Area.Y + y + 0.5;
        // The top and left edges belong to the rectangle, the bottom and right ones do not, so a
        // pixel centre on a shared edge is covered by one of two adjoining rectangles.
        if (cy < DeviceRect.top() || cy >= DeviceRect.bottom())
            continue;
        const TTap& tap = rows[size_t(y)];
        uint32_t* dst = Result.ScanLine(y);
        for (int x = 0; x < Area.Width; ++x) {
            const double cx = Area.X + x + 0.5;
            if (cx < DeviceRect.left() || cx >= DeviceRect.right())
                continue;
            // Set before alpha is looked at: a fully transparent result still counts as covered.
            Covered[size_t(y) * size_t(Area.Width) + size_t(x)] = 1;
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < tap.Weights.size(); ++k) {
                const float* p = &pass[(size_t(tap.First - firstRow + int(k)) * size_t(Area.Width) + size_t(x)) * 4];
                for (int c = 0; c < 4; ++c)
                    acc[c] += p[c] * tap.Weights[k];
            }
            const float alpha = std::clamp(acc[0], 0.0f, 255.0f);
            // Such an alpha would be written as zero at best, and leaving here also keeps the
            // division by acc[0] away from zero and negative sums.
            if (alpha < 0.5f)
                continue;
            // Divides by the unclamped alpha, because the colour sums carry the same overshoot
            // from the cubic's negative weights. With an alpha sum of 260, white still gives 255.
            auto channel = [&](float premultiplied) {
                return uint32_t(std::clamp(std::nearbyint(premultiplied / acc[0]), 0.0f, 255.0f));
            };
            dst[x] = (uint32_t(std::nearbyint(alpha)) << 24) | (channel(acc[1]) << 16) | (channel(acc[2]) << 8) |
                     channel(acc[3]);
        }
    }
    return true;
}

} // namespace velto
