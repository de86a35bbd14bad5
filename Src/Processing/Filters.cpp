#include "Processing/Filters.h"

#include "Model/BlendModes.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace velto {

namespace {

using TMatrix = std::array<std::array<int16_t, 5>, 5>;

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
    Kernel({{{0, -4, -9, -4, 0}, {-4, -24, -1, -24, -4}, {-9, -1, 169, -1, -9}, {-4, -24, -1, -24, -4}, {0, -4, -9, -4, 0}}},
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
    // sumCount: how many sums the kernel will finish; the lookup is built only when
    // it costs less than the divisions it saves.
    TKernel(const TFilterRecord& record, int64_t sumCount)
    {
        FDivide = record.Divide == 0 ? 1 : record.Divide;
        FOffset = record.Offset;
        int absSum = 0;
        for (int dy = 0; dy < 5; ++dy)
            for (int dx = 0; dx < 5; ++dx)
                if (const int c = record.Matrix[dy][dx]) {
                    FTaps[FCount++] = {dy, dx, c};
                    absSum += std::abs(c);
                }
        FRange = absSum * 255;
        if (FRange <= MaxTableRange && 2 * int64_t(FRange) < sumCount) {
            FTable.resize(size_t(2 * FRange + 1));
            for (int sum = -FRange; sum <= FRange; ++sum)
                FTable[size_t(sum + FRange)] = uint8_t(Finish(sum));
        }
    }

    struct TTap {
        int Dy;
        int Dx;
        int Coeff;
    };

    // One output pixel; rows[dy] and cols[dx] already follow the border rule.
    uint32_t Apply(const uint32_t* const rows[5], const int cols[5], uint32_t centre, bool onAlpha) const
    {
        if (!onAlpha && (centre >> 24) == 0)
            return centre;
        int sa = 0, sr = 0, sg = 0, sb = 0, hiddenWeight = 0;
        for (int i = 0; i < FCount; ++i) {
            const TTap& tap = FTaps[i];
            const uint32_t p = rows[tap.Dy][cols[tap.Dx]];
            const int a = int(p >> 24);
            if (a != 0) {
                sa += tap.Coeff * a;
                sr += tap.Coeff * int((p >> 16) & 0xFF);
                sg += tap.Coeff * int((p >> 8) & 0xFF);
                sb += tap.Coeff * int(p & 0xFF);
            } else {
                hiddenWeight += tap.Coeff;
            }
        }
        // Transparent neighbours take part with the mean colour of the visible ones
        // among all 25, so they cannot pull the colour toward black.
        if (hiddenWeight != 0) {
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
            if (count == 0)
                count = 1;
            sr += hiddenWeight * (mr / count);
            sg += hiddenWeight * (mg / count);
            sb += hiddenWeight * (mb / count);
        }
        const uint32_t rgb = (Out(sr) << 16) | (Out(sg) << 8) | Out(sb);
        return (onAlpha ? Out(sa) : centre >> 24) << 24 | rgb;
    }

private:
    static constexpr int MaxTableRange = 1 << 18;

    int Finish(int sum) const { return std::clamp(RoundDiv(sum, FDivide) + FOffset, 0, 255); }
    uint32_t Out(int sum) const { return FTable.empty() ? uint32_t(Finish(sum)) : FTable[size_t(sum + FRange)]; }

    // Quotient rounded to nearest, halves to the even neighbour, exact in integers.
    static int RoundDiv(int n, int d)
    {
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
    const int n = centre + offset;
    return n < 0 || n >= size ? centre : n;
}

void GatherRows(const TBitmapData& data, int y, const uint32_t* rows[5])
{
    for (int i = 0; i < 5; ++i)
        rows[i] = data.Row(Neighbour(y, i - 2, data.Height));
}

void GatherCols(int width, int x, int cols[5])
{
    for (int i = 0; i < 5; ++i)
        cols[i] = Neighbour(x, i - 2, width);
}

} // namespace

const TFilterRecord& BuiltInFilter(int filterType)
{
    if (filterType < 0 || filterType >= FilterTypeCount)
        filterType = ftDefault;
    return BuiltIns[size_t(filterType)];
}

TFilter::TFilter()
    : Data(BuiltInFilter(ftDefault))
{
}

void TFilter::Reset()
{
    Data = BuiltInFilter(ftDefault);
}

void TFilter::SetFilterType(int filterType)
{
    Data = BuiltInFilter(filterType);
}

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
        return int16_t(uint16_t(uint8_t(bytes[2 * index])) << 8 | uint8_t(bytes[2 * index + 1]));
    };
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
    return Decode(file.read(FileSize + 1), Data);
}

