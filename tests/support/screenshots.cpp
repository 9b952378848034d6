/*
 * Pictures are optional: the folder is read from the environment on each call, and without one
 * saving reports success and writes nothing. Grabbing is separate from saving, so it runs its
 * waits and draws the window either way.
 */
#include "screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace Screenshots {

QString folder()
{
    const QString dir = qEnvironmentVariable("FENVARO_SHOTS_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

bool save(const QImage &image, const QString &name)
{
    const QString dir = folder();
    if (dir.isEmpty())
        return true;
    return !image.isNull() && image.save(QStringLiteral("%1/%2.png").arg(dir, name));
}

namespace {
// Whether a popup (a tooltip) is still shown at or below `from`.
bool popupShown(QQuickItem *from)
{
    // Comparing only the first 15 characters, the whole of "QQuickPopupItem", also accepts class
    // names that carry a suffix after it.
    if (from->isVisible() && qstrncmp(from->metaObject()->className(), "QQuickPopupItem", 15) == 0)
        return true;
    for (QQuickItem *child : from->childItems())
        if (popupShown(child))
            return true;
    return false;
}
} // namespace

QImage grabAtRest(QQuickWindow *window)
{
    // The event is handled before sendEvent returns, so the wait for popups starts after it. The
    // result of that wait is dropped: after 1.5 s the picture is taken even if a popup is still
    // up.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
    // A tooltip fades out after its hover ends.
    (void)QTest::qWaitFor([&] { return !popupShown(window->contentItem()); }, 1500);
    QTest::qWait(50);
    return window->grabWindow();
}

void addModeAndWidthRows()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("width");
    for (const char *mode : {"light", "dark"}) {
        QTest::addRow("%s phone", mode) << QString::fromLatin1(mode) << 390;
        QTest::addRow("%s desktop", mode) << QString::fromLatin1(mode) << 1280;
    }
}

} // namespace Screenshots
