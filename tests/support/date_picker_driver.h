#pragma once

// Drives the shared date picker as the user does: taps a day of the shown
// month in the grid and confirms, and reads what the picker holds.

#include "presentation/widgets/date_selection.h"
#include "qml_test_support.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

namespace DatePickerDriver {

inline QQuickItem *grid(QmlTestSupport::QmlScene &s)
{
    return QmlTestSupport::findItem(s.window()->contentItem(), QStringLiteral("datePickerGrid"));
}

// The open picker's selection (none while no picker is open).
inline DateSelection *selection(QmlTestSupport::QmlScene &s)
{
    for (QQuickItem *i = grid(s); i; i = i->parentItem()) {
        if (auto *found = i->findChild<DateSelection *>(QString(), Qt::FindDirectChildrenOnly))
            return found;
    }
    return nullptr;
}

// Clicks the cell of `day` in the shown month; false when it is not shown.
inline bool tapDay(QmlTestSupport::QmlScene &s, int day)
{
    QQuickItem *found = nullptr;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *i) {
        if (!i->isVisible())
            return;
        if (i->objectName() == QStringLiteral("datePickerDayText") &&
            i->property("text").toString() == QString::number(day))
            found = i;
        for (QQuickItem *child : i->childItems())
            visit(child);
    };
    if (QQuickItem *g = grid(s))
        visit(g);
    if (!found)
        return false;
    s.click(found);
    QmlTestSupport::QmlScene::wait(50);
    return true;
}

// "Pilih", as its signal: a synthetic click could also reach what lies
// beneath the dialog's barrier.
inline bool confirm(QmlTestSupport::QmlScene &s)
{
    QQuickItem *button = QmlTestSupport::findItem(s.window()->contentItem(), QStringLiteral("datePickerConfirm"));
    return button && QMetaObject::invokeMethod(button, "clicked");
}

} // namespace DatePickerDriver