bool TFilter::Save(const QString& fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Encode(Data);
    return file.write(bytes) == bytes.size() && file.commit();
}

bool TProcessFilter::Process(TGPBitmap& bitmap, const TFilterRecord& filter, bool onAlpha) const
{
    const TGPBitmap source = bitmap.Clone();
    TBitmapData src, dst;
    if (source.IsNull() || !source.LockBits(source.Bounds(), src) ||
        !bitmap.LockBits(bitmap.Bounds(), TImageLockMode::ilmWrite, dst))
        return false;
    const TKernel kernel(filter, int64_t(src.Width) * src.Height * 4);
    const uint32_t* rows[5];
    int cols[5];
    for (int y = 0; y < src.Height; ++y) {
        GatherRows(src, y, rows);
        uint32_t* out = dst.Row(y);
        for (int x = 0; x < src.Width; ++x) {
            GatherCols(src.Width, x, cols);
            out[x] = kernel.Apply(rows, cols, rows[2][x], onAlpha);
        }
    }
    bitmap.UnlockBits(dst);
    return true;
}

bool TProcessFilter::ProcessMasked(TGPBitmap& bitmap, const TGPBitmap& mask, const TFilterRecord& filter,
                                   bool onAlpha) const
{
    if (mask.GetWidth() < bitmap.GetWidth() || mask.GetHeight() < bitmap.GetHeight())
        return false;
    const TGPBitmap source = bitmap.Clone();
    TBitmapData src, dst, sel;
    if (source.IsNull() || !source.LockBits(source.Bounds(), src) || !mask.LockBits(mask.Bounds(), sel) ||
        !bitmap.LockBits(bitmap.Bounds(), TImageLockMode::ilmReadWrite, dst))
        return false;
    const TKernel kernel(filter, int64_t(src.Width) * src.Height * 4);
    const uint32_t* rows[5];
    int cols[5];
    for (int y = 0; y < src.Height; ++y) {
        GatherRows(src, y, rows);
        uint32_t* out = dst.Row(y);
        const uint32_t* amounts = sel.Row(y);
        for (int x = 0; x < src.Width; ++x) {
            const int amount = int((amounts[x] >> 16) & 0xFF);
            GatherCols(src.Width, x, cols);
            uint32_t filtered = kernel.Apply(rows, cols, rows[2][x], onAlpha);
            MaskBlend.Blend(reinterpret_cast<TRGBQuad*>(&out[x]), reinterpret_cast<TRGBQuad*>(&filtered), amount);
        }
    }
    bitmap.UnlockBits(dst);
    return true;
}

uint32_t TProcessFilter::ProcessPixel(int x, int y, const TGPBitmap& bitmap, const TFilterRecord& filter,
                                      bool onAlpha) const
{
    TBitmapData src;
    if (x < 0 || y < 0 || x >= bitmap.GetWidth() || y >= bitmap.GetHeight() || !bitmap.LockBits(bitmap.Bounds(), src))
        return 0;
    const uint32_t* rows[5];
    int cols[5];
    GatherRows(src, y, rows);
    GatherCols(src.Width, x, cols);
    return TKernel(filter, 0).Apply(rows, cols, rows[2][x], onAlpha);
}

} // namespace velto
