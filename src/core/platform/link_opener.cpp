#include "core/platform/link_opener.h"

#include <QDesktopServices>

namespace {
LinkOpener *g_installed = nullptr;
} // namespace

LinkOpener *LinkOpener::instance()
{
    static DesktopLinkOpener desktop;
    return g_installed ? g_installed : &desktop;
}

void LinkOpener::setInstance(LinkOpener *opener)
{
    g_installed = opener;
}

bool DesktopLinkOpener::canOpen(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QStringLiteral("https") || scheme == QStringLiteral("mailto"));
}

bool DesktopLinkOpener::open(const QUrl &url, LinkMode)
{
    // The system's handler chooses the browser or the mail application.
    return canOpen(url) && QDesktopServices::openUrl(url);
}
