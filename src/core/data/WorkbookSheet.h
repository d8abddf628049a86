#pragma once
// The first worksheet of a workbook as texts: the rectangle from A1 to the last used cell.

#include <QString>
#include <cstdint>
#include <vector>

struct WorkbookSheet
{
    // Rows and columns of the rectangle A1 .. last used cell; at least 1 x 1.
    std::int64_t rows = 1;
    std::int64_t cols = 1;
    // columns[c][r]; a column may be shorter than rows, and missing cells are empty.
    std::vector<std::vector<QString>> columns;

    QString cell(std::int64_t col, std::int64_t row) const;
    void setCell(std::int64_t col, std::int64_t row, QString &&text);
};

// Excel's sheet size.
inline constexpr std::int64_t kExcelMaxRows = 1048576;
inline constexpr std::int64_t kExcelMaxCols = 16384;
