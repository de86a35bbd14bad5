/*
 * Converts colours, units, byte orders, text and rectangles, and limits values to ranges, with no
 * state beyond tables computed at compile time. RGBToHSB and HSBToRGB first try an exact integer
 * form, which declines inputs outside its range and results too near a rounding half, and then
 * fall back to single precision. HueOf, SaturationOf and BrightnessOf repeat that integer
 * arithmetic for one component, so a change to the rounding has to be carried through all of them.
 */
#include "Model/Convert.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

namespace velto {

namespace {

// Halves to even, saturated so that no float-to-int conversion can overflow.
int RoundToInt(double value)
{
    // NaN fails both range tests below and would reach the cast, so it is caught first.
    if (std::isnan(value))
        return 0;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    return int(rounded);
}

// The single-precision rule that defines the colour conversions. The integer forms
// below give the same results and fall back to it where an exact value lies so close
// to a rounding half that single precision decides the result.
void HSBToRGBSingle(int H, int S, int B, int& R, int& G, int& Bl)
{
    if (H > 359)
        H %= 360;
    // Single precision throughout, as the colour dialogs' round trips expect.
    const float h = float(H) / 360.0f;
    const float s = float(S) / 100.0f;
    const float v = float(B) * 255.0f / 100.0f;
    // A negative hue is not wrapped above; it yields a grey of the given brightness, whatever the
    // saturation.
    if (h < 0) {
        R = G = Bl = RoundToInt(v);
        return;
    }
    // The hue in sixths of the wheel: the whole part picks the sextant and f is the position
    // inside it. A hue of 90 gives about 1.5, half way through sextant 1.
    const float x = h / (1.0f / 6.0f);
    const float i = std::floor(x);
    const float f = x - i;
    // p is the lowest channel, q falls from v to p across a sextant, and t rises from p to v.
    const float p = (1 - s) * v;
    const float q = (1 - s * f) * v;
    const float t = (1 - (1 - f) * s) * v;
    float r, g, b;
    switch (int(i)) {
    case 0:
        r = v;
        g = t;
        b = p;
        break;
    case 1:
        r = q;
        g = v;
        b = p;
        break;
    case 2:
        r = p;
        g = v;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = v;
        break;
    case 4:
        r = t;
        g = p;
        b = v;
        break;
    default:
        r = v;
        g = p;
        b = q;
        break;
    }
    R = RoundToInt(r);
    G = RoundToInt(g);
    Bl = RoundToInt(b);
}

void RGBToHSBSingle(int R, int G, int B, int& H, int& S, int& Br)
{
    const float c[3] = {float(R), float(G), float(B)};
    int min = 0;
    if (G < R)
        min = 1;
    if (c[2] < c[min])
        min = 2;
    // Strict comparisons let red win a tie with green, and either win one with blue. The integer
    // form breaks ties in the same order, so both pick the same hue formula.
    int max = 0;
    if (G > R)
        max = 1;
    if (c[2] > c[max])
        max = 2;
    const float delta = c[max] - c[min];
    float hue = 0, saturation = 0, value = c[0];
    // Greys keep hue and saturation at 0, and black does not divide by its zero maximum.
    if (delta != 0) {
        if (max == 0)
            hue = (c[1] - c[2]) / delta;
        else if (max == 1)
            hue = (c[2] - c[0]) / delta + 2;
        else
            hue = (c[0] - c[1]) / delta + 4;
        saturation = delta / c[max];
        value = c[max];
        hue = hue * (1.0f / 6.0f);
        if (hue < 0)
            hue += 1;
    }
    H = RoundToInt(hue * 360.0f) % 360;
    S = RoundToInt(saturation * 100.0f);
    Br = RoundToInt(value * 100.0f / 255.0f);
}

// num / den to nearest (num >= 0, den > 0); false when the exact value lies within a
// thousandth of a half, farther than any single-precision error of the rule above.
constexpr bool RoundAwayFromHalf(int64_t num, int64_t den, int& out)
{
    const int64_t quotient = num / den;
    // Twice the remainder less den is negative below the half and positive above it. For 8 / 3 the
    // quotient is 2 and twice is 1, so the result is 3; for 7 / 2 twice is 0 and the value is
    // refused.
    const int64_t twice = 2 * (num - quotient * den) - den;
    if ((twice < 0 ? -twice : twice) * 1000 < den)
        return false;
    out = int(quotient + (twice >= 0 ? 1 : 0));
    return true;
}

// Brightness, saturation and the sextant's falling and rising channels are the exact
// fractions 255 B / 100, 255 B (100 - S) / 10000 and 255 B (6000 - S F) / 600000 for
// the hue's offset F within its sextant. The first two come from tables.

// 255 B / 100 to nearest by brightness: exact in single precision at a half, which
// rounds to even.
constexpr std::array<uint8_t, 101> MakeBrightnessValues()
{
    std::array<uint8_t, 101> table{};
    for (int b = 0; b <= 100; ++b) {
        // Adding 50 rounds halves up, and the next step takes an odd result back to the even
        // neighbour. Brightness 30 is 76.5, which becomes 77 and then 76; brightness 50 is 127.5
        // and stays at 128.
        int v = (255 * b + 50) / 100;
        if (255 * b % 100 == 50 && (v & 1))
            --v;
        table[size_t(b)] = uint8_t(v);
    }
    return table;
}
constexpr std::array<uint8_t, 101> BrightnessValues = MakeBrightnessValues();

// 255 B (100 - S) / 10000 to nearest at S * 101 + B; -1 where it lies too near a half.
constexpr std::array<int16_t, 101 * 101> MakeFloorValues()
{
    // The entries are 16 bits wide because they reach 255 and still need -1 as a separate mark.
    std::array<int16_t, 101 * 101> table{};
    for (int s = 0; s <= 100; ++s)
        for (int b = 0; b <= 100; ++b) {
            int p = 0;
            // Saturation 50 at brightness 100 is exactly 127.5, so its entry is -1.
            table[size_t(s * 101 + b)] =
                RoundAwayFromHalf(255 * int64_t(b) * (100 - s), 10000, p) ? int16_t(p) : int16_t(-1);
        }
    return table;
}
constexpr std::array<int16_t, 101 * 101> FloorValues = MakeFloorValues();

// Which of brightness, floor and the moving channel red, green and blue take in each
// sextant.
constexpr uint8_t SextantChannels[6][3] = {{0, 2, 1}, {2, 0, 1}, {1, 0, 2}, {1, 2, 0}, {2, 1, 0}, {0, 1, 2}};

bool HSBToRGBExact(int H, int S, int B, int& R, int& G, int& Bl)
{
    // A refusal here or below leaves R, G and Bl unwritten. Negative hues are left to the
    // single-precision form, which turns them into greys.
    if (H < 0 || S < 0 || S > 100 || B < 0 || B > 100)
        return false;
    if (H >= 360)
        H %= 360;
    const int sextant = H / 60;
    const int offset = H - 60 * sextant;
    const int p = FloorValues[size_t(S * 101 + B)];
    // The channel falls through odd sextants and rises through even ones.
    const int along = (sextant & 1) ? offset : 60 - offset;
    int moving = 0;
    // Hue 20 at full saturation and brightness lies 20 into sextant 0, so along is 40 and the
    // channel is 25500 * 2000 / 600000 = 85. With a floor of 0 the colour is 255, 85, 0.
    if (p < 0 || !RoundAwayFromHalf(255 * int64_t(B) * (6000 - S * along), 600000, moving))
        return false;
    const int values[3] = {BrightnessValues[size_t(B)], p, moving};
    const uint8_t* channels = SextantChannels[sextant];
    R = values[channels[0]];
    G = values[channels[1]];
    Bl = values[channels[2]];
    return true;
}

// Exact n / a and n % a for 0 <= n < 2^24 and 1 <= a <= 255 without a divide: with
// m = ceil(2^32 / a) the error m a - 2^32 is below a, so n m / 2^32 stays under the
// next integer while n a < 2^32.
constexpr std::array<uint64_t, 256> MakeReciprocals()
{
    // Entry 0 stays 0 and must not be used as a divisor; the callers return for greys, black
    // included, before they divide.
    std::array<uint64_t, 256> table{};
    for (uint64_t a = 1; a < 256; ++a)
        table[a] = ((uint64_t(1) << 32) + a - 1) / a;
    return table;
}
constexpr std::array<uint64_t, 256> Reciprocals = MakeReciprocals();

inline void DivideSmall(int n, int a, int& quotient, int& rest)
{
    // The callers pass less than 60 * 6 * 255 = 91800, well inside the bound above. For 1000 / 7
    // this gives quotient 142 and rest 6.
    quotient = int((uint64_t(n) * Reciprocals[size_t(a)]) >> 32);
    rest = n - quotient * a;
}

// Hue is 60 n / delta degrees for n sixths of the colour wheel, saturation
// 100 delta / max and brightness 100 max / 255, which has an odd denominator and so
// never lies at a half.
bool RGBToHSBExact(int R, int G, int B, int& H, int& S, int& Br)
{
    // A bit above the low byte, including the sign bits of a negative value, means a channel
    // outside 0..255, which the reciprocal table does not cover.
    if ((R | G | B) & ~0xFF)
        return false;
    int max = R, sextant = 0;
    if (G > R)
        max = G, sextant = 1;
    if (B > max)
        max = B, sextant = 2;
    const int min = std::min({R, G, B});
    const int delta = max - min;
    if (delta == 0) {
        H = S = 0;
        // This is 100 max / 255 plus one half, rounded down: a maximum of 128 gives 25855 / 510 =
        // 50.
        Br = (200 * max + 255) / 510;
        return true;
    }
    // Here sextant numbers the largest channel, whose range is centred on 0, 2 or 4 sixths of the
    // wheel. Only a red maximum with blue above green makes n negative, and a full turn of 6 delta
    // is then added.
    int n = sextant == 0 ? G - B : sextant == 1 ? B - R + 2 * delta : R - G + 4 * delta;
    if (n < 0)
        n += 6 * delta;
    // For 200, 100, 50 delta is 150 and n is 50, so the hue is 3000 / 150 = 20 and the saturation
    // 15000 / 200 = 75, both without a rest.
    int hue = 0, hueRest = 0, sat = 0, satRest = 0;
    DivideSmall(60 * n, delta, hue, hueRest);
    DivideSmall(100 * delta, max, sat, satRest);
    hueRest *= 2;
    satRest *= 2;
    // At an exact half the single-precision rounding decides, as for the saturation 0.5 of 200,
    // 199, 199. Other rests miss the half by at least 1/510. H, S and Br are still unwritten at
    // this point.
    if (hueRest == delta || satRest == max)
        return false;
    // A hue can round up to 360 and must wrap: 255, 0, 1 lies at about 359.8 and gives 0.
    H = (hue + (hueRest > delta)) % 360;
    S = sat + (satRest > max);
    Br = (200 * max + 255) / 510;
    return true;
}

} // namespace

void TConvertColor::HSBToRGB(int H, int S, int B, int& R, int& G, int& Bl)
{
    if (!HSBToRGBExact(H, S, B, R, G, Bl))
        HSBToRGBSingle(H, S, B, R, G, Bl);
}

void TConvertColor::RGBToHSB(int R, int G, int B, int& H, int& S, int& Br)
{
    if (!RGBToHSBExact(R, G, B, H, S, Br))
        RGBToHSBSingle(R, G, B, H, S, Br);
}

// Finds the hue as RGBToHSBExact does, but without the saturation division. It falls back only
// when the hue itself lies at a half, while RGBToHSB also does so for a half in the saturation, so
// equal results rely on both forms agreeing elsewhere.
int TConvertColor::HueOf(int R, int G, int B)
{
    int h = 0, s = 0, br = 0;
    if ((R | G | B) & ~0xFF) {
        RGBToHSBSingle(R, G, B, h, s, br);
        return h;
    }
    int max = R, sextant = 0;
    if (G > R)
        max = G, sextant = 1;
    if (B > max)
        max = B, sextant = 2;
    const int delta = max - std::min({R, G, B});
    if (delta == 0)
        return 0;
    int n = sextant == 0 ? G - B : sextant == 1 ? B - R + 2 * delta : R - G + 4 * delta;
    if (n < 0)
        n += 6 * delta;
    int hue = 0, rest = 0;
    DivideSmall(60 * n, delta, hue, rest);
    if (2 * rest == delta) {
        RGBToHSBSingle(R, G, B, h, s, br);
        return h;
    }
    return (hue + (2 * rest > delta)) % 360;
}

int TConvertColor::SaturationOf(int R, int G, int B)
{
    int h = 0, s = 0, br = 0;
    if ((R | G | B) & ~0xFF) {
        RGBToHSBSingle(R, G, B, h, s, br);
        return s;
    }
    const int max = std::max({R, G, B});
    const int delta = max - std::min({R, G, B});
    // This also keeps the zero maximum of black out of the division.
    if (delta == 0)
        return 0;
    int sat = 0, rest = 0;
    DivideSmall(100 * delta, max, sat, rest);
    // The same half test as in RGBToHSBExact, so a value such as 0.5 is rounded by the
    // single-precision rule here too.
    if (2 * rest == max) {
        RGBToHSBSingle(R, G, B, h, s, br);
        return s;
    }
    return sat + (2 * rest > max);
}

int TConvertColor::BrightnessOf(int R, int G, int B)
{
    if ((R | G | B) & ~0xFF) {
        int h = 0, s = 0, br = 0;
        RGBToHSBSingle(R, G, B, h, s, br);
        return br;
    }
    // No fallback is needed within 0..255, because 100 max / 255 cannot lie at a half.
    return (200 * std::max({R, G, B}) + 255) / 510;
}

QString TConvertColor::RGBToHTML(int R, int G, int B)
{
    // The precision pads to two digits but does not cut, so the six-digit form needs channels
    // within 0..255: 10, 5, 255 gives #0A05FF.
    return QString::asprintf("#%.2X%.2X%.2X", unsigned(R), unsigned(G), unsigned(B));
}

void TConvertColor::RGBToGray(int R, int G, int B, int& Gray)
{
    // The weights add up to 100, so a grey keeps its value. The fraction is dropped, pure red
    // giving 76 from 76.5, and the 64-bit terms keep large inputs from overflowing.
    Gray = int((30 * int64_t(R) + 59 * int64_t(G) + 11 * int64_t(B)) / 100);
}

void TConvertColor::CMYKToRGB(int C, int M, int Y, int K, int& R, int& G, int& B)
{
    const double k = K / 100.0;
    // The component covers only the share that black leaves free. With C 50 and K 20 the ink is
    // 0.2 + 0.8 * 0.5 = 0.6, so red is 0.4 * 255 = 102. Percentages outside 0..100 are not limited
    // and can give channels outside 0..255.
    auto channel = [k](int component) { return RoundToInt((1 - (k + (1 - k) * component / 100.0)) * 255); };
    R = channel(C);
    G = channel(M);
    B = channel(Y);
}

double TConvertUnit::PixelToPercent(int Value, int Total)
{
    if (Total == 0)
        return 0;
    // Going to double before multiplying keeps large pixel values from overflowing an int.
    return double(Value) * 100 / Total;
}

int TConvertUnit::PercentToPixel(int Percent, int Total)
{
    if (Total == 0)
        return 0;
    // Halves go to the even pixel: 50 percent of 5 gives 2, and 50 percent of 7 gives 4.
    return RoundToInt(double(Percent) * Total / 100);
}

int TConvertUnit::PercentToPixel(double Percent, int Total)
{
    if (Total == 0)
        return 0;
    return RoundToInt(Total * Percent / 100);
}

uint16_t TConvertEndian::Swap2(uint32_t Value)
{
    // Only the low 16 bits count: 0x1234 becomes 0x3412 and higher bits are dropped.
    return uint16_t(((Value & 0xFF) << 8) | ((Value >> 8) & 0xFF));
}

uint32_t TConvertEndian::Swap4(uint32_t Value)
{
    // Reverses all four bytes, so 0x11223344 becomes 0x44332211; a second call restores the value.
    return (Value >> 24) | ((Value >> 8) & 0xFF00) | ((Value << 8) & 0xFF0000) | (Value << 24);
}

QByteArray TConvertString::StringToByteArray(const QString& S, int Len)
{
    if (Len <= 0)
        return {};
    // The result has Len * 2 bytes whatever the text length, high byte first. Longer text is cut
    // after Len UTF-16 units and shorter text leaves zeros: "A" with Len 2 gives 00 41 00 00.
    QByteArray buffer(qsizetype(Len) * 2, '\0');
    const qsizetype count = std::min<qsizetype>(Len, S.size());
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = S.at(i).unicode();
        buffer[2 * i] = char(unit >> 8);
        buffer[2 * i + 1] = char(unit & 0xFF);
    }
    return buffer;
}

