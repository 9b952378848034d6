#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVector>
#include <QtQmlIntegration>

// Paints one frame of the voice waveform: rounded bars that ripple on their
// own and grow with the voice, brightest in the middle.
class VoiceWaveformPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double phase READ phase WRITE setPhase NOTIFY phaseChanged)
    Q_PROPERTY(double soundLevel READ soundLevel WRITE setSoundLevel NOTIFY soundLevelChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    struct Bar
    {
        QRectF rect; ///< the bar, corners rounded by 3
        bool glow;   ///< drawn first with the blurred paint
    };

    explicit VoiceWaveformPainter(QQuickItem *parent = nullptr);

    double phase() const { return m_phase; }
    void setPhase(double phase);
    double soundLevel() const { return m_soundLevel; }
    void setSoundLevel(double level);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

    // The level 0..1: 12 is loudest for levels of 0 or more; -120 is silence
    // and 0 loudest for negative levels.
    static double normalizedLevel(double soundLevel);
    // The bars of a strip W by H; none when it is narrower than one bar step.
    static QVector<Bar> bars(double width, double height, double phase, double soundLevel);

Q_SIGNALS:
    void phaseChanged();
    void soundLevelChanged();
    void colorChanged();

private:
    double m_phase = 0;
    double m_soundLevel = 0;
    QColor m_color = Qt::white;
};
