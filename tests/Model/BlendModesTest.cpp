/*
 * Compares the pixel blenders with a small integer model of the same arithmetic. ReferenceValues
 * gives the blend value of each channel for a mode, and ReferenceBlend mixes it with the two
 * colours by their alphas. Pairs supplies the pixels, and Word packs a pixel into one number for
 * comparing and printing. Both the single-pixel Blend and the row loop BlendRow are held to this
 * model, while the erasers, fades and mask blenders further down have formulas of their own.
 * Blenders write through their pointers, so the tests work on copies and keep the inputs.
 */
#include "Model/BlendModes.h"

#include "Model/Convert.h"
#include "Services/Core/Language.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace velto {

namespace {

// Reference model written straight from the formulas, with plain integer division.
int R255(int x)
{
    // Divides by 255 and rounds to nearest, using only shifts. For 127, t is 255 and the result 0;
    // for 128, t is 256, 256 + 1 = 257, and the result is 1.
    const int t = x + 128;
    return (t + (t >> 8)) >> 8;
}

using TValue = std::function<int(int d, int s)>;

std::vector<TValue> ChannelValues()
{
    // The slots of the component modes stay empty, and calling an empty std::function throws, so
    // ReferenceValues must branch on IsComponentMode before it looks here.
    std::vector<TValue> v(BlendModeCount);
    v[bmNormal] = [](int, int s) { return s; };
    v[bmMultiply] = [](int d, int s) { return R255(s * d); };
    v[bmAdditive] = [](int d, int s) { return std::min(255, d + s); };
    // A zero source would divide by zero, so it gives 0 outright. For d = 200, s = 100: 55 * 255 /
    // 100 = 140, and 255 - 140 = 115.
    v[bmColorBurn] = [](int d, int s) { return s == 0 ? 0 : std::max(0, 255 - ((255 - d) * 255) / s); };
    // At s = 255 the divisor would be 0. For d = 50, s = 155: 12750 / 100 = 127.
    v[bmColorDodge] = [](int d, int s) { return s == 255 ? 255 : std::min(255, (d * 255) / (255 - s)); };
    v[bmReflect] = [](int d, int s) { return s == 255 ? 255 : std::min(255, (d * d) / (255 - s)); };
    // Reflect with the two arguments swapped, so the guard moves to d. Heat relates to Freeze in
    // the same way.
    v[bmGlow] = [](int d, int s) { return d == 255 ? 255 : std::min(255, (s * s) / (255 - d)); };
    // The destination picks the branch: d = 64, s = 200 gives R255(25600) = 100, while d = 192, s
    // = 200 gives 255 - R255(6930) = 228.
    v[bmOverlay] = [](int d, int s) { return d < 128 ? R255(2 * s * d) : 255 - R255(2 * (255 - s) * (255 - d)); };
    v[bmDifference] = [](int d, int s) { return std::abs(s - d); };
    // Highest where d + s is 255, and falling on both sides: d = 200, s = 100 gives 255 - 45 =
    // 210.
    v[bmNegation] = [](int d, int s) { return 255 - std::abs(255 - d - s); };
    v[bmLighten] = [](int d, int s) { return std::max(d, s); };
    v[bmDarken] = [](int d, int s) { return std::min(d, s); };
    v[bmScreen] = [](int d, int s) { return d + s - R255(s * d); };
    // The product can reach 130050, for which R255 gives 510, so two full channels cancel to 0.
    v[bmExclusion] = [](int d, int s) { return d + s - R255(2 * s * d); };
    // Moves from the multiplied value m to the screened value sc in proportion to d, truncating at
    // each division. For d = 100, s = 200: m = 78, sc = 222, and 78 + 144 * 100 / 255 = 134.
    v[bmSoftLight] = [](int d, int s) {
        const int m = (d * s) / 255;
        const int sc = 255 - ((255 - d) * (255 - s)) / 255;
        return m + ((sc - m) * d) / 255;
    };
    // The shift divides by 128, not by 255, so s = 127, d = 255 gives 253 and not 255.
    v[bmHardLight] = [](int d, int s) { return s < 128 ? (s * d) >> 7 : 255 - (((255 - d) * (255 - s)) >> 7); };
    // 2 * s may be 256 at s = 128, but the minimum with d keeps the result within a byte.
    v[bmPinLight] = [](int d, int s) { return s <= 128 ? std::min(d, 2 * s) : std::max(d, 2 * (s - 128)); };
    v[bmFreeze] = [](int d, int s) { return s == 0 ? 0 : std::max(0, 255 - ((255 - d) * (255 - d)) / s); };
    v[bmHeat] = [](int d, int s) { return d == 0 ? 0 : std::max(0, 255 - ((255 - s) * (255 - s)) / d); };
    v[bmSubtractive] = [](int d, int s) { return d + s >= 255 ? d + s - 255 : 0; };
    return v;
}

bool IsComponentMode(int mode)
{
    // Relies on the component modes being consecutive in the enumeration.
    return mode >= bmHue && mode <= bmBrightness;
}

// B values of the three channels (blue, green, red) for one mode.
void ReferenceValues(int mode, const TRGBQuad& d, const TRGBQuad& s, int out[3])
{
    static const std::vector<TValue> values = ChannelValues();
    if (!IsComponentMode(mode)) {
        out[0] = values[mode](d.Blue, s.Blue);
        out[1] = values[mode](d.Green, s.Green);
        out[2] = values[mode](d.Red, s.Red);
        return;
    }
    // The component modes work on the whole colour: hue, saturation and brightness start from the
    // destination, and the mode decides which of them the source replaces. bmColor replaces both
    // hue and saturation.
    int dh, ds, db, sh, ss, sb;
    TConvertColor::RGBToHSB(d.Red, d.Green, d.Blue, dh, ds, db);
    TConvertColor::RGBToHSB(s.Red, s.Green, s.Blue, sh, ss, sb);
    int h = dh, sat = ds, br = db;
    if (mode == bmHue || mode == bmColor)
        h = sh;
    if (mode == bmSaturation || mode == bmColor)
        sat = ss;
    if (mode == bmBrightness)
        br = sb;
    int r, g, b;
    TConvertColor::HSBToRGB(h, sat, br, r, g, b);
    // The conversion yields red, green, blue, while out is ordered blue, green, red.
    out[0] = b;
    out[1] = g;
    out[2] = r;
}

// The result colour is a mean with three weights: dw for the destination alone, so for the source
// alone, and both for their overlap, where the blend value applies. They add up to the result
// alpha ar, so the mean stays within 0 to 255 when its inputs do.
TRGBQuad ReferenceBlend(int mode, TRGBQuad d, TRGBQuad s, int opacity, bool keepAlpha = false)
{
    // Opacity is a percentage here and the product is truncated: 255 * 33 / 100 = 84.
    const int sa = s.Alpha * opacity / 100;
    const int dw = R255(d.Alpha * (255 - sa));
    const int ar = dw + sa;
    // Prevents a division by zero. It happens only when both alphas count as 0, so the keepAlpha
    // case needs no separate treatment.
    if (ar == 0)
        return TRGBQuad();
    const int both = R255(d.Alpha * sa);
    const int so = sa - both;
    int b[3];
    ReferenceValues(mode, d, s, b);
    const int dc[3] = {d.Blue, d.Green, d.Red};
    const int sc[3] = {s.Blue, s.Green, s.Red};
    int c[3];
    for (int i = 0; i < 3; ++i) {
        // A value outside the byte range would wrap silently in the casts below, so it is caught
        // here.
        EXPECT_GE(b[i], 0);
        EXPECT_LE(b[i], 255);
        c[i] = (dc[i] * dw + sc[i] * so + b[i] * both) / ar;
    }
    // With keepAlpha the colours are still divided by ar; only the stored alpha differs.
    return {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), keepAlpha ? d.Alpha : uint8_t(ar)};
}

