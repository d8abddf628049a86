#include "core/analysis/CaoEmbedding.h"

#include "core/analysis/DelayEmbedding.h"
#include "core/base/Parallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace delay {

namespace {

constexpr double Undefined = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t NoNeighbour = std::numeric_limits<std::size_t>::max();

// Exact nearest neighbours in the maximum norm among the first `count` vectors of dimension
// d, by a search over the vectors sorted by their first coordinate: the maximum norm is at
// least the gap in that coordinate, so a scan stops on either side once the gap exceeds the
// best distance found.
class MaxNormNeighbours
{
public:
    MaxNormNeighbours(const double *x, std::size_t count, std::size_t tau, std::size_t d)
        : x_(x), tau_(tau), d_(d), order_(count), rank_(count)
    {
        std::iota(order_.begin(), order_.end(), std::size_t(0));
        std::sort(order_.begin(), order_.end(),
                  [x](std::size_t a, std::size_t b) { return x[a] < x[b] || (x[a] == x[b] && a < b); });
        for (std::size_t r = 0; r < count; ++r)
            rank_[order_[r]] = r;
    }

    // The nearest vector to i at a distance above 0, the smallest index among equals;
    // NoNeighbour when every other vector coincides with it.
    std::size_t nearest(std::size_t i, double &distance) const
    {
        Best best;
        const std::size_t r = rank_[i];
        for (std::size_t q = r + 1; q < order_.size(); ++q)
            if (!offer(i, order_[q], best))
                break;
        for (std::size_t q = r; q-- > 0;)
            if (!offer(i, order_[q], best))
                break;
        distance = best.distance;
        return best.index;
    }

private:
    struct Best
    {
        double distance = std::numeric_limits<double>::infinity();
        std::size_t index = NoNeighbour;
    };

    // Considers j; false once j's first coordinate is too far for any later candidate.
    bool offer(std::size_t i, std::size_t j, Best &best) const
    {
        const double gap = std::fabs(x_[j] - x_[i]);
        if (gap > best.distance)
            return false;
        double distance = gap;
        for (std::size_t k = 1; k < d_ && distance <= best.distance; ++k)
            distance = std::max(distance, std::fabs(x_[j + k * tau_] - x_[i + k * tau_]));
        if (distance > 0 && (distance < best.distance || (distance == best.distance && j < best.index))) {
            best.distance = distance;
            best.index = j;
        }
        return true;
    }

    const double *x_;
    std::size_t tau_, d_;
    std::vector<std::size_t> order_, rank_;
};

// E(d) and E*(d): each vector's terms computed on all cores, then averaged in index order.
void meansAt(const double *x, std::size_t m, std::size_t tau, std::size_t d, double &E, double &Estar)
{
    E = Estar = Undefined;
    const std::size_t count = vectorCount(m, tau, d + 1);
    if (count < 2)
        return;
    const MaxNormNeighbours neighbours(x, count, tau, d);
    std::vector<double> ratio(count, Undefined), future(count, Undefined);
    parallelChunks(count, 256, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            double distance = 0.0;
            const std::size_t j = neighbours.nearest(i, distance);
            if (j == NoNeighbour)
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
    for (int d = 1; d <= CaoLargestDimension + 1; ++d)
        meansAt(samples.data(), m, tau, static_cast<std::size_t>(d), result.E[d], result.Estar[d]);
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
