/*
 * Turns points in world coordinates into unpremultiplied ARGB colours for textures, linear
 * gradients and path gradients. A gradient first reduces the point to a position of 0..1, and its
 * colour blend then mixes the two entries around that position. The row calls work out what a
 * whole row shares once and then step along x, so they must give what the single-point calls give.
 * Points without a colour, such as non-finite coordinates or places outside a path, read 0. The
 * lookups write no member, which is what lets several threads ask one brush.
 */
#include "Platform/GPBrush.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Wraps a finite value into 0..size-1 for a positive size. With size 4, -0.5 floors to -1, fmod
// keeps the sign and gives -1, and adding 4 gives 3.
int FloorMod(double value, int size)
{
    const double m = std::fmod(std::floor(value), double(size));
    const int index = int(m < 0 ? m + size : m);
    return index >= size ? 0 : index;
}

// Halves to even for the channel range without a library call: adding and taking
// away 1.5 x 2^52 leaves the double rounded to an integer in the current (nearest,
// ties to even) mode.
inline double RoundChannel(double value)
{
    constexpr double shifter = 6755399441055744.0;
    // The two operations must stay in this order and in double precision: cancelled against each
    // other they would leave the value unrounded. 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = (value + shifter) - shifter;
    return rounded < 0 ? 0 : rounded > 255 ? 255 : rounded;
}

uint32_t Interpolate(uint32_t color1, uint32_t color2, double t)
{
    uint32_t result = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const double c1 = (color1 >> shift) & 0xFF;
        const double c2 = (color2 >> shift) & 0xFF;
        // The rounded channel is held to 0..255, so it cannot spill into its neighbour when
        // shifted. Halfway from 0 to 255 is 127.5, which rounds to 128.
        result |= uint32_t(RoundChannel(c1 + (c2 - c1) * t)) << shift;
    }
    return result;
}

} // namespace

// The fallback for brushes without a row method of their own, with one virtual call per point.
void TGPBrush::ColorRow(double x, double y, int count, uint32_t* out) const
{
    for (int i = 0; i < count; ++i)
        out[i] = ColorAt(x + i, y);
}

uint32_t TGPTextureBrush::ColorAt(double x, double y) const
{
    x -= FDx;
    y -= FDy;
    // Tested after the subtraction, so an overflowing offset is caught too. A null texture has no
    // size to wrap by.
    if (FTexture.IsNull() || !std::isfinite(x) || !std::isfinite(y))
        return 0;
    return FTexture.GetPixel(FloorMod(x, FTexture.GetWidth()), FloorMod(y, FTexture.GetHeight()));
}

// Steps of one unit move exactly one column, so only the start is wrapped and the rest is copied
// in runs. A width of 4, a start at column 3 and a count of 6 give runs of 1, 4 and 1.
void TGPTextureBrush::ColorRow(double x, double y, int count, uint32_t* out) const
{
    const double wx = x - FDx;
    const double wy = y - FDy;
    if (FTexture.IsNull() || !std::isfinite(wx) || !std::isfinite(wy)) {
        std::fill_n(out, count, 0u);
        return;
    }
    const int width = FTexture.GetWidth();
    const uint32_t* row = FTexture.ScanLine(FloorMod(wy, FTexture.GetHeight()));
    int column = FloorMod(wx, width);
    int done = 0;
    while (done < count) {
        const int run = std::min(count - done, width - column);
        std::copy_n(row + column, run, out + done);
        done += run;
        column = 0;
    }
}

bool TGPColorBlend::Set(const std::vector<uint32_t>& Colors, const std::vector<float>& Positions)
{
    // The size tests come first, so front and back have an entry to read.
    if (Colors.size() < 2 || Colors.size() != Positions.size() || Positions.front() != 0.0f || Positions.back() != 1.0f)
        return false;
    // The negated comparison also refuses NaN. Equal neighbours pass and make a hard change of
    // colour.
    for (size_t i = 1; i < Positions.size(); ++i)
        if (!(Positions[i] >= Positions[i - 1]))
            return false;
    FColors = Colors;
    FPositions = Positions;
    return true;
}

