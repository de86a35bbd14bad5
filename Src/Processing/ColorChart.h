#pragma once

#include "Platform/GPBitmap.h"

#include <cstdint>

namespace velto {

// The colour chart to pick a colour from: 200 x 200 opaque pixels, the hue running
// across from red through magenta, blue, cyan, green and yellow back to red, each column
// going from black at the top to its full colour in the middle and to white at the
// bottom.
class TColorChart {
public:
    static constexpr int Size = 200;

    static TGPBitmap Create();
    // The chart's colour at (X, Y), both held to 0 .. Size - 1.
    static uint32_t ColorAt(int X, int Y);
    // The chart pixel under a point of a control of Width x Height that shows the chart
    // stretched: (X * Size div Width, Y * Size div Height), held to the chart; false
    // while the control has no size.
    static bool PixelOf(int X, int Y, int Width, int Height, int& ChartX, int& ChartY);
};

} // namespace velto
