/*
 * Runs the estimates in order of dependence and returns at the first problem, with whatever was
 * filled before it left in the result.
 */
#include "core/analysis/DelayEstimates.h"

#include "core/analysis/DelayEmbedding.h"

#include <algorithm>

namespace delay {

DelayEstimates estimateDelay(const TArray &samples, std::size_t n, std::size_t requestedTau)
{
    n = std::min(n, samples.size());
    DelayEstimates estimates;
    if (n == 0) {
        estimates.problem = DelayProblem::NoValues;
        return estimates;
    }
    // Computed before the one-value check, so the result carries it in that case too.
    estimates.information = averageMutualInformation(samples, n);
    if (n == 1) {
        estimates.problem = DelayProblem::OneValue;
        return estimates;
    }
    if (estimates.information.constant) {
        estimates.problem = DelayProblem::Constant;
        return estimates;
    }
    estimates.given = requestedTau > 0;
    if (estimates.given) {
        // The rule says nothing here: given marks tau as the user's.
        estimates.choice = {requestedTau, DelayRule::Fallback};
        if (!delayFits(n, requestedTau)) {
            estimates.problem = DelayProblem::DelayTooLarge;
            return estimates;
        }
    } else {
        estimates.choice = chooseDelay(samples, n, estimates.information);
    }
    // A given tau of 10 passes delayFits at n = 30 (30 / 3) but needs 32 samples, so it stops
    // here.
    if (n < shortestColumn(estimates.choice.tau)) {
        estimates.problem = DelayProblem::TooShort;
        return estimates;
    }
    estimates.cao = caoEstimates(samples, n, estimates.choice.tau);
    estimates.sampled = n > estimates.cao.samplesUsed;
    return estimates;
}

} // namespace delay