// Reads Len units stored high byte first and also swaps the bytes of those units in Buf. A second
// call on the same buffer would therefore read them reversed. Zero units are kept as characters
// and do not end the text.
std::optional<QString> TConvertString::ByteArrayToString(QByteArray& Buf, int Len)
{
    // The length is widened before doubling so that it cannot overflow, and a refused buffer is
    // left unchanged.
    if (Len < 0 || qsizetype(Len) * 2 > Buf.size())
        return std::nullopt;
    QString result(Len, Qt::Uninitialized);
    // The non-const data() detaches a shared QByteArray, so other copies keep their byte order.
    char* bytes = Buf.data();
    for (int i = 0; i < Len; ++i) {
        const uint8_t high = uint8_t(bytes[2 * i]);
        const uint8_t low = uint8_t(bytes[2 * i + 1]);
        bytes[2 * i] = char(low);
        bytes[2 * i + 1] = char(high);
        result[i] = QChar(char16_t((high << 8) | low));
    }
    return result;
}

// Centres Src in Dest, shrinking it in proportion if either side is too long but not enlarging it.
// The X and Y of Dest are not read, so the result is relative to its corner.
TGPRectF TConvertCoordinate::GetImgDest(const TGPRectF& Dest, const TGPRectF& Src)
{
    float w = Src.Width;
    float h = Src.Height;
    if (Src.Width > Dest.Width || Src.Height > Dest.Height) {
        if (Src.Width <= 0 || Src.Height <= 0)
            return {Dest.Width / 2, Dest.Height / 2, 0, 0};
        const float ex = Dest.Width * 100 / Src.Width;
        const float ey = Dest.Height * 100 / Src.Height;
        // The smaller percentage fits both sides. For 200 x 50 in 100 x 100, ex is 50 and ey 200,
        // so the size becomes 100 x 25 at 0, 37.5.
        if (ex >= ey) {
            h = Dest.Height;
            w = Src.Width * ey / 100;
        } else {
            w = Dest.Width;
            h = Src.Height * ex / 100;
        }
    }
    return {(Dest.Width - w) / 2, (Dest.Height - h) / 2, w, h};
}

