#include "Platform/PathCoverage.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

struct TEdge {
    double X0, Y0, X1, Y1;
};

// Curves are cut into this many straight pieces at most.
constexpr int MaxCurvePieces = 1024;
// How far a flattened curve may stray from the true one, in pixels.
constexpr double Tolerance = 0.05;

// The path's outline as straight edges in pixel coordinates, every figure closed. Edges
// that cannot reach the Width x Height pixels are left out: those wholly above, below
// or right of them; a curve wholly left of them counts as the line between its ends.
class TOutline {
public:
    TOutline(const QPainterPath& Path, const QTransform& Transform, int Width, int Height)
        : FWidth(Width), FHeight(Height)
    {
        const int count = Path.elementCount();
        Edges.reserve(size_t(count));
        QPointF start, last;
        bool open = false;
        for (int i = 0; i < count; ++i) {
            const QPainterPath::Element& element = Path.elementAt(i);
            const QPointF point = Transform.map(QPointF(element.x, element.y));
            switch (element.type) {
            case QPainterPath::MoveToElement:
                if (open)
                    Add(last, start);
                start = last = point;
                open = true;
                break;
            case QPainterPath::LineToElement:
                Add(last, point);
                last = point;
                break;
            case QPainterPath::CurveToElement:
                if (i + 2 < count) {
                    const QPainterPath::Element& c2 = Path.elementAt(i + 1);
                    const QPainterPath::Element& end = Path.elementAt(i + 2);
                    const QPointF p2 = Transform.map(QPointF(c2.x, c2.y));
                    const QPointF p3 = Transform.map(QPointF(end.x, end.y));
                    AddCubic(last, point, p2, p3);
                    last = p3;
                    i += 2;
                }
                break;
            case QPainterPath::CurveToDataElement:
                break;
            }
        }
        if (open)
            Add(last, start);
    }

    std::vector<TEdge> Edges;

private:
    void Add(const QPointF& A, const QPointF& B)
    {
        if (A.y() == B.y() || !std::isfinite(A.x()) || !std::isfinite(A.y()) || !std::isfinite(B.x()) ||
            !std::isfinite(B.y()) || std::max(A.y(), B.y()) <= 0 || std::min(A.y(), B.y()) >= FHeight ||
            std::min(A.x(), B.x()) >= FWidth)
            return;
        Edges.push_back({A.x(), A.y(), B.x(), B.y()});
    }
    // A cubic in equal steps of its parameter, as many as keep it within the tolerance.
    void AddCubic(const QPointF& P0, const QPointF& P1, const QPointF& P2, const QPointF& P3)
    {
        // The curve lies within its control points' box.
        const double top = std::min({P0.y(), P1.y(), P2.y(), P3.y()});
        const double bottom = std::max({P0.y(), P1.y(), P2.y(), P3.y()});
        const double left = std::min({P0.x(), P1.x(), P2.x(), P3.x()});
        const double right = std::max({P0.x(), P1.x(), P2.x(), P3.x()});
        if (bottom <= 0 || top >= FHeight || left >= FWidth)
            return;
        if (right <= 0) {
            Add(P0, P3);
            return;
        }
        const QPointF a = P0 - 2 * P1 + P2;
        const QPointF b = P1 - 2 * P2 + P3;
        const double bend = std::max(std::hypot(a.x(), a.y()), std::hypot(b.x(), b.y()));
        const double estimate = std::ceil(std::sqrt(0.75 * bend / Tolerance));
        const int pieces = std::isfinite(estimate) ? int(std::clamp(estimate, 1.0, double(MaxCurvePieces))) : 1;
        QPointF previous = P0;
        for (int i = 1; i <= pieces; ++i) {
            const double t = double(i) / pieces;
            const double u = 1 - t;
            const QPointF point =
                i == pieces ? P3 : u * u * u * P0 + 3 * u * u * t * P1 + 3 * u * t * t * P2 + t * t * t * P3;
            Add(previous, point);
            previous = point;
        }
    }

    double FWidth;
    double FHeight;
};

