/*
 * Bounds on the delay: below 10 samples largestDelay is 0, below 3 none fits.
 */
#include "core/analysis/DelayEmbedding.h"

#include <algorithm>

namespace delay {

std::size_t largestDelay(std::size_t n)
{
    return std::min<std::size_t>(200, n / 10);
}

bool delayFits(std::size_t n, std::size_t tau)
{
    return tau >= 1 && tau <= n / 3;
}

} // namespace delay
