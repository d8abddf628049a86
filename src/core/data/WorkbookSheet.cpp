/*
 * Gathers a worksheet's cells column by column and hands them out again as texts or whole columns.
 * Each setter drops empty or out-of-range cells, has columnFor charge the cell against the budget,
 * then appends its row and code to two parallel buffers; long runs of cells are thus plain
 * appends. Rows may arrive in disorder, which is only noted in the column's flag, and finish()
 * must sort such columns before cell() can search them. Sheets filled separately are joined by
 * absorb(). Storing a cell does not update the public rows and cols.
 */
#include "core/data/WorkbookSheet.h"

#include "core/data/WorkbookFault.h"

#include <algorithm>
#include <numeric>

namespace {

// What a cell is charged: an index entry and its text in UTF-16, whatever it is stored as, so
// the budget does not depend on the reader.
constexpr std::int64_t kEntryBytes = 16;

} // namespace

// Counts without decoding, so the text must be valid UTF-8. A two-byte "é" gives 1, a four-byte
// emoji gives 1 + 1 = 2 for its surrogate pair.
std::int64_t WorkbookSheet::utf16Length(std::string_view utf8)
{
    std::int64_t length = 0;
    for (const char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        length += (byte & 0xC0) != 0x80; // every character once
        length += byte >= 0xF0;          // and a second unit beyond the BMP
    }
    return length;
}

bool WorkbookSheet::isValidUtf8(std::string_view text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // Shortest forms only, no surrogates, nothing beyond U+10FFFF.
        std::size_t length = 0;
        // Bounds of the second byte, which alone rules out the bad forms: E0 80 is too long a form
        // (below A0), ED A0 starts a surrogate (above 9F), F4 90 lies beyond U+10FFFF (above 8F).
        unsigned char low = 0x80, high = 0xBF;
        if (*p >= 0xC2 && *p <= 0xDF) {
            length = 2;
        } else if (*p >= 0xE0 && *p <= 0xEF) {
            length = 3;
            low = *p == 0xE0 ? 0xA0 : 0x80;
            high = *p == 0xED ? 0x9F : 0xBF;
        } else if (*p >= 0xF0 && *p <= 0xF4) {
            length = 4;
            low = *p == 0xF0 ? 0x90 : 0x80;
            high = *p == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The length is tested first, so a sequence cut off at the end of the text is rejected
        // before p[1] is read past it.
        if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high)
            return false;
        for (std::size_t i = 2; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += length;
    }
    return true;
}

WorkbookSheet::WorkbookSheet(const WorkbookLimits &limits) : limits_(limits) {}

// The reference returned holds until columns_ next grows, since the resize may move every column.
WorkbookSheet::Column &WorkbookSheet::columnFor(std::int64_t col, std::int64_t row, std::int64_t utf16Length)
{
    if (col >= storedColumns())
        columns_.resize(static_cast<std::size_t>(col) + 1);
    ++cells_;
    // A text of 3 UTF-16 units is charged 16 + 2 * 3 = 22 bytes. A cell written twice is charged
    // twice, and finish() gives nothing back.
    bytes_ += kEntryBytes + 2 * utf16Length;
    if (cells_ > limits_.maxCells || bytes_ > limits_.maxStoredBytes)
        overBudget(col, row);
    Column &column = columns_[static_cast<std::size_t>(col)];
    // An equal row counts as disorder too, so that finish() visits the column and removes the
    // duplicate.
    if (!column.rows.empty() && column.rows[column.rows.size() - 1] >= row)
        column.ordered = false;
    return column;
}

// Rows and codes must grow together: entry i of one belongs to entry i of the other. The cast
// loses nothing, as the setters keep rows below kExcelMaxRows.
void WorkbookSheet::store(Column &column, std::int64_t row, CellColumn::Code code)
{
    column.rows.push_back(static_cast<std::int32_t>(row));
    column.codes.push_back(code);
}

// An empty text returns early, so it does not erase what an earlier call stored in the cell.
void WorkbookSheet::setCell(std::int64_t col, std::int64_t row, QStringView text)
{
    if (col < 0 || row < 0 || col >= kExcelMaxCols || row >= kExcelMaxRows || text.isEmpty())
        return;
    Column &column = columnFor(col, row, text.size());
    const QByteArray utf8 = text.toUtf8();
    store(column, row, CellColumn::encode(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), column.texts));
}

