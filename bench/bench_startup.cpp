// Start-up over a large account: 100,000 transactions over three years, 20
// categories, 50 budgets and 20 goals, with the user's login saved in the
// protected store, and the backend unreachable (its address is a closed
// loopback port). Timed from the start of the start-up sequence to the first
// frame that shows the dashboard with its figures (the real Main.qml,
// offscreen), and to the whole transaction list (which the history shows);
// the reference is an empty Qt Quick window started the same way (an empty
// window of Qt Quick Controls is timed too, for comparison).
// Each start is a fresh child process of this program over a fresh copy of
// the database, the kinds taking turns; the medians are compared.
//
// First, on a private Xvfb (skipped, with a line saying so, where there is
// none), whole processes with the xcb platform are timed from their start
// by this program to their first frame and to their whole transaction list,
// once with OpenGL (QSG_RHI_BACKEND=opengl) and once with
// QT_QUICK_BACKEND=software, each against an empty Qt Quick window process
// of the same round: one line "xcb ratio <application/empty> (<backend>)"
// each. Then offscreen starts against a login store that answers after
// 100 ms time what loading Main.qml's types during the start-up gains.
//
// At rest, one process per platform and scene graph (offscreen; xcb with
// the scene graph the application chooses, then with software and with
// OpenGL forced), 10 s a state: on the dashboard, whose budget bars pulse,
// while its window is active, not active, hidden and minimised, then on
// each other tab: the frames drawn and the processor time of all threads,
// in an event loop that sleeps until something is due, as the
// application's does; on the dashboard and the history also the resident memory as the program
// holds it and once trimmed, and the interface thread's worst allocation
// while the program's own hand-back at rest runs.
//
// Prints the resident memory after start-up next to the empty window's, then
// at rest (the start-up's synchronisation over, the script heap collected),
// as the program holds it, once this program has trimmed the allocator, and
// in a run whose own hand-back at rest does nothing, before and after
// scrolling the history to its end and back and switching every tab a few
// times, the time of one history scroll-to-end and of one filter keystroke
// (each to its drawn frame), and as its last line "ratio <start-up/empty>".

#include "allocation_run.h"
#include "app_run.h"
#include "large_fixture.h"
#include "test_main_support.h"

#include "core/clock.h"
#include "core/config/env_config.h"
#include "core/large_blocks.h"
#include "core/theme/fonts.h"
#include "core/utils/currency_formatter.h"
#include "data/services/pocketbase/secure_store.h"
#include "presentation/app/app.h"
#include "presentation/app/app_startup.h"
#include "presentation/providers/transaction_provider.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QLocale>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <qcoro/qcorotimer.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int rounds = 7;
constexpr int tabRounds = 3;
// How long the transaction list stays unchanged before memory counts as at rest.
constexpr int restMs = LargeBlocks::restDelayMs + LargeBlocks::quietFramesMs + 500;

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The time, on `clock`, of the first frame swapped after `shown` held at the
// moment the scene was about to be synchronised (so that frame draws it);
// -1 when none came within the limit. `action` runs first, inside the watch.
// With `report`, the frame's swap also writes "first_frame" to standard
// output at once, from the thread that swapped it, for a parent that times
// the whole process.
double msToFrameWith(QQuickWindow *window, const QElapsedTimer &clock, const std::function<bool()> &shown,
                     const std::function<void()> &action = {}, int limitMs = 60000, bool report = false)
{
    std::atomic<bool> armed{false};
    std::atomic<qint64> swappedAt{-1};
    QObject guard;
    // Both run on the interface thread (afterAnimating) or the render thread
    // (frameSwapped) while the other waits: the flags carry the order.
    QObject::connect(
        window, &QQuickWindow::afterAnimating, &guard,
        [&] {
        if (!armed.load() && shown())
            armed.store(true);
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &guard,
        [&] {
        if (armed.load() && swappedAt.load() < 0) {
            swappedAt.store(clock.nsecsElapsed());
            if (report) {
                static const char line[] = "first_frame\n";
                [[maybe_unused]] const auto n = ::write(STDOUT_FILENO, line, sizeof line - 1);
            }
        }
        },
        Qt::DirectConnection);
    if (action)
        action();
    window->update();
    QDeadlineTimer deadline(limitMs);
    while (swappedAt.load() < 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return swappedAt.load() < 0 ? -1 : swappedAt.load() / 1e6;
}

// The processor time each kind of thread of this process has used so far, in
// milliseconds, by thread name ("llvmpipe-3" counts as "llvmpipe"): a
// measure that other programs running on the machine disturb far less than
// the time on the clock.
QMap<QString, double> threadCpuMs()
{
    QMap<QString, double> byName;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        QString name = QString::fromLocal8Bit(comm.readAll().trimmed());
        if (tid == QString::number(::getpid()))
            name = QStringLiteral("interface");
        name = name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char(':'), 0, 0);
        name.remove(QLatin1Char(' '));
        byName[name] += stat.readAll().split(' ').value(0).toLongLong() / 1e6;
    }
    return byName;
}

void printThreadCpu()
{
    const QMap<QString, double> cpu = threadCpuMs();
    for (auto it = cpu.begin(); it != cpu.end(); ++it)
        std::printf("cpu_%s %.1f\n", qPrintable(it.key()), it.value());
}

void printMeasure(const char *key, double value)
{
    std::printf("%s %.3f\n", key, value);
    std::fflush(stdout);
}

