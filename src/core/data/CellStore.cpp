#include "core/data/CellStore.h"

#include <algorithm>

QString CellStore::cell(std::int64_t col, std::int64_t row) const
{
    if (col < 0 || row < 0 || col >= storedColumns())
        return {};
    const auto &cells = columns_[static_cast<std::size_t>(col)];
    if (row >= static_cast<std::int64_t>(cells.size()))
        return {};
    return cells[static_cast<std::size_t>(row)];
}

std::vector<QString> &CellStore::column(std::int64_t col)
{
    if (col >= storedColumns())
        columns_.resize(static_cast<std::size_t>(col) + 1);
    return columns_[static_cast<std::size_t>(col)];
}

void CellStore::setCell(std::int64_t col, std::int64_t row, const QString &text)
{
    setCell(col, row, QString(text));
}

void CellStore::setCell(std::int64_t col, std::int64_t row, QString &&text)
{
    if (col < 0 || row < 0)
        return;
    // Writing an empty text into a cell that was never stored changes nothing.
    if (text.isEmpty() && (col >= storedColumns() || row >= storedRows(col)))
        return;
    auto &cells = column(col);
    if (row >= static_cast<std::int64_t>(cells.size()))
        cells.resize(static_cast<std::size_t>(row) + 1);
    cells[static_cast<std::size_t>(row)] = std::move(text);
}

std::int64_t CellStore::storedRows(std::int64_t col) const
{
    if (col < 0 || col >= storedColumns())
        return 0;
    return static_cast<std::int64_t>(columns_[static_cast<std::size_t>(col)].size());
}

bool CellStore::anyCellInRow(std::int64_t row) const
{
    return std::any_of(columns_.begin(), columns_.end(), [row](const std::vector<QString> &cells) {
        return row >= 0 && row < static_cast<std::int64_t>(cells.size())
               && !cells[static_cast<std::size_t>(row)].isEmpty();
    });
}

void CellStore::clearCells() { columns_.clear(); }

void CellStore::emptyVisibleCells()
{
    const std::int64_t cols = std::min(colCount_, storedColumns());
    for (std::int64_t c = 0; c < cols; ++c) {
        auto &cells = columns_[static_cast<std::size_t>(c)];
        const std::int64_t rows = std::min<std::int64_t>(rowCount_, cells.size());
        for (std::int64_t r = 0; r < rows; ++r)
            cells[static_cast<std::size_t>(r)] = QString();
    }
}
