// The connection monitor against a small fake backend: what each answer of
// the health route means, the states it publishes, and when it asks for the
// catch-up cycle.
#include "coro_wait.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "fake_http_server.h"
#include "presentation/providers/connection_provider.h"
#include "presentation/providers/sync_cycles.h"
#include "test_main_support.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {
// A monitor on `baseUrl` with a heartbeat slow enough that only the probes
// a test starts itself count, and a cycle runner whose steps do nothing. The
// probes go through `probeNetwork` when given, else the backend's own client.
struct Monitor
{
    QNetworkAccessManager nam;
    std::unique_ptr<PbCore> core;
    std::unique_ptr<PocketbaseService> backend;
    std::unique_ptr<SyncCycles> cycles;
    std::unique_ptr<ConnectionNotifier> monitor;
    QString user = QStringLiteral("user-1");
    int catchUps = 0;

    Monitor(const QString &baseUrl, std::chrono::milliseconds period, std::chrono::milliseconds timeout = 400ms,
            QNetworkAccessManager *probeNetwork = nullptr)
    {
        core = PbCore::createInMemory(QUrl(baseUrl), &nam);
        backend = std::make_unique<PocketbaseService>(core.get());
        SyncCycles::Hooks hooks;
        hooks.currentUserId = [this] { return user; };
        hooks.reloadLists = [this] { ++catchUps; };
        cycles = std::make_unique<SyncCycles>(nullptr, nullptr, std::move(hooks));
        monitor = std::make_unique<ConnectionNotifier>(backend.get(), probeNetwork ? probeNetwork : &nam, cycles.get(),
                                                       ConnectionNotifier::Options{period, timeout});
    }
};

FakeHttpResponse answer(int status, int delayMs = 0)
{
    FakeHttpResponse r(status, status == 200 ? QByteArray(R"({"code":200,"message":"API is healthy."})") : "{}");
    r.delayMs = delayMs;
    return r;
}

// Runs `check` and notes its end.
QCoro::Task<> noteEnd(QCoro::Task<> check, std::shared_ptr<bool> ended)
{
    co_await std::move(check);
    *ended = true;
}
} // namespace

class TestConnectionProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void probeAnswerDecidesTheState_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("online");
        QTest::addRow("200") << 200 << 0 << true;
        QTest::addRow("503") << 503 << 0 << false;
        QTest::addRow("404") << 404 << 0 << false;
        QTest::addRow("200 after the time-out") << 200 << 900 << false;
    }
    void probeAnswerDecidesTheState()
    {
        QFETCH(int, status);
        QFETCH(int, delayMs);
        QFETCH(bool, online);
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([&](const FakeHttpRequest &) { return answer(status, delayMs); });
        Monitor m(server.baseUrl(), 1h);
        QSignalSpy probes(m.monitor.get(), &ConnectionNotifier::probed);
        QTRY_COMPARE(probes.size(), 1); // the probe at creation
        QCOMPARE(probes.first().at(0).toBool(), online);
        QCOMPARE(m.monitor->isOnline(), online);
        QCOMPARE(m.backend->isOnlineNotifier()->value(), online);
        // A plain GET of the health route, without the login token.
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
        QCOMPARE(server.requests().first().target, QByteArray("/api/health"));
        QVERIFY(server.requests().first().header("authorization").isEmpty());
    }

    void unreachableBackendIsOffline()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        Monitor m(QStringLiteral("http://127.0.0.1:%1").arg(port), 1h);
        QSignalSpy probes(m.monitor.get(), &ConnectionNotifier::probed);
        QTRY_COMPARE(probes.size(), 1);
        QVERIFY(!m.monitor->isOnline());
    }

    // A check waiting for a silent server ends at once when its reply goes
    // with its network manager (which says nothing of it finishing), and
    // when the monitor goes, which aborts its requests.
    void checkEndsWithItsNetworkOrMonitor_data()
    {
        QTest::addColumn<bool>("networkFirst");
        QTest::addRow("network manager destroyed") << true;
        QTest::addRow("monitor destroyed") << false;
    }
    void checkEndsWithItsNetworkOrMonitor()
    {
        QFETCH(bool, networkFirst);
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([](const FakeHttpRequest &) {
            FakeHttpResponse silent = answer(200);
            silent.neverAnswer = true;
            return silent;
        });
        auto probeNetwork = std::make_unique<QNetworkAccessManager>();
        Monitor m(server.baseUrl(), 1h, 1h, probeNetwork.get());
        QSignalSpy probes(m.monitor.get(), &ConnectionNotifier::probed);
        auto ended = std::make_shared<bool>(false);
        QCoro::Task<> check = noteEnd(m.monitor->checkConnection(), ended);
        QVERIFY(!*ended);
        QList<QPointer<QNetworkReply>> replies;
        for (QNetworkReply *r : probeNetwork->findChildren<QNetworkReply *>())
            replies.append(r);
        QCOMPARE(replies.size(), 2); // the probe at creation and this check

        if (networkFirst) {
            probeNetwork.reset();
            QVERIFY(*ended);
            // Nothing answered: the state stays as it was.
            QCOMPARE(probes.size(), 0);
            QVERIFY(m.monitor->isOnline());
        } else {
            m.monitor.reset();
            QVERIFY(*ended);
            for (const QPointer<QNetworkReply> &r : replies) {
                QVERIFY(r);
                QCOMPARE(r->error(), QNetworkReply::OperationCanceledError);
            }
        }
    }

    void outageAndReturnGiveOneCatchUp()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        int status = 200;
        server.setHandler([&](const FakeHttpRequest &) { return answer(status); });
        Monitor m(server.baseUrl(), 60ms);
        QSignalSpy states(m.monitor.get(), &ConnectionNotifier::stateChanged);
        QSignalSpy probes(m.monitor.get(), &ConnectionNotifier::probed);
        QTRY_VERIFY(probes.size() >= 3);
        QCOMPARE(states.size(), 0); // online from the start: no change
        QCOMPARE(m.catchUps, 0);

        status = 503;
        QTRY_VERIFY(!m.monitor->isOnline());
        const int failedFrom = probes.size();
        QTRY_VERIFY(probes.size() >= failedFrom + 3); // several failed probes in a row ...
        QCOMPARE(states.size(), 1);                   // ... are one change
        QCOMPARE(m.catchUps, 0);

        QTest::ignoreMessage(QtInfoMsg,
                             "ConnectionNotifier: Kembali online \u2014 re-subscribe realtime & sync pending");
        status = 200;
        QTRY_VERIFY(m.monitor->isOnline());
        QTRY_COMPARE(m.catchUps, 1);
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.at(1).at(0).toBool(), true);
        const int backFrom = probes.size();
        QTRY_VERIFY(probes.size() >= backFrom + 3);
        QCOMPARE(m.catchUps, 1);
    }

    void returnWithNobodySignedInOnlyLogs()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        int status = 503;
        server.setHandler([&](const FakeHttpRequest &) { return answer(status); });
        Monitor m(server.baseUrl(), 60ms);
        m.user.clear();
        QTRY_VERIFY(!m.monitor->isOnline());
        QTest::ignoreMessage(QtInfoMsg,
                             "ConnectionNotifier: Kembali online \u2014 re-subscribe realtime & sync pending");
        status = 200;
        QTRY_VERIFY(m.monitor->isOnline());
        QVERIFY(!m.cycles->isRunning());
        QCOMPARE(m.catchUps, 0);
    }
};

QTEST_GUILESS_MAIN(TestConnectionProvider)
#include "test_connection_provider.moc"
