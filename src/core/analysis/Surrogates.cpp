/*
 * Makes shuffled copies of a series that keep its values and approach its Fourier amplitudes, then
 * ranks a statistic of the series among the same statistic of the copies. surrogateTest runs the
 * whole path: iaaft prepares the sorted values and amplitudes once, parallel calls of makeOne read
 * them and fill one result slot each, the statistics are then taken one series after another, and
 * rank turns them into a p-value. Each surrogate has its own random stream, derived from the seed
 * and its index, so the scheduling of threads cannot change a result.
 */
#include "core/analysis/Surrogates.h"

#include "core/analysis/RealFft.h"
#include "core/base/Parallel.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <complex>
#include <mutex>

namespace surrogate {

namespace {

using Complex = std::complex<double>;

// A stream of random numbers that is the same on every platform (the standard's distributions
// are not): SplitMix64 to seed, xoshiro256** to draw.
class Random
{
public:
    // splitMix advances the local seed through its reference, so the four words come from four
    // different counter values. Its mixing is one-to-one, so they cannot all be zero, a state that
    // next() would never leave.
    explicit Random(std::uint64_t seed)
    {
        for (std::uint64_t &word : state_)
            word = splitMix(seed);
    }
    std::uint64_t next()
    {
        const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = std::rotl(state_[3], 45);
        return result;
    }
    // Uniform in [0, bound), without bias (Lemire's multiply and reject).
    std::uint64_t below(std::uint64_t bound)
    {
        // The high half of the 128-bit product is the draw scaled to the bound: for bound 6, a
        // draw of 2^63 gives 3. Only a low half under the bound can need rejecting, so the
        // division below is mostly avoided.
        unsigned __int128 product = static_cast<unsigned __int128>(next()) * bound;
        auto low = static_cast<std::uint64_t>(product);
        if (low < bound) {
            // This is 2^64 mod bound in unsigned arithmetic. For bound 6 it is 4, so products
            // whose low half is 0 to 3 are drawn again, which leaves every result equally many
            // draws.
            const std::uint64_t threshold = (0 - bound) % bound;
            while (low < threshold) {
                product = static_cast<unsigned __int128>(next()) * bound;
                low = static_cast<std::uint64_t>(product);
            }
        }
        return static_cast<std::uint64_t>(product >> 64);
    }

private:
    static std::uint64_t splitMix(std::uint64_t &x)
    {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t state_[4];
};

// Keys ordered as the doubles are.
inline std::uint64_t orderedKey(double v)
{
    // Negative numbers have all bits inverted, so that larger magnitudes sort lower; the others
    // get the top bit set and land above them. -0.0 sorts just below 0.0 and is not a tie with it.
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return bits & 0x8000000000000000ull ? ~bits : bits | 0x8000000000000000ull;
}

// The positions of values in ascending order, ties by position: a stable radix sort of their
// keys, 11 bits a pass, passes where every key has the same digit skipped. Linear in n, several
// times quicker than a comparison sort at the sizes surrogates meet.
class RankOrder
{
public:
    // The returned reference is to a member that the next call overwrites. n must be at least 1,
    // since keys_[0] is read, and must fit the 32-bit positions.
    const std::vector<std::uint32_t> &of(const double *values, std::size_t n)
    {
        // Six digits of 11 bits span 66 bits, enough for the 64-bit key; the last digit holds only
        // its top 9 bits.
        constexpr int Bits = 11, Passes = 6;
        constexpr std::size_t Buckets = std::size_t(1) << Bits;
        keys_.resize(n);
        spareKeys_.resize(n);
        order_.resize(n);
        spareOrder_.resize(n);
        std::fill(&counts_[0][0], &counts_[0][0] + sizeof counts_ / sizeof counts_[0][0], 0u);
        // One sweep counts the digits of all passes. Reordering the keys later does not alter how
        // often a digit occurs, so the counts stay valid.
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t key = keys_[i] = orderedKey(values[i]);
            order_[i] = static_cast<std::uint32_t>(i);
            for (int p = 0; p < Passes; ++p)
                ++counts_[p][(key >> (p * Bits)) & (Buckets - 1)];
        }
        for (int p = 0; p < Passes; ++p) {
            std::uint32_t *count = counts_[p];
            const std::uint64_t digitOfFirst = (keys_[0] >> (p * Bits)) & (Buckets - 1);
            if (count[digitOfFirst] == n)
                continue;
            // Turns counts into start positions: 2, 0, 3 become 0, 2, 2.
            std::uint32_t start = 0;
            for (std::size_t b = 0; b < Buckets; ++b) {
                const std::uint32_t c = count[b];
                count[b] = start;
                start += c;
            }
            // Walking forwards keeps equal digits in their present order, which preserves the work
            // of the lower digits and the order of ties.
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint64_t key = keys_[i];
                const std::uint32_t to = count[(key >> (p * Bits)) & (Buckets - 1)]++;
                spareKeys_[to] = key;
                spareOrder_[to] = order_[i];
            }
            keys_.swap(spareKeys_);
            order_.swap(spareOrder_);
        }
        return order_;
    }

private:
    std::vector<std::uint64_t> keys_, spareKeys_;
    std::vector<std::uint32_t> order_, spareOrder_;
    std::uint32_t counts_[6][2048];
};

// Compares powers, not amplitudes, and leaves out bin 0, the sum of the series. Wanted powers 4
// and 1 against 3 and 2 give (1 + 1) / 5 = 0.4.
double spectrumErrorOf(const std::vector<Complex> &spectrum, const std::vector<double> &amplitude)
{
    long double difference = 0.0L, total = 0.0L;
    for (std::size_t k = 1; k < amplitude.size(); ++k) {
        const long double wanted = static_cast<long double>(amplitude[k]) * amplitude[k];
        difference += std::fabs(static_cast<long double>(std::norm(spectrum[k])) - wanted);
        total += wanted;
    }
    return total > 0 ? static_cast<double>(difference / total) : 0.0;
}

// Filled before the workers start and only read by them, so it needs no lock.
struct Shared
{
    std::size_t n;
    std::vector<double> sorted;    // the data's values, ascending
    std::vector<double> amplitude; // |X_k|, k = 0 .. n/2
};

// Starts from a random shuffle and alternates the spectrum step with the value step. The value
// step comes last in each round, so the result is an exact permutation of the data and only its
// spectrum is approximate.
Surrogate makeOne(const double *x, const Shared &shared, std::uint64_t seed, std::size_t iterations)
{
    const std::size_t n = shared.n;
    // A transform of its own: kissfft's plans keep a scratch buffer for factors above 5, so one
    // plan cannot serve two threads.
    const RealFft fft(n);
    Surrogate result;
    std::vector<double> &r = result.values;
    r.assign(x, x + n);
    Random random(seed);
    // A Fisher-Yates shuffle: the last open place swaps with any place up to and including itself,
    // so every permutation can arise.
    for (std::size_t i = n; i > 1; --i)
        std::swap(r[i - 1], r[random.below(i)]);
    std::vector<Complex> spectrum(fft.binCount());
    std::vector<double> filtered(n);
    RankOrder ranks;
    std::vector<double> next(n);
    for (std::size_t it = 0; it < iterations; ++it) {
        fft.forward(r.data(), spectrum.data());
        for (std::size_t k = 0; k < spectrum.size(); ++k) {
            // Scaling by a real factor changes the amplitude and keeps the phase. A zero
            // coefficient has no phase and would divide by zero, so it takes the wanted amplitude
            // at phase zero.
            const double magnitude = std::sqrt(std::norm(spectrum[k]));
            spectrum[k] = magnitude > 0 ? spectrum[k] * (shared.amplitude[k] / magnitude) : Complex(shared.amplitude[k], 0.0);
        }
        // n times the filtered series: the factor leaves its rank order as it is.
        fft.inverse(spectrum.data(), filtered.data());
        const std::vector<std::uint32_t> &order = ranks.of(filtered.data(), n);
        // order[i] is where the i-th smallest filtered value stands, and the i-th smallest data
        // value goes there. Filtered 0.3, -1.2, 0.9 with sorted data 2, 5, 7 gives 5, 2, 7.
        for (std::size_t i = 0; i < n; ++i)
            next[order[i]] = shared.sorted[i];
        ++result.iterations;
        // Compared before the swap, while r still holds the round's input. An unchanged series
        // would go through the same round again, so further rounds are pointless; the round that
        // finds this is counted.
        const bool settled = next == r;
        r.swap(next);
        if (settled)
            break;
    }
    // The spectrum in hand belongs to the round's input and was rescaled, so the final values are
    // transformed afresh to measure their error.
    fft.forward(r.data(), spectrum.data());
    result.spectrumError = spectrumErrorOf(spectrum, shared.amplitude);
    return result;
}

// Arithmetic wraps modulo 2^64. The index multiplier is odd, so under one seed different indices
// give different stream seeds.
std::uint64_t streamSeed(std::uint64_t seed, std::size_t index)
{
    return seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(index) * 0xD1B54A32D192ED03ull + 1;
}

} // namespace

