/*
 * Computes the chart's colours by formula: ColorAt turns a column into a hue and a row into a
 * darker or lighter version of it, and Create fills a bitmap with the results. PixelOf maps a
 * point of a control to coordinates that ColorAt accepts. No state is kept, so a picked colour can
 * be computed without reading the drawn bitmap.
 */
#include "Processing/ColorChart.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// The full colour of a hue in degrees, 0 to 360, as red, green and blue of 0 to 1.
void HueColor(double Hue, double& R, double& G, double& B)
{
    const double h = std::fmod(Hue, 360.0) / 60.0;
    const int sector = std::clamp(int(h), 0, 5);
    const double f = h - sector;
    switch (sector) {
    case 0:
        R = 1, G = f, B = 0;
        break;
    case 1:
        R = 1 - f, G = 1, B = 0;
        break;
    case 2:
        R = 0, G = 1, B = f;
        break;
    case 3:
        R = 0, G = 1 - f, B = 1;
        break;
    case 4:
        R = f, G = 0, B = 1;
        break;
    default:
        R = 1, G = 0, B = 1 - f;
        break;
    }
}

uint8_t Channel(double Value)
{
    return uint8_t(std::clamp(std::lrint(Value * 255.0), 0L, 255L));
}

} // namespace

uint32_t TColorChart::ColorAt(int X, int Y)
{
    X = std::clamp(X, 0, Size - 1);
    Y = std::clamp(Y, 0, Size - 1);
    // Hue falls from 360 at the left so that magenta follows red.
    double r = 0, g = 0, b = 0;
    // Column 0 gives 360, which fmod folds to 0, so it is pure red; column 50 gives 270.
    HueColor(360.0 - 360.0 * X / Size, r, g, b);
    const int half = Size / 2;
    if (Y < half) {
        // Row 99 gives 1 and row 100 starts with w = 0, so both middle rows show the full colour.
        const double v = double(Y) / (half - 1);
        r *= v, g *= v, b *= v;
    } else {
        const double w = double(Y - half) / (Size - half - 1);
        r += (1 - r) * w, g += (1 - g) * w, b += (1 - b) * w;
    }
    return 0xFF000000u | (uint32_t(Channel(r)) << 16) | (uint32_t(Channel(g)) << 8) | Channel(b);
}

TGPBitmap TColorChart::Create()
{
    TGPBitmap chart(Size, Size);
    for (int y = 0; y < Size; ++y) {
        uint32_t* row = chart.ScanLine(y);
        for (int x = 0; x < Size; ++x)
            row[x] = ColorAt(x, y);
    }
    return chart;
}

bool TColorChart::PixelOf(int X, int Y, int Width, int Height, int& ChartX, int& ChartY)
{
    if (Width <= 0 || Height <= 0)
        return false;
    // The product is taken in 64 bits to avoid overflow; X = 399 in a width of 400 gives 199.
    ChartX = std::clamp(int(int64_t(X) * Size / Width), 0, Size - 1);
    ChartY = std::clamp(int(int64_t(Y) * Size / Height), 0, Size - 1);
    return true;
}

} // namespace velto
