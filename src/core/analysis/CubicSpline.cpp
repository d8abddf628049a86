#include "core/analysis/CubicSpline.h"

#include "core/base/Parallel.h"
#include "core/numlib/LargeArray.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Each formula runs in extended precision (long double) and is rounded to double when
// stored, so every resampled value is the same to the last bit however it is computed.

namespace {

using Real = long double;

// t = u - i and its powers, formed by multiplication.
struct Powers
{
    Real t, t2, t3;
};

inline Powers powersAt(double u, std::size_t i)
{
    const Real t = static_cast<Real>(u) - static_cast<Real>(i);
    const Real t2 = t * t;
    return {t, t2, t2 * t};
}

inline double valueAt(const Powers &p, double c0, double c1, double c2, double c3)
{
    return static_cast<double>(p.t3 * c3 + p.t2 * c2 + p.t * c1 + c0);
}

inline double slopeAt(const Powers &p, double c1, double c2, double c3)
{
    return static_cast<double>(p.t2 * (3 * static_cast<Real>(c3)) + (2 * static_cast<Real>(c2)) * p.t + c1);
}

// t of sub-step s (1 .. 50) within any piece: s/50 - 1, from exact integers in extended
// precision. Storing the abscissa (i - 1) + s/50 as a double first would round t to the
// spacing of doubles near i, 1e-10 at a million samples, which the cubic then magnifies.
inline Powers subStepPowers(std::size_t s)
{
    const Real t = (static_cast<Real>(s) - static_cast<Real>(SplineSubSteps)) / static_cast<Real>(SplineSubSteps);
    const Real t2 = t * t;
    return {t, t2, t2 * t};
}

// Pieces resampled together, sub-step by sub-step, so that t stays in registers while the
// chunk's output stays in cache.
constexpr std::size_t ChunkPieces = 64;

// Calls chunk(first, last, powers) for consecutive runs of pieces first .. last - 1, at most
// ChunkPieces at a time, from piece 1 to piece n - 1; every piece shares the sub-step powers.
template <class Chunk>
void forEachChunk(std::size_t n, Chunk chunk)
{
    Powers powers[SplineSubSteps];
    for (std::size_t step = 1; step <= SplineSubSteps; ++step)
        powers[step - 1] = subStepPowers(step);
    for (std::size_t first = 1; first < n; first += ChunkPieces)
        chunk(first, std::min(first + ChunkPieces, n), powers);
}

// Resamples pieces first .. last - 1 into values[] and slopes[], which start at the entries of
// piece first; a series that is not wanted is not computed (nor its pointer used).
template <bool WantValues, bool WantSlopes>
void resampleChunk(const SplinePieces &s, std::size_t first, std::size_t last, const Powers *powers, double *values,
                   double *slopes)
{
    for (std::size_t segment = 0; segment < SplineSubSteps; ++segment) {
        const Powers p = powers[segment];
        double *value = WantValues ? values + segment : nullptr;
        double *slope = WantSlopes ? slopes + segment : nullptr;
        for (std::size_t i = first; i < last; ++i) {
            if constexpr (WantValues) {
                *value = valueAt(p, s.C0[i], s.C1[i], s.C2[i], s.C3[i]);
                value += SplineSubSteps;
            }
            if constexpr (WantSlopes) {
                *slope = slopeAt(p, s.C1[i], s.C2[i], s.C3[i]);
                slope += SplineSubSteps;
            }
        }
    }
}

void resampleSeries(SplineSeries series, const SplinePieces &s, std::size_t first, std::size_t last,
                   const Powers *powers, double *values, double *slopes)
{
    switch (series) {
    case SplineSeries::Values: resampleChunk<true, false>(s, first, last, powers, values, slopes); break;
    case SplineSeries::Slopes: resampleChunk<false, true>(s, first, last, powers, values, slopes); break;
    case SplineSeries::Both: resampleChunk<true, true>(s, first, last, powers, values, slopes); break;
    }
}

// The elimination itself, on rows 1 .. N-1 of arrays of at least N entries; N >= 2.
void solveRows(const double *a, double *b, const double *c, double *d, std::size_t N)
{
    for (std::size_t i = 2; i <= N - 1; ++i) {
        b[i] = static_cast<double>(b[i] - static_cast<Real>(c[i - 1]) * a[i] / b[i - 1]);
        d[i] = static_cast<double>(d[i] - static_cast<Real>(d[i - 1]) * a[i] / b[i - 1]);
    }
    d[N - 1] = static_cast<double>(static_cast<Real>(d[N - 1]) / b[N - 1]);
    for (std::size_t i = N - 2; i >= 1; --i)
        d[i] = static_cast<double>((d[i] - static_cast<Real>(d[i + 1]) * c[i]) / b[i]);
}

} // namespace