// The error is relative to x, so exchanging x and y can change the result. Both must hold n
// values.
double periodogramError(const double *x, const double *y, std::size_t n)
{
    if (n == 0)
        return 0.0;
    const RealFft fft(n);
    std::vector<Complex> X(fft.binCount()), Y(fft.binCount());
    fft.forward(x, X.data());
    fft.forward(y, Y.data());
    std::vector<double> amplitude(X.size());
    for (std::size_t k = 0; k < X.size(); ++k)
        amplitude[k] = std::abs(X[k]);
    return spectrumErrorOf(Y, amplitude);
}

// For an empty series the result still has settings.count entries, each without values.
std::vector<Surrogate> iaaft(const double *x, std::size_t n, const IaaftSettings &settings, const LoadControl &control)
{
    std::vector<Surrogate> result(settings.count);
    if (n == 0 || settings.count == 0)
        return result;
    const RealFft fft(n);
    Shared shared{n, std::vector<double>(x, x + n), std::vector<double>(fft.binCount())};
    std::sort(shared.sorted.begin(), shared.sorted.end());
    std::vector<Complex> spectrum(fft.binCount());
    fft.forward(x, spectrum.data());
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        shared.amplitude[k] = std::abs(spectrum[k]);
    std::atomic<std::int64_t> done{0};
    std::mutex reporting;
    // The result vector already has its full size, so workers write separate elements without
    // moving it. At least one round is run, as without it a surrogate would be a bare shuffle.
    parallelFor(settings.count, static_cast<int>(workerCount()), [&](std::size_t s) {
        control.throwIfCancelled();
        result[s] = makeOne(x, shared, streamSeed(settings.seed, s), std::max<std::size_t>(settings.iterations, 1));
        const std::int64_t now = ++done;
        // A worker that finds another one reporting skips its report instead of waiting; the count
        // has gone up all the same.
        if (control.progress && reporting.try_lock()) {
            control.report(now, static_cast<std::int64_t>(settings.count));
            reporting.unlock();
        }
    });
    return result;
}

