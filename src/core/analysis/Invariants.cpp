/*
 * Turns a series into settings for its two invariants, and the measured curves into a Lyapunov
 * exponent and a correlation dimension. The settings come first and feed computeInvariants(),
 * whose curves go to the suggest functions or straight to the estimates with a range of the
 * user's. Ranges count entries of the curve arrays, so suggestion and estimate must build the same
 * abscissae. Each estimate starts with its negative verdict and returns early with it when the
 * data do not suffice.
 */
#include "core/analysis/Invariants.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace delay {

namespace {
constexpr std::size_t FewestPairs = 20;
constexpr double SlopeTolerance = 0.05;
constexpr double PlateauTolerance = 0.05;
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
}

double meanPeriod(const double *x, std::size_t n)
{
    if (n < 2)
        return 0;
    long double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += x[i];
    const auto mean = static_cast<double>(sum / static_cast<long double>(n));
    std::size_t crossings = 0;
    // Strict on one side only, so a series that pauses exactly on the mean while rising counts
    // once. The values 0, 1, 0, 1, 0, 1, 0, 1 cross four times: 8 / 4 gives a period of 2.
    for (std::size_t i = 1; i < n; ++i)
        if (x[i - 1] < mean && x[i] >= mean)
            ++crossings;
    return crossings == 0 ? 0 : static_cast<double>(n) / static_cast<double>(crossings);
}

InvariantSettings defaultInvariantSettings(const double *x, std::size_t n, std::size_t tau, std::size_t m)
{
    InvariantSettings settings;
    const double period = meanPeriod(x, n);
    // A period of 0, from a series without crossings, becomes an orbit of one sample.
    const auto orbit = static_cast<std::size_t>(std::lround(std::max(period, 1.0)));
    // Raised before use, so that the window and both curves' settings share the same delay.
    tau = std::max<std::size_t>(tau, 1);
    DivergenceSettings &divergence = settings.divergence;
    divergence.tau = tau;
    divergence.dimension = std::max<std::size_t>(m, 1);
    divergence.window = std::max(orbit, tau);
    divergence.steps = std::clamp<std::size_t>(4 * orbit, 20, std::max<std::size_t>(n / 4, 1));
    double low = 0, high = 0;
    // An empty series has no element to dereference; its range stays 0.
    if (n > 0) {
        const auto [lo, hi] = std::minmax_element(x, x + n);
        low = *lo;
        high = *hi;
    }
    divergence.radius = 0.02 * (high - low);
    CorrelationSettings &correlation = settings.correlation;
    correlation.tau = tau;
    correlation.window = divergence.window;
    return settings;
}

InvariantCurves computeInvariants(const double *x, std::size_t n, const InvariantSettings &settings,
                                  const LoadControl &control)
{
    InvariantCurves curves;
    curves.divergence = divergenceCurve(x, n, settings.divergence, control.stage(0, 2, 1000));
    curves.sums = correlationSums(x, n, settings.correlation, control.stage(1, 2, 1000));
    return curves;
}

FitRange suggestDivergenceRange(const DivergenceCurve &curve)
{
    // The abscissa of S is its own index; estimateLyapunov() rebuilds the same one.
    std::vector<double> k(curve.S.size());
    std::iota(k.begin(), k.end(), 0.0);
    return straightestRange(k, curve.S, 1);
}

std::vector<double> logRadii(const CorrelationSums &sums)
{
    std::vector<double> out;
    for (double r : sums.radii)
        out.push_back(std::log(r));
    return out;
}

std::vector<double> logSums(const CorrelationSums &sums, std::size_t m)
{
    std::vector<double> out;
    if (m == 0 || m > sums.C.size())
        return out;
    // NaN rather than a dropped entry keeps position k in step with logRadii().
    for (double c : sums.C[m - 1])
        out.push_back(c > 0 ? std::log(c) : Nan);
    return out;
}

