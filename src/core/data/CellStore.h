#pragma once
// The data base as texts: column c, row 0 the column's name, rows 1.. its values.
// Cells outside the visible counts are kept and read like any other.

#include <QString>
#include <cstdint>
#include <vector>

class CellStore
{
public:
    std::int64_t colCount() const { return colCount_; }
    std::int64_t rowCount() const { return rowCount_; }
    // Visible counts only: they allocate nothing per cell.
    void setColCount(std::int64_t count) { colCount_ = count < 0 ? 0 : count; }
    void setRowCount(std::int64_t count) { rowCount_ = count < 0 ? 0 : count; }

    // A cell never written reads as the empty text.
    QString cell(std::int64_t col, std::int64_t row) const;
    void setCell(std::int64_t col, std::int64_t row, const QString &text);
    void setCell(std::int64_t col, std::int64_t row, QString &&text);

    // Number of columns that hold stored cells, and rows stored in one column.
    std::int64_t storedColumns() const { return static_cast<std::int64_t>(columns_.size()); }
    std::int64_t storedRows(std::int64_t col) const;
    // Whether any column holds a stored, non-empty cell in this row.
    bool anyCellInRow(std::int64_t row) const;

    // Drops every stored cell; the visible counts stay.
    void clearCells();
    // Empties the text of every cell in the visible rectangle.
    void emptyVisibleCells();

    // Direct access for fast bulk loading of one column.
    std::vector<QString> &column(std::int64_t col);

private:
    std::int64_t colCount_ = 1;
    std::int64_t rowCount_ = 1;
    std::vector<std::vector<QString>> columns_;
};
