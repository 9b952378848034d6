/*
 * Draws the trend curve and the category ring as painted Qt Quick items and animates them when
 * their numbers change. The setters for values and thicknesses store a list of doubles and pass it
 * to a ChartMotion, whose frames move the shown list towards it and request repaints. paint()
 * draws the shown list, while pointNear() and sectionAt() use the stored targets, so a hit is
 * judged on the final shape even during an animation. Colours, grid and top are not animated and
 * show at the next repaint.
 */
#include "presentation/summary/widgets/chart_items.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
QList<double> toReals(const QVariantList &list)
{
    QList<double> out;
    out.reserve(list.size());
    // A value that is not a number becomes 0 instead of being skipped, so indexes still match the
    // caller's list.
    for (const QVariant &v : list)
        out.append(std::max(0.0, v.toDouble())); // charts never draw below 0
    return out;
}

QVariantList toVariants(const QList<double> &list)
{
    QVariantList out;
    for (double v : list)
        out.append(v);
    return out;
}
} // namespace

ChartMotion::ChartMotion(QObject *parent) : QObject(parent)
{
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        // The shown list takes the target's length at once: added items grow from 0, and surplus
        // ones vanish at the first frame.
        m_shown.resize(m_to.size());
        for (qsizetype i = 0; i < m_to.size(); ++i) {
            // One progress value drives the whole list: halfway from 20 to 60 an item shows 40.
            const double from = i < m_from.size() ? m_from.at(i) : 0.0;
            m_shown[i] = from + (m_to.at(i) - from) * t;
        }
        Q_EMIT frame();
    });
}

void ChartMotion::moveTo(const QList<double> &target)
{
    m_animation.stop();
    // Starting from what is on screen avoids a jump: if a new target of 10 arrives while an item
    // shows 40 on its way to 60, it runs from 40 to 10.
    m_from = m_shown;
    m_to = target;
    if (m_from.isEmpty() && !m_to.isEmpty() && m_shown.isEmpty())
        m_from = QList<double>(m_to.size(), 0.0);
    m_animation.start();
}

// --- TrendChartItem ---

TrendChartItem::TrendChartItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(&m_motion, &ChartMotion::frame, this, [this] { update(); });
}

QVariantList TrendChartItem::values() const
{
    return toVariants(m_values);
}

void TrendChartItem::setValues(const QVariantList &values)
{
    const QList<double> next = toReals(values);
    // Without this, assigning an equal list would restart the animation.
    if (next == m_values)
        return;
    m_values = next;
    m_motion.moveTo(next);
    Q_EMIT valuesChanged();
}

void TrendChartItem::setTop(double top)
{
    // A top of 0 or less is dropped because yForRange() divides by it.
    if (qFuzzyCompare(top, m_top) || top <= 0)
        return;
    m_top = top;
    Q_EMIT topChanged();
    update();
}

QVariantList TrendChartItem::grid() const
{
    return toVariants(m_grid);
}

void TrendChartItem::setGrid(const QVariantList &grid)
{
    m_grid = toReals(grid);
    Q_EMIT gridChanged();
    update();
}

void TrendChartItem::setLineColor(const QColor &c)
{
    if (c == m_lineColor)
        return;
    m_lineColor = c;
    Q_EMIT colorsChanged();
    update();
}

void TrendChartItem::setGridColor(const QColor &c)
{
    if (c == m_gridColor)
        return;
    m_gridColor = c;
    Q_EMIT colorsChanged();
    update();
}

double TrendChartItem::yFor(double value) const
{
    return yForRange(value, m_top, height());
}

double TrendChartItem::yForRange(double value, double top, double itemHeight) const
{
    // Item y grows downwards, so larger values get a smaller y, and those above the top stay on
    // the upper edge. Supposing an inset of 10, a height of 220 and a top of 125, a value of 100
    // lands at 10 + 200 * 0.2 = 50.
    const double h = itemHeight - 2 * inset();
    return inset() + h * (1.0 - std::clamp(value / top, 0.0, 1.0));
}

double TrendChartItem::xFor(int index) const
{
    // Seven values share the width as six gaps. The minimum of 2 prevents a division by zero, and
    // a single value sits at the left inset.
    const int n = std::max<int>(2, int(m_values.size()));
    return inset() + (width() - 2 * inset()) * index / (n - 1);
}

