/*
 * Caps the core count by one process-wide atomic limit.
 */
#include "core/base/Parallel.h"

#include <atomic>

namespace {
std::atomic<unsigned> workerLimit{0};
}

void setWorkerLimit(unsigned limit)
{
    workerLimit = limit;
}

unsigned workerCount()
{
    const auto cores = static_cast<unsigned>(defaultThreadCount());
    // Read once, so the test and the minimum see the same limit.
    const unsigned limit = workerLimit;
    return limit == 0 ? cores : std::min(limit, cores);
}
