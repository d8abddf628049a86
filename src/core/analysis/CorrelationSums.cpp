#include "core/analysis/CorrelationSums.h"

#include "core/analysis/DelayEmbedding.h"
#include "core/base/Parallel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>

namespace delay {

namespace {

// Reference vectors per chunk. The counts are integers: any order of adding them is exact.
constexpr std::size_t Grain = 64;

// How many of the radii (in descending order) lie above a distance, found in one look-up and one
// comparison: a table over the distance's exponent and leading mantissa bits holds the count at
// the bottom of each bucket, and a bucket, narrower than the radii's spacing, holds at most one
// radius.
class RadiusBins
{
public:
    explicit RadiusBins(const std::vector<double> &descending) : descending_(descending)
    {
        const double smallest = descending.back(), largest = descending.front();
        base_ = bucket(smallest / 2);
        const std::uint64_t top = bucket(largest) + 1;
        table_.resize(top - base_ + 1);
        guard_.push_back(std::numeric_limits<double>::infinity());
        guard_.insert(guard_.end(), descending.begin(), descending.end());
        for (std::uint64_t b = base_; b <= top; ++b) {
            const double low = std::bit_cast<double>(b << Shift);
            table_[b - base_] = static_cast<std::uint16_t>(exactly(low));
        }
    }

    // The number of radii above d, for 0 <= d < the largest; without branches, as the pairs'
    // distances follow no pattern.
    std::size_t above(double d) const
    {
        const std::uint64_t b = std::clamp(bucket(d), base_, base_ + table_.size() - 1);
        const std::size_t c = table_[b - base_];
        // guard_[c] is descending_[c - 1], and +infinity for c = 0.
        return c - (d >= guard_[c] ? 1 : 0);
    }

private:
    // 8 mantissa bits: buckets 0.4 % wide, far narrower than the radii's spacing.
    static constexpr int Shift = 52 - 8;
    static std::uint64_t bucket(double d) { return std::bit_cast<std::uint64_t>(d) >> Shift; }
    std::size_t exactly(double d) const
    {
        return static_cast<std::size_t>(
            std::upper_bound(descending_.begin(), descending_.end(), d, std::greater<double>()) - descending_.begin());
    }

