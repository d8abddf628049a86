#pragma once
// The data base as texts: column c, row 0 the column's name, rows 1.. its values.
// Cells outside the visible counts are kept and read like any other.
//
// Each column keeps its cells compactly (see CellColumn): a QString is made only when a cell
// is read, and dropping a table frees one block or two per column.

#include "core/data/CellColumn.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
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
    // At most maxChars characters of a cell, for showing it; cut is set when it is longer.
    QString cellHead(std::int64_t col, std::int64_t row, qsizetype maxChars, bool *cut = nullptr) const;
    // The value of a cell holding a plain decimal ("-12.50", "0,25"): what the locale-aware
    // conversion gives for its text once its separator is the user's. nullopt for other cells.
    std::optional<double> plainNumber(std::int64_t col, std::int64_t row) const;
    // The same for consecutive rows from `first`, up to the first cell that is not a plain
    // decimal: see CellColumn::plainNumbers.
    std::int64_t plainNumbers(std::int64_t col, std::int64_t first, std::int64_t count, double *out) const;

    // Appends in ascending row order are O(1) amortised; a cell far below the others costs
    // only itself.
    void setCell(std::int64_t col, std::int64_t row, QStringView text);
    void setCell(std::int64_t col, std::int64_t row, const QString &text) { setCell(col, row, QStringView(text)); }

    // Number of columns that hold stored cells, and rows stored in one column.
    std::int64_t storedColumns() const { return static_cast<std::int64_t>(columns_.size()); }
    std::int64_t storedRows(std::int64_t col) const;
    // Whether any column holds a stored, non-empty cell in this row.
    bool anyCellInRow(std::int64_t row) const;

    // Drops every stored cell; the visible counts stay. O(columns).
    void clearCells();
    // Empties the text of every cell in the visible rectangle.
    void emptyVisibleCells();

    // Bulk loading: the column replaces whatever column col held.
    void setColumn(std::int64_t col, CellColumn column);
    // Every cell that other stores replaces the one here; the others stay. Counts are other's.
    void overlay(CellStore &&other);

private:
    const CellColumn *columnAt(std::int64_t col) const;

    std::int64_t colCount_ = 1;
    std::int64_t rowCount_ = 1;
    std::vector<CellColumn> columns_;
};
