#pragma once
// The first worksheet of a workbook as texts: the rectangle from A1 to the last used cell.
// Cells are kept sparsely, column by column, in the data base's compact codes, so a far cell
// costs what it holds and a column moves into the data base without a copy; the whole import
// stays within a budget of cells and stored bytes.

#include "core/data/CellColumn.h"

#include "core/base/LoadControl.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <string_view>
#include <vector>

struct WorkbookLimits
{
    // Unpacked bytes of all parts read from an .xlsx together; beyond it the file is refused.
    std::int64_t maxUnpackedBytes = std::int64_t(512) << 20;
    // Non-empty cells kept, and the bytes they take (texts and their index).
    std::int64_t maxCells = 20'000'000;
    std::int64_t maxStoredBytes = std::int64_t(400) << 20;
    // How the worksheet is cut to be read on several threads; the cells do not depend on it.
    std::size_t pieceBytes = std::size_t(1) << 20;
    int readerThreads = 0; // 0: by the cores
    // Progress in bytes of the big part read, and Cancel, for a read off the window's thread.
    const LoadControl *control = nullptr;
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
    // The same for a text in UTF-8 as QString::fromUtf8 reads it: a leading byte order mark
    // dropped, what is no UTF-8 replaced.
    void setCellUtf8(std::int64_t col, std::int64_t row, std::string_view text);
    // The same for a text known to be valid UTF-8, kept as it is.
    void setCellValidUtf8(std::int64_t col, std::int64_t row, std::string_view text);

    static bool isValidUtf8(std::string_view text);
    static std::int64_t utf16Length(std::string_view validUtf8);

    // Appends the cells of a sheet read beside this one, as if written after its own; with a
    // shift, that sheet's rows were counted from a row it did not know, this many rows down.
    void absorb(WorkbookSheet &&other, std::int64_t rowShift = 0);
    // Orders what came out of order; readers call it once, before the sheet is read.
    void finish();

    // A cell never written reads as the empty text.
    QString cell(std::int64_t col, std::int64_t row) const;
    std::int64_t storedColumns() const { return static_cast<std::int64_t>(columns_.size()); }
    std::int64_t cellCount() const { return cells_; }
    std::int64_t cellsIn(std::int64_t col) const
    {
        return col >= 0 && col < storedColumns() ? static_cast<std::int64_t>(columns_[static_cast<std::size_t>(col)].rows.size()) : 0;
    }
    std::int64_t storedBytes() const { return bytes_; }
    const WorkbookLimits &limits() const { return limits_; }
    // Bytes of text one more cell may still hold within the budget.
    std::int64_t textRoom() const { return (limits_.maxStoredBytes - bytes_) / 2; }
    // The failure of a cell whose text, as it is gathered, outgrows textRoom().
    [[noreturn]] void textTooLong(std::int64_t col, std::int64_t row) const;
    // "A1" for column 0, row 0.
    static QString cellName(std::int64_t col, std::int64_t row);

    // Calls f(row, text) for the stored cells of one column, in ascending rows; text is a QString.
    template <typename F>
    void forEachCell(std::int64_t col, F &&f) const
    {
        if (col < 0 || col >= storedColumns())
            return;
        const Column &column = columns_[static_cast<std::size_t>(col)];
        for (std::size_t i = 0; i < column.rows.size(); ++i)
            f(std::int64_t(column.rows[i]), CellColumn::decode(column.codes[i], column.texts));
    }
    // One column's cells as a column of the data base; the sheet keeps none of them.
    CellColumn takeColumn(std::int64_t col);
    // Frees one column's cells once they were taken; other columns may be read meanwhile.
    void dropColumn(std::int64_t col);

private:
    struct Column
    {
        PodBuffer<std::int32_t> rows;
        PodBuffer<CellColumn::Code> codes;
        CellColumn::TextBuffer texts;
        bool ordered = true;
    };
    Column &columnFor(std::int64_t col, std::int64_t row, std::int64_t utf16Length);
    void store(Column &column, std::int64_t row, CellColumn::Code code);
    // col -1: where the budget was spent is not known.
    [[noreturn]] void overBudget(std::int64_t col, std::int64_t row) const;

    WorkbookLimits limits_;
    std::vector<Column> columns_;
    std::int64_t cells_ = 0;
    std::int64_t bytes_ = 0;
};

// Excel's sheet size.
inline constexpr std::int64_t kExcelMaxRows = 1048576;
inline constexpr std::int64_t kExcelMaxCols = 16384;
