/*
 * Finds the extremes of a stretch of points and the point at a given key, without ever listing the
 * curve's points. The constructor takes over the arrays, scans the points once into blocks of
 * extremes, folds those blocks level by level until one is left, and only then slims a spline's
 * own coefficients. A later query scans the ragged ends of its range and lets gather() climb the
 * levels for the whole blocks between. Searches bisect on computed keys and need no pyramid.
 * CurvePrefix translates between shown points and curve indices, so most of its work ends up in
 * DrawnCurve.
 */
#include "core/analysis/DrawnCurve.h"

#include "core/base/Parallel.h"
#include "core/numlib/LargeArray.h"

#include <algorithm>
#include <limits>

namespace {

// The running extremes stand first in both calls, so a NaN in e loses the comparison and leaves
// them as they were.
void widen(DrawnCurve::Extremes &into, const DrawnCurve::Extremes &e)
{
    into.min = std::min(into.min, e.min);
    into.max = std::max(into.max, e.max);
}

// The neutral start for widen(): the first real value replaces both ends. A result with min above
// max therefore means that no point was seen.
constexpr DrawnCurve::Extremes kNone{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

} // namespace

DrawnCurve::DrawnCurve(const CurveSource &source, std::unique_ptr<CurveArrays> arrays)
    : source_(source), arrays_(std::move(arrays))
{
    n_ = source_.pointCount();
    if (!source_.mass) {
        pieces_ = source_.pieces;
        leaf_ = kSplineLeaf;
    }
    // scan() reads n_, pieces_ and leaf_, so all three must be set by now.
    buildPyramid();
    // Pieces of its own are kept as values and second derivatives alone.
    SplineCoefficients *own = arrays_ ? &arrays_->pieces : nullptr;
    // The pointer comparison tells whether the pieces read this object's own arrays; pieces held
    // elsewhere are left as they are.
    if (!source_.mass && own && pieces_.n >= 2 && pieces_.C0 == own->C0.data() && !pieces_.compact()) {
        pieces_ = SplinePieces::compactOf(*own);
        dropLarge(own->C1);
        dropLarge(own->C3);
        // The copy in source_ must follow, or source() would hand out pieces that still point into
        // the arrays just dropped.
        source_.pieces = pieces_;
    }
}

double DrawnCurve::rawValue(std::int64_t i) const
{
    if (source_.mass)
        return (*source_.mass)[static_cast<std::size_t>(i)];
    double value = 0.0;
    const auto k = static_cast<std::size_t>(i);
    resampleEntries(pieces_, source_.slopes, k, k + 1, &value);
    return value;
}

DrawnCurve::Extremes DrawnCurve::scan(std::int64_t first, std::int64_t last) const
{
    Extremes e = kNone;
    const double m = source_.obmax;
    if (source_.mass) {
        const double *values = source_.mass->data();
        for (std::int64_t i = first; i < last; ++i) {
            const double v = normalised(values[i], m);
            e.min = std::min(e.min, v);
            e.max = std::max(e.max, v);
        }
        return e;
    }
    // Division by the positive magnitude of the maximum keeps the order of the values.
    const ResampledExtremes raw =
        resampledExtremes(pieces_, source_.slopes, static_cast<std::size_t>(first), static_cast<std::size_t>(last));
    return {normalised(raw.min, m), normalised(raw.max, m)};
}

void DrawnCurve::buildPyramid()
{
    levels_.clear();
    if (n_ == 0)
        return;
    // Rounded up, so a short last block gets its own entry: 1,000,000 array points in leaves of 64
    // give 15,625 blocks, and the levels above hold 245, 4 and 1.
    const std::int64_t blocks = (n_ + leaf_ - 1) / leaf_;
    std::vector<Extremes> first(static_cast<std::size_t>(blocks));
    // Each piece of work fills its own blocks, so the result is the same on any thread count.
    constexpr std::int64_t kBlocksPerTask = 1024;
    const std::int64_t tasks = (blocks + kBlocksPerTask - 1) / kBlocksPerTask;
    parallelFor(static_cast<std::size_t>(tasks), static_cast<int>(workerCount()), [&](std::size_t task) {
        const std::int64_t b0 = static_cast<std::int64_t>(task) * kBlocksPerTask;
        const std::int64_t b1 = std::min(blocks, b0 + kBlocksPerTask);
        for (std::int64_t b = b0; b < b1; ++b)
            first[static_cast<std::size_t>(b)] = scan(b * leaf_, std::min(n_, (b + 1) * leaf_));
    });
    levels_.push_back(std::move(first));
    while (levels_.back().size() > 1) {
        const std::vector<Extremes> &below = levels_.back();
        std::vector<Extremes> above((below.size() + kFanOut - 1) / kFanOut, kNone);
        for (std::size_t b = 0; b < below.size(); ++b)
            widen(above[b / kFanOut], below[b]);
        // The reference below dies here, since push_back may move the levels; the loop takes a
        // fresh one each time round.
        levels_.push_back(std::move(above));
    }
}

// Widens into by blocks first .. last - 1 of level, taking whole blocks of the level above
// where they fit.
void DrawnCurve::gather(std::size_t level, std::int64_t first, std::int64_t last, Extremes &into) const
{
    const std::vector<Extremes> &blocks = levels_[level];
    if (level + 1 < levels_.size()) {
        // Rounding the start up and the end down keeps only groups that lie wholly inside. Blocks
        // 10 .. 199 give upFirst 1 and upLast 3: 10 .. 63 and 192 .. 199 are widened here, and
        // groups 1 and 2 are left to the level above.
        const std::int64_t upFirst = (first + kFanOut - 1) / kFanOut;
        const std::int64_t upLast = last / kFanOut;
        if (upFirst < upLast) {
            for (std::int64_t b = first; b < upFirst * kFanOut; ++b)
                widen(into, blocks[static_cast<std::size_t>(b)]);
            gather(level + 1, upFirst, upLast, into);
            for (std::int64_t b = upLast * kFanOut; b < last; ++b)
                widen(into, blocks[static_cast<std::size_t>(b)]);
            return;
        }
    }
    for (std::int64_t b = first; b < last; ++b)
        widen(into, blocks[static_cast<std::size_t>(b)]);
}

DrawnCurve::Extremes DrawnCurve::extremes(std::int64_t first, std::int64_t last) const
{
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, n_);
    if (first >= last)
        return kNone;
    // With leaves of 64 and 1000 points, the range 100 .. 999 scans points 100 .. 127 and gathers
    // blocks 2 .. 15, the last of which holds only 960 .. 999.
    const std::int64_t blockFirst = (first + leaf_ - 1) / leaf_;
    // The final block counts whole when the range reaches the curve's end.
    const std::int64_t blockLast = last == n_ ? (n_ + leaf_ - 1) / leaf_ : last / leaf_;
    // No whole block fits, so fewer than two leaves of points are scanned directly.
    if (blockFirst >= blockLast)
        return scan(first, last);
    Extremes e = scan(first, blockFirst * leaf_);
    gather(0, blockFirst, blockLast, e);
    if (last != n_)
        widen(e, scan(blockLast * leaf_, last));
    return e;
}

