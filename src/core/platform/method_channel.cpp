/*
 * Connects named channels to handlers through one process-wide table. A call is queued on the
 * event loop, and its handler is looked up only when the call is delivered, so one installed after
 * invokeMethod returns but before delivery still answers. Handler exceptions derived from
 * std::exception become error texts.
 */
#include "core/platform/method_channel.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

namespace {
QHash<QString, MethodChannel::Handler> &handlers()
{
    static QHash<QString, MethodChannel::Handler> h;
    return h;
}
} // namespace

void MethodChannel::invokeMethod(const QString &method, const QVariant &arguments, OnSuccess onSuccess,
                                 OnError onError) const
{
    // The answer always arrives later, as from a real runner on another side.
    QTimer::singleShot(
        0, QCoreApplication::instance(),
        [name = m_name, method, arguments, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
        const auto it = handlers().constFind(name);
        if (it == handlers().constEnd()) {
            if (onError)
                onError(QStringLiteral("MissingPluginException(No implementation found for method %1 on channel %2)")
                            .arg(method, name));
            return;
        }
        try {
            const QVariant result = (*it)(method, arguments);
            if (onSuccess)
                onSuccess(result);
        } catch (const std::exception &e) {
            if (onError)
                onError(Errors::displayText(e));
        }
        });
}

void MethodChannel::setHandler(const QString &channel, Handler handler)
{
    if (handler)
        handlers().insert(channel, std::move(handler));
    else
        handlers().remove(channel);
}

bool MethodChannel::hasHandler(const QString &channel)
{
    return handlers().contains(channel);
}
