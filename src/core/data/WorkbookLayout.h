#pragma once
// Where the table of a worksheet starts: note lines above it are left out, and the first row
// left holds the column names or is already a row of values.

#include "core/data/CellStore.h"

#include <cstdint>

struct WorkbookLayout
{
    // Rows above the table (a title, notes) that are not read.
    int skipLines = 0;
    // The first row read holds the column names; without one they are "Column 1", "Column 2", ...
    bool header = true;

    // The worksheet as it stands: its first row names the columns.
    bool asRead() const { return skipLines == 0 && header; }
    friend bool operator==(const WorkbookLayout &, const WorkbookLayout &) = default;
};

// From the first rows of a worksheet's cells (rows: its last used row): the table starts at the
// first row as wide as most rows below; it has a header when that row holds no number while a
// row below does.
WorkbookLayout guessWorkbookLayout(const CellStore &cells, std::int64_t rows, std::int64_t cols);

// The cells as the layout reads them, and the rows (DbRowCount) they then hold. The cells of
// a worksheet read as it stands are returned as they are.
struct LaidOutWorkbook
{
    CellStore cells;
    std::int64_t rows = 0;
};
LaidOutWorkbook layOutWorkbook(CellStore cells, std::int64_t rows, std::int64_t cols, const WorkbookLayout &layout);