uint32_t TGPColorBlend::At(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    // The first entry from the second on whose position is not below T ends the span.
    const auto last = FPositions.end() - 1;
    // The search leaves out the first and last entries, so stop lies in 1..size-1 and stop - 1 is
    // valid. For positions 0, 0.25, 1 and t = 0.5, stop is 2 and local is 0.25 / 0.75, a third.
    const size_t stop =
        size_t(std::lower_bound(FPositions.begin() + 1, last, t, [](float p, double v) { return p < v; }) -
               FPositions.begin());
    const double from = FPositions[stop - 1];
    const double span = FPositions[stop] - from;
    // The span is zero only when t is 0 and the second position is 0 too; the second colour is
    // then taken without a division.
    const double local = span > 0 ? std::clamp((t - from) / span, 0.0, 1.0) : 1.0;
    return Interpolate(FColors[stop - 1], FColors[stop], local);
}

uint32_t TGPLinearGradientBrush::ColorAt(double x, double y) const
{
    uint32_t color = 0;
    ColorRow(x, y, 1, &color);
    return color;
}

void TGPLinearGradientBrush::ColorRow(double x, double y, int count, uint32_t* out) const
{
    const double dx = double(FPoint2.X) - FPoint1.X;
    const double dy = double(FPoint2.Y) - FPoint1.Y;
    const double length2 = dx * dx + dy * dy;
    // Coinciding points would divide by zero; the negated test also catches NaN.
    if (!(length2 > 0) || !std::isfinite(length2) || !std::isfinite(x) || !std::isfinite(y)) {
        std::fill_n(out, count, 0u);
        return;
    }
    const double across = (y - FPoint1.Y) * dy;
    for (int i = 0; i < count; ++i) {
        // The point projected on the line, 0 at the first point and 1 at the second. From (0,0) to
        // (10,0), x = 12 gives 1.2 and wraps to 0.2, and x = -3 gives -0.3 and wraps to 0.7.
        double t = ((x + i - FPoint1.X) * dx + across) / length2;
        // The second point itself keeps the last colour; the repetition starts past it.
        if (t < 0 || t > 1)
            t -= std::floor(t);
        out[i] = FBlend.At(t);
    }
}

TGPPathGradientBrush::TGPPathGradientBrush(const TGPGraphicsPath& path) : FBlend(0xFFFFFFFFu, 0xFFFFFFFFu)
{
    const QPainterPath& shape = path.Path();
    // Control points count here, so the default centre of a curved path can differ from the middle
    // of its visible outline.
    const QRectF box = shape.controlPointRect();
    FCenter = {float(box.center().x()), float(box.center().y())};
    FWinding = path.GetFillMode() == TFillMode::FillModeWinding;
    // One ellipse alone is measured exactly, not through its flattened outline.
    QPainterPath ellipse;
    // Comparing paths includes their fill rule, so it has to match before the test below.
    ellipse.setFillRule(shape.fillRule());
    ellipse.addEllipse(box);
    if (!shape.isEmpty() && ellipse == shape) {
        FIsEllipse = true;
        FEllipseX = box.center().x();
        FEllipseY = box.center().y();
        FRadiusX = box.width() / 2;
        FRadiusY = box.height() / 2;
        return;
    }
    for (const QPolygonF& polygon : shape.toSubpathPolygons()) {
        // The modulo joins the last point to the first, which closes open figures. An already
        // closed polygon yields a zero-length edge there, and it is dropped.
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QPointF& a = polygon[i];
            const QPointF& b = polygon[(i + 1) % polygon.size()];
            if (a != b)
                FEdges.push_back({a.x(), a.y(), b.x(), b.y()});
        }
    }
}

void TGPPathGradientBrush::SetFocusScales(float xScale, float yScale)
{
    // Clamping would let NaN through, so non-finite scales become 0, which turns the focus region
    // off.
    FFocusX = std::isfinite(xScale) ? std::clamp(xScale, 0.0f, 1.0f) : 0.0f;
    FFocusY = std::isfinite(yScale) ? std::clamp(yScale, 0.0f, 1.0f) : 0.0f;
}