uint32_t Word(const TRGBQuad& p)
{
    // Builds 0xAARRGGBB, the layout that Quad takes apart again.
    return uint32_t(p.Blue) | uint32_t(p.Green) << 8 | uint32_t(p.Red) << 16 | uint32_t(p.Alpha) << 24;
}

TRGBQuad Quad(uint32_t argb)
{
    return {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)};
}

// Pixel pairs: the corners of the value range, transparent and opaque ends, and random ones.
std::vector<std::pair<TRGBQuad, TRGBQuad>> Pairs()
{
    // 127, 128 and 129 straddle the points where Overlay, Hard Light and Pin Light change branch;
    // 0 and 255 reach the guards against zero divisors.
    const uint8_t levels[] = {0, 1, 127, 128, 129, 254, 255};
    std::vector<std::pair<TRGBQuad, TRGBQuad>> pairs;
    for (uint8_t da : levels)
        for (uint8_t sa : levels)
            for (uint8_t dv : levels)
                for (uint8_t sv : levels)
                    pairs.push_back({{dv, uint8_t(255 - dv), 128, da}, {sv, 128, uint8_t(255 - sv), sa}});
    // The fixed seed gives the same pixels on each run, so a reported failure can be repeated.
    // With the 2401 pairs above, the list has 6401 entries.
    std::mt19937 random(7);
    for (int i = 0; i < 4000; ++i)
        pairs.push_back({Quad(random()), Quad(random())});
    return pairs;
}

