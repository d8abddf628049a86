#pragma once
// Least-squares polynomial smoothing of a column (mnk).

#include "core/numlib/Numlib.h"

#include <cstddef>

// The degrees the smoothing offers; others are clamped into 0 .. 10.
constexpr int LeastSquaresMaxDegree = 10;

struct LeastSquaresFit
{
    // P_0 .. P_degree of the polynomial in the raw sample index k (P_l belongs to k^l), as
    // SplineC1 holds them. Only stored: far from k = 0 they cancel badly, so nothing evaluates
    // through them.
    TArray coefficients;
    TArray values;      // the fitted value at every k = 0 .. n-1
    TArray derivatives; // d/dk at every k, per sample step
    double valuesMax = 0.0;
    double derivativesMax = 0.0;
};

// The true least-squares polynomial of the given degree through samples[0 .. n-1] at the
// abscissae k = 0 .. n-1. Fewer than degree + 1 values fit the highest degree they determine
// (n - 1; a single value gives a constant with derivative 0). Maxima come from Maxa.
LeastSquaresFit fitLeastSquares(const TArray &samples, std::size_t n, int degree);
