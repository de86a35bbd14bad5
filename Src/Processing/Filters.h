#pragma once

#include "Platform/GPBitmap.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace velto {

// A 5 x 5 correlation kernel. Matrix[dy + 2][dx + 2] weighs the neighbour at
// (x + dx, y + dy); the kernel is not mirrored.
struct TFilterRecord {
    std::array<std::array<int16_t, 5>, 5> Matrix{};
    int16_t Divide = 1;
    int16_t Offset = 0;
    friend bool operator==(const TFilterRecord&, const TFilterRecord&) = default;
};

enum TFilterType {
    ftDefault,
    ftEmbossColor,
    ftEmbossLight,
    ftEmboss,
    ftEmbossDark,
    ftBlur,
    ftBlurSoft,
    ftBlurMore,
    ftBlurMotion,
    ftSharpen,
    ftSharpenMore,
    ftSharpenLess,
    ftSharpenDirectional,
    ftFindEdgesVert,
    ftFindEdgesHoriz,
    ftEdgesEnhance,
    ftEdgesDetect,
    ftEdgesStrong,
    ftEdgesWeak,
    ftContour,
    ftAverage,
    ftGlow,
    ftWaggle,
    ftPattern,
    ftPaintDark,
    ftPaintBright,
    ftShakeLess,
    ftShake,
    ftPale,
    ftScene,
};

constexpr int FilterTypeCount = ftScene + 1;

// The built-in kernel of a type; any value outside the enumeration gives ftDefault's.
const TFilterRecord& BuiltInFilter(int filterType);

class TFilter {
public:
    // Size of a custom filter file: 27 big-endian signed 16-bit values.
    static constexpr int FileSize = 54;

    TFilter();

    void Reset();
    void SetFilterType(int filterType);

    // A file is accepted only when it holds exactly the 27 values; otherwise Data
    // stays as it was and the result is false.
    bool Load(const QString& fileName);
    bool Save(const QString& fileName) const;

    static QByteArray Encode(const TFilterRecord& record);
    static bool Decode(const QByteArray& bytes, TFilterRecord& record);

    TFilterRecord Data;
};

class TProcessFilter {
public:
    // Filters the whole bitmap in place, every pixel computed from a copy taken first.
    bool Process(TGPBitmap& bitmap, const TFilterRecord& filter, bool onAlpha) const;
    // As Process, blended into each pixel by MaskBlend with the red value of the mask
    // pixel at the same place as the amount. A mask smaller than the bitmap in either
    // direction is refused (false, bitmap unchanged).
    bool ProcessMasked(TGPBitmap& bitmap, const TGPBitmap& mask, const TFilterRecord& filter, bool onAlpha) const;
    // The filtered value of one pixel, read from the bitmap itself; 0 when (x, y) is
    // not inside it.
    uint32_t ProcessPixel(int x, int y, const TGPBitmap& bitmap, const TFilterRecord& filter, bool onAlpha) const;
    // ProcessPixel as a function of (x, y) with the kernel prepared once, for callers
    // that filter many single pixels of one bitmap. It reads the bitmap while it lives,
    // so the bitmap must outlive it unchanged. pixelCount, how many pixels the caller
    // expects to filter, lets the preparation build the kernel's lookup when it pays.
    std::function<uint32_t(int x, int y)> PixelFilter(const TGPBitmap& bitmap, const TFilterRecord& filter,
                                                      bool onAlpha, int64_t pixelCount = 0) const;
};

// Gives the model's sharpening the built-in kernels: slLess ftSharpenLess, slNormal
// ftSharpen, slMore ftSharpenMore, on the whole bitmap with the alpha channel left alone.
void InstallSharpenFilter();

} // namespace velto
