#include "Processing/GaussBlur.h"

#include "Model/BlendModes.h"
#include "Platform/ParallelRows.h"
#include "Services/Core/Settings.h"

#include <algorithm>
#include <cstdint>

namespace velto {

namespace {

bool Blurrable(const TGPBitmap& bitmap, int radius)
{
    return radius >= 1 && radius <= MaxBlurRadius && bitmap.GetWidth() > 1 && bitmap.GetHeight() > 1;
}

// Sums of one output pixel: W of the plain weights, AW of the weights times a256, AA of
// the weights times alpha, and the colour sums of wx * (channel * u) with
// u = (wy * a256) >> 8.
struct TBlurSums {
    int64_t W;
    int64_t AW;
    int64_t AA;
    int64_t R;
    int64_t G;
    int64_t B;
};

// Tent-weighted sums along a row in constant time per pixel. The tent of radius r is
// the convolution of two boxes of r + 1, so its sum is a second difference of the
// twice-summed row: T(x) = P2[x + 2r + 2] - 2 P2[x + r + 1] + P2[x], where the row is
// padded with r zeros on either side. All of it is exact integer arithmetic.
class TTentRow {
public:
    TTentRow(int width, int radius)
        : FWidth(width), FRadius(radius), FP1(size_t(width + 2 * radius + 1)), FP2(size_t(width + 2 * radius + 2))
    {
    }

