/*
 * Changes a 32-bit ARGB bitmap pixel by pixel through interchangeable operators. TImageProcess
 * unpacks each pixel into four ints, hands them to the operator's Apply, then clamps and repacks
 * the result or blends it in through a mask. One operator object serves all row bands, so an Apply
 * that changes shared state must report InOrder. Setters run before processing; those of the
 * replace and make-transparent operators also refresh derived fields that Apply reads, which a
 * direct write to the public fields does not. ReplaceLightMask reuses the replace operator's
 * selection test to draw which pixels it would change.
 */
#include "Processing/PixelOPUnary.h"

#include "Model/BlendModes.h"
#include "Model/Convert.h"
#include "Platform/ParallelRows.h"
#include "Processing/PseudoRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace velto {

namespace {

int Clamp255(int v)
{
    return std::clamp(v, 0, 255);
}

// The weights add up to 100, so a grey keeps its value: 200, 200, 200 gives 20000 / 100 = 200. The
// division drops the fraction.
int Luma(int R, int G, int B)
{
    return (30 * R + 59 * G + 11 * B) / 100;
}

// Channel c of an ARGB colour: 0 red, 1 green, 2 blue.
int ChannelOf(uint32_t argb, int c)
{
    return int((argb >> (16 - 8 * c)) & 0xFF);
}

// The hue window of the hue and replace operators. A window from a later to an
// earlier hue runs through red; equal ends admit that one hue only.
bool HueInWindow(int hue, int start, int stop)
{
    // With start 350 and stop 10 the last line admits 355 and 5 but not 180; the ordinary case
    // needs both bounds, the wrapped one either.
    if (start < stop)
        return start <= hue && hue <= stop;
    if (start == stop)
        return hue == start;
    return hue <= stop || hue >= start;
}

// Corrects by one turn only, so the input must lie in -360..719. A hue of 0..359 plus a shift of
// -180..180 stays within that: 300 + 180 = 480 becomes 120.
int WrapHue(int hue)
{
    if (hue < 0)
        hue += 360;
    else if (hue > 359)
        hue -= 360;
    return hue;
}

// Steps shared by the hue, colorize and replace operators after the hue is set:
// saturation change (which brightens by 40 percent of itself), brightness change, and
// back to red, green and blue.
void SaturateBrighten(int H, int S, int V, int addSat, int addBri, int& R, int& G, int& B)
{
    // With S 40, V 50 and addSat 50, d is 20, so S becomes 60 and V 58. A negative addSat makes d
    // negative and darkens in the same proportion.
    const int d = addSat * S / 100;
    S += d;
    V += d * 40 / 100;
    // Brightening moves S towards 0 and V towards 100, so 100 ends in white; darkening scales V
    // alone, so -100 ends in black. S and V may be past 100 here, as the limits are applied only
    // in the final conversion.
    if (addBri > 0) {
        S -= S * addBri / 100;
        V += (100 - V) * addBri / 100;
    } else {
        V += V * addBri / 100;
    }
    TConvertColor::HSBToRGB(H, std::clamp(S, 0, 100), std::clamp(V, 0, 100), R, G, B);
}

// Each value must already be in 0..255: a larger or negative one would spill its bits into the
// neighbouring channels.
uint32_t Pack(int A, int R, int G, int B)
{
    return uint32_t(A) << 24 | uint32_t(R) << 16 | uint32_t(G) << 8 | uint32_t(B);
}

// Runs row(y) over every row of data: in row bands on all the cores, or in order on
// this thread for an operator that draws from one random sequence.
template <typename TRow> void ForRowBands(const TBitmapWriteView& data, const TUnaryPixelOp& op, TRow&& row)
{
    auto band = [&](int first, int last) {
        for (int y = first; y < last; ++y)
            row(y);
    };
    // Bands run at the same time and call the same operator, which works because each row is
    // written by one band and the operator's settings are only read.
    if (op.InOrder())
        band(0, data.Height());
    else
        ParallelRows(data.Height(), data.Width(), band);
}

} // namespace

