/*
 * Applies colour, geometry and edge effects to a bitmap in place. The colour adjustments fill a
 * pixel operator from their parameters and hand it to Run, which picks the masked or the
 * whole-frame pass. The flips and the half turn move pixels directly in a write view and take no
 * mask. The shadows and the fade first build a second bitmap of the frame's size, and the mask
 * takes part only when that is combined with the frame. Bevel derives padded maps from the frame's
 * alpha and blends light and shade in at the end.
 */
#include "Processing/Adjustment.h"

#include "Model/BlendModes.h"
#include "Model/GDIUtils.h"
#include "Platform/GPBrush.h"
#include "Platform/GPGraphics.h"
#include "Processing/GaussBlur.h"
#include "Processing/Gradient.h"
#include "Processing/GradientToBrush.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace velto {

namespace {

// Integer division drops the fraction toward zero, so 50 gives 127, -50 gives -127 and 100 gives
// exactly 255.
int Percent255(int value)
{
    return value * 255 / 100;
}

// The work copy of the shadows: transparent, with the frame drawn on it at the offset.
TGPBitmap ShiftedCopy(TGPBitmap& Frame, int OffsetX, int OffsetY)
{
    TGPBitmap work(Frame.GetWidth(), Frame.GetHeight());
    TGDIBitmap::Blend(Frame, work, OffsetX, OffsetY, NormalBlend, 100);
    return work;
}

// Step of the bevel's map: one byte per pixel, the value all three channels of a grey
// work bitmap would hold.
using TMap = std::vector<uint8_t>;

} // namespace

bool TAdjustment::MaskFits(const TGPBitmap& Frame, const TGPBitmap* Mask)
{
    return Mask && !Mask->IsNull() && Mask->GetWidth() == Frame.GetWidth() && Mask->GetHeight() == Frame.GetHeight();
}

void TAdjustment::Run(TGPBitmap& Frame, const TGPBitmap* Mask, TUnaryPixelOp& Op)
{
    if (MaskFits(Frame, Mask))
        TImageProcess::ProcessMasked(Frame, *Mask, Op);
    else
        TImageProcess::Process(Frame, Op);
}

void TAdjustment::ColorBalance(TGPBitmap& Frame, const TGPBitmap* Mask, int Red, int Green, int Blue)
{
    TColorBalancePixelOp op;
    op.SetAddRed(Percent255(Red));
    op.SetAddGreen(Percent255(Green));
    op.SetAddBlue(Percent255(Blue));
    Run(Frame, Mask, op);
}

void TAdjustment::Colorize(TGPBitmap& Frame, const TGPBitmap* Mask, int Hue, int Saturation, int Brightness)
{
    TColorizePixelOp op;
    // The signed hue of -180..180 becomes 0..360, so an input of 0 sets 180.
    op.SetHue(Hue + 180);
    op.SetAddSat(Saturation);
    op.SetAddBri(Brightness);
    Run(Frame, Mask, op);
}

void TAdjustment::Contrast(TGPBitmap& Frame, const TGPBitmap* Mask, int Contrast, int Brightness, bool Legacy)
{
    TBrightnessContrastPixelOp op;
    op.SetAddCon(Contrast);
    op.SetAddBri(Percent255(Brightness));
    op.UseLegacy = Legacy;
    Run(Frame, Mask, op);
}

void TAdjustment::CurvesChannel(TGPBitmap& Frame, const TGPBitmap* Mask, const TCurve& Red, const TCurve& Green,
                                const TCurve& Blue)
{
    TChannelCurvePixelOp op;
    op.CurveR = Red;
    op.CurveG = Green;
    op.CurveB = Blue;
    Run(Frame, Mask, op);
}

void TAdjustment::ExactReplaceColor(TGPBitmap& Frame, const TGPBitmap* Mask, const TArrayOfReplaceData& List)
{
    TExactReplacePixelOp op;
    // The operator gets only a pointer to the list, which must stay alive and unchanged until Run
    // returns.
    op.ReplaceList = &List;
    Run(Frame, Mask, op);
}

