#pragma once
// Cao's (1997) estimate of the embedding dimension from averaged false neighbours.
//
// Vectors y_i(d) = (x_i, x_(i+tau), ..., x_(i+(d-1)tau)), i over those that exist in dimension
// d + 1; maximum norm; n(i, d) the nearest neighbour of y_i(d) other than i itself (ties: the
// smallest index; neighbours at distance 0 are passed over for the next distinct one).
// E(d) = mean of |y_i(d+1) - y_n(i,d)(d+1)| / |y_i(d) - y_n(i,d)(d)|, E1(d) = E(d+1) / E(d);
// E*(d) = mean of |x_(i+d tau) - x_(n(i,d)+d tau)|, E2(d) = E*(d+1) / E*(d).

#include "core/numlib/Numlib.h"

#include <cstddef>
#include <vector>

namespace delay {

constexpr int CaoLargestDimension = 10;

struct CaoEstimates
{
    // Indexed by d; NaN where too few vectors (or no distinct neighbour) leave them undefined.
    std::vector<double> E, Estar; // d = 1 .. 11; entry 0 unused
    std::vector<double> E1, E2;   // d = 1 .. 10; entry 0 unused
    int suggested = 0;            // the smallest d with E1(d) >= 0.9, else the d of the largest E1; 0 if none
    std::size_t samplesUsed = 0;  // the first min(n, 20,000) samples
    bool constant = false;        // no two samples differ: nothing is defined
};

// E, E*, E1 and E2 of samples[0 .. n-1] at the delay tau, on all cores; the result does not
// depend on their number.
CaoEstimates caoEstimates(const TArray &samples, std::size_t n, std::size_t tau);

} // namespace delay
