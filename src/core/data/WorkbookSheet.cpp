#include "core/data/WorkbookSheet.h"

QString WorkbookSheet::cell(std::int64_t col, std::int64_t row) const
{
    if (col < 0 || row < 0 || col >= static_cast<std::int64_t>(columns.size()))
        return {};
    const auto &cells = columns[static_cast<std::size_t>(col)];
    return row < static_cast<std::int64_t>(cells.size()) ? cells[static_cast<std::size_t>(row)] : QString();
}

void WorkbookSheet::setCell(std::int64_t col, std::int64_t row, QString &&text)
{
    if (col < 0 || row < 0)
        return;
    if (col >= static_cast<std::int64_t>(columns.size()))
        columns.resize(static_cast<std::size_t>(col) + 1);
    auto &cells = columns[static_cast<std::size_t>(col)];
    if (row >= static_cast<std::int64_t>(cells.size()))
        cells.resize(static_cast<std::size_t>(row) + 1);
    cells[static_cast<std::size_t>(row)] = std::move(text);
}
