#include "core/large_blocks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdlib> // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace LargeBlocks {

namespace {
// The threads with lists of their own, and how to run a function on each.
struct ListThreads
{
    QMutex mutex;
    int nextId = 0;
    QHash<int, std::function<void(std::function<void()>)>> posts;
};

ListThreads &listThreads()
{
    static ListThreads t;
    return t;
}

// The hand-back runs on a worker: over a large heap it takes several
// milliseconds, a frame or more on the interface thread. One runs at a
// time; one asked for meanwhile runs once it has ended, for the space freed
// since it began.
struct Trimmer
{
    QMutex mutex;
    Detail::Trim trim = nullptr;
    bool running = false;
    bool again = false;
};

Trimmer &trimmer()
{
    static Trimmer t;
    return t;
}

// When the windows last drew frames in quick succession (QDeadlineTimer's
// clock, ms), or 0; the times of the last frames drawn, newest at `next - 1`.
struct Frames
{
    QMutex mutex;
    qint64 at[busyFrames] = {};
    int next = 0;
};

Frames &frames()
{
    static Frames f;
    return f;
}

std::atomic<qint64> lastBusyMs{0};

#if defined(__GLIBC__)
// glibc's own trim threshold, and the size from which a free looks at it.
constexpr int defaultTrimBytes = 128 * 1024;
constexpr size_t freeTrimsFromBytes = 64 * 1024;

// How long until no frames have come in quick succession for quietFramesMs;
// 0 when that is so.
int msUntilFramesQuiet()
{
    const qint64 last = lastBusyMs.load(std::memory_order_relaxed);
    if (last == 0)
        return 0;
    const qint64 quietAt = last + quietFramesMs;
    const qint64 now = QDeadlineTimer::current().deadline();
    return now >= quietAt ? 0 : int(quietAt - now);
}
#endif

void runTrims()
{
    Trimmer &t = trimmer();
    for (;;) {
        Detail::Trim trim = nullptr;
        {
            QMutexLocker lock(&t.mutex);
            trim = t.trim;
        }
        if (trim)
            trim();
        QMutexLocker lock(&t.mutex);
        if (!t.again) {
            t.running = false;
            return;
        }
        t.again = false;
    }
}
} // namespace

void configure()
{
#if defined(__GLIBC__)
    // Setting either stops glibc from moving both.
    mallopt(M_MMAP_THRESHOLD, mapFromBytes);
    mallopt(M_TRIM_THRESHOLD, keepTopBytes);
#endif
}

void giveBackNow()
{
    Trimmer &t = trimmer();
    {
        QMutexLocker lock(&t.mutex);
#if defined(__GLIBC__)
        if (!t.trim)
            t.trim = Detail::trimAllocator;
#endif
        if (!t.trim)
            return;
        if (t.running) {
            t.again = true;
            return;
        }
        t.running = true;
    }
    // The global pool is waited for when the application ends, so a trim
    // still running then finishes before the process exits.
    QThreadPool::globalInstance()->start(runTrims);
}

void giveBackAtRest()
{
#if defined(__GLIBC__)
    static QPointer<QTimer> timer;
    if (!timer) {
        if (!QCoreApplication::instance())
            return;
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(restDelayMs);
        // A window drawing at full rate (an animation, a scroll) would see
        // its next allocation wait for the trim: the hand-back waits for a
        // pause, or for frames sparse enough to leave it time between them.
        QObject::connect(timer, &QTimer::timeout, [] {
            const int wait = msUntilFramesQuiet();
            if (wait > 0)
                timer->start(wait);
            else
                giveBackNow();
        });
    }
    timer->start(restDelayMs);
#endif
}

void noteFrame()
{
    const qint64 now = QDeadlineTimer::current().deadline();
    Frames &f = frames();
    QMutexLocker lock(&f.mutex);
    f.at[f.next] = now;
    f.next = (f.next + 1) % busyFrames;
    // The oldest of the last busyFrames frames, this one included.
    const qint64 oldest = f.at[f.next];
    if (oldest == 0 || now - oldest >= qint64(busyFrames - 1) * busyFrameGapMs)
        return;
    const qint64 before = lastBusyMs.exchange(now, std::memory_order_relaxed);
    lock.unlock();
    // A new stretch of drawing (a scroll, a page opening) frees what it
    // drew with as it goes: that goes back too once it has ended.
    if (before == 0 || now - before >= quietFramesMs) {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { giveBackAtRest(); }, Qt::QueuedConnection);
    }
}

int addListThread(std::function<void(std::function<void()>)> post)
{
    ListThreads &t = listThreads();
    QMutexLocker lock(&t.mutex);
    const int id = ++t.nextId;
    t.posts.insert(id, std::move(post));
    return id;
}

void removeListThread(int id)
{
    ListThreads &t = listThreads();
    QMutexLocker lock(&t.mutex);
    t.posts.remove(id);
}

void giveBackThreadTop()
{
#if defined(__GLIBC__)
    if (QCoreApplication *app = QCoreApplication::instance(); app && QThread::currentThread() == app->thread())
        return;
    // A thread arena trims its top when a free of at least 64 KiB leaves the
    // top past the trim threshold: for one such free the threshold is
    // glibc's default. The block comes from this thread's arena. Meanwhile
    // another thread's large free may trim its own arena too, no more.
    static QMutex lowered;
    QMutexLocker lock(&lowered);
    mallopt(M_TRIM_THRESHOLD, defaultTrimBytes);
    void *volatile block = std::malloc(freeTrimsFromBytes);
    std::free(block);
    mallopt(M_TRIM_THRESHOLD, keepTopBytes);
#endif
}

namespace Detail {
void trimAllocator()
{
#if defined(__GLIBC__)
    malloc_trim(0);
    // malloc_trim hands back the free pages inside every arena, but the free
    // top of a thread's arena only goes back in free(), once it is past the
    // trim threshold: each such thread does that itself.
    ListThreads &t = listThreads();
    QMutexLocker lock(&t.mutex);
    for (const auto &post : std::as_const(t.posts))
        post(giveBackThreadTop);
#endif
}

void setTrim(Trim trim)
{
    Trimmer &t = trimmer();
    QMutexLocker lock(&t.mutex);
    t.trim = trim;
}
} // namespace Detail

} // namespace LargeBlocks
