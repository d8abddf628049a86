/*
 * Estimates how the power of an evenly spaced series is spread over frequency. powerSpectrum
 * either transforms the whole zero-padded series at once or averages half-overlapping windowed
 * segments; spectrogram averages the same kind of segments column by column to show change over
 * time. Each path detrends first, sums squared magnitudes, and turns them into a one-sided density
 * in toDensity. Work is cut into pieces that write to separate slots, and where slots are added
 * together this happens in index order, so that those sums do not vary with the number of threads.
 */
#include "core/analysis/Spectrum.h"

#include "core/analysis/RealFft.h"
#include "core/base/LargeBuffer.h"
#include "core/base/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <numbers>

namespace spectrum {

namespace {

// Welch segments summed together before the blocks are summed in order: fixed, so that the
// result does not depend on how many threads share the blocks.
constexpr std::size_t SegmentsPerBlock = 32;

// Sums |X_k|^2 of the windowed, detrended segments [firstSegment, endSegment) into sum.
class SegmentPowers
{
public:
    // Keeps a reference to the values, not a copy: they must outlive this object. The window and
    // the transform are set up once here and used for every segment.
    SegmentPowers(const std::vector<double> &values, std::size_t length, Detrend how)
        : values_(values), length_(length), how_(how), window_(hannWindow(length)), fft_(length)
    {
    }

    // Half a segment, so neighbours overlap by half. welchSegmentCount assumes the same step;
    // changing one alone would make segments run past the data or leave some out. The length must
    // be at least 2, or the step is 0.
    std::size_t step() const { return length_ / 2; }
    std::size_t bins() const { return fft_.binCount(); }
    double windowSquares() const
    {
        double sum = 0;
        for (double w : window_)
            sum += w * w;
        return sum;
    }