const int Opacities[] = {0, 1, 33, 50, 99, 100};

} // namespace

TEST(BlendModes, EveryModeMatchesTheFormulaTable)
{
    const auto pairs = Pairs();
    for (int mode = 0; mode < BlendModeCount; ++mode) {
        const auto blend = TBlendUtility::BlendFactory(mode);
        ASSERT_NE(blend, nullptr) << mode;
        int failures = 0;
        for (int opacity : Opacities)
            for (const auto& [d, s] : pairs) {
                TRGBQuad dst = d, src = s;
                blend->Blend(&dst, &src, opacity);
                const TRGBQuad want = ReferenceBlend(mode, d, s, opacity);
                // The counter rises only on a mismatch, and the first four are printed, so a
                // broken mode does not flood the output.
                if (Word(dst) != Word(want) && ++failures < 5)
                    ADD_FAILURE() << "mode " << mode << " opacity " << opacity << " dst " << std::hex << Word(d)
                                  << " src " << Word(s) << " got " << Word(dst) << " want " << Word(want);
                EXPECT_EQ(Word(src), Word(s)) << "the source is never written";
            }
        EXPECT_EQ(failures, 0) << "mode " << mode;
    }
}

// Each mode's row loop against the formulas: the pairs above at every opacity, and every
// pair of alphas, each with four pairs of channel values taken in turn from both ends
// and the middle, which runs the division by the result alpha over all its divisors
// with the largest numerators and the exact multiples. The row is of odd length, so
// the loops' tails run too.
TEST(BlendModes, EveryModesRowMatchesTheFormulaTable)
{
    std::vector<std::vector<std::pair<TRGBQuad, TRGBQuad>>> rows = {Pairs(), {}};
    const uint8_t values[] = {0, 1, 127, 128, 254, 255};
    int turn = 0;
    for (int da = 0; da < 256; ++da)
        for (int sa = 0; sa < 256; ++sa)
            for (int i = 0; i < 4; ++i, turn = (turn + 1) % 36) {
                // turn runs through the 36 combinations of two values, and it carries on from one
                // alpha pair to the next. At turn = 8, dv is values[1] = 1 and sv is values[2] =
                // 127.
                const uint8_t dv = values[turn / 6], sv = values[turn % 6];
                rows[1].push_back({{dv, uint8_t(255 - dv), uint8_t(sv ^ dv), uint8_t(da)},
                                   {sv, uint8_t(dv / 2 + sv / 2), uint8_t(255 - sv), uint8_t(sa)}});
            }
    // 65536 alpha pairs times four is an even 262144; the repeated entry makes it 262145.
    rows[1].push_back(rows[1].front());
    for (int mode = 0; mode < BlendModeCount; ++mode) {
        const auto blend = TBlendUtility::BlendFactory(mode);
        for (size_t r = 0; r < rows.size(); ++r)
            for (int opacity :
                 r == 0 ? std::vector<int>(std::begin(Opacities), std::end(Opacities)) : std::vector<int>{100, 50}) {
                std::vector<TRGBQuad> dst, src;
                for (const auto& [d, s] : rows[r]) {
                    dst.push_back(d);
                    src.push_back(s);
                }
                // Overwrites dst in place, so the expected values below come from rows[r] and not
                // from dst.
                blend->BlendRow(dst.data(), src.data(), int(dst.size()), opacity);
                int failures = 0;
                for (size_t i = 0; i < dst.size(); ++i) {
                    const auto& [d, s] = rows[r][i];
                    const TRGBQuad want = ReferenceBlend(mode, d, s, opacity);
                    if (Word(dst[i]) != Word(want) && ++failures < 5)
                        ADD_FAILURE() << "mode " << mode << " opacity " << opacity << " dst " << std::hex << Word(d)
                                      << " src " << Word(s) << " got " << Word(dst[i]) << " want " << Word(want);
                    if (Word(src[i]) != Word(s) && ++failures < 5)
                        ADD_FAILURE() << "mode " << mode << ": the source is never written";
                }
                ASSERT_EQ(failures, 0) << "mode " << mode << " opacity " << opacity;
            }
    }
}

