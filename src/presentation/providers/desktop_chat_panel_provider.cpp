/*
 * Stores the flag and emits only when its value really changes.
 */
#include "presentation/providers/desktop_chat_panel_provider.h"

void DesktopChatPanelNotifier::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    Q_EMIT openChanged(open);
}
