/*
 * Checks the conversion helpers for colours, units, byte order, strings, coordinates, clamping and
 * binary digits. Most tests hold hand-computed tables that concentrate on ties, zero sizes and
 * values out of range. The colour conversions are also run over their full input range against
 * reference functions written here in single precision. Exact equality is demanded there, so the
 * rounding rule and the float arithmetic are both part of what is fixed.
 */
#include "Model/Convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace velto {

TEST(ConvertColor, HsbOfPrimariesAndGreys)
{
    struct Case {
        int R, G, B, H, S, Br;
    };
    // For 8, 7, 7 the spread is 1 and the largest channel 8, so saturation is 1 / 8 = 12.5 per
    // cent and becomes 12; brightness is 800 / 255, about 3.1, and becomes 3. Greys have no spread
    // and report hue 0 and saturation 0.
    const Case cases[] = {
        {255, 0, 0, 0, 100, 100},   {0, 0, 255, 240, 100, 100},  {128, 128, 128, 0, 0, 50},
        {0, 255, 0, 120, 100, 100}, {255, 255, 0, 60, 100, 100}, {255, 0, 255, 300, 100, 100},
        {0, 0, 0, 0, 0, 0},         {8, 7, 7, 0, 12, 3}, // saturation 12.5 rounds to even
    };
    for (const Case& c : cases) {
        // No expected value is -1, so an output that is never written shows up as a failure.
        int h = -1, s = -1, br = -1;
        TConvertColor::RGBToHSB(c.R, c.G, c.B, h, s, br);
        EXPECT_EQ(h, c.H) << c.R << "," << c.G << "," << c.B;
        EXPECT_EQ(s, c.S) << c.R << "," << c.G << "," << c.B;
        EXPECT_EQ(br, c.Br) << c.R << "," << c.G << "," << c.B;
    }
}

TEST(ConvertColor, RgbOfHsb)
{
    struct Case {
        int H, S, B, R, G, Bl;
    };
    // Hue 30 lies halfway through the first sixth, so green is 0.5 * 255 = 127.5 and goes to the
    // even 128. Hues of 360 and 720 wrap round to red, while a negative hue does not wrap.
    const Case cases[] = {
        {360, 100, 100, 255, 0, 0},   // 360 is 0
        {-1, 100, 50, 128, 128, 128}, // a negative hue gives grey; 127.5 rounds to even
        {0, 0, 30, 76, 76, 76},       // 76.5 rounds to even
        {120, 100, 100, 0, 255, 0},   {240, 100, 100, 0, 0, 255}, {300, 100, 100, 255, 0, 255},
        {30, 100, 100, 255, 128, 0},  {720, 100, 100, 255, 0, 0},
    };
    for (const Case& c : cases) {
        int r = -1, g = -1, b = -1;
        TConvertColor::HSBToRGB(c.H, c.S, c.B, r, g, b);
        EXPECT_EQ(r, c.R) << c.H << "," << c.S << "," << c.B;
        EXPECT_EQ(g, c.G) << c.H << "," << c.S << "," << c.B;
        EXPECT_EQ(b, c.Bl) << c.H << "," << c.S << "," << c.B;
    }
}

TEST(ConvertColor, HtmlGreyAndCmyk)
{
    EXPECT_EQ(TConvertColor::RGBToHTML(255, 0, 16), "#FF0010");
    // Each channel takes two upper-case digits, so 10 needs its leading zero: 0A.
    EXPECT_EQ(TConvertColor::RGBToHTML(10, 171, 205), "#0AABCD");
    int gray = -1;
    // Grey must map to itself at 255 and at 1 although the result is truncated, so the weights may
    // not add up to slightly less than 1. Red 100 must give 30; a weight of 0.299 would truncate
    // to 29.
    TConvertColor::RGBToGray(255, 255, 255, gray);
    EXPECT_EQ(gray, 255);
    TConvertColor::RGBToGray(1, 1, 1, gray);
    EXPECT_EQ(gray, 1);
    TConvertColor::RGBToGray(100, 0, 0, gray);
    EXPECT_EQ(gray, 30);
    TConvertColor::RGBToGray(0, 0, 9, gray); // 0.99 truncates
    EXPECT_EQ(gray, 0);
    int r = -1, g = -1, b = -1;
    // Without black, each ink takes its share off 255: cyan 50 leaves 127.5, magenta 0 leaves 255
    // and yellow 100 leaves 0. Full black gives 0 in all three channels.
    TConvertColor::CMYKToRGB(50, 0, 100, 0, r, g, b);
    EXPECT_EQ(r, 128); // 127.5
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 0);
    TConvertColor::CMYKToRGB(0, 0, 0, 100, r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
}