    // The buffers are local to the call, so several threads can sum different segments through one
    // object. The output is cleared first, so it need not be initialised, and nothing accumulates
    // across calls.
    void sum(std::size_t firstSegment, std::size_t endSegment, double *sum) const
    {
        std::vector<double> segment(length_);
        std::vector<std::complex<double>> bins(fft_.binCount());
        std::fill(sum, sum + bins.size(), 0.0);
        for (std::size_t s = firstSegment; s < endSegment; ++s) {
            const double *first = values_.data() + s * step();
            std::copy(first, first + length_, segment.begin());
            // Detrending comes before the window: a mean still present when the Hann window is
            // applied would spread from bin 0 into bin 1.
            detrend(segment.data(), length_, how_);
            for (std::size_t t = 0; t < length_; ++t)
                segment[t] *= window_[t];
            fft_.forward(segment.data(), bins.data());
            for (std::size_t k = 0; k < bins.size(); ++k)
                sum[k] += std::norm(bins[k]);
        }
    }

private:
    const std::vector<double> &values_;
    std::size_t length_;
    Detrend how_;
    std::vector<double> window_;
    RealFft fft_;
};

// One-sided density from summed |X_k|^2: doubled except at bin 0 and the Nyquist bin of an even
// length, scaled by spacing / (sum of the window's squares times the number of segments).
void toDensity(double *power, std::size_t first, std::size_t last, std::size_t transformLength, double scale)
{
    // The indices are those of the whole spectrum, so a caller can convert it in chunks. Doubling
    // adds the mirrored negative frequencies, which bin 0 and the Nyquist bin lack: with length 8,
    // bins 1 to 3 are doubled and 0 and 4 are not; with length 5, only bin 0 is left single.
    for (std::size_t k = first; k < last; ++k) {
        const bool single = k == 0 || (transformLength % 2 == 0 && k == transformLength / 2);
        power[k] *= single ? scale : 2 * scale;
    }
}

void frequenciesOf(double *frequencies, std::size_t first, std::size_t last, std::size_t transformLength, double spacing)
{
    // Bin k completes k cycles over the transform's whole span, padding included. Length 8 at
    // spacing 0.5 spans 4, so bin 1 is at 0.25 and bin 4 at 1.0, half the sampling rate.
    const double length = static_cast<double>(transformLength) * spacing;
    for (std::size_t k = first; k < last; ++k)
        frequencies[k] = static_cast<double>(k) / length;
}

std::vector<double> frequenciesOf(std::size_t bins, std::size_t transformLength, double spacing)
{
    std::vector<double> frequencies(bins);
    frequenciesOf(frequencies.data(), 0, bins, transformLength, spacing);
    return frequencies;
}

// Runs work(piece) for every piece on all cores; the calling thread reports progress (values done
// of total) and watches the cancel flag between its pieces, and every piece checks the flag.
template <class Work>
void runPieces(std::size_t pieces, std::size_t valuesPerPiece, std::size_t total, const LoadControl &control,
               Work work)
{
    std::atomic<std::size_t> done{0};
    parallelFor(
        pieces, static_cast<int>(workerCount()),
        [&](std::size_t piece) {
            control.throwIfCancelled();
            work(piece);
            // Relaxed is enough, because the count serves only the progress report and no data is
            // read on the strength of it.
            done.fetch_add(1, std::memory_order_relaxed);
        },
        [&] {
            control.throwIfCancelled();
            // Pieces times their nominal size is an estimate, since the last piece may be short;
            // the cap keeps it from passing the total.
            control.report(static_cast<std::int64_t>(std::min(total, done.load() * valuesPerPiece)),
                           static_cast<std::int64_t>(total));
        });
    // Catches a flag set after the last check between pieces, so that a cancelled run throws
    // instead of returning a result.
    control.throwIfCancelled();
}

// Values per piece of the periodogram's passes over the whole series; also the blocks whose
// sums are added in order, so that the detrending does not depend on the threads.
constexpr std::size_t PassGrain = std::size_t(1) << 16;

// Sums of f(t) over [0, n) by blocks of PassGrain on all cores, added in block order.
template <class Term>
double blockSum(std::size_t n, Term term)
{
    // One slot per block, rounded up: 150,000 values give 3. Finding the slot as first / PassGrain
    // relies on chunks that start at multiples of PassGrain.
    std::vector<double> sums((n + PassGrain - 1) / PassGrain);
    parallelChunks(n, PassGrain, [&](std::size_t first, std::size_t last) {
        double sum = 0;
        for (std::size_t t = first; t < last; ++t)
            sum += term(t);
        sums[first / PassGrain] = sum;
    });
    double total = 0;
    for (double sum : sums)
        total += sum;
    return total;
}

// detrend() of a long series on all cores.
void detrendOnAllCores(double *values, std::size_t n, Detrend how)
{
    // The parallel counterpart of detrend(), with the same formulas; a change to one belongs in
    // the other. For Detrend::Mean, and for a single value, slope stays 0 and only the mean is
    // taken off.
    if (how == Detrend::None || n == 0)
        return;
    const double count = static_cast<double>(n);
    const double mean = blockSum(n, [values](std::size_t t) { return values[t]; }) / count;
    double slope = 0, centre = 0;
    if (how == Detrend::Linear && n >= 2) {
        centre = 0.5 * static_cast<double>(n - 1);
        const double moment = blockSum(n, [&](std::size_t t) { return (static_cast<double>(t) - centre) * (values[t] - mean); });
        // The divisor is the sum of squares of the centred index: for n = 4 it is 2.25 + 0.25 +
        // 0.25 + 2.25 = 5 = 4 * 15 / 12. It is worked out in double because n cubed outgrows 64
        // bits from about 2.6 million values.
        slope = moment / (count * (count * count - 1.0) / 12.0);
    }
    // Overwrites the values in place, so both sums above must be complete before it starts.
    parallelChunks(n, PassGrain, [&](std::size_t first, std::size_t last) {
        for (std::size_t t = first; t < last; ++t)
            values[t] -= mean + slope * (static_cast<double>(t) - centre);
    });
}

// A result vector of n values whose pages are large ones where the system has them.
void sizeLarge(std::vector<double> &vector, std::size_t n)
{
    // The order matters: reserve gets the memory without writing to it, the advice is given, and
    // only then does resize touch the pages by filling in zeros. As the capacity is already there,
    // resize does not move the data off the advised pages.
    vector.reserve(n);
    adviseLargePages(vector.data(), n * sizeof(double));
    vector.resize(n);
}

PowerSpectrum periodogram(const std::vector<double> &values, const SpectrumChoice &choice,
                          const LoadControl &control)
{
    const std::size_t n = values.size();
    const std::size_t length = periodogramLength(n);
    const LargeBuffer paddedSpace(length * sizeof(double));
    double *padded = paddedSpace.as<double>();
    parallelChunks(length, PassGrain, [&](std::size_t first, std::size_t last) {
        // The clamp covers three kinds of chunk with one pair of calls: all data (filled = last),
        // all padding (filled = first), and the one where the data ends.
        const std::size_t filled = std::clamp(n, first, last);
        std::copy(values.data() + first, values.data() + filled, padded + first);
        std::fill(padded + filled, padded + last, 0.0);
    });
    // Only the n real values are detrended. Including the padding would falsify the mean and slope
    // and make the zeros nonzero.
    detrendOnAllCores(padded, n, choice.detrend);
    control.throwIfCancelled();
    const RealFft fft(length, static_cast<int>(workerCount()));
    const std::size_t bins = fft.binCount();
    const LargeBuffer binSpace(bins * sizeof(std::complex<double>));
    std::complex<double> *transform = binSpace.as<std::complex<double>>();
    fft.forward(padded, transform);
    control.throwIfCancelled();

    PowerSpectrum result;
    result.values = n;
    // segmentLength counts the data and transformLength the padded transform; the density is
    // scaled by the first, the bin frequencies come from the second.
    result.segmentLength = n;
    result.transformLength = length;
    result.segments = 1;
    result.spacing = choice.spacing;
    sizeLarge(result.power, bins);
    sizeLarge(result.frequencies, bins);
    // The window is 1 over the n values (and 0 over the padding): sum of its squares is n.
    const double scale = choice.spacing / static_cast<double>(n);
    // Each chunk takes its bins through all three steps, which works because both helpers take
    // absolute bin indices.
    parallelChunks(bins, PassGrain, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k)
            result.power[k] = std::norm(transform[k]);
        toDensity(result.power.data(), first, last, length, scale);
        frequenciesOf(result.frequencies.data(), first, last, length, choice.spacing);
    });
    control.report(static_cast<std::int64_t>(n), static_cast<std::int64_t>(n));
    return result;
}

