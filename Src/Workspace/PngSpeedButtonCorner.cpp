/*
 * Paints a corner mark over an ordinary tool button and routes mouse presses by where they land.
 * The size and distance fields feed both the painted mark and the hit test, so changing them moves
 * the clickable area too. FArrow only affects painting: with the mark hidden, the corner still
 * opens the menu.
 */
#include "Workspace/PngSpeedButtonCorner.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace velto {

TPngSpeedButtonCorner::TPngSpeedButtonCorner(QWidget* parent)
    : QToolButton(parent), FArrowColor(palette().color(QPalette::Dark))
{
}

void TPngSpeedButtonCorner::SetArrow(bool Value)
{
    FArrow = Value;
    update();
}

void TPngSpeedButtonCorner::SetArrowSize(uint8_t Value)
{
    FArrowSize = Value;
    update();
}

void TPngSpeedButtonCorner::SetArrowDistance(uint8_t Value)
{
    FArrowDistance = Value;
    update();
}

void TPngSpeedButtonCorner::SetArrowColor(const QColor& Value)
{
    FArrowColor = Value;
    update();
}

void TPngSpeedButtonCorner::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!FArrow)
        return;
    const int w = width(), h = height(), s = FArrowSize, d = FArrowDistance;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(FArrowColor, 0));
    // The fourth point repeats the first to close the outline. With a 30 by 30 button, size 5 and
    // distance 3 the corners are (22, 27), (27, 27) and (27, 22).
    const QPoint points[] = {{w - s - d, h - d}, {w - d, h - d}, {w - d, h - s - d}, {w - s - d, h - d}};
    painter.drawPolyline(points, 4);
}

bool TPngSpeedButtonCorner::InCorner(const QPoint& pos) const
{
    // The hit area reaches 3 pixels further left and up than the mark and runs to the button's
    // edges: for a 30 by 30 button with the default sizes, x and y from 19 on.
    return pos.x() >= width() - FArrowSize - FArrowDistance - 3 &&
           pos.y() >= height() - FArrowSize - FArrowDistance - 3;
}

void TPngSpeedButtonCorner::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const bool cornerPress = event->button() == Qt::LeftButton && InCorner(pos);
    if (cornerPress) {
        // The press itself is the click: Qt clicks at the release, which the opened
        // menu would take.
        if (FExecuteOnPopup)
            click();
        if (FPopupMenu)
            FPopupMenu->popup(mapToGlobal(pos) - QPoint(3, 3));
        event->accept();
        return;
    }
    if (FExecuteOnPopup || event->button() == Qt::LeftButton)
        QToolButton::mousePressEvent(event);
    else
        event->accept();
}

} // namespace velto