TEST(ConvertUnit, PercentsRoundHalvesToEven)
{
    EXPECT_DOUBLE_EQ(TConvertUnit::PixelToPercent(1, 4), 25.0);
    // A whole of zero yields 0 per cent instead of a division by zero.
    EXPECT_DOUBLE_EQ(TConvertUnit::PixelToPercent(3, 0), 0.0);
    // Half of 1, 3 and 5 is 0.5, 1.5 and 2.5; rounding halves to even gives 0, 2 and 2, where
    // rounding up would give 1, 2 and 3.
    EXPECT_EQ(TConvertUnit::PercentToPixel(50, 1), 0);
    EXPECT_EQ(TConvertUnit::PercentToPixel(50, 3), 2);
    EXPECT_EQ(TConvertUnit::PercentToPixel(50, 5), 2);
    EXPECT_EQ(TConvertUnit::PercentToPixel(10, 0), 0);
    EXPECT_EQ(TConvertUnit::PercentToPixel(12.5, 4), 0);
    EXPECT_EQ(TConvertUnit::PercentToPixel(37.5, 4), 2);
    EXPECT_EQ(TConvertUnit::PercentToPixel(33.3, 0), 0);
}

TEST(ConvertEndian, SwapsBytes)
{
    EXPECT_EQ(TConvertEndian::Swap2(0x12345678u), 0x7856u); // the high half is ignored
    EXPECT_EQ(TConvertEndian::Swap4(0x12345678u), 0x78563412u);
    EXPECT_EQ(TConvertEndian::Swap4(0xFF000001u), 0x010000FFu);
}

TEST(ConvertString, BigEndianUtf16RoundTrip)
{
    // The length counts UTF-16 units, not bytes: two units make four bytes, high byte first.
    QByteArray bytes = TConvertString::StringToByteArray("AB", 2);
    // The explicit length is needed because the literal starts with a zero byte, which would
    // otherwise end it at once.
    EXPECT_EQ(bytes, QByteArray("\x00\x41\x00\x42", 4));
    EXPECT_EQ(TConvertString::ByteArrayToString(bytes, 2), QString("AB"));
    // Reading swaps the caller's own buffer, so the same array cannot be read again for the same
    // text.
    EXPECT_EQ(bytes, QByteArray("\x41\x00\x42\x00", 4)); // turned in place

    // Three characters but four units, since the last one is a surrogate pair; hence 8 bytes. Byte
    // 2 is the high byte of the second unit, 0x4E2D.
    const QString text = QString::fromUtf16(u"\u00e9\u4e2d\U0001F600");
    QByteArray wide = TConvertString::StringToByteArray(text, int(text.size()));
    ASSERT_EQ(wide.size(), 8);
    EXPECT_EQ(uint8_t(wide[2]), 0x4E);
    EXPECT_EQ(TConvertString::ByteArrayToString(wide, int(text.size())), text);

    // A length beyond the text is filled up with zero units, and a negative length gives an empty
    // array.
    EXPECT_EQ(TConvertString::StringToByteArray("A", 3), QByteArray("\x00\x41\x00\x00\x00\x00", 6));
    EXPECT_TRUE(TConvertString::StringToByteArray("A", -1).isEmpty());
}

TEST(ConvertString, LengthBeyondTheBufferFails)
{
    // Three bytes hold one whole unit, while two units need four. The failure must come before any
    // swapping, which is why the bytes are compared again afterwards.
    QByteArray bytes("\x00\x41\x00", 3);
    EXPECT_FALSE(TConvertString::ByteArrayToString(bytes, 2));
    EXPECT_FALSE(TConvertString::ByteArrayToString(bytes, -1));
    EXPECT_EQ(bytes, QByteArray("\x00\x41\x00", 3));
    // Length 0 is a success with an empty string, distinct from the empty optional of a failure.
    EXPECT_EQ(TConvertString::ByteArrayToString(bytes, 0), QString());
    // Long names are fine: no fixed buffer.
    QByteArray big = TConvertString::StringToByteArray(QString(65535, QChar('x')), 65535);
    EXPECT_EQ(TConvertString::ByteArrayToString(big, 65535)->size(), 65535);
}

