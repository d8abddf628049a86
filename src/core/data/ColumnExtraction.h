#pragma once
// One grid column to numbers.

#include "core/data/CellStore.h"
#include "core/numlib/Numlib.h"

#include <QString>
#include <cstdint>

struct ColumnValues
{
    TArray values;
    // The last text handed to the conversion, after blanks were removed and the separator set.
    QString lastText;
};

// Reads rows 1, 2, ... of the column until the first empty or all-blank cell. A cell that does
// not convert throws AppError "Row %d of column '%s': '%s' is not a valid floating point value". A negative column
// throws "List index out of bounds (%d)" when row 1 holds any cell, else reads as empty.
ColumnValues readColumnValues(const CellStore &cells, std::int64_t column);