std::int64_t DrawnCurve::lowerBound(double k, std::int64_t from, std::int64_t to) const
{
    // Needs keys that do not fall with the index. Points before from have keys below k and points
    // at to or later do not, until the two meet.
    while (from < to) {
        const std::int64_t mid = from + (to - from) / 2;
        if (key(mid) < k)
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

std::int64_t DrawnCurve::upperBound(double k, std::int64_t from, std::int64_t to) const
{
    while (from < to) {
        const std::int64_t mid = from + (to - from) / 2;
        if (!(k < key(mid)))
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

std::int64_t DrawnCurve::nearest(double k) const
{
    if (n_ == 0)
        return -1;
    const std::int64_t at = lowerBound(k, 0, n_);
    if (at == n_)
        return n_ - 1;
    // The point found is the first not below k, so only it and its predecessor can be nearest; <=
    // gives a tie to the earlier one.
    if (at > 0 && k - key(at - 1) <= key(at) - k)
        return at - 1;
    return at;
}

std::size_t DrawnCurve::bytes() const
{
    // Counts capacity rather than size, so room reserved but unused is included.
    std::size_t total = 0;
    if (arrays_) {
        total += arrays_->values.capacity() * sizeof(double);
        for (const TArray *a : {&arrays_->pieces.C0, &arrays_->pieces.C1, &arrays_->pieces.C2, &arrays_->pieces.C3})
            total += a->capacity() * sizeof(double);
    }
    for (const auto &level : levels_)
        total += level.capacity() * sizeof(Extremes);
    return total;
}

CurvePrefix::CurvePrefix(const DrawnCurve &curve, std::int64_t end, bool skipSamples)
    : curve_(&curve), skip_(skipSamples)
{
    end = std::clamp<std::int64_t>(end, 0, curve.size());
    // The exclusive end turns into a count: with 50 entries per interval, end 101 covers indices 0
    // .. 100, of which 49 and 99 are left out, so 99 are shown.
    count_ = shownFrom(end);
}

DrawnCurve::Extremes CurvePrefix::extremes(std::int64_t first, std::int64_t last) const
{
    // The pyramid cannot leave points out, so a short stretch of a skipping run is walked point by
    // point instead.
    if (!skip_ || last - first > kScannedStretch)
        return curve_->extremes(at(first), curveEnd(last));
    DrawnCurve::Extremes e{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (std::int64_t j = first; j < last; ++j) {
        const double v = value(j);
        e.min = std::min(e.min, v);
        e.max = std::max(e.max, v);
    }
    return e;
}

std::int64_t CurvePrefix::lowerBound(double k, std::int64_t from, std::int64_t to) const
{
    if (from >= to)
        return to;
    // If the search lands on a left-out index, shownFrom() moves on to the next shown point: curve
    // index 49 becomes shown point 49, which is curve index 50.
    return std::min(to, shownFrom(curve_->lowerBound(k, at(from), curveEnd(to))));
}

std::int64_t CurvePrefix::upperBound(double k, std::int64_t from, std::int64_t to) const
{
    if (from >= to)
        return to;
    return std::min(to, shownFrom(curve_->upperBound(k, at(from), curveEnd(to))));
}

std::int64_t CurvePrefix::nearest(double k) const
{
    if (count_ == 0)
        return -1;
    // Searched again among the shown points, because the curve's own nearest point may be one that
    // is left out.
    const std::int64_t j = lowerBound(k, 0, count_);
    if (j == count_)
        return count_ - 1;
    if (j > 0 && k - key(j - 1) <= key(j) - k)
        return j - 1;
    return j;
}
