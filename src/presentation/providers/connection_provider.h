#pragma once

#include "data/services/sync/sync_backend.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class PocketbaseService;
class QNetworkAccessManager;
class SyncCycles;

// `connectionProvider`: is the backend reachable? It probes the backend's
// health route on a heartbeat with a plain request of its own (no login
// token), writes the answer into the backend client's online flag, follows
// that flag as its state, and when the backend answers again after an
// outage asks for the catch-up cycle. Once made it runs until the process
// ends, also after a sign-out. While someone is signed in, each probe that
// finds the backend reachable also asks it whether it still takes the login,
// so that a session ended on another device ends here too while the window
// sits idle.
class ConnectionNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.connectionProvider")
    Q_PROPERTY(bool online READ isOnline NOTIFY stateChanged)
public:
    /// Heartbeat and probe limits (tests shorten them).
    struct Options
    {
        std::chrono::milliseconds period = std::chrono::seconds(30);
        std::chrono::milliseconds timeout = std::chrono::seconds(4);
    };

    /// Starts the heartbeat at once. `network` and `cycles` are not owned;
    /// `cycles` may be null (no catch-up).
    ConnectionNotifier(PocketbaseService *backend, QNetworkAccessManager *network, SyncCycles *cycles, Options options,
                       QObject *parent = nullptr);
    ConnectionNotifier(PocketbaseService *backend, QNetworkAccessManager *network, SyncCycles *cycles,
                       QObject *parent = nullptr)
        : ConnectionNotifier(backend, network, cycles, Options{}, parent)
    {}
    ~ConnectionNotifier() override;

    /// True while the backend answered the last probe with 200 (true before any probe).
    bool isOnline() const { return m_online; }
    /// The address probed: the backend client's base address + "/api/health".
    QUrl healthUrl() const;
    /// One probe: sets the online flag from its answer. Never raises.
    QCoro::Task<> checkConnection();
    /// The backend asked about the login after each probe that reached the
    /// server (not owned; null for none). Its refusal ends the session
    /// through its loginRefused signal, as a refused push does.
    void setLoginBackend(SyncBackend *backend) { m_login = backend; }

Q_SIGNALS:
    void stateChanged(bool online);
    /// A probe ended (tests and diagnostics).
    void probed(bool reachable);

private:
    void onNotifierChange(bool online);
    /// Asks whether the server still takes the login, unless nobody is
    /// signed in or an earlier question is still out. Never raises.
    QCoro::Task<> checkLogin();

    QPointer<PocketbaseService> m_backend;
    QPointer<QNetworkAccessManager> m_network;
    QPointer<SyncCycles> m_cycles;
    QPointer<SyncBackend> m_login;
    bool m_checkingLogin = false;
    Options m_options;
    QTimer m_heartbeat;
    bool m_online = true;
    bool m_wasOffline = false;
    /// When a probe last found the backend reachable.
    std::optional<std::chrono::steady_clock::time_point> m_lastReachable;
};
