#pragma once
// What of a column its values are: the fact a chart states beside a curve cut at an empty cell.

#include <cstdint>

// What an empty or all-blank cell between values does: end the column there (the values below it
// are not read), or be passed over, so that the values around it read as one series.
enum class EmptyCells { EndColumn, Skip };

// How the values read stand to the rows the column fills, for telling the user what a curve
// leaves out. Rows are counted as the grid has them: the name is row 0.
struct ColumnCut
{
    EmptyCells emptyCells = EmptyCells::EndColumn;
    std::int64_t values = 0;        // values read
    std::int64_t rows = 0;          // the row of the column's last non-empty cell (0: none)
    std::int64_t firstEmptyRow = 0; // the first empty cell above a non-empty one; 0: none

    // The column ended at an empty cell with values below it, which were not read.
    bool cut() const { return emptyCells == EmptyCells::EndColumn && firstEmptyRow > 0; }
    // Empty cells between values were passed over.
    bool joined() const { return emptyCells == EmptyCells::Skip && firstEmptyRow > 0; }
    // The empty cells passed over (every non-empty cell of rows 1..rows is a value then).
    std::int64_t skippedCells() const { return joined() ? rows - values : 0; }
    bool operator==(const ColumnCut &) const = default;
};
