/*
 * Applies 5 x 5 kernels to ARGB bitmaps and converts kernel records to and from bytes.
 * TProcessFilter clones the bitmap, turns the record into a TKernel without its zero coefficients,
 * and lets FilterImage split the rows into bands that hand each result to a store callback. Inside
 * a band, interior columns are summed on packed words and border columns through TKernel::Apply;
 * both end in TKernel::Compose, so the two routes agree. PixelFilter uses Apply alone. The bands
 * share the kernel and the source, which they only read.
 */
#include "Processing/Filters.h"

#include "Model/BlendModes.h"
#include "Model/Sharpening.h"
#include "Platform/ParallelRows.h"
#include "Platform/SafeFile.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace velto {

namespace {

using TMatrix = std::array<std::array<int16_t, 5>, 5>;

// A flat opaque area keeps its colour when the coefficients add up to divide and offset is 0, as
// with nine ones over 9. When they add up to 0, a flat area gives the offset alone, such as 128.
constexpr TFilterRecord Kernel(TMatrix matrix, int16_t divide, int16_t offset)
{
    return TFilterRecord{matrix, divide, offset};
}

// The table is in the order of TFilterType.
const std::array<TFilterRecord, FilterTypeCount> BuiltIns = {{
    Kernel({{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}}, 1, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, -1, 0, 1, 0}, {0, -1, 1, 1, 0}, {0, -1, 0, 1, 0}, {0, 0, 0, 0, 0}}}, 1, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, -1, 0, 1, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}}, 1, 192),
    Kernel({{{0, 0, 0, 0, 0}, {0, -1, 0, 1, 0}, {0, -1, 0, 1, 0}, {0, -1, 0, 1, 0}, {0, 0, 0, 0, 0}}}, 1, 192),
    Kernel({{{0, 0, 0, 0, 0}, {0, -1, 0, 1, 0}, {0, -1, 0, 1, 0}, {0, -1, 0, 1, 0}, {0, 0, 0, 0, 0}}}, 1, 128),
    Kernel({{{0, 0, 0, 0, 0}, {0, 1, 2, 1, 0}, {0, 2, 2, 2, 0}, {0, 1, 2, 1, 0}, {0, 0, 0, 0, 0}}}, 14, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, 1, 3, 1, 0}, {0, 3, 16, 3, 0}, {0, 1, 3, 1, 0}, {0, 0, 0, 0, 0}}}, 32, 0),
    Kernel({{{0, 1, 2, 1, 0}, {1, 4, 6, 4, 1}, {2, 6, 8, 6, 2}, {1, 4, 6, 4, 1}, {0, 1, 2, 1, 0}}}, 64, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}}, 5, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, -1, -1, -1, 0}, {0, -1, 16, -1, 0}, {0, -1, -1, -1, 0}, {0, 0, 0, 0, 0}}}, 8, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, -1, -1, -1, 0}, {0, -1, 12, -1, 0}, {0, -1, -1, -1, 0}, {0, 0, 0, 0, 0}}}, 4, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, -1, -1, -1, 0}, {0, -1, 24, -1, 0}, {0, -1, -1, -1, 0}, {0, 0, 0, 0, 0}}}, 16, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, -3, -3, -3, 0}, {0, 0, 16, 0, 0}, {0, 1, 1, 1, 0}, {0, 0, 0, 0, 0}}}, 10, 0),
    Kernel({{{0, -1, 0, 1, 0}, {0, -1, 0, 1, 0}, {0, -1, 0, 1, 0}, {0, -1, 0, 1, 0}, {0, -1, 0, 1, 0}}}, 1, 0),
    Kernel({{{0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}}}, 1, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, -1, -2, -1, 0}, {0, -2, 16, -2, 0}, {0, -1, -2, -1, 0}, {0, 0, 0, 0, 0}}}, 4, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, 1, 1, 1, 0}, {0, 1, -2, 1, 0}, {0, -1, -1, -1, 0}, {0, 0, 0, 0, 0}}}, 1, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, 1, 3, 1, 0}, {0, 3, -16, 3, 0}, {0, 1, 3, 1, 0}, {0, 0, 0, 0, 0}}}, 1, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 1, -4, 1, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}}}, 1, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, -6, -2, -6, 0}, {0, -1, 32, -1, 0}, {0, -6, -2, -6, 0}, {0, 0, 0, 0, 0}}}, 1, 240),
    Kernel({{{0, 0, 0, 0, 0}, {0, 1, 1, 1, 0}, {0, 1, 1, 1, 0}, {0, 1, 1, 1, 0}, {0, 0, 0, 0, 0}}}, 9, 0),
    Kernel({{{1, 2, 2, 2, 1}, {2, 0, 0, 0, 2}, {2, 0, -20, 0, 2}, {2, 0, 0, 0, 2}, {1, 2, 2, 2, 1}}}, 8, 0),
    Kernel({{{0, 1, 0, 0, 0}, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}}}, 3, 0),
    Kernel({{{0, -4, -9, -4, 0},
             {-4, -24, -1, -24, -4},
             {-9, -1, 169, -1, -9},
             {-4, -24, -1, -24, -4},
             {0, -4, -9, -4, 0}}},
           1, 0),
    Kernel({{{1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}}}, 1, -190),
    Kernel({{{1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}}}, 1, -64),
    Kernel({{{0, 0, 0, 0, 0}, {0, 1, -1, 1, 0}, {0, -1, 1, -1, 0}, {0, 1, -1, 1, 0}, {0, 0, 0, 0, 0}}}, 1, 0),
    Kernel({{{1, 0, -1, 0, 1}, {0, 0, 0, 0, 0}, {-1, 0, 1, 0, -1}, {0, 0, 0, 0, 0}, {1, 0, -1, 0, 1}}}, 1, 0),
    Kernel({{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 2, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}}, 1, 128),
    Kernel({{{-2, -2, 2, 2, 2}, {-2, -1, 1, -1, 2}, {-2, 1, 4, 1, 2}, {-2, -1, 1, -1, -1}, {3, 3, -3, -3, 4}}}, 7, 0),
}};

