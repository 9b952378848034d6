/*
 * Strokes one corner of a frame as an open three-point line. Each setter ignores an unchanged
 * value; otherwise it stores the new one, emits the one shared changed signal and schedules a
 * repaint. The repaint takes its points from path, a pure function of box size and corner.
 */
#include "camera_corner_accent.h"

#include <QPainter>
#include <QPen>

CameraCornerPainter::CameraCornerPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void CameraCornerPainter::setColor(const QColor &c)
{
    if (m_color == c)
        return;
    m_color = c;
    Q_EMIT changed();
    update();
}

void CameraCornerPainter::setStrokeWidth(double w)
{
    if (qFuzzyCompare(m_stroke, w))
        return;
    m_stroke = w;
    Q_EMIT changed();
    update();
}

void CameraCornerPainter::setTop(bool top)
{
    if (m_top == top)
        return;
    m_top = top;
    Q_EMIT changed();
    update();
}

void CameraCornerPainter::setLeft(bool left)
{
    if (m_left == left)
        return;
    m_left = left;
    Q_EMIT changed();
    update();
}

QPolygonF CameraCornerPainter::path(QSizeF size, bool top, bool left)
{
    const double w = size.width();
    const double h = size.height();
    if (top && left)
        return {QPointF(0, h), QPointF(0, 0), QPointF(w, 0)};
    if (top)
        return {QPointF(0, 0), QPointF(w, 0), QPointF(w, h)};
    if (left)
        return {QPointF(0, 0), QPointF(0, h), QPointF(w, h)};
    return {QPointF(0, h), QPointF(w, h), QPointF(w, 0)};
}

void CameraCornerPainter::paint(QPainter *painter)
{
    // The strokes lie on the box's edges, half of each outside it: the item
    // reaches that half stroke past the box on every side, so they show whole.
    const double margin = m_stroke / 2;
    QPen pen(m_color, m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    // Moves the origin to the box's corner. With an item of 44 by 44 and a stroke of 4, the margin
    // is 2 and the box is 40 by 40, so the strokes cover 0 to 44.
    painter->translate(margin, margin);
    painter->drawPolyline(path(QSizeF(width() - m_stroke, height() - m_stroke), m_top, m_left));
}
