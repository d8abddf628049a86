#pragma once
// Runs independent pieces of work on several threads, the calling one among them.

#include <cstddef>
#include <functional>

// Calls work(i) for every i in [0, count) on up to threads threads (0: one per core). Between
// two of its own pieces the calling thread calls between() (progress, cancelling). The first
// exception thrown stops the handing out of pieces and is rethrown here once all threads ended.
void parallelFor(std::size_t count, int threads, const std::function<void(std::size_t)> &work,
                 const std::function<void()> &between = {});

// The threads parallelFor uses for a request of 0.
int defaultThreadCount();