bool TImageProcess::Process(TGPBitmap& bitmap, TUnaryPixelOp& op)
{
    const TBitmapWriteView data = bitmap.WriteView();
    if (!data)
        return false;
    ForRowBands(data, op, [&](int y) {
        uint32_t* row = data.Row(y);
        for (int x = 0; x < data.Width(); ++x) {
            const uint32_t p = row[x];
            int A = int(p >> 24), R = int((p >> 16) & 0xFF), G = int((p >> 8) & 0xFF), B = int(p & 0xFF);
            op.Apply(A, R, G, B);
            // The clamp also covers operators that leave a channel out of range, since Pack does
            // not mask its arguments.
            row[x] = Pack(Clamp255(A), Clamp255(R), Clamp255(G), Clamp255(B));
        }
    });
    return true;
}

bool TImageProcess::ProcessMasked(TGPBitmap& bitmap, const TGPBitmap& mask, TUnaryPixelOp& op)
{
    // Tested before any pixel is touched, because the loop reads the mask at the bitmap's own
    // coordinates. A larger mask is accepted and its top left part used.
    if (mask.GetWidth() < bitmap.GetWidth() || mask.GetHeight() < bitmap.GetHeight())
        return false;
    const TBitmapReadView sel = mask.ReadView();
    if (!sel)
        return false;
    const TBitmapWriteView data = bitmap.WriteView();
    if (!data)
        return false;
    const TMaskPixel blend;
    ForRowBands(data, op, [&](int y) {
        uint32_t* row = data.Row(y);
        const uint32_t* amounts = sel.Row(y);
        for (int x = 0; x < data.Width(); ++x) {
            const uint32_t p = row[x];
            int A = int(p >> 24), R = int((p >> 16) & 0xFF), G = int((p >> 8) & 0xFF), B = int(p & 0xFF);
            op.Apply(A, R, G, B);
            // The operator works on a copy of the pixel, so row[x] still holds the old colour when
            // the blend combines the two.
            uint32_t colour = Pack(Clamp255(A), Clamp255(R), Clamp255(G), Clamp255(B));
            blend.Blend(reinterpret_cast<TRGBQuad*>(&row[x]), reinterpret_cast<TRGBQuad*>(&colour),
                        int((amounts[x] >> 16) & 0xFF));
        }
    });
    return true;
}

void TGrayscalePixelOp::Apply(int&, int& R, int& G, int& B)
{
    // Luma is evaluated from the old channels before any of the three is assigned.
    R = G = B = Luma(R, G, B);
}

void TInvertPixelOp::Apply(int&, int& R, int& G, int& B)
{
    R = 255 - R;
    G = 255 - G;
    B = 255 - B;
}

void TRedPixelOp::Apply(int&, int& R, int& G, int& B)
{
    // The luma has to be taken before the other channels are cleared, as it needs all three; the
    // other tinting operators keep the same order.
    R = Luma(R, G, B);
    G = B = 0;
}

void TGreenPixelOp::Apply(int&, int& R, int& G, int& B)
{
    G = Luma(R, G, B);
    R = B = 0;
}

void TBluePixelOp::Apply(int&, int& R, int& G, int& B)
{
    B = Luma(R, G, B);
    R = G = 0;
}

void TYellowPixelOp::Apply(int&, int& R, int& G, int& B)
{
    R = G = Luma(R, G, B);
    B = 0;
}

void TCyanPixelOp::Apply(int&, int& R, int& G, int& B)
{
    G = B = Luma(R, G, B);
    R = 0;
}

void TMagentaPixelOp::Apply(int&, int& R, int& G, int& B)
{
    R = B = Luma(R, G, B);
    G = 0;
}

void TSwapRGPixelOp::Apply(int&, int& R, int& G, int&)
{
    std::swap(R, G);
}

