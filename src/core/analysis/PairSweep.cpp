/*
 * Measures distances between delay vectors a block at a time and reduces them to bit masks,
 * threshold levels or one order statistic. Space fills a caller's buffer, along a diagonal or
 * against one fixed point, and packWithin and Levels read such buffers. selectDistance sweeps the
 * diagonals through perThread, measuring the distances anew on each pass instead of storing them.
 * Its per-thread results are merged by sums or by a selection on values, so the answer does not
 * depend on which thread took which chunk.
 */
#include "core/analysis/PairSweep.h"

#include <bit>
#include <cstring>

namespace rqa::pairs {

namespace {

// The bits of a distance, >= 0: ordered as the distances are.
inline std::uint64_t keyOf(double d)
{
    // Doubles that are not negative keep their order as unsigned integers because the exponent
    // sits above the mantissa: 1.0 gives 0x3FF0000000000000, 2.0 gives 0x4000000000000000. A set
    // sign bit would sort above them all.
    return std::bit_cast<std::uint64_t>(d);
}

// A selection with this few candidates left collects them and picks the wanted one directly.
constexpr std::uint64_t CollectLimit = std::uint64_t(1) << 22;

} // namespace

// The loops below are the whole cost of a sweep: built twice, for the processors with AVX2 and
// for the rest, the choice made once when the program starts.
// Clang clones a member function only when its declaration says so too, and otherwise leaves
// callers without a symbol: its builds (the fuzz targets) take the one default version.
#if defined(__clang__)
#define VESPRAL_HOT
#else
#define VESPRAL_HOT __attribute__((target_clones("avx2", "default")))
#endif

// Coordinates form the outer loop and cells the inner one, with out holding the running maximum or
// sum between coordinates. The input ranges of p and q may overlap since they are only read, but
// out must not overlap x.
VESPRAL_HOT void Space::diagonal(std::size_t a, std::size_t b, std::size_t n, double *__restrict out) const
{
    const double *__restrict p = x + a;
    const double *__restrict q = x + b;
    if (norm == Norm::Maximum) {
        for (std::size_t t = 0; t < n; ++t)
            out[t] = std::fabs(p[t] - q[t]);
        for (std::size_t c = 1; c < m; ++c) {
            const double *__restrict pc = p + c * tau;
            const double *__restrict qc = q + c * tau;
            for (std::size_t t = 0; t < n; ++t) {
                const double gap = std::fabs(pc[t] - qc[t]);
                out[t] = out[t] < gap ? gap : out[t];
            }
        }
        return;
    }
    for (std::size_t t = 0; t < n; ++t)
        out[t] = (p[t] - q[t]) * (p[t] - q[t]);
    for (std::size_t c = 1; c < m; ++c) {
        const double *__restrict pc = p + c * tau;
        const double *__restrict qc = q + c * tau;
        for (std::size_t t = 0; t < n; ++t)
            out[t] += (pc[t] - qc[t]) * (pc[t] - qc[t]);
    }
    // The root is taken once, after every coordinate has been added.
    for (std::size_t t = 0; t < n; ++t)
        out[t] = std::sqrt(out[t]);
}

// Works as diagonal() does, but y_j stays fixed, so each of its coordinates is a single constant
// throughout an inner loop.
VESPRAL_HOT void Space::row(std::size_t a, std::size_t j, std::size_t n, double *__restrict out) const
{
    const double *__restrict p = x + a;
    if (norm == Norm::Maximum) {
        const double q0 = x[j];
        for (std::size_t t = 0; t < n; ++t)
            out[t] = std::fabs(p[t] - q0);
        for (std::size_t c = 1; c < m; ++c) {
            const double *__restrict pc = p + c * tau;
            const double qc = x[j + c * tau];
            for (std::size_t t = 0; t < n; ++t) {
                const double gap = std::fabs(pc[t] - qc);
                out[t] = out[t] < gap ? gap : out[t];
            }
        }
        return;
    }
    const double q0 = x[j];
    for (std::size_t t = 0; t < n; ++t)
        out[t] = (p[t] - q0) * (p[t] - q0);
    for (std::size_t c = 1; c < m; ++c) {
        const double *__restrict pc = p + c * tau;
        const double qc = x[j + c * tau];
        for (std::size_t t = 0; t < n; ++t)
            out[t] += (pc[t] - qc) * (pc[t] - qc);
    }
    for (std::size_t t = 0; t < n; ++t)
        out[t] = std::sqrt(out[t]);
}

VESPRAL_HOT void packWithin(const double *__restrict d, std::size_t n, double epsilon, std::uint64_t *__restrict words)
{
    alignas(64) std::uint8_t flags[Block];
    for (std::size_t t = 0; t < n; ++t)
        flags[t] = d[t] <= epsilon;
    // Rounds n up to whole words: n = 100 gives 128, and flags 100 to 127 are cleared so that the
    // last word has no stray bits. Block is a multiple of 64, so the padding stays inside flags.
    const std::size_t padded = (n + 63) / 64 * 64;
    std::fill(flags + n, flags + padded, std::uint8_t(0));
    // Eight flags of 0 or 1 in a word become eight bits by one multiplication.
    for (std::size_t w = 0; w < padded / 64; ++w) {
        std::uint64_t word = 0;
        for (int b = 0; b < 8; ++b) {
            std::uint64_t eight;
            std::memcpy(&eight, flags + w * 64 + b * 8, 8);
            // With the first flag in the lowest byte, flag k sits at bit 8k and the multiplier's
            // bit 56 - 7k moves it to bit 56 + k; flag 3 goes from bit 24 to bit 59. No two
            // partial products share a bit, so no carry disturbs the top byte.
            word |= ((eight * 0x0102040810204080ull) >> 56) << (8 * b);
        }
        words[w] = word;
    }
}

Levels::Levels(const std::vector<double> &thresholds)
    : count_(std::min<std::size_t>(thresholds.size(), MaxSweepThresholds))
{
    // Infinity is below no distance, so the unused entries are never counted and a level cannot
    // pass count_.
    std::fill(std::begin(padded_), std::end(padded_), HUGE_VAL);
    std::copy_n(thresholds.begin(), count_, padded_);
    // The quick path is taken only when each threshold equals the sweepThresholds value exactly;
    // otherwise step_ stays 0, which selects the binary search.
    if (count_ > 0 && padded_[0] > 0) {
        const double step = padded_[count_ - 1] / static_cast<double>(count_);
        bool even = true;
        for (std::size_t k = 0; k < count_; ++k)
            even = even && padded_[k] == sweepThresholds(padded_[count_ - 1], count_)[k];
        if (even)
            step_ = step;
    }
}

VESPRAL_HOT void Levels::operator()(const double *__restrict d, std::size_t n, std::uint8_t *__restrict out) const
{
    if (step_ > 0) {
        // Evenly spaced: the quotient is within one of the level, which two comparisons settle.
        const double limit = static_cast<double>(count_);
        for (std::size_t t = 0; t < n; ++t) {
            // With thresholds 0.5, 1, 1.5, 2 and a distance of 1.2, ceil(2.4) - 1 gives level 2.
            // The clamp turns the -1 of a zero distance into 0 and holds large distances at
            // count_, where padded_ is infinite.
            const double guess = std::min(std::max(std::ceil(d[t] / step_) - 1.0, 0.0), limit);
            auto level = static_cast<std::size_t>(guess);
            // Division may round across a threshold, so the level steps down if the threshold
            // below is not exceeded, then up if its own is. Testing level > 0 first keeps the
            // index from wrapping.
            level -= level > 0 && !(padded_[level - 1] < d[t]);
            level += padded_[level] < d[t];
            out[t] = static_cast<std::uint8_t>(level);
        }
        return;
    }
    // Binary search without branches, halving the step from 64 to 1; the highest index read is
    // 126. For thresholds 1, 2, 4 and distance 3, step 2 is taken and step 1 refused, giving level
    // 2.
    for (std::size_t t = 0; t < n; ++t) {
        std::size_t position = 0;
        for (std::size_t step = 64; step >= 1; step /= 2)
            position += padded_[position + step - 1] < d[t] ? step : 0;
        out[t] = static_cast<std::uint8_t>(position);
    }
}

// Radix selection on the distances' bits, 16 at a time from the top: each pass counts the
// digits of the distances that share the digits chosen so far.
double selectDistance(const Space &space, std::size_t window, std::uint64_t wanted, const LoadControl &control)
{
    const std::size_t N = space.N;
    // The window must not exceed N, or this unsigned difference wraps. wanted must lie between 1
    // and the number of cells on diagonals window to N - 1.
    const std::size_t chunks = chunksOf(N - window, DiagonalGrain);
    const auto cost = [&](std::size_t chunk) { return diagonalChunkCost(N, window, chunk); };
    const auto forEachKey = [&](std::size_t chunk, std::vector<double> &buffer, auto use) {
        const std::size_t first = window + chunk * DiagonalGrain;
        const std::size_t last = std::min(N, first + DiagonalGrain);
        for (std::size_t k = first; k < last; ++k)
            for (std::size_t start = 0; start < N - k; start += Block) {
                const std::size_t n = std::min(Block, N - k - start);
                space.diagonal(start, start + k, n, buffer.data());
                for (std::size_t t = 0; t < n; ++t)
                    use(keyOf(buffer[t]));
            }
    };

    // At the start of each pass, prefix holds the digits already fixed and wanted is the rank
    // among the keys that share them.
    std::uint64_t prefix = 0;
    std::uint64_t remaining = 0; // candidates sharing the prefix
    int pass = 0;
    for (int shift = 48; shift >= 0; shift -= 16, ++pass) {
        // A fourth pass reuses stage index 2.
        const LoadControl stage = control.stage(std::min(pass, 2), 3);
        if (pass > 0 && remaining <= CollectLimit) {
            std::vector<std::vector<double>> collected = perThread(
                chunks, std::vector<double>(), stage, cost,
                [&](std::size_t chunk, std::vector<double> &into, std::vector<double> &buffer) {
                    forEachKey(chunk, buffer, [&](std::uint64_t key) {
                        if ((key >> (shift + 16)) == prefix)
                            into.push_back(std::bit_cast<double>(key));
                    });
                });
            std::vector<double> all;
            all.reserve(remaining);
            for (const auto &part : collected)
                all.insert(all.end(), part.begin(), part.end());
            // wanted has been reduced to a rank among the collected values, counted from 1, hence
            // the subtraction.
            const auto nth = all.begin() + static_cast<std::ptrdiff_t>(wanted - 1);
            std::nth_element(all.begin(), nth, all.end());
            return *nth;
        }
        // The first pass must skip the prefix test: shift + 16 would be 64, and shifting a 64-bit
        // value that far is undefined.
        const bool everything = pass == 0;
        std::vector<std::vector<std::uint64_t>> counts = perThread(
            chunks, std::vector<std::uint64_t>(65536, 0), stage, cost,
            [&](std::size_t chunk, std::vector<std::uint64_t> &count, std::vector<double> &buffer) {
                forEachKey(chunk, buffer, [&](std::uint64_t key) {
                    if (everything || (key >> (shift + 16)) == prefix)
                        ++count[(key >> shift) & 0xFFFF];
                });
            });
        std::uint64_t below = 0;
        for (std::size_t digit = 0; digit < 65536; ++digit) {
            std::uint64_t inDigit = 0;
            for (const auto &count : counts)
                inDigit += count[digit];
            if (below + inDigit >= wanted) {
                // If the digits hold 3, 5 and 4 keys and wanted is 6, the second digit is chosen:
                // wanted becomes 3, remaining 5, and the digit is appended to prefix.
                wanted -= below;
                remaining = inDigit;
                prefix = (prefix << 16) | digit;
                break;
            }
            below += inDigit;
        }
    }
    // Reached when too many candidates remained to collect even before the last pass; all 64 bits
    // are now fixed, so prefix is the distance itself.
    return std::bit_cast<double>(prefix);
}

} // namespace rqa::pairs
