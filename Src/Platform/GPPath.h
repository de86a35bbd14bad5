#pragma once

#include "Platform/Geometry.h"

#include <QPainterPath>
#include <QString>

#include <vector>

namespace velto {

class TGPFont;

enum class TFillMode { FillModeAlternate = 0, FillModeWinding = 1 };

// A path of figures in world coordinates. As on the platform raster engine, lines and
// curves added one after the other join into one open figure until the figure is
// closed or a new one is started.
class TGPGraphicsPath {
public:
    explicit TGPGraphicsPath(TFillMode mode = TFillMode::FillModeAlternate);

    void SetFillMode(TFillMode mode);
    TFillMode GetFillMode() const { return FFillMode; }

    void StartFigure() { FFigureOpen = false; }
    void CloseFigure();
    void AddLine(float x1, float y1, float x2, float y2);
    void AddLines(const std::vector<TGPPointF>& points);
    void AddBezier(const TGPPointF& p1, const TGPPointF& p2, const TGPPointF& p3, const TGPPointF& p4);
    // A cardinal spline through the points, as cubic Bezier segments: from P(i) to
    // P(i+1) the control points are P(i) + (t / 3)(P(i+1) - P(i-1)) and
    // P(i+1) - (t / 3)(P(i+2) - P(i)), a missing neighbour at either end taken as the end
    // point itself. Two points give a straight line, fewer nothing.
    void AddCurve(const std::vector<TGPPointF>& points, float tension = 0.5f);
    // Angles in degrees, clockwise on screen from the positive x axis.
    void AddArc(const TGPRectF& rect, float startAngle, float sweepAngle);
    // Closed figures of their own.
    void AddRectangle(const TGPRectF& rect);
    void AddEllipse(const TGPRectF& rect);
    void AddPolygon(const std::vector<TGPPointF>& points);
    void AddString(const QString& text, const TGPFont& font, const TGPPointF& origin);
    void Reset();

    bool IsEmpty() const { return FPath.isEmpty(); }
    TGPRectF GetBounds() const;
    const QPainterPath& Path() const { return FPath; }

private:
    void ContinueAt(const QPointF& point);

    QPainterPath FPath;
    TFillMode FFillMode;
    bool FFigureOpen = false;
};

} // namespace velto