int TrendChartItem::pointNear(double x, double y) const
{
    int best = -1;
    // Starting at the touch radius makes it the limit: a point exactly that far away still counts,
    // farther ones leave -1, and of two equally near points the later wins.
    double bestDistance = touchRadius;
    for (int i = 0; i < m_values.size(); ++i) {
        const double d = std::hypot(x - xFor(i), y - yFor(m_values.at(i)));
        if (d <= bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void TrendChartItem::paint(QPainter *painter)
{
    // Nothing is shown before the first animation frame, so the stored values stand in.
    const QList<double> &shown = m_motion.shown().isEmpty() ? m_values : m_motion.shown();
    if (width() <= 2 * inset() || height() <= 2 * inset())
        return;
    painter->setRenderHint(QPainter::Antialiasing);

    // Dashed grid: 4 on, 4 off.
    QPen gridPen(m_gridColor, 1);
    gridPen.setDashPattern({4, 4});
    painter->setPen(gridPen);
    for (double g : m_grid) {
        // A one-pixel line centred on a half coordinate fills one pixel row instead of blurring
        // over two: 37.3 becomes 37.5.
        const double y = std::round(yFor(g)) + 0.5;
        painter->drawLine(QPointF(inset(), y), QPointF(width() - inset(), y));
    }
    // A curve needs two points; the grid is already drawn by now.
    if (shown.size() < 2)
        return;

    QList<QPointF> p;
    for (int i = 0; i < shown.size(); ++i)
        p.append(QPointF(xFor(i), yFor(shown.at(i))));
    // A cubic through every point; each control point stays within the
    // heights of its segment's ends, so the curve never overshoots.
    QPainterPath line(p.first());
    // The direction at a point follows the line between its neighbours, and an end point stands in
    // for its missing neighbour. With points 60 apart and a smoothness of 0.4, an inner control
    // point lies 120 * 0.2 = 24 to the side.
    auto tangent = [&](int i) {
        const QPointF prev = p.at(std::max(0, i - 1));
        const QPointF next = p.at(std::min(int(p.size()) - 1, i + 1));
        return (next - prev) * (smoothness / 2);
    };
    for (int i = 0; i + 1 < p.size(); ++i) {
        const double lo = std::min(p.at(i).y(), p.at(i + 1).y());
        const double hi = std::max(p.at(i).y(), p.at(i + 1).y());
        QPointF c1 = p.at(i) + tangent(i);
        QPointF c2 = p.at(i + 1) - tangent(i + 1);
        // For heights 100, 20 and 80 with that smoothness, the second segment's first control
        // point would lie at 16, beyond the peak, and is held at 20.
        c1.setY(std::clamp(c1.y(), lo, hi));
        c2.setY(std::clamp(c2.y(), lo, hi));
        line.cubicTo(c1, c2, p.at(i + 1));
    }

    // Filled from a copy, so the edges down to the base line are not stroked with the curve.
    QPainterPath area = line;
    const double bottom = height() - inset();
    area.lineTo(p.last().x(), bottom);
    area.lineTo(p.first().x(), bottom);
    area.closeSubpath();
    QLinearGradient fill(0, inset(), 0, bottom);
    QColor topColor = m_lineColor;
    topColor.setAlphaF(0.22);
    QColor bottomColor = m_lineColor;
    bottomColor.setAlphaF(0);
    fill.setColorAt(0, topColor);
    fill.setColorAt(1, bottomColor);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawPath(area);

    QPen linePen(m_lineColor, 3);
    linePen.setCapStyle(Qt::RoundCap);
    linePen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(linePen);
    // drawPath() also fills, and the gradient brush is still set from the area.
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(line);

    // Dots of radius 5 with a 2-pixel white ring.
    painter->setPen(Qt::NoPen);
    for (const QPointF &pt : p) {
        painter->setBrush(Qt::white);
        painter->drawEllipse(pt, 7, 7);
        painter->setBrush(m_lineColor);
        painter->drawEllipse(pt, 5, 5);
    }
}

// --- RingPieItem ---

RingPieItem::RingPieItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(&m_valueMotion, &ChartMotion::frame, this, [this] { update(); });
    // Separate animations let the thickness change without restarting the one for the values.
    connect(&m_thicknessMotion, &ChartMotion::frame, this, [this] { update(); });
}

QVariantList RingPieItem::values() const
{
    return toVariants(m_values);
}

void RingPieItem::setValues(const QVariantList &values)
{
    const QList<double> next = toReals(values);
    if (next == m_values)
        return;
    m_values = next;
    // On the first fill all values grow by the same factor, so the sections have their final
    // angles as soon as the values leave 0.
    m_valueMotion.moveTo(next);
    Q_EMIT valuesChanged();
}

QVariantList RingPieItem::colors() const
{
    QVariantList out;
    for (const QColor &c : m_colors)
        out.append(c);
    return out;
}

void RingPieItem::setColors(const QVariantList &colors)
{
    m_colors.clear();
    for (const QVariant &c : colors)
        m_colors.append(c.value<QColor>());
    Q_EMIT colorsChanged();
    update();
}

QVariantList RingPieItem::thicknesses() const
{
    return toVariants(m_thicknesses);
}

void RingPieItem::setThicknesses(const QVariantList &thicknesses)
{
    const QList<double> next = toReals(thicknesses);
    if (next == m_thicknesses)
        return;
    m_thicknesses = next;
    m_thicknessMotion.moveTo(next);
    Q_EMIT thicknessesChanged();
}

QList<RingPieItem::Section> RingPieItem::sections(const QList<double> &values) const
{
    double total = 0;
    for (double v : values)
        total += v;
    QList<Section> out;
    double start = 0;
    for (double v : values) {
        // Values of 50, 30 and 20 become 0 to 180, 180 to 288 and 288 to 360 degrees. A zero value
        // keeps an empty section, so indexes still match colours and thicknesses.
        const double sweep = total > 0 ? 360.0 * v / total : 0.0;
        out.append({start, sweep});
        start += sweep;
    }
    return out;
}

int RingPieItem::sectionAt(double x, double y) const
{
    const double dx = x - width() / 2;
    const double dy = y - height() / 2;
    const double r = std::hypot(dx, dy);
    // With the arguments in this order the angle runs clockwise from twelve o'clock, as in
    // sections(): a point straight right gives 90, and one straight left gives -90, which becomes
    // 270.
    double angle = std::atan2(dx, -dy) * 180.0 / M_PI;
    if (angle < 0)
        angle += 360;
    const QList<Section> s = sections(m_values);
    for (int i = 0; i < s.size(); ++i) {
        // The default of 10 must equal the one in paint(), or the touch area would differ from the
        // drawn ring.
        const double thickness = i < m_thicknesses.size() ? m_thicknesses.at(i) : 10;
        // The end angle is excluded, so a border belongs to the next section. The gaps are not
        // subtracted here, so a touch in one still hits a section.
        if (s.at(i).sweep > 0 && angle >= s.at(i).start && angle < s.at(i).start + s.at(i).sweep && r >= m_holeRadius &&
            r <= m_holeRadius + thickness)
            return i;
    }
    return -1;
}

void RingPieItem::paint(QPainter *painter)
{
    const QList<double> &values = m_valueMotion.shown().isEmpty() ? m_values : m_valueMotion.shown();
    const QList<double> &thick = m_thicknessMotion.shown().isEmpty() ? m_thicknesses : m_thicknessMotion.shown();
    const QList<Section> s = sections(values);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const QPointF c(width() / 2, height() / 2);
    // A lone section has no neighbour to be parted from and closes the full ring without a gap.
    int drawn = 0;
    for (const Section &sec : s)
        drawn += sec.sweep > 0 ? 1 : 0;
    for (int i = 0; i < s.size(); ++i) {
        const Section &sec = s.at(i);
        if (sec.sweep <= 0)
            continue;
        const double thickness = i < thick.size() ? thick.at(i) : 10;
        const double inner = m_holeRadius;
        const double outer = m_holeRadius + thickness;
        // The gap is the same width at every radius: an angle at the ring's middle.
        const double gapDeg = drawn > 1 ? (m_gap / ((inner + outer) / 2)) * 180.0 / M_PI : 0.0;
        // With a hole radius of 50, a thickness of 20 and a gap of 2, the gap is 2 / 60 radians,
        // about 1.9 degrees, half of it taken at each end. A section narrower than its gap is not
        // drawn.
        const double sweep = std::max(0.0, sec.sweep - gapDeg);
        if (sweep <= 0)
            continue;
        const double start = sec.start + gapDeg / 2;
        // Qt counts degrees anticlockwise from three o'clock.
        const double qtStart = 90.0 - start;
        const QRectF outerRect(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
        const QRectF innerRect(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner);
        QPainterPath path;
        path.arcMoveTo(outerRect, qtStart);
        // The negative sweep follows the outer edge clockwise and the next arc returns along the
        // inner edge; arcTo() joins them with a straight side, and closing the path adds the
        // other.
        path.arcTo(outerRect, qtStart, -sweep);
        path.arcTo(innerRect, qtStart - sweep, sweep);
        path.closeSubpath();
        // Colours arrive through their own setter and may be fewer than the sections, so the rest
        // are grey.
        painter->setBrush(i < m_colors.size() ? m_colors.at(i) : QColor(Qt::gray));
        painter->drawPath(path);
    }
}
