/*
 * Takes over two arrays with their maxima and copies a clipped range of normalised points onto the
 * end of two chart vectors.
 */
#include "portraits/PortraitPoints.h"

#include <utility>

PortraitPoints::PortraitPoints(TArray xValues, double xMax, TArray yValues, double yMax)
    : xValues_(std::move(xValues)), xMax_(xMax), yValues_(std::move(yValues)), yMax_(yMax)
{
}

void PortraitPoints::appendTo(std::size_t first, std::size_t last, QVector<double> &xs, QVector<double> &ys) const
{
    if (last > count())
        last = count();
    // Must come before the reserves: last - first is unsigned and would wrap for an empty or
    // reversed range.
    if (first >= last)
        return;
    xs.reserve(xs.size() + static_cast<qsizetype>(last - first));
    ys.reserve(ys.size() + static_cast<qsizetype>(last - first));
    for (std::size_t k = first; k < last; ++k) {
        xs.append(x(k));
        ys.append(y(k));
    }
}
