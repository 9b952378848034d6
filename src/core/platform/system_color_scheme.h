#pragma once

#include <QDBusVariant>
#include <QObject>

// The platform's light or dark preference, for theme mode "system". Qt 6.4
// cannot ask for it, so the desktop layer reads the desktop portal's
// appearance setting over D-Bus and otherwise judges the application palette.
class SystemColorScheme : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the platform currently prefers dark.
    virtual bool isDark() const = 0;

    // The process-wide source; the desktop layer unless one was installed.
    static SystemColorScheme *instance();
    // Replaces the process-wide source (not owned; nullptr restores the desktop layer).
    static void setInstance(SystemColorScheme *scheme);

Q_SIGNALS:
    void darkChanged();
};

// The desktop layer: portal "org.freedesktop.appearance" "color-scheme",
// else the lightness of the application palette's window colour.
class DesktopColorScheme : public SystemColorScheme
{
    Q_OBJECT
public:
    explicit DesktopColorScheme(QObject *parent = nullptr);
    bool isDark() const override;

private Q_SLOTS:
    void onPortalSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    void setPortalValue(uint value);
    bool paletteIsDark() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    int m_portal = -1; // -1 unknown, else the portal's 0 none, 1 dark, 2 light
    bool m_lastDark = false;
};
