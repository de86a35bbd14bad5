/*
 * Paints the program's toolbar and menu pictures from code, each found by its name. ClassicIcon
 * asks ClassicImage for two sizes; ClassicImage prepares a transparent image, scales the painter
 * so that the canvas measures 16 x 16 units, and runs the drawing that Pictures holds for the
 * name, or paints a lettered badge when there is none. The drawings are put together from small
 * helpers that share one painter. Most helpers leave their pen and brush set, so a drawing must
 * set what it needs after calling one, and what is painted later covers what came before.
 */
#include "Services/Widgets/ClassicImages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace velto {

namespace {

using TDraw = std::function<void(QPainter&)>;

// The palette shared by the drawings below. Changing one colour changes every picture that uses
// it, and also the helpers that take it as a default argument.
const QColor Ink(40, 40, 48);
const QColor Paper(250, 250, 250);
const QColor Blue(52, 101, 164);
const QColor Green(78, 154, 6);
const QColor Red(204, 0, 0);
const QColor Yellow(237, 212, 0);
const QColor Orange(245, 121, 0);
const QColor Grey(136, 138, 133);
const QColor Violet(117, 80, 123);
const QColor Brown(143, 89, 2);

// The width is in canvas units and grows with the picture. A line of width 1 at 1.5 covers 1 to 2,
// exactly one pixel at size 16 and two at size 32, which is why so many coordinates end in .5.
// Round caps add half the width at both ends: a line of width 2 from 3 to 13 inks 2 to 14.
QPen InkPen(qreal width = 1.0, const QColor& color = Ink)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A sheet whose upper right corner is cut off from (10.5, 1.5) to (13.5, 4.5). The polyline at the
// end adds the two inner edges of the folded corner; it is not filled, so the page colour stays
// visible under it.
void Page(QPainter& p, const QColor& fill = Paper)
{
    QPainterPath path;
    path.moveTo(3.5, 1.5);
    path.lineTo(10.5, 1.5);
    path.lineTo(13.5, 4.5);
    path.lineTo(13.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    p.setPen(InkPen());
    p.setBrush(fill);
    p.drawPath(path);
    p.drawPolyline(QPolygonF({{10.5, 1.5}, {10.5, 4.5}, {13.5, 4.5}}));
}

// A rounded square with one or two white characters, also the fallback for names without a
// drawing. Any colour passed in has to be dark enough for white text. An empty text leaves a plain
// coloured square.
void Badge(QPainter& p, const QColor& color, const QString& text)
{
    p.setPen(InkPen(1.0, color.darker(140)));
    p.setBrush(color);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    QFont font(QStringLiteral("DejaVu Sans"));
    // Pixel sizes are canvas units here and scale with the painter: one character is 10 units
    // high, two share the 13 unit square at 6.
    font.setPixelSize(text.size() > 1 ? 6 : 10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, text);
}

// Qt puts another family in place of a font that is not installed, so the shape of the letter can
// differ between systems, while its size and centring stay as set here.
void Letter(QPainter& p, const QString& letter, bool bold, bool italic, bool underline, bool strike)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(13);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strike);
    p.setFont(font);
    p.setPen(Ink);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, letter);
}

// The arms reach r from the centre, plus 1 for the round caps. Around (12, 12) with r = 2.5 the
// sign covers 8.5 to 15.5, just inside the canvas; a larger r there would be clipped.
void Plus(QPainter& p, QPointF c, qreal r, const QColor& color = Green)
{
    p.setPen(InkPen(2.0, color));
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
}

// Has the same reach and width as the bar of Plus, so paired pictures such as ZOOMIN and ZOOMOUT
// line up.
void Minus(QPainter& p, QPointF c, qreal r, const QColor& color = Red)
{
    p.setPen(InkPen(2.0, color));
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
}

void Folder(QPainter& p)
{
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(6.5, 3.5);
    path.lineTo(8, 5);
    path.lineTo(14.5, 5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.setPen(InkPen(1.0, Brown));
    p.setBrush(Yellow);
    p.drawPath(path);
}

// The lens is centred on (6, 6) with a radius of 4.5; the zoom pictures place their signs by that
// centre, so moving the lens means moving them too.
void Magnifier(QPainter& p)
{
    p.setPen(InkPen(1.2));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(InkPen(2.5, Brown));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
}

// A shaft with two barbs of length 4 at its tip. The two points have to differ, because the barbs
// take their direction from the shaft.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& color = Blue)
{
    p.setPen(InkPen(2.0, color));
    p.drawLine(from, to);
    // Runs backwards, from the tip to the tail, so that both copies start at the tip and only need
    // a new length and angle. For (3, 8) to (13, 8) the angle is 180, the barbs lie at 215 and 145
    // degrees and end near (9.7, 10.3) and (9.7, 5.7).
    const QLineF line(to, from);
    QLineF a = line;
    a.setLength(4);
    a.setAngle(line.angle() + 35);
    QLineF b = line;
    b.setLength(4);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// The head sits where the arc starts, not where it ends, so the arrow reads against the direction
// in which the arc is drawn.
void CurvedArrow(QPainter& p, bool clockwise, const QColor& color = Blue)
{
    p.setPen(InkPen(2.0, color));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(3, 3, 10, 10);
    // drawArc counts in sixteenths of a degree, from three o'clock and counter-clockwise for
    // positive spans. The clockwise picture starts at 0 and spans 250 degrees; the other starts at
    // 180 and spans -250, which makes it the exact mirror image.
    p.drawArc(arc, clockwise ? 0 : 180 * 16, clockwise ? 250 * 16 : -250 * 16);
    const QPointF tip = clockwise ? QPointF(13, 8) : QPointF(3, 8);
    // Both barbs go up from the tip, so the head points down: the way a clockwise turn passes the
    // right side and a counter-clockwise one the left.
    p.drawLine(tip, tip + QPointF(clockwise ? 2.5 : -2.5, -3));
    p.drawLine(tip, tip + QPointF(clockwise ? -2.5 : 2.5, -3));
}

// Leaves the ink pen and the fill set; Camera draws its lens with that pen. A transparent fill
// gives an outline alone, as TOOLRECT uses it.
void Frame(QPainter& p, const QRectF& r, const QColor& fill)
{
    p.setPen(InkPen());
    p.setBrush(fill);
    p.drawRect(r);
}

void Window(QPainter& p, const QRectF& r)
{
    Frame(p, r, Paper);
    // The inset of 0.5 is the inner half of the border line, so the title bar touches the border
    // without covering it. For a window at (1.5, 1.5) and 9 wide the bar starts at (2, 2) and is 8
    // wide.
    p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2), Blue);
}