// Signed area contributions of edges over a band of rows; the running sum along a row
// is the winding number integrated over each pixel.
class TAccumulator {
public:
    TAccumulator(int Width, int Rows)
        : FWidth(Width), FStride(Width + 2), FCells(size_t(FStride) * Rows, 0.0f), FFirst(size_t(Rows)),
          FLast(size_t(Rows))
    {
    }

    // Starts on the Rows rows from Top.
    void Begin(int Top, int Rows)
    {
        FTop = Top;
        FRows = Rows;
        std::fill_n(FFirst.begin(), Rows, FStride);
        std::fill_n(FLast.begin(), Rows, -1);
    }

    // An edge; its parts left of the band count as lying on the left edge.
    void AddEdge(const TEdge& Edge)
    {
        const double w = FWidth;
        const double x0 = Edge.X0, y0 = Edge.Y0, x1 = Edge.X1, y1 = Edge.Y1;
        if (std::max(y0, y1) <= FTop || std::min(y0, y1) >= FTop + FRows)
            return;
        // Cut where the edge crosses the band's sides, so every piece lies within them.
        double cuts[2];
        int count = 0;
        for (const double side : {0.0, w})
            if ((x0 < side) != (x1 < side)) {
                const double t = (side - x0) / (x1 - x0);
                if (t > 0 && t < 1)
                    cuts[count++] = t;
            }
        if (count == 2 && cuts[0] > cuts[1])
            std::swap(cuts[0], cuts[1]);
        double px = x0, py = y0;
        for (int i = 0; i <= count; ++i) {
            const double nx = i < count ? x0 + cuts[i] * (x1 - x0) : x1;
            const double ny = i < count ? y0 + cuts[i] * (y1 - y0) : y1;
            AddLine(std::clamp(px, 0.0, w), py, std::clamp(nx, 0.0, w), ny);
            px = nx;
            py = ny;
        }
    }

    // Writes the band's coverage by the fill rule into Out, FWidth bytes a row, and
    // clears the cells for the next band.
    void Resolve(bool EvenOdd, uint8_t* Out)
    {
        for (int row = 0; row < FRows; ++row) {
            const int first = FFirst[size_t(row)];
            const int last = FLast[size_t(row)];
            if (last < first)
                continue;
            float* cells = FCells.data() + size_t(row) * FStride;
            uint8_t* out = Out + size_t(row) * FWidth;
            float sum = 0;
            uint8_t level = 0;
            const int end = std::min(last + 1, FWidth);
            for (int x = first; x < end; ++x) {
                // Between edges the sum, and so the level, stays.
                if (cells[x] != 0.0f) {
                    sum += cells[x];
                    level = Level(sum, EvenOdd);
                }
                out[x] = level;
            }
            if (end < FWidth)
                std::fill(out + end, out + FWidth, level);
            std::fill(cells + first, cells + last + 1, 0.0f);
        }
    }

private:
    static uint8_t Level(float Sum, bool EvenOdd)
    {
        float c = std::fabs(Sum);
        if (EvenOdd) {
            c = std::fmod(c, 2.0f);
            if (c > 1)
                c = 2 - c;
        } else if (c > 1) {
            c = 1;
        }
        return uint8_t(c * 255 + 0.5f);
    }

