#pragma once

// The interface thread's allocations timed one by one, to see how long a
// hand-back of free memory running on another thread makes them wait.

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>

#include <sys/resource.h>

namespace BenchAllocations {

// Allocations and frees of the interface thread's usual sizes, from small
// objects to pages of a list, a few dozen blocks alive at once. Under a busy
// machine the slowest malloc is often one the scheduler paused; one that
// slept (a voluntary switch: it waited for an arena's lock) is told apart.
struct AllocationRun
{
    double worstMs = 0;      // the slowest single malloc
    double worstSleptMs = 0; // the slowest malloc that slept, 0 when none did
    double trimMs = 0;       // how long the trim beside it ran
};

inline long voluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// One malloc and one free of the pattern, the malloc timed.
inline void allocateOnce(QList<void *> &live, int &next, AllocationRun &run)
{
    static constexpr size_t sizes[] = {24, 200, 1500, 4096, 20000, 100000, 300000};
    const long switches = voluntarySwitches();
    QElapsedTimer t;
    t.start();
    void *block = std::malloc(sizes[next % std::size(sizes)]);
    const double ms = t.nsecsElapsed() / 1e6;
    run.worstMs = std::max(run.worstMs, ms);
    if (voluntarySwitches() != switches)
        run.worstSleptMs = std::max(run.worstSleptMs, ms);
    static_cast<char *>(block)[0] = 1;
    const int slot = next % int(live.size());
    std::free(live[slot]);
    live[slot] = block;
    ++next;
}

inline AllocationRun allocateWhile(const std::function<bool()> &going)
{
    QList<void *> live(64, nullptr);
    int next = 0;
    AllocationRun run;
    while (going())
        allocateOnce(live, next, run);
    for (void *block : live)
        std::free(block);
    return run;
}

inline AllocationRun allocateFor(double ms)
{
    QElapsedTimer t;
    t.start();
    return allocateWhile([&] { return t.nsecsElapsed() < qint64(ms * 1e6); });
}

} // namespace BenchAllocations
