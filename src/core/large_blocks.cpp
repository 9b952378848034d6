#include "core/large_blocks.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <cstdlib> // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace LargeBlocks {

namespace {
#if defined(__GLIBC__)
void trimAll()
{
    malloc_trim(0);
}
#endif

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
            t.trim = trimAll;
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
        QObject::connect(timer, &QTimer::timeout, [] { giveBackNow(); });
    }
    timer->start();
#endif
}

namespace Detail {
void setTrim(Trim trim)
{
    Trimmer &t = trimmer();
    QMutexLocker lock(&t.mutex);
    t.trim = trim;
}
} // namespace Detail

} // namespace LargeBlocks