// A row whose source is the destination a few pixels behind reads what the pixels
// before it wrote, as the pixel rule applied in order does.
TEST(BlendModes, RowsOverTheirOwnPixelsMatchThePixelRuleInOrder)
{
    std::mt19937 random(11);
    std::vector<TRGBQuad> pixels(700);
    for (TRGBQuad& p : pixels)
        p = Quad(random());
    for (int mode = 0; mode < BlendModeCount; ++mode) {
        const auto blend = TBlendUtility::BlendFactory(mode);
        // Even at 300 the ranges overlap: 400 pixels are blended, and from x = 300 on the source
        // has already been written. At 1, each source after the first is the pixel just finished,
        // so a loop that loads several pixels ahead would read old values.
        for (int behind : {1, 3, 8, 300}) {
            std::vector<TRGBQuad> row = pixels, inOrder = pixels;
            // Shortened by the distance, so the destination ends exactly at the last pixel.
            const int count = int(pixels.size()) - behind;
            blend->BlendRow(row.data() + behind, row.data(), count, 70);
            // Must run upwards, since each step may read the result of an earlier one.
            for (int x = 0; x < count; ++x)
                blend->Blend(&inOrder[size_t(x + behind)], &inOrder[size_t(x)], 70);
            for (size_t i = 0; i < row.size(); ++i)
                ASSERT_EQ(Word(row[i]), Word(inOrder[i])) << "mode " << mode << " behind " << behind << " at " << i;
        }
    }
}

TEST(BlendModes, NormalIsExactForEveryAlphaPair)
{
    // Every destination and source alpha: this runs the division by the result alpha
    // over all its divisors and the largest numerators.
    for (int da = 0; da < 256; ++da)
        for (int sa = 0; sa < 256; ++sa) {
            const TRGBQuad d{255, 0, 200, uint8_t(da)}, s{0, 255, 13, uint8_t(sa)};
            TRGBQuad dst = d, src = s;
            NormalBlend.Blend(&dst, &src, 100);
            ASSERT_EQ(Word(dst), Word(ReferenceBlend(bmNormal, d, s, 100))) << da << " " << sa;
        }
    // The row loop agrees with the pixel rule over the same pairs at every opacity.
    for (int opacity : Opacities) {
        std::vector<TRGBQuad> dst, src;
        for (int da = 0; da < 256; ++da)
            for (int sa = 0; sa < 256; ++sa) {
                dst.push_back({uint8_t(da), 0, 200, uint8_t(da)});
                src.push_back({0, uint8_t(sa), 13, uint8_t(sa)});
            }
        // Kept because BlendRow replaces dst, and the model needs the old destination.
        const std::vector<TRGBQuad> before = dst;
        NormalBlend.BlendRow(dst.data(), src.data(), int(dst.size()), opacity);
        for (size_t i = 0; i < dst.size(); ++i)
            ASSERT_EQ(Word(dst[i]), Word(ReferenceBlend(bmNormal, before[i], src[i], opacity))) << opacity << " " << i;
    }
}