void Dashed(QPainter& p, bool ellipse)
{
    QPen pen(Ink, 1.0);
    // Dash lengths count in pen widths, not in canvas units; a wider pen would stretch dashes and
    // gaps alike.
    pen.setDashPattern({2, 2});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (ellipse)
        p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
    else
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
}

// One drawing serves both directions. The vertical form is the horizontal one turned a quarter
// round the canvas centre.
void Flip(QPainter& p, bool horizontal)
{
    p.save();
    if (!horizontal) {
        // The last transformation called acts first on a point: move the centre to the origin,
        // turn, move back. The corner (1.5, 13) becomes (-6.5, 5), then (-5, -6.5), then (3, 1.5),
        // so the blue left triangle ends up on top.
        p.translate(8, 8);
        p.rotate(90);
        p.translate(-8, -8);
    }
    p.setPen(InkPen());
    p.setBrush(Blue);
    p.drawPolygon(QPolygonF({{7, 3}, {7, 13}, {1.5, 13}}));
    p.setBrush(Paper);
    p.drawPolygon(QPolygonF({{9, 3}, {9, 13}, {14.5, 13}}));
    // Without this the turn would stay in force for whatever the caller paints next.
    p.restore();
}

void Rotate(QPainter& p, bool right)
{
    Frame(p, QRectF(4.5, 7.5, 7, 7), Paper);
    CurvedArrow(p, right);
}

// Style 1 is radial, 2 conical, 3 a linear gradient mirrored at the middle; any other value gives
// the plain linear one. Style 4 takes that plain gradient too and differs by its diamond outline.
void Gradient(QPainter& p, int style)
{
    QRectF r(1.5, 1.5, 13, 13);
    QBrush brush;
    if (style == 1) {
        // The radius of 7 ends before the corners, which are about 9.2 from the centre; beyond the
        // radius Qt continues the last colour, so the corners are solid blue.
        QRadialGradient g(8, 8, 7);
        g.setColorAt(0, Paper);
        g.setColorAt(1, Blue);
        brush = g;
    } else if (style == 2) {
        QConicalGradient g(8, 8, 0);
        g.setColorAt(0, Blue);
        g.setColorAt(0.5, Paper);
        // The first and the last stop meet at the same angle, so they need the same colour, or a
        // hard edge would show there.
        g.setColorAt(1, Blue);
        brush = g;
    } else if (style == 3) {
        QLinearGradient g(1, 8, 15, 8);
        g.setColorAt(0, Blue);
        g.setColorAt(0.5, Paper);
        g.setColorAt(1, Blue);
        brush = g;
    } else {
        QLinearGradient g(1, 8, 15, 8);
        g.setColorAt(0, Paper);
        g.setColorAt(1, Blue);
        brush = g;
    }
    p.setPen(InkPen());
    p.setBrush(brush);
    if (style == 4)
        p.drawPolygon(QPolygonF({{8, 1.5}, {14.5, 8}, {8, 14.5}, {1.5, 8}}));
    else
        p.drawRect(r);
}

// Each row is a pair of left and right ends. The rows lie at 3, 6.5, 10 and 13.5; a fifth would
// fall at 17, outside the canvas, so four is the most that can be seen.
void Lines(QPainter& p, const std::vector<std::pair<qreal, qreal>>& rows)
{
    p.setPen(InkPen(1.5));
    qreal y = 3;
    for (const auto& [from, to] : rows) {
        p.drawLine(QPointF(from, y), QPointF(to, y));
        y += 3.5;
    }
}

void Bars(QPainter& p, const std::vector<qreal>& heights, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    qreal x = 1.5;
    // The bars share 13 units: seven of them get about 1.86 each, of which 0.5 is the gap. For an
    // empty list the quotient is not used, since the loop does not run, and the base line alone is
    // drawn.
    const qreal w = 13.0 / heights.size();
    for (qreal h : heights) {
        p.drawRect(QRectF(x, 14.5 - h, w - 0.5, h));
        x += w;
    }
    // Drawn after the bars so that the line lies over their feet.
    p.setPen(InkPen());
    p.drawLine(QPointF(1, 14.5), QPointF(15, 14.5));
}

// Fills an n by n grid row by row and starts the colours again when they run out. The list must
// not be empty, since its size is the divisor, and n must be above 0. With n = 4 and eight
// colours, column 1 of row 2 has index 9 and takes colour 1, so the last two rows repeat the first
// two.
void Cells(QPainter& p, int n, const std::vector<QColor>& colors)
{
    const qreal cell = 13.0 / n;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            p.fillRect(QRectF(1.5 + x * cell, 1.5 + y * cell, cell - 0.5, cell - 0.5),
                       colors[size_t(y * n + x) % colors.size()]);
}

void Pencil(QPainter& p)
{
    p.setPen(InkPen());
    p.setBrush(Orange);
    p.drawPolygon(QPolygonF({{11, 1.5}, {14.5, 5}, {5, 14.5}, {1.5, 14.5}, {1.5, 11}}));
    // Cuts off the lower left corner of the body as the point of the pencil.
    p.drawLine(QPointF(1.5, 11), QPointF(5, 14.5));
}

void Brush(QPainter& p)
{
    p.setPen(InkPen(2.5, Brown));
    p.drawLine(QPointF(14, 2), QPointF(7, 9));
    p.setPen(InkPen());
    p.setBrush(Blue);
    p.drawEllipse(QRectF(1.5, 8.5, 6, 6));
}

void Bucket(QPainter& p)
{
    p.setPen(InkPen());
    p.setBrush(Grey);
    p.drawPolygon(QPolygonF({{6, 2}, {13, 8}, {8, 13}, {2, 7}}));
    p.setBrush(Blue);
    p.drawEllipse(QRectF(11.5, 10.5, 3, 4));
}

// The colour fills the whole block, and the line from one long edge to the other divides it.
// TOOLERASER and TOOLERASERCOL differ in this colour alone.
void Eraser(QPainter& p, const QColor& tip)
{
    p.setPen(InkPen());
    p.setBrush(tip);
    p.drawPolygon(QPolygonF({{9, 2}, {14.5, 7.5}, {8, 14}, {2.5, 8.5}}));
    p.drawLine(QPointF(5.5, 5.5), QPointF(11, 11));
}