PowerSpectrum welch(const std::vector<double> &values, const SpectrumChoice &choice, const LoadControl &control)
{
    const std::size_t n = values.size();
    // Both terms are powers of two, so their minimum is one as well. A request of 300 on 1000
    // values gives min(256, 512) = 256. powerSpectrum guarantees n >= 2, hence a length of at
    // least 2 and at least one segment.
    const std::size_t length = std::min(powerOfTwoBelow(std::max<std::size_t>(choice.segmentLength, 2)),
                                        powerOfTwoBelow(n));
    const SegmentPowers powers(values, length, choice.detrend);
    const std::size_t segments = welchSegmentCount(n, length);
    const std::size_t blocks = (segments + SegmentsPerBlock - 1) / SegmentsPerBlock;
    const std::size_t bins = powers.bins();
    std::vector<double> blockSums(blocks * bins);
    // Each block fills its own row of blockSums, so the threads need no lock. The price is memory
    // for blocks * bins values.
    runPieces(blocks, SegmentsPerBlock * powers.step(), n, control, [&](std::size_t block) {
        const std::size_t first = block * SegmentsPerBlock;
        powers.sum(first, std::min(first + SegmentsPerBlock, segments), blockSums.data() + block * bins);
    });

    PowerSpectrum result;
    result.values = n;
    result.segmentLength = length;
    result.transformLength = length;
    result.segments = segments;
    result.spacing = choice.spacing;
    result.power.assign(bins, 0.0);
    // Added in block order, whichever block finished first, because floating-point sums depend on
    // the order of their terms.
    for (std::size_t block = 0; block < blocks; ++block)
        for (std::size_t k = 0; k < bins; ++k)
            result.power[k] += blockSums[block * bins + k];
    toDensity(result.power.data(), 0, bins, length,
              choice.spacing / (powers.windowSquares() * static_cast<double>(segments)));
    result.frequencies = frequenciesOf(bins, length, choice.spacing);
    return result;
}

} // namespace

