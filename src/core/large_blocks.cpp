#include "core/large_blocks.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cstdlib> // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace LargeBlocks {

void configure()
{
#if defined(__GLIBC__)
    // Setting either stops glibc from moving both.
    mallopt(M_MMAP_THRESHOLD, mapFromBytes);
    mallopt(M_TRIM_THRESHOLD, keepTopBytes);
#endif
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
        QObject::connect(timer, &QTimer::timeout, [] { malloc_trim(0); });
    }
    timer->start();
#endif
}

} // namespace LargeBlocks