TGPRectF TConvertCoordinate::GetImgDest2(const TGPRectF& Dest, const TGPRectF& Src)
{
    // The size is kept as it is. A source larger than Dest starts at 0 and runs over the right or
    // bottom edge instead of being centred at a negative position.
    return {std::max(0.0f, (Dest.Width - Src.Width) / 2), std::max(0.0f, (Dest.Height - Src.Height) / 2), Src.Width,
            Src.Height};
}

// Fits Src to Dest as GetImgDest does, but also enlarges a smaller source.
TGPRectF TConvertCoordinate::GetImgDest3(const TGPRectF& Dest, const TGPRectF& Src)
{
    if (Src.Width <= 0 || Src.Height <= 0)
        return {Dest.Width / 2, Dest.Height / 2, 0, 0};
    const float ex = Dest.Width * 100 / Src.Width;
    const float ey = Dest.Height * 100 / Src.Height;
    float w, h;
    if (ex >= ey) {
        h = Dest.Height;
        w = Src.Width * ey / 100;
    } else {
        w = Dest.Width;
        h = Src.Height * ex / 100;
    }
    // The position comes from the unrounded size, so it may be fractional while width and height
    // are whole.
    return {(Dest.Width - w) / 2, (Dest.Height - h) / 2, std::nearbyint(w), std::nearbyint(h)};
}