void System_3D(const TArray &a, TArray &b, const TArray &c, TArray &d)
{
    if (a.empty())
        return;
    const std::size_t N = a.size() - 1;
    if (N < 2 || b.size() < N || c.size() < N)
        return;
    d.resize(N + 1);
    solveRows(a.data(), b.data(), c.data(), d.data(), N);
}

void SetSystem3D(const TArray &y, std::size_t n, SplineCoefficients &s)
{
    if (n > y.size())
        n = y.size();
    // The five working arrays in one block: for a long column it is mapped for this call alone
    // and goes back to the system on return, instead of staying in the heap beside the curve.
    TArray work(5 * n, 0.0);
    double *const h = work.data();
    double *const a = h + n;
    double *const b = a + n;
    double *const c = b + n;
    double *const d = c + n;
    s.C3.resize(n);
    s.C2.resize(n);
    s.C1.resize(n);
    s.C0.resize(n);
    if (n < 2) {
        // A single sample has no piece; there is nothing to bend.
        if (n == 1)
            s.C2[0] = 0.0;
        return;
    }
    // The step is the previous sample's abscissa minus the current one's.
    for (std::size_t j = 1; j < n; ++j)
        h[j] = -1.0;
    for (std::size_t j = 1; j + 1 < n; ++j) {
        d[j] = static_cast<double>(-(static_cast<Real>(y[j]) - y[j + 1]) / h[j + 1]
                                   + (static_cast<Real>(y[j - 1]) - y[j]) / h[j]);
        a[j] = static_cast<double>(static_cast<Real>(h[j]) / 3);
        b[j] = static_cast<double>((static_cast<Real>(h[j]) + h[j + 1]) * 2 / 3);
        c[j] = static_cast<double>(static_cast<Real>(h[j + 1]) / 3);
    }
    // Two samples leave no unknown: all C2 stay 0 and the spline is the straight line.
    if (n - 1 >= 2)
        solveRows(a, b, c, d, n - 1);
    for (std::size_t k = 1; k < n; ++k)
        s.C2[k] = d[k];
    s.C2[n - 1] = 0.0;

    s.C1[1] = static_cast<double>((static_cast<Real>(y[0]) - y[1]) / h[1]
                                  - (2 * static_cast<Real>(s.C2[1])) * h[1] / 3);
    s.C3[1] = static_cast<double>(-static_cast<Real>(s.C2[1]) / (3 * static_cast<Real>(h[1])));
    s.C0[1] = y[1];
    for (std::size_t j = 2; j < n; ++j) {
        s.C0[j] = y[j];
        s.C3[j] = static_cast<double>((static_cast<Real>(s.C2[j - 1]) - s.C2[j]) / (3 * static_cast<Real>(h[j])));
        s.C1[j] = static_cast<double>((static_cast<Real>(y[j - 1]) - y[j]) / h[j]
                                      - static_cast<Real>(h[j]) * s.C2[j - 1] / 3
                                      - 2 * static_cast<Real>(h[j]) * s.C2[j] / 3);
    }
}

double F3(const SplineCoefficients &s, std::size_t i, double u)
{
    return valueAt(powersAt(u, i), s.C0[i], s.C1[i], s.C2[i], s.C3[i]);
}

