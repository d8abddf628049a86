#include "core/data/WorkbookSheet.h"

#include "core/data/WorkbookFault.h"

#include <algorithm>

WorkbookSheet::WorkbookSheet(const WorkbookLimits &limits) : limits_(limits) {}

void WorkbookSheet::setCell(std::int64_t col, std::int64_t row, QStringView text)
{
    if (col < 0 || row < 0 || col >= kExcelMaxCols || row >= kExcelMaxRows || text.isEmpty())
        return;
    if (col >= storedColumns())
        columns_.resize(static_cast<std::size_t>(col) + 1);
    Column &column = columns_[static_cast<std::size_t>(col)];
    ++cells_;
    bytes_ += static_cast<std::int64_t>(sizeof(Entry)) + 2 * text.size();
    if (cells_ > limits_.maxCells || bytes_ > limits_.maxStoredBytes)
        overBudget();
    if (!column.entries.empty() && column.entries.back().row >= row)
        column.ordered = false;
    column.entries.push_back({static_cast<std::int32_t>(row), static_cast<std::uint32_t>(text.size()), column.chars.size()});
    column.chars.append(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size()));
}

void WorkbookSheet::absorb(WorkbookSheet &&other)
{
    cells_ += other.cells_;
    bytes_ += other.bytes_;
    if (cells_ > limits_.maxCells || bytes_ > limits_.maxStoredBytes)
        overBudget();
    if (other.columns_.size() > columns_.size())
        columns_.resize(other.columns_.size());
    for (std::size_t c = 0; c < other.columns_.size(); ++c) {
        Column &into = columns_[c];
        Column &from = other.columns_[c];
        if (from.entries.empty())
            continue;
        if (into.entries.empty()) {
            into = std::move(from);
            continue;
        }
        into.ordered = into.ordered && from.ordered && from.entries.front().row > into.entries.back().row;
        const std::uint64_t shift = into.chars.size();
        into.chars += from.chars;
        for (Entry entry : from.entries) {
            entry.offset += shift;
            into.entries.push_back(entry);
        }
        from = Column();
    }
    other = WorkbookSheet(other.limits_);
}

void WorkbookSheet::finish()
{
    for (Column &column : columns_) {
        if (column.ordered)
            continue;
        // Stable, so of a cell written twice the last text comes last and is kept.
        std::stable_sort(column.entries.begin(), column.entries.end(),
                         [](const Entry &a, const Entry &b) { return a.row < b.row; });
        std::vector<Entry> kept;
        kept.reserve(column.entries.size());
        for (const Entry &entry : column.entries) {
            if (!kept.empty() && kept.back().row == entry.row)
                kept.back() = entry;
            else
                kept.push_back(entry);
        }
        column.entries = std::move(kept);
        column.ordered = true;
    }
}

QString WorkbookSheet::cell(std::int64_t col, std::int64_t row) const
{
    if (col < 0 || col >= storedColumns())
        return {};
    const Column &column = columns_[static_cast<std::size_t>(col)];
    const auto found = std::lower_bound(column.entries.begin(), column.entries.end(), row,
                                        [](const Entry &entry, std::int64_t r) { return entry.row < r; });
    if (found == column.entries.end() || found->row != row)
        return {};
    return textOf(column, *found).toString();
}

void WorkbookSheet::dropColumn(std::int64_t col)
{
    if (col >= 0 && col < storedColumns())
        columns_[static_cast<std::size_t>(col)] = Column();
}

void WorkbookSheet::overBudget() const
{
    if (cells_ > limits_.maxCells)
        throw WorkbookFault{QStringLiteral("The worksheet holds more than %1 cells; it is refused.").arg(limits_.maxCells)};
    throw WorkbookFault{QStringLiteral("The worksheet's cells take more than %1 MB; it is refused.")
                            .arg(limits_.maxStoredBytes >> 20)};
}
