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

// One dimension's terms: each vector's ratio and future distance, NaN where it has no neighbour.
struct Terms
{
    std::vector<double> ratio, future;
};

// Vectors per piece of work.
constexpr std::size_t Grain = 256;

// The terms of vectors first .. last - 1 in the tree's dimension d. The neighbour of i - 1, one
// step on, is a likely neighbour of i: a tight bound from the start.
void termsOf(const double *x, const NeighbourTree &tree, std::size_t tau, std::size_t first, std::size_t last,
             Terms &terms)
{
    const std::size_t d = tree.dimension();
    std::size_t hint = NeighbourTree::None;
    for (std::size_t i = first; i < last; ++i) {
        double distance = 0.0;
        const std::size_t j = tree.nearest(i, distance, 0, hint);
        hint = j == NeighbourTree::None ? j : j + 1;
        if (j == NeighbourTree::None)
            continue;
        const double next = std::fabs(x[i + d * tau] - x[j + d * tau]);
        terms.ratio[i] = std::max(distance, next) / distance;
        terms.future[i] = next;
    }
}

// E(d) and E*(d): the terms averaged in index order.
void means(const Terms &terms, double &E, double &Estar)
{
    E = Estar = Undefined;
    long double ratioSum = 0.0L, futureSum = 0.0L;
    std::size_t count = 0;
    for (std::size_t i = 0; i < terms.ratio.size(); ++i) {
        if (std::isnan(terms.ratio[i]))
            continue;
        ratioSum += terms.ratio[i];
        futureSum += terms.future[i];
        ++count;
    }
    if (count == 0)
        return;
    E = static_cast<double>(ratioSum / static_cast<long double>(count));
    Estar = static_cast<double>(futureSum / static_cast<long double>(count));
}

double quotient(double numerator, double denominator)
{
    // E* is 0 when all neighbours share the same next value; the quotient is then undefined rather
    // than infinite.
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
    // The trees of every dimension are built side by side, then the searches of all dimensions
    // are handed out together, so that no dimension waits for the slowest piece of the one before.
    constexpr std::size_t Dimensions = CaoLargestDimension + 1;
    std::vector<std::optional<NeighbourTree>> trees(Dimensions + 1);
    std::vector<Terms> terms(Dimensions + 1);
    parallelFor(Dimensions, static_cast<int>(workerCount()), [&](std::size_t slot) {
        const std::size_t d = slot + 1;
        const std::size_t count = vectorCount(m, tau, d + 1);
        trees[d].emplace(samples.data(), count, tau, d);
        terms[d].ratio.assign(count, Undefined);
        terms[d].future.assign(count, Undefined);
    });
    std::vector<std::pair<std::size_t, std::size_t>> pieces; // dimension, first vector
    for (std::size_t d = 1; d <= Dimensions; ++d)
        if (trees[d]->size() >= 2)
            for (std::size_t first = 0; first < trees[d]->size(); first += Grain)
                pieces.emplace_back(d, first);
    parallelFor(pieces.size(), static_cast<int>(workerCount()), [&](std::size_t piece) {
        const auto [d, first] = pieces[piece];
        termsOf(samples.data(), *trees[d], tau, first, std::min(first + Grain, trees[d]->size()), terms[d]);
    });
    for (std::size_t d = 1; d <= Dimensions; ++d)
        means(terms[d], result.E[d], result.Estar[d]);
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
