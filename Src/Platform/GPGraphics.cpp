/*
 * Draws shapes, pen strokes, text and images into a target bitmap of unpremultiplied ARGB pixels.
 * World coordinates pass through the transform and a pixel shift into device space, are cut to the
 * clip and the target's bounds, and a coverage mask then says how strongly a colour enters a
 * pixel. Strokes and text become paths first and end in the same fill as shapes. Rectangles and
 * images that land on whole pixels skip the mask and write pixels directly. Work split into row
 * bands takes the target's writable rows once before the bands start, because asking for them can
 * unshare the bitmap.
 */
#include "Platform/GPGraphics.h"

#include "Platform/ParallelRows.h"
#include "Platform/PathCoverage.h"
#include "Platform/Resampler.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Divides by 255 to the nearest whole number without a divide, for products of two bytes. 128 *
// 128 = 16384 gives t = 16512, then 16576 >> 8 = 64, where the exact quotient is 64.25.
inline uint32_t Rnd255(uint32_t x)
{
    const uint32_t t = x + 128;
    return (t + (t >> 8)) >> 8;
}

// Exact truncating division by 1..255 of numerators up to 255 * 255 without a divide:
// with m = floor(2^32 / d) + 1 the error stays below one for every such numerator.
struct TDivideTable {
    // Entry 0 stays 0 and is not a usable divisor.
    uint64_t Multiplier[256] = {};
    constexpr TDivideTable()
    {
        for (uint64_t d = 1; d < 256; ++d)
            Multiplier[d] = (uint64_t(1) << 32) / d + 1;
    }
};
constexpr TDivideTable DivideTable;

inline uint32_t Divide(uint32_t numerator, uint32_t divisor)
{
    // The 64-bit multiplier makes the whole product 64-bit, so nothing is lost before the shift.
    // For divisor 1 it is 2^32 + 1, which returns the numerator unchanged.
    return uint32_t((numerator * DivideTable.Multiplier[divisor]) >> 32);
}

bool IsWhole(double value)
{
    // The size limit keeps casts to int, and the sum of two such values, within the int range.
    return std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e9;
}

TGPRect Intersect(const TGPRect& a, const TGPRect& b)
{
    // Edges are worked out in 64 bits, since a position plus a size can pass the int range.
    const int64_t left = std::max<int64_t>(a.X, b.X);
    const int64_t top = std::max<int64_t>(a.Y, b.Y);
    const int64_t right = std::min<int64_t>(int64_t(a.X) + a.Width, int64_t(b.X) + b.Width);
    const int64_t bottom = std::min<int64_t>(int64_t(a.Y) + a.Height, int64_t(b.Y) + b.Height);
    if (right <= left || bottom <= top)
        return {};
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

QRectF ToQRectF(const TGPRectF& r)
{
    return QRectF(r.X, r.Y, r.Width, r.Height);
}

} // namespace

// Source-over for colours that are not premultiplied. The source weighs its alpha, the old pixel
// weighs what still shows through, and the sum is the new alpha. White at alpha 128 over opaque
// black gives weights 128 and 127, alpha 255 and channels 255 * 128 / 255 = 128.
uint32_t BlendSourceOver(uint32_t dst, uint32_t src, uint32_t coverage)
{
    uint32_t sa = src >> 24;
    // Coverage acts as a further factor on the source alpha. Full coverage would leave the alpha
    // as it is, so the rounding is skipped.
    if (coverage < 255)
        sa = Rnd255(sa * coverage);
    if (sa == 0)
        return dst;
    if (sa == 255)
        return src | 0xFF000000u;
    const uint32_t da = dst >> 24;
    // A fully transparent pixel still holds some colour, which must not tint the result.
    if (da == 0)
        return (sa << 24) | (src & 0xFFFFFFu);
    const uint32_t dw = Rnd255(da * (255 - sa));
    // At least 1 here, as the source alpha is not 0, and at most 255. The weighted sums below
    // therefore stay within 255 * 255, the range the divide table is exact for.
    const uint32_t ar = dw + sa;
    uint32_t result = ar << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t d = (dst >> shift) & 0xFF;
        const uint32_t s = (src >> shift) & 0xFF;
        result |= Divide(d * dw + s * sa, ar) << shift;
    }
    return result;
}

// The clip takes the bounds the target has now; DrawArea cuts it to the current bounds again when
// drawing.
TGPGraphics::TGPGraphics(TGPBitmap& target) : FTarget(target), FClip(target.Bounds()) {}

// The rectangle is in target pixels and the transform does not move it. It may reach outside the
// target, because DrawArea cuts it before use.
void TGPGraphics::SetClip(const TGPRect& rect)
{
    FClip = rect;
}

void TGPGraphics::ResetClip()
{
    FClip = FTarget.Bounds();
}

