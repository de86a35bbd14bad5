#include "Model/BlendModes.h"

#include "Model/Convert.h"
#include "Platform/VectorClones.h"
#include "Services/Core/Language.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace velto {

const TBlendNormal NormalBlend;
const TBlendMask MaskBlend;

namespace {

// Rounded division by 255 in integers.
inline int Rnd255(int x)
{
    const int t = x + 128;
    return (t + (t >> 8)) >> 8;
}

// Exact quotient n / a for 0 <= n <= 255 * 255 and 1 <= a <= 255 without a divide:
// with m = ceil(2^32 / a) the error m * a - 2^32 is below a, so n * m / 2^32 stays
// under the next integer as long as n * 254 < 2^32, which holds with a wide margin.
constexpr std::array<uint64_t, 256> MakeReciprocals()
{
    std::array<uint64_t, 256> table{};
    for (uint64_t a = 1; a < 256; ++a)
        table[a] = ((uint64_t(1) << 32) + a - 1) / a;
    return table;
}
constexpr std::array<uint64_t, 256> Reciprocals = MakeReciprocals();

inline uint8_t DivideByAlpha(int n, int a)
{
    return uint8_t((uint64_t(n) * Reciprocals[a]) >> 32);
}

struct TFrame {
    int Dw = 0;   // the part of the destination that shows through
    int So = 0;   // source over transparent destination
    int Both = 0; // where both are present
    int Ar = 0;   // result alpha
};

// Steps shared by Normal and every blend mode; false when the result is transparent black.
inline bool MakeFrame(const TRGBQuad* dst, const TRGBQuad* src, int opacity, TFrame& f)
{
    const int sa = src->Alpha * opacity / 100;
    const int da = dst->Alpha;
    f.Dw = Rnd255(da * (255 - sa));
    f.Ar = f.Dw + sa;
    if (f.Ar == 0)
        return false;
    f.Both = Rnd255(da * sa);
    f.So = sa - f.Both;
    return true;
}

inline uint8_t Mix(const TFrame& f, int d, int s, int b)
{
    return DivideByAlpha(d * f.Dw + s * f.So + b * f.Both, f.Ar);
}

// Runs the common frame with a per-channel blend value B(d, s). When the destination
// is transparent the blend value has no weight and is not computed.
template <class Value>
inline void ComposeChannels(TRGBQuad* dst, const TRGBQuad* src, int opacity, bool writeAlpha, Value value)
{
    TFrame f;
    if (!MakeFrame(dst, src, opacity, f)) {
        *dst = TRGBQuad();
        return;
    }
    if (f.Both == 0) {
        dst->Blue = Mix(f, dst->Blue, src->Blue, 0);
        dst->Green = Mix(f, dst->Green, src->Green, 0);
        dst->Red = Mix(f, dst->Red, src->Red, 0);
    } else {
        dst->Blue = Mix(f, dst->Blue, src->Blue, value(dst->Blue, src->Blue));
        dst->Green = Mix(f, dst->Green, src->Green, value(dst->Green, src->Green));
        dst->Red = Mix(f, dst->Red, src->Red, value(dst->Red, src->Red));
    }
    if (writeAlpha)
        dst->Alpha = uint8_t(f.Ar);
}

template <class Value> inline void Compose(TRGBQuad* dst, const TRGBQuad* src, int opacity, Value value)
{
    ComposeChannels(dst, src, opacity, true, value);
}

// A row blended as one loop over whole pixel words without a branch, which the
// compiler runs in vector lanes; value(x, shift, d, s) is the blend value of the
// channel at bit shift of pixel x. The quotient by the result alpha starts from a
// single-precision reciprocal, whose estimate lies within one of it, and is then
// corrected exactly: every pixel is what the pixel rule gives, on any vector width.
template <class Value>
VELTO_VECTOR_CLONES void ComposeRow(TRGBQuad* dst, const TRGBQuad* src, int count, int opacity, Value value)
{
    for (int x = 0; x < count; ++x) {
        uint32_t d = 0, s = 0;
        std::memcpy(&d, dst + x, 4);
        std::memcpy(&s, src + x, 4);
        const int sa = int(s >> 24) * opacity / 100;
        const int da = int(d >> 24);
        const int dw = Rnd255(da * (255 - sa));
        const int ar = dw + sa;
        const int both = Rnd255(da * sa);
        const int so = sa - both;
        // A transparent result has no weights, so every numerator is 0 and so is the pixel.
        const int divisor = std::max(ar, 1);
        const float reciprocal = 1.0f / float(divisor);
        const auto channel = [&](int shift) {
            const int dc = int(d >> shift) & 0xFF, sc = int(s >> shift) & 0xFF;
            const int n = dc * dw + sc * so + value(x, shift, dc, sc) * both;
            int q = int(float(n) * reciprocal);
            q -= int(q * divisor > n);
            q += int((q + 1) * divisor <= n);
            return uint32_t(q) << shift;
        };
        const uint32_t out = uint32_t(ar) << 24 | channel(16) | channel(8) | channel(0);
        std::memcpy(static_cast<void*>(dst + x), &out, 4);
    }
}

// The blend values of the per-channel modes.
constexpr auto MultiplyValue = [](int d, int s) { return Rnd255(s * d); };
constexpr auto AdditiveValue = [](int d, int s) { return std::min(255, d + s); };
constexpr auto OverlayValue = [](int d, int s) {
    return d < 128 ? Rnd255(2 * s * d) : 255 - Rnd255(2 * (255 - s) * (255 - d));
};
constexpr auto DifferenceValue = [](int d, int s) { return std::abs(s - d); };
constexpr auto NegationValue = [](int d, int s) { return 255 - std::abs(255 - d - s); };
constexpr auto LightenValue = [](int d, int s) { return std::max(d, s); };
constexpr auto DarkenValue = [](int d, int s) { return std::min(d, s); };
constexpr auto ScreenValue = [](int d, int s) { return d + s - Rnd255(s * d); };
constexpr auto ExclusionValue = [](int d, int s) { return d + s - Rnd255(2 * s * d); };
constexpr auto SoftLightValue = [](int d, int s) {
    const int m = (d * s) / 255;
    const int sc = 255 - ((255 - d) * (255 - s)) / 255;
    return m + ((sc - m) * d) / 255;
};
constexpr auto HardLightValue = [](int d, int s) {
    return s < 128 ? (s * d) >> 7 : 255 - (((255 - d) * (255 - s)) >> 7);
};
constexpr auto PinLightValue = [](int d, int s) { return s <= 128 ? std::min(d, 2 * s) : std::max(d, 2 * (s - 128)); };
constexpr auto SubtractiveValue = [](int d, int s) { return d + s >= 255 ? d + s - 255 : 0; };

// The component modes build the blend value from the whole colour through HSB.
enum class THsbPart { Hue, Saturation, Color, Brightness };

// The blend colour of a component mode as a pixel word (red, green, blue): each HSB
// component converted from the colour it is kept of, the source for the components the
// mode takes, the destination for the others.
template <THsbPart Part> uint32_t HsbValue(const TRGBQuad* dst, const TRGBQuad* src)
{
    const TRGBQuad& hue = Part == THsbPart::Hue || Part == THsbPart::Color ? *src : *dst;
    const TRGBQuad& saturation = Part == THsbPart::Saturation || Part == THsbPart::Color ? *src : *dst;
    const TRGBQuad& brightness = Part == THsbPart::Brightness ? *src : *dst;
    int r = 0, g = 0, b = 0;
    TConvertColor::HSBToRGB(TConvertColor::HueOf(hue.Red, hue.Green, hue.Blue),
                            TConvertColor::SaturationOf(saturation.Red, saturation.Green, saturation.Blue),
                            TConvertColor::BrightnessOf(brightness.Red, brightness.Green, brightness.Blue), r, g, b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

template <THsbPart Part> void ComposeHsb(TRGBQuad* dst, const TRGBQuad* src, int opacity)
{
    TFrame f;
    if (!MakeFrame(dst, src, opacity, f)) {
        *dst = TRGBQuad();
        return;
    }
    const uint32_t value = f.Both != 0 ? HsbValue<Part>(dst, src) : 0;
    dst->Blue = Mix(f, dst->Blue, src->Blue, int(value & 0xFF));
    dst->Green = Mix(f, dst->Green, src->Green, int((value >> 8) & 0xFF));
    dst->Red = Mix(f, dst->Red, src->Red, int(value >> 16));
    dst->Alpha = uint8_t(f.Ar);
}

// A row of a component mode: the blend colours of a stretch of pixels first, one by
// one through HSB, then the stretch through ComposeRow. A source row that shares
// memory with the destination row goes pixel by pixel, each reading what the pixels
// before it wrote.
template <THsbPart Part> void ComposeHsbRow(TRGBQuad* dst, const TRGBQuad* src, int count, int opacity)
{
    const auto at = [](const TRGBQuad* p) { return reinterpret_cast<uintptr_t>(p); };
    if (at(dst) < at(src + count) && at(src) < at(dst + count)) {
        for (int x = 0; x < count; ++x)
            ComposeHsb<Part>(dst + x, src + x, opacity);
        return;
    }
    constexpr int Stretch = 256;
    uint32_t values[Stretch];
    for (int x0 = 0; x0 < count; x0 += Stretch) {
        const int n = std::min(Stretch, count - x0);
        for (int x = 0; x < n; ++x)
            values[x] = HsbValue<Part>(dst + x0 + x, src + x0 + x);
        ComposeRow(dst + x0, src + x0, n, opacity,
                   [&values](int x, int shift, int, int) { return int(values[x] >> shift) & 0xFF; });
    }
}

inline uint8_t ClampByte(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// Normal with its two common cases first, both exactly what the full frame gives: an
// opaque source at full opacity replaces the pixel, and a source with no weight keeps a
// visible destination and clears a transparent one.
inline void NormalPixel(TRGBQuad* dst, const TRGBQuad* src, int opacity)
{
    const int sa = src->Alpha * opacity / 100;
    if (sa == 255) {
        *dst = *src;
        return;
    }
    if (sa == 0) {
        if (dst->Alpha == 0)
            *dst = TRGBQuad();
        return;
    }
    Compose(dst, src, opacity, [](int, int s) { return s; });
}

} // namespace

void TBlendNormal::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    NormalPixel(Dst, Src, Opacity);
}

void TBlendNormal::BlendRow(TRGBQuad* Dst, TRGBQuad* Src, int Count, int Opacity) const
{
    for (int x = 0; x < Count; ++x)
        NormalPixel(Dst + x, Src + x, Opacity);
}

void TBlendMultiply::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, MultiplyValue);
}