// The early return keeps n - tau_ from wrapping or being a zero divisor. For 0, 1, 3 at tau 1 the
// steps are 1 and 2, giving (1 + 8) / 2 = 4.5.
double TimeReversal::value(const double *x, std::size_t n, const LoadControl &) const
{
    if (n <= tau_)
        return 0.0;
    long double sum = 0.0L;
    for (std::size_t t = 0; t + tau_ < n; ++t) {
        const long double d = static_cast<long double>(x[t + tau_]) - x[t];
        sum += d * d * d;
    }
    return static_cast<double>(sum / static_cast<long double>(n - tau_));
}

QString RecurrenceStatistic::name() const
{
    switch (kind_) {
    case DET:
        return QStringLiteral("DET");
    case LAM:
        return QStringLiteral("LAM");
    case RR:
        break;
    }
    return QStringLiteral("RR");
}

double RecurrenceStatistic::value(const double *x, std::size_t n, const LoadControl &control) const
{
    // Passes on cancelling but not progress, so that the measure's own steps do not mix with the
    // caller's count of surrogates.
    LoadControl quiet;
    quiet.cancel = control.cancel;
    const rqa::Measures measures = rqa::measure(x, n, settings_, quiet);
    switch (kind_) {
    case DET:
        return measures.DET;
    case LAM:
        return measures.LAM;
    case RR:
        break;
    }
    return measures.RR;
}

