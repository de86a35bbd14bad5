#include "Tools/Line.h"

#include "Support/TestSupport.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>

namespace velto {

namespace {

struct Segment {
    const char* What;
    TPoint From, To;
};

const Segment Segments[] = {
    {"horizontal", {2, 5}, {12, 5}},   {"vertical", {4, 9}, {4, -3}},    {"45 degrees", {0, 0}, {7, 7}},
    {"steep", {3, 1}, {5, 20}},        {"reversed", {20, 10}, {-3, 2}},  {"tie dx 2 dy 1", {0, 0}, {2, 1}},
    {"tie dx 6 dy 3", {0, 0}, {6, 3}}, {"tie reversed", {6, 3}, {0, 0}}, {"equal ends", {5, 5}, {5, 5}},
    {"long", {0, 0}, {30000, 7}},      {"steep ties", {0, 0}, {3, 6}},   {"one step", {0, 0}, {1, 0}},
};

// Classic Bresenham without its start point: the error term picks the nearer pixel,
// and at a tie steps (the minor axis moves).
std::vector<TPoint> Bresenham(TPoint a, TPoint b)
{
    std::vector<TPoint> points;
    const int dx = std::abs(b.X - a.X), dy = std::abs(b.Y - a.Y);
    const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    if (dy < dx) {
        int error = 0, y = a.Y;
        for (int x = a.X; x != b.X;) {
            x += sx;
            error += 2 * dy;
            if (error >= dx) {
                y += sy;
                error -= 2 * dx;
            }
            points.push_back({x, y});
        }
    } else {
        int error = 0, x = a.X;
        for (int y = a.Y; y != b.Y;) {
            y += sy;
            error += 2 * dx;
            if (error >= dy) {
                x += sx;
                error -= 2 * dy;
            }
            points.push_back({x, y});
        }
    }
    return points;
}

// Whether step k of the segment lands on a tie (the minor offset is exactly half way).
bool IsTie(TPoint a, TPoint b, int k)
{
    const int64_t major = std::max(std::llabs(int64_t(b.X) - a.X), std::llabs(int64_t(b.Y) - a.Y));
    const int64_t minor = std::min(std::llabs(int64_t(b.X) - a.X), std::llabs(int64_t(b.Y) - a.Y));
    return (2 * minor * k) % (2 * major) == major;
}

std::vector<TPoint> Drawn(TPoint a, TPoint b)
{
    Tline line(a, b);
    line.Draw();
    std::vector<TPoint> points;
    for (int n = 1; n <= line.PixelNumber(); ++n)
        points.push_back(line.getpixel(n));
    return points;
}

} // namespace

TEST(LineTest, SegmentsEqualTheExactModelOfPythonFractions)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no python3";
    // round() of a Fraction goes to the even neighbour at a tie.
    const QString script = R"PY(
import sys
from fractions import Fraction
for arg in sys.argv[1:]:
    x0, y0, x1, y1 = map(int, arg.split(','))
    dx, dy = x1 - x0, y1 - y0
    pts = []
    if abs(dy) < abs(dx):
        s = 1 if dx > 0 else -1
        for k in range(1, abs(dx) + 1):
            pts.append('%d %d' % (x0 + s * k, y0 + round(Fraction(dy * k, abs(dx)))))
    elif dy != 0:
        s = 1 if dy > 0 else -1
        for k in range(1, abs(dy) + 1):
            pts.append('%d %d' % (x0 + round(Fraction(dx * k, abs(dy))), y0 + s * k))
    print(';'.join(pts))
)PY";
    QStringList arguments{"-c", script};
    for (const Segment& s : Segments)
        arguments << QStringLiteral("%1,%2,%3,%4").arg(s.From.X).arg(s.From.Y).arg(s.To.X).arg(s.To.Y);
    QByteArray out;
    ASSERT_EQ(test::RunTool("/usr/bin/python3", arguments, &out), 0);
    const QStringList lines = QString::fromUtf8(out).split('\n');
    ASSERT_GE(lines.size(), int(std::size(Segments)));
    for (size_t i = 0; i < std::size(Segments); ++i) {
        QStringList ours;
        for (const TPoint& p : Drawn(Segments[i].From, Segments[i].To))
            ours << QStringLiteral("%1 %2").arg(p.X).arg(p.Y);
        EXPECT_EQ(ours.join(';'), lines[int(i)]) << Segments[i].What;
    }
}

TEST(LineTest, SegmentsMatchBresenhamExceptAtTies)
{
    for (const Segment& s : Segments) {
        const std::vector<TPoint> ours = Drawn(s.From, s.To);
        const std::vector<TPoint> classic = Bresenham(s.From, s.To);
        ASSERT_EQ(ours.size(), classic.size()) << s.What;
        for (size_t k = 0; k < ours.size(); ++k)
            if (!IsTie(s.From, s.To, int(k + 1))) {
                EXPECT_EQ(ours[k], classic[k]) << s.What << " step " << k + 1;
            }
        if (!ours.empty()) {
            EXPECT_EQ(ours.back(), s.To) << s.What;
        }
    }
    // The ties themselves go to the even neighbour: (1, 0) not (1, 1); (3, 2) for 1.5.
    EXPECT_EQ(Drawn({0, 0}, {2, 1}).front(), (TPoint{1, 0}));
    EXPECT_EQ(Drawn({0, 0}, {6, 3})[2], (TPoint{3, 2}));
    EXPECT_EQ(Drawn({0, 0}, {6, 3})[0], (TPoint{1, 0}));
    EXPECT_TRUE(Drawn({5, 5}, {5, 5}).empty());
    EXPECT_EQ(Tline().getpixel(1), (TPoint{0, 0}));
}

TEST(LineTest, LongSegmentsKeepEveryPoint)
{
    const std::vector<TPoint> points = Drawn({-20000, 5}, {25000, -9});
    ASSERT_EQ(points.size(), 45000u);
    for (size_t k = 1; k < points.size(); ++k) {
        ASSERT_EQ(points[k].X - points[k - 1].X, 1);
        ASSERT_LE(std::abs(points[k].Y - points[k - 1].Y), 1);
    }
    EXPECT_EQ(points.back(), (TPoint{25000, -9}));
}

} // namespace velto
