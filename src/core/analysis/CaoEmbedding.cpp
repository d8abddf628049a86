#include "core/analysis/CaoEmbedding.h"

#include "core/analysis/DelayEmbedding.h"
#include "core/analysis/NeighbourTree.h"
#include "core/base/Parallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace delay {

namespace {

constexpr double Undefined = std::numeric_limits<double>::quiet_NaN();

// E(d) and E*(d): each vector's terms computed on all cores, then averaged in index order.
// `neighbours` holds those of the dimension below on entry (or None), of this one on return:
// the neighbour of a vector in d - 1 is often its neighbour in d, a tight bound from the start.
void meansAt(const double *x, const NeighbourTree &tree, std::size_t tau, std::vector<std::size_t> &neighbours,
             double &E, double &Estar)
{
    E = Estar = Undefined;
    const std::size_t count = tree.size();
    const std::size_t d = tree.dimension();
    if (count < 2)
        return;
    std::vector<double> ratio(count, Undefined), future(count, Undefined);
    parallelChunks(count, 256, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            double distance = 0.0;
            const std::size_t j = tree.nearest(i, distance, 0, neighbours[i]);
            neighbours[i] = j;
            if (j == NeighbourTree::None)
                continue;
            const double next = std::fabs(x[i + d * tau] - x[j + d * tau]);
            ratio[i] = std::max(distance, next) / distance;
            future[i] = next;
        }
    });
    long double ratioSum = 0.0L, futureSum = 0.0L;
    std::size_t terms = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (std::isnan(ratio[i]))
            continue;
        ratioSum += ratio[i];
        futureSum += future[i];
        ++terms;
    }
    if (terms == 0)
        return;
    E = static_cast<double>(ratioSum / static_cast<long double>(terms));
    Estar = static_cast<double>(futureSum / static_cast<long double>(terms));
}

double quotient(double numerator, double denominator)
{
    if (std::isnan(numerator) || std::isnan(denominator) || !(denominator > 0))
        return Undefined;
    return numerator / denominator;
}

} // namespace

CaoEstimates caoEstimates(const TArray &samples, std::size_t n, std::size_t tau)
{
    CaoEstimates result;
    result.E.assign(CaoLargestDimension + 2, Undefined);
    result.Estar.assign(CaoLargestDimension + 2, Undefined);
    result.E1.assign(CaoLargestDimension + 1, Undefined);
    result.E2.assign(CaoLargestDimension + 1, Undefined);
    const std::size_t m = std::min({n, samples.size(), SampleLimit});
    result.samplesUsed = m;
    if (m == 0 || tau == 0)
        return result;
    const auto [low, high] = std::minmax_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(m));
    if (!(*low < *high)) {
        result.constant = true;
        return result;
    }
    // The trees of every dimension are built side by side; each one's queries then use all cores.
    std::vector<std::optional<NeighbourTree>> trees(CaoLargestDimension + 2);
    parallelFor(CaoLargestDimension + 1, static_cast<int>(workerCount()), [&](std::size_t slot) {
        const std::size_t d = slot + 1;
        trees[d].emplace(samples.data(), vectorCount(m, tau, d + 1), tau, d);
    });
    std::vector<std::size_t> neighbours(m, NeighbourTree::None);
    for (int d = 1; d <= CaoLargestDimension + 1; ++d)
        meansAt(samples.data(), *trees[d], tau, neighbours, result.E[d], result.Estar[d]);
    int largest = 0;
    for (int d = 1; d <= CaoLargestDimension; ++d) {
        result.E1[d] = quotient(result.E[d + 1], result.E[d]);
        result.E2[d] = quotient(result.Estar[d + 1], result.Estar[d]);
        if (std::isnan(result.E1[d]))
            continue;
        if (result.suggested == 0 && result.E1[d] >= 0.9)
            result.suggested = d;
        if (largest == 0 || result.E1[d] > result.E1[largest])
            largest = d;
    }
    if (result.suggested == 0)
        result.suggested = largest;
    return result;
}

} // namespace delay
