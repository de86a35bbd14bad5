/*
 * Checks TPathCoverage::Rasterize against answers worked out by independent means: a slow
 * point-sampling model, exact pixel patterns and known areas. A list of points goes two ways,
 * through Polygon into the rasteriser and through Winding into Sampled, and the two grids are
 * compared pixel by pixel. Coverage is a row-by-row grid of bytes, 0 for empty and 255 for full,
 * indexed as y * width + x. The tests share helpers but no state, so they can run in any order.
 */
#include "Platform/PathCoverage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace velto {

namespace {

// The path is closed explicitly because addPolygon leaves it open; Winding joins the last point to
// the first in the same way, so both sides see one shape.
QPainterPath Polygon(const std::vector<QPointF>& Points, Qt::FillRule Rule)
{
    QPainterPath path;
    path.setFillRule(Rule);
    path.addPolygon(QPolygonF(QList<QPointF>(Points.begin(), Points.end())));
    path.closeSubpath();
    return path;
}

// The winding number of the point about the closed polygon.
int Winding(const std::vector<QPointF>& Points, double X, double Y)
{
    int winding = 0;
    for (size_t i = 0; i < Points.size(); ++i) {
        const QPointF& a = Points[i];
        const QPointF& b = Points[(i + 1) % Points.size()];
        // The sign tells which side of the edge the point is on. For an edge from (0,0) to (0,10)
        // and the point (-1,5), side is 0 * 5 - (-1) * 10 = 10, so this edge of growing y adds
        // one. The y tests are half-open: a vertex exactly at Y is not counted twice, and a
        // horizontal edge never counts.
        const double side = (b.x() - a.x()) * (Y - a.y()) - (X - a.x()) * (b.y() - a.y());
        if (a.y() <= Y && b.y() > Y && side > 0)
            ++winding;
        else if (a.y() > Y && b.y() <= Y && side < 0)
            --winding;
    }
    return winding;
}

// The coverage a 32 x 32 grid of samples in every pixel gives; -1 where the samples
// meet windings two or more apart (where edges cross or meet inside the pixel), whose
// pixels an area rasteriser can only approximate.
std::vector<int> Sampled(const std::vector<QPointF>& Points, Qt::FillRule Rule, int W, int H)
{
    constexpr int Samples = 32;
    std::vector<int> coverage(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int inside = 0;
            int lowest = INT_MAX, highest = INT_MIN;
            for (int j = 0; j < Samples; ++j)
                for (int i = 0; i < Samples; ++i) {
                    // Samples sit at the centres of the 32 x 32 cells, so none falls on a pixel
                    // border, where integer vertices would make the answer ambiguous.
                    const int w = Winding(Points, x + (i + 0.5) / Samples, y + (j + 0.5) / Samples);
                    lowest = std::min(lowest, w);
                    highest = std::max(highest, w);
                    // The odd test compares with 0, not 1, because w % 2 is -1 for a negative odd
                    // winding.
                    inside += Rule == Qt::OddEvenFill ? (w % 2 != 0) : (w != 0);
                }
            // With 512 of the 1024 samples inside, the level is 127.5, which rounds to 128. The
            // marker -1 cannot clash with a real level, which stays within 0 to 255.
            coverage[size_t(y) * W + x] =
                highest - lowest >= 2 ? -1 : int(std::lrint(inside * 255.0 / (Samples * Samples)));
        }
    return coverage;
}

// The result is in pixels: a full pixel adds 1, and one at level 51 adds 0.2.
double Area(const std::vector<uint8_t>& Coverage)
{
    double sum = 0;
    for (const uint8_t level : Coverage)
        sum += level / 255.0;
    return sum;
}

// Points around a circle, every second one pulled in.
std::vector<QPointF> Star(double Cx, double Cy, double Outer, double Inner, int Count)
{
    std::vector<QPointF> points;
    for (int i = 0; i < Count; ++i) {
        const double angle = 2 * std::numbers::pi * i / Count;
        // Count should be even, as with 40 and 5000 here; an odd one would put two outer points
        // side by side where the outline closes.
        const double radius = i % 2 ? Inner : Outer;
        points.push_back({Cx + radius * std::cos(angle), Cy + radius * std::sin(angle)});
    }
    return points;
}

} // namespace

TEST(PathCoverage, PolygonsCoverWhatASampledModelOfTheirFillRuleCovers)
{
    // The outline crosses itself and winds twice around the centre, so even-odd leaves a hole
    // there while non-zero fills it.
    const std::vector<QPointF> pentagram = {{24, 2}, {37.5, 44}, {2.3, 17}, {45.7, 17}, {10.5, 44}};
    // Two squares of the same turn: the inner one counts twice.
    const std::vector<QPointF> nested = {{4, 4},       {44, 4},      {44, 44},     {4, 44},      {4, 4},
                                         {14.5, 14.5}, {34.5, 14.5}, {34.5, 34.5}, {14.5, 34.5}, {14.5, 14.5}};
    const struct {
        const char* Name;
        std::vector<QPointF> Points;
        Qt::FillRule Rule;
    } rows[] = {
        {"triangle", {{3.2, 5.7}, {41.9, 12.3}, {17.4, 45.1}}, Qt::WindingFill},
        {"pentagram, even-odd", pentagram, Qt::OddEvenFill},
        {"pentagram, non-zero", pentagram, Qt::WindingFill},
        {"nested squares, even-odd", nested, Qt::OddEvenFill},
        {"nested squares, non-zero", nested, Qt::WindingFill},
        {"thin sliver", {{2, 10}, {46, 10.3}, {46, 10.9}}, Qt::WindingFill},
        {"across every side", {{-30, 20}, {24, -40}, {90, 30}, {20, 95}}, Qt::WindingFill},
        {"far beyond the pixels", {{-1e6, -2e5}, {30.5, 20.5}, {3e6, 7e5}}, Qt::OddEvenFill},
        {"star", Star(24, 24, 22, 9, 40), Qt::OddEvenFill},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::vector<int> model = Sampled(row.Points, row.Rule, 48, 48);
        const std::vector<uint8_t> coverage = TPathCoverage::Rasterize(Polygon(row.Points, row.Rule), {}, 48, 48);
        // The sizes must agree before the loop below indexes both vectors with one counter.
        ASSERT_EQ(coverage.size(), model.size());
        int worst = 0;
        for (size_t i = 0; i < model.size(); ++i)
            if (model[i] >= 0)
                worst = std::max(worst, std::abs(int(coverage[i]) - model[i]));
        // The samples resolve a pixel's area only to a few levels.
        EXPECT_LE(worst, 4);
    }
}