double F3p(const SplineCoefficients &s, std::size_t i, double u)
{
    return slopeAt(powersAt(u, i), s.C1[i], s.C2[i], s.C3[i]);
}

SplineResult spline(const TArray &samples, std::size_t n)
{
    SplineResult result;
    spline(samples, n, result);
    return result;
}

SplinePieces SplinePieces::of(const TArray &c0, const TArray &c1, const TArray &c2, const TArray &c3)
{
    const std::size_t n = c0.size();
    if (c1.size() < n || c2.size() < n || c3.size() < n)
        return {};
    return {c0.data(), c1.data(), c2.data(), c3.data(), n};
}

void resampleSpline(const SplinePieces &pieces, SplineSeries series, ResampledRuns &runs)
{
    if (pieces.count() == 0)
        return;
    const bool values = series != SplineSeries::Slopes;
    const bool slopes = series != SplineSeries::Values;
    std::vector<double> valueRun(values ? ChunkPieces * SplineSubSteps : 0);
    std::vector<double> slopeRun(slopes ? ChunkPieces * SplineSubSteps : 0);
    forEachChunk(pieces.n, [&](std::size_t first, std::size_t last, const Powers *powers) {
        resampleSeries(series, pieces, first, last, powers, valueRun.data(), slopeRun.data());
        runs.take(SplineSubSteps * (first - 1), values ? valueRun.data() : nullptr, slopes ? slopeRun.data() : nullptr,
                  SplineSubSteps * (last - first));
    });
}

namespace {

// The sub-step powers shared by every piece, computed once.
const Powers *subStepTable()
{
    static const auto table = [] {
        std::vector<Powers> powers(SplineSubSteps);
        for (std::size_t step = 1; step <= SplineSubSteps; ++step)
            powers[step - 1] = subStepPowers(step);
        return powers;
    }();
    return table.data();
}

// Pieces per piece of work on the threads: about 200 k resampled points.
constexpr std::size_t TaskPieces = 64 * ChunkPieces;

// Calls task(first, last) for runs of pieces first .. last - 1 covering 1 .. n - 1, on all
// cores. Each run is resampled on its own, so the result does not depend on the thread count.
template <class Task>
void forEachTask(std::size_t n, Task task)
{
    const std::size_t tasks = (n - 1 + TaskPieces - 1) / TaskPieces;
    parallelFor(tasks, static_cast<int>(workerCount()), [&](std::size_t t) {
        const std::size_t first = 1 + t * TaskPieces;
        task(first, std::min(first + TaskPieces, n));
    });
}

// Maxa of runs merged in order: a later run replaces the choice only with a strictly larger
// magnitude, so the first element of largest magnitude wins, as in one pass.
double mergedMaxa(const std::vector<double> &runs)
{
    double chosen = 0.0;
    for (double value : runs)
        if (std::fabs(value) > std::fabs(chosen))
            chosen = value;
    return chosen;
}

// Maxa of values[0 .. n - 1] on all cores.
double parallelMaxa(const double *values, std::size_t n)
{
    constexpr std::size_t Run = std::size_t(1) << 18;
    std::vector<double> runs((n + Run - 1) / Run, 0.0);
    parallelFor(runs.size(), static_cast<int>(workerCount()), [&](std::size_t r) {
        MaxaRunning maxa;
        maxa.add(values + r * Run, std::min(Run, n - r * Run));
        runs[r] = maxa.result();
    });
    return mergedMaxa(runs);
}

} // namespace

void resampleEntries(const SplinePieces &s, bool slopes, std::size_t first, std::size_t last, double *out)
{
    last = std::min(last, s.count());
    const Powers *powers = subStepTable();
    // Entry k is sub-step k % 50 + 1 of piece k / 50 + 1.
    std::size_t piece = first / SplineSubSteps + 1;
    std::size_t step = first % SplineSubSteps;
    for (std::size_t k = first; k < last; ++k) {
        const Powers &p = powers[step];
        *out++ = slopes ? slopeAt(p, s.C1[piece], s.C2[piece], s.C3[piece])
                        : valueAt(p, s.C0[piece], s.C1[piece], s.C2[piece], s.C3[piece]);
        if (++step == SplineSubSteps) {
            step = 0;
            ++piece;
        }
    }
}

