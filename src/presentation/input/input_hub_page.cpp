/*
 * Tracks a tab change in two steps: selectTab moves the index at once and marks the change as
 * running, then settled ends it and records the tab as visited.
 */
#include "input_hub_page.h"

InputHubController::InputHubController(QObject *parent) : QObject(parent) {}

QVariantList InputHubController::visited() const
{
    QVariantList list;
    for (int i : m_visited)
        list.append(i);
    return list;
}

void InputHubController::selectTab(int index)
{
    if (index < 0 || index >= tabCount)
        return;
    if (index == m_index && !m_changing)
        return;
    m_index = index;
    m_changing = true;
    Q_EMIT currentIndexChanged();
}

void InputHubController::settled(int index)
{
    if (index < 0 || index >= tabCount)
        return;
    // After a tap the index already matches, so m_changing is what reveals that a slide has just
    // ended.
    const bool moved = index != m_index || m_changing;
    m_index = index;
    m_changing = false;
    if (moved)
        Q_EMIT currentIndexChanged();
    if (!m_visited.contains(index)) {
        m_visited.append(index);
        Q_EMIT visitedChanged();
    }
}
