// The chat page over a long conversation: with 5,000 stored messages, the
// own page's first frame (the list at its end) and one send up to the
// model-service call, against the same with an empty history in the same
// run. Only the visible bubbles are built, so both should stay close.
// Prints the details and, as its last line, "ratio <long/empty>".

#include "coro_wait.h"
#include "data/services/ai/ai_keys.h"
#include "data/services/ai/gemini_service_provider.h"
#include "data/services/local_db_service/local_db_service.h"
#include "fake_http_server.h"
#include "no_task_services.h"
#include "offline_backend.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "presentation/chat/chat_page.h"
#include "presentation/providers/chat_history_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "qml_test_support.h"
#include "sync_stack.h"
#include "test_main_support.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using QmlTestSupport::QmlScene;

namespace {

constexpr int longHistory = 5000;
// Odd, so the median is one measured round: of seven sorted values, the one at index 3.
constexpr int rounds = 7;
const QString user = QStringLiteral("u1");

// The objectName is what measure() searches for to reach the page, so the two must stay the same.
const QByteArray sceneQml = R"(
import QtQuick
import Fenvaro
AppNavigator { ChatPage { objectName: "chatPage"; anchors.fill: parent } }
)";

// Sorts its own copy, leaving the caller's list in order. The list must not be empty, as index 0
// is read even then.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The medians of one measure() call over its rounds, in milliseconds.
struct Timing
{
    double firstFrameMs = 0;
    double sendMs = 0;
};

// A wait that runs out would time the time-out instead of the work: stop loudly.
void waitOrFail(const std::function<bool()> &done, int timeoutMs, const char *what)
{
    if (!QTest::qWaitFor(done, timeoutMs)) {
        std::fprintf(stderr, "gave up waiting for %s\n", what);
        // Leaves with a failure status before any ratio is printed, so a stalled run can't pass
        // for a result.
        std::exit(1);
    }
}

// Builds a whole stack of its own, with a temporary database and a local server, so the empty and
// the long history share no rows. The stack is kept for all rounds, while the scene is built anew
// in each.
Timing measure(int stored)
{
    QTemporaryDir dir;
    LocalDbService db(dir.filePath(QStringLiteral("bench.db")));
    TestSupport::wait(db.init());
    TestSupport::wait(db.run([stored](DbConnection &c) {
        // One transaction around the inserts, so 5,000 rows don't cost a commit each.
        c.transaction([&] {
            for (int i = 0; i < stored; ++i) {
                // Messages lie one minute apart from 08:00 on 1 January: number 61 gets 09:01,
                // number 4999 gets 19:19 on 4 January. The zero-padded format makes the order of
                // the texts the order in time.
                const QString stamp = QDateTime(QDate(2025, 1, 1), QTime(8, 0))
                                          .addSecs(i * 60)
                                          .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
                c.insert(QStringLiteral("chat_messages"),
                         SqlRow{{QStringLiteral("user_id"), user},
                                {QStringLiteral("text"),
                                 QStringLiteral("Pesan nomor %1 tentang **anggaran** bulan ini").arg(i)},
                                {QStringLiteral("is_user"), qint64(i % 2 == 0)},
                                {QStringLiteral("timestamp"), stamp}});
            }
        });
        return 0;
    }));
    SyncStack<OfflineBackend> sync(&db, std::make_unique<OfflineBackend>());
    FakeHttpServer mimo;
    mimo.listen();
    QNetworkAccessManager nam;
    AiKeys keys;
    keys.setMimoApiKey(QStringLiteral("bench-key"));
    AiHttpClientOptions options;
    // Both service addresses lead to the local server, so the send is timed without the delay of a
    // real network.
    options.mimoDefaultBaseUrl = mimo.baseUrl() + QStringLiteral("/v1");
    options.geminiRoot = mimo.baseUrl();
    GeminiServiceProvider ai(&keys, &nam, options);

    App app(nullptr);
    UserSessionManager sessions(UserDataServices{&db, sync.sync.get(), sync.realtime.get()},
                                std::make_unique<NoTaskServices>());
    sessions.setUser(user);
    app.setUserSessions(&sessions);
    app.setAiServiceProvider(&ai);
    // Loading has to be over before the first round, or it would count as frame time. With nothing
    // stored the count can match at once, and the transactions' state still has to be reached.
    waitOrFail([&] { return sessions.chatHistory()->count() == stored && sessions.transactions()->state().isData(); },
               20000, "the history to load");
    std::printf("history holds %d messages\n", int(sessions.chatHistory()->count()));

    QList<double> frames;
    QList<double> sends;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        // Building the scene is part of the first frame's time, together with finding the page and
        // moving its list to the end.
        QmlScene s(sceneQml, QSize(390, 844));
        QQuickItem *page = QmlTestSupport::findItem(s.window()->contentItem(), QStringLiteral("chatPage"));
        auto *list = qvariant_cast<QQuickItem *>(page->property("list"));
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        // Grabbing renders the window and returns its picture, so the frame has been drawn when
        // the time is read.
        s.window()->grabWindow();
        frames << t.nsecsElapsed() / 1e6;

        auto *ctl = qobject_cast<ChatPageController *>(page->property("controller").value<QObject *>());
        // The answer is queued before the send, so it is ready when the request arrives. One is
        // queued per round.
        mimo.enqueue(FakeHttpResponse::json(
            R"({"choices":[{"message":{"content":"{\"type\":\"question\",\"answer\":\"ok\"}"}}]})"));
        bool called = false;
        // The lambda holds a reference to this round's flag while its context, the server,
        // outlives the round. The disconnect below must therefore come before the flag goes out of
        // scope.
        QObject::connect(&mimo, &FakeHttpServer::requestReceived, &mimo, [&] { called = true; });
        t.restart();
        ctl->sendComposer(QStringLiteral("Bagaimana anggaran saya?"));
        waitOrFail([&] { return called; }, 10000, "the model service call");
        sends << t.nsecsElapsed() / 1e6;
        QObject::disconnect(&mimo, &FakeHttpServer::requestReceived, nullptr, nullptr);
        // Lets the answer be handled while the page still exists, as the scene is destroyed at the
        // end of the round. This wait is in neither figure.
        QTest::qWait(100);
    }
    // Locals are destroyed in reverse order, so the provider and the sessions go before the app.
    // Clearing both pointers first keeps the app from holding them after that.
    app.setAiServiceProvider(nullptr);
    app.setUserSessions(nullptr);
    return {median(frames), median(sends)};
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the application object is constructed, which picks the platform plugin.
    // No display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    TestSupport::initTestEnvironment();
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QmlTestSupport::registerFonts();

    const Timing empty = measure(0);
    const Timing full = measure(longHistory);
    std::printf("empty history:  first frame %.2f ms, send to service call %.2f ms\n", empty.firstFrameMs,
                empty.sendMs);
    std::printf("%d messages: first frame %.2f ms, send to service call %.2f ms\n", longHistory, full.firstFrameMs,
                full.sendMs);
    std::printf("first frame ratio %.2f, send ratio %.2f\n", full.firstFrameMs / empty.firstFrameMs,
                full.sendMs / empty.sendMs);
    // Compares the sums, so the slower step weighs more: 44 + 11 ms against 40 + 10 ms prints
    // 1.10.
    std::printf("ratio %.2f\n", (full.firstFrameMs + full.sendMs) / (empty.firstFrameMs + empty.sendMs));
    return 0;
}
