#include "Platform/GPBrush.h"

#include <cmath>

namespace velto {

namespace {

int FloorMod(double value, int size)
{
    const double m = std::fmod(std::floor(value), double(size));
    const int index = int(m < 0 ? m + size : m);
    return index >= size ? 0 : index;
}

} // namespace

uint32_t TGPTextureBrush::ColorAt(double x, double y) const
{
    if (FTexture.IsNull() || !std::isfinite(x) || !std::isfinite(y))
        return 0;
    return FTexture.GetPixel(FloorMod(x, FTexture.GetWidth()), FloorMod(y, FTexture.GetHeight()));
}

uint32_t TGPLinearGradientBrush::ColorAt(double x, double y) const
{
    const double dx = double(FPoint2.X) - FPoint1.X;
    const double dy = double(FPoint2.Y) - FPoint1.Y;
    const double length2 = dx * dx + dy * dy;
    if (!(length2 > 0) || !std::isfinite(x) || !std::isfinite(y))
        return FColor1;
    double t = ((x - FPoint1.X) * dx + (y - FPoint1.Y) * dy) / length2;
    t -= std::floor(t);
    uint32_t result = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const double c1 = (FColor1 >> shift) & 0xFF;
        const double c2 = (FColor2 >> shift) & 0xFF;
        const double c = std::nearbyint(c1 + (c2 - c1) * t);
        result |= uint32_t(c < 0 ? 0 : c > 255 ? 255 : c) << shift;
    }
    return result;
}

} // namespace velto
