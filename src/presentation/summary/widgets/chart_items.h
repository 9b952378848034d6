#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QVariantList>
#include <QtQmlIntegration>

// Values that glide from their old to their new shape over a short linear
// animation; a change of count starts from zeros for the new places.
class ChartMotion : public QObject
{
    Q_OBJECT
public:
    static constexpr int durationMs = 150;
    explicit ChartMotion(QObject *parent = nullptr);
    /// Starts the move to `target`.
    void moveTo(const QList<double> &target);
    const QList<double> &shown() const { return m_shown; }
    const QList<double> &target() const { return m_to; }
Q_SIGNALS:
    void frame();

private:
    QVariantAnimation m_animation;
    QList<double> m_from;
    QList<double> m_to;
    QList<double> m_shown;
};

// The seven-day line: a smooth curve that never overshoots its points, dots
// with a white ring, a gradient area below and dashed grid lines at given
// values. The axis labels are the page's own; they place themselves with
// yFor and xFor.
class TrendChartItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(double rangeTop READ top WRITE setTop NOTIFY topChanged)
    Q_PROPERTY(QVariantList grid READ grid WRITE setGrid NOTIFY gridChanged)
    Q_PROPERTY(QColor lineColor MEMBER m_lineColor WRITE setLineColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor gridColor MEMBER m_gridColor WRITE setGridColor NOTIFY colorsChanged)
    Q_PROPERTY(double inset READ inset CONSTANT)
public:
    static constexpr double smoothness = 0.35;
    static constexpr double touchRadius = 10;

    explicit TrendChartItem(QQuickItem *parent = nullptr);

    QVariantList values() const;
    void setValues(const QVariantList &values);
    double top() const { return m_top; }
    void setTop(double top);
    QVariantList grid() const;
    void setGrid(const QVariantList &grid);
    void setLineColor(const QColor &c);
    void setGridColor(const QColor &c);
    double inset() const { return 7; }

    /// The vertical position of a value in the item.
    Q_INVOKABLE double yFor(double value) const;
    /// The vertical position of a value with the range topped at `top` in an
    /// item `itemHeight` high. A binding that passes the item's own rangeTop and
    /// height is evaluated again when either changes; one calling yFor is not.
    Q_INVOKABLE double yForRange(double value, double top, double itemHeight) const;
    /// The horizontal position of day `index`.
    Q_INVOKABLE double xFor(int index) const;
    /// The day whose point lies within 10 pixels of (x, y), or -1.
    Q_INVOKABLE int pointNear(double x, double y) const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void valuesChanged();
    void topChanged();
    void gridChanged();
    void colorsChanged();

private:
    ChartMotion m_motion;
    QList<double> m_values;
    double m_top = 125000;
    QList<double> m_grid;
    QColor m_lineColor = Qt::blue;
    QColor m_gridColor = Qt::gray;
};

// A ring of sections around a hole: one thickness per section, a fixed gap
// between sections, starting at the top and running clockwise.
class RingPieItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY colorsChanged)
    Q_PROPERTY(QVariantList thicknesses READ thicknesses WRITE setThicknesses NOTIFY thicknessesChanged)
    Q_PROPERTY(double holeRadius MEMBER m_holeRadius NOTIFY shapeChanged)
    Q_PROPERTY(double gap MEMBER m_gap NOTIFY shapeChanged)
public:
    explicit RingPieItem(QQuickItem *parent = nullptr);

    QVariantList values() const;
    void setValues(const QVariantList &values);
    QVariantList colors() const;
    void setColors(const QVariantList &colors);
    QVariantList thicknesses() const;
    void setThicknesses(const QVariantList &thicknesses);

    /// The section under (x, y), or -1 outside every section.
    Q_INVOKABLE int sectionAt(double x, double y) const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void valuesChanged();
    void colorsChanged();
    void thicknessesChanged();
    void shapeChanged();

private:
    struct Section
    {
        double start = 0; ///< degrees clockwise from the top
        double sweep = 0;
    };
    QList<Section> sections(const QList<double> &values) const;

    ChartMotion m_valueMotion;
    ChartMotion m_thicknessMotion;
    QList<double> m_values;
    QList<double> m_thicknesses;
    QList<QColor> m_colors;
    double m_holeRadius = 68;
    double m_gap = 3;
};
