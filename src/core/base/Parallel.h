#pragma once
// Work spread over all cores. Each index is handled by exactly one call, so results written
// per index, and sums taken afterwards in index order, are the same on any number of threads.

#include "core/base/LoadControl.h"
#include "core/base/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

// Caps the threads of parallel work; 0, the default, uses every core. Results do not change
// with it, only the time they take.
void setWorkerLimit(unsigned limit);

// The number of threads parallel work uses, at least one.
unsigned workerCount();

// Calls work(first, last) over [0, count) in chunks of at most `grain` indices, taken by the
// threads as they come free; returns when all are done. The first exception of a chunk stops
// the handing out of chunks and is rethrown here once the running ones have finished.
template<class Work>
void parallelChunks(std::size_t count, std::size_t grain, Work &&work)
{
    grain = std::max<std::size_t>(grain, 1);
    const std::size_t chunks = (count + grain - 1) / grain;
    parallelFor(chunks, static_cast<int>(workerCount()), [&](std::size_t chunk) {
        const std::size_t first = chunk * grain;
        work(first, std::min(first + grain, count));
    });
}

// The same for a long computation run under a control: every chunk first checks the cancel
// flag (and throws LoadCancelled), and the calling thread reports the chunks done of all
// between its own.
template<class Work>
void parallelChunks(std::size_t count, std::size_t grain, const LoadControl &control, Work &&work)
{
    grain = std::max<std::size_t>(grain, 1);
    const std::size_t chunks = (count + grain - 1) / grain;
    std::atomic<std::size_t> done{0};
    const auto total = static_cast<std::int64_t>(chunks);
    parallelFor(
        chunks, control.threads > 0 ? control.threads : static_cast<int>(workerCount()),
        [&](std::size_t chunk) {
            control.throwIfCancelled();
            const std::size_t first = chunk * grain;
            work(first, std::min(first + grain, count));
            done.fetch_add(1, std::memory_order_relaxed);
        },
        [&] { control.report(static_cast<std::int64_t>(done.load(std::memory_order_relaxed)), total); });
    control.report(total, total);
}