// Watches `app`'s transaction holder (whichever the session makes) for the
// whole list: the time on `clock` of the first state that holds all `rows`
// (the history then shows every row), -1 until then. It also writes
// "list_complete" to standard output at that moment, for a parent that
// times the whole process.
class WholeListWatch : public QObject
{
public:
    WholeListWatch(App *app, const QElapsedTimer &clock, int rows) : m_app(app), m_clock(clock), m_rows(rows)
    {
        connect(app, &App::transactionProviderChanged, this, &WholeListWatch::follow);
        follow();
    }
    double ms() const { return m_ms; }
    /// How long ago the list last changed (a reload replaced it).
    double msSinceChange() const { return (m_clock.nsecsElapsed() - m_changedAt) / 1e6; }

private:
    void follow()
    {
        disconnect(m_holder);
        if (TransactionNotifier *holder = m_app->transactionProvider())
            m_holder = connect(holder, &TransactionNotifier::stateChanged, this, &WholeListWatch::check);
        check();
    }
    void check()
    {
        m_changedAt = m_clock.nsecsElapsed();
        const TransactionNotifier *holder = m_app->transactionProvider();
        if (m_ms >= 0 || !holder || !holder->state().isData() || holder->state().items.size() < m_rows)
            return;
        m_ms = m_clock.nsecsElapsed() / 1e6;
        static const char line[] = "list_complete\n";
        [[maybe_unused]] const auto n = ::write(STDOUT_FILENO, line, sizeof line - 1);
    }

    App *m_app;
    const QElapsedTimer &m_clock;
    int m_rows;
    double m_ms = -1;
    qint64 m_changedAt = 0;
    QMetaObject::Connection m_holder;
};

// The saved login in a store that answers like the Secret Service over
// D-Bus: each call completes only after `delay`.
class SlowSecureStore : public SecureStore
{
public:
    SlowSecureStore(std::shared_ptr<SecureStore> store, std::chrono::milliseconds delay)
        : m_store(std::move(store)),
          m_delay(delay)
    {}
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await QCoro::sleepFor(m_delay);
        co_return co_await m_store->read(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        co_await QCoro::sleepFor(m_delay);
        co_await m_store->write(key, value);
    }
    QCoro::Task<> remove(QString key) override
    {
        co_await QCoro::sleepFor(m_delay);
        co_await m_store->remove(key);
    }

private:
    std::shared_ptr<SecureStore> m_store;
    std::chrono::milliseconds m_delay;
};

// --- at rest -------------------------------------------------------------

// The processor time of the whole process so far (every thread: the
// interface, the renderer, the rasteriser's), in milliseconds.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

const char *sceneGraphName(QQuickWindow *window)
{
    const QSGRendererInterface *ri = window->rendererInterface();
    switch (ri ? ri->graphicsApi() : QSGRendererInterface::Unknown) {
    case QSGRendererInterface::Software:
        return "software";
    case QSGRendererInterface::OpenGL:
        return "opengl";
    case QSGRendererInterface::Vulkan:
        return "vulkan";
    default:
        return "other";
    }
}

// The application's own hand-back at rest, watched: while it runs on its
// worker, the interface thread allocates as it usually does and times each
// allocation (what a frame drawn meanwhile would wait).
struct HandBackWatch
{
    // 0 idle, 1 asked, 2 the interface thread allocates, 3 trimming, 4 trimmed, 5 the watch has ended
    std::atomic<int> phase{0};
    std::atomic<int> count{0};
    BenchAllocations::AllocationRun worst;
};
HandBackWatch handBack;

void watchedTrim()
{
    handBack.phase = 1;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
        int asked = 1;
        if (!handBack.phase.compare_exchange_strong(asked, 2))
            return; // the trim went ahead without waiting for this thread
        const BenchAllocations::AllocationRun run =
            BenchAllocations::allocateWhile([] { return handBack.phase.load() != 4; });
        handBack.worst.worstMs = std::max(handBack.worst.worstMs, run.worstMs);
        handBack.worst.worstSleptMs = std::max(handBack.worst.worstSleptMs, run.worstSleptMs);
        handBack.phase = 5;
        },
        Qt::QueuedConnection);
    // The interface thread may be busy drawing: not longer than a moment.
    QDeadlineTimer ready(200);
    while (handBack.phase.load() != 2 && !ready.hasExpired())
        QThread::usleep(200);
    int asked = 1;
    handBack.phase.compare_exchange_strong(asked, 3);
    QElapsedTimer t;
    t.start();
    LargeBlocks::Detail::trimAllocator();
    handBack.worst.trimMs = std::max(handBack.worst.trimMs, t.nsecsElapsed() / 1e6);
    ++handBack.count;
    const bool watched = handBack.phase.exchange(4) == 2;
    // The watch's own blocks, freed once it ends, are not the program's: they
    // go back too, so that they count in neither figure of memory.
    QDeadlineTimer watchEnds(200);
    while (watched && handBack.phase.load() != 5 && !watchEnds.hasExpired())
        QThread::usleep(200);
    if (watched)
        malloc_trim(0);
}

