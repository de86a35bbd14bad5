#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/GPPath.h"
#include "Platform/Geometry.h"

#include <cstdint>
#include <vector>

namespace velto {

// A brush gives the colour (ARGB, not premultiplied) to paint at a point in world
// coordinates. Painters ask one brush from several threads at once.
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

// Colours at positions 0..1: Colors[i] at Positions[i], each channel, alpha included,
// interpolated on its own between neighbouring entries, not premultiplied. The
// positions run from 0 to 1 and never go back.
class TGPColorBlend {
public:
    TGPColorBlend(uint32_t color1, uint32_t color2) : FColors{color1, color2}, FPositions{0.0f, 1.0f} {}
    // Fails and changes nothing for a set that is not as above.
    bool Set(const std::vector<uint32_t>& Colors, const std::vector<float>& Positions);
    // The colour at T of 0..1.
    uint32_t At(double t) const;

private:
    std::vector<uint32_t> FColors;
    std::vector<float> FPositions;
};

// Colour moves from Color1 at Point1 to Color2 at Point2 and repeats beyond them. A
// brush whose two points coincide paints nothing.
class TGPLinearGradientBrush : public TGPBrush {
public:
    TGPLinearGradientBrush(const TGPPointF& point1, const TGPPointF& point2, uint32_t color1, uint32_t color2)
        : FPoint1(point1), FPoint2(point2), FBlend(color1, color2)
    {
    }
    uint32_t ColorAt(double x, double y) const override;
    void ColorRow(double x, double y, int count, uint32_t* out) const override;

    // Several colours instead of the two: Colors[i] at Positions[i] along the line.
    // The positions run from 0 to 1 and never go back; otherwise the call fails and
    // changes nothing.
    bool SetInterpolationColors(const std::vector<uint32_t>& Colors, const std::vector<float>& Positions)
    {
        return FBlend.Set(Colors, Positions);
    }

private:
    TGPPointF FPoint1;
    TGPPointF FPoint2;
    TGPColorBlend FBlend;
};

// Colour along the rays from the centre point: position 0 lies on the path, 1 at the
// centre point and everywhere inside the focus region (the path scaled by the focus
// scales about the centre point), linear along each ray in between; the position of a
// point is measured against the farthest place where its ray leaves the path. Nothing
// is painted outside the path (the colour there is transparent). The centre point
// starts at the centre of the path's bounds, the focus scales at 0, and the colours
// are opaque white throughout until interpolation colours are set.
class TGPPathGradientBrush : public TGPBrush {
public:
    explicit TGPPathGradientBrush(const TGPGraphicsPath& path);

    void SetCenterPoint(const TGPPointF& point) { FCenter = point; }
    TGPPointF GetCenterPoint() const { return FCenter; }
    // Scales of 0..1; others are taken to that range.
    void SetFocusScales(float xScale, float yScale);
    float GetFocusScaleX() const { return FFocusX; }
    float GetFocusScaleY() const { return FFocusY; }
    // Colors[i] at Positions[i], from the path (0) to the centre point (1); the rule of
    // the linear brush's colours holds.
    bool SetInterpolationColors(const std::vector<uint32_t>& Colors, const std::vector<float>& Positions)
    {
        return FBlend.Set(Colors, Positions);
    }

    uint32_t ColorAt(double x, double y) const override;

    // The position at a point, 0..1, or a negative value outside the path.
    double PositionAt(double x, double y) const;
    // The colour at a position of 0..1.
    uint32_t ColorAtPosition(double position) const { return FBlend.At(position); }

private:
    struct TEdge {
        double X1, Y1, X2, Y2;
    };
    bool Inside(double x, double y) const;
    // The largest multiple of (DX, DY) at which the ray from the centre point leaves
    // the path; 0 when it never does.
    double Exit(double dx, double dy) const;

    bool FIsEllipse = false;
    // The ellipse: centre and half axes.
    double FEllipseX = 0, FEllipseY = 0, FRadiusX = 0, FRadiusY = 0;
    std::vector<TEdge> FEdges;
    bool FWinding = false;
    TGPPointF FCenter;
    float FFocusX = 0;
    float FFocusY = 0;
    TGPColorBlend FBlend;
};

} // namespace velto
