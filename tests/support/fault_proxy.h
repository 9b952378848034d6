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
// answer, hold a request on its way until released, cut every open
// connection (a dropped realtime stream), refuse new connections, and point
// at another upstream port (a restarted server) while keeping its own.
//
// Requests are read one by one off each connection, framed by their
// Content-Length, so a request is matched by its own request line also on a
// kept-alive connection. Each fault counts when it fires; a test checks the
// count, so that it cannot pass without its fault.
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

    /// The next request starting with `prefix` waits in the proxy, with
    /// everything its connection sends after it, until `releaseHeld`.
    void holdNext(const QByteArray &prefix);
    /// Passes the held requests on to the server.
    void releaseHeld();
    /// Requests held so far.
    int heldRequests() const { return m_held; }

    /// Closes every open connection at once; gives how many were open.
    int cutAll();
    /// Connections closed by cutAll so far.
    int cutConnections() const { return m_cut; }
    /// Cuts the connections whose latest request starts with `prefix` off
    /// the server without closing them: the client hears nothing more on
    /// them, not even their end (a server gone while a laptop slept, or a
    /// network changed under a stream). Gives how many.
    int silence(const QByteArray &prefix);
    /// Refuses (closes at once) new connections while set.
    void setRefusing(bool refusing) { m_refusing = refusing; }
    /// Connections refused so far.
    int refusedConnections() const { return m_refused; }

    /// Asked faults that have not fired yet (drops and holds).
    int waitingFaults() const { return int(m_dropPrefixes.size() + m_holdPrefixes.size()); }

    /// Requests passed on towards the server, and bytes of the server's
    /// answers passed back to the client, since the last resetCounts.
    int requests() const { return m_requests; }
    qint64 bytesToClient() const { return m_toClient; }
    void resetCounts()
    {
        m_requests = 0;
        m_toClient = 0;
    }

Q_SIGNALS:
    /// A request's head (request line and headers) was passed on towards
    /// the server; once per request.
    void forwarded(const QByteArray &head);

private:
    struct Link
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        /// Bytes for the server not written yet (not connected, or held).
        QByteArray pendingToUpstream;
        /// Client bytes of a request head not complete yet.
        QByteArray head;
        /// Body bytes of the current request still to come.
        qint64 bodyLeft = 0;
        bool dropAnswer = false;
        bool holding = false;
        /// The head of the latest request on the connection.
        QByteArray lastHead;
    };

    void onNewConnection();
    void onClientData(Link *link);
    /// Decides the faults of a request whose head is complete.
    void startRequest(Link *link, const QByteArray &head);
    void toUpstream(Link *link, const QByteArray &data);
    void closeLink(Link *link);

    QTcpServer m_server;
    quint16 m_upstreamPort;
    QList<Link *> m_links;
    QList<QByteArray> m_dropPrefixes;
    QList<QByteArray> m_holdPrefixes;
    QByteArray m_dropAlways;
    int m_dropped = 0;
    int m_held = 0;
    int m_cut = 0;
    int m_refused = 0;
    int m_requests = 0;
    qint64 m_toClient = 0;
    bool m_refusing = false;
};