// The non-zero coefficients of a kernel, with the division, the halves-to-even
// rounding, the offset and the clamp folded into one lookup when the range of the
// weighted sums is small enough (it is for every built-in kernel).
class TKernel {
public:
    // Dy and Dx are matrix indices from 0 to 4 with the centre at 2, not signed distances; code
    // that needs a distance subtracts 2.
    struct TTap {
        int Dy;
        int Dx;
        int Coeff;
    };

    // sumCount: how many sums the kernel will finish; the lookup is built only when
    // it costs less than the divisions it saves.
    TKernel(const TFilterRecord& record, int64_t sumCount)
    {
        // A divisor of 0 counts as 1, so a record read from a file cannot cause a division by
        // zero. Divisor and offset must be set before the table is filled, because Finish uses
        // both.
        FDivide = record.Divide == 0 ? 1 : record.Divide;
        FOffset = record.Offset;
        int absSum = 0;
        for (int dy = 0; dy < 5; ++dy)
            for (int dx = 0; dx < 5; ++dx)
                if (const int c = record.Matrix[size_t(dy)][size_t(dx)]) {
                    FTaps[FCount++] = {dy, dx, c};
                    absSum += std::abs(c);
                }
        // The bound assumes every byte is 255 and all signs work together, so it holds for
        // positive and negative sums alike. Even 25 coefficients of -32768 give 208896000, which
        // fits an int.
        FRange = absSum * 255;
        // Nine ones give a range of 2295 and a table of 4591 entries, built once more than 4590
        // sums are expected, which at four sums per pixel means 1148 pixels. The choice affects
        // speed only, since Out falls back to Finish when the table is empty.
        if (FRange <= MaxTableRange && 2 * int64_t(FRange) < sumCount) {
            FTable.resize(size_t(2 * FRange + 1));
            // Sums can be negative, so entry 0 stands for -FRange and a sum of 0 sits at index
            // FRange.
            for (int sum = -FRange; sum <= FRange; ++sum)
                FTable[size_t(sum + FRange)] = uint8_t(Finish(sum));
        }
    }