TEST(BlendModes, FrameEdgeCases)
{
    for (int mode = 0; mode < BlendModeCount; ++mode) {
        const auto blend = TBlendUtility::BlendFactory(TBlendMode(mode));
        // Opacity 0 or a transparent source keeps a visible destination.
        TRGBQuad dst{10, 20, 30, 40}, src{200, 100, 50, 255};
        // The source alpha counts as 0, so dw is 40 and each colour is multiplied and divided by
        // 40, which returns it unchanged.
        blend->Blend(&dst, &src, 0);
        EXPECT_EQ(Word(dst), Word(TRGBQuad{10, 20, 30, 40})) << mode;
        src.Alpha = 0;
        blend->Blend(&dst, &src, 100);
        EXPECT_EQ(Word(dst), Word(TRGBQuad{10, 20, 30, 40})) << mode;
        // ...and turns a transparent destination into transparent black.
        dst = {10, 20, 30, 0};
        // src.Alpha is still 0 from the step above, so the result alpha is 0 as well.
        blend->Blend(&dst, &src, 100);
        EXPECT_EQ(Word(dst), 0u) << mode;
        // Over a transparent destination the blend value has no effect.
        dst = {10, 20, 30, 0};
        src = {200, 100, 50, 200};
        // 200 * 50 / 100 = 100. With no destination alpha, dw and both are 0, and the source
        // colour alone fills the result at alpha 100.
        blend->Blend(&dst, &src, 50);
        EXPECT_EQ(Word(dst), Word(TRGBQuad{200, 100, 50, 100})) << mode;
        // Opaque over opaque at 100 gives the blend value itself.
        dst = {90, 160, 230, 255};
        src = {40, 250, 120, 255};
        const TRGBQuad d = dst, s = src;
        // Both alphas are 255, so dw and so are 0 and only the overlap weight remains.
        blend->Blend(&dst, &src, 100);
        int b[3];
        ReferenceValues(mode, d, s, b);
        EXPECT_EQ(Word(dst), Word(TRGBQuad{uint8_t(b[0]), uint8_t(b[1]), uint8_t(b[2]), 255})) << mode;
    }
}

TEST(BlendModes, HalfTransparentBlackOverWhite)
{
    // dw = R255(255 * 127) = 127 and the overlap is 128, so each colour is 255 * 127 / 255 = 127,
    // or 0x7F, and the alpha stays 255.
    TRGBQuad dst{255, 255, 255, 255}, src{0, 0, 0, 128};
    NormalBlend.Blend(&dst, &src, 100);
    EXPECT_EQ(Word(dst), 0xFF7F7F7Fu);
}

TEST(BlendModes, FactoryRejectsValuesOutsideTheEnumeration)
{
    // The valid modes are 0 to 23, so 24 is the first value past the end; both plain integers and
    // cast enumerators are tried.
    EXPECT_EQ(TBlendUtility::BlendFactory(24), nullptr);
    EXPECT_EQ(TBlendUtility::BlendFactory(1000), nullptr);
    EXPECT_EQ(TBlendUtility::BlendFactory(-1), nullptr);
    EXPECT_EQ(TBlendUtility::BlendFactory(TBlendMode(24)), nullptr);
    EXPECT_NE(dynamic_cast<TBlendSubtractive*>(TBlendUtility::BlendFactory(23).get()), nullptr);
    EXPECT_NE(dynamic_cast<TBlendLightness*>(TBlendUtility::BlendFactory(bmBrightness).get()), nullptr);
}

