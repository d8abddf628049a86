#pragma once
// Everything the delay portrait shows beside the curve, for one column: the mutual information
// and the delay (chosen from it, or the user's), Cao's estimates at that delay, and what keeps
// a column from them. Plain values; the window words the problems in its language.

#include "core/analysis/CaoEmbedding.h"
#include "core/analysis/MutualInformation.h"

#include <cstddef>

namespace delay {

enum class DelayProblem {
    None,
    NoValues,
    OneValue,
    Constant,       // every value the same: I = 0, no minimum, tau = 1
    DelayTooLarge,  // a delay of the user's beyond n / 3
    TooShort,       // fewer than 3 tau + 2 values
};

struct DelayEstimates
{
    MutualInformation information;
    DelayChoice choice;          // tau and, when chosen, how
    bool given = false;          // tau is the user's, not chosen
    CaoEstimates cao;            // empty unless problem is None
    DelayProblem problem = DelayProblem::None;
    bool sampled = false;        // Cao's estimate used the first 20,000 samples only
};

// requestedTau 0 chooses the delay from the mutual information.
DelayEstimates estimateDelay(const TArray &samples, std::size_t n, std::size_t requestedTau);

// The delay in entries of a smoothed series: 50 entries per sample for the spline.
constexpr std::size_t lagInEntries(std::size_t tau, std::size_t entriesPerSample) { return tau * entriesPerSample; }

} // namespace delay
