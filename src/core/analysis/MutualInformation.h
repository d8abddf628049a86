#pragma once
// The average mutual information of a series with its shifted self, and the delay chosen
// from it.
//
// I(tau) = sum over i, j of p_ij ln(p_ij / (p_i q_j)) over the pairs (x_t, x_(t+tau)),
// t = 0 .. n-1-tau, both coordinates binned into B equal-width bins over [min x, max x] of the
// whole series, B = clamp(round(sqrt(n / 5)), 8, 64); p_i and q_j are the marginals of the pairs.

#include "core/numlib/Numlib.h"

#include <cstddef>
#include <vector>

namespace delay {

// B for n samples.
int mutualInformationBins(std::size_t n);

struct MutualInformation
{
    std::vector<double> values; // I(tau) for tau = 0 .. largest; I(0) is the entropy of the bins
    std::size_t largest = 0;    // the largest delay, min(200, n / 10)
    int bins = 0;
    bool constant = false;      // every sample in one bin: I is 0 throughout
};

// I(tau) for tau = 0 .. largestDelay(n) over samples[0 .. n-1], on all cores; the result does
// not depend on their number.
MutualInformation averageMutualInformation(const TArray &samples, std::size_t n);

// How the delay was chosen.
enum class DelayRule {
    FirstMinimum,    // the first tau with I(tau-1) > I(tau) <= I(tau+1)
    Autocorrelation, // no such minimum: the first tau where the autocorrelation falls below 0
    Fallback,        // neither (or a constant or too short series): 1
};

struct DelayChoice
{
    std::size_t tau = 1;
    DelayRule rule = DelayRule::Fallback;
};

// The automatic delay for samples[0 .. n-1] from their mutual information.
DelayChoice chooseDelay(const TArray &samples, std::size_t n, const MutualInformation &information);

// The autocorrelation r(tau) for tau = 0 .. largest: sum (x_t - m)(x_(t+tau) - m) over
// sum (x_t - m)^2, m the mean; all 0 for a constant series.
std::vector<double> autocorrelations(const TArray &samples, std::size_t n, std::size_t largest);

} // namespace delay