// At rest for BENCH_STARTUP_REST_MS (10 s) at a time, the start-up's
// synchronisation over: on the dashboard (the tab the application opens
// on, with bars pulsing) while the window is active, not active, hidden and
// minimised, then on each other tab while it is active: the frames drawn
// and the processor time of the whole process; on the dashboard and the
// history also the resident memory as the program holds it and once this
// program has trimmed the allocator.
int restChild(TestSupport::AppWindow &main, TestSupport::AppRun &run, const WholeListWatch &list)
{
    QQuickWindow *window = main.window();
    const int restWindowMs = qEnvironmentVariableIntValue("BENCH_STARTUP_REST_MS") > 0
                                 ? qEnvironmentVariableIntValue("BENCH_STARTUP_REST_MS")
                                 : 10000;
    std::printf("scene_graph %s\n", sceneGraphName(window));
    std::atomic<int> frames{0};
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; }, Qt::DirectConnection);
    auto activate = [&](QWindow *w) {
        w->requestActivate();
        return QTest::qWaitForWindowActive(w, 3000);
    };
    auto measure = [&](const char *state) {
        const int f0 = frames.load();
        const double c0 = processCpuMs();
        const QMap<QString, double> threads0 = threadCpuMs();
        // The application's own event loop, which sleeps until something is
        // due: QTest::qWait wakes every 10 ms and would count its own polling.
        QEventLoop loop;
        QTimer::singleShot(restWindowMs, &loop, &QEventLoop::quit);
        loop.exec();
        std::printf("rest_%s_frames %d\n", state, frames.load() - f0);
        std::printf("rest_%s_cpu_ms %.1f\n", state, processCpuMs() - c0);
        // The threads that used most of it, for a look at where it went.
        const QMap<QString, double> threads1 = threadCpuMs();
        QStringList busiest;
        for (auto it = threads1.begin(); it != threads1.end(); ++it) {
            const double ms = it.value() - threads0.value(it.key());
            if (ms >= 10)
                busiest << QStringLiteral("%1:%2").arg(it.key()).arg(ms, 0, 'f', 0);
        }
        std::printf("rest_%s_threads %s\n", state, qPrintable(busiest.join(QLatin1Char(','))));
        std::printf("rest_%s_window_active %d\n", state, window->isActive() ? 1 : 0);
        std::fflush(stdout);
    };
    auto memory = [&](const char *state) {
        std::printf("rest_%s_before_collection_kb %ld\n", state, residentKb());
        main.engine()->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::printf("rest_%s_kb %ld\n", state, residentKb());
        malloc_trim(0);
        std::printf("rest_%s_trimmed_kb %ld\n", state, residentKb());
        std::fflush(stdout);
    };

    // What a change of the window's state starts (the synchronisation of a
    // return to the foreground, with its reload) ends before a state counts
    // as at rest.
    auto settle = [&] {
        run.settle();
        QDeadlineTimer quiet(30000);
        while (list.msSinceChange() < restMs && !quiet.hasExpired())
            QTest::qWait(50);
    };
    settle();
    activate(window);
    QTest::qWait(1000);
    measure("dashboard");
    memory("dashboard");
    std::printf("handback_count %d\n", handBack.count.load());
    std::printf("handback_worst_alloc_ms %.3f\n", handBack.worst.worstMs);
    std::printf("handback_worst_slept_ms %.3f\n", handBack.worst.worstSleptMs);
    std::printf("handback_trim_ms %.3f\n", handBack.worst.trimMs);

    // Another window of the program takes the focus.
    QWindow other;
    other.resize(200, 200);
    other.show();
    const bool otherActive = activate(&other);
    QTest::qWait(500);
    settle();
    measure("dashboard_inactive");
    std::printf("rest_inactive_reached %d\n", otherActive && !window->isActive() ? 1 : 0);
    other.hide();
    activate(window);

    settle();
    window->hide();
    QTest::qWait(500);
    settle();
    measure("dashboard_hidden");
    window->show();
    activate(window);
    settle();

    window->showMinimized();
    QTest::qWait(500);
    settle();
    std::printf("rest_minimised_reached %d\n", window->visibility() == QWindow::Minimized ? 1 : 0);
    measure("dashboard_minimised");
    window->showNormal();
    activate(window);
    settle();

    QObject *layout = main.findObject("mainLayoutController");
    if (!layout)
        return 4;
    const struct
    {
        int tab;
        const char *state;
    } tabs[] = {{1, "summary"}, {2, "history"}, {3, "profile"}};
    for (const auto &t : tabs) {
        QMetaObject::invokeMethod(layout, "goToTab", Q_ARG(int, t.tab));
        QTest::qWait(1500);
        measure(t.state);
        if (t.tab == 2)
            memory(t.state);
    }
    return 0;
}

// --- the children ---------------------------------------------------------

// An empty window: a plain Qt Quick one (the reference), or with
// `controls` an empty ApplicationWindow of Qt Quick Controls, the least any
// window built on the controls costs.
int runEmpty(int argc, char **argv, bool controls)
{
    QElapsedTimer clock;
    clock.start();
    Clock::pinSystemZone();
    QApplication application(argc, argv);
    QQmlApplicationEngine engine;
    if (controls)
        engine.loadData("import QtQuick\nimport QtQuick.Controls\n"
                        "ApplicationWindow { width: 1280; height: 800; visible: true; color: \"white\" }");
    else
        engine.loadData("import QtQuick\nWindow { width: 1280; height: 800; visible: true; color: \"white\" }");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 2;
    const double ms = msToFrameWith(
        window, clock, [] { return true; }, {}, 60000, true);
    printMeasure("startup_ms", ms);
    std::printf("rss_kb %ld\n", residentKb());
    printThreadCpu();
    return ms < 0 ? 3 : 0;
}