void Pipette(QPainter& p)
{
    p.setPen(InkPen(2.0));
    p.drawLine(QPointF(3, 13), QPointF(10, 6));
    p.setBrush(Ink);
    p.drawEllipse(QRectF(10, 2, 4, 4));
}

// Moves the origin to the canvas centre and draws the ruler level round it; the turn of -45
// degrees then makes it rise to the right. The transformation is undone at the end.
void Ruler(QPainter& p)
{
    p.save();
    p.translate(8, 8);
    p.rotate(-45);
    Frame(p, QRectF(-7.5, -2.5, 15, 5), Yellow);
    p.setPen(InkPen(0.8));
    // Seven marks from -6 to 6. Those at -4, 0 and 4 are longer; the remainder of a negative
    // multiple of 4 is 0 as well, so the test also holds left of the centre.
    for (int x = -6; x <= 6; x += 2)
        p.drawLine(QPointF(x, -2.5), QPointF(x, x % 4 == 0 ? 0.5 : -0.5));
    p.restore();
}

void Hand(QPainter& p)
{
    p.setPen(InkPen());
    p.setBrush(QColor(252, 233, 79));
    p.drawRoundedRect(QRectF(3.5, 6.5, 9, 8), 2, 2);
    // The fingers start at 3.5, 6, 8.5 and 11 with a gap of 0.5 between them. They reach down to
    // 7.5, one unit into the palm, and are painted after it, so they hide parts of its upper edge.
    for (qreal x : {4.0, 6.5, 9.0, 11.5})
        p.drawRoundedRect(QRectF(x - 0.5, 2.5, 2, 5), 1, 1);
}

void Crosshair(QPainter& p, const QColor& color = Red)
{
    p.setPen(InkPen(1.0, color));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    p.drawLine(QPointF(8, 1), QPointF(8, 15));
    p.drawLine(QPointF(1, 8), QPointF(15, 8));
}

void Cursor(QPainter& p)
{
    p.setPen(InkPen());
    p.setBrush(Paper);
    p.drawPolygon(QPolygonF({{4, 1.5}, {4, 13}, {7, 10}, {9.5, 14.5}, {11, 13.5}, {8.5, 9.5}, {12.5, 9.5}}));
}

void Star(QPainter& p, const QColor& color)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? 3.0 : 6.5;
        const qreal a = (i * 36 - 90) * 3.14159265358979 / 180.0;
        star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
    }
    p.setPen(InkPen(1.0, color.darker(150)));
    p.setBrush(color);
    p.drawPolygon(star);
}

void Icon(QPainter& p, const QColor& color)
{
    Frame(p, QRectF(2.5, 2.5, 11, 11), Paper);
    p.fillRect(QRectF(4, 4, 8, 8), color);
}

void Film(QPainter& p)
{
    // The dark strip has to come first, since the holes and the two pictures are painted onto it.
    Frame(p, QRectF(1.5, 3.5, 13, 9), Ink);
    // Gives holes at 2.5, 5.5, 8.5 and 11.5; the next would start at 14.5 and is stopped by the
    // limit.
    for (qreal x = 2.5; x < 14; x += 3) {
        p.fillRect(QRectF(x, 4.2, 1.5, 1.2), Paper);
        p.fillRect(QRectF(x, 10.6, 1.5, 1.2), Paper);
    }
    p.fillRect(QRectF(3, 6, 4.5, 4), Blue);
    p.fillRect(QRectF(8.5, 6, 4.5, 4), Green);
}

void Layers(QPainter& p)
{
    // Counts down so that the lowest sheet is painted first and the blue one, i = 0, lies on top.
    // The sheets are 3 units apart.
    for (int i = 2; i >= 0; --i) {
        p.setPen(InkPen());
        p.setBrush(i == 0 ? Blue : Paper);
        p.drawPolygon(QPolygonF({{8, 2.5 + i * 3.0}, {14.5, 5.5 + i * 3.0}, {8, 8.5 + i * 3.0}, {1.5, 5.5 + i * 3.0}}));
    }
}

void Camera(QPainter& p)
{
    Frame(p, QRectF(1.5, 4.5, 13, 9), Grey);
    // Reaches from 3 to 5 and so covers the upper border of the body, which lies between 4 and 5;
    // the two shapes join without a line between them.
    p.fillRect(QRectF(5, 3, 4, 2), Grey);
    p.setBrush(Ink);
    p.drawEllipse(QRectF(5, 6, 6, 6));
}

// Four thick strokes through the centre make eight teeth; the two discs painted afterwards cover
// the place where they cross.
void Gear(QPainter& p)
{
    p.setPen(InkPen(3.0, Grey));
    for (int a = 0; a < 180; a += 45) {
        QLineF line(QPointF(8, 8), QPointF(15, 8));
        line.setAngle(a);
        line.setLength(6.5);
        // Mirrors the outer end at the centre. For angle 0 the end (14.5, 8) gives (1.5, 8), so
        // one stroke forms two opposite teeth.
        p.drawLine(QLineF(line.p2(), line.p1() * 2 - line.p2()));
    }
    p.setPen(InkPen());
    p.setBrush(Paper);
    p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
}

// The seven stops are 60 degrees of hue apart. The last would be hue 360; the remainder turns it
// into 0, which keeps it in range and gives the ring the same red at both ends, so no seam shows.
void Wheel(QPainter& p)
{
    QConicalGradient g(8, 8, 0);
    for (int i = 0; i <= 6; ++i)
        g.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 230));
    p.setPen(InkPen());
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

void Graph(QPainter& p, bool levels)
{
    Frame(p, QRectF(1.5, 1.5, 13, 13), Paper);
    p.setPen(InkPen(1.2, Blue));
    p.setBrush(Qt::NoBrush);
    if (levels) {
        p.drawLine(QPointF(3, 13), QPointF(13, 3));
        p.setPen(InkPen(1.0));
        p.setBrush(Ink);
        // Markers under the black, middle and white end of the line; the outer two reach 1.5 and
        // 14.5, the edges of the frame.
        for (qreal x : {3.0, 8.0, 13.0})
            p.drawPolygon(QPolygonF({{x, 12}, {x - 1.5, 14.5}, {x + 1.5, 14.5}}));
    } else {
        QPainterPath path(QPointF(2, 14));
        // The control points lie level with their end points, so the curve leaves and arrives
        // horizontally and takes an S shape.
        path.cubicTo(QPointF(8, 14), QPointF(8, 2), QPointF(14, 2));
        p.drawPath(path);
    }
}

