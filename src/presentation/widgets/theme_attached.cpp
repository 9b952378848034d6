/*
 * Decides which colour set a QML object uses and fades the colours when the theme changes.
 * Notifier changes reach the process-wide ThemeRuntime, which retargets two ThemeSource objects:
 * the mode-resolved set and the light set. Each source emits changed() as it fades, and the
 * attached objects connected to it pass that on as themeChanged(). An attached object picks its
 * source by walking up its parents to the nearest explicit forceLight. It repeats the walk when a
 * watched parent changes or OverrideBus announces an override.
 */
#include "presentation/widgets/theme_attached.h"

#include "core/platform/system_color_scheme.h"
#include "core/platform/window_theme.h"
#include "core/theme/fonts.h"
#include "presentation/providers/theme_provider.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

// ---- ThemeSource ----

ThemeSource::ThemeSource(QObject *parent) : QObject(parent)
{
    m_colors = m_from = m_to = AppColorsExtension::fallback();
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    m_anim.setDuration(AppTheme::themeFadeMs);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_colors = m_from.lerp(m_to, v.toDouble());
        Q_EMIT changed();
    });
}

void ThemeSource::setTarget(const AppColorsExtension &colors, bool dark, bool animate)
{
    // The comparison is with the fade's goal, not the colours on screen, so asking again for the
    // same target mid-fade does not restart it.
    if (colors == m_to && dark == m_dark)
        return;
    // start() has no effect on a running animation, so it is stopped first to make the new fade
    // begin at 0. On the jump path this also keeps later ticks from overwriting m_colors.
    m_anim.stop();
    m_from = m_colors; // a fade in progress continues from what is on screen
    m_to = colors;
    m_dark = dark;
    if (!animate) {
        m_colors = colors;
        Q_EMIT changed();
        return;
    }
    Q_EMIT changed(); // the brightness flips at once
    m_anim.start();
}

// ---- ThemeRuntime ----

ThemeRuntime::ThemeRuntime(QObject *parent) : QObject(parent)
{
    // Sets the first colours without a fade, which would otherwise run visibly from the fallback
    // set.
    update(false);
    auto *theme = ThemeNotifier::instance();
    auto *palette = PaletteNotifier::instance();
    auto *system = SystemColorScheme::instance();
    // A mode or palette change fades and re-sends the title bar; the
    // platform's brightness alone fades but sends nothing.
    connect(theme, &ThemeNotifier::stateChanged, this, [this] {
        update(true);
        sendTitleBar();
    });
    connect(palette, &PaletteNotifier::stateChanged, this, [this] {
        update(true);
        sendTitleBar();
    });
    connect(system, &SystemColorScheme::darkChanged, this, [this] { update(true); });
    // The first send follows the first frames of the root view.
    QTimer::singleShot(0, this, &ThemeRuntime::sendTitleBar);
}

ThemeRuntime *ThemeRuntime::instance()
{
    static ThemeRuntime *runtime = new ThemeRuntime(QCoreApplication::instance());
    return runtime;
}

void ThemeRuntime::update(bool animate)
{
    const AppPalette palette = PaletteNotifier::instance()->state();
    const bool dark =
        ThemeModes::resolvesDark(ThemeNotifier::instance()->state(), SystemColorScheme::instance()->isDark());
    const ThemeData theme = dark ? AppTheme::darkTheme(palette) : AppTheme::lightTheme(palette);
    m_main.setTarget(AppTheme::colors(theme), AppTheme::isDarkMode(theme), animate);
    // Follows the palette even in dark mode, so a forced-light subtree is up to date. When only
    // the brightness changes, setTarget() finds the same target and returns.
    m_light.setTarget(AppTheme::colors(AppTheme::lightTheme(palette)), false, animate);
}

void ThemeRuntime::sendTitleBar()
{
    WindowsWindowTheme::applyFromPalette(PaletteNotifier::instance()->state(), ThemeNotifier::instance()->state());
}

