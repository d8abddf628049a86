#include "core/data/WorkbookLayout.h"

#include "core/base/NumberText.h"

#include <algorithm>
#include <map>

namespace {

// How far down the guess looks for the table's start, and how many rows it weighs.
constexpr std::int64_t kLeadingRows = 50;
constexpr std::int64_t kWeighedRows = 200;

std::int64_t filledCells(const CellStore &cells, std::int64_t row, std::int64_t cols)
{
    std::int64_t filled = 0;
    for (std::int64_t c = 0; c < cols; ++c)
        filled += cells.cell(c, row).trimmed().isEmpty() ? 0 : 1;
    return filled;
}

bool holdsNumber(const CellStore &cells, std::int64_t row, std::int64_t cols)
{
    for (std::int64_t c = 0; c < cols; ++c)
        if (NumberText::isValue(cells.cell(c, row)))
            return true;
    return false;
}

} // namespace

WorkbookLayout guessWorkbookLayout(const CellStore &cells, std::int64_t rows, std::int64_t cols)
{
    WorkbookLayout layout;
    const std::int64_t weighed = std::min(rows, kWeighedRows);
    std::vector<std::int64_t> filled(static_cast<std::size_t>(weighed));
    std::map<std::int64_t, std::int64_t> widths; // cells filled -> rows that many
    for (std::int64_t r = 0; r < weighed; ++r) {
        filled[static_cast<std::size_t>(r)] = filledCells(cells, r, cols);
        if (filled[static_cast<std::size_t>(r)] > 0)
            ++widths[filled[static_cast<std::size_t>(r)]];
    }
    // The most common width, the wider one on a tie; a table of one column cannot be told from notes.
    std::int64_t width = 0, most = 0;
    for (const auto &[cellsFilled, count] : widths)
        if (count >= most) {
            width = cellsFilled;
            most = count;
        }
    if (width < 2)
        return layout;
    std::int64_t start = 0;
    while (start < std::min(weighed, kLeadingRows) && filled[static_cast<std::size_t>(start)] < width)
        ++start;
    // A table from the first row is read as it stands, its first row the names.
    if (start == 0 || start == std::min(weighed, kLeadingRows))
        return layout;
    layout.skipLines = static_cast<int>(start);
    layout.header = !holdsNumber(cells, start, cols);
    return layout;
}

LaidOutWorkbook layOutWorkbook(CellStore cells, std::int64_t rows, std::int64_t cols, const WorkbookLayout &layout)
{
    LaidOutWorkbook laid;
    if (layout.asRead()) {
        laid.cells = std::move(cells);
        laid.rows = rows;
        return laid;
    }
    const std::int64_t skip = std::clamp<std::int64_t>(layout.skipLines, 0, rows);
    const std::int64_t named = layout.header ? 0 : 1;
    CellStore out;
    out.setColCount(cells.colCount());
    if (!layout.header)
        for (std::int64_t c = 0; c < cols; ++c)
            out.setCell(c, 0, QStringLiteral("Column %1").arg(c + 1));
    for (std::int64_t r = skip; r < cells.rowCount(); ++r)
        for (std::int64_t c = 0; c < cols; ++c) {
            const QString text = cells.cell(c, r);
            if (!text.isEmpty())
                out.setCell(c, r - skip + named, text);
        }
    laid.rows = rows - skip + named;
    out.setRowCount(cells.rowCount() - skip + named);
    laid.cells = std::move(out);
    return laid;
}
