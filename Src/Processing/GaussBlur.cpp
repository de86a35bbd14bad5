#include "Processing/GaussBlur.h"

#include "Model/BlendModes.h"
#include "Platform/ParallelRows.h"
#include "Platform/VectorClones.h"
#include "Services/Core/Settings.h"

#include <algorithm>
#include <cstdint>
#include <optional>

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

// The colours of a source row as the remainder sums take them: l = a256 & 15, red and
// blue in the two 32-bit lanes of one word, and green.
struct TRemainderRow {
    explicit TRemainderRow(size_t width) : L(width), RB(width), G(width) {}

    void Load(const uint32_t* line)
    {
        for (size_t x = 0; x < L.size(); ++x) {
            const uint32_t p = line[x], a = p >> 24;
            L[x] = uint8_t((a + (a >> 7)) & 15);
            RB[x] = (p & 0xFF) | uint64_t(p & 0xFF0000) << 16;
            G[x] = (p >> 8) & 0xFF;
        }
    }

    std::vector<uint8_t> L;
    std::vector<uint64_t> RB;
    std::vector<uint32_t> G;
};

// Sums over a box of rows of ((m l) & 15) times each colour, for all 16 values of
// m mod 16 at once: phase p holds them for m = row + p (rising) or m = p - row
// (falling). Adding or dropping a row costs 16 passes over it whatever the box's
// height. The red and blue lanes stay below 15 * 255 * 2048 and never carry; a
// dropped row takes back exactly what it added.
class TPhaseBox {
public:
    TPhaseBox(size_t width, bool rising) : FWidth(width), FRising(rising), FRB(16 * width, 0), FG(16 * width, 0) {}

    void Add(const TRemainderRow& row, int index, bool drop)
    {
        const uint64_t sign = drop ? ~uint64_t(0) : 1;
        const uint8_t* l = row.L.data();
        const uint64_t* rbIn = row.RB.data();
        const uint32_t* gIn = row.G.data();
        for (int p = 0; p < 16; ++p) {
            const uint32_t k = uint32_t(FRising ? index + p : p - index) & 15;
            uint64_t* rb = &FRB[size_t(p) * FWidth];
            uint32_t* g = &FG[size_t(p) * FWidth];
            for (size_t x = 0; x < FWidth; ++x) {
                const uint32_t w = (k * l[x]) & 15;
                rb[x] += sign * (w * rbIn[x]);
                g[x] += uint32_t(sign) * (w * gIn[x]);
            }
        }
    }

    const uint64_t* RB(int phase) const { return &FRB[size_t(phase & 15) * FWidth]; }
    const uint32_t* G(int phase) const { return &FG[size_t(phase & 15) * FWidth]; }

private:
    size_t FWidth;
    bool FRising;
    std::vector<uint64_t> FRB;
    std::vector<uint32_t> FG;
};

// From this radius on, the remainder sums follow the rows in two phase boxes instead
// of being summed afresh over the 2 r + 1 rows of every output row.
constexpr int PhaseBoxMinRadius = 24;

