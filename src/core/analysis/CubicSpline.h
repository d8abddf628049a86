#pragma once
// The natural cubic spline through a column, resampled 50 times per sample interval.
// Sample j stands at abscissa j; piece i (1 .. n-1) covers [i-1, i] and is written about its
// right end: S_i(u) = C0[i] + C1[i](u-i) + C2[i](u-i)^2 + C3[i](u-i)^3.

#include "core/numlib/Numlib.h"

#include <cstddef>

struct SplineCoefficients
{
    TArray C0; // y_i, the value at the right end of piece i
    TArray C1; // slope at the right end
    TArray C2; // half the second derivative at abscissa i; 0 at both ends
    TArray C3;
};

struct SplineResult
{
    SplineCoefficients coefficients;
    TArray values;      // entry k at abscissa (k + 1) / 50
    TArray derivatives; // per sample step
    std::size_t count = 0; // 50 * (n - 1), 0 for fewer than two samples
    double valuesMax = 0.0;
    double derivativesMax = 0.0;
};

// Points per sample interval.
constexpr std::size_t SplineSubSteps = 50;

// The pieces of a spline of n samples, read in place from four coefficient arrays of at least
// n entries each: they must outlive the view.
struct SplinePieces
{
    const double *C0 = nullptr;
    const double *C1 = nullptr;
    const double *C2 = nullptr;
    const double *C3 = nullptr;
    std::size_t n = 0;
    // Held compactly: C1 and C3 null, each piece's made again from C0 and C2 as SetSystem3D
    // makes them (the same bits), piece 1's given here. Half the memory of a long curve.
    double firstC1 = 0.0;
    double firstC3 = 0.0;
    bool compact() const { return C1 == nullptr; }

    // Over arrays of n entries; none when an array is shorter.
    static SplinePieces of(const TArray &c0, const TArray &c1, const TArray &c2, const TArray &c3);
    static SplinePieces of(const SplineCoefficients &c) { return of(c.C0, c.C1, c.C2, c.C3); }
    // Over C0 and C2 alone; piece 1's C1 and C3 are read from c, which may then drop them.
    static SplinePieces compactOf(const SplineCoefficients &c);

    // Resampled points: 50 * (n - 1), none for fewer than two samples.
    std::size_t count() const { return n >= 2 ? SplineSubSteps * (n - 1) : 0; }
};

// Which resampled series a pass computes.
enum class SplineSeries { Values, Slopes, Both };

// Receives consecutive runs of resampled points in order: entries first .. first + count - 1 of
// the values and of the slopes (a series that was not asked for is null).
class ResampledRuns
{
public:
    virtual void take(std::size_t first, const double *values, const double *slopes, std::size_t count) = 0;

protected:
    ~ResampledRuns() = default;
};

// Resamples the pieces exactly as spline() does, without storing the whole series: each run
// is handed over from a small buffer, so a curve of millions of points costs no array of them.
void resampleSpline(const SplinePieces &pieces, SplineSeries series, ResampledRuns &runs);

// Resampled entries first .. last - 1 of the values (or with slopes set, of the slopes) into
// out, each exactly as resampleSpline gives it: a chart reads any stretch of a curve this way.
void resampleEntries(const SplinePieces &pieces, bool slopes, std::size_t first, std::size_t last, double *out);

// The smallest and the largest of resampled entries first .. last - 1 of the values or the
// slopes (first < last), exactly those of the entries themselves. A piece whose cubic cannot
// reach beyond the extremes found so far is passed over, so a long stretch costs a few
// evaluations per piece rather than fifty.
struct ResampledExtremes
{
    double min, max;
};
ResampledExtremes resampledExtremes(const SplinePieces &pieces, bool slopes, std::size_t first, std::size_t last);

// Sizes the four arrays to n (keeping what fits) and fills pieces 1 .. n-1 from y[0 .. n-1].
void SetSystem3D(const TArray &y, std::size_t n, SplineCoefficients &coefficients);

// Thomas elimination on rows 1 .. N-1, N = a.size() - 1; the solution replaces d there.
// b is changed in place. Needs N >= 2 (at least one unknown); does nothing otherwise.
void System_3D(const TArray &a, TArray &b, const TArray &c, TArray &d);

// Piece i and its derivative at abscissa u.
double F3(const SplineCoefficients &coefficients, std::size_t i, double u);
double F3p(const SplineCoefficients &coefficients, std::size_t i, double u);

SplineResult spline(const TArray &samples, std::size_t n);
// The same into result, whose values and derivatives keep their storage when it is large
// enough: a new spline of millions of points then costs no fresh pages.
void spline(const TArray &samples, std::size_t n, SplineResult &result);
// The spline without its resampled arrays: coefficients, count and both maxima, the values and
// derivatives left empty and their storage released. A curve drawn straight from the pieces
// (resampleSpline) needs nothing more.
void splinePiecesOnly(const TArray &samples, std::size_t n, SplineResult &result);
