/*
 * Builds up a QPainterPath from lines, curves, closed shapes and text. Lines, Beziers, splines and
 * arcs go through ContinueAt, which reads FFigureOpen to decide between starting a subpath and
 * joining the current one. Shapes and text clear that flag, so the next segment starts afresh
 * instead of being tied to them. The fill rule is held both in FFillMode and in the Qt path, and
 * SetFillMode keeps the two in step.
 */
#include "Platform/GPPath.h"

#include "Platform/GPFont.h"

#include <QFontMetricsF>

#include <algorithm>

namespace velto {

TGPGraphicsPath::TGPGraphicsPath(TFillMode mode) : FFillMode(mode)
{
    SetFillMode(mode);
}

void TGPGraphicsPath::SetFillMode(TFillMode mode)
{
    FFillMode = mode;
    FPath.setFillRule(mode == TFillMode::FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
}

void TGPGraphicsPath::CloseFigure()
{
    if (FFigureOpen)
        FPath.closeSubpath();
    FFigureOpen = false;
}

void TGPGraphicsPath::ContinueAt(const QPointF& point)
{
    if (!FFigureOpen) {
        FPath.moveTo(point);
        FFigureOpen = true;
    } else if (FPath.currentPosition() != point) {
        // Joins the gap with a straight line; when the point is already the current position, no
        // zero-length segment is added.
        FPath.lineTo(point);
    }
}

void TGPGraphicsPath::AddLine(float x1, float y1, float x2, float y2)
{
    ContinueAt(QPointF(x1, y1));
    FPath.lineTo(x2, y2);
}

void TGPGraphicsPath::AddLines(const std::vector<TGPPointF>& points)
{
    if (points.empty())
        return;
    ContinueAt(QPointF(points[0].X, points[0].Y));
    for (size_t i = 1; i < points.size(); ++i)
        FPath.lineTo(points[i].X, points[i].Y);
}

void TGPGraphicsPath::AddBezier(const TGPPointF& p1, const TGPPointF& p2, const TGPPointF& p3, const TGPPointF& p4)
{
    ContinueAt(QPointF(p1.X, p1.Y));
    FPath.cubicTo(p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
}

void TGPGraphicsPath::AddCurve(const std::vector<TGPPointF>& points, float tension)
{
    if (points.size() < 2)
        return;
    // Clamping the index makes a missing neighbour the end point itself, so at(-1) is the first
    // point.
    const auto at = [&](ptrdiff_t i) {
        const TGPPointF& p = points[size_t(std::clamp<ptrdiff_t>(i, 0, ptrdiff_t(points.size()) - 1))];
        return QPointF(p.X, p.Y);
    };
    const double t = tension / 3.0;
    ContinueAt(at(0));
    for (ptrdiff_t i = 0; i + 1 < ptrdiff_t(points.size()); ++i) {
        // With x values 0, 6, 12 and tension 0.5, t is 1/6: the first segment gets c1 = 0 + 6/6 =
        // 1 and c2 = 6 - 12/6 = 4.
        const QPointF c1 = at(i) + t * (at(i + 1) - at(i - 1));
        const QPointF c2 = at(i + 1) - t * (at(i + 2) - at(i));
        FPath.cubicTo(c1, c2, at(i + 1));
    }
}

void TGPGraphicsPath::AddArc(const TGPRectF& rect, float startAngle, float sweepAngle)
{
    // Qt counts angles counter-clockwise on screen.
    const QRectF box(rect.X, rect.Y, rect.Width, rect.Height);
    // A scratch path finds the arc's start point, so that ContinueAt can move there for a new
    // figure; arcTo alone would draw a line from the previous figure.
    QPainterPath arc;
    arc.arcMoveTo(box, -startAngle);
    ContinueAt(arc.currentPosition());
    FPath.arcTo(box, -startAngle, -sweepAngle);
}

void TGPGraphicsPath::AddRectangle(const TGPRectF& rect)
{
    FFigureOpen = false;
    FPath.addRect(rect.X, rect.Y, rect.Width, rect.Height);
}

void TGPGraphicsPath::AddEllipse(const TGPRectF& rect)
{
    FFigureOpen = false;
    FPath.addEllipse(rect.X, rect.Y, rect.Width, rect.Height);
}

void TGPGraphicsPath::AddPolygon(const std::vector<TGPPointF>& points)
{
    if (points.size() < 2)
        return;
    FFigureOpen = false;
    FPath.moveTo(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i)
        FPath.lineTo(points[i].X, points[i].Y);
    FPath.closeSubpath();
}

void TGPGraphicsPath::AddString(const QString& text, const TGPFont& font, const TGPPointF& origin)
{
    // The origin is the top-left corner of the text's layout box, not its baseline.
    FFigureOpen = false;
    const QFont qfont = font.Font();
    FPath.addText(QPointF(origin.X, origin.Y + QFontMetricsF(qfont).ascent()), qfont, text);
}

void TGPGraphicsPath::Reset()
{
    FPath = QPainterPath();
    // A new QPainterPath starts with the odd-even rule, so the kept mode must be applied again.
    SetFillMode(FFillMode);
    FFigureOpen = false;
}

TGPRectF TGPGraphicsPath::GetBounds() const
{
    const QRectF r = FPath.boundingRect();
    return {float(r.x()), float(r.y()), float(r.width()), float(r.height())};
}

} // namespace velto
