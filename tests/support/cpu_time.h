#pragma once

#include <algorithm>
#include <ctime>
#include <limits>

/// CPU time this thread has used, in milliseconds: what a step costs the thread, however busy the
/// machine is.
inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

/// The least CPU time of this thread that `step` took in `rounds` runs, or in fewer once a run took
/// no more than `enough`. A loaded machine inflates one run now and then (page reclaim in a fault,
/// a cache shared with a busy core); the cheapest run is what the step itself costs.
template <typename Step> double cheapestCpuMs(Step step, double enough = 0, int rounds = 3) {
    double cheapest = std::numeric_limits<double>::max();
    for (int round = 0; round < rounds && cheapest > enough; ++round) {
        const double start = threadCpuMs();
        step();
        cheapest = std::min(cheapest, threadCpuMs() - start);
    }
    return cheapest;
}
