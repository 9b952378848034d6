/*
 * Answers whether the desktop prefers dark from two sources: the portal's setting over D-Bus, and
 * the application palette when the portal states no preference. The portal's first reply and its
 * later change signals end in the same setter, while palette changes come in through an event
 * filter. Both paths compare with the last known answer, so listeners are told only when it flips.
 */
#include "core/platform/system_color_scheme.h"

#include "core/logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

SystemColorScheme *&installed()
{
    static SystemColorScheme *s = nullptr;
    return s;
}

// The portal wraps the value in one or two variants depending on its version.
uint unwrap(QVariant v)
{
    // A doubly wrapped 1 takes two rounds to come out as 1. A value that is not a number ends as
    // 0, which counts as no preference.
    while (v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v.toUInt();
}
} // namespace

SystemColorScheme *SystemColorScheme::instance()
{
    if (!installed()) {
        // Built on the first call that finds nothing installed. The application object should
        // exist by then, as it becomes the parent and the source of palette events.
        static DesktopColorScheme *desktop = new DesktopColorScheme(qApp);
        return desktop;
    }
    return installed();
}

void SystemColorScheme::setInstance(SystemColorScheme *scheme)
{
    installed() = scheme;
}

DesktopColorScheme::DesktopColorScheme(QObject *parent) : SystemColorScheme(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
    // The portal value is still unknown here, so a portal answer that agrees with the palette
    // emits nothing.
    m_lastDark = paletteIsDark();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the value is read, so a change between the two is not missed. The slot is
    // looked up by this text at run time, so its signature must match the declaration.
    bus.connect(kPortalService, kPortalPath, kSettings, QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage msg = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettings, QStringLiteral("Read"));
    msg << kAppearance << kColorScheme;
    // Asked without blocking start-up; until it answers the palette decides.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg, 1000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        // An error, including no answer within 1000 ms, leaves the portal value as it was.
        QDBusPendingReply<QVariant> reply = *w;
        if (!reply.isError())
            setPortalValue(unwrap(reply.value()));
        else
            qCDebug(lcUi) << "Desktop portal colour scheme unavailable:" << reply.error().message();
        w->deleteLater();
    });
}

bool DesktopColorScheme::isDark() const
{
    if (m_portal == 1)
        return true;
    if (m_portal == 2)
        return false;
    return paletteIsDark();
}

void DesktopColorScheme::onPortalSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value)
{
    if (ns == kAppearance && key == kColorScheme)
        setPortalValue(unwrap(value.variant()));
}

void DesktopColorScheme::setPortalValue(uint value)
{
    m_portal = int(value);
    const bool dark = isDark();
    if (dark != m_lastDark) {
        m_lastDark = dark;
        Q_EMIT darkChanged();
    }
}

bool DesktopColorScheme::paletteIsDark() const
{
    if (!qGuiApp)
        return false;
    // Lightness runs from 0 to 255: a window colour of #202020 gives 32 and is dark, #f0f0f0 gives
    // 240 and is light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool DesktopColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object also sees events meant for other objects, hence the test
    // of the receiver.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        const bool dark = isDark();
        if (dark != m_lastDark) {
            m_lastDark = dark;
            Q_EMIT darkChanged();
        }
    }
    // The event is only observed; true would keep it from its receiver.
    return false;
}