void TBlendAdditive::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, AdditiveValue);
}

void TBlendBurn::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, [](int d, int s) { return s == 0 ? 0 : std::max(0, 255 - ((255 - d) * 255) / s); });
}

void TBlendDodge::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, [](int d, int s) { return s == 255 ? 255 : std::min(255, (d * 255) / (255 - s)); });
}

void TBlendReflect::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, [](int d, int s) { return s == 255 ? 255 : std::min(255, (d * d) / (255 - s)); });
}

void TBlendGlow::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, [](int d, int s) { return d == 255 ? 255 : std::min(255, (s * s) / (255 - d)); });
}

void TBlendOverlay::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, OverlayValue);
}

void TBlendDifference::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, DifferenceValue);
}

void TBlendNegation::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, NegationValue);
}

void TBlendLighten::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, LightenValue);
}

void TBlendDarken::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, DarkenValue);
}

void TBlendScreen::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, ScreenValue);
}

void TBlendExclusion::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, ExclusionValue);
}

void TBlendHue::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    ComposeHsb<THsbPart::Hue>(Dst, Src, Opacity);
}

void TBlendSat::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    ComposeHsb<THsbPart::Saturation>(Dst, Src, Opacity);
}

void TBlendColor::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    ComposeHsb<THsbPart::Color>(Dst, Src, Opacity);
}