    int TapCount() const { return FCount; }
    // The largest magnitude a weighted sum of bytes can reach.
    int Range() const { return FRange; }
    const TTap& Tap(int i) const { return FTaps[i]; }

    // One output pixel; rows[dy] and cols[dx] already follow the border rule.
    uint32_t Apply(const uint32_t* const rows[5], const int cols[5], uint32_t centre, bool onAlpha) const
    {
        // Without onAlpha a fully transparent pixel stays exactly as it is, including the colour
        // bytes hidden under its zero alpha.
        if (!onAlpha && (centre >> 24) == 0)
            return centre;
        int sa = 0, sr = 0, sg = 0, sb = 0, hiddenWeight = 0;
        for (int i = 0; i < FCount; ++i) {
            const TTap& tap = FTaps[i];
            const uint32_t p = rows[tap.Dy][cols[tap.Dx]];
            const int a = int(p >> 24);
            sa += tap.Coeff * a;
            // Colour bytes under zero alpha are kept out of the sums. Only their coefficient is
            // remembered, and AddHiddenColour later multiplies it by a substitute colour.
            if (a != 0) {
                sr += tap.Coeff * int((p >> 16) & 0xFF);
                sg += tap.Coeff * int((p >> 8) & 0xFF);
                sb += tap.Coeff * int(p & 0xFF);
            } else {
                hiddenWeight += tap.Coeff;
            }
        }
        return Compose(sa, sr, sg, sb, hiddenWeight, rows, cols, centre, onAlpha);
    }

    // The result from the weighted sums of the visible colours; hiddenWeight is the sum
    // of the coefficients that fell on transparent neighbours.
    // Inlined into the band loop, where it runs for every pixel.
    [[gnu::always_inline]] uint32_t Compose(int sa, int sr, int sg, int sb, int hiddenWeight,
                                            const uint32_t* const rows[5], const int cols[5], uint32_t centre,
                                            bool onAlpha) const
    {
        // When the hidden coefficients cancel to 0, the substitute colour would add nothing, so
        // the walk over all 25 neighbours is skipped. The sums are parameters by value, so
        // adjusting them here does not reach the caller.
        if (hiddenWeight != 0)
            AddHiddenColour(hiddenWeight, rows, cols, sr, sg, sb);
        const uint32_t rgb = (Out(sr) << 16) | (Out(sg) << 8) | Out(sb);
        // With onAlpha the alpha goes through the same divisor, offset and clamp as the colours;
        // otherwise the centre's alpha is carried over unchanged.
        return (onAlpha ? Out(sa) : centre >> 24) << 24 | rgb;
    }

private:
    // Transparent neighbours take part with the mean colour of the visible ones among
    // all 25, so they cannot pull the colour toward black.
    static void AddHiddenColour(int hiddenWeight, const uint32_t* const rows[5], const int cols[5], int& sr, int& sg,
                                int& sb)
    {
        // The mean counts neighbours whose coefficient is 0 as well, and at a border the
        // redirected positions count their pixel repeatedly.
        int count = 0, mr = 0, mg = 0, mb = 0;
        for (int dy = 0; dy < 5; ++dy)
            for (int dx = 0; dx < 5; ++dx) {
                const uint32_t p = rows[dy][cols[dx]];
                if ((p >> 24) != 0) {
                    ++count;
                    mr += int((p >> 16) & 0xFF);
                    mg += int((p >> 8) & 0xFF);
                    mb += int(p & 0xFF);
                }
            }
        // With no visible neighbour the colour totals are 0, so dividing by 1 gives a mean of 0
        // and leaves the sums unchanged.
        if (count == 0)
            count = 1;
        // The mean is at most 255 per channel, so the completed sum still lies within FRange and
        // remains a valid table index.
        sr += hiddenWeight * (mr / count);
        sg += hiddenWeight * (mg / count);
        sb += hiddenWeight * (mb / count);
    }

    // Limits the table to 524289 bytes; kernels whose absolute coefficients add up to more than
    // 1028 always divide.
    static constexpr int MaxTableRange = 1 << 18;