void TSwapRBPixelOp::Apply(int&, int& R, int&, int& B)
{
    std::swap(R, B);
}

void TSwapGBPixelOp::Apply(int&, int&, int& G, int& B)
{
    std::swap(G, B);
}

void TColorBalancePixelOp::Apply(int&, int& R, int& G, int& B)
{
    R = Clamp255(R + AddRed);
    G = Clamp255(G + AddGreen);
    B = Clamp255(B + AddBlue);
}

void TColorBalancePixelOp::SetAddRed(int value)
{
    AddRed = std::clamp(value, -255, 255);
}

void TColorBalancePixelOp::SetAddGreen(int value)
{
    AddGreen = std::clamp(value, -255, 255);
}

void TColorBalancePixelOp::SetAddBlue(int value)
{
    AddBlue = std::clamp(value, -255, 255);
}

void TBrightnessContrastPixelOp::SetAddBri(int value)
{
    AddBri = std::clamp(value, -255, 255);
}

void TBrightnessContrastPixelOp::SetAddCon(int value)
{
    AddCon = std::clamp(value, -100, 100);
}

int TBrightnessContrastPixelOp::Contrast(int v) const
{
    // The change grows with the distance from 127, which itself stays put. At AddCon 100 the value
    // 200 gives 73 * 200 / 255 = 57 and ends at 255 after the clamp; at -100 it gives 143, so even
    // the lowest setting leaves some contrast.
    const int c = std::abs(127 - v) * (2 * AddCon) / 255;
    return Clamp255(v > 127 ? v + c : v - c);
}

int TBrightnessContrastPixelOp::LegacyContrast(int v) const
{
    if (AddCon > 0) {
        const int square = AddCon * AddCon;
        // AddCon is at most 100, so square * 10 / 10000 is at most 10 and the divisor at least 8.
        // k is a slope in tenths: 50 gives 2500 / 72 = 34, or 3.4 times the distance from 128
        // added on; 100 gives 1250; below 10 it is 0.
        const int k = square / (8 * (11 - square * 10 / 10000));
        // At 128 the distance would be 0 and the value would stay in the middle at every setting;
        // from 129 a setting of 100 takes it to 254.
        if (v == 128)
            v = 129;
        return Clamp255(v > 128 ? v + (v - 128) * k / 10 : v - (128 - v) * k / 10);
    }
    // Reducing contrast never crosses the middle value 128.
    const int c = int(std::nearbyint(std::abs(v - 127) * AddCon / 100.0));
    // At AddCon -100 the value 200 gets c = -73 and would reach 127, so the lower limit holds it
    // at 128; 100 rises by 27 to 127.
    return v > 128 ? std::clamp(v + c, 128, 255) : std::clamp(v - c, 0, 128);
}

void TBrightnessContrastPixelOp::Apply(int&, int& R, int& G, int& B)
{
    // Brightness is added and clipped first, so contrast works on the clipped values: tones pushed
    // past 255 have merged and a lower contrast cannot part them again.
    R = Clamp255(R + AddBri);
    G = Clamp255(G + AddBri);
    B = Clamp255(B + AddBri);
    if (UseLegacy) {
        R = LegacyContrast(R);
        G = LegacyContrast(G);
        B = LegacyContrast(B);
    } else {
        R = Contrast(R);
        G = Contrast(G);
        B = Contrast(B);
    }
}

void THuePixelOp::Apply(int&, int& R, int& G, int& B)
{
    int H = 0, S = 0, V = 0;
    TConvertColor::RGBToHSB(R, G, B, H, S, V);
    // A pixel outside the window leaves before the conversion back, so its channels keep their
    // exact values instead of taking on rounding from the round trip.
    if (!HueInWindow(H, RangeStart, RangeStop))
        return;
    SaturateBrighten(WrapHue(H + AddHue), S, V, AddSat, AddBri, R, G, B);
}

void THuePixelOp::SetAddHue(int value)
{
    AddHue = std::clamp(value, -180, 180);
}

