#pragma once
// What the recurrence measures share to sweep the pairs of a delay embedding: distances a block
// of cells at a time along a diagonal or a row (loops over contiguous values, which the compiler
// turns into vector code), and the spreading of chunks of diagonals or rows over the cores with
// one state per thread, progress and Cancel.

#include "core/analysis/Rqa.h"
#include "core/base/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace rqa::pairs {

// Cells whose distances are computed at once.
inline constexpr std::size_t Block = 1024;
// Diagonals and rows a chunk of work holds.
inline constexpr std::size_t DiagonalGrain = 16;
inline constexpr std::size_t RowGrain = 8;

// The embedded points y_i = (x_i, x_(i+tau), ...), i < N.
struct Space
{
    const double *x;
    std::size_t N, tau, m;
    Norm norm;

    Space(const double *values, std::size_t points, const Settings &settings)
        : x(values), N(points), tau(std::max<std::size_t>(settings.tau, 1)),
          m(std::max<std::size_t>(settings.dimension, 1)), norm(settings.norm)
    {
    }

    // out[t] = ||y_(a+t) - y_(b+t)||, t < n <= Block.
    void diagonal(std::size_t a, std::size_t b, std::size_t n, double *out) const;
    // out[t] = ||y_(a+t) - y_j||, t < n <= Block.
    void row(std::size_t a, std::size_t j, std::size_t n, double *out) const;

    double distance(std::size_t i, std::size_t j) const
    {
        double d = 0.0;
        for (std::size_t c = 0; c < m; ++c) {
            const double gap = x[i + c * tau] - x[j + c * tau];
            d = norm == Norm::Maximum ? std::max(d, std::fabs(gap)) : d + gap * gap;
        }
        return norm == Norm::Maximum ? d : std::sqrt(d);
    }
};

inline std::size_t chunksOf(std::size_t count, std::size_t grain) { return (count + grain - 1) / grain; }

// Cells of the diagonals window + chunk * grain .. of N points.
inline std::int64_t diagonalChunkCost(std::size_t N, std::size_t window, std::size_t chunk)
{
    const std::size_t first = window + chunk * DiagonalGrain;
    const std::size_t last = std::min(N, first + DiagonalGrain);
    std::int64_t cells = 0;
    for (std::size_t k = first; k < last; ++k)
        cells += static_cast<std::int64_t>(N - k);
    return cells;
}

inline std::int64_t rowChunkCost(std::size_t N, std::size_t chunk)
{
    const std::size_t first = chunk * RowGrain;
    return static_cast<std::int64_t>((std::min(N, first + RowGrain) - first) * N);
}

// Runs work(chunk, state, buffer) for every chunk on all cores, the chunks taken as threads come
// free, each thread with its own copy of `prototype` and a buffer of Block distances; returns
// the states in thread order. The caller merges them with sums that do not depend on which
// thread did which chunk. Progress counts cost(chunk) per chunk done; a set cancel flag throws
// LoadCancelled. The control's thread count, when set, caps the threads.
template <class State, class Cost, class Work>
std::vector<State> perThread(std::size_t chunks, const State &prototype, const LoadControl &control, Cost cost, Work work)
{
    std::int64_t total = 0;
    for (std::size_t c = 0; c < chunks; ++c)
        total += cost(c);
    const std::size_t allowed = control.threads > 0 ? std::min<std::size_t>(std::size_t(control.threads), workerCount()) : workerCount();
    const std::size_t threads = std::max<std::size_t>(1, std::min<std::size_t>(allowed, chunks));
    std::vector<State> states(threads, prototype);
    std::atomic<std::size_t> next{0};
    std::atomic<std::int64_t> done{0};
    std::mutex reporting;
    parallelFor(threads, static_cast<int>(threads), [&](std::size_t t) {
        std::vector<double> buffer(Block);
        for (;;) {
            control.throwIfCancelled();
            const std::size_t chunk = next.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= chunks)
                return;
            work(chunk, states[t], buffer);
            const std::int64_t now = done.fetch_add(cost(chunk), std::memory_order_relaxed) + cost(chunk);
            if (control.progress && reporting.try_lock()) {
                control.report(now, total);
                reporting.unlock();
            }
        }
    });
    return states;
}

// Bit t of words[t / 64] is set when d[t] <= epsilon, t < n <= Block.
void packWithin(const double *d, std::size_t n, double epsilon, std::uint64_t *words);

// The level of a distance among at most 64 ascending thresholds: how many of them it exceeds,
// so that it recurs at threshold k exactly when its level is <= k.
class Levels
{
public:
    explicit Levels(const std::vector<double> &thresholds);
    void operator()(const double *d, std::size_t n, std::uint8_t *out) const;

private:
    double padded_[128];
    std::size_t count_;
    double step_ = 0.0; // thresholds (k + 1) step, when they are evenly spaced so
};

// The wanted-th smallest distance (1-based) of the pairs (i, j), j - i >= window.
double selectDistance(const Space &space, std::size_t window, std::uint64_t wanted, const LoadControl &control);

} // namespace rqa::pairs
