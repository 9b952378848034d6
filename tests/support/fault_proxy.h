#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A TCP proxy on a loopback port between a client and the backend server,
// for fault tests: it can let a request reach the server and then drop the
// answer, cut every open connection (a dropped realtime stream), and point
// at another upstream port (a restarted server) while keeping its own.
class FaultProxy : public QObject
{
    Q_OBJECT
public:
    explicit FaultProxy(quint16 upstreamPort, QObject *parent = nullptr);
    ~FaultProxy() override;

    /// Listens on a free loopback port; false on failure.
    bool listen();
    /// "http://127.0.0.1:PORT" of the proxy.
    QString baseUrl() const;
    quint16 port() const;
    /// Sends new connections to another upstream port.
    void setUpstreamPort(quint16 port) { m_upstreamPort = port; }

    /// The next request whose request line starts with `prefix` (for
    /// instance "POST /api/collections/transactions_sync/records") reaches
    /// the server, but once the server has answered, its answer is thrown
    /// away: the client gets "502 Bad Gateway" instead and the connection
    /// is closed. (A connection closed with no answer at all is not enough:
    /// Qt sends the request again on a new connection.)
    void dropNextAnswer(const QByteArray &prefix);
    /// The same for every request starting with `prefix`, until
    /// `keepAnswers` (a push that falls back to other requests loses them
    /// all).
    void dropAnswers(const QByteArray &prefix) { m_dropAlways = prefix; }
    void keepAnswers() { m_dropAlways.clear(); }
    /// Answers dropped so far.
    int droppedAnswers() const { return m_dropped; }
    /// Closes every open connection at once.
    void cutAll();
    /// Refuses (closes at once) new connections while set.
    void setRefusing(bool refusing) { m_refusing = refusing; }

Q_SIGNALS:
    /// Client bytes were passed on towards the server (before any answer).
    void forwarded(const QByteArray &data);

private:
    struct Link
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray pendingToUpstream;
        QByteArray seen;
        bool dropAnswer = false;
    };

    void onNewConnection();
    void closeLink(Link *link);

    QTcpServer m_server;
    quint16 m_upstreamPort;
    QList<Link *> m_links;
    QList<QByteArray> m_dropPrefixes;
    QByteArray m_dropAlways;
    int m_dropped = 0;
    bool m_refusing = false;
};