void TAdjustment::Hue(TGPBitmap& Frame, const TGPBitmap* Mask, int Hue, int Saturation, int Brightness, int RangeStart,
                      int RangeStop)
{
    THuePixelOp op;
    op.SetAddHue(Hue);
    op.SetAddSat(Saturation);
    op.SetAddBri(Brightness);
    op.SetRangeStart(RangeStart);
    op.SetRangeStop(RangeStop);
    Run(Frame, Mask, op);
}

void TAdjustment::Levels(TGPBitmap& Frame, const TGPBitmap* Mask, uint32_t InLow, uint32_t InHigh, uint32_t OutLow,
                         uint32_t OutHigh, double GammaRed, double GammaGreen, double GammaBlue)
{
    TLevelsPixelOp op;
    op.SetColorInLow(InLow);
    op.SetColorInHigh(InHigh);
    op.SetColorOutLow(OutLow);
    op.SetColorOutHigh(OutHigh);
    // Gamma indexes 0, 1 and 2 are red, green and blue, as for Table below. The tables must be
    // taken after every level and gamma is set.
    op.SetGamma(0, GammaRed);
    op.SetGamma(1, GammaGreen);
    op.SetGamma(2, GammaBlue);
    // Each channel's value maps on its own: a table per channel gives the operator's
    // pixels without a power per pixel.
    TChannelCurvePixelOp tables;
    tables.CurveR = op.Table(0);
    tables.CurveG = op.Table(1);
    tables.CurveB = op.Table(2);
    Run(Frame, Mask, tables);
}

void TAdjustment::MakeColorTransparent(TGPBitmap& Frame, const TGPBitmap* Mask, uint32_t Color, int Tolerance,
                                       int SoftEdge)
{
    TMakeTranspPixelOp op;
    op.SetCol(Color);
    op.SetTolerancy(Tolerance);
    op.SetSoftEdge(SoftEdge);
    Run(Frame, Mask, op);
}

void TAdjustment::Noise(TGPBitmap& Frame, const TGPBitmap* Mask, int Amount, bool Mono)
{
    if (Mono) {
        TMonoNoisePixelOp op;
        op.SetAddNoise(Amount);
        Run(Frame, Mask, op);
    } else {
        TColorNoisePixelOp op;
        op.SetAddNoise(Amount);
        Run(Frame, Mask, op);
    }
}

void TAdjustment::Opacity(TGPBitmap& Frame, const TGPBitmap* Mask, int Change)
{
    TOpacityPixelOp op;
    op.SetChange(Percent255(Change));
    Run(Frame, Mask, op);
}

void TAdjustment::ReplaceColor(TGPBitmap& Frame, const TGPBitmap* Mask, uint32_t Color, int Tolerance, int Hue,
                               int Saturation, int Brightness)
{
    TReplacePixelOp op;
    op.SetColor(Color);
    op.SetTolerance(Tolerance);
    op.SetAddHue(Hue);
    op.SetAddSat(Saturation);
    op.SetAddBri(Brightness);
    Run(Frame, Mask, op);
}

void TAdjustment::FlipHoriz(TGPBitmap& Frame)
{
    const TBitmapWriteView data = Frame.WriteView();
    if (!data)
        return;
    for (int y = 0; y < data.Height(); ++y) {
        uint32_t* row = data.Row(y);
        std::reverse(row, row + data.Width());
    }
}