// A prepended move happens in world coordinates, before the present transform; an appended one
// happens after it, along the target's own axes. After a quarter turn, a prepended move along x
// runs along the target's y axis, and an appended one still runs along x.
void TGPGraphics::TranslateTransform(float dx, float dy, TMatrixOrder order)
{
    if (order == TMatrixOrder::MatrixOrderPrepend)
        FTransform.translate(dx, dy);
    else
        FTransform *= QTransform::fromTranslate(dx, dy);
}

void TGPGraphics::RotateTransform(float angle, TMatrixOrder order)
{
    if (order == TMatrixOrder::MatrixOrderPrepend) {
        FTransform.rotate(angle);
    } else {
        // QTransform's own rotate prepends, so an appended turn is built apart and multiplied on.
        // Angles are in degrees.
        QTransform rotation;
        rotation.rotate(angle);
        FTransform *= rotation;
    }
}

bool TGPGraphics::AntiAlias() const
{
    return FSmoothingMode == TSmoothingMode::SmoothingModeAntiAlias ||
           FSmoothingMode == TSmoothingMode::SmoothingModeHighQuality;
}

// The distance from a transformed world coordinate to its place on the pixel grid. With a shift of
// 0.5, world x = 3 lands at 3.5, the middle of pixel 3; with 0 it lands on that pixel's left edge.
double TGPGraphics::PixelShift(bool antiAlias) const
{
    if (FPixelOffsetMode == TPixelOffsetMode::PixelOffsetModeHalf ||
        FPixelOffsetMode == TPixelOffsetMode::PixelOffsetModeHighQuality)
        return 0.0;
    // Qt's aliased fill takes a pixel whose centre lies on the right or bottom edge
    // and leaves one on the left or top edge; the platform engine does the opposite.
    // Staying just short of the half pixel makes whole-pixel shapes land alike.
    return antiAlias ? 0.5 : 0.5 - 1.0 / 32;
}

QTransform TGPGraphics::DeviceTransform(bool antiAlias) const
{
    const double shift = PixelShift(antiAlias);
    // Applied after the world transform, so the shift stays a fraction of a target pixel under any
    // scale or turn.
    return FTransform * QTransform::fromTranslate(shift, shift);
}

// The one place where clip and target size meet; the drawing methods get their pixel limits from
// here, directly or through DeviceBounds.
TGPRect TGPGraphics::DrawArea() const
{
    return FTarget.IsNull() ? TGPRect() : Intersect(FClip, FTarget.Bounds());
}

