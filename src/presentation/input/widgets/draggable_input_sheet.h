#pragma once

#include <QObject>
#include <QVariantAnimation>
#include <QtQmlIntegration>

#include <optional>

// The phone host's sheet: its height over the keyboard, and the drag of its
// header that either closes the hub or snaps the sheet back.
class DraggableSheetController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double dragOffset READ dragOffset NOTIFY dragOffsetChanged)
    Q_PROPERTY(double sheetOpacity READ sheetOpacity NOTIFY dragOffsetChanged)
    Q_PROPERTY(bool snapping READ isSnapping NOTIFY snappingChanged)
public:
    static constexpr double minHeight = 220;
    static constexpr double closeDistance = 100;
    static constexpr double closeVelocity = 650;
    static constexpr int snapMs = 220;

    explicit DraggableSheetController(QObject *parent = nullptr);

    /// H - T - K clamped to [220, H - T]; all of H - T when that is below 220.
    static double heightFor(double screenHeight, double topOffset, double keyboard);

    double dragOffset() const { return m_offset; }
    /// 1 at rest, falling with the drag to no less than 0.65.
    double sheetOpacity() const;
    bool isSnapping() const { return m_snap.state() == QAbstractAnimation::Running; }

    /// The height to lay out now; while the route closes, the last one
    /// computed, so a keyboard closing during the exit does not move it.
    Q_INVOKABLE double sheetHeight(double screenHeight, double topOffset, double keyboard, bool closing);
    /// The header moved by `dy` (down positive); ignored while snapping back.
    Q_INVOKABLE void dragUpdate(double dy);
    /// The header was let go at `velocity` px/s (down positive), also while
    /// snapping back: true when it closes the hub (closeRequested), else the
    /// sheet snaps back from where it is.
    Q_INVOKABLE bool dragEnd(double velocity);

Q_SIGNALS:
    void dragOffsetChanged();
    void snappingChanged();
    void closeRequested();

private:
    void setOffset(double offset);

    double m_offset = 0;
    std::optional<double> m_cachedHeight;
    QVariantAnimation m_snap;
};