int runApp(int argc, char **argv)
{
    LargeBlocks::configure();
    // To weigh the hand-back at rest: the same run with it doing nothing.
    if (qEnvironmentVariableIsSet("BENCH_STARTUP_NO_HANDBACK"))
        LargeBlocks::Detail::setTrim([] {});
    else if (qEnvironmentVariableIsSet("BENCH_STARTUP_REST"))
        LargeBlocks::Detail::setTrim(watchedTrim);
    const QString dbPath = QString::fromLocal8Bit(argv[2]);
    const QString prefsPath = QString::fromLocal8Bit(argv[3]);
    const qint64 balance = QByteArray(argv[4]).toLongLong();
    // What an earlier run left: the saved login in the keyring, the
    // backend's address in the configuration, and the caches a user's home
    // keeps between starts (compiled shaders): the home stays the one this
    // program's driver gave every child, the empty windows' too.
    const QByteArray home = qgetenv("HOME");
    TestSupport::initTestEnvironment();
    const QString ownHome = qEnvironmentVariable("HOME");
    qputenv("HOME", home);
    std::shared_ptr<SecureStore> store = TestSupport::LargeFixture::savedLogin();
    const int keyringDelayMs = qEnvironmentVariableIntValue("BENCH_STARTUP_KEYRING_DELAY_MS");
    if (keyringDelayMs > 0)
        store = std::make_shared<SlowSecureStore>(store, std::chrono::milliseconds(keyringDelayMs));
    // Main.qml's types load while the start-up runs, as main does it, or
    // (to see what that overlap gains) only once it has ended.
    const bool typesAfter = qEnvironmentVariableIsSet("BENCH_STARTUP_TYPES_AFTER");
    EnvConfig::loadFromText(QStringLiteral("POCKETBASE_URL=") + qEnvironmentVariable("POCKETBASE_URL"));

    QElapsedTimer clock;
    clock.start();
    // As main does it, step by step.
    Clock::pinSystemZone();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fenvaro"));
    QApplication::setOrganizationName(QStringLiteral("Fenvaro"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::unique_ptr<TestSupport::AppRun> run;
    std::unique_ptr<WholeListWatch> wholeList;
    auto startUp = [&] {
        run = std::make_unique<TestSupport::AppRun>(store, dbPath, prefsPath);
        wholeList =
            std::make_unique<WholeListWatch>(run->app.get(), clock, TestSupport::LargeFixture::transactionCount);
        QApplication::setFont(QFont(Fonts::textFamily()));
    };
    std::unique_ptr<TestSupport::AppWindow> main;
    if (typesAfter) {
        startUp();
        main = std::make_unique<TestSupport::AppWindow>(QSize(1280, 800));
    } else {
        main = std::make_unique<TestSupport::AppWindow>(QSize(1280, 800), startUp);
    }
    QQuickWindow *window = main->window();
    if (!window)
        return 2;

    const QString balanceText = CurrencyFormat::full(balance);
    auto shown = [&](const char *name) {
        QQuickItem *i = main->find(name);
        return i && i->isVisible();
    };
    auto dashboardWithFigures = [&] {
        QQuickItem *amount = main->find("balanceAmount");
        return amount && amount->isVisible() && amount->property("text").toString() == balanceText &&
               shown("budgetSummary") && shown("goalRow");
    };
    const double startupMs = msToFrameWith(window, clock, dashboardWithFigures, {}, 60000, true);
    printMeasure("startup_ms", startupMs);
    std::printf("rss_kb %ld\n", residentKb());
    printThreadCpu();
    if (startupMs < 0)
        return 3;
    // The first frame needs only the first look at the list; the whole list
    // comes with it or after it.
    QDeadlineTimer listRead(60000);
    while (wholeList->ms() < 0 && !listRead.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    printMeasure("list_ms", wholeList->ms());
    if (wholeList->ms() < 0)
        return 3;
    // The xcb rounds (and a profile of the start-up alone) end the process
    // once the list is whole, leaving the rest of the run undone.
    if (qEnvironmentVariableIsSet("BENCH_STARTUP_FIRST_FRAME_ONLY")) {
        std::fflush(stdout);
        QDir(ownHome).removeRecursively();
        std::_Exit(0);
    }
    // The rounds at rest end the process once they are measured.
    if (qEnvironmentVariableIsSet("BENCH_STARTUP_REST")) {
        const int code = restChild(*main, *run, *wholeList);
        std::fflush(stdout);
        QDir(ownHome).removeRecursively();
        std::_Exit(code);
    }

    QObject *layout = main->findObject("mainLayoutController");
    if (!layout)
        return 4;
    QElapsedTimer step;
    auto goToTab = [&](int tab, const char *page) {
        step.start();
        return msToFrameWith(
            window, step, [&] { return shown(page); },
            [&] { QMetaObject::invokeMethod(layout, "goToTab", Q_ARG(int, tab)); });
    };
    const char *const pages[] = {"main_tab_dashboard", "main_tab_summary", "main_tab_history", "main_tab_profile"};
    goToTab(2, pages[2]);
    QObject *history = main->findObject("historyController");
    QQuickItem *list = main->find("historyList");
    if (!history || !list)
        return 5;
    // The history shows every row of the whole list.
    QDeadlineTimer historyRead(60000);
    while (history->property("count").toInt() < TestSupport::LargeFixture::transactionCount &&
           !historyRead.hasExpired())
        QTest::qWait(10);

    // Whether the card of `row` is laid out inside the view.
    auto rowInView = [&](int row) {
        const auto *content = list->property("contentItem").value<QQuickItem *>();
        const qreal top = list->property("contentY").toReal();
        for (QQuickItem *card : content->childItems()) {
            if (card->property("index").toInt() == row && card->objectName().startsWith("transactionItemCard_"))
                return card->y() >= top - 1 && card->y() + card->height() <= top + list->height() + 1;
        }
        return false;
    };
    const int lastRow = history->property("count").toInt() - 1;
    // Memory at rest: the start-up's synchronisation has given up, the list
    // has not changed for restMs (longer than the application waits before
    // it hands the space of replaced lists back, once the window has not
    // drawn for a moment), and the script heap is collected. Printed
    // as the program holds it ("<name>_kb"), then once this benchmark has
    // handed every free page of the allocator back to the system
    // ("<name>_trimmed_kb": what a trim at that moment would give back).
    auto printResting = [&](const char *name) {
        main->engine()->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::printf("%s_kb %ld\n", name, residentKb());
        malloc_trim(0);
        std::printf("%s_trimmed_kb %ld\n", name, residentKb());
    };
    run->settle();
    QDeadlineTimer quiet(30000);
    while (wholeList->msSinceChange() < restMs && !quiet.hasExpired())
        QTest::qWait(50);
    printResting("rss_rest");
    // To see what is held at rest (under a heap profiler, as memory never
    // freed): the process ends here.
    if (qEnvironmentVariableIsSet("BENCH_STARTUP_END_AT_REST")) {
        std::fflush(stdout);
        QDir(ownHome).removeRecursively();
        std::_Exit(0);
    }
    auto scrollTo = [&](bool end) {
        step.start();
        return msToFrameWith(
            window, step, [&] { return rowInView(end ? lastRow : 0); },
            [&] { QMetaObject::invokeMethod(list, end ? "positionViewAtEnd" : "positionViewAtBeginning"); });
    };
    // One scroll to the end of all 100,000 rows, to its drawn frame.
    const double scrollMs = scrollTo(true);
    scrollTo(false);
    for (int r = 0; r < tabRounds; ++r) {
        for (int tab = 0; tab < 4; ++tab)
            goToTab(tab, pages[tab]);
        goToTab(2, pages[2]);
        scrollTo(true);
        scrollTo(false);
    }
    goToTab(0, pages[0]);
    printResting("rss_after");

    // One keystroke in the search field over every row, to its drawn frame.
    goToTab(2, pages[2]);
    QQuickItem *search = main->find("historySearchField");
    if (!search)
        return 6;
    search->forceActiveFocus();
    const int before = history->property("count").toInt();
    step.start();
    const double keyMs = msToFrameWith(
        window, step, [&] { return history->property("count").toInt() != before; },
        [&] { QTest::keyClick(window, 'o'); });
    printMeasure("scroll_ms", scrollMs);
    printMeasure("keystroke_ms", keyMs);
    std::printf("rows %d of %d after the keystroke\n", history->property("count").toInt(), before);
    std::fflush(stdout);
    main.reset();
    run.reset();
    return scrollMs < 0 || keyMs < 0 ? 7 : 0;
}

// --- the driver -----------------------------------------------------------

struct ChildResult
{
    bool ok = false;
    QHash<QString, double> values;
    QHash<QString, QString> texts; // the same lines, as words
};

ChildResult runChild(const QStringList &args, const QProcessEnvironment &env)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), args);
    ChildResult result;
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished();
        std::fprintf(stderr, "child %s did not finish\n", qPrintable(args.value(0)));
        return result;
    }
    const QByteArray out = child.readAllStandardOutput();
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2) {
            result.values.insert(QString::fromLatin1(parts.at(0)), parts.at(1).toDouble());
            result.texts.insert(QString::fromLatin1(parts.at(0)), QString::fromLatin1(parts.at(1)));
        }
    }
    result.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!result.ok)
        std::fprintf(stderr, "child %s failed (%d):\n%s\n%s\n", qPrintable(args.value(0)), child.exitCode(),
                     out.constData(), child.readAllStandardError().right(4000).constData());
    return result;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v.at(v.size() / 2);
}