TPoint TConvertCoordinate::GetImportedSize(int W, int H, int Max)
{
    return GetImportedSize2(W, H, Max, Max);
}

TPoint TConvertCoordinate::GetImportedSize2(int W, int H, int MaxW, int MaxH)
{
    // The limits are exclusive here, but a size that meets its limit is scaled by 100 percent on
    // the side that decides.
    if (W < MaxW && H < MaxH)
        return {W, H};
    if (H < W) {
        if (W <= 0)
            return {W, H};
        // The longer side takes its limit and the other follows in proportion: 400 x 200 with a
        // limit of 256 gives p = 64 and 256 x 128. A square goes through the height branch below.
        const float p = float(double(MaxW) * 100 / W);
        return {MaxW, RoundToInt(float(H) * p / 100)};
    }
    if (H <= 0)
        return {W, H};
    const float p = float(double(MaxH) * 100 / H);
    return {RoundToInt(float(W) * p / 100), MaxH};
}

TGPRect TConvertCoordinate::GetNormalizeDrawingRect(const TGPRect& Bounds, const TGPRect& Rect)
{
    // Working in 64 bits keeps the sums of position and size from overflowing. Only the size of
    // Bounds is used, so the clip area starts at 0, 0.
    int64_t x = Rect.X, y = Rect.Y, w = Rect.Width, h = Rect.Height;
    // Moving the edge to 0 takes the same amount off the size, so the far edge stays put: x -10
    // with width 50 becomes x 0 with width 40.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > Bounds.Width)
        w = Bounds.Width - x;
    if (y + h > Bounds.Height)
        h = Bounds.Height - y;
    // A rectangle wholly outside ends up with a negative size, which becomes 0.
    return {int(x), int(y), int(std::max<int64_t>(w, 0)), int(std::max<int64_t>(h, 0))};
}

