/*
 * Pairs two arrays into normalised points, reading through pointers that lead either to the
 * object's own arrays or to the caller's.
 */
#include "core/analysis/PortraitPoints.h"

#include <utility>

PortraitPoints::PortraitPoints(TArray xValues, double xMax, TArray yValues, double yMax)
    : ownX_(std::move(xValues)), ownY_(std::move(yValues)), xs_(&ownX_), xMax_(xMax), ys_(&ownY_), yMax_(yMax)
{
}

PortraitPoints::PortraitPoints(const TArray *xValues, double xMax, const TArray *yValues, double yMax)
    : xs_(xValues), xMax_(xMax), ys_(yValues), yMax_(yMax)
{
}

PortraitPoints PortraitPoints::over(const TArray &xValues, double xMax, const TArray &yValues, double yMax)
{
    return PortraitPoints(&xValues, xMax, &yValues, yMax);
}

void PortraitPoints::appendTo(std::size_t first, std::size_t last, QVector<double> &xs, QVector<double> &ys) const
{
    // Clipping last before the comparison makes a range that starts beyond the end empty, so the
    // subtraction below cannot wrap around.
    if (last > count())
        last = count();
    if (first >= last)
        return;
    xs.reserve(xs.size() + static_cast<qsizetype>(last - first));
    ys.reserve(ys.size() + static_cast<qsizetype>(last - first));
    for (std::size_t k = first; k < last; ++k) {
        xs.append(x(k));
        ys.append(y(k));
    }
}