void TAdjustment::FlipVert(TGPBitmap& Frame)
{
    const TBitmapWriteView data = Frame.WriteView();
    if (!data)
        return;
    for (int top = 0, bottom = data.Height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(data.Row(top), data.Row(top) + data.Width(), data.Row(bottom));
}

void TAdjustment::Rotate180(TGPBitmap& Frame)
{
    const TBitmapWriteView data = Frame.WriteView();
    if (!data)
        return;
    const int w = data.Width();
    int top = 0;
    int bottom = data.Height() - 1;
    // A half turn is a vertical flip plus a horizontal one, so each pair of rows is swapped and
    // both are then reversed.
    for (; top < bottom; ++top, --bottom) {
        uint32_t* a = data.Row(top);
        uint32_t* b = data.Row(bottom);
        std::swap_ranges(a, a + w, b);
        std::reverse(a, a + w);
        std::reverse(b, b + w);
    }
    // An odd height leaves a middle row with no partner, which still needs its pixels reversed.
    // With an even height top has already passed bottom.
    if (top == bottom)
        std::reverse(data.Row(top), data.Row(top) + w);
}

void TAdjustment::Shadow(TGPBitmap& Frame, const TGPBitmap* Mask, uint32_t Color, int Opacity, int Size, int OffsetX,
                         int OffsetY)
{
    if (Frame.IsNull())
        return;
    TGPBitmap work = ShiftedCopy(Frame, OffsetX, OffsetY);
    TPreprocessShadowPixelOp op;
    op.SetColor(Color);
    op.SetChange(Percent255(Opacity));
    // The whole copy is recoloured before the blur, so the blur spreads the shadow's colour and
    // alpha, not the frame's. The mask waits for the final step.
    TImageProcess::Process(work, op);
    GBlurFast(work, Size);
    TGDIBitmap::Blend(Frame, work, 0, 0, NormalBlend, 100);
    // The composite replaces the frame: blending it over the frame would lay the frame's
    // half-transparent pixels over themselves a second time.
    if (MaskFits(Frame, Mask)) {
        const TMaskPixel toward;
        TGDIBitmap::FadeOutMask(work, Frame, *Mask, 0, 0, Frame.GetWidth(), Frame.GetHeight(), toward);
    } else {
        TGDIBitmap::Copy(work, Frame, 0, 0, Frame.GetWidth(), Frame.GetHeight());
    }
}

void TAdjustment::InnerShadow(TGPBitmap& Frame, const TGPBitmap* Mask, uint32_t Color, int Opacity, int Size,
                              int OffsetX, int OffsetY)
{
    if (Frame.IsNull())
        return;
    TGPBitmap work = ShiftedCopy(Frame, OffsetX, OffsetY);
    TPreprocessInnerShadowPixelOp op;
    op.SetColor(Color);
    op.SetChange(Percent255(Opacity));
    TImageProcess::Process(work, op);
    GBlurFast(work, Size);
    // The order is the reverse of Shadow's: the blurred copy is laid over the frame, and keepAlpha
    // stops it from showing up where the frame is transparent.
    const TBlendNormalKeepAlpha keepAlpha;
    if (MaskFits(Frame, Mask))
        TGDIBitmap::BlendMask(work, Frame, *Mask, 0, 0, keepAlpha, 100);
    else
        TGDIBitmap::Blend(work, Frame, 0, 0, keepAlpha, 100);
}

void TAdjustment::Fadeout(TGPBitmap& Frame, const TGPBitmap* Mask, const TGradient& Gradient, TFadeoutStyle Style,
                          const TGPRect& Rect)
{
    if (Frame.IsNull() || Rect.IsEmpty())
        return;
    const int x = Rect.X, y = Rect.Y, w = Rect.Width, h = Rect.Height;
    TGPBitmap fade(Frame.GetWidth(), Frame.GetHeight());
    struct TEnds {
        int X1, Y1, X2, Y2;
        TGradientType Type;
    };
    // By default the line runs from the top left to the bottom right corner, which the down
    // diagonal uses unchanged.
    TEnds ends{x, y, x + w, y + h, gtLinear};
    switch (Style) {
    case foVertical:
        ends = {x, y, x, y + h, gtLinear};
        break;
    case foHorizontal:
        ends = {x, y, x + w, y, gtLinear};
        break;
    case foDiagonalUp:
        ends = {x, y + h, x + w, y, gtLinear};
        break;
    case foDiagonalDown:
        break;
    case foDiamond:
        ends.Type = gtDiamond;
        break;
    case foRadial:
        ends.Type = gtRadial;
        break;
    }
    TGradientToBrush maker;
    const auto brush = maker.CreateGradientBrush(&Gradient, w, h, ends.X1, ends.Y1, ends.X2, ends.Y2, false, ends.Type);
    {
        TGPGraphics graphics(fade);
        const TGPRectF area{float(x), float(y), float(w), float(h)};
        if (Style == foRadial && Gradient.Count() > 0) {
            // The corners outside the ellipse keep the first stop.
            graphics.Clear(Gradient.GetItem(0)->Color);
            // Source copy with a fully transparent brush cuts the ellipse back to zero. In
            // source-over mode that brush would change nothing, and a translucent gradient would
            // then mix with the first stop already lying there.
            graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
            graphics.FillEllipse(TGPSolidBrush(0), area);
            graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceOver);
        }
        if (brush)
            graphics.FillRectangle(*brush, area);
    }
    const TFadePixel fadeAlpha;
    if (MaskFits(Frame, Mask))
        TGDIBitmap::FadeOutMask(fade, Frame, *Mask, x, y, w, h, fadeAlpha);
    else
        TGDIBitmap::FadeOut(fade, Frame, x, y, w, h, fadeAlpha);
}

