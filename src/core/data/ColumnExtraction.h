#pragma once
// One grid column to numbers.

#include "core/data/CellStore.h"
#include "core/data/ColumnCut.h"
#include "core/numlib/Numlib.h"

#include <QString>
#include <cstdint>
#include <vector>

struct ColumnValues
{
    TArray values;
    // The last text handed to the conversion, after blanks were removed and the separator set.
    QString lastText;
    ColumnCut cut;
    // The grid row of each value when empty cells were passed over; empty when value k is of row
    // k + 1, as it always is when the column ends at its first empty cell.
    std::vector<std::int64_t> rows;
};

// Reads rows 1, 2, ... of the column up to its first empty or all-blank cell, or, passing over
// such cells, to its last stored cell. A cell that does not convert throws AppError "Row %d of
// column '%s': '%s' is not a valid floating point value". A negative column throws "List index
// out of bounds (%d)" when row 1 holds any cell, else reads as empty.
ColumnValues readColumnValues(const CellStore &cells, std::int64_t column,
                              EmptyCells emptyCells = EmptyCells::EndColumn);

// Only the cut: how many values the column gives, of how many rows, where it has its first
// empty cell between values. No value is converted, so a cell that is no number does not throw
// (it counts as a value).
ColumnCut inspectColumn(const CellStore &cells, std::int64_t column, EmptyCells emptyCells = EmptyCells::EndColumn);

// The values of another column in the rows that a column's values came from (rows as in
// ColumnValues::rows; empty: rows 1..count), so that the time of a row stays with its value.
// An empty cell in one of those rows throws AppError "Row %d of column '%s' is empty."; a cell
// that is no number throws as readColumnValues does.
TArray readColumnAtRows(const CellStore &cells, std::int64_t column, const std::vector<std::int64_t> &rows,
                        std::int64_t count);

// Keeps of two columns' values those of the rows both hold, in row order: the pairs of a
// portrait of one column against another. Nothing changes when neither passed over an empty
// cell (the shorter one's length then bounds the pairs).
void keepCommonRows(ColumnValues &a, ColumnValues &b);
