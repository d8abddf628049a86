#pragma once
// The points of a portrait: point k has the k-th value of one array as x and the k-th value of
// another as y, each normalised by its own array's maximum. Plain values, no chart.

#include "numlib/Numlib.h"

#include <QVector>
#include <cstddef>

class PortraitPoints
{
public:
    PortraitPoints() = default;
    PortraitPoints(TArray xValues, double xMax, TArray yValues, double yMax);

    // As many points as both arrays have values: a shorter X column is never read beyond its end.
    std::size_t count() const { return xValues_.size() < yValues_.size() ? xValues_.size() : yValues_.size(); }
    double x(std::size_t k) const { return Normir(xValues_, k, xMax_); }
    double y(std::size_t k) const { return Normir(yValues_, k, yMax_); }

    // Appends the points first .. last - 1, clipped to count(), in order.
    void appendTo(std::size_t first, std::size_t last, QVector<double> &xs, QVector<double> &ys) const;

private:
    TArray xValues_;
    double xMax_ = 0.0;
    TArray yValues_;
    double yMax_ = 0.0;
};