void TBlendLightness::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    ComposeHsb<THsbPart::Brightness>(Dst, Src, Opacity);
}

void TBlendSoftLight::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, SoftLightValue);
}

void TBlendHardLight::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, HardLightValue);
}

void TBlendPinLight::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, PinLightValue);
}

void TBlendFreeze::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity,
            [](int d, int s) { return s == 0 ? 0 : std::max(0, 255 - ((255 - d) * (255 - d)) / s); });
}

void TBlendHeat::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity,
            [](int d, int s) { return d == 0 ? 0 : std::max(0, 255 - ((255 - s) * (255 - s)) / d); });
}

void TBlendSubtractive::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Compose(Dst, Src, Opacity, SubtractiveValue);
}

void TBlendNormalKeepAlpha::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    ComposeChannels(Dst, Src, Opacity, false, [](int, int s) { return s; });
}

void TBlendBack::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    std::swap(*Dst, *Src);
    NormalBlend.Blend(Dst, Src, Opacity);
}

void TErasePixel::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    const int e = Opacity * Src->Alpha / 100;
    if (e < Dst->Alpha)
        Dst->Alpha = uint8_t(Dst->Alpha - e);
    else
        *Dst = TRGBQuad();
}

void TColErasePixel::SetColor(uint32_t Value)
{
    FColor = Value;
    Col.Blue = uint8_t(Value);
    Col.Green = uint8_t(Value >> 8);
    Col.Red = uint8_t(Value >> 16);
    Col.Alpha = uint8_t(Value >> 24);
}

