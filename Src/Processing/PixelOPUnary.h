#pragma once

#include "Platform/GPBitmap.h"
#include "Processing/CommonTypes.h"

#include <array>
#include <cstdint>

namespace velto {

// A function of one pixel: Apply changes alpha, red, green and blue (each 0..255 on
// entry) in place and leaves them in 0..255. The luma L of a pixel is
// (30 R + 59 G + 11 B) div 100; H, S, V are the hue (0..359), saturation and
// brightness (0..100) of the colour conversions. Setters clamp to the stated range.
class TUnaryPixelOp {
public:
    virtual ~TUnaryPixelOp() = default;
    virtual void Apply(int& A, int& R, int& G, int& B) = 0;
    // Whether the result depends on the order the pixels are visited in; such an
    // operator runs on one thread, the others in row bands on all the cores.
    virtual bool InOrder() const { return false; }
};

// Runs an operator over a whole 32-bpp ARGB bitmap. Both return false and leave the
// bitmap unchanged when it (or the mask) cannot be locked.
class TImageProcess {
public:
    static bool Process(TGPBitmap& bitmap, TUnaryPixelOp& op);
    // The new colour is blended into each pixel by TMaskPixel with the red value of the
    // mask pixel at the same place as the amount. A mask smaller than the bitmap in
    // either direction leaves the bitmap unchanged.
    static bool ProcessMasked(TGPBitmap& bitmap, const TGPBitmap& mask, TUnaryPixelOp& op);
};

class TGrayscalePixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
};

class TInvertPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
};

class TRedPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
};

class TGreenPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
};

class TBluePixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
};

class TYellowPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
};

class TCyanPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
};

class TMagentaPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
};

class TSwapRGPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
};

class TSwapRBPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
};

class TSwapGBPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
};

class TColorBalancePixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
    void SetAddRed(int value);   // -255..255
    void SetAddGreen(int value); // -255..255
    void SetAddBlue(int value);  // -255..255

    int AddRed = 0;
    int AddGreen = 0;
    int AddBlue = 0;
};

class TBrightnessContrastPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
    void SetAddBri(int value); // -255..255
    void SetAddCon(int value); // -100..100

    int AddBri = 0;
    int AddCon = 0;
    bool UseLegacy = false;

private:
    int Contrast(int v) const;
    int LegacyContrast(int v) const;
};

class THuePixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
    void SetAddHue(int value);     // -180..180
    void SetAddSat(int value);     // -100..100
    void SetAddBri(int value);     // -100..100
    void SetRangeStart(int value); // 0..359
    void SetRangeStop(int value);  // 0..359

    int AddHue = 0;
    int AddSat = 0;
    int AddBri = 0;
    int RangeStart = 0;
    int RangeStop = 359;
};

class TColorizePixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
    void SetHue(int value);    // 0..359
    void SetAddSat(int value); // -100..100
    void SetAddBri(int value); // -100..100

    int Hue = 180;
    int AddSat = 0;
    int AddBri = 0;
};

// Shifts the hue of the pixels whose hue, brightness and saturation each lie within
// Tolerance of Color's.
class TReplacePixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
    void SetColor(uint32_t argb);
    void SetTolerance(int value); // not clamped
    void SetAddHue(int value);    // -180..180
    void SetAddSat(int value);    // -100..100
    void SetAddBri(int value);    // -100..100

    uint32_t Color = 0;
    int Tolerance = 0;
    int AddHue = 0;
    int AddSat = 0;
    int AddBri = 0;
    int MinHue = 0;
    int MaxHue = 0;
    int MinSat = 0;
    int MaxSat = 0;
    int MinLum = 0;
    int MaxLum = 0;

    // Whether a pixel of that hue, saturation and brightness is changed.
    bool Selects(int H, int S, int V) const;

private:
    void UpdateRanges();
};

// The light mask of a colour replace: Target becomes Source's size with Source's alpha,
// black where the replace of Color with Tolerance leaves a pixel alone and grey where it
// changes it, from white for Color itself down to the darkest grey above black for the
// selected pixel farthest from it (the mean of the three channel distances).
void ReplaceLightMask(const TGPBitmap& Source, TGPBitmap& Target, uint32_t Color, int Tolerance);

// The first entry of the caller's list whose old colour lies within its tolerance
// gives the new red, green and blue.
class TExactReplacePixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;

    const TArrayOfReplaceData* ReplaceList = nullptr;
};

// New alpha from the distance to a colour: the exact colour becomes fully transparent.
class TMakeTranspPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
    void SetCol(uint32_t argb);
    void SetTolerancy(int value); // 0..100 percent
    void SetSoftEdge(int value);  // 0..100

    uint32_t Col = 0;
    int Tolerancy = 0;
    int TolPix = 0;
    int SoftEdge = 0;
};

class TOpacityPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
    void SetChange(int value); // -255..255

    int AddOpacity = 0;
};

// Colour is a user-interface colour $00BBGGRR (red in the low byte).
class TPreprocessShadowPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
    void SetColor(uint32_t bgr);
    void SetChange(int value); // -255..255

    uint32_t Color = 0;
    int AddOpacity = 0;
};

class TPreprocessInnerShadowPixelOp : public TPreprocessShadowPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
};

class TColorNoisePixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
    bool InOrder() const override { return true; }
    void SetAddNoise(int value); // 0..600

    int AddNoise = 0;
};

class TMonoNoisePixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
    bool InOrder() const override { return true; }
    void SetAddNoise(int value); // 0..600

    int AddNoise = 0;
};

using TCurve = std::array<uint8_t, 256>;

TCurve IdentityCurve();

class TChannelCurvePixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;

    TCurve CurveR = IdentityCurve();
    TCurve CurveG = IdentityCurve();
    TCurve CurveB = IdentityCurve();
};

// Input and output levels with gamma, per channel (index 0 red, 1 green, 2 blue).
class TLevelsPixelOp : public TUnaryPixelOp {
public:
    void Apply(int& A, int& R, int& G, int& B) override;
    // Each takes the three channels of one ARGB colour and keeps low below high.
    void SetColorInLow(uint32_t argb);
    void SetColorInHigh(uint32_t argb);
    void SetColorOutLow(uint32_t argb);
    void SetColorOutHigh(uint32_t argb);
    void SetGamma(int channel, double value); // 0.1..10
    double GetGamma(int channel) const;
    // What Apply makes of every value of one channel (0 red, 1 green, 2 blue).
    TCurve Table(int channel) const;

    std::array<uint8_t, 3> ColorInLow{0, 0, 0};
    std::array<uint8_t, 3> ColorInHigh{255, 255, 255};
    std::array<uint8_t, 3> ColorOutLow{0, 0, 0};
    std::array<uint8_t, 3> ColorOutHigh{255, 255, 255};
    std::array<double, 3> Gamma{1.0, 1.0, 1.0};

private:
    int Level(int channel, int v) const;
};

} // namespace velto
