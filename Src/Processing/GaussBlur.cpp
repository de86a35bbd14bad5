#include "Processing/GaussBlur.h"

#include "Model/BlendModes.h"
#include "Services/Core/Settings.h"

#include <algorithm>
#include <cstdint>

namespace velto {

namespace {

bool Blurrable(const TGPBitmap& bitmap, int radius)
{
    return radius >= 1 && radius <= MaxBlurRadius && bitmap.GetWidth() > 1 && bitmap.GetHeight() > 1;
}

// Sums of one output pixel, as the design defines them: W of the plain weights, AW
// of the weights times a256, AA of the weights times alpha, and the colour sums of
// wx * (channel * u) with u = (wy * a256) >> 8.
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
        : FWidth(width),
          FRadius(radius),
          FP1(size_t(width + 2 * radius + 1)),
          FP2(size_t(width + 2 * radius + 2))
    {
    }

    // values: width entries; out: width tent sums (weights r + 1 - |k|).
    void Run(const uint32_t* values, int64_t* out)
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

// Runs the blur sums over the source and hands each pixel's sums to sink(x, y, sums).
// The vertical pass weighs each row exactly as the design does (the shift in u makes
// it non-linear in the row weight); the horizontal pass is linear and uses the tent
// sums above.
template <typename Sink>
void BlurSums(const TBitmapData& src, int radius, Sink&& sink)
{
    const int width = src.Width, height = src.Height;
    const std::vector<int> weights = CreateGaussianBlurRow(radius);

    // Column sums of the current output row; with weights up to 16 (r + 1) they fit
    // 32 bits for every radius up to MaxBlurRadius.
    const size_t n = size_t(width);
    std::vector<uint32_t> colAW(n), colAA(n), colR(n), colG(n), colB(n);
    std::vector<int64_t> tAW(n), tAA(n), tR(n), tG(n), tB(n);
    std::vector<int64_t> rowW(n);
    TTentRow tent(width, radius);

    for (int x = 0; x < width; ++x) {
        int64_t sum = 0;
        for (int i = std::max(0, radius - x); i <= std::min(2 * radius, width - 1 - x + radius); ++i)
            sum += weights[size_t(i)];
        rowW[size_t(x)] = sum;
    }

    for (int y = 0; y < height; ++y) {
        std::fill(colAW.begin(), colAW.end(), 0u);
        std::fill(colAA.begin(), colAA.end(), 0u);
        std::fill(colR.begin(), colR.end(), 0u);
        std::fill(colG.begin(), colG.end(), 0u);
        std::fill(colB.begin(), colB.end(), 0u);
        int64_t colW = 0;
        const int first = std::max(0, y - radius), last = std::min(height - 1, y + radius);
        for (int row = first; row <= last; ++row) {
            const uint32_t wy = uint32_t(weights[size_t(row - y + radius)]);
            colW += wy;
            const uint32_t* line = src.Row(row);
            uint32_t* aw = colAW.data();
            uint32_t* aa = colAA.data();
            uint32_t* cr = colR.data();
            uint32_t* cg = colG.data();
            uint32_t* cb = colB.data();
            for (int x = 0; x < width; ++x) {
                const uint32_t p = line[x];
                const uint32_t a = p >> 24;
                const uint32_t a256 = a + (a >> 7);
                const uint32_t u = (wy * a256) >> 8;
                aw[x] += wy * a256;
                aa[x] += wy * a;
                cr[x] += ((p >> 16) & 0xFF) * u;
                cg[x] += ((p >> 8) & 0xFF) * u;
                cb[x] += (p & 0xFF) * u;
            }
        }
        // The horizontal weights are 16 times the tent's.
        tent.Run(colAW.data(), tAW.data());
        tent.Run(colAA.data(), tAA.data());
        tent.Run(colR.data(), tR.data());
        tent.Run(colG.data(), tG.data());
        tent.Run(colB.data(), tB.data());
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(x);
            sink(x, y, TBlurSums{colW * rowW[i], 16 * tAW[i], 16 * tAA[i], 16 * tR[i], 16 * tG[i], 16 * tB[i]});
        }
    }
}

// The averaged colour of a pixel's sums; false when the window carries no alpha.
bool Average(const TBlurSums& s, uint32_t& argb)
{
    const int64_t f = s.AW >> 8;
    if (s.W == 0 || f == 0)
        return false;
    auto channel = [f](int64_t sum) { return uint32_t(std::min<int64_t>(sum / f, 255)); };
    const uint32_t alpha = uint32_t(std::min<int64_t>(s.AA / s.W, 255));
    argb = alpha << 24 | channel(s.R) << 16 | channel(s.G) << 8 | channel(s.B);
    return true;
}

bool GlobalFilterOnAlpha()
{
    return Setting == nullptr || Setting->FilterOnAlpha;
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
    TBitmapData src, dst;
    if (source.IsNull() || !source.LockBits(source.Bounds(), src) ||
        !bitmap.LockBits(bitmap.Bounds(), TImageLockMode::ilmWrite, dst))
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
    bitmap.UnlockBits(dst);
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
    TBitmapData src, dst, sel;
    if (source.IsNull() || !source.LockBits(source.Bounds(), src) || !mask.LockBits(mask.Bounds(), sel) ||
        !bitmap.LockBits(bitmap.Bounds(), TImageLockMode::ilmReadWrite, dst))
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
    bitmap.UnlockBits(dst);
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
    TBitmapData src, dst;
    if (source.IsNull() || !source.LockBits(source.Bounds(), src) ||
        !bitmap.LockBits(bitmap.Bounds(), TImageLockMode::ilmWrite, dst))
        return false;
    BlurSums(src, radius, [&](int x, int y, const TBlurSums& sums) {
        uint32_t average = 0;
        dst.Row(y)[x] = Average(sums, average) ? average : 0;
    });
    bitmap.UnlockBits(dst);
    return true;
}

} // namespace velto