FitRange suggestCorrelationRange(const CorrelationSums &sums)
{
    const std::size_t M = sums.dimensions();
    if (M == 0)
        return {};
    // ln C averaged over the upper half of the dimensions, where the slopes should agree: its
    // local slopes are theirs averaged.
    const std::size_t from = M / 2 + 1;
    // With M = 10 this averages dimensions 6 .. 10, each weighted 1/5. A radius with too few pairs
    // in one dimension turns NaN and stays so, since adding later dimensions to NaN changes
    // nothing.
    std::vector<double> y(sums.radii.size(), 0.0);
    for (std::size_t m = from; m <= M; ++m) {
        const std::vector<double> logC = logSums(sums, m);
        for (std::size_t k = 0; k < y.size(); ++k)
            y[k] = sums.pairs[m - 1][k] < FewestPairs ? Nan : y[k] + logC[k] / static_cast<double>(M - from + 1);
    }
    return straightestRange(logRadii(sums), y, 0, true, 5, SlopeTolerance);
}

LyapunovEstimate estimateLyapunov(const DivergenceCurve &curve, FitRange range, double samplingInterval)
{
    LyapunovEstimate estimate;
    estimate.range = range;
    if (!range.valid())
        return estimate;
    std::vector<double> k(curve.S.size());
    std::iota(k.begin(), k.end(), 0.0);
    estimate.fit = fitLine(k, curve.S, range);
    // Two points always lie on a line, so their fit would say nothing about its error.
    if (!estimate.fit.defined() || estimate.fit.points < 3)
        return estimate;
    // A slope of 0.05 per sample at an interval of 0.01 is 5 per time unit; an interval that is
    // not positive counts as 1.
    const double dt = samplingInterval > 0 ? samplingInterval : 1;
    estimate.perSample = estimate.fit.slope;
    estimate.perTime = estimate.fit.slope / dt;
    estimate.errorPerSample = estimate.fit.slopeError;
    estimate.errorPerTime = estimate.fit.slopeError / dt;
    // A slope of 0 is ruled out first, since with an error of 0 it would pass. At slope 0.2 an
    // error of 0.01 is accepted and 0.03 is not; a NaN error fails too.
    const bool trusted = estimate.fit.slope != 0 && estimate.fit.slopeError <= 0.1 * std::fabs(estimate.fit.slope);
    estimate.verdict = trusted ? LyapunovEstimate::Verdict::Estimate : LyapunovEstimate::Verdict::Unreliable;
    return estimate;
}

DimensionEstimate estimateDimension(const CorrelationSums &sums, FitRange range)
{
    DimensionEstimate estimate;
    estimate.range = range;
    const std::size_t M = sums.dimensions();
    if (M == 0 || !range.valid())
        return estimate;
    const std::vector<double> x = logRadii(sums);
    // Undefined fits are stored as well, so that entry m - 1 remains dimension m.
    for (std::size_t m = 1; m <= M; ++m)
        estimate.dimensions.push_back(fitLine(x, logSums(sums, m), range));
    const LineFit &top = estimate.dimensions[M - 1];
    if (!top.defined() || top.points < 3)
        return estimate;
    // The cap of 0.25 takes over once the top slope exceeds 5.
    const double tolerance = std::min(0.25, PlateauTolerance * std::fabs(top.slope));
    std::size_t from = M;
    while (from > 1) {
        const LineFit &below = estimate.dimensions[from - 2];
        // Compared with the top slope, not the neighbour's, so a slow drift cannot stretch the
        // plateau. Slopes 1.0, 1.7, 1.95, 2.0 have tolerance 0.1: 1.95 joins, 1.7 ends the run,
        // and D2 is 1.975 with spread 0.05. The negated test also stops at NaN.
        if (!below.defined() || !(std::fabs(below.slope - top.slope) <= tolerance))
            break;
        --from;
    }
    estimate.plateauFrom = from;
    long double sum = 0;
    double least = top.slope, largest = top.slope;
    for (std::size_t m = from; m <= M; ++m) {
        const double s = estimate.dimensions[m - 1].slope;
        sum += s;
        least = std::min(least, s);
        largest = std::max(largest, s);
    }
    estimate.D2 = static_cast<double>(sum / static_cast<long double>(M - from + 1));
    estimate.spread = largest - least;
    // With one or two dimensions a plateau of one is accepted, as there is too little to show
    // growth. D2 and spread are filled in whatever the verdict.
    const bool growing = M >= 3 && from == M;
    estimate.verdict = growing || !(top.slope > 0) ? DimensionEstimate::Verdict::NoScalingRegion
                                                   : DimensionEstimate::Verdict::Estimate;
    return estimate;
}

} // namespace delay