void THuePixelOp::SetAddSat(int value)
{
    AddSat = std::clamp(value, -100, 100);
}

void THuePixelOp::SetAddBri(int value)
{
    AddBri = std::clamp(value, -100, 100);
}

void THuePixelOp::SetRangeStart(int value)
{
    RangeStart = std::clamp(value, 0, 359);
}

void THuePixelOp::SetRangeStop(int value)
{
    RangeStop = std::clamp(value, 0, 359);
}

void TColorizePixelOp::Apply(int&, int& R, int& G, int& B)
{
    int H = 0, S = 0, V = 0;
    TConvertColor::RGBToHSB(R, G, B, H, S, V);
    // The pixel's own hue is dropped and the fixed one used, so there is no hue window and every
    // pixel is changed.
    SaturateBrighten(Hue, S, V, AddSat, AddBri, R, G, B);
}

void TColorizePixelOp::SetHue(int value)
{
    Hue = std::clamp(value, 0, 359);
}

void TColorizePixelOp::SetAddSat(int value)
{
    AddSat = std::clamp(value, -100, 100);
}

void TColorizePixelOp::SetAddBri(int value)
{
    AddBri = std::clamp(value, -100, 100);
}

// Must run after every change of Color or Tolerance, since Selects compares against these stored
// limits. Hue 350 with tolerance 20 gives the window 330 to 10, which runs through red, while
// saturation and brightness stop at 0 and 100. For tolerances below 0 or from 180 up the hue ends
// may be meaningless, but Selects does not use them then.
void TReplacePixelOp::UpdateRanges()
{
    int H = 0, S = 0, V = 0;
    TConvertColor::RGBToHSB(ChannelOf(Color, 0), ChannelOf(Color, 1), ChannelOf(Color, 2), H, S, V);
    // Beyond a full turn a larger tolerance changes nothing; limiting it keeps the sums
    // below from overflowing.
    const int t = std::clamp(Tolerance, -1000, 1000);
    MinHue = WrapHue(H - t);
    MaxHue = WrapHue(H + t);
    MinSat = std::clamp(S - t, 0, 100);
    MaxSat = std::clamp(S + t, 0, 100);
    MinLum = std::clamp(V - t, 0, 100);
    MaxLum = std::clamp(V + t, 0, 100);
}

bool TReplacePixelOp::Selects(int H, int S, int V) const
{
    // A window of 360 degrees or more holds every hue; its wrapped ends would not say so.
    const bool hueOk = Tolerance >= 180 || (Tolerance >= 0 && HueInWindow(H, MinHue, MaxHue));
    return hueOk && V >= MinLum && V <= MaxLum && S >= MinSat && S <= MaxSat;
}

void TReplacePixelOp::Apply(int&, int& R, int& G, int& B)
{
    int H = 0, S = 0, V = 0;
    TConvertColor::RGBToHSB(R, G, B, H, S, V);
    if (!Selects(H, S, V))
        return;
    SaturateBrighten(WrapHue(H + AddHue), S, V, AddSat, AddBri, R, G, B);
}

