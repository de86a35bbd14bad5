/*
 * Evaluates a smooth curve through ordered points. Adding or clearing points drops the second
 * derivatives, and the next evaluation computes them again and keeps them for later calls. They
 * count as current when their number equals that of the points, so coordinates must not be edited
 * in place after an evaluation.
 */
#include "Processing/SplineInterpolator.h"

#include <cmath>

namespace velto {

bool TSplineInterpolator::Add(double x, double y)
{
    // Strictly rising X keeps every interval width above zero; the later steps divide by these
    // widths.
    if (!std::isfinite(x) || !std::isfinite(y) || (!Points.empty() && !(x > Points.back().X)))
        return false;
    Points.push_back(MyPoint(x, y));
    // Derivatives of fewer points would be read past their end.
    Y2.clear();
    return true;
}

void TSplineInterpolator::Clear()
{
    Points.clear();
    Y2.clear();
}

void TSplineInterpolator::ComputeDerivatives()
{
    const size_t n = Points.size();
    Y2.assign(n, 0.0);
    std::vector<double> u(n, 0.0);
    // Forward elimination: Y2 holds the factors for the back substitution for now, and u the
    // right-hand sides. With two points the loop does not run and the curve is a straight line.
    for (size_t i = 1; i + 1 < n; ++i) {
        const TMyPoint& prev = Points[i - 1];
        const TMyPoint& cur = Points[i];
        const TMyPoint& next = Points[i + 1];
        const double sig = (cur.X - prev.X) / (next.X - prev.X);
        const double p = sig * Y2[i - 1] + 2;
        Y2[i] = (sig - 1) / p;
        u[i] = (6 * ((next.Y - cur.Y) / (next.X - cur.X) - (cur.Y - prev.Y) / (cur.X - prev.X)) / (next.X - prev.X) -
                sig * u[i - 1]) /
               p;
    }
    Y2[n - 1] = 0;
    // Runs downwards because each value needs the finished one after it; the test before the
    // decrement stops at 0 without wrapping the unsigned index.
    for (size_t k = n - 1; k-- > 0;)
        Y2[k] = Y2[k] * Y2[k + 1] + u[k];
}

std::optional<double> TSplineInterpolator::Interpolate(double x)
{
    if (Points.size() < 2)
        return std::nullopt;
    if (Y2.size() != Points.size())
        ComputeDerivatives();
    size_t lo = 0, hi = Points.size() - 1;
    // Bisection for the interval around x. An x before the first or after the last point ends in
    // the first or last interval.
    while (hi - lo > 1) {
        const size_t k = (hi + lo) / 2;
        if (Points[k].X > x)
            hi = k;
        else
            lo = k;
    }
    const double h = Points[hi].X - Points[lo].X;
    const double a = (Points[hi].X - x) / h;
    const double b = (x - Points[lo].X) / h;
    // At a point itself a is 1 and b is 0, or the reverse, so the cubic terms vanish and the
    // point's own Y remains.
    return a * Points[lo].Y + b * Points[hi].Y + ((a * a * a - a) * Y2[lo] + (b * b * b - b) * Y2[hi]) * h * h / 6;
}

} // namespace velto