void BevelGreyBlur(uint8_t* Map, int Width, int Height)
{
    if (Width < 3 || Height < 3)
        return;
    // Neighbours are read from a copy, because Map is overwritten and blurred values would
    // otherwise feed into later pixels.
    const TMap copy(Map, Map + size_t(Width) * size_t(Height));
    for (int y = 1; y < Height - 1; ++y) {
        const uint8_t* up = copy.data() + size_t(y - 1) * size_t(Width);
        const uint8_t* mid = up + Width;
        const uint8_t* down = mid + Width;
        uint8_t* out = Map + size_t(y) * size_t(Width);
        for (int x = 1; x < Width - 1; ++x) {
            const int around =
                up[x - 1] + up[x] + up[x + 1] + mid[x - 1] + mid[x + 1] + down[x - 1] + down[x] + down[x + 1];
            // A flat area of 100 becomes 3300 / 29 = 113, while one of 250 would reach 284 and is
            // held at 255.
            out[x] = uint8_t(std::min((mid[x] + 4 * around) / 29, 255));
        }
    }
}

void TAdjustment::Bevel(TGPBitmap& Frame, const TGPBitmap* Mask, int Angle, int Size, int Elevation, int Soften,
                        uint32_t Highlight, uint32_t ShadowColor, int HighlightOpacity, int ShadowOpacity)
{
    if (Frame.IsNull())
        return;
    const TBitmapWriteView data = Frame.WriteView();
    if (!data)
        return;
    const int fw = data.Width(), fh = data.Height();
    // Three empty pixels surround the frame on every side, so frame pixel (0, 0) sits at (3, 3). A
    // shape that touches the frame's border still meets zeros there and gets an edge.
    const int w = fw + 6, h = fh + 6;
    const size_t count = size_t(w) * size_t(h);
    const auto at = [w](int x, int y) { return size_t(y) * size_t(w) + size_t(x); };
    // A size of -1 would make the divisor Size + 1 zero further down. At 0 every shape pixel
    // starts at full height.
    Size = std::max(Size, 0);

    // Height map: 1 under the shape, grown by one for every erosion step survived.
    std::vector<int> height(count, 0);
    for (int y = 0; y < fh; ++y) {
        const uint32_t* row = data.Row(y);
        for (int x = 0; x < fw; ++x)
            if (row[x] >> 24)
                height[at(x + 3, y + 3)] = 1;
    }
    {
        std::vector<uint8_t> current(count), next(count);
        for (size_t i = 0; i < count; ++i)
            current[i] = next[i] = uint8_t(height[i]);
        for (int step = 0; step < Size; ++step) {
            bool any = false;
            for (int y = 1; y < h - 1; ++y)
                for (int x = 1; x < w - 1; ++x) {
                    const size_t i = at(x, y);
                    // A pixel survives only when it and its four direct neighbours are all still
                    // set, so each step peels one layer off the shape.
                    const bool keep = current[i] && current[i - 1] && current[i + 1] && current[i - size_t(w)] &&
                                      current[i + size_t(w)];
                    next[i] = keep ? 1 : 0;
                    if (keep) {
                        ++height[i];
                        any = true;
                    }
                }
            std::swap(current, next);
            // Once nothing survives, every later step adds nothing either.
            if (!any)
                break;
        }
    }
    TMap map(count);
    // Heights run from 1 to Size + 1 under the shape and are scaled to bytes. With Size 3 the rim
    // gets 1 * 255 / 4 = 63, the layers behind it 127 and 191, and everything deeper 255.
    for (size_t i = 0; i < count; ++i)
        map[i] = uint8_t(std::min(height[i] * 255 / (Size + 1), 255));
    BevelGreyBlur(map.data(), w, h);

    const double toRad = std::numbers::pi / 180.0;
    // Unit vector toward the light. The y part is negated because rows count downward, so a low
    // light at 90 degrees brightens edges that face the top.
    const double lx = std::cos(Elevation * toRad) * std::cos(Angle * toRad);
    const double ly = -std::cos(Elevation * toRad) * std::sin(Angle * toRad);
    const double lz = std::sin(Elevation * toRad);
    TMap light(count, 0), shade(count, 0);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const int e = map[at(x, y)];
            // Empty ground at 0 and the flat top at 255 are not treated as slope, so both maps
            // start at 0 there.
            if (e <= 0 || e >= 255)
                continue;
            // The slope is the drop to the column on the right and to the row below, the nearest
            // pixel weighted double. With a z of 1 it forms the surface normal, and d is its
            // cosine with the light. For heights 191, 127, 63 falling to the right, nx is 64 and
            // ny 0; light from angle 0 and elevation 0 gives 64 / 64.008, stored as 254.
            const double nx = e - (2.0 * map[at(x + 1, y)] + map[at(x + 1, y - 1)] + map[at(x + 1, y + 1)]) / 4.0;
            const double ny = e - (2.0 * map[at(x, y + 1)] + map[at(x + 1, y + 1)] + map[at(x - 1, y + 1)]) / 4.0;
            double d = (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1.0);
            if (std::isnan(d))
                d = 0;
            if (d > 0)
                light[at(x, y)] = uint8_t(std::min(d * 255.0, 255.0));
            else
                shade[at(x, y)] = uint8_t(std::min(-d * 255.0, 255.0));
        }
    // Softening can spread light and shade into each other's pixels, so from here on a pixel may
    // hold both. A count of 0 or less skips it.
    for (int pass = 0; pass < Soften; ++pass) {
        BevelGreyBlur(shade.data(), w, h);
        BevelGreyBlur(light.data(), w, h);
    }
    // Halves round away from zero here.
    for (size_t i = 0; i < count; ++i) {
        // Both maps fade as the height rises, which lets the relief run out before the plateau. At
        // height 191 keep is 64, so a shade of 200 drops to 50.
        const int keep = 255 - map[i];
        shade[i] = uint8_t(std::lround(shade[i] * keep / 255.0));
        light[i] = uint8_t(std::lround(light[i] * keep / 255.0));
    }

    const bool masked = MaskFits(Frame, Mask);
    const TBitmapReadView amounts = masked ? Mask->ReadView() : TBitmapReadView();
    const auto lay = [](uint32_t& pixel, uint32_t colour, uint8_t amount, int opacity) {
        const uint32_t alpha = pixel & 0xFF000000u;
        // The map's amount takes the place of the colour's own alpha byte, so that byte of
        // Highlight and ShadowColor has no effect.
        uint32_t source = (colour & 0x00FFFFFFu) | (uint32_t(amount) << 24);
        NormalBlend.Blend(reinterpret_cast<TRGBQuad*>(&pixel), reinterpret_cast<TRGBQuad*>(&source), opacity);
        pixel = (pixel & 0x00FFFFFFu) | alpha;
    };
    for (int y = 0; y < fh; ++y) {
        uint32_t* row = data.Row(y);
        const uint32_t* maskRow = masked && amounts ? amounts.Row(y) : nullptr;
        for (int x = 0; x < fw; ++x) {
            const size_t i = at(x + 3, y + 3);
            if (!(row[x] >> 24) || map[i] == 0 || map[i] == 255)
                continue;
            int shadeOpacity = ShadowOpacity, lightOpacity = HighlightOpacity;
            if (maskRow) {
                // The mask scales the opacity percentage: a red of 128 turns 50 into 25. It limits
                // only the strength, since the relief itself was computed from the whole frame.
                const int red = int((maskRow[x] >> 16) & 0xFF);
                shadeOpacity = red * ShadowOpacity / 255;
                lightOpacity = red * HighlightOpacity / 255;
            }
            // Shade goes first, so where softening left both, the highlight lies on top.
            if (shade[i])
                lay(row[x], ShadowColor, shade[i], shadeOpacity);
            if (light[i])
                lay(row[x], Highlight, light[i], lightOpacity);
        }
    }
}

} // namespace velto