// The target pixels a world rectangle may touch, cut to the draw area. Masks and layers are sized
// by it, so their memory follows the visible part and not the size of the shape.
TGPRect TGPGraphics::DeviceBounds(const QRectF& worldRect) const
{
    // The anti-aliased shift serves aliased drawing too: the two differ by 1/32 pixel, which the
    // margin below absorbs.
    const QRectF device = DeviceTransform(true).mapRect(worldRect);
    // NaN or infinite edges would make the casts to int undefined.
    if (!std::isfinite(device.left()) || !std::isfinite(device.right()) || !std::isfinite(device.top()) ||
        !std::isfinite(device.bottom()))
        return {};
    const TGPRect area = DrawArea();
    // One pixel of margin holds the anti-aliased fringe and pen overhang rounding.
    const double left = std::max(std::floor(device.left()) - 1, double(area.X));
    const double top = std::max(std::floor(device.top()) - 1, double(area.Y));
    const double right = std::min(std::ceil(device.right()) + 1, double(area.X) + area.Width);
    const double bottom = std::min(std::ceil(device.bottom()) + 1, double(area.Y) + area.Height);
    if (right <= left || bottom <= top)
        return {};
    // The edges were cut to the draw area while still doubles, so these casts fit.
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

// Writes one pixel under the current compositing mode. Zero coverage must leave the pixel alone
// even in copy mode, where it would otherwise be replaced by a transparent one.
void TGPGraphics::Compose(uint32_t& dst, uint32_t src, uint32_t coverage) const
{
    if (coverage == 0)
        return;
    if (FCompositingMode == TCompositingMode::CompositingModeSourceCopy) {
        // Copying lets nothing of the old pixel through, even at a partly covered edge: the source
        // colour stays and its alpha shrinks. Alpha 200 at coverage 128 becomes 100.
        const uint32_t alpha = coverage == 255 ? src >> 24 : Rnd255((src >> 24) * coverage);
        dst = (alpha << 24) | (src & 0xFFFFFFu);
    } else {
        dst = BlendSourceOver(dst, src, coverage);
    }
}

// Stores the colour as it is, alpha included, whatever the compositing mode and transform; the
// clip still holds.
void TGPGraphics::Clear(uint32_t color)
{
    const TGPRect area = DrawArea();
    for (int y = area.Y; y < area.Y + area.Height; ++y)
        std::fill_n(FTarget.ScanLine(y) + area.X, area.Width, color);
}

// Rasterizes the path into one coverage byte per pixel of its box, then asks the brush for colours
// and composes them. The optional second path is united with the first in coverage, so where the
// two overlap a translucent colour is applied once, not twice.
void TGPGraphics::FillWorldPath(const QPainterPath& path, const TGPBrush& brush, bool antiAlias,
                                const QPainterPath* extra)
{
    if (path.isEmpty() && (!extra || extra->isEmpty()))
        return;
    QRectF bounds = path.controlPointRect();
    // The rectangle of an empty path would stretch the box towards the origin, so the second
    // path's bounds are then taken alone.
    if (extra && !extra->isEmpty())
        bounds = path.isEmpty() ? extra->controlPointRect() : bounds.united(extra->controlPointRect());
    const TGPRect box = DeviceBounds(bounds);
    if (box.IsEmpty())
        return;
    // The mask starts at the corner of the box, so the box position is taken off after the device
    // shift.
    const QTransform transform = DeviceTransform(antiAlias) * QTransform::fromTranslate(-box.X, -box.Y);
    // Anti-aliased edges take the exact area they cover; aliased fills keep the raster
    // engine's pixel rule, which the half-pixel shift above is tuned to.
    const auto coverageOf = [&](const QPainterPath& shape) {
        if (antiAlias)
            return TPathCoverage::Rasterize(shape, transform, box.Width, box.Height);
        // Returned empty when the image cannot be allocated, which the caller below reads as
        // having no mask.
        std::vector<uint8_t> coverage;
        QImage mask(box.Width, box.Height, QImage::Format_ARGB32_Premultiplied);
        if (mask.isNull())
            return coverage;
        // A new QImage has undefined pixels, and any leftover alpha would count as coverage.
        mask.fill(0u);
        {
            // The inner block ends the painter before the mask is read. No anti-aliasing is asked
            // for, so pixels come out either empty or full.
            QPainter painter(&mask);
            painter.setTransform(transform);
            painter.fillPath(shape, Qt::white);
        }
        coverage.resize(size_t(box.Width) * size_t(box.Height));
        for (int y = 0; y < box.Height; ++y) {
            const uint32_t* line = reinterpret_cast<const uint32_t*>(mask.constScanLine(y));
            // Packed without row padding, so the fill below can index both kinds of mask as y *
            // width + x.
            uint8_t* out = coverage.data() + size_t(y) * size_t(box.Width);
            for (int x = 0; x < box.Width; ++x)
                out[x] = uint8_t(line[x] >> 24);
        }
        return coverage;
    };
    const std::vector<uint8_t> mask = coverageOf(path);
    // Without a mask the target stays untouched.
    if (mask.empty())
        return;
    const std::vector<uint8_t> more = extra && !extra->isEmpty() ? coverageOf(*extra) : std::vector<uint8_t>();
    const bool solid = brush.IsSolid();
    // A solid brush gives the same colour everywhere, so one question at any point is enough.
    const uint32_t solidColor = solid ? brush.ColorAt(0, 0) : 0;
    const QTransform inverse = FTransform.inverted();
    // Brushes are asked at the world point that lands on the pixel's centre, so the device shift
    // is taken back off. With a shift of 0.5 pixel 3 asks at 3.0, without one at 3.5.
    const double centre = 0.5 - PixelShift(true);
    // The rows are taken here, once, so the bands never touch the target's sharing.
    const TBitmapWriteView pixels = FTarget.WriteView();
    if (!pixels)
        return;
    // Rows count from the top of the box. A band writes to its own rows and otherwise reads shared
    // data, so bands need no lock between them.
    const auto fillRows = [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint8_t* coverage = mask.data() + size_t(y) * size_t(box.Width);
            const uint8_t* united = more.empty() ? nullptr : more.data() + size_t(y) * size_t(box.Width);
            uint32_t* dst = pixels.Row(box.Y + y) + box.X;
            for (int x = 0; x < box.Width; ++x) {
                uint32_t cover = coverage[x];
                // The larger of the two coverages stands for the union; adding them would
                // overstate pixels that both shapes cover.
                if (united)
                    cover = std::max(cover, uint32_t(united[x]));
                // Skipped before the brush is asked, because a gradient lookup costs far more than
                // this test.
                if (cover == 0)
                    continue;
                uint32_t color = solidColor;
                if (!solid) {
                    const QPointF world = inverse.map(QPointF(box.X + x + centre, box.Y + y + centre));
                    color = brush.ColorAt(world.x(), world.y());
                }
                Compose(dst[x], color, cover);
            }
        }
    };
    // Brushes that compute their colours (gradients) fill row bands at once.
    if (solid)
        fillRows(0, box.Height);
    else
        ParallelRows(box.Height, box.Width, fillRows);
}