void TColErasePixel::SetTolerance(int Value)
{
    FTolerance = Value;
    TolPix = Value * 255 / 100;
}

bool TColErasePixel::CheckPixel(const TRGBQuad& Pixel) const
{
    return std::abs(Pixel.Red - Col.Red) <= TolPix && std::abs(Pixel.Green - Col.Green) <= TolPix &&
           std::abs(Pixel.Blue - Col.Blue) <= TolPix;
}

void TColErasePixel::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    if (CheckPixel(*Dst))
        TErasePixel().Blend(Dst, Src, Opacity);
}

void TBrightenPixel::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    const int amount = (Opacity * Src->Alpha / 10) / 100;
    Dst->Blue = ClampByte(Dst->Blue + amount);
    Dst->Green = ClampByte(Dst->Green + amount);
    Dst->Red = ClampByte(Dst->Red + amount);
}

void TDarkenPixel::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    const int amount = (Opacity * Src->Alpha / 10) / 100;
    Dst->Blue = ClampByte(Dst->Blue - amount);
    Dst->Green = ClampByte(Dst->Green - amount);
    Dst->Red = ClampByte(Dst->Red - amount);
}

void TFadePixel::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    const int da = Dst->Alpha;
    const int k = Src->Alpha * 100 / 255;
    const int o = ((Opacity * 100 / 255) * da) / 100;
    Dst->Alpha = uint8_t((da - o + (o * k) / 100) & 0xFF);
}

namespace {

// d - Opacity * (d - s) / 255 to nearest. The exact value has denominator 255, which is
// odd, so it is never a tie and integer rounding equals the floating-point rule.
inline uint8_t MoveToward(int d, int s, int opacity)
{
    return uint8_t((d * 255 - opacity * (d - s) + 127) / 255);
}

// d - trunc((d - s) * Opacity / 255), truncating toward zero in exact arithmetic so that
// opacity 255 copies the source for every pair of values.
inline uint8_t MoveTowardTrunc(int d, int s, int opacity)
{
    return uint8_t(d - ((d - s) * opacity) / 255);
}

} // namespace

void TMaskPixel::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    Dst->Red = MoveToward(Dst->Red, Src->Red, Opacity);
    Dst->Green = MoveToward(Dst->Green, Src->Green, Opacity);
    Dst->Blue = MoveToward(Dst->Blue, Src->Blue, Opacity);
    Dst->Alpha = MoveToward(Dst->Alpha, Src->Alpha, Opacity);
}

