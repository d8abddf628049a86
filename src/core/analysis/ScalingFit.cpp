/*
 * Fits a least-squares line to part of a sampled curve and searches for the longest part whose
 * local slopes agree. The two functions do not call each other; a FitRange joins them, since the
 * one straightestRange returns can go straight into fitLine. When no stretch qualifies that range
 * is 0 .. 0, from which fitLine takes at most one point and returns an undefined fit.
 */
#include "core/analysis/ScalingFit.h"

#include <algorithm>
#include <cmath>

namespace delay {

LineFit fitLine(const std::vector<double> &x, const std::vector<double> &y, FitRange range)
{
    LineFit fit;
    const std::size_t end = std::min({range.last + 1, x.size(), y.size()});
    long double sumX = 0, sumY = 0;
    std::size_t n = 0;
    for (std::size_t k = range.first; k < end; ++k)
        if (std::isfinite(x[k]) && std::isfinite(y[k])) {
            sumX += x[k];
            sumY += y[k];
            ++n;
        }
    fit.points = n;
    if (n < 2)
        return fit;
    // Differences from the means keep sxx and sxy from being small remainders of large sums. For
    // (0, 0), (1, 1), (2, 3): sxx = 2, sxy = 3, slope 1.5, intercept -1/6.
    const long double meanX = sumX / n, meanY = sumY / n;
    long double sxx = 0, sxy = 0;
    for (std::size_t k = range.first; k < end; ++k)
        if (std::isfinite(x[k]) && std::isfinite(y[k])) {
            const long double dx = x[k] - meanX;
            sxx += dx * dx;
            sxy += dx * (y[k] - meanY);
        }
    // Equal x values leave sxx at 0. The slope then stays NaN although points is already set, so
    // defined() is false.
    if (!(sxx > 0))
        return fit;
    const long double slope = sxy / sxx;
    const long double intercept = meanY - slope * meanX;
    fit.slope = static_cast<double>(slope);
    fit.intercept = static_cast<double>(intercept);
    // Two points would divide by n - 2 = 0, so their slopeError stays NaN.
    if (n >= 3) {
        long double residuals = 0;
        for (std::size_t k = range.first; k < end; ++k)
            if (std::isfinite(x[k]) && std::isfinite(y[k])) {
                const long double r = y[k] - (intercept + slope * x[k]);
                residuals += r * r;
            }
        fit.slopeError = static_cast<double>(std::sqrt(residuals / (n - 2) / sxx));
    }
    return fit;
}

FitRange straightestRange(const std::vector<double> &x, const std::vector<double> &y, std::size_t from,
                          bool positive, std::size_t shortest, double tolerance)
{
    const std::size_t n = std::min(x.size(), y.size());
    FitRange best;
    if (n < 2 || shortest < 2)
        return best;
    // slopes[k] joins points k and k + 1; NaN where either is missing.
    std::vector<double> slopes(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double dx = x[k + 1] - x[k];
        slopes[k] = std::isfinite(y[k]) && std::isfinite(y[k + 1]) && dx > 0 ? (y[k + 1] - y[k]) / dx
                                                                            : std::numeric_limits<double>::quiet_NaN();
    }
    std::size_t bestLength = 0;
    for (std::size_t a = from; a + 1 < n; ++a) {
        // The slopes of the range a .. b, kept sorted as b grows, give its median, least and largest.
        std::vector<double> sorted;
        for (std::size_t b = a + 1; b < n; ++b) {
            const double s = slopes[b - 1];
            if (!std::isfinite(s))
                break;
            sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), s), s);
            const double least = sorted.front(), largest = sorted.back();
            // No median can bring both ends within the tolerance any more: they differ in sign,
            // or the larger magnitude exceeds the smaller by more than (1 + t) / (1 - t).
            const double small = std::min(std::fabs(least), std::fabs(largest));
            const double big = std::max(std::fabs(least), std::fabs(largest));
            // Further slopes can only widen least .. largest, so this break is final for the start
            // a. With a tolerance of 0.1, slopes 1.0 and 1.2 go on (1.08 <= 1.1), 1.0 and 1.25
            // stop (1.125 > 1.1). A slope of 0 stops the range too.
            if (!(least > 0 || largest < 0) || big * (1 - tolerance) > small * (1 + tolerance))
                break;
            const std::size_t length = b - a + 1;
            if (length < shortest || length <= bestLength)
                continue;
            const std::size_t count = sorted.size();
            const double median = count % 2 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
            const double spread = tolerance * std::fabs(median);
            // Failing here does not end the range, as later slopes can move the median: 1.0, 1.0,
            // 1.2 fails at 0.1 (median 1.0), but with 1.1, 1.1 added the median is 1.1 and all
            // five fit.
            if (median != 0 && least >= median - spread && largest <= median + spread && (median > 0 || !positive)) {
                best = {a, b};
                bestLength = length;
            }
        }
    }
    return best;
}

} // namespace delay
