/*
 * Estimates how much a series tells about itself tau samples later, from histograms of binned
 * values, and picks a delay from that curve. averageMutualInformation bins the samples once and
 * then fills one value per delay in parallel. chooseDelay looks for the first local minimum in
 * that result and computes autocorrelations only when there is none. It takes the constant flag
 * and the largest delay from the result, so both calls need the same samples and n.
 */
#include "core/analysis/MutualInformation.h"

#include "core/analysis/DelayEmbedding.h"
#include "core/base/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace delay {

namespace {

// Bin of every sample: floor((x - min) B / (max - min)), the maximum in the last bin.
std::vector<std::uint8_t> binned(const TArray &x, std::size_t n, double low, double high, int bins)
{
    std::vector<std::uint8_t> result(n);
    // Needs high > low, which the caller has checked. With 8 bins over 0 to 10 the scale is 0.8:
    // the value 5 falls in bin 4, and 10 gives 8, which the clamp moves to bin 7.
    const long double scale = static_cast<long double>(bins) / (static_cast<long double>(high) - low);
    parallelChunks(n, 1 << 16, [&](std::size_t first, std::size_t last) {
        for (std::size_t t = first; t < last; ++t) {
            const auto bin = static_cast<long long>((static_cast<long double>(x[t]) - low) * scale);
            result[t] = static_cast<std::uint8_t>(std::clamp<long long>(bin, 0, bins - 1));
        }
    });
    return result;
}

// I at one delay from the bins; the sums run in a fixed order.
double informationAt(const std::vector<std::uint8_t> &bin, std::size_t tau, int bins)
{
    // tau must not exceed the number of samples, or this unsigned difference wraps around.
    const std::size_t pairs = bin.size() - tau;
    std::vector<std::uint32_t> joint(static_cast<std::size_t>(bins) * bins, 0);
    const std::uint8_t *from = bin.data();
    const std::uint8_t *to = bin.data() + tau;
    for (std::size_t t = 0; t < pairs; ++t)
        ++joint[static_cast<std::size_t>(from[t]) * bins + to[t]];
    std::vector<std::uint64_t> rows(bins, 0), columns(bins, 0);
    for (int i = 0; i < bins; ++i)
        for (int j = 0; j < bins; ++j) {
            rows[i] += joint[static_cast<std::size_t>(i) * bins + j];
            columns[j] += joint[static_cast<std::size_t>(i) * bins + j];
        }
    // p_ij ln(p_ij / (p_i q_j)) = (c_ij / N) ln(c_ij N / (r_i s_j)).
    const long double total = static_cast<long double>(pairs);
    long double sum = 0.0L;
    for (int i = 0; i < bins; ++i)
        for (int j = 0; j < bins; ++j) {
            const std::uint32_t count = joint[static_cast<std::size_t>(i) * bins + j];
            // An empty cell contributes nothing in the limit, but computing it would give 0 times
            // minus infinity, a NaN.
            if (count == 0)
                continue;
            const long double c = count;
            sum += c * std::log(c * total / (static_cast<long double>(rows[i]) * columns[j]));
        }
    // N is divided out once at the end. Four pairs split evenly between cells (0, 0) and (1, 1)
    // give 2 · 2 ln(2 · 4 / (2 · 2)) / 4 = ln 2.
    return static_cast<double>(sum / total);
}

} // namespace

int mutualInformationBins(std::size_t n)
{
    // 2000 samples give sqrt(400) = 20 bins; the limits take hold at 320 samples (8 bins) and
    // 20480 (64 bins).
    const double bins = std::round(std::sqrt(static_cast<double>(n) / 5.0));
    return static_cast<int>(std::clamp(bins, 8.0, 64.0));
}

MutualInformation averageMutualInformation(const TArray &samples, std::size_t n)
{
    n = std::min(n, samples.size());
    MutualInformation result;
    result.largest = largestDelay(n);
    result.bins = mutualInformationBins(n);
    result.values.assign(result.largest + 1, 0.0);
    if (n == 0)
        return result;
    const auto [low, high] = std::minmax_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(n));
    // Without this exit the bin scale would divide by zero. The values stay at the zeros assigned
    // above.
    if (!(*low < *high)) {
        result.constant = true;
        return result;
    }
    const std::vector<std::uint8_t> bin = binned(samples, n, *low, *high, result.bins);
    // One delay per task: each histogram is the same on any number of threads.
    parallelChunks(result.largest + 1, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t tau = first; tau < last; ++tau)
            result.values[tau] = informationAt(bin, tau, result.bins);
    });
    return result;
}

std::vector<double> autocorrelations(const TArray &samples, std::size_t n, std::size_t largest)
{
    n = std::min(n, samples.size());
    std::vector<double> r(largest + 1, 0.0);
    if (n == 0)
        return r;
    long double mean = 0.0L;
    for (std::size_t t = 0; t < n; ++t)
        mean += samples[t];
    mean /= static_cast<long double>(n);
    long double variance = 0.0L;
    for (std::size_t t = 0; t < n; ++t)
        variance += (samples[t] - mean) * (samples[t] - mean);
    if (!(variance > 0))
        return r;
    // One delay per task, each summed in order: the same on any number of threads.
    parallelChunks(largest + 1, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t tau = first; tau < last; ++tau) {
            long double covariance = 0.0L;
            // The sum has n - tau terms but is divided by the full variance sum, so r(0) is 1 and
            // long delays are damped. From tau = n on it is empty and r is 0.
            for (std::size_t t = 0; t + tau < n; ++t)
                covariance += (samples[t] - mean) * (samples[t + tau] - mean);
            r[tau] = static_cast<double>(covariance / variance);
        }
    });
    return r;
}

DelayChoice chooseDelay(const TArray &samples, std::size_t n, const MutualInformation &information)
{
    DelayChoice choice;
    if (information.constant)
        return choice;
    const std::vector<double> &I = information.values;
    // Both neighbours must exist, so neither end of the curve can be chosen. On a flat stretch the
    // first delay wins: 1.0, 0.6, 0.6, 0.8 gives tau = 1.
    for (std::size_t tau = 1; tau + 1 < I.size(); ++tau) {
        if (I[tau - 1] > I[tau] && I[tau] <= I[tau + 1]) {
            choice.tau = tau;
            choice.rule = DelayRule::FirstMinimum;
            return choice;
        }
    }
    const std::vector<double> correlation = autocorrelations(samples, n, information.largest);
    for (std::size_t tau = 1; tau < correlation.size(); ++tau) {
        if (correlation[tau] < 0) {
            choice.tau = tau;
            choice.rule = DelayRule::Autocorrelation;
            return choice;
        }
    }
    return choice;
}

} // namespace delay