namespace {

// The caps Qt's stroker can draw by itself. The others have to be added as separate shapes by
// EndCaps.
bool IsPlainCap(TLineCap cap)
{
    return cap == TLineCap::LineCapFlat || cap == TLineCap::LineCapSquare || cap == TLineCap::LineCapRound;
}

Qt::PenCapStyle QtCap(TLineCap cap)
{
    switch (cap) {
    case TLineCap::LineCapSquare:
        return Qt::SquareCap;
    case TLineCap::LineCapRound:
        return Qt::RoundCap;
    default:
        return Qt::FlatCap;
    }
}

void AddPolygon(QPainterPath& caps, std::initializer_list<QPointF> points)
{
    QPolygonF shape;
    for (const QPointF& point : points)
        shape << point;
    // Repeating the first point closes the outline, so the list must hold at least one point.
    shape << *points.begin();
    caps.addPolygon(shape);
    caps.closeSubpath();
}

// The cap at End, the line leaving it in the unit direction D, W wide.
void AddCap(QPainterPath& caps, TLineCap cap, const QPointF& end, const QPointF& d, double width)
{
    // The line's direction turned a quarter, so end + n * h and end - n * h are the two corners of
    // a flat stroke end. With d = (1, 0) and a width of 4 they lie 2 units to either side of the
    // end.
    const QPointF n(-d.y(), d.x());
    const double h = width / 2;
    // Anchors of thin lines stay big enough to be seen.
    const double w = std::max(width, 2.0);
    switch (cap) {
    case TLineCap::LineCapFlat:
        break;
    case TLineCap::LineCapSquare:
        // The square reaches half a line width past the end, as far as the round cap and the tip
        // of the triangle do.
        AddPolygon(caps, {end + n * h, end + n * h + d * h, end - n * h + d * h, end - n * h});
        break;
    case TLineCap::LineCapRound:
        caps.addEllipse(end, h, h);
        break;
    case TLineCap::LineCapTriangle:
        AddPolygon(caps, {end + n * h, end + d * h, end - n * h});
        break;
    case TLineCap::LineCapSquareAnchor:
        AddPolygon(caps, {end + (d + n) * w, end + (d - n) * w, end - (d + n) * w, end - (d - n) * w});
        break;
    case TLineCap::LineCapRoundAnchor:
        caps.addEllipse(end, w, w);
        break;
    case TLineCap::LineCapDiamondAnchor:
        AddPolygon(caps, {end + d * w, end + n * w, end - d * w, end - n * w});
        break;
    case TLineCap::LineCapArrowAnchor:
        // The tip lies one width beyond the end and the base one width behind it, so the arrow
        // covers the blunt end of the stroke.
        AddPolygon(caps, {end + d * w, end - d * w + n * w, end - d * w - n * w});
        break;
    }
}

// The caps at both ends of every open figure of the path.
QPainterPath EndCaps(const QPainterPath& path, TLineCap startCap, TLineCap endCap, double w)
{
    QPainterPath caps;
    // Overlapping caps that turn the same way stay filled; the odd-even rule would cut a hole
    // where they meet.
    caps.setFillRule(Qt::WindingFill);
    const int count = path.elementCount();
    // The direction in which the figure leaves End: away from the nearest other point
    // met walking from From in steps of Step (a curve leaves towards its control point).
    const auto leaving = [&](const QPointF& end, int from, int step, int first, int last, QPointF& d) {
        for (int i = from; i >= first && i < last; i += step) {
            const QPointF other = path.elementAt(i);
            const double length = std::hypot(end.x() - other.x(), end.y() - other.y());
            // Points that coincide with the end give no direction and are passed over. When the
            // whole figure lies on one spot the search fails and no cap is drawn.
            if (length > 1e-9) {
                d = (end - other) / length;
                return true;
            }
        }
        return false;
    };
    // A figure runs from one move element up to the next, and first and last bound its elements
    // with last excluded.
    for (int first = 0; first < count;) {
        int last = first + 1;
        while (last < count && path.elementAt(last).type != QPainterPath::MoveToElement)
            ++last;
        const QPointF start = path.elementAt(first);
        const QPointF stop = path.elementAt(last - 1);
        QPointF d;
        // A figure that ends where it began is closed and has no ends.
        if (last - first > 1 && start != stop) {
            // The start cap looks forward from the second element, the end cap backward from the
            // last but one, so both directions point out of the line.
            if (leaving(start, first + 1, 1, first, last, d))
                AddCap(caps, startCap, start, d, w);
            if (leaving(stop, last - 2, -1, first, last, d))
                AddCap(caps, endCap, stop, d, w);
        }
        first = last;
    }
    return caps;
}

} // namespace

