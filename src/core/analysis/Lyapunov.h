#pragma once
// The largest Lyapunov exponent from a series, by the average logarithmic divergence of
// neighbouring delay vectors (Rosenstein, Collins and De Luca 1993; Kantz 1994).
//
// Vectors y_i = (x_i, x_(i+tau), ..., x_(i+(m-1)tau)); both the reference vectors and their
// neighbours are the first N - (m-1) tau - K, so that every pair can be followed K steps.
// Rosenstein: j(i) the nearest neighbour of y_i at a distance above 0 with |i - j| > w, and
//     S(k) = < ln |y_(i+k) - y_(j(i)+k)| >_i.
// Kantz: U_i every such neighbour closer than the radius, and
//     S(k) = < ln ( mean over j in U_i of |y_(i+k) - y_(j+k)| ) >_i,
// over the references with a neighbour. Natural logarithms; a distance of 0 at step k leaves
// that term out. The slope of S(k) over its straight stretch is the exponent per sample.

#include "core/analysis/NeighbourTree.h"
#include "core/base/LoadControl.h"

#include <cstddef>
#include <vector>

namespace delay {

enum class DivergenceMethod {
    Rosenstein, // the nearest neighbour
    Kantz,      // every neighbour within the radius
};

struct DivergenceSettings
{
    std::size_t tau = 1;
    std::size_t dimension = 2; // m
    std::size_t window = 0;    // Theiler window w
    std::size_t steps = 20;    // K
    Norm norm = Norm::Maximum;
    DivergenceMethod method = DivergenceMethod::Rosenstein;
    double radius = 0;         // Kantz's neighbourhood, in the series' units
};

struct DivergenceCurve
{
    std::vector<double> S;          // k = 0 .. K; NaN where no term
    std::vector<std::size_t> terms; // the logarithms averaged at k
    std::size_t references = 0;     // reference vectors with a neighbour
    std::size_t vectors = 0;        // N - (m-1) tau - K, the vectors searched
};

// The vectors searched for n samples; 0 when too few.
std::size_t divergenceVectors(std::size_t n, const DivergenceSettings &settings);

// S(k) of x[0 .. n-1] on all cores; the result does not depend on their number. Reports the
// reference vectors done and throws LoadCancelled when the control's flag is set.
DivergenceCurve divergenceCurve(const double *x, std::size_t n, const DivergenceSettings &settings,
                                const LoadControl &control = {});

} // namespace delay
