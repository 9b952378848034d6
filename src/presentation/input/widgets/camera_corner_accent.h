#pragma once

#include <QColor>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQmlIntegration>

// One corner accent of the scan frame: two strokes along the outer edges of
// its box that meet in its corner, with rounded ends. The item is the box
// grown by half the stroke width on every side, the room the strokes' outer
// halves take.
class CameraCornerPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)
    Q_PROPERTY(bool isTop READ isTop WRITE setTop NOTIFY changed)
    Q_PROPERTY(bool isLeft READ isLeft WRITE setLeft NOTIFY changed)
public:
    explicit CameraCornerPainter(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    double strokeWidth() const { return m_stroke; }
    void setStrokeWidth(double w);
    bool isTop() const { return m_top; }
    void setTop(bool top);
    bool isLeft() const { return m_left; }
    void setLeft(bool left);

    /// The open path's three points in a box of `size`, origin at its top left.
    static QPolygonF path(QSizeF size, bool top, bool left);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    QColor m_color = Qt::white;
    double m_stroke = 3.5;
    bool m_top = true;
    bool m_left = true;
};
