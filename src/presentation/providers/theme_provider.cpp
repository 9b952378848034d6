/*
 * Keeps three user settings (theme mode, palette, daily reminder) in memory, backed by
 * Preferences, and exposes each to C++ and QML as one shared object. A setting is read when its
 * holder is constructed; a setter updates the state, signals a real change and writes the store.
 * The two appearance settings do this synchronously, while the reminder goes through coroutines,
 * because permission and scheduling are awaited from the notification service. Entry points taking
 * plain values catch exceptions and log them, whereas the typed setters let a failed write reach
 * their caller.
 */
#include "presentation/providers/theme_provider.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/platform/preferences.h"
#include "data/services/notification/local_notification_service.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

namespace {
// Each T gets its own static slot, null at first. The reference lets callers fill or replace the
// slot itself.
template <typename T> T *&installedOf()
{
    static T *p = nullptr;
    return p;
}

template <typename T> T *qmlInstance(T *instance)
{
    // The holders live as long as the process; QML must never delete them.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}
} // namespace

// ---- ThemeNotifier ----

ThemeNotifier::ThemeNotifier(Preferences *prefs, QObject *parent) : QObject(parent), m_prefs(prefs)
{
    // The store reads synchronously, so the stored mode is in place before
    // the first frame; absent leaves the default.
    try {
        if (const auto stored = m_prefs->text(preferenceKey))
            m_state = ThemeModes::fromName(*stored);
    } catch (const std::exception &e) {
        qCWarning(lcUi) << "ThemeNotifier: load failed:" << Errors::displayText(e);
    }
}

void ThemeNotifier::setTheme(ThemeMode mode)
{
    if (mode != m_state) {
        m_state = mode;
        Q_EMIT stateChanged();
    }
    // Written even when the mode is unchanged, so choosing the default explicitly still stores it.
    // If this throws, the new mode is already in place and announced.
    m_prefs->setText(preferenceKey, ThemeModes::name(mode));
}

void ThemeNotifier::setThemeMode(const QString &mode)
{
    try {
        setTheme(ThemeModes::fromName(mode));
    } catch (const std::exception &e) {
        qCWarning(lcUi) << "ThemeNotifier: could not store the theme mode:" << Errors::displayText(e);
    }
}

ThemeNotifier *ThemeNotifier::instance()
{
    // The reference matters: with a plain pointer copy the new object would never reach the slot,
    // and every call would build another.
    auto *&p = installedOf<ThemeNotifier>();
    if (!p)
        p = new ThemeNotifier(Preferences::instance(), qApp);
    return p;
}

void ThemeNotifier::setInstance(ThemeNotifier *notifier)
{
    // The previous holder is not deleted here. Passing null empties the slot, so the next
    // instance() builds a fresh holder.
    installedOf<ThemeNotifier>() = notifier;
}

ThemeNotifier *ThemeNotifier::create(QQmlEngine *, QJSEngine *)
{
    return qmlInstance(instance());
}

// ---- PaletteNotifier ----

PaletteNotifier::PaletteNotifier(Preferences *prefs, QObject *parent) : QObject(parent), m_prefs(prefs)
{
    try {
        // An absent key keeps the member's initial value; a stored name that matches no palette
        // gives theme01.
        if (const auto stored = m_prefs->text(preferenceKey))
            m_state = AppPalettes::fromName(*stored).value_or(AppPalette::theme01);
    } catch (const std::exception &e) {
        qCWarning(lcUi) << "PaletteNotifier: load failed:" << Errors::displayText(e);
    }
}

QStringList PaletteNotifier::displayNames() const
{
    QStringList names;
    // A name's position is its palette's numeric value, so entry 2 belongs to AppPalette(2). This
    // needs the enumerators to run without gaps from 0 to count - 1.
    for (int i = 0; i < AppPalettes::count; ++i)
        names << AppPalettes::displayName(AppPalette(i));
    return names;
}

void PaletteNotifier::setPalette(AppPalette palette)
{
    if (palette != m_state) {
        m_state = palette;
        Q_EMIT stateChanged();
    }
    m_prefs->setText(preferenceKey, AppPalettes::name(palette));
}

void PaletteNotifier::setPaletteIndex(int index)
{
    try {
        setPalette(AppPalettes::fromIndex(index));
    } catch (const std::exception &e) {
        qCWarning(lcUi) << "PaletteNotifier: could not store the palette:" << Errors::displayText(e);
    }
}

PaletteNotifier *PaletteNotifier::instance()
{
    auto *&p = installedOf<PaletteNotifier>();
    if (!p)
        p = new PaletteNotifier(Preferences::instance(), qApp);
    return p;
}

void PaletteNotifier::setInstance(PaletteNotifier *notifier)
{
    installedOf<PaletteNotifier>() = notifier;
}

PaletteNotifier *PaletteNotifier::create(QQmlEngine *, QJSEngine *)
{
    return qmlInstance(instance());
}

// ---- NotificationSettingsNotifier ----

NotificationSettingsNotifier::NotificationSettingsNotifier(Preferences *prefs, LocalNotificationService *service,
                                                           QObject *parent)
    : QObject(parent),
      m_prefs(prefs),
      m_service(service)
{
    // QCoro tasks start at once, so loading runs inside the constructor up to its first
    // suspension. With false stored nothing is awaited, and loaded() fires before anyone can
    // connect; m_loaded still records it.
    Async::detach(loadSettings(), lcNotify(), QStringLiteral("NotificationSettingsNotifier:"));
}

QCoro::Task<> NotificationSettingsNotifier::loadSettings()
{
    // The holder may be destroyed while the coroutine is suspended, so self is checked after each
    // await before any member is touched.
    QPointer self(this);
    try {
        const bool stored = m_prefs->boolean(preferenceKey).value_or(false);
        // The stored value is published before permission is requested, so the state can read true
        // while the answer is pending.
        setState(m_state.copyWith(stored));
        if (stored) {
            const bool granted = co_await m_service->requestPermissions();
            if (!self)
                co_return;
            if (granted) {
                co_await m_service->scheduleDailyReminder();
                if (!self)
                    co_return;
            } else {
                // A refusal also resets the stored value, so the next start reads false and does
                // not ask again.
                setState(m_state.copyWith(false));
                m_prefs->setBoolean(preferenceKey, false);
            }
        }
    } catch (...) {
        // A failed load leaves the state as far as it got.
    }
    // Checked again because an awaited call may have thrown after the holder was destroyed,
    // skipping the checks above.
    if (!self)
        co_return;
    m_loaded = true;
    Q_EMIT loaded();
}

QCoro::Task<bool> NotificationSettingsNotifier::toggleDailyReminder(bool enabled)
{
    QPointer self(this);
    try {
        if (enabled) {
            bool granted = co_await m_service->requestPermissions();
            if (!self)
                co_return false;
            if (!granted) {
                // One refusal is not final: answers of false then true continue to scheduling,
                // while two refusals return false with state and store untouched.
                granted = co_await m_service->requestPermissions();
                if (!self)
                    co_return false;
            }
            if (!granted)
                co_return false;
            co_await m_service->scheduleDailyReminder();
            if (!self)
                co_return false;
            // Store and state follow only once scheduling has succeeded; an exception from
            // scheduling or the write leaves m_state as it was.
            m_prefs->setBoolean(preferenceKey, true);
            setState(m_state.copyWith(true));
        } else {
            co_await m_service->cancelDailyReminder();
            if (!self)
                co_return false;
            m_prefs->setBoolean(preferenceKey, false);
            setState(m_state.copyWith(false));
        }
        co_return true;
    } catch (const std::exception &e) {
        qCWarning(lcNotify).noquote() << QStringLiteral("Error toggling daily reminder: ") + Errors::displayText(e);
    } catch (...) {
        qCWarning(lcNotify).noquote() << QStringLiteral("Error toggling daily reminder: unknown error");
    }
    co_return false;
}

void NotificationSettingsNotifier::toggle(bool enabled, const QJSValue &onDone)
{
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine frame. Captures would live in the closure, which is gone once toggle() returns,
    // possibly before the coroutine resumes.
    auto run = [](QPointer<NotificationSettingsNotifier> self, bool enabled, QJSValue onDone) -> QCoro::Task<> {
        const bool ok = co_await self->toggleDailyReminder(enabled);
        // If the holder was destroyed during the await, the callback is dropped.
        if (self && onDone.isCallable())
            onDone.call({QJSValue(ok)});
    };
    Async::detach(run(this, enabled, onDone), lcNotify(), QStringLiteral("NotificationSettingsNotifier:"));
}

void NotificationSettingsNotifier::setState(NotificationSettingsState state)
{
    // Assigning an equal value, such as true over true, emits no signal.
    if (state.dailyReminderEnabled == m_state.dailyReminderEnabled) {
        m_state = state;
        return;
    }
    m_state = state;
    Q_EMIT stateChanged();
}

// The first call may also start the asynchronous load, since constructing the holder does so, and
// with true stored that leads to a permission request.
NotificationSettingsNotifier *NotificationSettingsNotifier::instance()
{
    auto *&p = installedOf<NotificationSettingsNotifier>();
    if (!p)
        p = new NotificationSettingsNotifier(Preferences::instance(), LocalNotificationService::instance(), qApp);
    return p;
}

void NotificationSettingsNotifier::setInstance(NotificationSettingsNotifier *notifier)
{
    installedOf<NotificationSettingsNotifier>() = notifier;
}

NotificationSettingsNotifier *NotificationSettingsNotifier::create(QQmlEngine *, QJSEngine *)
{
    return qmlInstance(instance());
}
