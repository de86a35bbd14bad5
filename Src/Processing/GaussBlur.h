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
// transparent turns black (and transparent with onAlpha). Without onAlpha the global
// option FilterOnAlpha decides (on when there is no global settings object).
bool GBlur(TGPBitmap& bitmap, int radius, bool onAlpha);
bool GBlur(TGPBitmap& bitmap, int radius);

// Blurs in place and blends each blurred pixel into the bitmap by MaskBlend with the
// red value of the mask pixel at the same place as the amount; without onAlpha the
// pixel's alpha is put back afterwards. A pixel whose whole window is transparent is
// left alone. A mask smaller than the bitmap in either direction is refused.
bool GBlurMask(TGPBitmap& bitmap, const TGPBitmap& mask, int radius, bool onAlpha);
bool GBlurMask(TGPBitmap& bitmap, const TGPBitmap& mask, int radius);

// Blurs in place, always replacing alpha; a pixel whose whole window is transparent
// becomes 0. Used by the shadow operations, with radii up to 255.
bool GBlurFast(TGPBitmap& bitmap, int radius);

} // namespace velto
