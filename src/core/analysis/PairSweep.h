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

    // out[t] = ||y_(a+t) - y_(b+t)||, t < n.
    void diagonal(std::size_t a, std::size_t b, std::size_t n, double *out) const
    {
        const double *p = x + a, *q = x + b;
        if (norm == Norm::Maximum) {
            for (std::size_t t = 0; t < n; ++t)
                out[t] = std::fabs(p[t] - q[t]);
            for (std::size_t c = 1; c < m; ++c) {
                const double *pc = p + c * tau, *qc = q + c * tau;
                for (std::size_t t = 0; t < n; ++t)
                    out[t] = std::max(out[t], std::fabs(pc[t] - qc[t]));
            }
            return;
        }
        for (std::size_t t = 0; t < n; ++t)
            out[t] = (p[t] - q[t]) * (p[t] - q[t]);
        for (std::size_t c = 1; c < m; ++c) {
            const double *pc = p + c * tau, *qc = q + c * tau;
            for (std::size_t t = 0; t < n; ++t)
                out[t] += (pc[t] - qc[t]) * (pc[t] - qc[t]);
        }
        for (std::size_t t = 0; t < n; ++t)
            out[t] = std::sqrt(out[t]);
    }

    // out[t] = ||y_(a+t) - y_j||, t < n.
    void row(std::size_t a, std::size_t j, std::size_t n, double *out) const
    {
        const double *p = x + a;
        if (norm == Norm::Maximum) {
            const double q0 = x[j];
            for (std::size_t t = 0; t < n; ++t)
                out[t] = std::fabs(p[t] - q0);
            for (std::size_t c = 1; c < m; ++c) {
                const double *pc = p + c * tau;
                const double qc = x[j + c * tau];
                for (std::size_t t = 0; t < n; ++t)
                    out[t] = std::max(out[t], std::fabs(pc[t] - qc));
            }
            return;
        }
        const double q0 = x[j];
        for (std::size_t t = 0; t < n; ++t)
            out[t] = (p[t] - q0) * (p[t] - q0);
        for (std::size_t c = 1; c < m; ++c) {
            const double *pc = p + c * tau;
            const double qc = x[j + c * tau];
            for (std::size_t t = 0; t < n; ++t)
                out[t] += (pc[t] - qc) * (pc[t] - qc);
        }
        for (std::size_t t = 0; t < n; ++t)
            out[t] = std::sqrt(out[t]);
    }

    double distance(std::size_t i, std::size_t j) const
    {
        double d = 0.0;
        diagonal(i, j, 1, &d);
        return d;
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
// LoadCancelled.
template <class State, class Cost, class Work>
std::vector<State> perThread(std::size_t chunks, const State &prototype, const LoadControl &control, Cost cost, Work work)
{
    std::int64_t total = 0;
    for (std::size_t c = 0; c < chunks; ++c)
        total += cost(c);
    const std::size_t threads = std::max<std::size_t>(1, std::min<std::size_t>(workerCount(), chunks));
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

// The level of a distance among at most 64 ascending thresholds: how many of them it exceeds,
// so that it recurs at threshold k exactly when its level is <= k.
class Levels
{
public:
    explicit Levels(const std::vector<double> &thresholds)
    {
        std::fill(std::begin(padded_), std::end(padded_), HUGE_VAL);
        std::copy_n(thresholds.begin(), std::min<std::size_t>(thresholds.size(), MaxSweepThresholds), padded_);
    }
    void operator()(const double *d, std::size_t n, std::uint8_t *out) const
    {
        for (std::size_t t = 0; t < n; ++t) {
            std::size_t position = 0;
            for (std::size_t step = 64; step >= 1; step /= 2)
                position += padded_[position + step - 1] < d[t] ? step : 0;
            out[t] = static_cast<std::uint8_t>(position);
        }
    }

private:
    double padded_[128];
};

// The wanted-th smallest distance (1-based) of the pairs (i, j), j - i >= window.
double selectDistance(const Space &space, std::size_t window, std::uint64_t wanted, const LoadControl &control);

} // namespace rqa::pairs
