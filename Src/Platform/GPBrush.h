#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"

#include <cstdint>
#include <vector>

namespace velto {

// A brush gives the colour (ARGB, not premultiplied) to paint at a point in world
// coordinates.
class TGPBrush {
public:
    virtual ~TGPBrush() = default;
    virtual uint32_t ColorAt(double x, double y) const = 0;
    // True when every point has the same colour (lets the painter skip the lookup).
    virtual bool IsSolid() const { return false; }
    // The colours of Count points along a row, from (X, Y) in steps of one unit.
    virtual void ColorRow(double x, double y, int count, uint32_t* out) const;
};

class TGPSolidBrush : public TGPBrush {
public:
    explicit TGPSolidBrush(uint32_t color) : FColor(color) {}
    uint32_t GetColor() const { return FColor; }
    void SetColor(uint32_t color) { FColor = color; }
    uint32_t ColorAt(double, double) const override { return FColor; }
    bool IsSolid() const override { return true; }

private:
    uint32_t FColor;
};

// The texture repeated pixel for pixel from the world origin, or from the point a
// translation moves it to (a pattern that scrolls with the picture under it).
class TGPTextureBrush : public TGPBrush {
public:
    explicit TGPTextureBrush(const TGPBitmap& texture) : FTexture(texture) {}
    void TranslateTransform(double dx, double dy)
    {
        FDx += dx;
        FDy += dy;
    }
    void ResetTransform() { FDx = FDy = 0; }
    uint32_t ColorAt(double x, double y) const override;
    void ColorRow(double x, double y, int count, uint32_t* out) const override;

private:
    TGPBitmap FTexture;
    double FDx = 0;
    double FDy = 0;
};

// Colour moves from Color1 at Point1 to Color2 at Point2 and repeats beyond them.
// Channels, alpha included, are interpolated each on its own, not premultiplied.
class TGPLinearGradientBrush : public TGPBrush {
public:
    TGPLinearGradientBrush(const TGPPointF& point1, const TGPPointF& point2, uint32_t color1, uint32_t color2)
        : FPoint1(point1), FPoint2(point2), FColor1(color1), FColor2(color2)
    {
    }
    uint32_t ColorAt(double x, double y) const override;
    void ColorRow(double x, double y, int count, uint32_t* out) const override;

    // Several colours instead of the two: Colors[i] at Positions[i] along the line,
    // each channel interpolated between neighbouring stops as between the two colours.
    // The positions run from 0 to 1 and never go back; otherwise the call fails and
    // changes nothing.
    bool SetInterpolationColors(const std::vector<uint32_t>& Colors, const std::vector<float>& Positions);

private:
    // The colour at a parameter of 0..1 along the line.
    uint32_t ColorAtParameter(double t) const;

    TGPPointF FPoint1;
    TGPPointF FPoint2;
    uint32_t FColor1;
    uint32_t FColor2;
    std::vector<uint32_t> FStopColors;
    std::vector<float> FStopPositions;
};

} // namespace velto