// The spread of timings: the lowest and the highest.
QString spread(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? QString() : QStringLiteral("%1..%2").arg(v.first(), 0, 'f', 1).arg(v.last(), 0, 'f', 1);
}

// A child timed by this program: from its start to its "first_frame" line,
// in milliseconds ("frame_ms", absent when it never came), and to its
// "list_complete" line ("whole_list_ms", where it writes one), with the rest
// of what it printed (the processor time of its threads at the first
// frame). The child ends by itself, at its first frame or once its list is
// whole.
ChildResult timeChildToFrame(const QStringList &args, const QProcessEnvironment &env)
{
    QProcess child;
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    QByteArray out;
    double ms = -1;
    QDeadlineTimer deadline(60000);
    while (ms < 0 && !deadline.hasExpired() && child.waitForReadyRead(int(deadline.remainingTime()))) {
        out += child.readAllStandardOutput();
        if (out.contains("first_frame\n"))
            ms = clock.nsecsElapsed() / 1e6;
    }
    ChildResult result;
    if (ms < 0) {
        std::fprintf(stderr, "child %s drew no first frame:\n%s\n%s\n", qPrintable(args.value(0)), out.constData(),
                     child.readAllStandardError().right(4000).constData());
        child.kill();
        child.waitForFinished();
        return result;
    }
    double listMs = -1;
    while (listMs < 0 && !deadline.hasExpired() && child.waitForReadyRead(int(deadline.remainingTime()))) {
        out += child.readAllStandardOutput();
        if (out.contains("list_complete\n"))
            listMs = clock.nsecsElapsed() / 1e6;
    }
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
    }
    out += child.readAllStandardOutput();
    if (listMs >= 0)
        result.values.insert(QStringLiteral("whole_list_ms"), listMs);
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            result.values.insert(QString::fromLatin1(parts.at(0)), parts.at(1).toDouble());
    }
    result.values.insert(QStringLiteral("frame_ms"), ms);
    result.ok = true;
    return result;
}

// The medians of the processor time of a kind of child's threads, busiest first.
QString cpuSummary(const QList<ChildResult> &runs)
{
    QHash<QString, QList<double>> byThread;
    QList<double> totals;
    for (const ChildResult &run : runs) {
        double total = 0;
        for (auto it = run.values.begin(); it != run.values.end(); ++it) {
            if (!it.key().startsWith(QStringLiteral("cpu_")))
                continue;
            byThread[it.key().mid(4)] << it.value();
            total += it.value();
        }
        totals << total;
    }
    QList<QPair<double, QString>> parts;
    for (auto it = byThread.begin(); it != byThread.end(); ++it) {
        if (median(it.value()) >= 5)
            parts.append({median(it.value()), it.key()});
    }
    std::sort(parts.begin(), parts.end(), std::greater<>());
    QStringList text;
    for (const auto &[ms, name] : parts)
        text << QStringLiteral("%1 %2").arg(name).arg(ms, 0, 'f', 0);
    return QStringLiteral("%1 ms in all (%2)").arg(median(totals), 0, 'f', 0).arg(text.join(QStringLiteral(", ")));
}

// A private X server for the xcb rounds, gone with this object.
class PrivateXServer
{
public:
    PrivateXServer()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            m_error = QStringLiteral("Xvfb is not installed");
            return;
        }
        // The server writes its display number to standard output once it accepts clients.
        m_server.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                 QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                 QStringLiteral("tcp")});
        QByteArray out;
        QDeadlineTimer deadline(10000);
        while (!out.contains('\n') && !deadline.hasExpired() &&
               m_server.waitForReadyRead(int(deadline.remainingTime())))
            out += m_server.readAllStandardOutput();
        if (!out.contains('\n')) {
            m_error = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
            return;
        }
        m_display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
    }
    ~PrivateXServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished();
            }
        }
    }
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    QString display() const { return m_display; }
    QString error() const { return m_error; }

private:
    QProcess m_server;
    QString m_display;
    QString m_error;
};