std::unique_ptr<RecurrenceStatistic> recurrenceStatistic(RecurrenceStatistic::Kind kind, const double *x, std::size_t n,
                                                         rqa::Settings settings)
{
    // Only a rate is converted; other threshold kinds pass through unchanged. Left as a rate,
    // epsilon could be fitted to each surrogate separately.
    if (settings.threshold == rqa::ThresholdKind::Rate) {
        settings.epsilon = rqa::epsilonForRate(x, n, settings);
        settings.threshold = rqa::ThresholdKind::Distance;
    }
    return std::make_unique<RecurrenceStatistic>(kind, settings);
}

// Needs data, alpha, surrogates and spectrumErrors filled in; it resets what it derives, so it can
// be called again after they change.
void rank(TestResult &result)
{
    const std::size_t n = result.surrogates.size();
    result.below = result.above = 0;
    for (double v : result.surrogates) {
        result.below += v < result.data;
        result.above += v > result.data;
    }
    // Surrogates at or beyond the data's value on its nearer side, ties included.
    const std::size_t atOrAbove = n - result.below, atOrBelow = n - result.above;
    const std::size_t fewest = std::min(atOrAbove, atOrBelow);
    // With 39 surrogates all below the data, fewest is 0 and p = 2 * 1 / 40 = 0.05; a single tie
    // makes it 0.1. If all tie, the formula gives 2, hence the cap.
    result.p = std::min(1.0, 2.0 * static_cast<double>(fewest + 1) / static_cast<double>(n + 1));
    // The tiny margin lets a p equal to alpha except for rounding still reject. Without surrogates
    // p is 1 and nothing is rejected, whatever alpha is.
    result.rejected = n > 0 && result.p <= result.alpha * (1 + 1e-12);
    result.largestSpectrumError = 0.0;
    for (double e : result.spectrumErrors)
        result.largestSpectrumError = std::max(result.largestSpectrumError, e);
}

TestResult surrogateTest(const double *x, std::size_t n, const Statistic &statistic, const TestSettings &settings,
                         const LoadControl &control)
{
    TestResult result;
    result.statistic = statistic.name();
    result.alpha = settings.alpha;
    result.seed = settings.surrogates.seed;
    // The surrogates, then their statistics: half the progress each.
    const std::vector<Surrogate> surrogates = iaaft(x, n, settings.surrogates, control.stage(0, 2));
    // One series at a time: a statistic spreads its own work over the cores.
    const LoadControl second = control.stage(1, 2);
    result.data = statistic.value(x, n, second);
    // Values and spectrum errors are appended together, so index s in both lists means surrogate
    // s.
    for (const Surrogate &surrogate : surrogates) {
        control.throwIfCancelled();
        result.surrogates.push_back(statistic.value(surrogate.values.data(), n, second));
        result.spectrumErrors.push_back(surrogate.spectrumError);
        second.report(static_cast<std::int64_t>(result.surrogates.size()), static_cast<std::int64_t>(surrogates.size()));
    }
    rank(result);
    return result;
}

} // namespace surrogate