namespace {

// Offers the combo box methods that FillBlendCombo is used with, so the filling can be tested
// without a widget.
struct TFakeCombo {
    QStringList Items;
    int Index = -1;
    int currentIndex() const { return Index; }
    void clear()
    {
        Items.clear();
        // Clearing loses the choice, so a refill can keep it only by reading the index beforehand.
        Index = -1;
    }
    void addItem(const QString& text) { Items << text; }
    void setCurrentIndex(int index) { Index = index; }
};

} // namespace

TEST(BlendModes, NamesAndCombo)
{
    EXPECT_EQ(TBlendUtility::GetName(bmNormal), "Normal");
    EXPECT_EQ(TBlendUtility::GetName(bmColorBurn), "Color Burn");
    EXPECT_EQ(TBlendUtility::GetName(bmFreeze), "Freeze");
    EXPECT_EQ(TBlendUtility::GetName(bmSubtractive), "Subtractive");
    EXPECT_EQ(TBlendUtility::GetName(TBlendMode(24)), "");
    EXPECT_EQ(TBlendUtility::GetName(TBlendMode(-1)), "");

    TFakeCombo combo;
    // Nothing is chosen yet, at index -1, and the fill then selects the first entry.
    TBlendUtility::FillBlendCombo(combo);
    EXPECT_EQ(combo.Items.size(), 24);
    EXPECT_EQ(combo.Index, 0);
    EXPECT_EQ(combo.Items[bmSoftLight], "Soft Light");
    combo.Index = 7;
    // A second fill must replace the 24 entries rather than append to them, and must bring back
    // index 7.
    TBlendUtility::FillBlendCombo(combo);
    EXPECT_EQ(combo.Items.size(), 24);
    EXPECT_EQ(combo.Index, 7);
}

TEST(BlendModes, NamesComeFromTheLanguageFile)
{
    const QString path = test::NewTempFolder() + "/German.ini";
    // The bytes C3 A4 are "ä" in UTF-8. The file has no entry for Freeze, so that name must fall
    // back to English.
    ASSERT_TRUE(test::WriteAll(path, "[MSG]\nmsgHeat=Hitze\nmsgBlendSat=S\xC3\xA4ttigung\n"));
    Lang.SetFileName(path);
    EXPECT_EQ(TBlendUtility::GetName(bmHeat), "Hitze");
    EXPECT_EQ(TBlendUtility::GetName(bmSaturation), QString::fromUtf8("S\xC3\xA4ttigung"));
    EXPECT_EQ(TBlendUtility::GetName(bmFreeze), "Freeze");
    // Lang is shared by the whole process. The German file is dropped again because NamesAndCombo
    // expects English names, whichever test runs first.
    Lang.SetFileName(QString());
}

TEST(BlendModes, KeepAlphaWritesOnlyTheColour)
{
    const TBlendNormalKeepAlpha blend;
    const auto pairs = Pairs();
    for (int opacity : Opacities)
        for (const auto& [d, s] : pairs) {
            TRGBQuad dst = d, src = s;
            blend.Blend(&dst, &src, opacity);
            const TRGBQuad want = ReferenceBlend(bmNormal, d, s, opacity, true);
            ASSERT_EQ(Word(dst), Word(want)) << std::hex << Word(d) << " " << Word(s) << " " << opacity;
        }
}

TEST(BlendModes, BlendBackCompositesTheOldDestinationOverTheSource)
{
    const TBlendBack blend;
    TRGBQuad dst{10, 20, 30, 128}, src{200, 150, 100, 255};
    const TRGBQuad d = dst, s = src;
    // Both pixels are written: src receives the old destination, and dst receives that old
    // destination blended over the old source. For blue this is (200 * 127 + 10 * 128) / 255 =
    // 104.
    blend.Blend(&dst, &src, 100);
    EXPECT_EQ(Word(src), Word(d));
    EXPECT_EQ(Word(dst), Word(ReferenceBlend(bmNormal, s, d, 100)));
}

