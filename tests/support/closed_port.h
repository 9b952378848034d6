#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

namespace TestSupport {
// A loopback port nothing listens on: taken by listening on a free one, then
// closed, so every connection to it is refused at once.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// "http://127.0.0.1:PORT" of a closed port: a backend that cannot be reached.
inline QString deadAddress()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
}
} // namespace TestSupport