TGPRectF TConvertCoordinate::GetRect(const TPoint& P1, const TPoint& P2)
{
    // The points may come in any order. Their difference is taken in 64 bits because it can exceed
    // an int.
    return {float(std::min(P1.X, P2.X)), float(std::min(P1.Y, P2.Y)), float(std::abs(int64_t(P2.X) - P1.X)),
            float(std::abs(int64_t(P2.Y) - P1.Y))};
}

TGPRect TConvertCoordinate::GetRect2(const TPoint& P1, const TPoint& P2)
{
    return {std::min(P1.X, P2.X), std::min(P1.Y, P2.Y), int(std::abs(int64_t(P2.X) - P1.X)),
            int(std::abs(int64_t(P2.Y) - P1.Y))};
}

void TConvertCoordinate::NormalizeCoordinates(int& X1, int& Y1, int& X2, int& Y2)
{
    // The axes are ordered separately, so the points can change to the other diagonal: 10, 2 and
    // 3, 8 become 3, 2 and 10, 8.
    if (X2 < X1)
        std::swap(X1, X2);
    if (Y2 < Y1)
        std::swap(Y1, Y2);
}

double TNormalize::Clamp(double Value, double Min, double Max)
{
    // NaN fails both comparisons and is returned unchanged.
    if (Value < Min)
        return Min;
    if (Value > Max)
        return Max;
    return Value;
}

