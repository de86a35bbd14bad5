#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace velto {

// One pixel as it lies in a 32-bpp ARGB bitmap: blue, green, red, alpha; not premultiplied.
struct TRGBQuad {
    uint8_t Blue = 0;
    uint8_t Green = 0;
    uint8_t Red = 0;
    uint8_t Alpha = 0;
};
static_assert(sizeof(TRGBQuad) == 4);

// The ordinal is stored by the layered file format and indexes the blend combo boxes.
enum TBlendMode {
    bmNormal,
    bmMultiply,
    bmAdditive,
    bmColorBurn,
    bmColorDodge,
    bmReflect,
    bmGlow,
    bmOverlay,
    bmDifference,
    bmNegation,
    bmLighten,
    bmDarken,
    bmScreen,
    bmExclusion,
    bmHue,
    bmSaturation,
    bmColor,
    bmBrightness,
    bmSoftLight,
    bmHardLight,
    bmPinLight,
    bmFreeze,
    bmHeat,
    bmSubtractive,
};
constexpr int BlendModeCount = 24;

// Blends one source pixel into one destination pixel. The opacity is a percentage
// (0..100) except for TMaskPixel, TFadePixel and TBlendMask, which take 0..255.
// Operators hold no state between calls, so one object may serve nested loops. Only an
// operator whose WritesSource is true writes the source pixel.
class TBlend {
public:
    virtual ~TBlend() = default;
    virtual void Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const = 0;
    // Blends Count pixels of a row, pixel by pixel as Blend does; the modes run it as
    // one loop of their own rather than a call per pixel.
    virtual void BlendRow(TRGBQuad* Dst, TRGBQuad* Src, int Count, int Opacity) const;
    virtual bool WritesSource() const { return false; }
};

class TBlendNormal : public TBlend {
public:
    void Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const override;
    void BlendRow(TRGBQuad* Dst, TRGBQuad* Src, int Count, int Opacity) const override;
};

#define VELTO_BLEND_CLASS(Name)                                                                                        \
    class Name : public TBlend {                                                                                       \
    public:                                                                                                            \
        void Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const override;                                          \
        void BlendRow(TRGBQuad* Dst, TRGBQuad* Src, int Count, int Opacity) const override;                            \
    };

VELTO_BLEND_CLASS(TBlendMultiply)
VELTO_BLEND_CLASS(TBlendAdditive)
VELTO_BLEND_CLASS(TBlendBurn)
VELTO_BLEND_CLASS(TBlendDodge)
VELTO_BLEND_CLASS(TBlendReflect)
VELTO_BLEND_CLASS(TBlendGlow)
VELTO_BLEND_CLASS(TBlendOverlay)
VELTO_BLEND_CLASS(TBlendDifference)
VELTO_BLEND_CLASS(TBlendNegation)
VELTO_BLEND_CLASS(TBlendLighten)
VELTO_BLEND_CLASS(TBlendDarken)
VELTO_BLEND_CLASS(TBlendScreen)
VELTO_BLEND_CLASS(TBlendExclusion)
VELTO_BLEND_CLASS(TBlendHue)
VELTO_BLEND_CLASS(TBlendSat)
VELTO_BLEND_CLASS(TBlendColor)
VELTO_BLEND_CLASS(TBlendLightness)
VELTO_BLEND_CLASS(TBlendSoftLight)
VELTO_BLEND_CLASS(TBlendHardLight)
VELTO_BLEND_CLASS(TBlendPinLight)
VELTO_BLEND_CLASS(TBlendFreeze)
VELTO_BLEND_CLASS(TBlendHeat)
VELTO_BLEND_CLASS(TBlendSubtractive)

// Tool operators.
VELTO_BLEND_CLASS(TMaskPixel)
VELTO_BLEND_CLASS(TFadePixel)
VELTO_BLEND_CLASS(TErasePixel)
VELTO_BLEND_CLASS(TBrightenPixel)
VELTO_BLEND_CLASS(TDarkenPixel)
VELTO_BLEND_CLASS(TBlendNormalKeepAlpha)
VELTO_BLEND_CLASS(TBlendMask)

#undef VELTO_BLEND_CLASS

// Painting behind: the two pixels are exchanged, then composed as Normal, so the old
// destination lies over the old source and the source pixel holds the old destination.
class TBlendBack : public TBlend {
public:
    void Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const override;
    void BlendRow(TRGBQuad* Dst, TRGBQuad* Src, int Count, int Opacity) const override;
    bool WritesSource() const override { return true; }
};

// Erases like TErasePixel, but only destination pixels whose red, green and blue each
// lie within the tolerance of the key colour.
class TColErasePixel : public TBlend {
public:
    void Blend(TRGBQuad* Dst, TRGBQuad* Src, int Opacity) const override;
    void SetColor(uint32_t Value);
    void SetTolerance(int Value);
    uint32_t GetColor() const { return FColor; }
    int GetTolerance() const { return FTolerance; }
    bool CheckPixel(const TRGBQuad& Pixel) const;

private:
    uint32_t FColor = 0;
    TRGBQuad Col;
    int FTolerance = 0;
    int TolPix = 0;
};

class TBlendUtility {
public:
    TBlendUtility() = delete;

    // A new operator of the mode's class; none for a value outside the enumeration.
    static std::unique_ptr<TBlend> BlendFactory(TBlendMode Mode);
    static std::unique_ptr<TBlend> BlendFactory(int Index);
    // The translated display name; empty for a value outside the enumeration.
    static QString GetName(TBlendMode Mode);

    // Works on any combo box with Qt's item interface; the model itself never sees a widget.
    template <class Combo> static void FillBlendCombo(Combo& combo)
    {
        int index = combo.currentIndex();
        combo.clear();
        for (int mode = 0; mode < BlendModeCount; ++mode)
            combo.addItem(GetName(TBlendMode(mode)));
        if (index < 0)
            index = 0;
        combo.setCurrentIndex(index);
    }
};

// Shared operators for plain compositing and for mask compositing; they live for the
// whole run of the program.
extern const TBlendNormal NormalBlend;
extern const TBlendMask MaskBlend;

} // namespace velto
