/*
 * Spreads numbered pieces over the calling thread and its helpers, which draw indices from one
 * shared atomic counter until it runs out or a piece fails.
 */
#include "core/base/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int defaultThreadCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

void parallelFor(std::size_t count, int threads, const std::function<void(std::size_t)> &work,
                 const std::function<void()> &between)
{
    if (count == 0)
        return;
    // There are no more threads than pieces: 3 pieces with a request for 8 give used = 3, two
    // helpers and the caller. As count is above 0 here, used is at least 1 and used - 1 below
    // cannot wrap.
    const std::size_t used = std::min<std::size_t>(count, static_cast<std::size_t>(threads > 0 ? threads : defaultThreadCount()));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;

    const auto run = [&](bool caller) {
        for (;;) {
            if (failed.load(std::memory_order_relaxed))
                return;
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                return;
            try {
                work(i);
                if (caller && between)
                    between();
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
                return;
            }
        }
    };

    std::vector<std::thread> helpers;
    helpers.reserve(used - 1);
    for (std::size_t t = 1; t < used; ++t)
        helpers.emplace_back(run, false);
    run(true);
    for (std::thread &helper : helpers)
        helper.join();
    // The joins make the helpers' writes visible, so failure is read without the lock.
    if (failure)
        std::rethrow_exception(failure);
}