// ---- ThemeAttached ----

namespace {
// Every attached object re-resolves when any subtree override changes; such
// changes are rare (a sign-in frame appearing), lookups are frequent.
class OverrideBus : public QObject
{
    Q_OBJECT
public:
    static OverrideBus *instance()
    {
        static OverrideBus *bus = new OverrideBus;
        return bus;
    }
Q_SIGNALS:
    void overridesChanged();
};

QObject *parentOf(QObject *o)
{
    // The visual parent comes before the QObject parent, as the two can differ for an item; one
    // without a visual parent falls back to its QObject parent.
    if (auto *item = qobject_cast<QQuickItem *>(o))
        return item->parentItem() ? static_cast<QObject *>(item->parentItem()) : item->parent();
    return o->parent();
}
} // namespace

ThemeAttached::ThemeAttached(QObject *owner) : QObject(owner), m_owner(owner)
{
    if (auto *item = qobject_cast<QQuickItem *>(owner))
        connect(item, &QQuickItem::parentChanged, this, &ThemeAttached::resolve);
    connect(OverrideBus::instance(), &OverrideBus::overridesChanged, this, &ThemeAttached::resolve);
    resolve();
}

void ThemeAttached::resolve()
{
    ThemeSource *source = ThemeRuntime::instance()->main();
    QObject *top = nullptr;
    // Starts at the owner itself, so its own override wins over those of its ancestors.
    for (QObject *o = m_owner; o; o = parentOf(o)) {
        top = o;
        // Passing false only looks up an attached object and creates none, so ancestors that never
        // used Theme are passed over.
        auto *att = qobject_cast<ThemeAttached *>(qmlAttachedPropertiesObject<Theme>(o, false));
        // The nearest explicit setting ends the walk even when it is false: forceLight false
        // inside a forced-light subtree goes back to the main source.
        if (att && att->m_forceLightSet) {
            if (att->m_forceLight)
                source = ThemeRuntime::instance()->light();
            top = nullptr;
            break;
        }
    }
    // A tree built before it is placed (delegates, created objects) learns
    // its place when its top gets a parent.
    watchTop(top);
    if (source == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    connect(m_source, &ThemeSource::changed, this, &ThemeAttached::themeChanged);
    Q_EMIT themeChanged();
}

void ThemeAttached::watchTop(QObject *top)
{
    if (m_watchedTop == top)
        return;
    // The owner is left out here and below because the constructor already connected its
    // parentChanged; this blanket disconnect would remove that connection for good.
    if (m_watchedTop && m_watchedTop != m_owner)
        disconnect(m_watchedTop, nullptr, this, nullptr);
    m_watchedTop = top;
    if (top && top != m_owner) {
        if (auto *item = qobject_cast<QQuickItem *>(top))
            connect(item, &QQuickItem::parentChanged, this, &ThemeAttached::resolve);
    }
}

AppColorsExtension ThemeAttached::colors() const
{
    return m_source ? m_source->colors() : AppColorsExtension::fallback();
}

bool ThemeAttached::isDarkMode() const
{
    return m_source && m_source->isDark();
}

void ThemeAttached::setForceLight(bool force)
{
    // The first write counts even when it is false, the default value, because it turns "not set"
    // into an override that stops the walk.
    if (m_forceLightSet && force == m_forceLight)
        return;
    m_forceLight = force;
    m_forceLightSet = true;
    Q_EMIT forceLightChanged();
    Q_EMIT OverrideBus::instance()->overridesChanged();
}

QString ThemeAttached::fontFamily() const
{
    return Fonts::textFamily();
}

QString ThemeAttached::iconFontFamily() const
{
    return Fonts::iconFamily();
}

QColor ThemeAttached::alpha(const QColor &c, double opacity) const
{
    QColor r = c;
    // Replaces the colour's own alpha rather than multiplying it: a half-transparent colour with
    // opacity 0.35 ends at 0.35.
    r.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return r;
}

#include "theme_attached.moc"
