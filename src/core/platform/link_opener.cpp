/*
 * Decides whether a link may leave the application and hands it to the desktop. Both canOpen and
 * open apply the same scheme check; canOpen then runs a helper process on a worker thread and
 * reads the handler's name from its output, while open goes straight to QDesktopServices.
 */
#include "core/platform/link_opener.h"

#include "core/logging.h"

#include <QDesktopServices>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {
LinkOpener *g_installed = nullptr;

constexpr int kQueryTimeoutMs = 5000;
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

QStringList DesktopLinkOpener::defaultHandlerQuery()
{
    return {QStringLiteral("xdg-mime"), QStringLiteral("query"), QStringLiteral("default")};
}

DesktopLinkOpener::DesktopLinkOpener(QStringList handlerQuery) : m_handlerQuery(std::move(handlerQuery)) {}

namespace {
bool isHandedOut(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QStringLiteral("https") || scheme == QStringLiteral("mailto"));
}

// Whether `handlerQuery` names a default handler of `type`; blocks up to
// twice the query's time limit, so it runs on a worker thread.
bool namesHandler(const QStringList &handlerQuery, const QString &type)
{
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    // The first element is the program and the rest are its arguments, as in: xdg-mime query
    // default x-scheme-handler/mailto.
    query.start(handlerQuery.constFirst(), handlerQuery.mid(1) << type);
    if (!query.waitForStarted(kQueryTimeoutMs) || !query.waitForFinished(kQueryTimeoutMs)) {
        // Start and finish each had their own 5 seconds; ending the helper may add up to 1 more.
        query.kill();
        query.waitForFinished(1000);
        qCWarning(lcApp).noquote() << QStringLiteral("LinkOpener: no answer from %1 for %2: %3")
                                          .arg(handlerQuery.constFirst(), type, query.errorString());
        return false;
    }
    const QString handler = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    // A clean exit is not enough: empty output means no handler was named.
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0 || handler.isEmpty()) {
        qCInfo(lcApp).noquote() << QStringLiteral("LinkOpener: no application opens %1").arg(type);
        return false;
    }
    return true;
}
} // namespace

QCoro::Task<bool> DesktopLinkOpener::canOpen(const QUrl &url)
{
    if (!isHandedOut(url) || m_handlerQuery.isEmpty())
        co_return false;
    const QString type = QStringLiteral("x-scheme-handler/") + url.scheme();
    // The worker gets its own copies of the command and type, so it never touches this object.
    QFuture<bool> answer = QtConcurrent::run(namesHandler, m_handlerQuery, type);
    co_return co_await answer;
}

bool DesktopLinkOpener::open(const QUrl &url, LinkMode)
{
    // The system's handler chooses the browser or the mail application;
    // the caller asked canOpen first.
    return isHandedOut(url) && QDesktopServices::openUrl(url);
}