void Phone(QPainter& p, const QColor& color)
{
    p.setPen(InkPen());
    p.setBrush(color);
    p.drawRoundedRect(QRectF(4.5, 1.5, 7, 13), 1.5, 1.5);
    p.fillRect(QRectF(5.5, 3, 5, 9), Paper);
}

// Draws two boxes and a grey guide line at the edge or axis they share. The boxes as first set are
// already centred on y = 8, so the last branch only adds the line; it serves ALIGNCENTER,
// ALIGNCENTERV and any text not tested above.
void Align(QPainter& p, const QString& how)
{
    p.setPen(InkPen(1.0, Grey));
    p.setBrush(Blue);
    QRectF a(3, 3, 4, 10);
    QRectF b(9, 6, 4, 4);
    if (how == QLatin1String("ALIGNTOP")) {
        b.moveTop(3);
        p.drawLine(QPointF(1, 2.5), QPointF(15, 2.5));
    } else if (how == QLatin1String("ALIGNBOTTOM")) {
        // Puts the lower edge at 13, where the tall box ends too (3 + 10). With QRectF the bottom
        // is exactly top plus height, without the offset of one that QRect has.
        b.moveBottom(13);
        p.drawLine(QPointF(1, 13.5), QPointF(15, 13.5));
    } else if (how == QLatin1String("ALIGNLEFT")) {
        a = QRectF(3, 3, 10, 4);
        b = QRectF(3, 9, 5, 4);
        p.drawLine(QPointF(2.5, 1), QPointF(2.5, 15));
    } else if (how == QLatin1String("ALIGNRIGHT")) {
        a = QRectF(3, 3, 10, 4);
        b = QRectF(8, 9, 5, 4);
        p.drawLine(QPointF(13.5, 1), QPointF(13.5, 15));
    } else if (how == QLatin1String("ALIGNCENTERH")) {
        // Both boxes have their middle at 8: 3 to 13 and 5.5 to 10.5.
        a = QRectF(3, 3, 10, 4);
        b = QRectF(5.5, 9, 5, 4);
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
    } else {
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
    }
    p.setPen(InkPen());
    p.drawRect(a);
    p.drawRect(b);
}

QColor ListColour(const QString& name)
{
    // A stable colour per name for the pictures drawn as a lettered badge.
    const QColor colours[] = {Blue, Green, Orange, Violet, Brown, Red, Grey};
    // Called without a seed, qHash does not take the random one that hash tables get in each
    // process. The remainder picks an entry of the list, so adding or removing a colour changes
    // the badge of most names.
    return colours[qHash(name) % std::size(colours)];
}

// The letters for a badge. Prefixes are tried once, in this order, each on what the one before
// left: SMALLFORMX loses both and gives X. The length test keeps a name that is nothing but a
// prefix, so TOOL gives TO and not an empty badge.
QString Initials(QString name)
{
    for (const char* prefix : {"SMALL", "FORM", "TOOL", "PNL"})
        if (name.startsWith(QLatin1String(prefix)) && name.size() > int(strlen(prefix)))
            name = name.mid(int(strlen(prefix)));
    return name.left(2);
}