// Outlines the stroke in world units and fills the outline through the transform, so the pen width
// scales and turns along with the path.
void TGPGraphics::StrokeWorldPath(const QPainterPath& path, const TGPPen& pen)
{
    const bool antiAlias = AntiAlias();
    QPainterPathStroker stroker;
    float width = pen.GetWidth();
    // Widths that are zero, negative or NaN become 1. Without anti-aliasing so do widths below 1,
    // because a thinner outline could slip between pixel centres and leave gaps.
    if (!(width > 0) || (!antiAlias && width < 1))
        width = 1;
    stroker.setWidth(width);
    const bool dashed = !pen.GetDashPattern().empty();
    // The stroker caps every dash alike: other caps, and the caps of a dashed line, are
    // shapes of their own at the figures' ends.
    const bool strokerCaps = !dashed && pen.GetStartCap() == pen.GetEndCap() && IsPlainCap(pen.GetStartCap());
    // When the caps are added separately the stroker has to end flat, or its own caps would show
    // beneath them.
    stroker.setCapStyle(strokerCaps ? QtCap(pen.GetStartCap()) : Qt::FlatCap);
    switch (pen.GetLineJoin()) {
    case TLineJoin::LineJoinMiter:
        stroker.setJoinStyle(Qt::MiterJoin);
        break;
    case TLineJoin::LineJoinBevel:
        stroker.setJoinStyle(Qt::BevelJoin);
        break;
    case TLineJoin::LineJoinRound:
        stroker.setJoinStyle(Qt::RoundJoin);
        break;
    }
    // Limits how far the spike of a sharp mitred corner can reach.
    stroker.setMiterLimit(10);
    if (dashed) {
        QList<qreal> pattern;
        for (float length : pen.GetDashPattern())
            pattern.append(length);
        stroker.setDashPattern(pattern);
        stroker.setDashOffset(pen.GetDashOffset());
    }
    const QPainterPath stroke = stroker.createStroke(path);
    if (strokerCaps) {
        FillWorldPath(stroke, TGPSolidBrush(pen.GetColor()), antiAlias);
        return;
    }
    // Takes the adjusted width, so the caps match the stroke as drawn. They go into the same fill
    // as a second shape, which keeps a translucent pen even where cap and line overlap.
    const QPainterPath caps = EndCaps(path, pen.GetStartCap(), pen.GetEndCap(), width);
    FillWorldPath(stroke, TGPSolidBrush(pen.GetColor()), antiAlias, &caps);
}

// Returns false when the rectangle does not fit this route and the caller must use a mask. True
// means the call is settled, even if clipping left nothing to paint.
bool TGPGraphics::FillWholePixels(const TGPBrush& brush, const TGPRectF& rect)
{
    const QTransform& t = FTransform;
    // Needs a transform that at most moves, by whole pixels, and a rectangle with whole, positive
    // sizes. IsWhole refuses NaN and huge values, so the casts below hold.
    if (t.type() > QTransform::TxTranslate || !IsWhole(t.dx()) || !IsWhole(t.dy()) || !IsWhole(rect.X) ||
        !IsWhole(rect.Y) || !IsWhole(rect.Width) || !IsWhole(rect.Height) || !(rect.Width > 0) || !(rect.Height > 0))
        return false;
    const int64_t left = int64_t(rect.X) + int64_t(t.dx());
    const int64_t top = int64_t(rect.Y) + int64_t(t.dy());
    const TGPRect area = DrawArea();
    const int64_t x0 = std::max<int64_t>(left, area.X);
    const int64_t y0 = std::max<int64_t>(top, area.Y);
    const int64_t x1 = std::min<int64_t>(left + int64_t(rect.Width), int64_t(area.X) + area.Width);
    const int64_t y1 = std::min<int64_t>(top + int64_t(rect.Height), int64_t(area.Y) + area.Height);
    if (x1 <= x0 || y1 <= y0)
        return true;
    const int width = int(x1 - x0);
    const double centre = 0.5 - PixelShift(true);
    const bool solid = brush.IsSolid();
    const uint32_t solidColor = solid ? brush.ColorAt(0, 0) : 0;
    // The rows are taken here, once, so the bands never touch the target's sharing.
    const TBitmapWriteView pixels = FTarget.WriteView();
    if (!pixels)
        return true;
    // Brushes that compute their colours (gradients) fill row bands at once.
    const auto fillRows = [&](int first, int last) {
        // A band has its own colour buffer, since bands run at the same time. For a solid brush it
        // is filled once here and never changed.
        std::vector<uint32_t> colors(size_t(width), solidColor);
        for (int64_t y = y0 + first; y < y0 + last; ++y) {
            // With nothing but a translation, a row of pixels is also a row of world points one
            // unit apart, which is what ColorRow steps through. Taking off the offset turns pixels
            // back into world coordinates.
            if (!solid)
                brush.ColorRow(double(x0) + centre - t.dx(), double(y) + centre - t.dy(), width, colors.data());
            uint32_t* dst = pixels.Row(int(y)) + x0;
            for (int x = 0; x < width; ++x)
                Compose(dst[x], colors[size_t(x)], 255);
        }
    };
    // A solid fill runs on the calling thread as one band.
    if (solid)
        fillRows(0, int(y1 - y0));
    else
        ParallelRows(int(y1 - y0), width, fillRows);
    return true;
}

void TGPGraphics::FillRectangle(const TGPBrush& brush, const TGPRectF& rect)
{
    // A rectangle on whole pixels covers exactly those pixels in every mode.
    if (FillWholePixels(brush, rect))
        return;
    // Fractional, scaled, turned or mirrored rectangles arrive here and need a mask.
    QPainterPath path;
    path.addRect(ToQRectF(rect));
    FillWorldPath(path, brush, AntiAlias());
}

void TGPGraphics::FillEllipse(const TGPBrush& brush, const TGPRectF& rect)
{
    QPainterPath path;
    path.addEllipse(ToQRectF(rect));
    FillWorldPath(path, brush, AntiAlias());
}