TEST(BlendModes, Erasers)
{
    const TErasePixel erase;
    struct Case {
        uint8_t Da, As;
        int Opacity;
        uint32_t Want;
    };
    // The erased amount is e = As * Opacity / 100, truncated. While e is below Da the alpha drops
    // by e and the colour stays: 200 - 127 = 73, or 0x49. Otherwise the whole pixel becomes 0.
    const Case cases[] = {
        {200, 255, 50, 0x49112233u}, // e = 127 < 200
        {127, 255, 50, 0u},          // e = 127, not below Da
        {255, 255, 100, 0u},
        {255, 0, 100, 0xFF112233u},
        {0, 0, 0, 0u}, // e = 0 is not below 0: transparent black
    };
    for (const Case& c : cases) {
        TRGBQuad dst = Quad((uint32_t(c.Da) << 24) | 0x112233u), src{9, 9, 9, c.As};
        erase.Blend(&dst, &src, c.Opacity);
        EXPECT_EQ(Word(dst), c.Want) << int(c.Da) << " " << int(c.As) << " " << c.Opacity;
    }

    TColErasePixel colErase;
    colErase.SetColor(0x80102030u);
    colErase.SetTolerance(0);
    TRGBQuad src{0, 0, 0, 255};
    // The second pixel differs from the key by 1 in blue, which is enough to miss it at tolerance
    // 0.
    TRGBQuad same = Quad(0xFF102030u), near = Quad(0xFF102031u);
    colErase.Blend(&same, &src, 100);
    colErase.Blend(&near, &src, 100);
    EXPECT_EQ(Word(same), 0u) << "alpha plays no part in the key test";
    EXPECT_EQ(Word(near), 0xFF102031u);

    colErase.SetTolerance(10); // 25 per channel, both bounds inclusive
    // Key red is 16, so 0x29 = 41 lies exactly on the upper bound and 0x2A = 42 just beyond it.
    TRGBQuad inside = Quad(0xFF291039u), outside = Quad(0xFF2A2030u);
    // A match is erased by the opacity and not outright: 255 * 40 / 100 = 102, which leaves 153,
    // or 0x99.
    colErase.Blend(&inside, &src, 40);
    colErase.Blend(&outside, &src, 40);
    EXPECT_EQ(Word(inside), 0x99291039u);
    EXPECT_EQ(Word(outside), 0xFF2A2030u);
}

TEST(BlendModes, BrightenAndDarkenClamp)
{
    const TBrightenPixel brighten;
    const TDarkenPixel darken;
    TRGBQuad src{0, 0, 0, 255};
    TRGBQuad dst{250, 100, 3, 77};
    // The amount comes from the source alpha and the opacity. It is added to the three colours and
    // clamped at 255, so blue stops there instead of wrapping from 260; alpha 77 stays.
    brighten.Blend(&dst, &src, 40); // amount (40 * 255 div 10) div 100 = 10
    EXPECT_EQ(Word(dst), Word(TRGBQuad{255, 110, 13, 77}));
    dst = {250, 100, 3, 77};
    // The same amount of 10 is subtracted, and red stops at 0 instead of going to -7.
    darken.Blend(&dst, &src, 40);
    EXPECT_EQ(Word(dst), Word(TRGBQuad{240, 90, 0, 77}));
    dst = {250, 100, 3, 77};
    src.Alpha = 3;
    brighten.Blend(&dst, &src, 100); // (300 div 10) div 100 = 0
    EXPECT_EQ(Word(dst), Word(TRGBQuad{250, 100, 3, 77}));
}

TEST(BlendModes, FadeMatchesItsFormula)
{
    const TFadePixel fade;
    for (int da = 0; da < 256; da += 3)
        for (int as = 0; as < 256; as += 5)
            for (int opacity : {0, 1, 128, 200, 255}) {
                TRGBQuad dst{1, 2, 3, uint8_t(da)}, src{4, 5, 6, uint8_t(as)};
                fade.Blend(&dst, &src, opacity);
                // Opacity runs to 255 here, not to 100. k is the source alpha in percent, and o
                // the part of the destination alpha at stake, of which k percent is kept. For da =
                // 255, as = 130, opacity = 128: k = 50, o = 127, and the alpha becomes 255 - 127 +
                // 63 = 191.
                const int k = as * 100 / 255;
                const int o = ((opacity * 100 / 255) * da) / 100;
                ASSERT_EQ(Word(dst), Word(TRGBQuad{1, 2, 3, uint8_t((da - o + o * k / 100) % 256)}));
            }
    TRGBQuad dst{1, 2, 3, 255}, opaque{0, 0, 0, 255}, clear{0, 0, 0, 0};
    // At full opacity the source alpha alone decides: an opaque source keeps the pixel, and a
    // clear one then empties the same pixel.
    fade.Blend(&dst, &opaque, 255);
    EXPECT_EQ(dst.Alpha, 255);
    fade.Blend(&dst, &clear, 255);
    EXPECT_EQ(dst.Alpha, 0);
}

