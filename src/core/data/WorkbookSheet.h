#pragma once
// The first worksheet of a workbook as texts: the rectangle from A1 to the last used cell.
// Cells are kept sparsely, column by column, so a far cell costs what it holds; the whole
// import stays within a budget of cells and stored bytes.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

struct WorkbookLimits
{
    // Unpacked bytes of all parts read from an .xlsx together; beyond it the file is refused.
    std::int64_t maxUnpackedBytes = std::int64_t(512) << 20;
    // Non-empty cells kept, and the bytes they take (texts and their index).
    std::int64_t maxCells = 20'000'000;
    std::int64_t maxStoredBytes = std::int64_t(400) << 20;
};

class WorkbookSheet
{
public:
    explicit WorkbookSheet(const WorkbookLimits &limits = {});

    // Rows and columns of the rectangle A1 .. last used cell; at least 1 x 1.
    std::int64_t rows = 1;
    std::int64_t cols = 1;

    // An empty text stores nothing; a cell written twice keeps its last text.
    // Throws WorkbookFault when the budget is spent.
    void setCell(std::int64_t col, std::int64_t row, QStringView text);

    // Appends the cells of a sheet read beside this one, as if written after its own.
    void absorb(WorkbookSheet &&other);
    // Orders what came out of order; readers call it once, before the sheet is read.
    void finish();

    // A cell never written reads as the empty text.
    QString cell(std::int64_t col, std::int64_t row) const;
    std::int64_t storedColumns() const { return static_cast<std::int64_t>(columns_.size()); }
    std::int64_t cellCount() const { return cells_; }
    std::int64_t cellsIn(std::int64_t col) const
    {
        return col >= 0 && col < storedColumns() ? static_cast<std::int64_t>(columns_[static_cast<std::size_t>(col)].entries.size()) : 0;
    }
    std::int64_t storedBytes() const { return bytes_; }

    // Calls f(row, QStringView) for the stored cells of one column, in ascending rows.
    template <typename F>
    void forEachCell(std::int64_t col, F &&f) const
    {
        if (col < 0 || col >= storedColumns())
            return;
        const Column &column = columns_[static_cast<std::size_t>(col)];
        for (const Entry &entry : column.entries)
            f(std::int64_t(entry.row), textOf(column, entry));
    }
    // Frees one column's cells once they were taken; other columns may be read meanwhile.
    void dropColumn(std::int64_t col);

private:
    struct Entry
    {
        std::int32_t row;
        std::uint32_t length;
        std::uint64_t offset;
    };
    struct Column
    {
        std::vector<Entry> entries;
        std::u16string chars;
        bool ordered = true;
    };
    static QStringView textOf(const Column &column, const Entry &entry)
    {
        return QStringView(column.chars.data() + entry.offset, static_cast<qsizetype>(entry.length));
    }
    [[noreturn]] void overBudget() const;

    WorkbookLimits limits_;
    std::vector<Column> columns_;
    std::int64_t cells_ = 0;
    std::int64_t bytes_ = 0;
};

// Excel's sheet size.
inline constexpr std::int64_t kExcelMaxRows = 1048576;
inline constexpr std::int64_t kExcelMaxCols = 16384;
