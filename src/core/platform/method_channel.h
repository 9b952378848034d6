#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// A named message channel between the application and a platform-side
// handler ("native runner"), in the style of a method channel: one method
// name and a value out, one value or an error back, answered asynchronously.
class MethodChannel
{
public:
    // A handler answers a call or throws AppException with the error text.
    using Handler = std::function<QVariant(const QString &method, const QVariant &arguments)>;
    using OnSuccess = std::function<void(const QVariant &result)>;
    using OnError = std::function<void(const QString &error)>;

    explicit MethodChannel(QString name) : m_name(std::move(name)) {}
    const QString &name() const { return m_name; }

    // Sends a call and returns at once; exactly one of the callbacks runs later
    // on the event loop. No handler on the channel is an error too.
    void invokeMethod(const QString &method, const QVariant &arguments, OnSuccess onSuccess, OnError onError) const;

    // Installs (or with an empty handler removes) the receiving end of a channel.
    static void setHandler(const QString &channel, Handler handler);
    static bool hasHandler(const QString &channel);

private:
    QString m_name;
};