    // values: width entries; out: width tent sums (weights r + 1 - |k|).
    void Run(const int64_t* values, int64_t* out)
    {
        const int length = FWidth + 2 * FRadius;
        int64_t p1 = 0;
        FP1[0] = 0;
        for (int i = 0; i < length; ++i) {
            const int x = i - FRadius;
            if (x >= 0 && x < FWidth)
                p1 += values[x];
            FP1[size_t(i + 1)] = p1;
        }
        int64_t p2 = 0;
        FP2[0] = 0;
        for (int i = 0; i <= length; ++i) {
            p2 += FP1[size_t(i)];
            FP2[size_t(i + 1)] = p2;
        }
        for (int x = 0; x < FWidth; ++x)
            out[x] = FP2[size_t(x + 2 * FRadius + 2)] - 2 * FP2[size_t(x + FRadius + 1)] + FP2[size_t(x)];
    }

private:
    int FWidth;
    int FRadius;
    std::vector<int64_t> FP1;
    std::vector<int64_t> FP2;
};

// The blur sums of rows [firstRow, lastRow).
template <typename Sink>
void BlurBand(const TBitmapReadView& src, int radius, const std::vector<int>& weights,
              const std::vector<uint8_t>& fractional, const std::vector<int64_t>& rowW, int firstRow, int lastRow,
              Sink& sink)
{
    const int width = src.Width(), height = src.Height();
    const size_t n = size_t(width);
    constexpr int Channels = 5; // a256, alpha, then red, green, blue times h

    // Adds factor times the linear values of source row 'row' (nothing outside).
    auto addRow = [&](std::vector<int64_t>* target, int row, int64_t factor) {
        if (row < 0 || row >= height || factor == 0)
            return;
        const uint32_t* line = src.Row(row);
        for (size_t x = 0; x < n; ++x) {
            const uint32_t p = line[x];
            const int64_t a = p >> 24, h = (a + (a >> 7)) >> 4;
            target[0][x] += factor * (a + (a >> 7));
            target[1][x] += factor * a;
            target[2][x] += factor * int64_t((p >> 16) & 0xFF) * h;
            target[3][x] += factor * int64_t((p >> 8) & 0xFF) * h;
            target[4][x] += factor * int64_t(p & 0xFF) * h;
        }
    };

    std::vector<int64_t> tent[Channels], behind[Channels], ahead[Channels], column[Channels], sums[Channels];
    for (int c = 0; c < Channels; ++c) {
        tent[c].assign(n, 0);
        behind[c].assign(n, 0);
        ahead[c].assign(n, 0);
        column[c].assign(n, 0);
        sums[c].assign(n, 0);
    }
    // The first row: the tent over rows y - r..y + r, the box behind (rows y - r..y) and
    // the box ahead (rows y + 1..y + r + 1).
    for (int j = firstRow - radius; j <= firstRow + radius; ++j)
        addRow(tent, j, radius + 1 - std::abs(j - firstRow));
    for (int j = firstRow - radius; j <= firstRow; ++j)
        addRow(behind, j, 1);
    for (int j = firstRow + 1; j <= firstRow + radius + 1; ++j)
        addRow(ahead, j, 1);

    TTentRow horizontal(width, radius);
    std::vector<uint64_t> restRB(n);
    std::vector<uint32_t> restG(n);

    for (int y = firstRow; y < lastRow; ++y) {
        int64_t colW = 0;
        const int first = std::max(0, y - radius), last = std::min(height - 1, y + radius);
        for (int row = first; row <= last; ++row)
            colW += weights[size_t(row - y + radius)];
        // Column sums: AW and AA carry wy = 16 m, the colours m h plus the remainder.
        for (size_t x = 0; x < n; ++x) {
            column[0][x] = 16 * tent[0][x];
            column[1][x] = 16 * tent[1][x];
            column[2][x] = tent[2][x];
            column[3][x] = tent[3][x];
            column[4][x] = tent[4][x];
        }
        // The remainders: red and blue share one 64-bit sum in two 32-bit lanes, which
        // cannot carry into each other (each lane stays below 255 (r + 1)^2).
        bool anyRest = false;
        for (int row = first; row <= last; ++row) {
            if (!fractional[size_t(row)])
                continue;
            if (!anyRest) {
                std::fill(restRB.begin(), restRB.end(), 0);
                std::fill(restG.begin(), restG.end(), 0);
                anyRest = true;
            }
            const uint32_t m = uint32_t(radius + 1 - std::abs(row - y));
            const uint32_t* line = src.Row(row);
            uint64_t* rb = restRB.data();
            uint32_t* g = restG.data();
            for (size_t x = 0; x < n; ++x) {
                const uint32_t p = line[x];
                const uint32_t a = p >> 24;
                const uint32_t rest = (m * ((a + (a >> 7)) & 15)) >> 4;
                rb[x] += uint64_t(rest) * ((p & 0xFF) | uint64_t(p & 0xFF0000) << 16);
                g[x] += rest * ((p >> 8) & 0xFF);
            }
        }
        if (anyRest)
            for (size_t x = 0; x < n; ++x) {
                column[2][x] += int64_t(restRB[x] >> 32);
                column[3][x] += int64_t(restG[x]);
                column[4][x] += int64_t(restRB[x] & 0xFFFFFFFFu);
            }
        for (int c = 0; c < Channels; ++c)
            horizontal.Run(column[c].data(), sums[c].data());
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(x);
            // The horizontal weights are 16 times the tent's.
            sink(x, y,
                 TBlurSums{colW * rowW[i], 16 * sums[0][i], 16 * sums[1][i], 16 * sums[2][i], 16 * sums[3][i],
                           16 * sums[4][i]});
        }
        // Next row: the tent gains the box ahead and loses the box behind; both boxes move.
        for (int c = 0; c < Channels; ++c)
            for (size_t x = 0; x < n; ++x)
                tent[c][x] += ahead[c][x] - behind[c][x];
        addRow(behind, y + 1, 1);
        addRow(behind, y - radius, -1);
        addRow(ahead, y + radius + 2, 1);
        addRow(ahead, y + 1, -1);
    }
}

// Runs the blur sums over the source and hands each pixel's sums to sink(x, y, sums),
// in row bands on all the cores: every band starts its running sums afresh at its first
// row, and all of it is exact integer arithmetic, so the bands give what one pass gives.
//
// With wy = 16 m (m = r + 1 - |row offset|) and a256 = 16 h + l, the colour weight is
// u = (wy a256) >> 8 = m h + ((m l) >> 4). Everything but the last term is linear in m,
// so the column sums follow the vertical tent in constant time per pixel (the tent
// sums are updated row by row from two running boxes); the last term, non-zero only
// for partly transparent pixels whose a256 is not a multiple of 16, is added row by
// row. The horizontal pass is linear and uses TTentRow.
template <typename Sink> void BlurSums(const TBitmapReadView& src, int radius, Sink&& sink)
{
    const int width = src.Width(), height = src.Height();
    const size_t n = size_t(width);
    const std::vector<int> weights = CreateGaussianBlurRow(radius);

    // Per source row: whether any pixel carries the non-linear remainder.
    std::vector<uint8_t> fractional(size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const uint32_t* line = src.Row(y);
        for (int x = 0; x < width && !fractional[size_t(y)]; ++x) {
            const uint32_t a = line[x] >> 24;
            fractional[size_t(y)] = ((a + (a >> 7)) & 15) != 0;
        }
    }
    std::vector<int64_t> rowW(n);
    for (int x = 0; x < width; ++x) {
        int64_t sum = 0;
        for (int i = std::max(0, radius - x); i <= std::min(2 * radius, width - 1 - x + radius); ++i)
            sum += weights[size_t(i)];
        rowW[size_t(x)] = sum;
    }
    // A band starts by summing 4 r + 3 rows, so bands are kept four radii high.
    ParallelRows(
        height, width,
        [&](int firstRow, int lastRow) { BlurBand(src, radius, weights, fractional, rowW, firstRow, lastRow, sink); },
        4 * radius);
}

// The averaged colour of a pixel's sums; false when the window carries no alpha.
// Truncated sum / divisor for sums that are not negative: an estimate through the
// reciprocal, off by at most one for these magnitudes, then corrected exactly.
inline uint32_t Quotient(int64_t sum, int64_t divisor, double reciprocal)
{
    int64_t q = int64_t(double(sum) * reciprocal);
    if (q * divisor > sum)
        --q;
    else if ((q + 1) * divisor <= sum)
        ++q;
    return uint32_t(std::clamp<int64_t>(q, 0, 255));
}

bool Average(const TBlurSums& s, uint32_t& argb)
{
    const int64_t f = s.AW >> 8;
    if (s.W == 0 || f == 0)
        return false;
    const double reciprocal = 1.0 / double(f);
    auto channel = [f, reciprocal](int64_t sum) { return Quotient(sum, f, reciprocal); };
    const uint32_t alpha = Quotient(s.AA, s.W, 1.0 / double(s.W));
    argb = alpha << 24 | channel(s.R) << 16 | channel(s.G) << 8 | channel(s.B);
    return true;
}

bool GlobalFilterOnAlpha()
{
    return GlobalSetting().FilterOnAlpha;
}

} // namespace

