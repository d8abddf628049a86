#pragma once
// A Graph curve held as compactly as it is defined: the values of an array (raw, least squares
// or its derivative) or the pieces of a spline, at evenly spaced keys. Any point is computed on
// demand, and a pyramid of block minima and maxima gives the extremes of any stretch of points
// in O(log n) blocks, so a chart draws a curve of millions of points per pixel column without
// holding them: 0.25 bytes per point beside the values (a spline: 0.02 beside its pieces).

#include "core/analysis/CurvePoints.h"

#include <cstdint>
#include <memory>
#include <vector>

class DrawnCurve
{
public:
    struct Extremes
    {
        double min, max;
    };

    // Takes over the arrays that source reads. The pyramid is built on all cores.
    DrawnCurve(const CurveSource &source, std::unique_ptr<CurveArrays> arrays);

    std::int64_t size() const { return n_; }
    const CurveSource &source() const { return source_; }

    double key(std::int64_t i) const { return source_.key(i, n_); }
    // Point i's value before normalisation and as drawn.
    double rawValue(std::int64_t i) const;
    double value(std::int64_t i) const { return normalised(rawValue(i), source_.obmax); }

    // The drawn values of points first .. last - 1 (first < last <= size()).
    Extremes extremes(std::int64_t first, std::int64_t last) const;

    // The first point in [from, to) whose key is not below key (to when none).
    std::int64_t lowerBound(double key, std::int64_t from, std::int64_t to) const;
    // The first point in [from, to) whose key lies above key (to when none).
    std::int64_t upperBound(double key, std::int64_t from, std::int64_t to) const;
    // The point whose key is nearest to key, the earlier one on a tie; -1 for an empty curve.
    std::int64_t nearest(double key) const;

    // Bytes held: the arrays and the pyramid.
    std::size_t bytes() const;

    // Points per block of the pyramid's first level, and blocks per block of the next.
    static constexpr std::int64_t kArrayLeaf = 64;
    static constexpr std::int64_t kSplineLeaf = 64 * std::int64_t(SplineSubSteps);
    static constexpr std::int64_t kFanOut = 64;

private:
    Extremes scan(std::int64_t first, std::int64_t last) const;
    void gather(std::size_t level, std::int64_t first, std::int64_t last, Extremes &into) const;
    void buildPyramid();

    CurveSource source_;
    std::unique_ptr<CurveArrays> arrays_;
    SplinePieces pieces_;
    std::int64_t n_ = 0;
    std::int64_t leaf_ = kArrayLeaf;
    // levels_[L][b]: the extremes of points b * span(L) .. (b + 1) * span(L) - 1, where
    // span(L) = leaf_ * kFanOut^L; the last block of a level may be short.
    std::vector<std::vector<Extremes>> levels_;
};

// The points of a curve that an animation has drawn so far: those before end, where a spline run
// leaves out the point at every sample itself (each 50th). Indices here count the shown points
// only; the whole curve (end = size(), nothing left out) shows every point as it is.
class CurvePrefix
{
public:
    CurvePrefix(const DrawnCurve &curve, std::int64_t end, bool skipSamples);

    std::int64_t size() const { return count_; }
    // The curve's index of shown point j.
    std::int64_t at(std::int64_t j) const { return skip_ ? j + j / kShownPerInterval : j; }

    double key(std::int64_t j) const { return curve_->key(at(j)); }
    double rawValue(std::int64_t j) const { return curve_->rawValue(at(j)); }
    double value(std::int64_t j) const { return curve_->value(at(j)); }
    DrawnCurve::Extremes extremes(std::int64_t first, std::int64_t last) const;
    std::int64_t lowerBound(double key, std::int64_t from, std::int64_t to) const;
    std::int64_t upperBound(double key, std::int64_t from, std::int64_t to) const;
    std::int64_t nearest(double key) const;

    // Stretches up to this many points are scanned when points are left out; longer ones take
    // the curve's extremes, which may hold a sample point too (within a pixel on a dense curve).
    static constexpr std::int64_t kScannedStretch = 1 << 14;

private:
    static constexpr std::int64_t kInterval = std::int64_t(SplineSubSteps);
    static constexpr std::int64_t kShownPerInterval = kInterval - 1;
    // The first shown point at or after the curve's index i.
    std::int64_t shownFrom(std::int64_t i) const { return skip_ ? i - i / kInterval : i; }
    // The curve's indices from shown point first up to shown point last - 1.
    std::int64_t curveEnd(std::int64_t last) const { return last == 0 ? 0 : at(last - 1) + 1; }

    const DrawnCurve *curve_;
    bool skip_;
    std::int64_t count_;
};