void TNormalize::MakeInterval(int& Value, int Min, int Max)
{
    if (Value < Min)
        Value = Min;
    else if (Value > Max)
        Value = Max;
}

void TNormalize::MakeInterval(uint8_t& Value, uint8_t Min, uint8_t Max)
{
    if (Value < Min)
        Value = Min;
    else if (Value > Max)
        Value = Max;
}

void TNormalize::MakeAngle(int& Value)
{
    // The angle is limited, not wrapped: 370 becomes 359 and -10 becomes 0.
    MakeInterval(Value, 0, 359);
}

void TNormalize::MakePercent(uint8_t& Value)
{
    // A uint8_t variable cannot bind to int&, so this picks the byte overload in spite of the int
    // literals.
    MakeInterval(Value, 0, 100);
}

void TNormalize::MakePercent(int& Value)
{
    MakeInterval(Value, 0, 100);
}

QString TConvertBase::ConvertToBinary(uint8_t Value)
{
    QString text(8, QChar('0'));
    // The highest bit comes first and leading zeros stay, so 5 gives 00000101.
    for (int bit = 0; bit < 8; ++bit)
        if (Value & (0x80 >> bit))
            text[bit] = QChar('1');
    return text;
}

std::optional<uint8_t> TConvertBase::ConvertToDecimal(const QString& S)
{
    // Characters after the eighth are ignored, while a shorter text is refused.
    if (S.size() < 8)
        return std::nullopt;
    unsigned sum = 0;
    for (int i = 0; i < 8; ++i) {
        const char16_t ch = S.at(i).unicode();
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        // The first character weighs 128 and the last 1, so 00000101 gives 4 + 1 = 5.
        sum += unsigned(ch - u'0') * (0x80u >> i);
    }
    return uint8_t(sum & 0xFF);
}

} // namespace velto