void TBlendMask::Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const
{
    if (Dst->Alpha == 0) {
        Dst->Blue = Src->Blue;
        Dst->Green = Src->Green;
        Dst->Red = Src->Red;
    }
    Dst->Blue = MoveTowardTrunc(Dst->Blue, Src->Blue, Opacity);
    Dst->Green = MoveTowardTrunc(Dst->Green, Src->Green, Opacity);
    Dst->Red = MoveTowardTrunc(Dst->Red, Src->Red, Opacity);
    Dst->Alpha = MoveTowardTrunc(Dst->Alpha, Src->Alpha, Opacity);
}

void TBlend::BlendRow(TRGBQuad* Dst, TRGBQuad* Src, int Count, int Opacity) const
{
    for (int x = 0; x < Count; ++x)
        Blend(Dst + x, Src + x, Opacity);
}

// The per-channel modes of plain arithmetic run their rows through ComposeRow.
#define VELTO_CHANNEL_ROW(Name, Value)                                                                                 \
    void Name::BlendRow(TRGBQuad* Dst, TRGBQuad* Src, int Count, int Opacity) const                                    \
    {                                                                                                                  \
        ComposeRow(Dst, Src, Count, Opacity, [](int, int, int d, int s) { return Value(d, s); });                      \
    }

VELTO_CHANNEL_ROW(TBlendMultiply, MultiplyValue)
VELTO_CHANNEL_ROW(TBlendAdditive, AdditiveValue)
VELTO_CHANNEL_ROW(TBlendOverlay, OverlayValue)
VELTO_CHANNEL_ROW(TBlendDifference, DifferenceValue)
VELTO_CHANNEL_ROW(TBlendNegation, NegationValue)
VELTO_CHANNEL_ROW(TBlendLighten, LightenValue)
VELTO_CHANNEL_ROW(TBlendDarken, DarkenValue)
VELTO_CHANNEL_ROW(TBlendScreen, ScreenValue)
VELTO_CHANNEL_ROW(TBlendExclusion, ExclusionValue)
VELTO_CHANNEL_ROW(TBlendSoftLight, SoftLightValue)
VELTO_CHANNEL_ROW(TBlendHardLight, HardLightValue)
VELTO_CHANNEL_ROW(TBlendPinLight, PinLightValue)
VELTO_CHANNEL_ROW(TBlendSubtractive, SubtractiveValue)

#undef VELTO_CHANNEL_ROW

void TBlendLightness::BlendRow(TRGBQuad* Dst, TRGBQuad* Src, int Count, int Opacity) const
{
    ComposeHsbRow<THsbPart::Brightness>(Dst, Src, Count, Opacity);
}

void TBlendColor::BlendRow(TRGBQuad* Dst, TRGBQuad* Src, int Count, int Opacity) const
{
    ComposeHsbRow<THsbPart::Color>(Dst, Src, Count, Opacity);
}

void TBlendSat::BlendRow(TRGBQuad* Dst, TRGBQuad* Src, int Count, int Opacity) const
{
    ComposeHsbRow<THsbPart::Saturation>(Dst, Src, Count, Opacity);
}

void TBlendHue::BlendRow(TRGBQuad* Dst, TRGBQuad* Src, int Count, int Opacity) const
{
    ComposeHsbRow<THsbPart::Hue>(Dst, Src, Count, Opacity);
}

// Each operator's row is its own pixel rule in one loop, called directly.
#define VELTO_BLEND_ROW(Name)                                                                                          \
    void Name::BlendRow(TRGBQuad* Dst, TRGBQuad* Src, int Count, int Opacity) const                                    \
    {                                                                                                                  \
        for (int x = 0; x < Count; ++x)                                                                                \
            Name::Blend(Dst + x, Src + x, Opacity);                                                                    \
    }

VELTO_BLEND_ROW(TBlendBurn)
VELTO_BLEND_ROW(TBlendDodge)
VELTO_BLEND_ROW(TBlendReflect)
VELTO_BLEND_ROW(TBlendGlow)
VELTO_BLEND_ROW(TBlendFreeze)
VELTO_BLEND_ROW(TBlendHeat)
VELTO_BLEND_ROW(TBlendNormalKeepAlpha)
VELTO_BLEND_ROW(TBlendBack)
VELTO_BLEND_ROW(TErasePixel)
VELTO_BLEND_ROW(TBrightenPixel)
VELTO_BLEND_ROW(TDarkenPixel)
VELTO_BLEND_ROW(TFadePixel)
VELTO_BLEND_ROW(TMaskPixel)
VELTO_BLEND_ROW(TBlendMask)