TEST(BlendModes, MaskPixelRoundsToNearest)
{
    const TMaskPixel mask;
    for (int d = 0; d < 256; ++d)
        for (int s = 0; s < 256; s += 3)
            for (int opacity = 0; opacity < 256; opacity += 17) {
                TRGBQuad dst{uint8_t(d), uint8_t(s), uint8_t(d), uint8_t(255 - d)};
                TRGBQuad src{uint8_t(s), uint8_t(d), uint8_t(255 - s), uint8_t(s)};
                const TRGBQuad before = dst;
                mask.Blend(&dst, &src, opacity);
                // Alpha is mixed like a colour channel. From 100 towards 0 at opacity 17 the exact
                // value is 93.33, which gives 93.
                auto want = [&](int dv, int sv) { return uint8_t(std::nearbyint(dv - opacity * ((dv - sv) / 255.0))); };
                ASSERT_EQ(Word(dst), Word(TRGBQuad{want(before.Blue, src.Blue), want(before.Green, src.Green),
                                                   want(before.Red, src.Red), want(before.Alpha, src.Alpha)}))
                    << d << " " << s << " " << opacity;
            }
    TRGBQuad dst{1, 2, 3, 4}, src{200, 100, 50, 25};
    mask.Blend(&dst, &src, 0);
    EXPECT_EQ(Word(dst), Word(TRGBQuad{1, 2, 3, 4}));
    mask.Blend(&dst, &src, 255);
    EXPECT_EQ(Word(dst), Word(src));
}

TEST(BlendModes, MaskBlendTruncatesAndFillsTransparentColour)
{
    for (int d = 0; d < 256; d += 5)
        for (int s = 0; s < 256; s += 7)
            for (int opacity = 0; opacity < 256; opacity += 15) {
                TRGBQuad dst{uint8_t(d), uint8_t(d), uint8_t(d), uint8_t(d)};
                TRGBQuad src{uint8_t(s), uint8_t(255 - s), uint8_t(s), uint8_t(s)};
                const TRGBQuad before = dst;
                MaskBlend.Blend(&dst, &src, opacity);
                // The change is truncated towards zero, so the result stops short on the side of
                // the old value. From 100 towards 0 at opacity 15 the change is 5.88, cut to 5,
                // which gives 95 where rounding would give 94.
                auto want = [&](int dv, int sv) { return uint8_t(dv - std::trunc((dv - sv) * opacity / 255.0)); };
                // A fully transparent destination has its colour replaced by that of the source
                // before mixing, so only its alpha moves gradually.
                const int db = before.Alpha == 0 ? src.Blue : before.Blue;
                const int dg = before.Alpha == 0 ? src.Green : before.Green;
                const int dr = before.Alpha == 0 ? src.Red : before.Red;
                ASSERT_EQ(Word(dst), Word(TRGBQuad{want(db, src.Blue), want(dg, src.Green), want(dr, src.Red),
                                                   want(before.Alpha, src.Alpha)}));
            }
    TRGBQuad dst{9, 9, 9, 0}, src{200, 100, 50, 128};
    MaskBlend.Blend(&dst, &src, 0);
    EXPECT_EQ(Word(dst), Word(TRGBQuad{200, 100, 50, 0})) << "colour taken over, alpha kept";
    dst = {1, 2, 3, 4};
    MaskBlend.Blend(&dst, &src, 255);
    EXPECT_EQ(Word(dst), Word(src));
}

} // namespace velto
