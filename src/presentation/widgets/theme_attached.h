#pragma once

#include "core/theme/app_theme.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QtQmlIntegration>

class QQuickItem;

// One animated set of colour roles: on every change of its target it fades
// from the colours on screen to the new ones over 200 ms.
class ThemeSource : public QObject
{
    Q_OBJECT
public:
    explicit ThemeSource(QObject *parent = nullptr);

    AppColorsExtension colors() const { return m_colors; }
    bool isDark() const { return m_dark; }
    // The set the fade runs towards.
    AppColorsExtension target() const { return m_to; }
    // Retargets; the brightness flips at once, the colours fade. `animate`
    // false jumps (the first set of the process).
    void setTarget(const AppColorsExtension &colors, bool dark, bool animate = true);
    QVariantAnimation *animation() { return &m_anim; }

Q_SIGNALS:
    void changed();

private:
    AppColorsExtension m_from, m_to, m_colors;
    bool m_dark = false;
    QVariantAnimation m_anim;
};

// The theme in force for the whole process, built from the theme mode, the
// palette and the platform's brightness. It also re-sends the window's
// title-bar colours after every change of mode or palette.
class ThemeRuntime : public QObject
{
    Q_OBJECT
public:
    explicit ThemeRuntime(QObject *parent = nullptr);

    static ThemeRuntime *instance();

    // The mode-resolved theme.
    ThemeSource *main() { return &m_main; }
    // The light set of the current palette, for subtrees that force light.
    ThemeSource *light() { return &m_light; }
    // Sends the title-bar colours for the current mode and palette.
    void sendTitleBar();

private:
    void update(bool animate);

    ThemeSource m_main;
    ThemeSource m_light;
};

// What `Theme.<x>` gives any QML object: the theme of its place in the item
// tree. `Theme.forceLight: true` on an item makes its whole subtree use the
// light set of the current palette, whatever the mode.
class ThemeAttached : public QObject
{
    Q_OBJECT
    Q_PROPERTY(AppColorsExtension colors READ colors NOTIFY themeChanged)
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY themeChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY themeChanged)
    Q_PROPERTY(QColor buttonFill READ buttonFill NOTIFY themeChanged)
    Q_PROPERTY(QColor buttonText READ buttonText NOTIFY themeChanged)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY themeChanged)
    Q_PROPERTY(QColor brandText READ brandText NOTIFY themeChanged)
    Q_PROPERTY(bool forceLight READ forceLight WRITE setForceLight NOTIFY forceLightChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int buttonRadius READ buttonRadius CONSTANT)
    Q_PROPERTY(int inputRadius READ inputRadius CONSTANT)
public:
    explicit ThemeAttached(QObject *owner);

    AppColorsExtension colors() const;
    bool isDarkMode() const;
    QColor onPrimary() const { return colors().onPrimary(); }
    QColor buttonFill() const { return AppTheme::buttonFill(colors(), isDarkMode()); }
    QColor buttonText() const { return AppTheme::buttonText(isDarkMode()); }
    QColor inputFill() const { return AppTheme::inputFill(colors(), isDarkMode()); }
    QColor brandText() const { return AppTheme::brandText(colors(), isDarkMode()); }
    bool forceLight() const { return m_forceLight; }
    void setForceLight(bool force);
    QString fontFamily() const;
    QString iconFontFamily() const;
    int cardRadius() const { return AppTheme::cardRadius; }
    int buttonRadius() const { return AppTheme::buttonRadius; }
    int inputRadius() const { return AppTheme::inputRadius; }

    // Colour `c` with its alpha set to `opacity` (0..1): "border at 35 %".
    Q_INVOKABLE QColor alpha(const QColor &c, double opacity) const;
    // Text and glyphs on a coloured fill: white where it reads, else near-black.
    Q_INVOKABLE QColor onFill(const QColor &fill) const { return AppTheme::onFill(fill); }
    // `c` where it reads as small text on `background`, else a shade of it that does.
    Q_INVOKABLE QColor legibleOn(const QColor &c, const QColor &background) const
    {
        return AppTheme::legibleOn(c, background);
    }
    // `c` where it stands out as a mark (a page dot) on `background`, else a shade of it that does.
    Q_INVOKABLE QColor markOn(const QColor &c, const QColor &background) const
    {
        return AppTheme::markOn(c, background);
    }

Q_SIGNALS:
    void themeChanged();
    void forceLightChanged();

private:
    void resolve();
    void watchTop(QObject *top);

    QPointer<QObject> m_owner;
    QPointer<ThemeSource> m_source;
    QPointer<QObject> m_watchedTop;
    bool m_forceLight = false;
    bool m_forceLightSet = false;
};

// Attaching type: `Theme.colors.primary`, `Theme.isDarkMode`, `Theme.onPrimary`.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Theme is only available as an attached property")
    QML_ATTACHED(ThemeAttached)
public:
    static ThemeAttached *qmlAttachedProperties(QObject *object) { return new ThemeAttached(object); }
};