void TGPGraphics::FillPolygon(const TGPBrush& brush, const std::vector<TGPPointF>& points)
{
    TGPGraphicsPath path;
    path.AddPolygon(points);
    FillWorldPath(path.Path(), brush, AntiAlias());
}

void TGPGraphics::FillPath(const TGPBrush& brush, const TGPGraphicsPath& path)
{
    FillWorldPath(path.Path(), brush, AntiAlias());
}

void TGPGraphics::DrawLine(const TGPPen& pen, float x1, float y1, float x2, float y2)
{
    QPainterPath path;
    // An open figure of two points, so both ends can receive a cap.
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
    StrokeWorldPath(path, pen);
}

void TGPGraphics::DrawLines(const TGPPen& pen, const std::vector<TGPPointF>& points)
{
    TGPGraphicsPath path;
    path.AddLines(points);
    StrokeWorldPath(path.Path(), pen);
}

void TGPGraphics::DrawRectangle(const TGPPen& pen, const TGPRectF& rect)
{
    QPainterPath path;
    // The outline returns to its start, so EndCaps finds no ends and the pen's caps do not appear.
    path.addRect(ToQRectF(rect));
    StrokeWorldPath(path, pen);
}

void TGPGraphics::DrawEllipse(const TGPPen& pen, const TGPRectF& rect)
{
    QPainterPath path;
    path.addEllipse(ToQRectF(rect));
    StrokeWorldPath(path, pen);
}

void TGPGraphics::DrawPath(const TGPPen& pen, const TGPGraphicsPath& path)
{
    StrokeWorldPath(path.Path(), pen);
}

void TGPGraphics::DrawCurve(const TGPPen& pen, const std::vector<TGPPointF>& points, float tension)
{
    TGPGraphicsPath path;
    path.AddCurve(points, tension);
    StrokeWorldPath(path.Path(), pen);
}

void TGPGraphics::DrawString(const QString& text, const TGPFont& font, const TGPPointF& origin, const TGPBrush& brush)
{
    // Text is filled as outlines, so it follows the transform and takes any brush. The winding
    // rule keeps glyph strokes that overlap in the same direction filled.
    TGPGraphicsPath path(TFillMode::FillModeWinding);
    path.AddString(text, font, origin);
    // Smooth edges of text depend on the text hint and not on the smoothing mode used for shapes.
    FillWorldPath(path.Path(), brush, FTextRenderingHint != TTextRenderingHint::TextRenderingHintSingleBitPerPixel);
}

bool TGPGraphics::DrawImage(const TGPBitmap& image, int x, int y)
{
    if (image.IsNull())
        return false;
    // Source and destination have equal whole sizes, so under a whole-pixel translation this ends
    // in the exact copy.
    return DrawImage(image, TGPRectF{float(x), float(y), float(image.GetWidth()), float(image.GetHeight())},
                     TGPRectF{0, 0, float(image.GetWidth()), float(image.GetHeight())});
}

bool TGPGraphics::DrawImage(const TGPBitmap& image, const TGPRectF& dest)
{
    if (image.IsNull())
        return false;
    return DrawImage(image, dest, TGPRectF{0, 0, float(image.GetWidth()), float(image.GetHeight())});
}

// Tries the routes from the most exact to the most general: a pixel copy, nearest-pixel scaling,
// the resampler, and last QPainter. False means unusable input; a picture that is clipped away or
// has no size still returns true.
bool TGPGraphics::DrawImage(const TGPBitmap& image, const TGPRectF& dest, const TGPRectF& source)
{
    // The negated comparisons refuse NaN as well as zero and negative source sizes.
    if (FTarget.IsNull() || image.IsNull() || !(source.Width > 0) || !(source.Height > 0) || !std::isfinite(dest.X) ||
        !std::isfinite(dest.Y) || !std::isfinite(dest.Width) || !std::isfinite(dest.Height) ||
        !std::isfinite(source.X) || !std::isfinite(source.Y))
        return false;
    if (dest.Width == 0 || dest.Height == 0)
        return true;
    // Drawing a bitmap onto itself would read pixels already overwritten.
    if (&image == &FTarget)
        return DrawImage(image.Clone(), dest, source);
    const QTransform& t = FTransform;
    // Holds for the identity too; the two routes it opens read just the offsets of the transform.
    const bool translationOnly = t.type() <= QTransform::TxTranslate;
    // Whole-pixel offsets without scaling copy pixel for pixel, whatever the modes.
    if (translationOnly && dest.Width == source.Width && dest.Height == source.Height && IsWhole(source.X) &&
        IsWhole(source.Y) && IsWhole(source.Width) && IsWhole(source.Height) && IsWhole(dest.X + t.dx()) &&
        IsWhole(dest.Y + t.dy())) {
        // The source may reach past the image, and the part outside has no pixels to copy.
        const TGPRect inside =
            Intersect({int(source.X), int(source.Y), int(source.Width), int(source.Height)}, image.Bounds());
        if (inside.IsEmpty())
            return true;
        // The destination moves by whatever was cut from the left of the source. A source starting
        // at -2 drawn at x = 10 begins with image column 0 at x = 12.
        const int x = int(dest.X + t.dx()) + (inside.X - int(source.X));
        const int y = int(dest.Y + t.dy()) + (inside.Y - int(source.Y));
        CopyImageExact(image, x, y, inside);
        return true;
    }
    if (translationOnly && FInterpolationMode == TInterpolationMode::InterpolationModeNearestNeighbor) {
        DrawImageNearest(image, dest, source);
        return true;
    }
    const QRectF destRect = ToQRectF(dest);
    const QRectF sourceRect = ToQRectF(source);
    // Three modes ask for the resampler; the others go to PaintImage.
    const bool highQuality = FInterpolationMode == TInterpolationMode::InterpolationModeHighQuality ||
                             FInterpolationMode == TInterpolationMode::InterpolationModeHighQualityBilinear ||
                             FInterpolationMode == TInterpolationMode::InterpolationModeHighQualityBicubic;
    // The resampler is used when the picture stays upright and unmirrored, with positive scales
    // and sizes. When it reports failure, the drawing falls through to PaintImage.
    if (highQuality && t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0 && dest.Width > 0 &&
        dest.Height > 0 && ResampleImage(image, destRect, sourceRect))
        return true;
    PaintImage(image, destRect, sourceRect);
    return true;
}