std::vector<int> CreateGaussianBlurRow(int radius)
{
    if (radius < 0 || radius > MaxBlurRadius)
        return {};
    std::vector<int> row(size_t(2 * radius + 1));
    for (int i = 0; i <= radius; ++i) {
        row[size_t(i)] = 16 * (i + 1);
        row[size_t(2 * radius - i)] = 16 * (i + 1);
    }
    return row;
}

bool GBlur(TGPBitmap& bitmap, int radius, bool onAlpha)
{
    if (!Blurrable(bitmap, radius))
        return false;
    const TGPBitmap source = bitmap.Clone();
    const TBitmapReadView src = source.ReadView();
    if (!src)
        return false;
    const TBitmapWriteView dst = bitmap.WriteView();
    if (!dst)
        return false;
    BlurSums(src, radius, [&](int x, int y, const TBlurSums& sums) {
        uint32_t& pixel = dst.Row(y)[x];
        uint32_t average = 0;
        const bool visible = Average(sums, average);
        if (onAlpha)
            pixel = visible ? average : 0;
        else
            pixel = (pixel & 0xFF000000u) | (visible ? average & 0xFFFFFFu : 0);
    });
    return true;
}

bool GBlur(TGPBitmap& bitmap, int radius)
{
    return GBlur(bitmap, radius, GlobalFilterOnAlpha());
}

bool GBlurMask(TGPBitmap& bitmap, const TGPBitmap& mask, int radius, bool onAlpha)
{
    if (!Blurrable(bitmap, radius) || mask.GetWidth() < bitmap.GetWidth() || mask.GetHeight() < bitmap.GetHeight())
        return false;
    const TGPBitmap source = bitmap.Clone();
    const TBitmapReadView src = source.ReadView();
    const TBitmapReadView sel = mask.ReadView();
    if (!src || !sel)
        return false;
    const TBitmapWriteView dst = bitmap.WriteView();
    if (!dst)
        return false;
    BlurSums(src, radius, [&](int x, int y, const TBlurSums& sums) {
        uint32_t average = 0;
        if (!Average(sums, average))
            return;
        uint32_t& pixel = dst.Row(y)[x];
        const uint32_t alpha = pixel & 0xFF000000u;
        MaskBlend.Blend(reinterpret_cast<TRGBQuad*>(&pixel), reinterpret_cast<TRGBQuad*>(&average),
                        int((sel.Row(y)[x] >> 16) & 0xFF));
        if (!onAlpha)
            pixel = alpha | (pixel & 0xFFFFFFu);
    });
    return true;
}

bool GBlurMask(TGPBitmap& bitmap, const TGPBitmap& mask, int radius)
{
    return GBlurMask(bitmap, mask, radius, GlobalFilterOnAlpha());
}

bool GBlurFast(TGPBitmap& bitmap, int radius)
{
    if (!Blurrable(bitmap, radius))
        return false;
    const TGPBitmap source = bitmap.Clone();
    const TBitmapReadView src = source.ReadView();
    if (!src)
        return false;
    const TBitmapWriteView dst = bitmap.WriteView();
    if (!dst)
        return false;
    BlurSums(src, radius, [&](int x, int y, const TBlurSums& sums) {
        uint32_t average = 0;
        dst.Row(y)[x] = Average(sums, average) ? average : 0;
    });
    return true;
}

} // namespace velto