bool TGPPathGradientBrush::Inside(double x, double y) const
{
    if (FIsEllipse) {
        // PositionAt calls this before Exit, so this test also keeps Exit from dividing by a zero
        // radius.
        if (!(FRadiusX > 0) || !(FRadiusY > 0))
            return false;
        const double u = (x - FEllipseX) / FRadiusX;
        const double v = (y - FEllipseY) / FRadiusY;
        return u * u + v * v <= 1;
    }
    int crossings = 0;
    int winding = 0;
    for (const TEdge& e : FEdges) {
        // Counting one end of an edge but not the other makes a shared corner count once. It also
        // drops level edges, which would divide by zero below.
        if ((e.Y1 > y) == (e.Y2 > y))
            continue;
        const double crossX = e.X1 + (y - e.Y1) * (e.X2 - e.X1) / (e.Y2 - e.Y1);
        if (x < crossX) {
            ++crossings;
            winding += e.Y2 > e.Y1 ? 1 : -1;
        }
    }
    // Inside two nested squares drawn the same way, the winding is 2 and counts as inside, while
    // two crossings count as outside.
    return FWinding ? winding != 0 : (crossings & 1) != 0;
}

double TGPPathGradientBrush::Exit(double dx, double dy) const
{
    const double cx = FCenter.X;
    const double cy = FCenter.Y;
    // Scaled to a unit circle, the ray meets the outline where a*s*s + 2*b*s + c = 0, and the
    // larger root is the exit. From the middle of a circle of radius 10, dx = 5 gives a = 0.25, b
    // = 0, c = -1 and s = 2.
    if (FIsEllipse) {
        const double px = (cx - FEllipseX) / FRadiusX;
        const double py = (cy - FEllipseY) / FRadiusY;
        const double qx = dx / FRadiusX;
        const double qy = dy / FRadiusY;
        const double a = qx * qx + qy * qy;
        const double b = px * qx + py * qy;
        const double c = px * px + py * py - 1;
        const double disc = b * b - a * c;
        if (!(a > 0) || !(disc >= 0))
            return 0;
        return std::max(0.0, (std::sqrt(disc) - b) / a);
    }
    double farthest = 0;
    for (const TEdge& e : FEdges) {
        const double ex = e.X2 - e.X1;
        const double ey = e.Y2 - e.Y1;
        // Zero means the edge runs parallel to the ray and has no single crossing.
        const double den = dx * ey - dy * ex;
        if (den == 0)
            continue;
        const double wx = e.X1 - cx;
        const double wy = e.Y1 - cy;
        const double along = (wx * ey - wy * ex) / den;
        const double on = (wx * dy - wy * dx) / den;
        if (on >= 0 && on <= 1 && along > farthest)
            farthest = along;
    }
    return farthest;
}

double TGPPathGradientBrush::PositionAt(double x, double y) const
{
    if (!std::isfinite(x) || !std::isfinite(y) || !Inside(x, y))
        return -1;
    const double dx = x - FCenter.X;
    const double dy = y - FCenter.Y;
    if (dx == 0 && dy == 0)
        return 1;
    // In multiples of the way from the centre point to the point: where the ray leaves
    // the path and where it leaves the focus region.
    const double path = Exit(dx, dy);
    if (!(path > 1))
        return 0;
    // Dividing the direction by the scales has the same effect as shrinking the path about the
    // centre point. With path = 1.25 and both scales 0.5, focus is 0.625 and the position is 0.25
    // / 0.625 = 0.4.
    const double focus = FFocusX > 0 && FFocusY > 0 ? Exit(dx / FFocusX, dy / FFocusY) : 0;
    if (focus >= 1)
        return 1;
    return std::clamp((path - 1) / (path - focus), 0.0, 1.0);
}

uint32_t TGPPathGradientBrush::ColorAt(double x, double y) const
{
    const double position = PositionAt(x, y);
    return position < 0 ? 0u : ColorAtPosition(position);
}

} // namespace velto