void WorkbookSheet::setCellUtf8(std::int64_t col, std::int64_t row, std::string_view text)
{
    // Texts that QString::fromUtf8 would alter take the way through QString; the others are stored
    // without a conversion.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0 || !isValidUtf8(text))
        setCell(col, row, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    else
        setCellValidUtf8(col, row, text);
}

void WorkbookSheet::setCellValidUtf8(std::int64_t col, std::int64_t row, std::string_view text)
{
    if (col < 0 || row < 0 || col >= kExcelMaxCols || row >= kExcelMaxRows || text.empty())
        return;
    Column &column = columnFor(col, row, utf16Length(text));
    store(column, row, CellColumn::encode(text, column.texts));
}

// The budget is tested once for both sheets together, before any cell moves, and no single cell
// can be named as the one that spent it.
void WorkbookSheet::absorb(WorkbookSheet &&other, std::int64_t rowShift)
{
    cells_ += other.cells_;
    bytes_ += other.bytes_;
    if (cells_ > limits_.maxCells || bytes_ > limits_.maxStoredBytes)
        overBudget(-1, -1);
    if (other.columns_.size() > columns_.size())
        columns_.resize(other.columns_.size());
    for (std::size_t c = 0; c < other.columns_.size(); ++c) {
        Column &into = columns_[c];
        Column &from = other.columns_[c];
        const std::size_t count = from.rows.size();
        if (count == 0)
            continue;
        // Shifted before the order test below, which compares the rows of both sheets and needs
        // them counted from the same start.
        if (rowShift != 0)
            for (std::size_t i = 0; i < count; ++i)
                from.rows[i] += static_cast<std::int32_t>(rowShift);
        if (into.rows.empty()) {
            into = std::move(from);
            continue;
        }
        // Stays ordered only if the other sheet starts below this one's last row: 0..9 followed by
        // 10 does, followed by 9 does not.
        into.ordered = into.ordered && from.ordered && from.rows[0] > into.rows[into.rows.size() - 1];
        const std::size_t codesBefore = into.codes.size();
        into.codes.append(from.codes.data(), count);
        // The appended codes still refer to the other sheet's text buffer. They are moved by the
        // length of this one's, so this must happen before texts.append changes that length.
        CellColumn::moveTexts(into.codes.data() + codesBefore, count, into.texts.size());
        into.texts.append(from.texts.data(), from.texts.size());
        into.rows.append(from.rows.data(), count);
        from = Column();
    }
    // Leaves the other sheet empty with its counts at zero, so its cells are not charged again if
    // it is reused.
    other = WorkbookSheet(other.limits_);
}

void WorkbookSheet::finish()
{
    for (Column &column : columns_) {
        if (column.ordered)
            continue;
        // Stable, so of a cell written twice the last text comes last and is kept.
        std::vector<std::uint32_t> order(column.rows.size());
        // Positions are sorted instead of rows, so that rows and codes can be rearranged alike.
        // Rows 5, 2, 5 give the order 1, 0, 2.
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&column](std::uint32_t a, std::uint32_t b) { return column.rows[a] < column.rows[b]; });
        PodBuffer<std::int32_t> rows;
        PodBuffer<CellColumn::Code> codes;
        rows.reserve(order.size());
        codes.reserve(order.size());
        for (const std::uint32_t i : order) {
            // The later code overwrites the earlier one: rows 5, 2, 5 end as 2, 5, with the code
            // written last for row 5.
            if (!rows.empty() && rows[rows.size() - 1] == column.rows[i]) {
                codes[codes.size() - 1] = column.codes[i];
                continue;
            }
            rows.push_back(column.rows[i]);
            codes.push_back(column.codes[i]);
        }
        column.rows = std::move(rows);
        column.codes = std::move(codes);
        column.ordered = true;
    }
}

QString WorkbookSheet::cell(std::int64_t col, std::int64_t row) const
{
    if (col < 0 || col >= storedColumns())
        return {};
    const Column &column = columns_[static_cast<std::size_t>(col)];
    const std::int32_t *begin = column.rows.data();
    const std::int32_t *end = begin + column.rows.size();
    // A binary search, so the column must be in order. The wanted row is compared as 64 bits, so a
    // huge one finds nothing instead of wrapping onto a stored row.
    const std::int32_t *found = std::lower_bound(begin, end, row, [](std::int32_t r, std::int64_t wanted) { return r < wanted; });
    if (found == end || *found != row)
        return {};
    return CellColumn::decode(column.codes[static_cast<std::size_t>(found - begin)], column.texts);
}

CellColumn WorkbookSheet::takeColumn(std::int64_t col)
{
    if (col < 0 || col >= storedColumns())
        return {};
    Column column = std::move(columns_[static_cast<std::size_t>(col)]);
    // An empty column stays in its place, so the other columns keep their numbers and cellsIn()
    // gives 0 here. The sheet's cell and byte totals are not lowered.
    columns_[static_cast<std::size_t>(col)] = Column();
    return CellColumn::fromCodes(column.rows.data(), column.codes.data(), column.rows.size(), std::move(column.texts));
}

void WorkbookSheet::dropColumn(std::int64_t col)
{
    if (col >= 0 && col < storedColumns())
        columns_[static_cast<std::size_t>(col)] = Column();
}

QString WorkbookSheet::cellName(std::int64_t col, std::int64_t row)
{
    QString letters;
    // Letters have no zero digit, hence the c - 1 in each step. Column 25 gives "Z"; column 27
    // starts as c = 28, gives "B", goes on with c = 1 and gives "A": "AB".
    for (std::int64_t c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + static_cast<char16_t>((c - 1) % 26)));
    return letters + QString::number(row + 1);
}

void WorkbookSheet::overBudget(std::int64_t col, std::int64_t row) const
{
    const QString at = col >= 0 ? QStringLiteral(" at cell %1").arg(cellName(col, row)) : QString();
    // The cell count is tested first, so it is the reason told when both limits are passed;
    // otherwise the bytes are taken to be the cause.
    if (cells_ > limits_.maxCells)
        throw WorkbookFault{QStringLiteral("The worksheet holds more than %1 cells%2; it is refused.").arg(limits_.maxCells).arg(at)};
    throw WorkbookFault{QStringLiteral("The worksheet's cells take more than %1 MB%2; it is refused.")
                            .arg(limits_.maxStoredBytes >> 20)
                            .arg(at)};
}

void WorkbookSheet::textTooLong(std::int64_t col, std::int64_t row) const
{
    throw WorkbookFault{QStringLiteral("The text of cell %1 takes more than the %2 MB the worksheet's cells may take; it is refused.")
                            .arg(cellName(col, row))
                            .arg(limits_.maxStoredBytes >> 20)};
}
