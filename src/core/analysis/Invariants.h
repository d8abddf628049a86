#pragma once
// The two invariants of a series measured together: the settings that choose them (with the
// defaults the window and the command line start from), and the estimates read off their
// curves over a fit range, suggested or the user's.

#include "core/analysis/CorrelationSums.h"
#include "core/analysis/Lyapunov.h"
#include "core/analysis/ScalingFit.h"

#include <cstddef>
#include <vector>

namespace delay {

struct InvariantSettings
{
    DivergenceSettings divergence;
    CorrelationSettings correlation;
    double samplingInterval = 1; // time units per sample, for the exponent per time unit
};

// Samples per mean orbit: the samples over the upward crossings of the series' mean; 0 when it
// never crosses.
double meanPeriod(const double *x, std::size_t n);

// The settings for x[0 .. n-1] embedded at tau in m dimensions: the Theiler window one mean
// orbit (at least tau), K four mean orbits (at least 20, at most a quarter of the series),
// Kantz's radius 2 % of the range, M = 10, 48 radii.
InvariantSettings defaultInvariantSettings(const double *x, std::size_t n, std::size_t tau, std::size_t m);

struct LyapunovEstimate
{
    enum class Verdict {
        Estimate,       // the slope stands
        Unreliable,     // its standard error exceeds 10 % of its size
        NoLinearRegion, // no range given and none suggested, or too few points in it
    };
    FitRange range;
    LineFit fit;              // S(k) against k
    double perSample = 0;     // lambda per sample, the slope
    double perTime = 0;       // per time unit: the slope over the sampling interval
    double errorPerSample = 0;
    double errorPerTime = 0;
    Verdict verdict = Verdict::NoLinearRegion;
};

struct DimensionEstimate
{
    enum class Verdict {
        Estimate,
        NoScalingRegion, // slopes still grow with m, or no range where they level
    };
    FitRange range;                  // of the radii
    std::vector<LineFit> dimensions; // [m - 1]: the slope of ln C_m against ln eps
    std::size_t plateauFrom = 0;     // the m from which the slopes agree, up to M
    double D2 = 0;                   // their mean
    double spread = 0;               // their largest less their least
    Verdict verdict = Verdict::NoScalingRegion;
};

// The straightest stretch of S(k) after the first step (straightestRange's rule).
FitRange suggestDivergenceRange(const DivergenceCurve &curve);
// The stretch of radii where the local slopes level: the same rule, with a tolerance of 5 %, on
// ln C averaged over the dimensions M/2 + 1 .. M, over the radii where each has at least 20 pairs.
FitRange suggestCorrelationRange(const CorrelationSums &sums);

LyapunovEstimate estimateLyapunov(const DivergenceCurve &curve, FitRange range, double samplingInterval);
// The slopes of every dimension over the range; the plateau is the run of dimensions from M
// down whose slopes lie within min(0.25, 5 % of D2(M)) of D2(M). With M >= 3 a plateau of the
// largest dimension alone means the slopes still grow with m: no scaling region.
DimensionEstimate estimateDimension(const CorrelationSums &sums, FitRange range);

// Both curves of a series, S(k) first, then the correlation sums: progress as two stages of one
// run, Cancel through the control.
struct InvariantCurves
{
    DivergenceCurve divergence;
    CorrelationSums sums;
};
InvariantCurves computeInvariants(const double *x, std::size_t n, const InvariantSettings &settings,
                                  const LoadControl &control = {});

// ln eps and ln C_m, NaN where C is 0: the curve the dimension is fitted to.
std::vector<double> logRadii(const CorrelationSums &sums);
std::vector<double> logSums(const CorrelationSums &sums, std::size_t m);

} // namespace delay
