/*
 * Appends normalised points of a series read in place, range by range, after what the vectors
 * already hold.
 */
#include "core/analysis/DelayPortraitPoints.h"

#include "core/analysis/DelayEmbedding.h"

#include <algorithm>

// Lag 0 becomes 1 and the dimension is held to 2 or 3, so d - 1 in vectorCount cannot wrap.
DelayPortraitPoints::DelayPortraitPoints(const TArray &values, double max, std::size_t lag, int dimension)
    : values_(&values), max_(max), lag_(std::max<std::size_t>(lag, 1)), dimension_(std::clamp(dimension, 2, 3))
{
}

std::size_t DelayPortraitPoints::count() const
{
    return delay::vectorCount(values_->size(), lag_, static_cast<std::size_t>(dimension_));
}

void DelayPortraitPoints::appendTo(std::size_t first, std::size_t last, QVector<double> &xs, QVector<double> &ys,
                                   QVector<double> *colours) const
{
    // Keeps the furthest read inside the series: 100 values, lag 10, dimension 3 give 80 points,
    // the last reading entry 99.
    last = std::min(last, count());
    if (first >= last)
        return;
    const auto added = static_cast<qsizetype>(last - first);
    xs.reserve(xs.size() + added);
    ys.reserve(ys.size() + added);
    const bool coloured = colours && dimension_ >= 3;
    if (coloured)
        colours->reserve(colours->size() + added);
    for (std::size_t k = first; k < last; ++k) {
        xs.append(x(k));
        ys.append(y(k));
        if (coloured)
            colours->append(colour(k));
    }
}