    // The offset is added after the rounding and before the clamp, so a negative quotient can be
    // lifted back into 0 to 255: -50 with offset 128 gives 78.
    int Finish(int sum) const { return std::clamp(RoundDiv(sum, FDivide) + FOffset, 0, 255); }
    uint32_t Out(int sum) const { return FTable.empty() ? uint32_t(Finish(sum)) : FTable[size_t(sum + FRange)]; }

    // Quotient rounded to nearest, halves to the even neighbour, exact in integers.
    static int RoundDiv(int n, int d)
    {
        // Integer division truncates toward zero, so q is moved one step away from zero when the
        // remainder exceeds half the divisor, or equals half and q is odd. 5 / 2 stays 2, while -7
        // / 2 goes from -3 to -4. The direction comes from the operands because q may be 0 and
        // carry no sign, as in -3 / 4, which becomes -1.
        int q = n / d;
        const int r = n % d;
        const int twice = 2 * std::abs(r), absD = std::abs(d);
        if (twice > absD || (twice == absD && (q & 1) != 0))
            q += (n < 0) != (d < 0) ? -1 : 1;
        return q;
    }

    TTap FTaps[25]{};
    int FCount = 0;
    int FDivide = 1;
    int FOffset = 0;
    int FRange = 0;
    std::vector<uint8_t> FTable;
};

// A neighbour beyond the border is replaced by the centre's own row or column, not
// by the nearest edge pixel.
inline int Neighbour(int centre, int offset, int size)
{
    // Column 1 with offset -2 would reach -1 and therefore reads column 1 again, not column 0. The
    // result is valid for any size as long as centre itself is inside.
    const int n = centre + offset;
    return n < 0 || n >= size ? centre : n;
}

// Entry 2 is the row y itself, since offset 0 is never redirected; callers take the centre pixel
// from it.
void GatherRows(const TBitmapReadView& data, int y, const uint32_t* rows[5])
{
    for (int i = 0; i < 5; ++i)
        rows[i] = data.Row(Neighbour(y, i - 2, data.Height()));
}

void GatherCols(int width, int x, int cols[5])
{
    for (int i = 0; i < 5; ++i)
        cols[i] = Neighbour(x, i - 2, width);
}

// The weighted sums of the interior are taken on packed pixels: the visible colour
// (0 where transparent) as three signed 21-bit lanes of one 64-bit word, alpha and a
// transparency flag as two 32-bit lanes of another. One multiply-add then serves three
// channels. Lanes may borrow from each other while summing; the exact sums are
// recovered afterwards because each lies within its lane's range (kernels whose sums
// could leave it go pixel by pixel).
constexpr int LaneBits = 21;
// This is 1048575, the largest positive value of a signed 21-bit lane. It admits kernels whose
// absolute coefficients add up to 4112 at most, as 4112 x 255 is 1048560.
constexpr int MaxPackedRange = (1 << (LaneBits - 1)) - 1;

// Reads the low bits of value as a two's complement number and ignores everything above them. For
// 21 bits, 0x1FFFFF becomes 0x0FFFFF after the flip of the sign bit, and subtracting 0x100000
// gives -1.
inline int64_t SignExtend(uint64_t value, int bits)
{
    const uint64_t sign = uint64_t(1) << (bits - 1);
    value &= (uint64_t(1) << bits) - 1;
    return int64_t(value ^ sign) - int64_t(sign);
}

// One source row in packed form, kept between output rows. Source is the number of the row held;
// -1 matches no row, so the first use always loads.
struct TPackedRow {
    int Source = -1;
    std::vector<uint64_t> Colour;
    std::vector<uint64_t> Alpha;