// n & (n - 1) clears the lowest set bit, which leaves 0 only if there was just one: 8 & 7 = 0, but
// 12 & 11 = 8. Zero needs its own test.
bool isPowerOfTwo(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The largest power of two not above n, and 1 for n = 0. Comparing with n / 2 rather than doubling
// first avoids overflow near the top of the range.
std::size_t powerOfTwoBelow(std::size_t n)
{
    std::size_t power = 1;
    while (power <= n / 2)
        power *= 2;
    return power;
}

std::size_t periodogramLength(std::size_t n)
{
    if (n <= 2)
        return std::max<std::size_t>(n, 1);
    // The least even 2^a 3^b 5^c >= n.
    std::size_t best = 2;
    // The next power of two is a valid answer and bounds the search below; each better length
    // tightens the loops further.
    while (best < n)
        best *= 2;
    // Starting at 2 keeps every candidate even. For n = 17 the bound is 32; 2 * 3 doubles to 24,
    // then 2 * 3 * 3 = 18 wins, and 10 only reaches 20.
    for (std::size_t five = 2; five < best; five *= 5)
        for (std::size_t three = five; three < best; three *= 3) {
            std::size_t length = three;
            while (length < n)
                length *= 2;
            best = std::min(best, length);
        }
    return best;
}

void detrend(double *values, std::size_t n, Detrend how)
{
    if (how == Detrend::None || n == 0)
        return;
    double mean = 0;
    for (std::size_t t = 0; t < n; ++t)
        mean += values[t];
    mean /= static_cast<double>(n);
    // A single value has no slope, and the linear divisor would be 0 for it, so it is treated as
    // Mean and becomes 0.
    if (how == Detrend::Mean || n < 2) {
        for (std::size_t t = 0; t < n; ++t)
            values[t] -= mean;
        return;
    }
    // The line through the mean over the centred index c_t = t - (n - 1) / 2, whose squares sum to
    // n (n^2 - 1) / 12.
    const double centre = 0.5 * static_cast<double>(n - 1);
    double moment = 0;
    for (std::size_t t = 0; t < n; ++t)
        moment += (static_cast<double>(t) - centre) * (values[t] - mean);
    const double count = static_cast<double>(n);
    // For 1, 3, 5, 7 the mean is 4, the centre 1.5 and the moment 10; 10 / 5 gives slope 2, and
    // every value becomes 0.
    const double slope = moment / (count * (count * count - 1.0) / 12.0);
    for (std::size_t t = 0; t < n; ++t)
        values[t] -= mean + slope * (static_cast<double>(t) - centre);
}

// Counts whole segments only; values after the last one are not used. For n = 1000 and length 256
// it is 744 / 128 + 1 = 6, the last covering 640 .. 895. The first test also keeps the divisor
// from being 0.
std::size_t welchSegmentCount(std::size_t n, std::size_t segmentLength)
{
    if (segmentLength < 2 || n < segmentLength)
        return 0;
    return (n - segmentLength) / (segmentLength / 2) + 1;
}

// The periodic form, divided by length and not length - 1: it starts at 0 but does not end there.
// Length 4 gives 0, 0.5, 1, 0.5.
std::vector<double> hannWindow(std::size_t length)
{
    std::vector<double> window(length);
    for (std::size_t t = 0; t < length; ++t)
        window[t] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(t) / static_cast<double>(length));
    return window;
}

