#pragma once
// What a chart's axis shows for its coordinates: the values a curve had before normalisation
// (the coordinate times the maximum's magnitude), or the time or sample number of the table's
// rows along the time graph (row r at coordinate r / (rows - 1)). Monotone both ways, so that
// ticks chosen at round shown values are placed at their coordinates.

#include "core/data/CellStore.h"
#include "core/numlib/Numlib.h"

#include <cstdint>
#include <memory>
#include <vector>

class AxisScale
{
public:
    // shown = offset + factor * coordinate; factor > 0.
    static AxisScale linear(double offset, double factor);
    // The rows of a curve of `rows` values along 0..1: row numbers from 0, or the values of
    // `times` (rising, at least `rows` of them) at those rows, straight between two rows and
    // beyond the ends by the nearest step. The times are shared, not copied.
    static AxisScale rows(std::int64_t rows, std::shared_ptr<const TArray> times = {});

    double shown(double coordinate) const;
    double coordinate(double shown) const;

private:
    double offset_ = 0.0;
    double factor_ = 1.0;
    std::shared_ptr<const TArray> times_; // none: linear
    std::size_t count_ = 0;               // the times used: the curve's rows
    double rowsPerCoordinate_ = 1.0;
};

// The table's time column for a curve of column `except`: the first other column whose name
// names time and whose values rise throughout, as the invariants take it; empty when none.
TArray timeColumnValues(const CellStore &cells, std::int64_t except);