    void Load(const uint32_t* line, int width, int source)
    {
        Colour.resize(size_t(width));
        Alpha.resize(size_t(width));
        for (size_t x = 0; x < size_t(width); ++x) {
            const uint32_t p = line[x];
            const bool visible = (p >> 24) != 0;
            // Red takes the lowest lane, green the next and blue the highest; FilterBand unpacks
            // them in this order.
            Colour[x] = visible ? uint64_t((p >> 16) & 0xFF) | uint64_t((p >> 8) & 0xFF) << LaneBits |
                                      uint64_t(p & 0xFF) << (2 * LaneBits)
                                : 0;
            // The flag in the upper half is 1 for a transparent pixel, so the multiply-add that
            // sums alpha also adds up the hidden coefficients.
            Alpha[x] = uint64_t(p >> 24) | uint64_t(visible ? 0 : 1) << 32;
        }
        Source = source;
    }
};

// The rows [firstRow, lastRow) of FilterImage.
template <typename Store>
void FilterBand(const TBitmapReadView& src, const TKernel& kernel, bool onAlpha, const uint64_t* coeff, int firstRow,
                int lastRow, Store& store)
{
    const int width = src.Width(), height = src.Height();
    const bool packed = kernel.Range() <= MaxPackedRange;
    // The packed route covers columns 2 to width - 3, where no neighbour is redirected. With a
    // width of 4 or less, or a range too large for the lanes, first equals last and every filtered
    // pixel goes through Apply.
    const int first = packed ? std::min(2, width) : width, last = packed ? std::max(first, width - 2) : width;
    const int taps = kernel.TapCount();
    const uint64_t* tapColour[25];
    const uint64_t* tapAlpha[25];
    TPackedRow planes[5];
    const uint32_t* rows[5];
    int cols[5];
    for (int y = firstRow; y < lastRow; ++y) {
        GatherRows(src, y, rows);
        if (last > first) {
            const TPackedRow* byDy[5];
            for (int i = 0; i < 5; ++i) {
                const int source = Neighbour(y, i - 2, height);
                // The rows needed lie within y - 2 to y + 2, so their remainders by 5 differ and
                // none overwrites another still in use. Going down one row usually replaces a
                // single plane; a redirected row is y itself and shares its plane.
                TPackedRow& plane = planes[source % 5];
                if (plane.Source != source)
                    plane.Load(src.Row(source), width, source);
                byDy[i] = &plane;
            }
            for (int t = 0; t < taps; ++t) {
                const TKernel::TTap& tap = kernel.Tap(t);
                // Shifting the start by Dx - 2 lets the inner loop use the output column x as
                // index for every tap. The pointers are renewed per row because the planes change
                // places.
                tapColour[t] = byDy[tap.Dy]->Colour.data() + (tap.Dx - 2);
                tapAlpha[t] = byDy[tap.Dy]->Alpha.data() + (tap.Dx - 2);
            }
        }
        for (int x = 0; x < width; ++x) {
            const uint32_t centre = rows[2][x];
            if (!onAlpha && (centre >> 24) == 0) {
                store(x, y, centre);
                continue;
            }
            // The packed route needs these columns too, because Compose passes them to
            // AddHiddenColour when hidden weight remains.
            GatherCols(width, x, cols);
            if (x < first || x >= last) {
                store(x, y, kernel.Apply(rows, cols, centre, onAlpha));
                continue;
            }
            // Unsigned words wrap modulo 2^64, which makes adding a negative coefficient's product
            // a subtraction across all lanes.
            uint64_t colour = 0, alpha = 0;
            for (int t = 0; t < taps; ++t) {
                colour += coeff[t] * tapColour[t][x];
                alpha += coeff[t] * tapAlpha[t][x];
            }
            // A negative lane has borrowed from the one above, so its signed value is subtracted
            // before the shift to give the borrow back. With red -3 and green 5 the word is 5 x
            // 2^21 - 3: the low lane reads -3, removing it leaves 5 x 2^21, and the shift yields
            // 5. Skipping the subtraction would make green 4.
            const int64_t sr = SignExtend(colour, LaneBits);
            colour = uint64_t(int64_t(colour) - sr) >> LaneBits;
            const int64_t sg = SignExtend(colour, LaneBits);
            colour = uint64_t(int64_t(colour) - sg) >> LaneBits;
            const int64_t sb = SignExtend(colour, LaneBits);
            const int64_t sa = SignExtend(alpha, 32);
            // The shift is done on a signed value so that a negative hidden weight keeps its sign.
            const int64_t hidden = int64_t(alpha - uint64_t(sa)) >> 32;
            store(x, y, kernel.Compose(int(sa), int(sr), int(sg), int(sb), int(hidden), rows, cols, centre, onAlpha));
        }
    }
}

