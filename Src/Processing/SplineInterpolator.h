#pragma once

#include <optional>
#include <vector>

namespace velto {

struct TMyPoint {
    double X = 0;
    double Y = 0;
};

inline TMyPoint MyPoint(double x, double y)
{
    return {x, y};
}

// A natural cubic spline (second derivative 0 at both ends) through points added in
// strictly increasing X. Outside the points the end interval's cubic is extended.
class TSplineInterpolator {
public:
    // Appends a point; refused (false) when X is not above the last point's X or a
    // value is not finite.
    bool Add(double x, double y);
    void Clear();
    int Count() const { return int(Points.size()); }

    // The spline's value at X; none with fewer than two points.
    std::optional<double> Interpolate(double x);

    std::vector<TMyPoint> Points;

private:
    void ComputeDerivatives();

    // Second derivatives, one per point; empty until the first Interpolate after a change.
    std::vector<double> Y2;
};

} // namespace velto