TEST(PathCoverage, WholeAndHalfPixelsAndTheTransform)
{
    QPainterPath square;
    square.addRect(2, 3, 4, 2);
    std::vector<uint8_t> coverage = TPathCoverage::Rasterize(square, {}, 8, 8);
    std::string text;
    // A partly covered pixel would show as '+', so the expected text also proves that edges on
    // whole coordinates do not bleed into neighbours.
    for (size_t i = 0; i < coverage.size(); ++i)
        text += coverage[i] == 255 ? '#' : coverage[i] == 0 ? '.' : '+';
    EXPECT_EQ(text, "................"
                    "........"
                    "..####.."
                    "..####.."
                    "................"
                    "........");
    // Moved half a pixel right: the side columns are half covered, 127.5 rounding to 128.
    coverage = TPathCoverage::Rasterize(square, QTransform::fromTranslate(0.5, 0), 8, 8);
    // The square now spans x from 2.5 to 6.5: columns 2 and 6 are half covered, column 3 is full
    // and column 7 is untouched. Row 2 ends where the square begins, at y = 3.
    EXPECT_EQ(coverage[3 * 8 + 2], 128);
    EXPECT_EQ(coverage[3 * 8 + 3], 255);
    EXPECT_EQ(coverage[3 * 8 + 6], 128);
    EXPECT_EQ(coverage[3 * 8 + 7], 0);
    EXPECT_EQ(coverage[2 * 8 + 4], 0);
}

TEST(PathCoverage, CirclesAreSymmetricAndOfTheirArea)
{
    QPainterPath circle;
    circle.addEllipse(QPointF(32, 32), 25, 25);
    const std::vector<uint8_t> coverage = TPathCoverage::Rasterize(circle, {}, 64, 64);
    EXPECT_NEAR(Area(coverage), std::numbers::pi * 25 * 25, 0.002 * std::numbers::pi * 25 * 25);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int level = coverage[size_t(y) * 64 + x];
            // The centre at 32 lies between pixels 31 and 32, so column x mirrors column 63 - x.
            // The next check swaps x and y; each allows one level of rounding.
            EXPECT_NEAR(level, coverage[size_t(y) * 64 + 63 - x], 1) << x << "," << y;
            EXPECT_NEAR(level, coverage[size_t(x) * 64 + y], 1) << x << "," << y;
            // A pixel's corners are about 0.71 from its centre, so a centre within 24 or beyond 26
            // puts the whole pixel inside or outside the radius of 25. The ring between is left to
            // the area check.
            const double r = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
            if (r < 24) {
                EXPECT_EQ(level, 255) << x << "," << y;
            }
            if (r > 26) {
                EXPECT_EQ(level, 0) << x << "," << y;
            }
        }
}

TEST(PathCoverage, ThousandsOfVerticesKeepTheirArea)
{
    const std::vector<QPointF> points = Star(512, 512, 480, 200, 5000);
    double area = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % points.size()];
        // The shoelace sum gives twice the signed area, hence the fabs and the halving below. It
        // equals the covered area because this outline does not cross itself.
        area += a.x() * b.y() - b.x() * a.y();
    }
    const std::vector<uint8_t> coverage = TPathCoverage::Rasterize(Polygon(points, Qt::WindingFill), {}, 1024, 1024);
    EXPECT_NEAR(Area(coverage), std::fabs(area) / 2, 0.001 * std::fabs(area) / 2);
}

TEST(PathCoverage, BadInputCoversNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(TPathCoverage::Rasterize(QPainterPath(), {}, 0, 10).empty());
    EXPECT_TRUE(TPathCoverage::Rasterize(QPainterPath(), {}, 10, -1).empty());
    EXPECT_EQ(Area(TPathCoverage::Rasterize(QPainterPath(), {}, 10, 10)), 0);
    for (const double bad : {nan, inf, -inf}) {
        // Non-finite coordinates must still yield a grid of the full 10 x 10 size; the levels in
        // it are not compared.
        const QPainterPath path = Polygon({{bad, 2}, {8, bad}, {8, 8}, {2, 8}}, Qt::WindingFill);
        const std::vector<uint8_t> coverage = TPathCoverage::Rasterize(path, {}, 10, 10);
        ASSERT_EQ(coverage.size(), 100u);
    }
    // A zero-height edge and a sliver far thinner than a pixel.
    const QPainterPath flat = Polygon({{1, 5}, {9, 5}, {9, 5 + 1e-12}}, Qt::WindingFill);
    EXPECT_LT(Area(TPathCoverage::Rasterize(flat, {}, 10, 10)), 0.01);
}

} // namespace velto