PowerSpectrum powerSpectrum(const std::vector<double> &values, const SpectrumChoice &choice,
                            const LoadControl &control)
{
    // Both methods rely on this: they divide by n or need a segment of at least 2 values. The
    // caller gets an empty spectrum instead of an error.
    if (values.size() < 2)
        return {};
    return choice.method == Method::Periodogram ? periodogram(values, choice, control)
                                                : welch(values, choice, control);
}

std::vector<Peak> dominantPeaks(const PowerSpectrum &spectrum, std::size_t count)
{
    std::vector<Peak> peaks;
    const std::vector<double> &p = spectrum.power;
    // Bin 0 is skipped, having no left neighbour and no finite period. The last bin needs to
    // exceed only its left neighbour. Comparisons are strict, so a flat top yields no peak: powers
    // 0, 3, 1, 5, 5, 2, 4 give bins 6 and 1, in that order.
    for (std::size_t k = 1; k < p.size(); ++k) {
        const bool aboveLeft = p[k] > p[k - 1];
        const bool aboveRight = k + 1 == p.size() || p[k] > p[k + 1];
        if (aboveLeft && aboveRight && p[k] > 0) {
            const double frequency = spectrum.frequencies[k];
            peaks.push_back({k, frequency, 1.0 / frequency, p[k]});
        }
    }
    // Stable, so peaks of equal power stay in order of rising frequency.
    std::stable_sort(peaks.begin(), peaks.end(), [](const Peak &a, const Peak &b) { return a.power > b.power; });
    if (peaks.size() > count)
        peaks.resize(count);
    return peaks;
}

Spectrogram spectrogram(const std::vector<double> &values, std::size_t segmentLength, Detrend how,
                        double spacing, std::size_t maxColumns, const LoadControl &control)
{
    Spectrogram result;
    const std::size_t n = values.size();
    if (n < 2)
        return result;
    const std::size_t length = std::min(powerOfTwoBelow(std::max<std::size_t>(segmentLength, 2)), powerOfTwoBelow(n));
    const SegmentPowers powers(values, length, how);
    const std::size_t segments = welchSegmentCount(n, length);
    // Segments per column, rounded up so that the columns never exceed maxColumns, with 0 taken as
    // 1. Ten segments in at most 4 columns gives 3 each, and the last column holds just one.
    const std::size_t perColumn = std::max<std::size_t>(1, (segments + std::max<std::size_t>(maxColumns, 1) - 1)
                                                               / std::max<std::size_t>(maxColumns, 1));
    result.columns = (segments + perColumn - 1) / perColumn;
    result.bins = powers.bins();
    result.segmentLength = length;
    result.segmentsPerColumn = perColumn;
    result.spacing = spacing;
    result.frequencies = frequenciesOf(result.bins, length, spacing);
    result.power.resize(result.columns * result.bins);
    result.firstRow.resize(result.columns);
    result.endRow.resize(result.columns);
    const double windowSquares = powers.windowSquares();
    runPieces(result.columns, perColumn * powers.step(), n, control, [&](std::size_t column) {
        const std::size_t first = column * perColumn;
        const std::size_t end = std::min(first + perColumn, segments);
        double *power = result.power.data() + column * result.bins;
        powers.sum(first, end, power);
        // Divides by the segments this column really has; using perColumn would make a short last
        // column too faint.
        toDensity(power, 0, result.bins, length, spacing / (windowSquares * static_cast<double>(end - first)));
        // Rows are sample indices, with endRow exclusive. Neighbouring columns share half a
        // segment: at length 256 with 3 segments each, column 0 covers 0 .. 511 and column 1
        // starts at 384.
        result.firstRow[column] = first * powers.step();
        result.endRow[column] = (end - 1) * powers.step() + length;
    });
    return result;
}

} // namespace spectrum
