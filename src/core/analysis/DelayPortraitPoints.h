#pragma once
// The points of a delay portrait: point k is (x_k, x_(k+lag)), and for dimension 3 also
// x_(k+2 lag) as its colour, each normalised by the series' maximum like the other portraits,
// so all three lie within -1 .. 1. Reads the series in place: smoothed series of millions of
// values are not copied three times.

#include "core/numlib/Numlib.h"

#include <QVector>
#include <cstddef>

class DelayPortraitPoints
{
public:
    // values must outlive the points; lag in entries of values (50 per sample for a spline).
    DelayPortraitPoints(const TArray &values, double max, std::size_t lag, int dimension);

    int dimension() const { return dimension_; }
    std::size_t lag() const { return lag_; }
    // n - (dimension - 1) lag, or 0.
    std::size_t count() const;
    double x(std::size_t k) const { return Normir(*values_, k, max_); }
    double y(std::size_t k) const { return Normir(*values_, k + lag_, max_); }
    // The third coordinate; 0 in dimension 2.
    double colour(std::size_t k) const { return dimension_ >= 3 ? Normir(*values_, k + 2 * lag_, max_) : 0.0; }

    // Appends the points first .. last - 1, clipped to count(), in order; colours only when
    // given and in dimension 3.
    void appendTo(std::size_t first, std::size_t last, QVector<double> &xs, QVector<double> &ys,
                  QVector<double> *colours = nullptr) const;

private:
    const TArray *values_;
    double max_;
    std::size_t lag_;
    int dimension_;
};
