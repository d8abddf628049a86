/*
 * Maps a column and row index onto one CellColumn per column. Reads go through columnAt, whose
 * null for an index outside columns_ becomes an empty text, nullopt or 0, so reading never grows
 * the store; writes lengthen columns_ first. Bounds come from the stored columns, not from the
 * visible counts, which limit only emptyVisibleCells.
 */
#include "core/data/CellStore.h"

#include <algorithm>

const CellColumn *CellStore::columnAt(std::int64_t col) const
{
    if (col < 0 || col >= storedColumns())
        return nullptr;
    return &columns_[static_cast<std::size_t>(col)];
}

QString CellStore::cell(std::int64_t col, std::int64_t row) const
{
    const CellColumn *column = columnAt(col);
    return column && row >= 0 ? column->text(row) : QString();
}

QString CellStore::cellHead(std::int64_t col, std::int64_t row, qsizetype maxChars, bool *cut) const
{
    // Cleared first, since head is not called for a missing column or a negative row.
    if (cut)
        *cut = false;
    const CellColumn *column = columnAt(col);
    return column && row >= 0 ? column->head(row, maxChars, cut) : QString();
}

std::int64_t CellStore::plainNumbers(std::int64_t col, std::int64_t first, std::int64_t count, double *out) const
{
    const CellColumn *column = columnAt(col);
    return column && first >= 0 ? column->plainNumbers(first, count, out) : 0;
}

std::optional<double> CellStore::plainNumber(std::int64_t col, std::int64_t row) const
{
    const CellColumn *column = columnAt(col);
    return column && row >= 0 ? column->plainNumber(row) : std::nullopt;
}

void CellStore::setCell(std::int64_t col, std::int64_t row, QStringView text)
{
    if (col < 0 || row < 0)
        return;
    if (col >= storedColumns()) {
        // Writing an empty text into a cell that was never stored changes nothing.
        if (text.isEmpty())
            return;
        // With 2 columns stored, writing to column 5 makes 6, columns 2 to 4 empty. Growing can
        // move the columns, so a pointer from columnAt must not be kept across it.
        columns_.resize(static_cast<std::size_t>(col) + 1);
    }
    columns_[static_cast<std::size_t>(col)].set(row, text);
}

std::int64_t CellStore::storedRows(std::int64_t col) const
{
    const CellColumn *column = columnAt(col);
    return column ? column->storedRows() : 0;
}

bool CellStore::anyCellInRow(std::int64_t row) const
{
    return row >= 0 && std::any_of(columns_.begin(), columns_.end(),
                                   [row](const CellColumn &column) { return column.holds(row); });
}

void CellStore::clearCells() { columns_.clear(); }

void CellStore::emptyVisibleCells()
{
    // Row 0, the name, is emptied too; cells beyond either count keep their texts.
    const std::int64_t cols = std::min(colCount_, storedColumns());
    for (std::int64_t c = 0; c < cols; ++c)
        columns_[static_cast<std::size_t>(c)].emptyRows(rowCount_);
}

void CellStore::setColumn(std::int64_t col, CellColumn column)
{
    if (col < 0)
        return;
    if (col >= storedColumns())
        columns_.resize(static_cast<std::size_t>(col) + 1);
    columns_[static_cast<std::size_t>(col)] = std::move(column);
}

void CellStore::overlay(CellStore &&other)
{
    colCount_ = other.colCount_;
    rowCount_ = other.rowCount_;
    // With nothing here to keep, the columns change hands whole and no text is built.
    if (columns_.empty()) {
        columns_ = std::move(other.columns_);
        return;
    }
    for (std::int64_t c = 0; c < other.storedColumns(); ++c) {
        const CellColumn &source = other.columns_[static_cast<std::size_t>(c)];
        // Empty rows inside a run are visited too and erase the cell here; rows between runs are
        // not.
        source.forEachStored([this, c](std::int64_t row, const QString &text) { setCell(c, row, text); });
    }
    other.clearCells();
}
