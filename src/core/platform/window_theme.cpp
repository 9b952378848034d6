/*
 * Carries the title bar's colours and dark flag from the app's theme to its native windows through
 * a named method channel. The sending half resolves palette and mode into two colours and packs
 * them into a map. The receiving half unpacks the map, records it and colours the windows where
 * the platform allows. The receiver must be installed before a theme is sent for its handler to
 * see it.
 */
#include "core/platform/window_theme.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/platform/method_channel.h"
#include "core/platform/system_color_scheme.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef Q_OS_WIN
#include <dwmapi.h>
#include <windows.h>
#endif

namespace WindowsWindowTheme {

QVariantMap message(const QColor &background, const QColor &foreground, bool isDark)
{
    // Widened through quint32 so that the value stays positive: opaque white, 0xFFFFFFFF, travels
    // as 4294967295 and not as -1.
    return QVariantMap{{QStringLiteral("background"), QVariant::fromValue<qint64>(quint32(background.rgba()))},
                       {QStringLiteral("foreground"), QVariant::fromValue<qint64>(quint32(foreground.rgba()))},
                       {QStringLiteral("isDark"), isDark}};
}

void apply(const QColor &background, const QColor &foreground, bool isDark)
{
    static const MethodChannel channel(QString::fromLatin1(channelName));
    channel.invokeMethod(QStringLiteral("setTheme"), message(background, foreground, isDark), {},
                         [](const QString &error) {
        // A failure ends in the log; the caller learns nothing of it.
        qCWarning(lcUi).noquote() << QStringLiteral("WindowsWindowTheme: ") + error;
    });
}

void applyFromPalette(AppPalette palette, ThemeMode mode, bool platformDark)
{
    // Resolved once and used for both the colour set and the flag, so the two cannot disagree.
    const bool dark = ThemeModes::resolvesDark(mode, platformDark);
    const AppColorsExtension set = AppColorsExtension::forPalette(palette, dark);
    apply(set.surface, set.textPrimary, dark);
}

void applyFromPalette(AppPalette palette, ThemeMode mode)
{
    applyFromPalette(palette, mode, SystemColorScheme::instance()->isDark());
}

} // namespace WindowsWindowTheme

namespace {
// Neither the last message nor the count is reset by uninstall.
std::optional<WindowThemeRunner::Message> &last()
{
    static std::optional<WindowThemeRunner::Message> m;
    return m;
}
int &count()
{
    static int c = 0;
    return c;
}

void applyToWindows(const WindowThemeRunner::Message &m)
{
#ifdef Q_OS_WIN
    // Windows 11 takes caption colours per window; Windows 10 only the dark flag.
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        // winId creates the native window if there is none yet. Windows opened after this loop are
        // reached only by the next message.
        const HWND hwnd = reinterpret_cast<HWND>(w->winId());
        const BOOL dark = m.isDark ? TRUE : FALSE;
        DwmSetWindowAttribute(hwnd, 20 /* immersive dark mode */, &dark, sizeof dark);
        // COLORREF holds blue above green above red, without alpha: 0xFF112233 becomes 0x00332211.
        auto colorref = [](quint32 argb) {
            return COLORREF(((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF));
        };
        const COLORREF caption = colorref(m.background);
        const COLORREF text = colorref(m.foreground);
        DwmSetWindowAttribute(hwnd, 35 /* caption colour */, &caption, sizeof caption);
        DwmSetWindowAttribute(hwnd, 36 /* text colour */, &text, sizeof text);
    }
#else
    // X11 and Wayland leave the decorations to the window manager.
    Q_UNUSED(m);
#endif
}
} // namespace

void WindowThemeRunner::install()
{
    MethodChannel::setHandler(
        QString::fromLatin1(WindowsWindowTheme::channelName),
        [](const QString &method, const QVariant &args) -> QVariant {
            if (method != QStringLiteral("setTheme"))
                throw AppException(
                    QStringLiteral("MissingPluginException(No implementation found for method %1)").arg(method));
            const QVariantMap map = args.toMap();
            Message m;
            // Read as 64 bits before narrowing, since opaque colours exceed the range of a signed
            // int. A missing key gives 0.
            m.background = quint32(map.value(QStringLiteral("background")).toLongLong());
            m.foreground = quint32(map.value(QStringLiteral("foreground")).toLongLong());
            m.isDark = map.value(QStringLiteral("isDark")).toBool();
            // Recorded before the windows are touched, so the message can be read back on
            // platforms that ignore it too.
            last() = m;
            ++count();
            applyToWindows(m);
            return true;
        });
}

void WindowThemeRunner::uninstall()
{
    MethodChannel::setHandler(QString::fromLatin1(WindowsWindowTheme::channelName), {});
}

std::optional<WindowThemeRunner::Message> WindowThemeRunner::lastMessage()
{
    return last();
}

int WindowThemeRunner::messageCount()
{
    return count();
}
