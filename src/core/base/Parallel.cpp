#include "core/base/Parallel.h"

namespace {
std::atomic<unsigned> workerLimit{0};
}

void setWorkerLimit(unsigned limit)
{
    workerLimit = limit;
}

unsigned workerCount()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned limit = workerLimit;
    return limit == 0 ? cores : std::min(limit, cores);
}
