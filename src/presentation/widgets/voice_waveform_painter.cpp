/*
 * Turns a phase, a sound level and a colour into a row of rounded bars. The setters ignore
 * unchanged values and otherwise signal and request a repaint. paint() takes the geometry from the
 * static bars() and lays one gradient over the whole row. Nothing here advances the phase, so the
 * ripple moves only as the property is set.
 */
#include "presentation/widgets/voice_waveform_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

VoiceWaveformPainter::VoiceWaveformPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void VoiceWaveformPainter::setPhase(double phase)
{
    if (qFuzzyCompare(phase, m_phase))
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
    update();
}

void VoiceWaveformPainter::setSoundLevel(double level)
{
    if (qFuzzyCompare(level, m_soundLevel))
        return;
    m_soundLevel = level;
    Q_EMIT soundLevelChanged();
    update();
}

void VoiceWaveformPainter::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

double VoiceWaveformPainter::normalizedLevel(double soundLevel)
{
    // Two input scales: 6 gives 0.5 on the first and -30 gives 0.75 on the second. Exactly 0
    // belongs to the first and gives 0.
    const double l = soundLevel >= 0 ? soundLevel / 12.0 : (soundLevel + 120.0) / 120.0;
    return qBound(0.0, l, 1.0);
}

QVector<VoiceWaveformPainter::Bar> VoiceWaveformPainter::bars(double w, double h, double phase, double soundLevel)
{
    QVector<Bar> out;
    // A step is a 6 wide bar plus a gap of 4. A width of 100 gives 10 bars, a row of 96 and a left
    // margin of 2.
    const int n = int(std::floor(w / 10.0));
    if (n <= 0)
        return out;
    const double level = normalizedLevel(soundLevel);
    const double rowWidth = 6.0 * n + 4.0 * (n - 1);
    const double x0 = (w - rowWidth) / 2.0;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Bell curve around the middle: with 10 bars, e is about 0.97 for the two centre bars and
        // 0.08 at the ends.
        const double d = std::abs(i - (n - 1) / 2.0) / (n / 3.5);
        const double e = std::exp(-d * d);
        // Both waves repeat when the phase grows by 1, so running it from 0 to 1 loops without a
        // jump.
        const double s1 = std::abs(std::sin(2 * M_PI * phase - 0.25 * i));
        const double s2 = std::abs(std::sin(0.6 * i + 10 * M_PI * phase));
        // A loud middle bar can reach 1.5 before the clamp cuts it to full height; the floor of
        // 0.05 keeps quiet outer bars visible.
        const double rel = qBound(0.05, (0.2 + 0.3 * s1 + (0.6 + 0.4 * s2) * level) * (0.2 + 0.8 * e), 1.0);
        const double top = h / 2 - rel * h / 2;
        out.push_back(Bar{QRectF(x0 + 10.0 * i, top, 6.0, rel * h), level > 0.1 && e > 0.4});
    }
    return out;
}

void VoiceWaveformPainter::paint(QPainter *painter)
{
    const double w = width();
    const double h = height();
    const QVector<Bar> all = bars(w, h, m_phase, m_soundLevel);
    if (all.isEmpty())
        return;
    const int n = all.size();
    // Must match the layout in bars(), or the gradient would no longer line up with the row.
    const double rowWidth = 6.0 * n + 4.0 * (n - 1);
    const double x0 = (w - rowWidth) / 2.0;
    auto at = [this](double opacity) {
        QColor c = m_color;
        c.setAlphaF(float(m_color.alphaF() * opacity));
        return c;
    };
    QLinearGradient gradient(QPointF(x0, 0), QPointF(x0 + rowWidth, 0));
    gradient.setColorAt(0.0, at(0.1));
    gradient.setColorAt(0.25, at(0.6));
    gradient.setColorAt(0.5, at(1.0));
    gradient.setColorAt(0.75, at(0.6));
    gradient.setColorAt(1.0, at(0.1));
    const QBrush fill(gradient);

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const Bar &bar : all) {
        if (bar.glow) {
            // QPainter has no blur; a few widening, fading halos stand in for
            // a normal blur of sigma 6.
            for (int k = 3; k >= 1; --k) {
                const double grow = 2.0 * k;
                painter->setOpacity(0.12);
                painter->setBrush(fill);
                painter->drawRoundedRect(bar.rect.adjusted(-grow, -grow, grow, grow), 3 + grow, 3 + grow);
            }
            // Restores full opacity for the bar itself and for later bars without a glow, which do
            // not set it.
            painter->setOpacity(1.0);
        }
        painter->setBrush(fill);
        painter->drawRoundedRect(bar.rect, 3, 3);
    }
}
