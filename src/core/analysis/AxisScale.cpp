/*
 * Converts between chart coordinates and the values an axis shows, by a straight line or by
 * interpolation in a shared array of times. The factories choose the mode: a scale that holds
 * times uses them, one without uses offset and factor. shown() and coordinate() undo each other,
 * so a change to the pieces of one must be made in the other.
 */
#include "core/analysis/AxisScale.h"

#include "core/InvariantsSeries.h"
#include "core/base/AppError.h"
#include "core/data/ColumnExtraction.h"

#include <algorithm>

AxisScale AxisScale::linear(double offset, double factor)
{
    AxisScale scale;
    scale.offset_ = offset;
    // coordinate() divides by the factor, so a zero, negative or NaN factor becomes 1.
    scale.factor_ = factor > 0.0 ? factor : 1.0;
    return scale;
}

AxisScale AxisScale::rows(std::int64_t rows, std::shared_ptr<const TArray> times)
{
    const double span = rows > 1 ? static_cast<double>(rows - 1) : 1.0;
    if (!times || times->size() < 2 || static_cast<std::int64_t>(times->size()) < rows)
        return linear(0.0, span);
    AxisScale scale;
    // At least two times, so that there is a piece to interpolate on even for a single row.
    scale.count_ = static_cast<std::size_t>(std::max<std::int64_t>(rows, 2));
    scale.times_ = std::move(times);
    scale.rowsPerCoordinate_ = span;
    return scale;
}

double AxisScale::shown(double coordinate) const
{
    if (!times_)
        return offset_ + factor_ * coordinate;
    const TArray &times = *times_;
    const double row = coordinate * rowsPerCoordinate_;
    const std::size_t last = count_ - 1;
    // The piece the row lies on; beyond the ends the first or last piece goes on.
    const std::size_t piece = row <= 0.0 ? 0 : std::min<std::size_t>(last - 1, static_cast<std::size_t>(row));
    const double t0 = times[piece];
    const double t1 = times[piece + 1];
    return t0 + (t1 - t0) * (row - static_cast<double>(piece));
}

double AxisScale::coordinate(double shown) const
{
    if (!times_)
        return (shown - offset_) / factor_;
    const TArray &times = *times_;
    const auto end = times.begin() + static_cast<std::ptrdiff_t>(count_);
    const auto above = std::upper_bound(times.begin(), end, shown);
    const std::size_t last = count_ - 1;
    // With times 0, 2, 6 and shown 3, above is index 2 and the piece 1, so row is 1 + 1/4 and the
    // coordinate 1.25 / 2 = 0.625. The times must rise strictly, as t1 - t0 is a divisor.
    const std::size_t piece = above == times.begin()
                                  ? 0
                                  : std::min<std::size_t>(last - 1, static_cast<std::size_t>(above - times.begin()) - 1);
    const double t0 = times[piece];
    const double t1 = times[piece + 1];
    const double row = static_cast<double>(piece) + (shown - t0) / (t1 - t0);
    return row / rowsPerCoordinate_;
}

TArray timeColumnValues(const CellStore &cells, std::int64_t except)
{
    const SamplingInterval interval = samplingInterval(cells, except);
    if (interval.column < 0)
        return {};
    try {
        return readColumnValues(cells, interval.column).values;
    } catch (const AppError &) {
        // A column that cannot be read counts as no time column.
        return {};
    }
}