void ReplaceLightMask(const TGPBitmap& Source, TGPBitmap& Target, uint32_t Color, int Tolerance)
{
    const int width = Source.GetWidth(), height = Source.GetHeight();
    // The target is reallocated only when its size differs; otherwise its pixels are overwritten
    // in place.
    if (Target.GetWidth() != width || Target.GetHeight() != height)
        Target = TGPBitmap(width, height);
    if (Source.IsNull() || Target.IsNull())
        return;
    // The operator is used only for its selection test and never applied, so the mask agrees with
    // what a replace with the same colour and tolerance would change.
    TReplacePixelOp op;
    op.SetColor(Color);
    op.SetTolerance(Tolerance);
    const int r0 = ChannelOf(Color, 0), g0 = ChannelOf(Color, 1), b0 = ChannelOf(Color, 2);
    // First pass: the distance of every selected pixel, -1 for the others.
    std::vector<int16_t> distance(size_t(width) * size_t(height));
    // Starts at 1 so that the division in the second pass is valid when every selected pixel
    // equals Color or none is selected.
    int largest = 1;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = Source.ScanLine(y);
        int16_t* out = distance.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const int R = ChannelOf(row[x], 0), G = ChannelOf(row[x], 1), B = ChannelOf(row[x], 2);
            int H = 0, S = 0, V = 0;
            TConvertColor::RGBToHSB(R, G, B, H, S, V);
            if (!op.Selects(H, S, V)) {
                out[x] = -1;
                continue;
            }
            // The mean of three channel differences is at most 255, so it fits int16_t and leaves
            // -1 free as the mark for unselected pixels.
            const int d = (std::abs(R - r0) + std::abs(G - g0) + std::abs(B - b0)) / 3;
            out[x] = int16_t(d);
            largest = std::max(largest, d);
        }
    }
    // Second pass: the grey of each pixel from its share of the largest distance; a
    // selected pixel never comes out black.
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = Source.ScanLine(y);
        uint32_t* target = Target.ScanLine(y);
        const int16_t* in = distance.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            // With a largest distance of 60, distance 0 gives 255, 30 gives 128 and 60 gives 1.
            // The factor 254 instead of 255 keeps the last one above the 0 of unselected pixels.
            const uint32_t grey = in[x] < 0 ? 0u : uint32_t(255 - in[x] * 254 / largest);
            target[x] = (row[x] & 0xFF000000u) | grey * 0x010101u;
        }
    }
}

void TReplacePixelOp::SetColor(uint32_t argb)
{
    Color = argb;
    UpdateRanges();
}

void TReplacePixelOp::SetTolerance(int value)
{
    Tolerance = value;
    UpdateRanges();
}

void TReplacePixelOp::SetAddHue(int value)
{
    AddHue = std::clamp(value, -180, 180);
}

void TReplacePixelOp::SetAddSat(int value)
{
    AddSat = std::clamp(value, -100, 100);
}

void TReplacePixelOp::SetAddBri(int value)
{
    AddBri = std::clamp(value, -100, 100);
}

void TExactReplacePixelOp::Apply(int&, int& R, int& G, int& B)
{
    if (!ReplaceList)
        return;
    // List order decides between overlapping entries. Returning at the first match also keeps the
    // new colour from being tested against later entries and replaced a second time.
    for (const TReplaceData& entry : *ReplaceList) {
        const int t = entry.Tolerance;
        if (std::abs(entry.OldR - R) <= t && std::abs(entry.OldG - G) <= t && std::abs(entry.OldB - B) <= t) {
            R = entry.NewR;
            G = entry.NewG;
            B = entry.NewB;
            return;
        }
    }
}

void TMakeTranspPixelOp::Apply(int& A, int& R, int& G, int& B)
{
    const int dr = std::abs(R - ChannelOf(Col, 0)), dg = std::abs(G - ChannelOf(Col, 1)),
              db = std::abs(B - ChannelOf(Col, 2)), da = std::abs(A - int(Col >> 24));
    // Alpha takes part in this test but not in the distance below, and the new alpha does not
    // depend on the old one. Pixels outside the tolerance stay as they are.
    if (dr > TolPix || dg > TolPix || db > TolPix || da > TolPix)
        return;
    // With TolPix 0 only an exact match gets here; the 1 avoids a division by zero and the alpha
    // comes out 0.
    const int t = TolPix == 0 ? 1 : TolPix;
    const int d = std::max({dr, dg, db});
    const int v = d * 255 / t;
    // w is how strongly the ramp v is pulled down inside the tolerance. With TolPix 51 and
    // distance 25, v is 125: SoftEdge 100 makes w 0 and leaves alpha 125, a linear ramp, while
    // SoftEdge 50 makes w 3187 and alpha 0. At distance 51 the pull is 0 and alpha is 255.
    const int w = (100 - SoftEdge) * TolPix * v / 100;
    A = std::max(0, v - (TolPix - d) * w / t);
}

