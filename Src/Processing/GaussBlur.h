#pragma once

#include "Platform/GPBitmap.h"

#include <vector>

namespace velto {

// The program's blur: an alpha-weighted average over a square window whose weights
// fall off linearly from the centre (a separable tent). Colours are weighted by the
// neighbours' alpha, so transparent pixels add no colour; alpha is averaged with the
// plain weights. Neighbours outside the bitmap are skipped with their weights.
//
// Every entry point does nothing (and returns false) for a radius below 1 or above
// MaxBlurRadius, and for a bitmap one pixel wide or high.

constexpr int MaxBlurRadius = 1023;

// The weight row of a radius: 2r + 1 values 16, 32, ..., 16 (r + 1), ..., 32, 16.
std::vector<int> CreateGaussianBlurRow(int radius);

// Blurs in place; alpha is replaced only with onAlpha. A pixel whose whole window is
// transparent turns black (and transparent with onAlpha).
bool GBlur(TGPBitmap& bitmap, int radius, bool onAlpha);

// Blurs in place, always replacing alpha; a pixel whose whole window is transparent
// becomes 0. Used by the shadow operations, with radii up to 255.
bool GBlurFast(TGPBitmap& bitmap, int radius);

} // namespace velto
