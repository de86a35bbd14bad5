#pragma once

#include "Platform/GPBitmap.h"

#include <QRectF>

#include <cstdint>
#include <vector>

namespace velto {

enum class TResampleFilter { rfLinear, rfBicubic };

// Our own separable resampler for the high-quality interpolation modes, which Qt lacks:
// the filter widens with the reduction factor (so shrinking averages every source
// pixel), colours are weighted by alpha, and edges repeat the outermost source pixels.
class TResampler {
public:
    // Resamples Source's rectangle SourceRect onto the device rectangle DeviceRect
    // (pixel x covers x .. x + 1) and returns the pixels of Area, a rectangle in device
    // pixels; Covered gets 1 for every pixel of Area whose centre lies inside
    // DeviceRect, 0 elsewhere. Fails on non-finite rectangles, a source rectangle
    // reaching far beyond any bitmap, a device rectangle below one pixel and reductions
    // whose intermediate rows would not fit in memory; the caller then resamples
    // another way.
    static bool Resample(const TGPBitmap& Source, const QRectF& SourceRect, const QRectF& DeviceRect,
                         const TGPRect& Area, TResampleFilter Filter, TGPBitmap& Result, std::vector<uint8_t>& Covered);
};

} // namespace velto
