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