void TMakeTranspPixelOp::SetCol(uint32_t argb)
{
    Col = argb;
}

void TMakeTranspPixelOp::SetTolerancy(int value)
{
    Tolerancy = std::clamp(value, 0, 100);
    // Converts percent to channel steps, 20 giving 51. Apply reads only TolPix, so Tolerancy has
    // to be set through here.
    TolPix = int(std::nearbyint(Tolerancy * 255 / 100.0));
}

void TMakeTranspPixelOp::SetSoftEdge(int value)
{
    SoftEdge = std::clamp(value, 0, 100);
}

void TOpacityPixelOp::Apply(int& A, int&, int&, int&)
{
    // Fully transparent pixels stay so; raising the opacity would otherwise make their hidden
    // colour visible.
    if (A > 0)
        A = Clamp255(A + AddOpacity);
}

void TOpacityPixelOp::SetChange(int value)
{
    AddOpacity = std::clamp(value, -255, 255);
}

void TPreprocessShadowPixelOp::Apply(int& A, int& R, int& G, int& B)
{
    // Red comes from the low byte, the reverse of the ARGB order ChannelOf reads. The colour is
    // set on every pixel, transparent ones included, and only the alpha keeps the shape.
    R = int(Color & 0xFF);
    G = int((Color >> 8) & 0xFF);
    B = int((Color >> 16) & 0xFF);
    if (A > 0)
        A = Clamp255(A + AddOpacity);
}

void TPreprocessShadowPixelOp::SetColor(uint32_t bgr)
{
    Color = bgr & 0xFFFFFFu;
}

void TPreprocessShadowPixelOp::SetChange(int value)
{
    AddOpacity = std::clamp(value, -255, 255);
}

void TPreprocessInnerShadowPixelOp::Apply(int& A, int& R, int& G, int& B)
{
    // Inverting first makes the area outside the shape cast the shadow: with AddOpacity -55 an
    // alpha of 0 becomes 200, while 255 becomes 0 and stays there.
    int inverted = 255 - A;
    TPreprocessShadowPixelOp::Apply(inverted, R, G, B);
    A = inverted;
}

void TColorNoisePixelOp::Apply(int&, int& R, int& G, int& B)
{
    // Each channel takes its own draw, in the order red, green, blue, so the noise is coloured.
    // Reordering the draws or changing their number would alter the result for the same sequence.
    R = Clamp255(R + Random(AddNoise) - AddNoise / 2);
    G = Clamp255(G + Random(AddNoise) - AddNoise / 2);
    B = Clamp255(B + Random(AddNoise) - AddNoise / 2);
}

void TColorNoisePixelOp::SetAddNoise(int value)
{
    AddNoise = std::clamp(value, 0, 600);
}

void TMonoNoisePixelOp::Apply(int&, int& R, int& G, int& B)
{
    // One draw shifts all three channels equally, so a grey pixel stays grey.
    const int n = Random(AddNoise) - AddNoise / 2;
    R = Clamp255(R + n);
    G = Clamp255(G + n);
    B = Clamp255(B + n);
}

void TMonoNoisePixelOp::SetAddNoise(int value)
{
    AddNoise = std::clamp(value, 0, 600);
}

TCurve IdentityCurve()
{
    TCurve curve{};
    for (size_t i = 0; i < curve.size(); ++i)
        curve[i] = uint8_t(i);
    return curve;
}

void TChannelCurvePixelOp::Apply(int&, int& R, int& G, int& B)
{
    // The clamp keeps the index inside the 256 entries even if a caller passes a channel out of
    // range.
    R = CurveR[size_t(Clamp255(R))];
    G = CurveG[size_t(Clamp255(G))];
    B = CurveB[size_t(Clamp255(B))];
}

