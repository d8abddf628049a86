#include "core/analysis/CubicSpline.h"

#include "core/base/Parallel.h"
#include "core/numlib/LargeArray.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

// C3 and C1 of piece j >= 2 from the values and C2 at both its ends, h the step (-1): the one
// formula of SetSystem3D and of a compact curve.
inline double derivedC3(double c2Left, double c2, double h)
{
    return static_cast<double>((static_cast<Real>(c2Left) - c2) / (3 * static_cast<Real>(h)));
}

inline double derivedC1(double yLeft, double y, double c2Left, double c2, double h)
{
    return static_cast<double>((static_cast<Real>(yLeft) - y) / h - static_cast<Real>(h) * c2Left / 3
                               - 2 * static_cast<Real>(h) * c2 / 3);
}

struct Piece
{
    double c0, c1, c2, c3;
};

inline Piece pieceAt(const SplinePieces &s, std::size_t i)
{
    if (!s.compact())
        return {s.C0[i], s.C1[i], s.C2[i], s.C3[i]};
    if (i == 1)
        return {s.C0[1], s.firstC1, s.C2[1], s.firstC3};
    return {s.C0[i], derivedC1(s.C0[i - 1], s.C0[i], s.C2[i - 1], s.C2[i], -1.0), s.C2[i],
            derivedC3(s.C2[i - 1], s.C2[i], -1.0)};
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

// The elimination itself, on rows 1 .. N-1 of arrays of at least N entries; N >= 2. The sub-
// and super-diagonal entries are read through a(i) and c(i), so that constant ones need no array.
template <class Lower, class Upper>
void solveRowsWith(Lower a, double *b, Upper c, double *d, std::size_t N)
{
    for (std::size_t i = 2; i <= N - 1; ++i) {
        b[i] = static_cast<double>(b[i] - static_cast<Real>(c(i - 1)) * a(i) / b[i - 1]);
        d[i] = static_cast<double>(d[i] - static_cast<Real>(d[i - 1]) * a(i) / b[i - 1]);
    }
    d[N - 1] = static_cast<double>(static_cast<Real>(d[N - 1]) / b[N - 1]);
    for (std::size_t i = N - 2; i >= 1; --i)
        d[i] = static_cast<double>((d[i] - static_cast<Real>(d[i + 1]) * c(i)) / b[i]);
}

void solveRows(const double *a, double *b, const double *c, double *d, std::size_t N)
{
    solveRowsWith([a](std::size_t i) { return a[i]; }, b, [c](std::size_t i) { return c[i]; }, d, N);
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
    // The step is the previous sample's abscissa minus the current one's: -1 everywhere, so the
    // matrix's three diagonals are constants and only the main one, changed by the elimination,
    // needs an array; the right-hand side is solved in place in C2.
    const double h = -1.0;
    const double a = static_cast<double>(static_cast<Real>(h) / 3);
    const double c = static_cast<double>(static_cast<Real>(h) / 3);
    const double diagonal = static_cast<double>((static_cast<Real>(h) + h) * 2 / 3);
    // For a long column this array is mapped for this call alone and goes back to the system on
    // return, instead of staying in the heap beside the curve.
    TArray work(n, 0.0);
    double *const b = work.data();
    double *const d = s.C2.data();
    for (std::size_t j = 1; j + 1 < n; ++j) {
        d[j] = static_cast<double>(-(static_cast<Real>(y[j]) - y[j + 1]) / h + (static_cast<Real>(y[j - 1]) - y[j]) / h);
        b[j] = diagonal;
    }
    // Two samples leave no unknown: all C2 stay 0 and the spline is the straight line.
    if (n - 1 >= 2)
        solveRowsWith([a](std::size_t) { return a; }, b, [c](std::size_t) { return c; }, d, n - 1);
    else
        s.C2[1] = 0.0;
    s.C2[n - 1] = 0.0;

    s.C1[1] = static_cast<double>((static_cast<Real>(y[0]) - y[1]) / h - (2 * static_cast<Real>(s.C2[1])) * h / 3);
    s.C3[1] = static_cast<double>(-static_cast<Real>(s.C2[1]) / (3 * static_cast<Real>(h)));
    s.C0[1] = y[1];
    for (std::size_t j = 2; j < n; ++j) {
        s.C0[j] = y[j];
        s.C3[j] = derivedC3(s.C2[j - 1], s.C2[j], h);
        s.C1[j] = derivedC1(y[j - 1], y[j], s.C2[j - 1], s.C2[j], h);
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

SplinePieces SplinePieces::compactOf(const SplineCoefficients &c)
{
    SplinePieces pieces = of(c);
    if (pieces.n >= 2) {
        pieces.firstC1 = c.C1[1];
        pieces.firstC3 = c.C3[1];
    }
    pieces.C1 = nullptr;
    pieces.C3 = nullptr;
    return pieces;
}

void resampleSpline(const SplinePieces &pieces, SplineSeries series, ResampledRuns &runs)
{
    if (pieces.count() == 0)
        return;
    const bool values = series != SplineSeries::Slopes;
    const bool slopes = series != SplineSeries::Values;
    std::vector<double> valueRun(values ? ChunkPieces * SplineSubSteps : 0);
    std::vector<double> slopeRun(slopes ? ChunkPieces * SplineSubSteps : 0);
    // A compact curve's pieces are made whole chunk by chunk, at entries 1 .. of a local view.
    double whole[4][ChunkPieces + 1] = {};
    const SplinePieces local{whole[0], whole[1], whole[2], whole[3], ChunkPieces + 1};
    forEachChunk(pieces.n, [&](std::size_t first, std::size_t last, const Powers *powers) {
        if (pieces.compact()) {
            for (std::size_t i = first; i < last; ++i) {
                const Piece c = pieceAt(pieces, i);
                const std::size_t at = i - first + 1;
                whole[0][at] = c.c0;
                whole[1][at] = c.c1;
                whole[2][at] = c.c2;
                whole[3][at] = c.c3;
            }
            resampleSeries(series, local, 1, last - first + 1, powers, valueRun.data(), slopeRun.data());
        } else {
            resampleSeries(series, pieces, first, last, powers, valueRun.data(), slopeRun.data());
        }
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

// Bounds of a piece's values or slopes over t in [-1, 0], which holds all its sub-steps: the
// cubic (or its derivative) at both ends and at its stationary points inside, widened by far
// more than the rounding of any of these evaluations, so that no resampled entry lies outside.
struct Bounds
{
    double lo, hi;
};

Bounds pieceBounds(const SplinePieces &s, bool slopes, std::size_t i)
{
    const Piece piece = pieceAt(s, i);
    const double c0 = piece.c0, c1 = piece.c1, c2 = piece.c2, c3 = piece.c3;
    double lo, hi, scale;
    const auto take = [&](double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    if (slopes) {
        // c1 + 2 c2 t + 3 c3 t^2: a parabola, stationary at -c2 / (3 c3).
        const auto at = [&](double t) { return c1 + t * (2 * c2 + t * 3 * c3); };
        lo = hi = at(0.0);
        take(at(-1.0));
        if (c3 != 0.0) {
            const double t = -c2 / (3 * c3);
            if (t > -1.0 && t < 0.0)
                take(at(t));
        }
        scale = std::fabs(c1) + 2 * std::fabs(c2) + 3 * std::fabs(c3);
    } else {
        const auto at = [&](double t) { return c0 + t * (c1 + t * (c2 + t * c3)); };
        lo = hi = at(0.0);
        take(at(-1.0));
        // Stationary where 3 c3 t^2 + 2 c2 t + c1 = 0, solved without cancellation.
        const double a = 3 * c3, b = 2 * c2, c = c1;
        const auto inside = [&](double t) {
            if (t > -1.0 && t < 0.0)
                take(at(t));
        };
        if (a == 0.0) {
            if (b != 0.0)
                inside(-c / b);
        } else {
            const double disc = b * b - 4 * a * c;
            if (disc >= 0.0) {
                const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
                if (q != 0.0) {
                    inside(q / a);
                    inside(c / q);
                } else {
                    inside(0.0);
                }
            }
        }
        scale = std::fabs(c0) + std::fabs(c1) + std::fabs(c2) + std::fabs(c3);
    }
    const double margin = 1e-9 * scale + 1e-300;
    return {lo - margin, hi + margin};
}

// Looser bounds, cheaper: the value (or slope) at the right end widened by the other terms'
// largest reach over [-1, 0]. Most pieces of a long stretch are passed over on these alone.
Bounds roughBounds(const SplinePieces &s, bool slopes, std::size_t i)
{
    const Piece p = pieceAt(s, i);
    const double centre = slopes ? p.c1 : p.c0;
    const double reach = slopes ? 2 * std::fabs(p.c2) + 3 * std::fabs(p.c3)
                                : std::fabs(p.c1) + std::fabs(p.c2) + std::fabs(p.c3);
    const double margin = (reach + std::fabs(centre)) * 1e-9 + 1e-300;
    return {centre - reach - margin, centre + reach + margin};
}

// The resampled entries of piece i, exactly.
void pieceEntries(const SplinePieces &s, bool slopes, std::size_t i, double *out)
{
    resampleEntries(s, slopes, SplineSubSteps * (i - 1), SplineSubSteps * i, out);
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
    if (first >= last)
        return;
    const Powers *powers = subStepTable();
    // Entry k is sub-step k % 50 + 1 of piece k / 50 + 1.
    std::size_t piece = first / SplineSubSteps + 1;
    std::size_t step = first % SplineSubSteps;
    Piece c = pieceAt(s, piece);
    for (std::size_t k = first; k < last; ++k) {
        const Powers &p = powers[step];
        *out++ = slopes ? slopeAt(p, c.c1, c.c2, c.c3) : valueAt(p, c.c0, c.c1, c.c2, c.c3);
        if (++step == SplineSubSteps && k + 1 < last) {
            step = 0;
            c = pieceAt(s, ++piece);
        }
    }
}

ResampledExtremes resampledExtremes(const SplinePieces &s, bool slopes, std::size_t first, std::size_t last)
{
    last = std::min(last, s.count());
    ResampledExtremes e{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    double run[SplineSubSteps];
    // A stretch within one piece's span may still cross a piece boundary: take it a run at a time.
    const auto takeEntries = [&](std::size_t from, std::size_t to) {
        for (; from < to; from += SplineSubSteps) {
            const std::size_t end = std::min(to, from + SplineSubSteps);
            resampleEntries(s, slopes, from, end, run);
            for (std::size_t k = 0; k < end - from; ++k) {
                e.min = std::min(e.min, run[k]);
                e.max = std::max(e.max, run[k]);
            }
        }
    };
    // Whole pieces lie between the partial ones at both ends.
    const std::size_t firstPiece = (first + SplineSubSteps - 1) / SplineSubSteps + 1;
    const std::size_t endPiece = last / SplineSubSteps + 1;
    if (firstPiece >= endPiece) {
        takeEntries(first, last);
        return e;
    }
    takeEntries(first, SplineSubSteps * (firstPiece - 1));
    takeEntries(SplineSubSteps * (endPiece - 1), last);
    constexpr std::size_t Batch = 64;
    Bounds bounds[Batch];
    for (std::size_t from = firstPiece; from < endPiece; from += Batch) {
        const std::size_t count = std::min(Batch, endPiece - from);
        std::size_t highest = 0, lowest = 0;
        for (std::size_t j = 0; j < count; ++j) {
            bounds[j] = roughBounds(s, slopes, from + j);
            if (bounds[j].hi > bounds[highest].hi)
                highest = j;
            if (bounds[j].lo < bounds[lowest].lo)
                lowest = j;
        }
        // The likeliest pieces first, then only those that could still reach further.
        for (std::size_t j : {highest, lowest})
            if (bounds[j].hi > e.max || bounds[j].lo < e.min)
                takeEntries(SplineSubSteps * (from + j - 1), SplineSubSteps * (from + j));
        for (std::size_t j = 0; j < count; ++j) {
            if (!(bounds[j].hi > e.max || bounds[j].lo < e.min))
                continue;
            const Bounds close = pieceBounds(s, slopes, from + j);
            if (close.hi > e.max || close.lo < e.min)
                takeEntries(SplineSubSteps * (from + j - 1), SplineSubSteps * (from + j));
        }
    }
    return e;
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
    // Both maxima run by run on all cores. Within a run, the piece that reaches furthest gives a
    // magnitude that the run's maximum is at least; only the pieces that can reach it are
    // resampled, in order, so the first element of largest magnitude is found as by a full pass.
    const std::size_t tasks = (pieces.n - 1 + TaskPieces - 1) / TaskPieces;
    std::vector<double> valueMaxima(tasks, 0.0), slopeMaxima(tasks, 0.0);
    forEachTask(pieces.n, [&](std::size_t taskFirst, std::size_t taskLast) {
        const std::size_t t = (taskFirst - 1) / TaskPieces;
        std::vector<double> reach(taskLast - taskFirst);
        double run[SplineSubSteps];
        for (bool slopes : {false, true}) {
            std::size_t furthest = 0;
            for (std::size_t i = taskFirst; i < taskLast; ++i) {
                const Bounds b = roughBounds(pieces, slopes, i);
                reach[i - taskFirst] = std::max(std::fabs(b.lo), std::fabs(b.hi));
                if (reach[i - taskFirst] > reach[furthest])
                    furthest = i - taskFirst;
            }
            pieceEntries(pieces, slopes, taskFirst + furthest, run);
            double floor = 0.0;
            for (double v : run)
                floor = std::max(floor, std::fabs(v));
            MaxaRunning maxa;
            for (std::size_t i = taskFirst; i < taskLast; ++i) {
                if (reach[i - taskFirst] < floor)
                    continue;
                const Bounds close = pieceBounds(pieces, slopes, i);
                if (std::max(std::fabs(close.lo), std::fabs(close.hi)) < floor)
                    continue;
                pieceEntries(pieces, slopes, i, run);
                maxa.add(run, SplineSubSteps);
            }
            (slopes ? slopeMaxima : valueMaxima)[t] = maxa.result();
        }
    });
    result.valuesMax = mergedMaxa(valueMaxima);
    result.derivativesMax = mergedMaxa(slopeMaxima);
}