TEST(ConvertCoordinate, FittingPictures)
{
    auto expectRect = [](const TGPRectF& r, float x, float y, float w, float h) {
        EXPECT_FLOAT_EQ(r.X, x);
        EXPECT_FLOAT_EQ(r.Y, y);
        EXPECT_FLOAT_EQ(r.Width, w);
        EXPECT_FLOAT_EQ(r.Height, h);
    };
    // GetImgDest shrinks to fit but does not enlarge, then centres: 16 in 48 leaves (48 - 16) / 2
    // = 16 on the left. The origins 5, 5 and 9, 9 in the third call have no effect on the result.
    expectRect(TConvertCoordinate::GetImgDest({0, 0, 48, 32}, {0, 0, 16, 16}), 16, 8, 16, 16);
    expectRect(TConvertCoordinate::GetImgDest({0, 0, 32, 32}, {0, 0, 64, 32}), 0, 8, 32, 16);
    expectRect(TConvertCoordinate::GetImgDest({5, 5, 32, 32}, {9, 9, 32, 64}), 8, 0, 16, 32);
    expectRect(TConvertCoordinate::GetImgDest({0, 0, 10, 10}, {0, 0, 3, 4}), 3.5f, 3, 3, 4);

    // GetImgDest2 keeps the picture's size. A picture larger than the area starts at 0 instead of
    // at a negative offset.
    expectRect(TConvertCoordinate::GetImgDest2({0, 0, 48, 32}, {0, 0, 16, 16}), 16, 8, 16, 16);
    expectRect(TConvertCoordinate::GetImgDest2({0, 0, 16, 16}, {0, 0, 48, 32}), 0, 0, 48, 32);

    // GetImgDest3 also enlarges, by the smaller ratio: 48 / 16 = 3 and 32 / 16 = 2, so the factor
    // is 2 and the left offset (48 - 32) / 2 = 8.
    expectRect(TConvertCoordinate::GetImgDest3({0, 0, 48, 32}, {0, 0, 16, 16}), 8, 0, 32, 32);
    // 10 x 2.5 has its height rounded to even; the offsets keep the exact size.
    expectRect(TConvertCoordinate::GetImgDest3({0, 0, 10, 10}, {0, 0, 8, 2}), 0, 3.75f, 10, 2);
    expectRect(TConvertCoordinate::GetImgDest3({0, 0, 10, 10}, {0, 0, 0, 2}), 5, 5, 0, 0);
}

TEST(ConvertCoordinate, ImportedSizes)
{
    struct Case {
        int W, H, MaxW, MaxH, RW, RH;
    };
    // Pictures within the limit keep their size. A very flat one can end with height 0: 4 x 1
    // limited to 2 gives 1 * 2 / 4 = 0.5. In the last row 100 * 100 / 300 gives 33, although the
    // height limit is 20.
    const Case cases[] = {
        {100, 50, 100, 100, 100, 50}, {200, 100, 64, 64, 64, 32}, {10, 10, 64, 64, 10, 10},
        {50, 100, 64, 64, 32, 64},    {64, 64, 64, 64, 64, 64},   {4, 1, 2, 2, 2, 0}, // 0.5 rounds to 0
        {4, 3, 2, 2, 2, 2},                                                           // 1.5 rounds to 2
        {300, 100, 100, 20, 100, 33}, // only the width limit counts in the width case
    };
    for (const Case& c : cases) {
        // Equal limits go to the one-limit function, so the last row is the one that reaches
        // GetImportedSize2.
        const TPoint size = c.MaxW == c.MaxH ? TConvertCoordinate::GetImportedSize(c.W, c.H, c.MaxW)
                                             : TConvertCoordinate::GetImportedSize2(c.W, c.H, c.MaxW, c.MaxH);
        EXPECT_EQ(size, (TPoint{c.RW, c.RH})) << c.W << "x" << c.H;
    }
    EXPECT_EQ(TConvertCoordinate::GetImportedSize(0, 0, 0), (TPoint{0, 0}));
}

