#include <QtTest>

#include "core/large_blocks.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <atomic>

namespace {
// What the stand-in hand-back saw: where it ran, how many ran, how many at
// once. It holds until the test lets it end (or a while, should it run on
// the test's own thread, which then could not let it end).
std::atomic<QThread *> trimThread{nullptr};
std::atomic<int> trims{0};
std::atomic<int> running{0};
std::atomic<int> mostAtOnce{0};
QSemaphore started;
QSemaphore release;

void heldTrim()
{
    const int now = ++running;
    int most = mostAtOnce.load();
    while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {}
    trimThread = QThread::currentThread();
    started.release();
    release.tryAcquire(1, 3000);
    ++trims;
    --running;
}

bool waitForTrims(int count)
{
    return QTest::qWaitFor([count] { return trims.load() >= count && running.load() == 0; }, 5000);
}
} // namespace

class TestLargeBlocks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        trimThread = nullptr;
        trims = 0;
        running = 0;
        mostAtOnce = 0;
        started.acquire(started.available());
        release.acquire(release.available());
        LargeBlocks::Detail::setTrim(heldTrim);
    }
    void cleanup()
    {
        release.release(100);
        QThreadPool::globalInstance()->waitForDone();
        LargeBlocks::Detail::setTrim(nullptr);
    }

    // The hand-back at rest runs on a worker, so the interface thread goes
    // on while it holds.
    void giveBackAtRestTrimsOffTheCallingThread()
    {
        LargeBlocks::giveBackAtRest();
        QVERIFY(QTest::qWaitFor([] { return started.available() > 0; }, LargeBlocks::restDelayMs + 3000));
        QVERIFY(trimThread.load() != nullptr);
        QVERIFY(trimThread.load() != QThread::currentThread());
        QCOMPARE(trims.load(), 0); // still held, and this thread is not waiting for it
        release.release();
        QVERIFY(waitForTrims(1));
    }

    // While a window draws at its display's rate, the hand-back at rest waits
    // for a pause in its frames: a trim then would make the drawing thread's
    // next allocation wait for it. The sparse frames of an animation paced
    // to 25 a second leave the trim the time between them: it goes ahead.
    void giveBackAtRestWaitsForAPauseInTheFrames_data()
    {
        QTest::addColumn<int>("frameGapMs");
        QTest::addColumn<bool>("waits");
        QTest::addRow("display rate") << 5 << true;
        QTest::addRow("paced animation") << 40 << false;
    }
    void giveBackAtRestWaitsForAPauseInTheFrames()
    {
        QFETCH(int, frameGapMs);
        QFETCH(bool, waits);
        LargeBlocks::giveBackAtRest();
        QElapsedTimer drawing;
        drawing.start();
        while (drawing.elapsed() < LargeBlocks::restDelayMs + LargeBlocks::quietFramesMs + 500) {
            LargeBlocks::noteFrame();
            QTest::qWait(frameGapMs);
        }
        QCOMPARE(started.available() == 0, waits);
        QVERIFY(QTest::qWaitFor([] { return started.available() > 0; }, LargeBlocks::quietFramesMs + 3000));
        release.release();
        QVERIFY(waitForTrims(1));
    }

    // A stretch of drawing frees what it drew with: once it has ended, that
    // goes back without a list having changed.
    void aStretchOfDrawingIsFollowedByAHandBack()
    {
        QElapsedTimer drawing;
        drawing.start();
        while (drawing.elapsed() < 300) {
            LargeBlocks::noteFrame();
            QTest::qWait(5);
        }
        QVERIFY(QTest::qWaitFor([] { return started.available() > 0; },
                                LargeBlocks::restDelayMs + LargeBlocks::quietFramesMs + 3000));
        release.release();
        QVERIFY(waitForTrims(1));
    }

    // Hand-backs asked for while one runs follow it once, never beside it.
    void requestsDuringATrimMakeOneMore_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addRow("one more") << 1;
        QTest::addRow("several more") << 4;
    }
    void requestsDuringATrimMakeOneMore()
    {
        QFETCH(int, asked);
        LargeBlocks::giveBackNow();
        QVERIFY(started.tryAcquire(1, 5000));
        for (int i = 0; i < asked; ++i)
            LargeBlocks::giveBackNow();
        release.release();
        QVERIFY(started.tryAcquire(1, 5000));
        release.release();
        QVERIFY(waitForTrims(2));
        QTest::qWait(100);
        QCOMPARE(trims.load(), 2);
        QCOMPARE(mostAtOnce.load(), 1);
        // Once idle, a request starts a new one.
        LargeBlocks::giveBackNow();
        QVERIFY(started.tryAcquire(1, 5000));
        release.release();
        QVERIFY(waitForTrims(3));
    }

    // glibc's trim leaves a thread arena's free top alone: the allocator's
    // own hand-back asks each list thread to hand its top back itself, on
    // that thread, until the thread is removed.
    void theAllocatorsHandBackReachesEachListThread()
    {
        QThread thread;
        thread.start();
        QObject onThread;
        onThread.moveToThread(&thread);
        const auto stop = qScopeGuard([&] {
            thread.quit();
            thread.wait();
        });
        std::atomic<int> ran{0};
        std::atomic<QThread *> ranOn{nullptr};
        const int id = LargeBlocks::addListThread([&](std::function<void()> f) {
            QMetaObject::invokeMethod(&onThread, [&, f] {
                f();
                ranOn = QThread::currentThread();
                ++ran;
            });
        });
        LargeBlocks::Detail::trimAllocator();
        QVERIFY(QTest::qWaitFor([&] { return ran.load() == 1; }, 3000));
        QCOMPARE(ranOn.load(), &thread);

        LargeBlocks::removeListThread(id);
        LargeBlocks::Detail::trimAllocator();
        QMetaObject::invokeMethod(
            &onThread, [] {}, Qt::BlockingQueuedConnection);
        QCOMPARE(ran.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLargeBlocks)
#include "test_large_blocks.moc"
