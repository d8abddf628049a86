#pragma once
// Recurrence quantification of a delay embedding, by the definitions of Marwan, Romano, Thiel and
// Kurths (Physics Reports 438, 2007). Points y_i = (x_i, x_(i+tau), ..., x_(i+(m-1)tau)) recur,
// R(i, j) = 1, when ||y_i - y_j|| <= epsilon. Every convention that changes the numbers is a
// setting, so that they can be shown beside them.
//
// The plot is never held: its rows and diagonals are swept on all cores, each packed into bits a
// piece at a time, and only line histograms are kept, so N = 100,000 points take a few megabytes.
// Counts are integers merged in a fixed order: results do not depend on the number of threads.

#include "core/base/LoadControl.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace rqa {

enum class Norm { Maximum, Euclidean };
enum class ThresholdKind {
    Distance, // epsilon given in the series' units
    Rate,     // epsilon chosen so that a given share of the pairs recur
};

struct Settings
{
    std::size_t tau = 1;
    std::size_t dimension = 3;
    Norm norm = Norm::Maximum;
    ThresholdKind threshold = ThresholdKind::Distance;
    double epsilon = 0.0;    // Distance
    double rate = 0.03;      // Rate: the share of the pairs outside the Theiler window, 0 .. 1
    std::size_t theiler = 1; // diagonals |i - j| < theiler are left out; the main one always
    std::size_t lmin = 2;    // shortest diagonal line that counts as one
    std::size_t vmin = 2;    // shortest vertical line that counts as one
    bool borderLines = true; // lines that touch the plot's border count

    // The Theiler window in force: at least 1, the main diagonal.
    std::size_t window() const { return theiler < 1 ? 1 : theiler; }
};

// A value a measure does not have (no line long enough, no recurrence).
inline constexpr double Undefined = std::numeric_limits<double>::quiet_NaN();

struct Measures
{
    std::size_t points = 0;        // N, embedded points
    double epsilon = 0.0;          // the threshold used, in the series' units
    std::uint64_t pairs = 0;       // cells (i, j) outside the Theiler window, both triangles
    std::uint64_t recurrences = 0; // of them recurrent
    // Lines in the whole plot (both triangles), by length: diagonal[l], vertical[v]. Lines cut
    // by the border are left out when the settings say so. Index 0 is unused.
    std::vector<std::uint64_t> diagonal;
    std::vector<std::uint64_t> vertical;

    double RR = Undefined;   // recurrences / pairs
    double DET = Undefined;  // sum_{l>=lmin} l P(l) / sum_{l>=1} l P(l)
    double L = Undefined;    // sum_{l>=lmin} l P(l) / sum_{l>=lmin} P(l)
    std::size_t Lmax = 0;    // longest diagonal line of at least lmin, 0 when none
    double DIV = Undefined;  // 1 / Lmax
    double ENTR = Undefined; // -sum p(l) ln p(l), p(l) = P(l) / sum_{l>=lmin} P(l)
    double LAM = Undefined;  // sum_{v>=vmin} v P(v) / sum_{v>=1} v P(v)
    double TT = Undefined;   // sum_{v>=vmin} v P(v) / sum_{v>=vmin} P(v)
    std::size_t Vmax = 0;    // longest vertical line of at least vmin, 0 when none
};

// The measures from line histograms: what measure() ends with, open so that a plot worked by
// hand can be checked line by line.
void fillMeasures(Measures &measures, std::size_t lmin, std::size_t vmin);

// Embedded points that `samples` values give.
std::size_t pointCount(std::size_t samples, const Settings &settings);

// The distance of two embedded points in the settings' norm.
double distance(const double *x, std::size_t i, std::size_t j, const Settings &settings);

// The smallest epsilon at which at least `rate` of the pairs outside the Theiler window recur:
// the ceil(rate * pairs)-th smallest of their distances, found exactly by radix selection.
double epsilonForRate(const double *x, std::size_t samples, const Settings &settings,
                      const LoadControl &control = {});

// The measures of x[0 .. samples-1]. Throws LoadCancelled when the control's flag is set.
Measures measure(const double *x, std::size_t samples, const Settings &settings, const LoadControl &control = {});

// RR, DET and LAM for many thresholds in one pass over the pairs: every distance is computed
// once and stored as the index of the first threshold it lies within. The settings' threshold
// is ignored; the others hold.
struct Sweep
{
    std::vector<double> epsilon; // ascending
    std::vector<double> RR, DET, LAM;
};
// Ascending thresholds: count values evenly spaced up to `largest`, the first at largest/count.
std::vector<double> sweepThresholds(double largest, std::size_t count);
inline constexpr std::size_t MaxSweepThresholds = 64;
Sweep sweep(const double *x, std::size_t samples, const Settings &settings, const std::vector<double> &epsilon,
            const LoadControl &control = {});

// The measures in sliding windows of `length` embedded points, `step` apart. A fixed rate picks
// each window's own epsilon.
struct Window
{
    std::size_t first = 0; // first embedded point
    std::size_t samples = 0; // samples the window covers: first .. first + samples - 1
    double middle = 0.0;   // the middle of those samples, in samples from the start
    Measures measures;
};
std::vector<Window> windows(const double *x, std::size_t samples, const Settings &settings, std::size_t length,
                            std::size_t step, const LoadControl &control = {});

// The largest distance between two embedded points in the settings' norm, an upper bound for
// the Euclidean norm (the diagonal of the box), for choosing sweep thresholds.
double diameter(const double *x, std::size_t samples, const Settings &settings);

} // namespace rqa