TEST(ConvertCoordinate, ClippingAndRectangles)
{
    // The origin 7, 7 must not matter: clipping is against 0, 0 to 10, 8. A rectangle at -2 with
    // width 5 keeps 3 units from 0. One wholly outside keeps a zero width, at 0 on the left side
    // but at its own x on the right.
    const TGPRect bounds{7, 7, 10, 8};
    struct Case {
        TGPRect In, Out;
    };
    const Case cases[] = {
        {{2, 2, 3, 3}, {2, 2, 3, 3}},  {{-2, -1, 5, 4}, {0, 0, 3, 3}}, {{8, 6, 5, 5}, {8, 6, 2, 2}},
        {{-9, 0, 5, 5}, {0, 0, 0, 5}}, {{12, 0, 3, 3}, {12, 0, 0, 3}}, {{0, 0, 0x7FFFFFFF, 3}, {0, 0, 10, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TConvertCoordinate::GetNormalizeDrawingRect(bounds, c.In), c.Out) << c.In.X << "," << c.In.Y;

    EXPECT_EQ(TConvertCoordinate::GetRect2({5, 1}, {2, 7}), (TGPRect{2, 1, 3, 6}));
    EXPECT_EQ(TConvertCoordinate::GetRect({5, 1}, {2, 7}), (TGPRectF{2, 1, 3, 6}));
    // Each axis is ordered by itself: x is swapped from 5, 2 to 2, 5, while y is already in order
    // and stays.
    int x1 = 5, y1 = 1, x2 = 2, y2 = 7;
    TConvertCoordinate::NormalizeCoordinates(x1, y1, x2, y2);
    EXPECT_EQ((TRect{x1, y1, x2, y2}), (TRect{2, 1, 5, 7}));
}

TEST(Normalize, Clamps)
{
    EXPECT_EQ(TNormalize::Clamp(-0.5, 0, 1), 0);
    EXPECT_EQ(TNormalize::Clamp(1.5, 0, 1), 1);
    EXPECT_EQ(TNormalize::Clamp(0.25, 0, 1), 0.25);
    // Angles are clamped, not wrapped: 400 becomes 359 rather than 40, and -5 becomes 0.
    int angle = 400;
    TNormalize::MakeAngle(angle);
    EXPECT_EQ(angle, 359);
    angle = -5;
    TNormalize::MakeAngle(angle);
    EXPECT_EQ(angle, 0);
    uint8_t percent = 200;
    TNormalize::MakePercent(percent);
    EXPECT_EQ(percent, 100);
    int value = 7;
    TNormalize::MakeInterval(value, 10, 20);
    EXPECT_EQ(value, 10);
    uint8_t small = 30;
    TNormalize::MakeInterval(small, 10, 20);
    EXPECT_EQ(small, 20);
}

TEST(ConvertBase, BinaryDigits)
{
    EXPECT_EQ(TConvertBase::ConvertToBinary(0xA5), "10100101");
    EXPECT_EQ(TConvertBase::ConvertToBinary(0), "00000000");
    EXPECT_EQ(TConvertBase::ConvertToDecimal("10100101"), uint8_t(165));
    // Eight characters are read and the rest is ignored. Digits above 1 are weighted like any
    // other, so eight nines give 9 * 255 = 2295, which leaves 247 in a byte. A non-digit among the
    // eight, or fewer than eight characters, is a failure.
    EXPECT_EQ(TConvertBase::ConvertToDecimal("11111111tail"), uint8_t(255));
    EXPECT_EQ(TConvertBase::ConvertToDecimal("99999999"), uint8_t(2295 % 256));
    EXPECT_FALSE(TConvertBase::ConvertToDecimal("1010010x"));
    EXPECT_FALSE(TConvertBase::ConvertToDecimal("101"));
}

namespace {

// The single-precision rule the conversions keep, written out as the reference.
int RoundHalfEven(float value)
{
    // nearbyint follows the current rounding mode, which by default takes halves to even: 2.5
    // becomes 2 and 3.5 becomes 4.
    return int(std::nearbyint(double(value)));
}

void ReferenceHsbToRgb(int H, int S, int B, int& R, int& G, int& Bl)
{
    const float h = float(H % 360) / 360.0f, s = float(S) / 100.0f, v = float(B) * 255.0f / 100.0f;
    // The hue is cut into six sextants: i picks the row of the table below and f is the position
    // inside it. The constants stay float because double intermediates could tip a result that
    // lies close to a half.
    const float x = h / (1.0f / 6.0f), i = std::floor(x), f = x - i;
    const float p = (1 - s) * v, q = (1 - s * f) * v, t = (1 - (1 - f) * s) * v;
    const float rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    // The cap keeps the row index inside the table however the float quotient rounds.
    const int sextant = std::min(int(i), 5);
    R = RoundHalfEven(rgb[sextant][0]);
    G = RoundHalfEven(rgb[sextant][1]);
    Bl = RoundHalfEven(rgb[sextant][2]);
}

void ReferenceRgbToHsb(int R, int G, int B, int& H, int& S, int& Br)
{
    const float c[3] = {float(R), float(G), float(B)};
    // Strict comparisons let the earlier channel win a tie. Magenta has red and blue equal, counts
    // as led by red and gets a hue of -1 sixth, which is lifted by a full turn to 300 degrees.
    int min = G < R ? 1 : 0, max = G > R ? 1 : 0;
    if (c[2] < c[min])
        min = 2;
    if (c[2] > c[max])
        max = 2;
    const float delta = c[max] - c[min];
    float hue = 0, saturation = 0;
    // Greys skip this block, which also keeps black from dividing by a largest channel of 0.
    if (delta != 0) {
        hue = max == 0 ? (c[1] - c[2]) / delta : max == 1 ? (c[2] - c[0]) / delta + 2 : (c[0] - c[1]) / delta + 4;
        saturation = delta / c[max];
        hue = hue * (1.0f / 6.0f);
        if (hue < 0)
            hue += 1;
    }
    // A hue just under the full turn can round to 360 and must become 0: for 255, 0, 1 it is about
    // 359.8.
    H = RoundHalfEven(hue * 360.0f) % 360;
    S = RoundHalfEven(saturation * 100.0f);
    Br = RoundHalfEven(c[max] * 100.0f / 255.0f);
}

} // namespace

TEST(ConvertColor, HsbToRgbKeepsTheSinglePrecisionResultEverywhere)
{
    // Covers 360 * 101 * 101 combinations. ASSERT stops at the first mismatch, so a broken rule
    // does not flood the log.
    for (int h = 0; h < 360; ++h)
        for (int s = 0; s <= 100; ++s)
            for (int b = 0; b <= 100; ++b) {
                int r, g, bl, wr, wg, wb;
                TConvertColor::HSBToRGB(h, s, b, r, g, bl);
                ReferenceHsbToRgb(h, s, b, wr, wg, wb);
                ASSERT_TRUE(r == wr && g == wg && bl == wb) << h << "," << s << "," << b;
            }
}

TEST(ConvertColor, RgbToHsbKeepsTheSinglePrecisionResultEverywhere)
{
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                int h, s, br, wh, ws, wb;
                TConvertColor::RGBToHSB(r, g, b, h, s, br);
                ReferenceRgbToHsb(r, g, b, wh, ws, wb);
                ASSERT_TRUE(h == wh && s == ws && br == wb) << r << "," << g << "," << b;
            }
}

TEST(ConvertColor, EachComponentAloneEqualsTheWholeConversion)
{
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                int h, s, br;
                TConvertColor::RGBToHSB(r, g, b, h, s, br);
                // The separate functions must follow the full conversion in any change to it, as
                // they are compared over all 16,777,216 colours.
                ASSERT_TRUE(TConvertColor::HueOf(r, g, b) == h && TConvertColor::SaturationOf(r, g, b) == s &&
                            TConvertColor::BrightnessOf(r, g, b) == br)
                    << r << "," << g << "," << b;
            }
    // Outside the channel range every component comes from the single-precision rule.
    for (const auto& c : {std::array<int, 3>{300, 20, 10}, std::array<int, 3>{-5, 40, 90}}) {
        int h, s, br;
        TConvertColor::RGBToHSB(c[0], c[1], c[2], h, s, br);
        EXPECT_EQ(TConvertColor::HueOf(c[0], c[1], c[2]), h);
        EXPECT_EQ(TConvertColor::SaturationOf(c[0], c[1], c[2]), s);
        EXPECT_EQ(TConvertColor::BrightnessOf(c[0], c[1], c[2]), br);
    }
}

} // namespace velto
