#pragma once
// Work spread over all cores. Each index is handled by exactly one call, so results written
// per index, and sums taken afterwards in index order, are the same on any number of threads.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Caps the threads of parallel work; 0, the default, uses every core. Results do not change
// with it, only the time they take.
void setWorkerLimit(unsigned limit);

// The number of threads parallel work uses, at least one.
unsigned workerCount();

// Calls work(first, last) over [0, count) in chunks of at most `grain` indices, taken by the
// threads as they come free; returns when all are done. An exception of one chunk is rethrown
// here once the others have finished.
template<class Work>
void parallelChunks(std::size_t count, std::size_t grain, Work &&work)
{
    grain = std::max<std::size_t>(grain, 1);
    const std::size_t chunks = (count + grain - 1) / grain;
    const std::size_t threads = std::min<std::size_t>(workerCount(), chunks);
    if (threads <= 1) {
        for (std::size_t first = 0; first < count; first += grain)
            work(first, std::min(first + grain, count));
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&] {
        for (std::size_t chunk = next++; chunk < chunks; chunk = next++) {
            try {
                const std::size_t first = chunk * grain;
                work(first, std::min(first + grain, count));
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread &thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}