// Whole processes on a real X server: for each scene-graph backend, an
// empty Qt Quick window and the application over a fresh copy of the
// fixture take turns; each is timed from its start to its first frame (the
// dashboard with its figures). Prints "xcb ratio <application/empty>" per
// backend; false when a child failed.
bool xcbRounds(const QTemporaryDir &dir, const QString &fixturePath, qint64 balance, QProcessEnvironment env)
{
    PrivateXServer server;
    if (server.display().isEmpty()) {
        std::printf("xcb rounds skipped: %s\n", qPrintable(server.error()));
        std::fflush(stdout);
        return true;
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), server.display());
    env.insert(QStringLiteral("BENCH_STARTUP_FIRST_FRAME_ONLY"), QStringLiteral("1"));
    struct Backend
    {
        const char *name;
        // The variable that asks for it: the application would choose
        // software by itself where OpenGL is a software rasteriser.
        const char *variable;
        const char *value;
        QList<double> emptyMs, appMs, listMs;
        QList<ChildResult> emptyRuns, appRuns;
    };
    Backend backends[] = {{"opengl", "QSG_RHI_BACKEND", "opengl", {}, {}, {}, {}, {}},
                          {"software", "QT_QUICK_BACKEND", "software", {}, {}, {}, {}, {}}};
    const QString db = dir.filePath(QStringLiteral("xcb.db"));
    const QString prefs = dir.filePath(QStringLiteral("xcb.ini"));
    for (int r = -1; r < rounds; ++r) {
        for (Backend &b : backends) {
            QProcessEnvironment childEnv = env;
            childEnv.remove(QStringLiteral("QT_QUICK_BACKEND"));
            childEnv.remove(QStringLiteral("QSG_RHI_BACKEND"));
            childEnv.insert(QString::fromLatin1(b.variable), QString::fromLatin1(b.value));
            for (const QString &f : {db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm"), prefs})
                QFile::remove(f);
            QFile::copy(fixturePath, db);
            const ChildResult empty = timeChildToFrame({QStringLiteral("--empty")}, childEnv);
            const ChildResult app =
                timeChildToFrame({QStringLiteral("--app"), db, prefs, QString::number(balance)}, childEnv);
            if (!empty.ok || !app.ok)
                return false;
            if (r < 0)
                continue;
            b.emptyMs << empty.values.value(QStringLiteral("frame_ms"));
            b.appMs << app.values.value(QStringLiteral("frame_ms"));
            b.listMs << app.values.value(QStringLiteral("whole_list_ms"), -1);
            b.emptyRuns << empty;
            b.appRuns << app;
        }
    }
    for (const Backend &b : backends) {
        std::printf("xcb %s, median of %d process starts to the first frame: empty window %.1f ms (%s), dashboard "
                    "with its figures %.1f ms (%s)\n",
                    b.name, rounds, median(b.emptyMs), qPrintable(spread(b.emptyMs)), median(b.appMs),
                    qPrintable(spread(b.appMs)));
        std::printf("xcb %s, median of %d process starts to the whole transaction list (the history complete): "
                    "%.1f ms (%s)\n",
                    b.name, rounds, median(b.listMs), qPrintable(spread(b.listMs)));
        std::printf("xcb %s, processor time to the first frame: empty window %s; application %s\n", b.name,
                    qPrintable(cpuSummary(b.emptyRuns)), qPrintable(cpuSummary(b.appRuns)));
        std::printf("xcb ratio %.2f (%s)\n", median(b.appMs) / median(b.emptyMs), b.name);
    }
    std::fflush(stdout);
    return true;
}

// One child at rest per platform and scene graph (the application's own
// choice, then each forced): prints what it drew, used and held in each
// state. False when a child failed.
bool restRounds(const QTemporaryDir &dir, const QString &fixturePath, qint64 balance, QProcessEnvironment env)
{
    env.insert(QStringLiteral("BENCH_STARTUP_REST"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.remove(QStringLiteral("QSG_RHI_BACKEND"));
    std::unique_ptr<PrivateXServer> server;
    struct Config
    {
        const char *platform;
        const char *asked; // what the environment asks for, or "default"
        const char *variable;
        const char *value;
    };
    const Config configs[] = {
        {"offscreen", "default", nullptr, nullptr},
        {"xcb", "default", nullptr, nullptr},
        {"xcb", "software", "QT_QUICK_BACKEND", "software"},
        {"xcb", "opengl", "QSG_RHI_BACKEND", "opengl"},
    };
    const char *const states[] = {
        "dashboard", "dashboard_inactive", "dashboard_hidden", "dashboard_minimised", "summary", "history", "profile"};
    std::printf("(offscreen, Qt Quick has no OpenGL here and draws in software whatever is asked)\n");
    // BENCH_STARTUP_REST_ONLY=<platform>-<asked>[,...] keeps those alone.
    const QStringList only =
        qEnvironmentVariable("BENCH_STARTUP_REST_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const Config &c : configs) {
        if (!only.isEmpty() &&
            !only.contains(QStringLiteral("%1-%2").arg(QLatin1String(c.platform), QLatin1String(c.asked))))
            continue;
        QProcessEnvironment childEnv = env;
        childEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        if (QByteArray(c.platform) == "xcb") {
            if (!server)
                server = std::make_unique<PrivateXServer>();
            if (server->display().isEmpty()) {
                std::printf("rest under xcb skipped: %s\n", qPrintable(server->error()));
                continue;
            }
            childEnv.insert(QStringLiteral("DISPLAY"), server->display());
        }
        if (c.variable)
            childEnv.insert(QString::fromLatin1(c.variable), QString::fromLatin1(c.value));
        const QString db = dir.filePath(QStringLiteral("rest.db"));
        const QString prefs = dir.filePath(QStringLiteral("rest.ini"));
        for (const QString &f : {db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm"), prefs})
            QFile::remove(f);
        QFile::copy(fixturePath, db);
        const ChildResult r = runChild({QStringLiteral("--app"), db, prefs, QString::number(balance)}, childEnv);
        if (!r.ok)
            return false;
        const double windowS = (qEnvironmentVariableIntValue("BENCH_STARTUP_REST_MS") > 0
                                    ? qEnvironmentVariableIntValue("BENCH_STARTUP_REST_MS")
                                    : 10000) /
                               1e3;
        std::printf("at rest, %s, scene graph asked %s, drawn with %s, %.0f s a state:\n", c.platform, c.asked,
                    qPrintable(r.texts.value(QStringLiteral("scene_graph"))), windowS);
        for (const char *state : states) {
            const QString key = QStringLiteral("rest_%1_").arg(QString::fromLatin1(state));
            const double cpu = r.values.value(key + QStringLiteral("cpu_ms"));
            QString line = QStringLiteral("  %1: %2 frames, processor %3 ms (%4 % of one core)")
                               .arg(QString::fromLatin1(state), -20)
                               .arg(r.values.value(key + QStringLiteral("frames")))
                               .arg(cpu, 0, 'f', 0)
                               .arg(cpu / (windowS * 10), 0, 'f', 2);
            if (r.values.contains(key + QStringLiteral("kb")))
                line +=
                    QStringLiteral(", resident held %1 MB (%2 MB before the script heap's collection), trimmed %3 MB")
                        .arg(r.values.value(key + QStringLiteral("kb")) / 1024, 0, 'f', 1)
                        .arg(r.values.value(key + QStringLiteral("before_collection_kb")) / 1024, 0, 'f', 1)
                        .arg(r.values.value(key + QStringLiteral("trimmed_kb")) / 1024, 0, 'f', 1);
            const QString threads = r.texts.value(key + QStringLiteral("threads"));
            if (!threads.isEmpty())
                line += QStringLiteral(" [threads, ms: %1]").arg(threads);
            std::printf("%s\n", qPrintable(line));
        }
        std::printf("  (window not active reached: %s; minimised reached: %s)\n",
                    r.values.value(QStringLiteral("rest_inactive_reached")) > 0 ? "yes" : "no",
                    r.values.value(QStringLiteral("rest_minimised_reached")) > 0 ? "yes" : "no");
        std::printf("  the program's hand-backs at rest on the dashboard: %.0f; the interface thread's worst "
                    "allocation during them %.3f ms, of those that slept %.3f ms; the longest trim %.2f ms\n",
                    r.values.value(QStringLiteral("handback_count")),
                    r.values.value(QStringLiteral("handback_worst_alloc_ms")),
                    r.values.value(QStringLiteral("handback_worst_slept_ms")),
                    r.values.value(QStringLiteral("handback_trim_ms")));
        std::fflush(stdout);
    }
    return true;
}

// Offscreen starts against a login store that answers after 100 ms, as the
// Secret Service over D-Bus does: Main.qml's types loading while the
// start-up waits for the store (as main does it) take turns with the types
// loaded only after the start-up, each to the first frame. Prints the
// medians and what the overlap gains; false when a child failed.
bool keyringRounds(const QTemporaryDir &dir, const QString &fixturePath, qint64 balance, QProcessEnvironment env)
{
    constexpr int delayMs = 100;
    env.insert(QStringLiteral("BENCH_STARTUP_FIRST_FRAME_ONLY"), QStringLiteral("1"));
    env.insert(QStringLiteral("BENCH_STARTUP_KEYRING_DELAY_MS"), QString::number(delayMs));
    const QString db = dir.filePath(QStringLiteral("keyring.db"));
    const QString prefs = dir.filePath(QStringLiteral("keyring.ini"));
    QList<double> duringMs, afterMs;
    for (int r = -1; r < rounds; ++r) {
        for (const bool after : {false, true}) {
            QProcessEnvironment childEnv = env;
            if (after)
                childEnv.insert(QStringLiteral("BENCH_STARTUP_TYPES_AFTER"), QStringLiteral("1"));
            for (const QString &f : {db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm"), prefs})
                QFile::remove(f);
            QFile::copy(fixturePath, db);
            const ChildResult app = runChild({QStringLiteral("--app"), db, prefs, QString::number(balance)}, childEnv);
            if (!app.ok)
                return false;
            if (r >= 0)
                (after ? afterMs : duringMs) << app.values.value(QStringLiteral("startup_ms"));
        }
    }
    std::printf("keyring answering after %d ms, offscreen, median of %d starts to the first frame: Main.qml's types "
                "loading during the start-up %.1f ms (%s), loaded after it %.1f ms (%s)\n",
                delayMs, rounds, median(duringMs), qPrintable(spread(duringMs)), median(afterMs),
                qPrintable(spread(afterMs)));
    std::printf("keyring_overlap_gain_ms %.1f\n", median(afterMs) - median(duringMs));
    std::fflush(stdout);
    return true;
}

// With "--xcb-only" the offscreen rounds are left out (and so is the last
// line's ratio); "--keyring-only" runs the slow keyring's rounds alone,
// "--rest-only" the rounds at rest alone.
int drive(int argc, char **argv)
{
    const bool xcbOnly = argc > 1 && QByteArray(argv[1]) == "--xcb-only";
    const bool keyringOnly = argc > 1 && QByteArray(argv[1]) == "--keyring-only";
    const bool restOnly = argc > 1 && QByteArray(argv[1]) == "--rest-only";
    Clock::pinSystemZone();
    TestSupport::initTestEnvironment();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString fixturePath = dir.filePath(QStringLiteral("fixture.db"));
    QElapsedTimer timer;
    timer.start();
    const TestSupport::LargeFixture::Facts facts =
        TestSupport::LargeFixture::build(fixturePath, QDateTime::currentDateTime().addSecs(-3600));
    std::printf("fixture: %d transactions, %d categories, %d budgets, %d goals, built in %lld ms\n", facts.transactions,
                TestSupport::LargeFixture::categoryCount, TestSupport::LargeFixture::budgetCount,
                TestSupport::LargeFixture::goalCount, qint64(timer.elapsed()));

    // A port nothing listens on: every request is refused at once.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("POCKETBASE_URL"), QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    std::printf("backend address http://127.0.0.1:%u (closed)\n", unsigned(closedPort));

    if (!keyringOnly && !restOnly && !xcbRounds(dir, fixturePath, facts.balance(), env))
        return 1;
    if (!keyringOnly && !xcbOnly && !restRounds(dir, fixturePath, facts.balance(), env))
        return 1;
    if (restOnly)
        return 0;
    if (xcbOnly)
        return 0;
    if (!keyringRounds(dir, fixturePath, facts.balance(), env))
        return 1;
    if (keyringOnly)
        return 0;

    QList<double> emptyMs, controlsMs, appMs, listMs, emptyRss, appRss, appRssRest, appRssRestTrimmed, appRssAfter,
        appRssAfterTrimmed, bareRssRest, bareRssAfter, scrollMs, keyMs;
    QProcessEnvironment bareEnv = env;
    bareEnv.insert(QStringLiteral("BENCH_STARTUP_NO_HANDBACK"), QStringLiteral("1"));
    // One start of each first, unmeasured: the program's files reach the page cache.
    for (int r = -1; r < rounds; ++r) {
        const ChildResult empty = runChild({QStringLiteral("--empty")}, env);
        const ChildResult controls = runChild({QStringLiteral("--controls")}, env);
        const QString db = dir.filePath(QStringLiteral("run.db"));
        const QString prefs = dir.filePath(QStringLiteral("run.ini"));
        // Each application run starts from the fixture as it was built.
        auto startApp = [&](const QProcessEnvironment &appEnv) {
            for (const QString &f : {db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm"), prefs})
                QFile::remove(f);
            QFile::copy(fixturePath, db);
            return runChild({QStringLiteral("--app"), db, prefs, QString::number(facts.balance())}, appEnv);
        };
        const ChildResult full = startApp(env);
        const ChildResult bare = startApp(bareEnv);
        if (!empty.ok || !controls.ok || !full.ok || !bare.ok)
            return 1;
        if (r < 0)
            continue;
        emptyMs << empty.values.value(QStringLiteral("startup_ms"));
        controlsMs << controls.values.value(QStringLiteral("startup_ms"));
        emptyRss << empty.values.value(QStringLiteral("rss_kb"));
        appMs << full.values.value(QStringLiteral("startup_ms"));
        appRss << full.values.value(QStringLiteral("rss_kb"));
        listMs << full.values.value(QStringLiteral("list_ms"));
        appRssRest << full.values.value(QStringLiteral("rss_rest_kb"));
        appRssRestTrimmed << full.values.value(QStringLiteral("rss_rest_trimmed_kb"));
        appRssAfter << full.values.value(QStringLiteral("rss_after_kb"));
        appRssAfterTrimmed << full.values.value(QStringLiteral("rss_after_trimmed_kb"));
        bareRssRest << bare.values.value(QStringLiteral("rss_rest_kb"));
        bareRssAfter << bare.values.value(QStringLiteral("rss_after_kb"));
        scrollMs << full.values.value(QStringLiteral("scroll_ms"));
        keyMs << full.values.value(QStringLiteral("keystroke_ms"));
    }

    const double empty = median(emptyMs);
    const double startup = median(appMs);
    std::printf("offscreen, median of %d starts: empty window %.1f ms (%s), dashboard with its figures %.1f ms (%s)\n",
                rounds, empty, qPrintable(spread(emptyMs)), startup, qPrintable(spread(appMs)));
    std::printf("(an empty window of Qt Quick Controls, nothing in it: %.1f ms, %.2f times the empty window)\n",
                median(controlsMs), median(controlsMs) / empty);
    std::printf("resident after start-up: application %.1f MB, empty window %.1f MB\n", median(appRss) / 1024,
                median(emptyRss) / 1024);
    std::printf("offscreen, whole transaction list (the history complete) %.1f ms (%s) after the start\n",
                median(listMs), qPrintable(spread(listMs)));
    std::printf("resident at rest once the start-up's synchronisation gave up, as the program holds it: %.1f MB "
                "(aim 120 MB)\n",
                median(appRssRest) / 1024);
    std::printf("resident at rest once the start-up's synchronisation gave up, trimmed by this benchmark: %.1f MB\n",
                median(appRssRestTrimmed) / 1024);
    std::printf("resident at rest once the start-up's synchronisation gave up, without the program's hand-back: %.1f "
                "MB\n",
                median(bareRssRest) / 1024);
    std::printf("resident at rest after scrolling the history to its end and back and %d rounds of every tab, as the "
                "program holds it: %.1f MB (%+.1f MB)\n",
                tabRounds, median(appRssAfter) / 1024, (median(appRssAfter) - median(appRssRest)) / 1024);
    std::printf("resident at rest after scrolling the history to its end and back and %d rounds of every tab, "
                "trimmed by this benchmark: %.1f MB\n",
                tabRounds, median(appRssAfterTrimmed) / 1024);
    std::printf("resident at rest after scrolling the history to its end and back and %d rounds of every tab, "
                "without the program's hand-back: %.1f MB\n",
                tabRounds, median(bareRssAfter) / 1024);
    std::printf("history scroll to its end %.2f ms, filter keystroke %.2f ms (aim 16 ms each)\n", median(scrollMs),
                median(keyMs));
    std::printf("ratio %.2f\n", startup / empty);
    std::fflush(stdout);
    return 0;
}

} // namespace

// Writes the fixture alone (to profile one start by hand): prints the
// arguments of "--app".
int writeFixture(int argc, char **argv)
{
    Clock::pinSystemZone();
    QCoreApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const TestSupport::LargeFixture::Facts facts =
        TestSupport::LargeFixture::build(path, QDateTime::currentDateTime().addSecs(-3600));
    std::printf("--app %s <preferences file> %lld\n", qPrintable(path), facts.balance());
    return 0;
}

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--fixture" && argc > 2)
        return writeFixture(argc, argv);
    if (mode == "--empty" || mode == "--controls")
        return runEmpty(argc, argv, mode == "--controls");
    if (mode == "--app" && argc > 4)
        return runApp(argc, argv);
    return drive(argc, argv);
}