// Filters every pixel of src and hands each result to store(x, y, argb), in row bands
// on all the cores. The two columns at either border, where neighbours are
// redirected, go pixel by pixel.
template <typename Store>
void FilterImage(const TBitmapReadView& src, const TKernel& kernel, bool onAlpha, Store&& store)
{
    const int width = src.Width(), height = src.Height();
    const int taps = kernel.TapCount();
    uint64_t coeff[25];
    // The step through int64_t extends the sign to all 64 bits; -1 becomes a word of ones, which
    // the wrapping multiply in FilterBand relies on.
    for (int t = 0; t < taps; ++t)
        coeff[t] = uint64_t(int64_t(kernel.Tap(t).Coeff));
    ParallelRows(height, width,
                 [&](int firstRow, int lastRow) { FilterBand(src, kernel, onAlpha, coeff, firstRow, lastRow, store); });
}

} // namespace

// An index outside the table gives the default filter, so callers may pass an unchecked number.
// The reference points into the constant table and stays valid; TFilter copies from it.
const TFilterRecord& BuiltInFilter(int filterType)
{
    if (filterType < 0 || filterType >= FilterTypeCount)
        filterType = ftDefault;
    return BuiltIns[size_t(filterType)];
}

TFilter::TFilter() : Data(BuiltInFilter(ftDefault)) {}

void TFilter::Reset()
{
    Data = BuiltInFilter(ftDefault);
}

void TFilter::SetFilterType(int filterType)
{
    Data = BuiltInFilter(filterType);
}

// Writes the 25 coefficients row by row, then divisor and offset, each as two bytes with the high
// one first: 54 bytes in all. A value of -2 becomes FF FE.
QByteArray TFilter::Encode(const TFilterRecord& record)
{
    QByteArray bytes;
    bytes.reserve(FileSize);
    auto put = [&bytes](int16_t value) {
        bytes.append(char(uint16_t(value) >> 8));
        bytes.append(char(uint16_t(value) & 0xFF));
    };
    for (const auto& row : record.Matrix)
        for (int16_t c : row)
            put(c);
    put(record.Divide);
    put(record.Offset);
    return bytes;
}

bool TFilter::Decode(const QByteArray& bytes, TFilterRecord& record)
{
    if (bytes.size() != FileSize)
        return false;
    auto get = [&bytes](int index) {
        // The bytes pass through uint8_t first, since a signed char of 0x80 or more would
        // otherwise spread its sign into the high byte.
        return int16_t(uint16_t(uint8_t(bytes[2 * index])) << 8 | uint8_t(bytes[2 * index + 1]));
    };
    // Index 7 lands in row 1, column 2. A divisor of 0 is kept as read; TKernel handles it when
    // the filter is applied.
    TFilterRecord decoded;
    for (int i = 0; i < 25; ++i)
        decoded.Matrix[size_t(i / 5)][size_t(i % 5)] = get(i);
    decoded.Divide = get(25);
    decoded.Offset = get(26);
    record = decoded;
    return true;
}

bool TFilter::Load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() != FileSize)
        return false;
    // Asking for one byte more than expected lets Decode reject a file that has grown since its
    // size was checked. Data changes only when decoding succeeds.
    return Decode(file.read(FileSize + 1), Data);
}

