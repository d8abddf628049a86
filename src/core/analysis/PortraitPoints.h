#pragma once
// The points of a portrait: point k has the k-th value of one array as x and the k-th value of
// another as y, each normalised by its own array's maximum. Plain values, no chart.

#include "core/numlib/Numlib.h"

#include <QVector>
#include <cstddef>

class PortraitPoints
{
public:
    // Points over arrays of their own.
    PortraitPoints(TArray xValues, double xMax, TArray yValues, double yMax);
    // Points over arrays that outlive them: series of millions of values are not copied.
    static PortraitPoints over(const TArray &xValues, double xMax, const TArray &yValues, double yMax);

    // They may read arrays of their own: copies would read the original's.
    PortraitPoints(const PortraitPoints &) = delete;
    PortraitPoints &operator=(const PortraitPoints &) = delete;

    // As many points as both arrays have values: a shorter X column is never read beyond its end.
    std::size_t count() const { return xs_->size() < ys_->size() ? xs_->size() : ys_->size(); }
    double x(std::size_t k) const { return Normir(*xs_, k, xMax_); }
    double y(std::size_t k) const { return Normir(*ys_, k, yMax_); }
    // What each coordinate was divided by (its magnitude), and the coordinates before it.
    double xMaximum() const { return xMax_; }
    double yMaximum() const { return yMax_; }
    double rawX(std::size_t k) const { return (*xs_)[k]; }
    double rawY(std::size_t k) const { return (*ys_)[k]; }

    // Appends the points first .. last - 1, clipped to count(), in order.
    void appendTo(std::size_t first, std::size_t last, QVector<double> &xs, QVector<double> &ys) const;

private:
    PortraitPoints(const TArray *xValues, double xMax, const TArray *yValues, double yMax);

    TArray ownX_;
    TArray ownY_;
    const TArray *xs_;
    double xMax_ = 0.0;
    const TArray *ys_;
    double yMax_ = 0.0;
};