int TLevelsPixelOp::Level(int c, int v) const
{
    const size_t i = size_t(c);
    // These two exits leave only values with low <= v < high, so the divisor below is positive and
    // t lies in 0..1, where any gamma is valid.
    if (v < ColorInLow[i])
        return ColorOutLow[i];
    if (v >= ColorInHigh[i])
        return ColorOutHigh[i];
    const double t = double(v - ColorInLow[i]) / double(ColorInHigh[i] - ColorInLow[i]);
    // With input 50..150, output 0..200 and gamma 2, the value 100 gives t 0.5, then 0.25, then
    // 50. A gamma above 1 darkens the middle tones and one below 1 lightens them.
    const double out = std::pow(t, Gamma[i]) * (ColorOutHigh[i] - ColorOutLow[i]) + ColorOutLow[i];
    return int(std::nearbyint(std::clamp(out, 0.0, 255.0)));
}

void TLevelsPixelOp::Apply(int&, int& R, int& G, int& B)
{
    R = Level(0, R);
    G = Level(1, G);
    B = Level(2, B);
}

void TLevelsPixelOp::SetColorInLow(uint32_t argb)
{
    for (int c = 0; c < 3; ++c) {
        const size_t i = size_t(c);
        // The cap of 254 leaves room for a high end above it. The end set last wins and pushes the
        // other: low 120 against high 100 moves high to 121. A pair with low below high therefore
        // ends up as given in either order of calls.
        ColorInLow[i] = uint8_t(std::min(ChannelOf(argb, c), 254));
        if (ColorInHigh[i] <= ColorInLow[i])
            ColorInHigh[i] = uint8_t(ColorInLow[i] + 1);
    }
}

void TLevelsPixelOp::SetColorInHigh(uint32_t argb)
{
    for (int c = 0; c < 3; ++c) {
        const size_t i = size_t(c);
        ColorInHigh[i] = uint8_t(std::max(ChannelOf(argb, c), 1));
        if (ColorInLow[i] >= ColorInHigh[i])
            ColorInLow[i] = uint8_t(ColorInHigh[i] - 1);
    }
}

void TLevelsPixelOp::SetColorOutLow(uint32_t argb)
{
    for (int c = 0; c < 3; ++c) {
        const size_t i = size_t(c);
        ColorOutLow[i] = uint8_t(std::min(ChannelOf(argb, c), 254));
        if (ColorOutHigh[i] <= ColorOutLow[i])
            ColorOutHigh[i] = uint8_t(ColorOutLow[i] + 1);
    }
}

void TLevelsPixelOp::SetColorOutHigh(uint32_t argb)
{
    for (int c = 0; c < 3; ++c) {
        const size_t i = size_t(c);
        ColorOutHigh[i] = uint8_t(std::max(ChannelOf(argb, c), 1));
        if (ColorOutLow[i] >= ColorOutHigh[i])
            ColorOutLow[i] = uint8_t(ColorOutHigh[i] - 1);
    }
}

void TLevelsPixelOp::SetGamma(int channel, double value)
{
    // NaN is refused here because std::clamp would let it through, its comparisons all being
    // false; infinities are clamped to the limits.
    if (channel < 0 || channel > 2 || std::isnan(value))
        return;
    Gamma[size_t(channel)] = std::clamp(value, 0.1, 10.0);
}

TCurve TLevelsPixelOp::Table(int channel) const
{
    TCurve table = IdentityCurve();
    // An invalid channel yields the identity curve, in line with the neutral 1.0 of GetGamma.
    // Valid ones go through Level just as Apply does, so table and result agree.
    if (channel >= 0 && channel <= 2)
        for (int v = 0; v < 256; ++v)
            table[size_t(v)] = uint8_t(Level(channel, v));
    return table;
}

double TLevelsPixelOp::GetGamma(int channel) const
{
    return channel >= 0 && channel <= 2 ? Gamma[size_t(channel)] : 1.0;
}

} // namespace velto
