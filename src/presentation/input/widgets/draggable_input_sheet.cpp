/*
 * Computes a bottom sheet's height and runs the drag of its header. Drag steps and the snap
 * animation both write the offset through setOffset, and drag steps are dropped while the
 * animation runs, so the two never compete. A release either requests closing or animates the
 * offset back to 0.
 */
#include "draggable_input_sheet.h"

#include <QEasingCurve>

#include <algorithm>

DraggableSheetController::DraggableSheetController(QObject *parent) : QObject(parent)
{
    m_snap.setDuration(snapMs);
    m_snap.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_snap, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOffset(v.toDouble()); });
    connect(&m_snap, &QVariantAnimation::stateChanged, this, &DraggableSheetController::snappingChanged);
}

double DraggableSheetController::heightFor(double screenHeight, double topOffset, double keyboard)
{
    const double room = std::max(0.0, screenHeight - topOffset);
    // Must come before the clamp, whose bounds would otherwise be reversed, which std::clamp does
    // not allow.
    if (room < minHeight)
        return room;
    return std::clamp(room - std::max(0.0, keyboard), minHeight, room);
}

double DraggableSheetController::sheetOpacity() const
{
    // Dragging 70 gives 0.75; from 98 on the fade stays at its 0.35 cap.
    return 1.0 - std::clamp(m_offset / 280.0, 0.0, 0.35);
}

double DraggableSheetController::sheetHeight(double screenHeight, double topOffset, double keyboard, bool closing)
{
    if (closing && m_cachedHeight)
        return *m_cachedHeight;
    m_cachedHeight = heightFor(screenHeight, topOffset, keyboard);
    return *m_cachedHeight;
}

void DraggableSheetController::dragUpdate(double dy)
{
    if (isSnapping())
        return;
    setOffset(std::max(0.0, m_offset + dy));
}

bool DraggableSheetController::dragEnd(double velocity)
{
    // Every release decides, also one during a snap-back (whose drag did
    // not move the sheet): a fling still closes, else the snap starts anew.
    if (m_offset > closeDistance || velocity > closeVelocity) {
        Q_EMIT closeRequested();
        return true;
    }
    // Starting a running animation does nothing, so it is stopped first to take up the new start
    // value.
    m_snap.stop();
    m_snap.setStartValue(m_offset);
    m_snap.setEndValue(0.0);
    m_snap.start();
    return false;
}

void DraggableSheetController::setOffset(double offset)
{
    // Both sides are shifted by 1 because qFuzzyCompare does not work near 0, the offset at rest.
    if (qFuzzyCompare(m_offset + 1, offset + 1))
        return;
    m_offset = offset;
    Q_EMIT dragOffsetChanged();
}