void TGPGraphics::DrawImageNearest(const TGPBitmap& image, const TGPRectF& dest, const TGPRectF& source)
{
    // A device pixel takes the source pixel under its centre; only the pixels inside
    // the clip are visited, so the cost follows the visible area, not the scale.
    const double centre = 0.5 - PixelShift(true);
    const double left = double(dest.X) + FTransform.dx();
    const double top = double(dest.Y) + FTransform.dy();
    const double right = left + dest.Width;
    const double bottom = top + dest.Height;
    if (!(dest.Width > 0) || !(dest.Height > 0) || !std::isfinite(right) || !std::isfinite(bottom))
        return;
    const TGPRect area = DrawArea();
    // The first pixel whose sampling point is not left of the edge. With centre 0.5, left = 2.3
    // gives ceil(1.8) = 2, sampled at 2.5. The right edge uses the same rule as an excluded end,
    // so pictures that share an edge neither overlap nor leave a gap.
    const double x0 = std::max(std::ceil(left - centre), double(area.X));
    const double y0 = std::max(std::ceil(top - centre), double(area.Y));
    const double x1 = std::min(std::ceil(right - centre), double(area.X) + area.Width);
    const double y1 = std::min(std::ceil(bottom - centre), double(area.Y) + area.Height);
    if (x1 <= x0 || y1 <= y0)
        return;
    // Source pixels per target pixel, below 1 when the picture is enlarged.
    const double scaleX = double(source.Width) / dest.Width;
    const double scaleY = double(source.Height) / dest.Height;
    // The source rectangle is rounded outward and cut to the image. Holding samples to this range
    // keeps rounding at the edges from reading outside the image.
    const int firstColumn = std::max(0, int(std::floor(source.X)));
    const int lastColumn = std::min(image.GetWidth(), int(std::ceil(double(source.X) + source.Width))) - 1;
    const int firstRow = std::max(0, int(std::floor(source.Y)));
    const int lastRow = std::min(image.GetHeight(), int(std::ceil(double(source.Y) + source.Height))) - 1;
    if (lastColumn < firstColumn || lastRow < firstRow)
        return;
    const int width = int(x1 - x0);
    // The source column depends on x alone, so it is worked out once for the whole picture.
    // Stretching 2 columns to 4 gives 0, 0, 1, 1.
    std::vector<int> columns(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i) {
        const double u = std::floor(source.X + (x0 + i + centre - left) * scaleX);
        columns[size_t(i)] = int(std::clamp(u, double(firstColumn), double(lastColumn)));
    }
    const bool copy = FCompositingMode == TCompositingMode::CompositingModeSourceCopy;
    for (int y = int(y0); y < int(y1); ++y) {
        const double v = std::floor(source.Y + (y + centre - top) * scaleY);
        const uint32_t* src = image.ScanLine(int(std::clamp(v, double(firstRow), double(lastRow))));
        uint32_t* dst = FTarget.ScanLine(y) + int(x0);
        // The mode is tested once per row, outside the pixel loops.
        if (copy) {
            for (int i = 0; i < width; ++i)
                dst[i] = src[columns[size_t(i)]];
        } else {
            for (int i = 0; i < width; ++i)
                dst[i] = BlendSourceOver(dst[i], src[columns[size_t(i)]]);
        }
    }
}

