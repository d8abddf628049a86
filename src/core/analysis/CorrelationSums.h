#pragma once
// The correlation sums of Grassberger and Procaccia (1983) for embedding dimensions 1 .. M:
//
//     C_m(eps) = #{ i < j, j - i > w : |y_i(m) - y_j(m)| < eps } / #{ i < j, j - i > w },
//
// over the same N - (M-1) tau vectors in every dimension (so that the curves compare), at
// radii spaced evenly in ln eps. Distances in the maximum norm or the Euclidean one. Every
// pair closer than the largest radius in dimension 1 is counted exactly; pairs further apart
// in dimension 1 are further apart in every dimension and are passed over at once.

#include "core/analysis/NeighbourTree.h"
#include "core/base/LoadControl.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace delay {

struct CorrelationSettings
{
    std::size_t tau = 1;
    std::size_t largestDimension = 10; // M
    std::size_t window = 0;            // Theiler window w
    std::size_t radiusCount = 48;      // 32 .. 64 in the window
    // The radii run from smallest to largest; 0 chooses them from the series' range R: R / 4
    // and R / 4000. Pairs beyond the largest radius cost next to nothing.
    double smallestRadius = 0;
    double largestRadius = 0;
    Norm norm = Norm::Maximum;
};

struct CorrelationSums
{
    std::vector<double> radii;                     // ascending
    std::vector<std::vector<std::uint64_t>> pairs; // [m - 1][k]: pairs closer than radii[k]
    std::vector<std::vector<double>> C;            // [m - 1][k]: pairs[m-1][k] / allPairs
    std::uint64_t allPairs = 0;
    std::size_t vectors = 0;

    std::size_t dimensions() const { return C.size(); }
};

// The radii the settings give for a series whose values span `range`; empty when they cannot.
std::vector<double> correlationRadii(const CorrelationSettings &settings, double range);

// The sums of x[0 .. n-1] on all cores; the counts are exact, so the result does not depend
// on their number. Reports the reference vectors done and throws LoadCancelled when the
// control's flag is set.
CorrelationSums correlationSums(const double *x, std::size_t n, const CorrelationSettings &settings,
                                const LoadControl &control = {});

// The local slopes d ln C / d ln eps of dimension m between neighbouring radii, at their
// geometric means (midRadii); NaN where either sum is 0.
std::vector<double> localSlopes(const CorrelationSums &sums, std::size_t m);
std::vector<double> midRadii(const CorrelationSums &sums);

} // namespace delay
