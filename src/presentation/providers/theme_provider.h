#pragma once

#include "core/theme/app_theme.h"

#include <QJSValue>
#include <QObject>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

class Preferences;
class LocalNotificationService;
class QQmlEngine;
class QJSEngine;

// The device-wide theme mode ("theme_mode": "system", "light", "dark").
class ThemeNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString mode READ modeName NOTIFY stateChanged)
public:
    static inline const QString preferenceKey = QStringLiteral("theme_mode");

    // Reads the stored mode from `prefs` (system when absent).
    explicit ThemeNotifier(Preferences *prefs, QObject *parent = nullptr);

    ThemeMode state() const { return m_state; }
    QString modeName() const { return ThemeModes::name(m_state); }

    // Publishes the mode at once, then stores it; a failed write is raised.
    void setTheme(ThemeMode mode);
    // From QML: "system", "light" or "dark"; a failed write is only logged.
    Q_INVOKABLE void setThemeMode(const QString &mode);

    // The process-wide holder (themeProvider); made on first use.
    static ThemeNotifier *instance();
    static void setInstance(ThemeNotifier *notifier);
    static ThemeNotifier *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void stateChanged();

private:
    Preferences *m_prefs;
    ThemeMode m_state = ThemeMode::system;
};

// The device-wide palette ("color_palette": "theme01" to "theme06").
class PaletteNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int palette READ paletteIndex NOTIFY stateChanged)
    Q_PROPERTY(QString paletteName READ paletteName NOTIFY stateChanged)
    Q_PROPERTY(QStringList displayNames READ displayNames CONSTANT)
public:
    static inline const QString preferenceKey = QStringLiteral("color_palette");

    explicit PaletteNotifier(Preferences *prefs, QObject *parent = nullptr);

    AppPalette state() const { return m_state; }
    int paletteIndex() const { return int(m_state); }
    QString paletteName() const { return AppPalettes::name(m_state); }
    QStringList displayNames() const;

    // Publishes the palette at once, then stores it; a failed write is raised.
    void setPalette(AppPalette palette);
    // From QML by position 0..5; a failed write is only logged.
    Q_INVOKABLE void setPaletteIndex(int index);

    static PaletteNotifier *instance();
    static void setInstance(PaletteNotifier *notifier);
    static PaletteNotifier *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void stateChanged();

private:
    Preferences *m_prefs;
    AppPalette m_state = AppPalette::theme01;
};

// The state of the daily-reminder switch.
struct NotificationSettingsState
{
    bool dailyReminderEnabled = false; ///< whether the 19:00 reminder is on
    NotificationSettingsState copyWith(std::optional<bool> enabled) const
    {
        return NotificationSettingsState{enabled.value_or(dailyReminderEnabled)};
    }
};

// The daily-reminder switch ("notification_daily_reminder_enabled").
class NotificationSettingsNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dailyReminderEnabled READ dailyReminderEnabled NOTIFY stateChanged)
public:
    static inline const QString preferenceKey = QStringLiteral("notification_daily_reminder_enabled");

    // Reads the stored flag and, when it is on, asks permission and schedules
    // again (or turns it off when refused) without being awaited.
    NotificationSettingsNotifier(Preferences *prefs, LocalNotificationService *service, QObject *parent = nullptr);

    NotificationSettingsState state() const { return m_state; }
    bool dailyReminderEnabled() const { return m_state.dailyReminderEnabled; }

    // Platform first, then the preference, then the state; true when changed.
    QCoro::Task<bool> toggleDailyReminder(bool enabled);
    // From QML: runs the toggle and calls `onDone(success)` when given.
    Q_INVOKABLE void toggle(bool enabled, const QJSValue &onDone = QJSValue());

    // Completes when the start-up load has finished (tests).
    bool isLoaded() const { return m_loaded; }

    static NotificationSettingsNotifier *instance();
    static void setInstance(NotificationSettingsNotifier *notifier);
    static NotificationSettingsNotifier *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void stateChanged();
    void loaded();

private:
    QCoro::Task<> loadSettings();
    void setState(NotificationSettingsState state);

    Preferences *m_prefs;
    LocalNotificationService *m_service;
    NotificationSettingsState m_state;
    bool m_loaded = false;
};