    const std::vector<double> &descending_;
    std::uint64_t base_ = 0;
    std::vector<std::uint16_t> table_;
    std::vector<double> guard_;
};

// Counts the pairs (i, j), j in [first, last), into bins: a pair whose distance in dimension
// m + 1 lies below exactly c of the radii belongs in bin m * (R + 1) + c. Distances only grow with
// the dimension, so a pair's bin changes at a few dimensions only: `changes` gets +1 in the bin
// where a pair enters at a dimension and -1 in the one it leaves, and the bins are the sums of
// the changes over the dimensions up to theirs. A pair leaves off once it lies beyond the
// largest radius.
template <bool Euclidean>
void countFrom(const double *x, std::size_t i, std::size_t first, std::size_t last, std::size_t tau, std::size_t M,
               const std::vector<double> &descending, const RadiusBins &radii, std::int64_t *changes)
{
    const std::size_t R = descending.size();
    const double largest = descending[0];
    const double reach = Euclidean ? largest * largest : largest;
    const double *xi = x + i;
    constexpr std::size_t Block = 256;
    std::uint32_t near[Block];
    for (std::size_t start = first; start < last; start += Block) {
        const std::size_t end = std::min(start + Block, last);
        // Most pairs of a wide attractor lie beyond the largest radius already in dimension 1.
        std::size_t kept = 0;
        for (std::size_t j = start; j < end; ++j) {
            near[kept] = static_cast<std::uint32_t>(j - start);
            kept += std::fabs(xi[0] - x[j]) < largest ? 1 : 0;
        }
        for (std::size_t q = 0; q < kept; ++q) {
            const std::size_t j = start + near[q];
            const double gap = std::fabs(xi[0] - x[j]);
            std::size_t c = radii.above(gap);
            ++changes[c];
            double measure = Euclidean ? gap * gap : gap;
            for (std::size_t m = 1; m < M; ++m) {
                const double g = xi[m * tau] - x[j + m * tau];
                if constexpr (Euclidean) {
                    measure += g * g;
                } else {
                    if (!(std::fabs(g) > measure))
                        continue;
                    measure = std::fabs(g);
                }
                if (!(measure < reach) || (Euclidean && !(std::sqrt(measure) < largest))) {
                    --changes[m * (R + 1) + c];
                    break;
                }
                const std::size_t now = radii.above(Euclidean ? std::sqrt(measure) : measure);
                if (now < c) {
                    --changes[m * (R + 1) + c];
                    ++changes[m * (R + 1) + now];
                    c = now;
                }
            }
        }
    }
}

} // namespace

std::vector<double> correlationRadii(const CorrelationSettings &settings, double range)
{
    double smallest = settings.smallestRadius, largest = settings.largestRadius;
    if (!(largest > 0))
        largest = range / 4;
    if (!(smallest > 0))
        smallest = largest / 1000;
    const std::size_t count = settings.radiusCount;
    if (count < 2 || !(largest > smallest) || !std::isfinite(largest) || !(smallest > 0))
        return {};
    std::vector<double> radii(count);
    const double step = std::log(largest / smallest) / static_cast<double>(count - 1);
    for (std::size_t k = 0; k < count; ++k)
        radii[k] = smallest * std::exp(step * static_cast<double>(k));
    radii.back() = largest;
    return radii;
}

CorrelationSums correlationSums(const double *x, std::size_t n, const CorrelationSettings &settings,
                                const LoadControl &control)
{
    CorrelationSums sums;
    const std::size_t M = settings.largestDimension, tau = settings.tau, w = settings.window;
    if (M == 0 || tau == 0)
        return sums;
    const std::size_t count = vectorCount(n, tau, M);
    sums.vectors = count;
    double low = 0, high = 0;
    if (n > 0) {
        const auto [lo, hi] = std::minmax_element(x, x + n);
        low = *lo;
        high = *hi;
    }
    sums.radii = correlationRadii(settings, high - low);
    const std::size_t R = sums.radii.size();
    sums.pairs.assign(M, std::vector<std::uint64_t>(R, 0));
    sums.C.assign(M, std::vector<double>(R, 0.0));
    if (R == 0 || count <= w + 1)
        return sums;
    const auto spare = static_cast<std::uint64_t>(count - w - 1);
    sums.allPairs = spare * (spare + 1) / 2;

    const std::vector<double> descending(sums.radii.rbegin(), sums.radii.rend());
    const RadiusBins radii(descending);
    std::vector<std::int64_t> changes(M * (R + 1), 0);
    std::mutex changesLock;
    const bool euclidean = settings.norm == Norm::Euclidean;
    parallelChunks(count, Grain, control, [&](std::size_t first, std::size_t last) {
        std::vector<std::int64_t> own(M * (R + 1), 0);
        for (std::size_t i = first; i < last; ++i) {
            if (i + w + 1 >= count)
                break;
            if (euclidean)
                countFrom<true>(x, i, i + w + 1, count, tau, M, descending, radii, own.data());
            else
                countFrom<false>(x, i, i + w + 1, count, tau, M, descending, radii, own.data());
        }
        const std::lock_guard<std::mutex> lock(changesLock);
        for (std::size_t b = 0; b < own.size(); ++b)
            changes[b] += own[b];
    });
    std::vector<std::int64_t> bins(changes);
    for (std::size_t m = 1; m < M; ++m)
        for (std::size_t c = 0; c <= R; ++c)
            bins[m * (R + 1) + c] += bins[(m - 1) * (R + 1) + c];
    // Bin c holds pairs below the c largest radii: radius k (ascending) counts bins R - k .. R.
    for (std::size_t m = 0; m < M; ++m) {
        std::uint64_t below = 0;
        for (std::size_t k = 0; k < R; ++k) {
            below += static_cast<std::uint64_t>(bins[m * (R + 1) + (R - k)]);
            sums.pairs[m][k] = below;
            sums.C[m][k] = static_cast<double>(below) / static_cast<double>(sums.allPairs);
        }
    }
    return sums;
}

std::vector<double> midRadii(const CorrelationSums &sums)
{
    std::vector<double> mid;
    for (std::size_t k = 0; k + 1 < sums.radii.size(); ++k)
        mid.push_back(std::sqrt(sums.radii[k] * sums.radii[k + 1]));
    return mid;
}

std::vector<double> localSlopes(const CorrelationSums &sums, std::size_t m)
{
    std::vector<double> slopes;
    if (m == 0 || m > sums.C.size())
        return slopes;
    const std::vector<double> &C = sums.C[m - 1];
    for (std::size_t k = 0; k + 1 < sums.radii.size(); ++k) {
        if (C[k] > 0 && C[k + 1] > 0)
            slopes.push_back(std::log(C[k + 1] / C[k]) / std::log(sums.radii[k + 1] / sums.radii[k]));
        else
            slopes.push_back(std::numeric_limits<double>::quiet_NaN());
    }
    return slopes;
}

} // namespace delay
