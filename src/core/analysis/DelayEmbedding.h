#pragma once
// Delay embedding of one series: vectors y_i(d) = (x_i, x_(i+tau), ..., x_(i+(d-1)tau)), the
// delay tau in samples. What the delay estimates, Cao's method and the recurrence plot share.

#include "core/numlib/Numlib.h"

#include <cstddef>

namespace delay {

// The estimates of the dimension and the recurrence plot work on at most this many samples
// (embedded points for the plot), so that a column of millions stays quick.
constexpr std::size_t SampleLimit = 20000;

// The largest delay shown by the mutual information: min(200, n / 10).
std::size_t largestDelay(std::size_t n);

// A delay the embedding accepts for n samples: 1 .. n / 3.
bool delayFits(std::size_t n, std::size_t tau);

// The shortest column the estimates work on for a delay: 3 tau + 2 samples, enough for Cao's
// E1 of dimensions 1 and 2.
constexpr std::size_t shortestColumn(std::size_t tau) { return 3 * tau + 2; }

// Vectors of dimension d that n samples give at delay tau: n - (d-1) tau, or 0.
constexpr std::size_t vectorCount(std::size_t n, std::size_t tau, std::size_t d)
{
    const std::size_t span = (d - 1) * tau;
    return n > span ? n - span : 0;
}

// The maximum norm of y_i(d) - y_j(d) over the series x.
inline double maxNormDistance(const double *x, std::size_t i, std::size_t j, std::size_t tau, std::size_t d)
{
    double largest = 0.0;
    for (std::size_t k = 0; k < d; ++k) {
        const double gap = std::fabs(x[i + k * tau] - x[j + k * tau]);
        largest = gap > largest ? gap : largest;
    }
    return largest;
}

} // namespace delay