// Copies or blends pixel for pixel at target position (x, y). The source rectangle must already
// lie inside the image, because only the target side is cut here.
void TGPGraphics::CopyImageExact(const TGPBitmap& image, int x, int y, const TGPRect& source)
{
    const TGPRect target = Intersect({x, y, source.Width, source.Height}, DrawArea());
    if (target.IsEmpty())
        return;
    // The source moves along with what the clip cut off: drawn at x = -3, the copy starts three
    // columns further into the image.
    const int sx = source.X + (target.X - x);
    const int sy = source.Y + (target.Y - y);
    const bool copy = FCompositingMode == TCompositingMode::CompositingModeSourceCopy;
    // Rows are found from the first one, taken here, so the bands never touch the
    // target's sharing; a copy within one picture keeps to row order.
    auto* first = reinterpret_cast<uchar*>(FTarget.ScanLine(target.Y));
    // The stride counts bytes, so rows are found on the byte pointer before it becomes a pixel
    // pointer.
    const qsizetype stride = FTarget.Image().bytesPerLine();
    const auto rows = [&](int First, int Last) {
        for (int row = First; row < Last; ++row) {
            const uint32_t* src = image.ScanLine(sy + row) + sx;
            uint32_t* dst = reinterpret_cast<uint32_t*>(first + stride * row) + target.X;
            if (copy) {
                std::copy_n(src, target.Width, dst);
            } else {
                for (int i = 0; i < target.Width; ++i)
                    dst[i] = BlendSourceOver(dst[i], src[i]);
            }
        }
    };
    if (&image == &FTarget)
        rows(0, target.Height);
    else
        ParallelRows(target.Height, target.Width, rows);
}

bool TGPGraphics::ResampleImage(const TGPBitmap& image, const QRectF& dest, const QRectF& source)
{
    // The full, uncut destination sets the scale, while the box limits which pixels are produced.
    // Passing the cut box as the destination would squeeze the whole source into the visible part.
    const QRectF device = DeviceTransform(true).mapRect(dest);
    const TGPRect box = DeviceBounds(dest);
    if (box.IsEmpty())
        return true;
    const TResampleFilter filter = FInterpolationMode == TInterpolationMode::InterpolationModeHighQualityBicubic
                                       ? TResampleFilter::rfBicubic
                                       : TResampleFilter::rfLinear;
    TGPBitmap result;
    std::vector<uint8_t> covered;
    // On failure nothing has been written to the target yet, so the caller can still draw the
    // picture another way.
    if (!TResampler::Resample(image, source, device, box, filter, result, covered))
        return false;
    for (int y = 0; y < box.Height; ++y) {
        const uint32_t* src = result.ScanLine(y);
        uint32_t* dst = FTarget.ScanLine(box.Y + y) + box.X;
        // Pixels not marked as covered keep their old value. In copy mode composing them anyway
        // would overwrite the surroundings within the box.
        for (int x = 0; x < box.Width; ++x)
            if (covered[size_t(y) * size_t(box.Width) + size_t(x)])
                Compose(dst[x], src[x], 255);
    }
    return true;
}

// The general route, for turned, sheared or mirrored pictures and for the plain smoothing modes.
// QPainter draws into a separate layer, which is then composed by the same rules as the other
// drawing.
void TGPGraphics::PaintImage(const TGPBitmap& image, const QRectF& dest, const QRectF& source)
{
    const TGPRect box = DeviceBounds(dest);
    if (box.IsEmpty())
        return;
    QImage layer(box.Width, box.Height, QImage::Format_ARGB32_Premultiplied);
    QImage mask(box.Width, box.Height, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull() || mask.isNull())
        return;
    // New images hold undefined pixels; what QPainter does not touch must read as transparent.
    layer.fill(0u);
    mask.fill(0u);
    const QTransform transform = DeviceTransform(true) * QTransform::fromTranslate(-box.X, -box.Y);
    {
        // The block ends the painter before the layer's pixels are read below.
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform,
                              FInterpolationMode != TInterpolationMode::InterpolationModeNearestNeighbor);
        painter.setRenderHint(QPainter::Antialiasing, AntiAlias());
        painter.setTransform(transform);
        painter.drawImage(dest, image.Image(), source);
    }
    const bool copy = FCompositingMode == TCompositingMode::CompositingModeSourceCopy;
    // In copy mode a transparent picture pixel must replace the target, yet in the layer it looks
    // like one never drawn. The mask paints the same rectangle under the same transform to tell
    // them apart. Blending needs no mask, since a transparent pixel changes nothing there.
    if (copy) {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, AntiAlias());
        painter.setTransform(transform);
        painter.fillRect(dest, Qt::white);
    }
    for (int y = 0; y < box.Height; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        const QRgb* cover = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        uint32_t* dst = FTarget.ScanLine(box.Y + y) + box.X;
        for (int x = 0; x < box.Width; ++x) {
            // The layer is premultiplied and the target is not. When blending, the layer's alpha
            // already contains the edge coverage, so full coverage is passed on.
            const uint32_t color = qUnpremultiply(src[x]);
            if (copy)
                Compose(dst[x], color, qAlpha(cover[x]));
            else
                Compose(dst[x], color, 255);
        }
    }
}

} // namespace velto