#undef VELTO_BLEND_ROW

std::unique_ptr<TBlend> TBlendUtility::BlendFactory(TBlendMode Mode)
{
    switch (Mode) {
    case bmNormal:
        return std::make_unique<TBlendNormal>();
    case bmMultiply:
        return std::make_unique<TBlendMultiply>();
    case bmAdditive:
        return std::make_unique<TBlendAdditive>();
    case bmColorBurn:
        return std::make_unique<TBlendBurn>();
    case bmColorDodge:
        return std::make_unique<TBlendDodge>();
    case bmReflect:
        return std::make_unique<TBlendReflect>();
    case bmGlow:
        return std::make_unique<TBlendGlow>();
    case bmOverlay:
        return std::make_unique<TBlendOverlay>();
    case bmDifference:
        return std::make_unique<TBlendDifference>();
    case bmNegation:
        return std::make_unique<TBlendNegation>();
    case bmLighten:
        return std::make_unique<TBlendLighten>();
    case bmDarken:
        return std::make_unique<TBlendDarken>();
    case bmScreen:
        return std::make_unique<TBlendScreen>();
    case bmExclusion:
        return std::make_unique<TBlendExclusion>();
    case bmHue:
        return std::make_unique<TBlendHue>();
    case bmSaturation:
        return std::make_unique<TBlendSat>();
    case bmColor:
        return std::make_unique<TBlendColor>();
    case bmBrightness:
        return std::make_unique<TBlendLightness>();
    case bmSoftLight:
        return std::make_unique<TBlendSoftLight>();
    case bmHardLight:
        return std::make_unique<TBlendHardLight>();
    case bmPinLight:
        return std::make_unique<TBlendPinLight>();
    case bmFreeze:
        return std::make_unique<TBlendFreeze>();
    case bmHeat:
        return std::make_unique<TBlendHeat>();
    case bmSubtractive:
        return std::make_unique<TBlendSubtractive>();
    }
    return nullptr;
}

std::unique_ptr<TBlend> TBlendUtility::BlendFactory(int Index)
{
    if (Index < 0 || Index >= BlendModeCount)
        return nullptr;
    return BlendFactory(TBlendMode(Index));
}

QString TBlendUtility::GetName(TBlendMode Mode)
{
    struct TName {
        const char* Key;
        const char* English;
    };
    static const TName names[BlendModeCount] = {
        {"msgBlendNormal", "Normal"},
        {"msgBlendMultiply", "Multiply"},
        {"msgBlendAdditive", "Additive"},
        {"msgBlendBurn", "Color Burn"},
        {"msgBlendDodge", "Color Dodge"},
        {"msgBlendReflect", "Reflect"},
        {"msgBlendGlow", "Glow"},
        {"msgBlendOverlay", "Overlay"},
        {"msgBlendDifference", "Difference"},
        {"msgBlendNegation", "Negation"},
        {"msgBlendLighten", "Lighten"},
        {"msgBlendDarken", "Darken"},
        {"msgBlendScreen", "Screen"},
        {"msgBlendExclusion", "Exclusion"},
        {"msgBlendHue", "Hue"},
        {"msgBlendSat", "Saturation"},
        {"msgBlendColor", "Color"},
        {"msgBlendBrightness", "Brightness"},
        {"msgBlendSoftLight", "Soft Light"},
        {"msgBlendHardLight", "Hard Light"},
        {"msgBlendPinLight", "Pin Light"},
        {"msgFreeze", "Freeze"},
        {"msgHeat", "Heat"},
        {"msgSubtractive", "Subtractive"},
    };
    const int index = int(Mode);
    if (index < 0 || index >= BlendModeCount)
        return QString();
    return Lang.ReadMessage(QString::fromLatin1(names[index].Key), QString::fromLatin1(names[index].English));
}

} // namespace velto