bool TFilter::Save(const QString& fileName) const
{
    // QSaveFile writes to a temporary file, so a return before the commit leaves an existing
    // target as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Encode(Data);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

bool TProcessFilter::Process(TGPBitmap& bitmap, const TFilterRecord& filter, bool onAlpha) const
{
    // Results go into bitmap while neighbours are still being read, so the input comes from a
    // clone; otherwise later pixels would see filtered neighbours.
    const TGPBitmap source = bitmap.Clone();
    const TBitmapReadView src = source.ReadView();
    if (!src)
        return false;
    const TBitmapWriteView dst = bitmap.WriteView();
    if (!dst)
        return false;
    // The factor 4 stands for one sum each for red, green, blue and alpha, the most a pixel can
    // need.
    FilterImage(src, TKernel(filter, int64_t(src.Width()) * src.Height() * 4), onAlpha,
                [&](int x, int y, uint32_t argb) { dst.Row(y)[x] = argb; });
    return true;
}

bool TProcessFilter::ProcessMasked(TGPBitmap& bitmap, const TGPBitmap& mask, const TFilterRecord& filter,
                                   bool onAlpha) const
{
    // The mask is laid over the bitmap from the top left corner and may be larger, but a smaller
    // one would be read past its end.
    if (mask.GetWidth() < bitmap.GetWidth() || mask.GetHeight() < bitmap.GetHeight())
        return false;
    const TGPBitmap source = bitmap.Clone();
    const TBitmapReadView src = source.ReadView();
    const TBitmapReadView sel = mask.ReadView();
    if (!src || !sel)
        return false;
    const TBitmapWriteView dst = bitmap.WriteView();
    if (!dst)
        return false;
    FilterImage(src, TKernel(filter, int64_t(src.Width()) * src.Height() * 4), onAlpha,
                [&](int x, int y, uint32_t argb) {
                    // Each pixel is stored once, so the destination still holds its unfiltered
                    // colour when it is blended with the result. The red byte of the mask sets the
                    // weight, from 0 to 255.
                    MaskBlend.Blend(reinterpret_cast<TRGBQuad*>(&dst.Row(y)[x]), reinterpret_cast<TRGBQuad*>(&argb),
                                    int((sel.Row(y)[x] >> 16) & 0xFF));
                });
    return true;
}

uint32_t TProcessFilter::ProcessPixel(int x, int y, const TGPBitmap& bitmap, const TFilterRecord& filter,
                                      bool onAlpha) const
{
    // Prepares a kernel for this single call; code that samples many points saves that work by
    // keeping the function PixelFilter returns.
    return PixelFilter(bitmap, filter, onAlpha)(x, y);
}

std::function<uint32_t(int x, int y)> TProcessFilter::PixelFilter(const TGPBitmap& bitmap, const TFilterRecord& filter,
                                                                  bool onAlpha, int64_t pixelCount) const
{
    struct TPrepared {
        TKernel Kernel;
        TBitmapReadView Source;
    };
    // Copies of the returned function share one kernel and its possible table through the pointer.
    // The kernel holds its own values, so filter need not outlive this call; pixelCount only
    // steers whether the table is built.
    const auto prepared =
        std::make_shared<const TPrepared>(TPrepared{TKernel(filter, pixelCount * 4), bitmap.ReadView()});
    return [prepared, onAlpha](int x, int y) -> uint32_t {
        const TBitmapReadView& src = prepared->Source;
        // Points outside the bitmap, or a view that could not be obtained, give 0, which is fully
        // transparent.
        if (!src || x < 0 || y < 0 || x >= src.Width() || y >= src.Height())
            return 0;
        const uint32_t* rows[5];
        int cols[5];
        GatherRows(src, y, rows);
        GatherCols(src.Width(), x, cols);
        return prepared->Kernel.Apply(rows, cols, rows[2][x], onAlpha);
    };
}

namespace {

void SharpenWithKernels(TGPBitmap& bitmap, TSharpenLevel level)
{
    // Any level other than slLess and slMore uses the middle kernel. Passing false for onAlpha
    // below keeps the alpha of every pixel.
    const int type = level == slLess ? ftSharpenLess : level == slMore ? ftSharpenMore : ftSharpen;
    TProcessFilter().Process(bitmap, BuiltInFilter(type), false);
}

} // namespace

void InstallSharpenFilter()
{
    // SharpenWithKernels is local to this file, so handing over its pointer is what makes it
    // callable from elsewhere.
    SetSharpenFilter(SharpenWithKernels);
}

} // namespace velto