    // A line within the band's sides: its share of each pixel it passes, signed by its
    // direction, goes into the pixel; the rest of the row gets its whole share.
    void AddLine(double X0, double Y0, double X1, double Y1)
    {
        if (Y0 == Y1)
            return;
        double dir = 1;
        if (Y0 > Y1) {
            std::swap(X0, X1);
            std::swap(Y0, Y1);
            dir = -1;
        }
        // A sliver this flat covers nothing and would only make the slope overflow.
        if (!(Y1 - Y0 > 1e-9))
            return;
        const double dxdy = (X1 - X0) / (Y1 - Y0);
        const double w = FWidth;
        const double top = std::max(Y0, double(FTop));
        const double bottom = std::min(Y1, double(FTop + FRows));
        if (bottom <= top)
            return;
        double x = std::clamp(X0 + (top - Y0) * dxdy, 0.0, w);
        const int first = int(std::floor(top));
        const int last = int(std::ceil(bottom));
        for (int y = first; y < last; ++y) {
            const double dy = std::min(double(y + 1), bottom) - std::max(double(y), top);
            // Rounding must not carry the line past the band's sides.
            const double xnext = std::clamp(y + 1 >= bottom ? X0 + (bottom - Y0) * dxdy : x + dxdy * dy, 0.0, w);
            const double d = dy * dir;
            const size_t row = size_t(y - FTop);
            float* line = FCells.data() + row * FStride;
            const double left = std::min(x, xnext);
            const double right = std::max(x, xnext);
            const double leftFloor = std::floor(left);
            const int li = int(leftFloor);
            const int ri = std::max(int(std::ceil(right)), li + 1);
            FFirst[row] = std::min(FFirst[row], li);
            FLast[row] = std::max(FLast[row], ri);
            if (ri == li + 1) {
                // Within one pixel column.
                const double middle = 0.5 * (x + xnext) - leftFloor;
                line[li] += float(d - d * middle);
                line[li + 1] += float(d * middle);
            } else {
                const double s = 1 / (right - left);
                const double leftFrac = left - leftFloor;
                const double a0 = 0.5 * s * (1 - leftFrac) * (1 - leftFrac);
                const double rightFrac = right - ri + 1;
                const double am = 0.5 * s * rightFrac * rightFrac;
                line[li] += float(d * a0);
                if (ri == li + 2) {
                    line[li + 1] += float(d * (1 - a0 - am));
                } else {
                    const double a1 = s * (1.5 - leftFrac);
                    line[li + 1] += float(d * (a1 - a0));
                    for (int xi = li + 2; xi < ri - 1; ++xi)
                        line[xi] += float(d * s);
                    const double a2 = a1 + (ri - li - 3) * s;
                    line[ri - 1] += float(d * (1 - a2 - am));
                }
                line[ri] += float(d * am);
            }
            x = xnext;
        }
    }

    int FWidth;
    int FStride;
    int FTop = 0;
    int FRows = 0;
    std::vector<float> FCells;
    // Per row the first and last cell an edge touched.
    std::vector<int> FFirst;
    std::vector<int> FLast;
};

constexpr int BandRows = 64;

} // namespace

std::vector<uint8_t> TPathCoverage::Rasterize(const QPainterPath& Path, const QTransform& Transform, int Width,
                                              int Height)
{
    if (Width <= 0 || Height <= 0)
        return {};
    std::vector<uint8_t> coverage(size_t(Width) * size_t(Height), 0);
    const TOutline outline(Path, Transform, Width, Height);
    if (outline.Edges.empty())
        return coverage;
    // Each band hears only the edges that reach it.
    const int bands = (Height + BandRows - 1) / BandRows;
    std::vector<std::vector<const TEdge*>> reach(static_cast<size_t>(bands));
    for (const TEdge& edge : outline.Edges) {
        const double top = std::min(edge.Y0, edge.Y1);
        const double bottom = std::max(edge.Y0, edge.Y1);
        if (bottom <= 0 || top >= Height)
            continue;
        const int first = int(std::max(0.0, std::floor(top))) / BandRows;
        const int last = std::min(bands - 1, int(std::ceil(std::min(bottom, double(Height)))) / BandRows);
        for (int band = first; band <= last; ++band)
            reach[size_t(band)].push_back(&edge);
    }
    const bool evenOdd = Path.fillRule() == Qt::OddEvenFill;
    TAccumulator cells(Width, std::min(BandRows, Height));
    for (int band = 0; band < bands; ++band) {
        if (reach[size_t(band)].empty())
            continue;
        const int top = band * BandRows;
        cells.Begin(top, std::min(BandRows, Height - top));
        for (const TEdge* edge : reach[size_t(band)])
            cells.AddEdge(*edge);
        cells.Resolve(evenOdd, coverage.data() + size_t(top) * Width);
    }
    return coverage;
}

} // namespace velto
