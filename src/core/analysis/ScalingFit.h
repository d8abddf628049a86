#pragma once
// Straight lines through the invariants' curves: the least-squares line over a chosen range of
// points with the standard error of its slope, and the suggestion of the range where a curve
// is straight (or its local slopes level).

#include <cstddef>
#include <limits>
#include <vector>

namespace delay {

// Points first .. last (inclusive) of a curve, as indices into its arrays.
struct FitRange
{
    std::size_t first = 0;
    std::size_t last = 0;
    bool valid() const { return last > first; }
    bool operator==(const FitRange &) const = default;
};

struct LineFit
{
    double slope = std::numeric_limits<double>::quiet_NaN();
    double intercept = std::numeric_limits<double>::quiet_NaN();
    // sqrt(sum of squared residuals / (n - 2) / sum of (x - mean x)^2); NaN below 3 points.
    double slopeError = std::numeric_limits<double>::quiet_NaN();
    std::size_t points = 0; // the points of the range with finite x and y
    bool defined() const { return points >= 2 && slope == slope; }
};

// The least-squares line y = intercept + slope x through the points of the range whose x and
// y are finite (two passes about the means, in long double).
LineFit fitLine(const std::vector<double> &x, const std::vector<double> &y, FitRange range);

// The straight stretch of a curve y(x): among all ranges of at least `shortest` points, from
// point `from` on, the longest whose local slopes (y[k+1] - y[k]) / (x[k+1] - x[k]) all lie
// within `tolerance` (a fraction) of their median's magnitude, the median not 0 (above 0 when
// `positive`); the first of equally long ones. An invalid range when there is none.
FitRange straightestRange(const std::vector<double> &x, const std::vector<double> &y, std::size_t from = 1,
                          bool positive = false, std::size_t shortest = 5, double tolerance = 0.1);

} // namespace delay