// The table is built on the first call and only read afterwards; C++ lets just one thread run the
// initialisation of a local static. Names are matched exactly, including case.
const QHash<QString, TDraw>& Pictures()
{
    static const QHash<QString, TDraw> pictures = [] {
        QHash<QString, TDraw> d;
        // Stores the same drawing under several names. Inserting a name a second time replaces its
        // earlier drawing without notice, so a new name should be looked up here first.
        const auto put = [&d](std::initializer_list<const char*> names, const TDraw& draw) {
            for (const char* name : names)
                d.insert(QString::fromLatin1(name), draw);
        };
        // The colour is captured by value, because the drawing is kept in the table long after the
        // reference passed in has ended.
        const auto page = [](const QColor& c) { return [c](QPainter& p) { Page(p, c); }; };
        put({"NEW", "SMALLNEW", "NEWIMAGE"}, page(Paper));
        put({"NEWICON", "NEWICO"}, [](QPainter& p) {
            Page(p);
            p.fillRect(QRectF(5, 7, 6, 6), Blue);
        });
        put({"NEWCURSOR", "NEWCUR"}, [](QPainter& p) {
            Page(p);
            // Together with the next line this maps x to 0.6 * (x + 4) and y to 0.6 * (y + 8), so
            // the cursor's tip (4, 1.5) lands at (4.8, 5.7), within the page. The transformation
            // is not undone, so nothing meant for the full canvas may follow.
            p.scale(0.6, 0.6);
            p.translate(4, 8);
            Cursor(p);
        });
        put({"NEWANI"}, [](QPainter& p) {
            Page(p);
            p.scale(0.6, 0.6);
            p.translate(3, 8);
            Film(p);
        });
        put({"NEWBAR"}, [](QPainter& p) {
            Page(p);
            Cells(p, 4, {Paper, Blue, Green, Orange});
        });
        // A helper that takes nothing but the painter can be stored directly.
        put({"OPEN", "SMALLOPEN", "PNLEXPLORE", "FOLDER"}, Folder);
        put({"WAIT"}, [](QPainter& p) {
            p.setPen(InkPen());
            p.setBrush(Yellow);
            // The point (8, 8) appears twice, so the outline pinches there and gives two triangles
            // tip to tip, an hourglass.
            p.drawPolygon(QPolygonF({{4.5, 2.5}, {11.5, 2.5}, {8, 8}, {11.5, 13.5}, {4.5, 13.5}, {8, 8}}));
            p.drawLine(QPointF(3.5, 2.5), QPointF(12.5, 2.5));
            p.drawLine(QPointF(3.5, 13.5), QPointF(12.5, 13.5));
        });
        put({"RES"}, [](QPainter& p) {
            Window(p, QRectF(1.5, 2.5, 13, 11));
            Icon(p, Blue);
        });
        put({"FOLDERUP"}, [](QPainter& p) {
            Folder(p);
            Arrow(p, {8, 12}, {8, 6}, Green);
        });
        put({"SAVE", "SMALLSAVE"}, [](QPainter& p) {
            Frame(p, QRectF(1.5, 1.5, 13, 13), Blue);
            p.fillRect(QRectF(4, 2, 8, 5), Paper);
            p.fillRect(QRectF(4, 10, 8, 4), Grey);
        });
        put({"CASCADE"}, [](QPainter& p) {
            Window(p, QRectF(1.5, 1.5, 9, 8));
            // Painted second, so this window covers the lower right part of the first.
            Window(p, QRectF(5.5, 6.5, 9, 8));
        });
        put({"TILE"}, [](QPainter& p) {
            Window(p, QRectF(1.5, 1.5, 6, 6));
            Window(p, QRectF(8.5, 1.5, 6, 6));
            Window(p, QRectF(1.5, 8.5, 6, 6));
            Window(p, QRectF(8.5, 8.5, 6, 6));
        });
        put({"TILEHORIZ"}, [](QPainter& p) {
            Window(p, QRectF(1.5, 1.5, 13, 6));
            Window(p, QRectF(1.5, 8.5, 13, 6));
        });
        put({"TILEVERT"}, [](QPainter& p) {
            Window(p, QRectF(1.5, 1.5, 6, 13));
            Window(p, QRectF(8.5, 1.5, 6, 13));
        });
        put({"WINDOWS"}, [](QPainter& p) { Cells(p, 2, {Red, Green, Blue, Yellow}); });
        put({"MACINTOSH"}, [](QPainter& p) {
            p.setPen(InkPen());
            p.setBrush(Grey);
            p.drawEllipse(QRectF(2.5, 3.5, 11, 11));
            p.fillRect(QRectF(7.5, 1, 2, 3), Green);
        });
        put({"ZOOMIN", "FORMZOOMIN"}, [](QPainter& p) {
            Magnifier(p);
            Plus(p, {6, 6}, 2.5);
        });
        put({"ZOOMOUT", "FORMZOOMOUT"}, [](QPainter& p) {
            Magnifier(p);
            Minus(p, {6, 6}, 2.5);
        });
        put({"TOOLZOOM", "FORMZOOMFIT", "AUTOZOOM"}, Magnifier);
        put({"FORMZOOMORIG"}, [](QPainter& p) {
            Magnifier(p);
            p.setPen(InkPen(1.5));
            // A single upright stroke in the lens, read as a 1 for the original size.
            p.drawLine(QPointF(6, 4), QPointF(6, 8));
        });
        put({"ADDIMAGE"}, [](QPainter& p) {
            Icon(p, Blue);
            Plus(p, {12, 12}, 2.5);
        });
        put({"DUPLICATE", "SMALLDUPLICATE", "COPY"}, [](QPainter& p) {
            Frame(p, QRectF(1.5, 1.5, 8, 9), Paper);
            Frame(p, QRectF(6.5, 5.5, 8, 9), Paper);
        });
        put({"DELETE", "SMALLDELETE"}, [](QPainter& p) {
            p.setPen(InkPen(2.5, Red));
            p.drawLine(QPointF(3, 3), QPointF(13, 13));
            p.drawLine(QPointF(13, 3), QPointF(3, 13));
        });
        put({"IMPORT", "SMALLIMPORT"}, [](QPainter& p) {
            Page(p);
            // Starts left of the page edge at 3.5 and ends inside, so the arrow visibly enters the
            // sheet.
            Arrow(p, {1, 8}, {9, 8}, Green);
        });
        put({"UNDO", "SMALLUNDO"}, [](QPainter& p) { CurvedArrow(p, false); });
        put({"REDO", "SMALLREDO"}, [](QPainter& p) { CurvedArrow(p, true); });
        put({"TOOLROTLEFT"}, [](QPainter& p) { Rotate(p, false); });
        put({"TOOLROTRIGHT", "ROTATE"}, [](QPainter& p) { Rotate(p, true); });
        put({"TOOLFLIPHORIZ"}, [](QPainter& p) { Flip(p, true); });
        put({"TOOLFLIPVERT"}, [](QPainter& p) { Flip(p, false); });
        put({"GRID"}, [](QPainter& p) {
            p.setPen(InkPen(1.0, Grey));
            // Gives lines at 1.5, 5.83, 10.16 and 14.49, four each way and thus nine cells; the
            // next value, 18.82, ends the loop.
            for (qreal v = 1.5; v < 16; v += 4.33) {
                p.drawLine(QPointF(v, 1.5), QPointF(v, 14.5));
                p.drawLine(QPointF(1.5, v), QPointF(14.5, v));
            }
        });
        put({"SIDEBAR"}, [](QPainter& p) {
            Window(p, QRectF(1.5, 1.5, 13, 13));
            p.fillRect(QRectF(2, 4, 3, 10), Grey);
        });
        // Needs a lambda although only the painter is passed: the default colour of Crosshair is
        // not part of its type, so the function itself does not fit TDraw.
        put({"HOTSPOT", "TARGET", "SMALLCENTER"}, [](QPainter& p) { Crosshair(p); });
        put({"TEST", "CURSOR"}, Cursor);
        put({"FRAMES"}, Film);
        put({"INFO", "PNLINFO"}, [](QPainter& p) { Badge(p, Blue, "i"); });
        put({"ABOUT"}, [](QPainter& p) { Badge(p, Blue, "i"); });
        put({"HELP"}, [](QPainter& p) { Badge(p, Green, "?"); });
        put({"FORUM"}, [](QPainter& p) {
            p.setPen(InkPen());
            p.setBrush(Paper);
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 8), 2, 2);
            p.drawPolygon(QPolygonF({{4, 10.5}, {4, 14}, {7.5, 10.5}}));
        });
        put({"REPLACE"}, [](QPainter& p) {
            Arrow(p, {2, 5}, {14, 5}, Blue);
            Arrow(p, {14, 11}, {2, 11}, Orange);
        });
        put({"PROPERTIES", "PREFERENCES", "CUSTOMIZE"}, Gear);
        put({"ANTIALIAS"}, [](QPainter& p) {
            p.setPen(InkPen(2.0));
            p.drawLine(QPointF(2, 14), QPointF(14, 2));
        });
        put({"CUT"}, [](QPainter& p) {
            p.setPen(InkPen());
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(2, 10, 4, 4));
            p.drawEllipse(QRectF(10, 10, 4, 4));
            p.drawLine(QPointF(5.5, 10.5), QPointF(11, 2));
            p.drawLine(QPointF(10.5, 10.5), QPointF(5, 2));
        });
        put({"PASTE"}, [](QPainter& p) {
            Frame(p, QRectF(2.5, 2.5, 9, 12), Brown);
            Frame(p, QRectF(6.5, 6.5, 8, 8), Paper);
        });
        put({"PRESERVETRANSP", "TRANSPCOL", "SMALLTRANSPCOL"}, [](QPainter& p) {
            Cells(p, 4, {Paper, QColor(204, 204, 204)});
        });
        // TOBACK and TOFRONT paint the same two squares. The blue one goes first here and is
        // partly covered; in TOFRONT it goes last and lies on top. Swapping two lines would turn
        // one picture into the other.
        put({"TOBACK"}, [](QPainter& p) {
            Frame(p, QRectF(1.5, 1.5, 9, 9), Blue);
            Frame(p, QRectF(5.5, 5.5, 9, 9), Paper);
        });
        put({"TOFRONT"}, [](QPainter& p) {
            Frame(p, QRectF(5.5, 5.5, 9, 9), Paper);
            Frame(p, QRectF(1.5, 1.5, 9, 9), Blue);
        });
        put({"BALANCE"}, [](QPainter& p) { Cells(p, 2, {Red, Green, Blue, Paper}); });
        put({"CONTRAST"}, [](QPainter& p) {
            p.setPen(InkPen());
            p.setBrush(Paper);
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(Ink);
            // Starts at twelve o'clock and spans 180 degrees counter-clockwise, in sixteenths of a
            // degree, which darkens the left half.
            p.drawPie(QRectF(1.5, 1.5, 13, 13), 90 * 16, 180 * 16);
        });
        put({"HUE", "PNLCOLORS"}, Wheel);
        put({"FILTER", "FILTERALPHA"}, [](QPainter& p) {
            p.setPen(InkPen());
            p.setBrush(Grey);
            p.drawPolygon(QPolygonF({{1.5, 2.5}, {14.5, 2.5}, {9.5, 8.5}, {9.5, 14}, {6.5, 12.5}, {6.5, 8.5}}));
        });
        put({"NEXT", "SMALLRIGHT"}, [](QPainter& p) { Arrow(p, {3, 8}, {13, 8}); });
        put({"PREV", "SMALLLEFT"}, [](QPainter& p) { Arrow(p, {13, 8}, {3, 8}); });
        put({"SMALLUP"}, [](QPainter& p) { Arrow(p, {8, 13}, {8, 3}); });
        put({"SMALLDOWN", "DOWN"}, [](QPainter& p) { Arrow(p, {8, 3}, {8, 13}); });
        put({"SMALLFIRST"}, [](QPainter& p) {
            Arrow(p, {14, 8}, {5, 8});
            p.setPen(InkPen(2.0, Blue));
            p.drawLine(QPointF(2.5, 3), QPointF(2.5, 13));
        });
        put({"SMALLLAST"}, [](QPainter& p) {
            Arrow(p, {2, 8}, {11, 8});
            p.setPen(InkPen(2.0, Blue));
            p.drawLine(QPointF(13.5, 3), QPointF(13.5, 13));
        });
        put({"SMALLDIAG1", "DIAG1"}, [](QPainter& p) { Arrow(p, {13, 13}, {3, 3}); });
        put({"SMALLDIAG2", "DIAG2"}, [](QPainter& p) { Arrow(p, {3, 13}, {13, 3}); });
        put({"SMALLDIAG3"}, [](QPainter& p) { Arrow(p, {3, 3}, {13, 13}); });
        put({"SMALLDIAG4"}, [](QPainter& p) { Arrow(p, {13, 3}, {3, 13}); });
        put({"SNAPSHOT", "CAPTURE"}, Camera);
        put({"SELECT", "TOOLSELRECT", "FORMSELNEW"}, [](QPainter& p) { Dashed(p, false); });
        put({"FORMSELADD"}, [](QPainter& p) {
            Dashed(p, false);
            Plus(p, {12, 12}, 2.5);
        });
        put({"FORMSELSUB"}, [](QPainter& p) {
            Dashed(p, false);
            Minus(p, {12, 12}, 2.5);
        });
        put({"DESELECT"}, [](QPainter& p) {
            Dashed(p, false);
            p.setPen(InkPen(2.0, Red));
            p.drawLine(QPointF(3, 3), QPointF(13, 13));
        });
        put({"TOOLSELELL"}, [](QPainter& p) { Dashed(p, true); });
        put({"TOOLSELLASSO"}, [](QPainter& p) {
            QPen pen(Ink, 1.0);
            pen.setDashPattern({2, 2});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QPainterPath path(QPointF(3, 10));
            path.cubicTo(QPointF(0, 2), QPointF(16, 0), QPointF(13, 9));
            // Ends at the starting point (3, 10), which closes the loop without closeSubpath.
            path.cubicTo(QPointF(11, 13), QPointF(5, 13), QPointF(3, 10));
            p.drawPath(path);
        });
        put({"TOOLMAGICWAND"}, [](QPainter& p) {
            p.setPen(InkPen(2.0));
            p.drawLine(QPointF(2, 14), QPointF(10, 6));
            Star(p, Yellow);
        });
        put({"TOOLCROP"}, [](QPainter& p) {
            p.setPen(InkPen(1.5));
            // This corner and the one on the next line cross at (4, 4) and (12, 12) and enclose
            // the square between these points.
            p.drawPolyline(QPolygonF({{4, 1}, {4, 12}, {15, 12}}));
            p.drawPolyline(QPolygonF({{1, 4}, {12, 4}, {12, 15}}));
        });
        put({"TOOLMOVE", "SMALLPOSITION", "FORMINFOPOS"}, [](QPainter& p) {
            Arrow(p, {8, 8}, {8, 1.5});
            Arrow(p, {8, 8}, {8, 14.5});
            Arrow(p, {8, 8}, {1.5, 8});
            Arrow(p, {8, 8}, {14.5, 8});
        });
        put({"TOOLBRUSH", "PNLBRUSHES"}, Brush);
        put({"FORMAIRBRUSH"}, [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Blue);
            // Each point is the centre of a dot with radius 1, so it must stay at least 1 inside
            // the canvas to be drawn whole.
            for (const QPointF& dot : {QPointF(4, 4), QPointF(8, 3), QPointF(12, 5), QPointF(6, 8), QPointF(10, 9),
                                       QPointF(4, 12), QPointF(9, 13), QPointF(13, 12)})
                p.drawEllipse(dot, 1, 1);
        });
        put({"TOOLPENCIL", "SMALLEDIT"}, Pencil);
        put({"TOOLLINE"}, [](QPainter& p) {
            p.setPen(InkPen(1.5));
            p.drawLine(QPointF(2, 14), QPointF(14, 2));
        });
        put({"TOOLCURVE"}, [](QPainter& p) {
            p.setPen(InkPen(1.5));
            p.setBrush(Qt::NoBrush);
            QPainterPath path(QPointF(2, 14));
            path.cubicTo(QPointF(2, 0), QPointF(14, 16), QPointF(14, 2));
            p.drawPath(path);
        });
        put({"TOOLRECT", "FORMPENRECT"}, [](QPainter& p) { Frame(p, QRectF(2.5, 3.5, 11, 9), Qt::transparent); });
        put({"TOOLELL", "FORMPENCIRC"}, [](QPainter& p) {
            p.setPen(InkPen());
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
        });
        put({"TOOLROUNDRECT"}, [](QPainter& p) {
            p.setPen(InkPen());
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 3, 3);
        });
        put({"TOOLCUSTOM"}, [](QPainter& p) { Star(p, Violet); });
        put({"FAVORITE"}, [](QPainter& p) { Star(p, Yellow); });
        put({"TOOLTEXT"}, [](QPainter& p) { Letter(p, "A", true, false, false, false); });
        put({"FORMTEXTBOLD"}, [](QPainter& p) { Letter(p, "B", true, false, false, false); });
        put({"FORMTEXTITALIC"}, [](QPainter& p) { Letter(p, "I", false, true, false, false); });
        put({"FORMTEXTUNDERLINED"}, [](QPainter& p) { Letter(p, "U", false, false, true, false); });
        put({"FORMTEXTSTRIKE"}, [](QPainter& p) { Letter(p, "S", false, false, false, true); });
        put({"FILENAME"}, [](QPainter& p) {
            Page(p);
            p.setPen(InkPen(1.0, Grey));
            // Rows at 7, 9, 11 and 13, below the folded corner, which ends at 4.5.
            for (qreal y = 7; y < 14; y += 2)
                p.drawLine(QPointF(5, y), QPointF(12, y));
        });
        put({"TOOLFILL"}, Bucket);
        put({"TOOLGRAD", "PNLGRADIENT", "FORMGRADGRAD"}, [](QPainter& p) { Gradient(p, 0); });
        put({"FORMGRADRADIAL"}, [](QPainter& p) { Gradient(p, 1); });
        put({"FORMGRADANGLE"}, [](QPainter& p) { Gradient(p, 2); });
        put({"FORMGRADREFL"}, [](QPainter& p) { Gradient(p, 3); });
        put({"FORMGRADDIMOND"}, [](QPainter& p) { Gradient(p, 4); });
        put({"FORMGRADSOLID"}, [](QPainter& p) { Frame(p, QRectF(1.5, 1.5, 13, 13), Blue); });
        put({"FORMGRADOUTLINE"}, [](QPainter& p) { Frame(p, QRectF(1.5, 1.5, 13, 13), Qt::transparent); });
        put({"FORMGRADFILL"}, [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Blue);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
        });
        put({"FORMGRADALL"}, [](QPainter& p) {
            Frame(p, QRectF(1.5, 1.5, 13, 13), Blue);
            p.setPen(InkPen(1.5, Orange));
            // The blue brush set by Frame still holds, so this fills the square again and replaces
            // the ink border with a wider orange one.
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
        });
        put({"TOOLERASER"}, [](QPainter& p) { Eraser(p, Paper); });
        put({"TOOLERASERCOL"}, [](QPainter& p) { Eraser(p, Red); });
        put({"TOOLBLUR"}, [](QPainter& p) {
            QPainterPath drop(QPointF(8, 1.5));
            // The two curves mirror each other at x = 8: control points at 14 and 12 on the right
            // answer to 2 and 4 on the left.
            drop.cubicTo(QPointF(14, 9), QPointF(12, 14.5), QPointF(8, 14.5));
            drop.cubicTo(QPointF(4, 14.5), QPointF(2, 9), QPointF(8, 1.5));
            p.setPen(InkPen());
            p.setBrush(QColor(114, 159, 207));
            p.drawPath(drop);
        });
        put({"TOOLSHARPEN"}, [](QPainter& p) {
            p.setPen(InkPen());
            p.setBrush(Grey);
            p.drawPolygon(QPolygonF({{8, 1.5}, {13.5, 14.5}, {2.5, 14.5}}));
        });
        put({"TOOLBRIGHTEN"}, [](QPainter& p) {
            p.setPen(InkPen(1.2, Orange));
            // Eight rays run out from the centre. The disc painted after them hides the inner 3.5
            // of their 7 units, and its outline takes the same orange pen.
            for (int a = 0; a < 360; a += 45) {
                QLineF l(QPointF(8, 8), QPointF(15, 8));
                l.setAngle(a);
                l.setLength(7);
                p.drawLine(l);
            }
            p.setBrush(Yellow);
            p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        });
        put({"TOOLDARKEN"}, [](QPainter& p) {
            QPainterPath moon;
            moon.addEllipse(QRectF(1.5, 1.5, 13, 13));
            QPainterPath bite;
            bite.addEllipse(QRectF(5.5, -1, 12, 12));
            p.setPen(InkPen());
            p.setBrush(Grey);
            // Cutting the second circle out of the first leaves a crescent at the lower left. That
            // circle extends past the canvas, which does not matter because only the cut remains.
            p.drawPath(moon.subtracted(bite));
        });
        put({"TOOLCOLPICKER", "FORMINFOPICKER"}, Pipette);
        put({"TOOLRULER"}, Ruler);
        put({"TOOLPAN"}, Hand);
        put({"TOOLQM"}, [](QPainter& p) {
            p.setPen(InkPen());
            // An alpha of 120 out of 255 lets a little more than half of the background through,
            // while the disc in the middle is opaque.
            p.setBrush(QColor(255, 0, 0, 120));
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(Paper);
            p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        });
        put({"MENU"}, [](QPainter& p) { Lines(p, {{3, 13}, {3, 13}, {3, 13}}); });
        put({"RESIZE", "SMALLSIZE", "FORMINFOSIZE"}, [](QPainter& p) {
            Frame(p, QRectF(1.5, 6.5, 8, 8), Paper);
            Arrow(p, {7, 9}, {14, 2});
        });
        put({"CURVES"}, [](QPainter& p) { Graph(p, false); });
        put({"LEVELS"}, [](QPainter& p) { Graph(p, true); });
        put({"REFRESH"}, [](QPainter& p) { CurvedArrow(p, true, Green); });
        put({"HOME"}, [](QPainter& p) {
            p.setPen(InkPen());
            p.setBrush(Paper);
            p.drawPolygon(QPolygonF({{2.5, 8}, {8, 2.5}, {13.5, 8}, {12, 8}, {12, 14.5}, {4, 14.5}, {4, 8}}));
            p.fillRect(QRectF(7, 10, 2, 4.5), Brown);
        });
        put({"ANDROID"}, [](QPainter& p) { Phone(p, Green); });
        put({"IPHONE"}, [](QPainter& p) { Phone(p, Ink); });
        put({"ADJALL"}, [](QPainter& p) { Layers(p); });
        put({"COMPRESS"}, [](QPainter& p) {
            Arrow(p, {8, 1}, {8, 7});
            Arrow(p, {8, 15}, {8, 9});
        });
        put({"DOWNLOAD"}, [](QPainter& p) {
            Arrow(p, {8, 2}, {8, 11}, Green);
            p.setPen(InkPen(1.5));
            p.drawLine(QPointF(3, 14), QPointF(13, 14));
        });
        put({"PNLSWATCHES"}, [](QPainter& p) {
            Cells(p, 3, {Red, Orange, Yellow, Green, Blue, Violet, Brown, Grey, Paper});
        });
        put({"PNLPALETTE"}, [](QPainter& p) { Cells(p, 4, {Red, Green, Blue, Yellow, Orange, Violet, Brown, Grey}); });
        put({"PNLHIST"}, [](QPainter& p) { Lines(p, {{2, 14}, {2, 10}, {2, 12}, {2, 8}}); });
        put({"PNLLAYERS"}, Layers);
        put({"PNLPREVIEW"}, [](QPainter& p) { Icon(p, Green); });
        put({"PNLTOOLS"}, Pencil);
        put({"PNLHISTOGRAM"}, [](QPainter& p) { Bars(p, {3, 6, 10, 12, 8, 5, 2}, Grey); });
        put({"SMALLMERGE"}, [](QPainter& p) {
            Arrow(p, {3, 2}, {8, 9});
            Arrow(p, {13, 2}, {8, 9});
            p.setPen(InkPen(2.0, Blue));
            p.drawLine(QPointF(8, 9), QPointF(8, 14));
        });
        put({"SMALLFLATTEN"}, [](QPainter& p) { Lines(p, {{2, 14}, {2, 14}, {2, 14}, {2, 14}}); });
        put({"SMALLANCHOR", "FORMINFOANCHOR"}, [](QPainter& p) {
            p.setPen(InkPen(1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(6, 1.5, 4, 4));
            p.drawLine(QPointF(8, 5.5), QPointF(8, 14));
            // Half a turn counter-clockwise from nine o'clock, passing through the bottom: the
            // lower half of the ellipse.
            p.drawArc(QRectF(2.5, 6, 11, 8), 180 * 16, 180 * 16);
        });
        // The same two squares as in SMALLRESETCOL below. Here the light one is painted last and
        // lies in front, there the dark one.
        put({"SMALLSWAPCOL"}, [](QPainter& p) {
            Frame(p, QRectF(1.5, 1.5, 8, 8), Ink);
            Frame(p, QRectF(6.5, 6.5, 8, 8), Paper);
        });
        put({"SMALLRESETCOL"}, [](QPainter& p) {
            Frame(p, QRectF(6.5, 6.5, 8, 8), Paper);
            Frame(p, QRectF(1.5, 1.5, 8, 8), Ink);
        });
        for (const char* how :
             {"ALIGNBOTTOM", "ALIGNCENTER", "ALIGNCENTERH", "ALIGNCENTERV", "ALIGNLEFT", "ALIGNRIGHT", "ALIGNTOP"}) {
            const QString name = QString::fromLatin1(how);
            // Captures its own copy of the name, because the loop variable is gone by the time the
            // picture is painted; Align compares that text to choose the layout.
            d.insert(name, [name](QPainter& p) { Align(p, name); });
        }
        put({"XX_ICON3"}, [](QPainter& p) { Icon(p, Blue); });
        put({"XX_ICON4"}, [](QPainter& p) { Icon(p, QColor(114, 159, 207)); });
        return d;
    }();
    return pictures;
}

} // namespace