// The blur sums of rows [firstRow, lastRow).
template <typename Sink>
VELTO_VECTOR_CLONES void BlurBand(const TBitmapReadView& src, int radius, const std::vector<int>& weights,
                                  const std::vector<uint8_t>& fractional, const std::vector<int64_t>& rowW,
                                  int firstRow, int lastRow, Sink& sink)
{
    const int width = src.Width(), height = src.Height();
    const size_t n = size_t(width);
    constexpr int Channels = 5; // a256, alpha, then red, green, blue times a256

    // Adds factor times the linear values of source row 'row' (nothing outside).
    auto addRow = [&](std::vector<int64_t>* target, int row, int64_t factor) {
        if (row < 0 || row >= height || factor == 0)
            return;
        const uint32_t* line = src.Row(row);
        for (size_t x = 0; x < n; ++x) {
            const uint32_t p = line[x];
            const int64_t a = p >> 24, a256 = a + (a >> 7);
            target[0][x] += factor * a256;
            target[1][x] += factor * a;
            target[2][x] += factor * int64_t((p >> 16) & 0xFF) * a256;
            target[3][x] += factor * int64_t((p >> 8) & 0xFF) * a256;
            target[4][x] += factor * int64_t(p & 0xFF) * a256;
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

    // The remainders of rows y - r..y (m = row + r + 1 - y) and y + 1..y + r
    // (m = r + 1 + y - row), for large radii; 'pending' counts their fractional rows.
    const bool phased = radius >= PhaseBoxMinRadius;
    TRemainderRow remainderRow(n);
    std::optional<TPhaseBox> rising, falling;
    int pending = 0;
    auto phaseRow = [&](TPhaseBox& box, int row, bool drop) {
        if (row < 0 || row >= height || !fractional[size_t(row)])
            return;
        remainderRow.Load(src.Row(row));
        box.Add(remainderRow, row, drop);
        pending += drop ? -1 : 1;
    };
    if (phased) {
        rising.emplace(n, true);
        falling.emplace(n, false);
        for (int j = firstRow - radius; j <= firstRow; ++j)
            phaseRow(*rising, j, false);
        for (int j = firstRow + 1; j <= firstRow + radius; ++j)
            phaseRow(*falling, j, false);
    }

    TTentRow horizontal(width, radius);
    std::vector<uint64_t> restRB(n);
    std::vector<uint32_t> restG(n);

    for (int y = firstRow; y < lastRow; ++y) {
        int64_t colW = 0;
        const int first = std::max(0, y - radius), last = std::min(height - 1, y + radius);
        for (int row = first; row <= last; ++row)
            colW += weights[size_t(row - y + radius)];
        // The colour weight of a row is (m a256) >> 4 = (m a256 - ((m l) & 15)) / 16; the
        // tent holds the sums of m a256 times each colour, the remainders those of
        // ((m l) & 15), non-zero only for partly transparent pixels whose a256 is not a
        // multiple of 16. Red and blue share one 64-bit remainder in two 32-bit lanes,
        // which cannot carry into each other.
        const uint64_t* rb = nullptr;
        const uint64_t* rbAhead = nullptr;
        const uint32_t* g = nullptr;
        const uint32_t* gAhead = nullptr;
        if (phased) {
            if (pending > 0) {
                rb = rising->RB(radius + 1 - y);
                g = rising->G(radius + 1 - y);
                rbAhead = falling->RB(radius + 1 + y);
                gAhead = falling->G(radius + 1 + y);
            }
        } else {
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
                uint64_t* restRb = restRB.data();
                uint32_t* restGreen = restG.data();
                for (size_t x = 0; x < n; ++x) {
                    const uint32_t p = line[x];
                    const uint32_t a = p >> 24;
                    const uint32_t rest = (m * ((a + (a >> 7)) & 15)) & 15;
                    restRb[x] += uint64_t(rest) * ((p & 0xFF) | uint64_t(p & 0xFF0000) << 16);
                    restGreen[x] += rest * ((p >> 8) & 0xFF);
                }
            }
            if (anyRest) {
                rb = restRB.data();
                g = restG.data();
            }
        }
        // Column sums: AW and AA carry wy = 16 m.
        for (size_t x = 0; x < n; ++x) {
            column[0][x] = 16 * tent[0][x];
            column[1][x] = 16 * tent[1][x];
        }
        if (!rb) {
            for (size_t x = 0; x < n; ++x) {
                column[2][x] = tent[2][x] >> 4;
                column[3][x] = tent[3][x] >> 4;
                column[4][x] = tent[4][x] >> 4;
            }
        } else {
            for (size_t x = 0; x < n; ++x) {
                const uint64_t restRb = rb[x] + (rbAhead ? rbAhead[x] : 0);
                const uint32_t restGreen = g[x] + (gAhead ? gAhead[x] : 0);
                column[2][x] = (tent[2][x] - int64_t(restRb >> 32)) >> 4;
                column[3][x] = (tent[3][x] - int64_t(restGreen)) >> 4;
                column[4][x] = (tent[4][x] - int64_t(restRb & 0xFFFFFFFFu)) >> 4;
            }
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
        if (phased && y + 1 < lastRow) {
            phaseRow(*rising, y + 1, false);
            phaseRow(*rising, y - radius, true);
            phaseRow(*falling, y + radius + 1, false);
            phaseRow(*falling, y + 1, true);
        }
    }
}

// Runs the blur sums over the source and hands each pixel's sums to sink(x, y, sums),
// in row bands on all the cores: every band starts its running sums afresh at its first
// row, and all of it is exact integer arithmetic, so the bands give what one pass gives.
//
// With wy = 16 m (m = r + 1 - |row offset|) and a256 = 16 h + l, the colour weight is
// u = (wy a256) >> 8 = (m a256 - ((m l) & 15)) / 16. The first term is linear in m, so
// the column sums follow the vertical tent in constant time per pixel (the tent sums
// are updated row by row from two running boxes); the second, non-zero only for partly
// transparent pixels whose a256 is not a multiple of 16, depends on m mod 16 alone and
// is kept for all sixteen phases in two running boxes of its own at large radii. The
// horizontal pass is linear and uses TTentRow.
template <typename Sink> void BlurSums(const TBitmapReadView& src, int radius, Sink&& sink)
{
    const int width = src.Width(), height = src.Height();
    const size_t n = size_t(width);
    const std::vector<int> weights = CreateGaussianBlurRow(radius);

    // Per source row: whether any pixel carries the non-linear remainder.
    std::vector<uint8_t> fractional(size_t(height), 0);
    ParallelRows(height, width, [&](int firstRow, int lastRow) {
        for (int y = firstRow; y < lastRow; ++y) {
            const uint32_t* line = src.Row(y);
            uint32_t rest = 0;
            for (int x = 0; x < width; ++x) {
                const uint32_t a = line[x] >> 24;
                rest |= (a + (a >> 7)) & 15;
            }
            fractional[size_t(y)] = rest != 0;
        }
    });
    std::vector<int64_t> rowW(n);
    for (int x = 0; x < width; ++x) {
        int64_t sum = 0;
        for (int i = std::max(0, radius - x); i <= std::min(2 * radius, width - 1 - x + radius); ++i)
            sum += weights[size_t(i)];
        rowW[size_t(x)] = sum;
    }
    // A band starts by summing 4 r + 3 rows, so bands are kept four radii high, or at
    // least one band per thread at radii that large: a long start on every thread at
    // once ends sooner than the whole frame in a few bands.
    ParallelRows(
        height, width,
        [&](int firstRow, int lastRow) { BlurBand(src, radius, weights, fractional, rowW, firstRow, lastRow, sink); },
        std::min(4 * radius, std::max(1, height / ParallelRowsThreads())));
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

// Inlined into the band loops, where it runs for every pixel.
[[gnu::always_inline]] inline bool Average(const TBlurSums& s, uint32_t& argb)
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