namespace {

// The coefficients of a fresh spline: SetSystem3D leaves the entries at 0 alone, so they start
// from zeros. Returns the number of samples used.
std::size_t freshCoefficients(const TArray &samples, std::size_t n, SplineResult &result)
{
    if (n > samples.size())
        n = samples.size();
    result.coefficients = SplineCoefficients();
    result.count = 0;
    SetSystem3D(samples, n, result.coefficients);
    return n;
}

} // namespace

void spline(const TArray &samples, std::size_t n, SplineResult &result)
{
    n = freshCoefficients(samples, n, result);
    const SplinePieces pieces = SplinePieces::of(result.coefficients);
    if (pieces.count() > 0) {
        const std::size_t count = pieces.count();
        // Every entry is written below: storage already there is not cleared first.
        for (TArray *array : {&result.values, &result.derivatives}) {
            if (array->capacity() >= count)
                array->resize(count);
            else
                resizeLarge(*array, count);
        }
        const Powers *powers = subStepTable();
        forEachTask(pieces.n, [&](std::size_t taskFirst, std::size_t taskLast) {
            for (std::size_t first = taskFirst; first < taskLast; first += ChunkPieces) {
                const std::size_t last = std::min(first + ChunkPieces, taskLast);
                const std::size_t offset = SplineSubSteps * (first - 1);
                resampleChunk<true, true>(pieces, first, last, powers, result.values.data() + offset,
                                          result.derivatives.data() + offset);
            }
        });
        result.count = count;
        result.valuesMax = parallelMaxa(result.values.data(), count);
        result.derivativesMax = parallelMaxa(result.derivatives.data(), count);
    } else {
        result.values.clear();
        result.derivatives.clear();
        result.valuesMax = 0.0;
        result.derivativesMax = 0.0;
    }
}

void splinePiecesOnly(const TArray &samples, std::size_t n, SplineResult &result)
{
    freshCoefficients(samples, n, result);
    TArray().swap(result.values);
    TArray().swap(result.derivatives);
    const SplinePieces pieces = SplinePieces::of(result.coefficients);
    result.count = pieces.count();
    result.valuesMax = 0.0;
    result.derivativesMax = 0.0;
    if (result.count == 0)
        return;
    // Both maxima run by run on all cores, each run resampled into a buffer of its own.
    const std::size_t tasks = (pieces.n - 1 + TaskPieces - 1) / TaskPieces;
    std::vector<double> valueMaxima(tasks, 0.0), slopeMaxima(tasks, 0.0);
    const Powers *powers = subStepTable();
    forEachTask(pieces.n, [&](std::size_t taskFirst, std::size_t taskLast) {
        std::vector<double> values(ChunkPieces * SplineSubSteps), slopes(ChunkPieces * SplineSubSteps);
        MaxaRunning valueMaxa, slopeMaxa;
        for (std::size_t first = taskFirst; first < taskLast; first += ChunkPieces) {
            const std::size_t last = std::min(first + ChunkPieces, taskLast);
            resampleChunk<true, true>(pieces, first, last, powers, values.data(), slopes.data());
            valueMaxa.add(values.data(), SplineSubSteps * (last - first));
            slopeMaxa.add(slopes.data(), SplineSubSteps * (last - first));
        }
        const std::size_t t = (taskFirst - 1) / TaskPieces;
        valueMaxima[t] = valueMaxa.result();
        slopeMaxima[t] = slopeMaxa.result();
    });
    result.valuesMax = mergedMaxa(valueMaxima);
    result.derivativesMax = mergedMaxa(slopeMaxima);
}