// Any name yields a picture, since unknown ones get a badge; a null image comes back for a size
// below 1 or above 1024. Nothing is cached, so each call paints anew.
QImage ClassicImage(const QString& name, int size)
{
    if (size <= 0 || size > 1024)
        return {};
    // Painting goes into the premultiplied format, which Qt's painter blends into most directly.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so without this stray pixels would show around the
    // drawing.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // From here on 16 units span the whole image: at size 32 the factor is 2, so a line of
        // width 1 becomes 2 pixels wide. At sizes that are no multiple of 16 edges fall between
        // pixels and are smoothed.
        painter.scale(size / 16.0, size / 16.0);
        const auto& pictures = Pictures();
        const auto it = pictures.find(name);
        if (it != pictures.end())
            it.value()(painter);
        else
            Badge(painter, ListColour(name), Initials(name));
    }
    // Callers get plain ARGB, whose colour values are not multiplied by alpha, so they can read
    // and change pixels directly.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QIcon ClassicIcon(const QString& name)
{
    QIcon icon;
    // Both sizes are painted from the shapes instead of enlarging the small one, so the large one
    // stays sharp; Qt derives other sizes from these two. QPixmap needs the application object, so
    // this cannot run before that exists.
    for (int size : {16, 32})
        icon.addPixmap(QPixmap::fromImage(ClassicImage(name, size)));
    return icon;
}

} // namespace velto
