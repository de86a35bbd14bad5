/*
 * Compares the spline class with a separate solution of the same natural cubic spline, at the
 * points, between them and a little outside. Other tests cover the two-point case, the slope at an
 * inner point, refused input and points added or cleared after a first evaluation. Points are
 * added in ascending x, and a value exists only from two points on.
 */
#include "Processing/SplineInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velto {

namespace {

// A natural cubic spline solved independently: moments M from the tridiagonal system
// h[i-1] M[i-1] + 2 (h[i-1] + h[i]) M[i] + h[i] M[i+1] = 6 (slope[i] - slope[i-1]),
// M[0] = M[n-1] = 0, by Gaussian elimination; evaluated in the segment's own form.
double Reference(const std::vector<double>& x, const std::vector<double>& y, double at)
{
    // Needs at least two points with strictly ascending x: n - 1 would wrap for an empty list, and
    // equal x values would divide by zero.
    const size_t n = x.size();
    std::vector<double> h(n - 1), m(n, 0.0);
    for (size_t i = 0; i + 1 < n; ++i)
        h[i] = x[i + 1] - x[i];
    // With two points there is no inner moment to find. Both stay 0 and the cubic below shrinks to
    // a straight line.
    if (n > 2) {
        const size_t k = n - 2;
        std::vector<double> diag(k), upper(k), lower(k), rhs(k);
        for (size_t j = 0; j < k; ++j) {
            const size_t i = j + 1;
            lower[j] = h[i - 1];
            diag[j] = 2 * (h[i - 1] + h[i]);
            upper[j] = h[i];
            rhs[j] = 6 * ((y[i + 1] - y[i]) / h[i] - (y[i] - y[i - 1]) / h[i - 1]);
        }
        // No row exchange is needed: for ascending x each diagonal entry is twice the sum of its
        // neighbouring widths, so it stays above zero.
        for (size_t j = 1; j < k; ++j) {
            const double f = lower[j] / diag[j - 1];
            diag[j] -= f * upper[j - 1];
            rhs[j] -= f * rhs[j - 1];
        }
        // Solves from the last row up. The test with j-- stops after row 0 without letting the
        // unsigned index wrap, and the last row has no term to its right because the end moment is
        // 0.
        for (size_t j = k; j-- > 0;)
            m[j + 1] = (rhs[j] - (j + 1 < k ? upper[j] * m[j + 2] : 0)) / diag[j];
    }
    size_t s = 0;
    // Stops at n - 2, so a position outside the points uses the cubic of the first or last
    // segment.
    while (s + 2 < n && at > x[s + 1])
        ++s;
    const double t = at - x[s], hs = h[s];
    // The slope at the start of the segment, which follows from the two moments and the two end
    // values.
    const double b = (y[s + 1] - y[s]) / hs - hs * (2 * m[s] + m[s + 1]) / 6;
    return y[s] + b * t + m[s] / 2 * t * t + (m[s + 1] - m[s]) / (6 * hs) * t * t * t;
}

} // namespace

TEST(SplineInterpolator, TwoPointsAreAStraightLine)
{
    TSplineInterpolator spline;
    ASSERT_TRUE(spline.Add(0, 0));
    ASSERT_TRUE(spline.Add(255, 255));
    // Goes 10 beyond both ends, where the line has to continue and not flatten.
    for (int x = -10; x <= 265; x += 5)
        EXPECT_NEAR(*spline.Interpolate(x), x, 1e-9);
}

TEST(SplineInterpolator, AgreesWithANaturalCubicSpline)
{
    const std::vector<std::vector<std::pair<double, double>>> sets = {
        {{0, 0}, {128, 200}, {255, 255}},
        {{0, 10}, {30, 90}, {64, 20}, {100, 250}, {180, 0}, {255, 128}},
        {{-3.5, 1e3}, {-1, -2e3}, {0.25, 7}, {0.5, 7.5}, {40, -1}},
    };
    for (const auto& points : sets) {
        TSplineInterpolator spline;
        std::vector<double> xs, ys;
        for (const auto& [x, y] : points) {
            ASSERT_TRUE(spline.Add(x, y));
            xs.push_back(x);
            ys.push_back(y);
        }
        EXPECT_EQ(spline.Count(), int(points.size()));
        // Through every point.
        for (const auto& [x, y] : points)
            EXPECT_NEAR(*spline.Interpolate(x), y, 1e-9 * std::max(1.0, std::abs(y)));
        // Everywhere between and a little beyond the ends.
        const double lo = xs.front() - 5, hi = xs.back() + 5;
        for (int i = 0; i <= 400; ++i) {
            const double x = lo + (hi - lo) * i / 400;
            const double expected = Reference(xs, ys, x);
            // The tolerance grows with the value, since one set reaches 2000, but never falls
            // below 1e-9 near zero.
            EXPECT_NEAR(*spline.Interpolate(x), expected, 1e-9 * std::max(1.0, std::abs(expected))) << x;
        }
    }
}

TEST(SplineInterpolator, SmoothAtTheInnerPoint)
{
    TSplineInterpolator spline;
    spline.Add(0, 0);
    spline.Add(128, 200);
    spline.Add(255, 255);
    // The second derivative at 128 is about -0.013, so over this step the one-sided slopes differ
    // by roughly 1e-6. Straight segments would give 1.56 against 0.43 and fail clearly.
    const double e = 1e-4;
    const double left = (*spline.Interpolate(128) - *spline.Interpolate(128 - e)) / e;
    const double right = (*spline.Interpolate(128 + e) - *spline.Interpolate(128)) / e;
    EXPECT_NEAR(left, right, 1e-3);
}

TEST(SplineInterpolator, RefusesTooFewOrDisorderedPoints)
{
    TSplineInterpolator spline;
    EXPECT_FALSE(spline.Interpolate(3).has_value());
    ASSERT_TRUE(spline.Add(10, 1));
    EXPECT_FALSE(spline.Interpolate(3).has_value());
    EXPECT_FALSE(spline.Add(10, 2));
    EXPECT_FALSE(spline.Add(5, 2));
    EXPECT_FALSE(spline.Add(std::numeric_limits<double>::quiet_NaN(), 2));
    EXPECT_FALSE(spline.Add(20, std::numeric_limits<double>::infinity()));
    EXPECT_EQ(spline.Count(), 1);
    ASSERT_TRUE(spline.Add(20, 3));
    // Halfway between (10, 1) and (20, 3) is 2, so the refused points left no trace.
    EXPECT_NEAR(*spline.Interpolate(15), 2, 1e-12);
}

TEST(SplineInterpolator, ChangesAfterInterpolateAreTakenIntoAccount)
{
    // Derivatives computed for three points must not be reused for five, nor for none.
    TSplineInterpolator spline;
    spline.Add(0, 0);
    spline.Add(1, 5);
    spline.Add(2, 0);
    ASSERT_TRUE(spline.Interpolate(1.5).has_value());
    spline.Add(3, 5);
    spline.Add(4, 0);
    EXPECT_NEAR(*spline.Interpolate(3.5), Reference({0, 1, 2, 3, 4}, {0, 5, 0, 5, 0}, 3.5), 1e-9);
    spline.Clear();
    EXPECT_EQ(spline.Count(), 0);
    EXPECT_FALSE(spline.Interpolate(1).has_value());
}

} // namespace velto
