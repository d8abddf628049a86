#include "core/data/ColumnExtraction.h"

#include "core/base/AppError.h"
#include "core/base/NumberText.h"
#include "core/data/ShownText.h"

#include <QLocale>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace {

// Most cells are plain numbers in the user's form; they need neither blank removal nor a
// separator change, so skip building the two intermediate texts for them.
bool needsCleaning(const QString &text, QChar decimalPoint)
{
    for (const QChar ch : text) {
        if (isBlankChar(ch))
            return true;
        if ((ch == QLatin1Char('.') || ch == QLatin1Char(',')) && ch != decimalPoint)
            return true;
    }
    return false;
}

// An empty or all-blank cell: what ends a column.
bool isEmptyCell(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return isBlankChar(ch); });
}

QChar userDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

AppError notANumber(const CellStore &cells, std::int64_t column, std::int64_t row, const QString &text)
{
    // The row and the column's name tell the user which cell to mend.
    return AppError(QStringLiteral("Row %1 of column '%2': '%3' is not a valid floating point value")
                        .arg(row)
                        .arg(NumberText::quotedInMessage(ShownText::cell(cells, column, 0)),
                             NumberText::quotedInMessage(text)));
}

// The last row above `below` whose cell is not empty; `above` when there is none below it.
std::int64_t lastNonEmptyRow(const CellStore &cells, std::int64_t column, std::int64_t above, std::int64_t below)
{
    for (std::int64_t row = below - 1; row > above; --row)
        if (cells.plainNumber(column, row) || !isEmptyCell(cells.cell(column, row)))
            return row;
    return above;
}

// Walks rows 1.. of a column: runs of plain decimals are handed over at once (run), every other
// non-empty cell one by one (cell), with the grid row of each; an empty cell ends the walk or is
// passed over. Fills the cut.
template <class Run, class Cell>
void walkColumn(const CellStore &cells, std::int64_t column, ColumnCut &cut, Run run, Cell cell)
{
    const std::int64_t stored = cells.storedRows(column);
    std::int64_t emptySince = 0; // the first empty row since the last value
    std::int64_t lastValueRow = 0;
    const auto valueAt = [&](std::int64_t row) {
        if (emptySince > 0 && cut.firstEmptyRow == 0)
            cut.firstEmptyRow = emptySince;
        emptySince = 0;
        lastValueRow = row;
    };
    for (std::int64_t row = 1; row < stored; ++row) {
        if (cells.plainNumber(column, row)) {
            valueAt(row);
            const std::int64_t count = run(row, stored - row);
            cut.values += count;
            row += count - 1;
            lastValueRow = row;
            continue;
        }
        QString text = cells.cell(column, row);
        if (isEmptyCell(text)) {
            if (cut.emptyCells == EmptyCells::EndColumn) {
                cut.rows = lastNonEmptyRow(cells, column, row, stored);
                if (cut.rows > row)
                    cut.firstEmptyRow = row;
                else
                    cut.rows = lastValueRow;
                return;
            }
            if (emptySince == 0)
                emptySince = row;
            continue;
        }
        valueAt(row);
        cell(row, std::move(text), row + 1 == stored);
        ++cut.values;
    }
    cut.rows = lastValueRow;
}

// Takes the run of plain decimals from row first on, at most `most` of them, a block at a time;
// each block's values go to take. Returns how many were taken.
template <typename Take>
std::int64_t takePlainNumbers(const CellStore &cells, std::int64_t column, std::int64_t first, std::int64_t most,
                              Take take)
{
    double block[4096];
    std::int64_t taken = 0;
    std::int64_t plain = 0;
    do {
        const std::int64_t want = std::min<std::int64_t>(most - taken, std::size(block));
        plain = cells.plainNumbers(column, first + taken, want, block);
        take(block, plain);
        taken += plain;
    } while (plain == std::ssize(block) && taken < most);
    return taken;
}

} // namespace

ColumnValues readColumnValues(const CellStore &cells, std::int64_t column, EmptyCells emptyCells)
{
    ColumnValues result;
    result.cut.emptyCells = emptyCells;
    if (column < 0) {
        if (cells.anyCellInRow(1))
            throw AppError(QStringLiteral("List index out of bounds (%1)").arg(column));
        return result;
    }
    const QChar decimalPoint = userDecimalPoint();
    const std::int64_t stored = cells.storedRows(column);
    result.values.reserve(static_cast<std::size_t>(stored > 0 ? stored : 0));
    // Once an empty cell was passed over, every value keeps its row.
    const auto keepRows = [&result](std::int64_t row, std::int64_t count) {
        if (result.cut.firstEmptyRow == 0)
            return;
        if (result.rows.empty()) {
            result.rows.reserve(result.values.capacity());
            result.rows.resize(result.values.size() - static_cast<std::size_t>(count));
            std::iota(result.rows.begin(), result.rows.end(), std::int64_t(1));
        }
        const std::size_t at = result.rows.size();
        result.rows.resize(at + static_cast<std::size_t>(count));
        std::iota(result.rows.begin() + static_cast<std::ptrdiff_t>(at), result.rows.end(), row);
    };
    // A plain decimal's value is what its cleaned text converts to, without the text: a run of
    // them is taken at once.
    const auto run = [&](std::int64_t first, std::int64_t most) {
        const std::int64_t taken = takePlainNumbers(cells, column, first, most, [&](const double *block, std::int64_t n) {
            result.values.insert(result.values.end(), block, block + n);
        });
        keepRows(first, taken);
        const std::int64_t last = first + taken - 1;
        if (last + 1 == stored) {
            QString text = cells.cell(column, last);
            result.lastText = needsCleaning(text, decimalPoint) ? TchkVZpt(ProbelDel(text)) : text;
        }
        return taken;
    };
    const auto cell = [&](std::int64_t row, QString text, bool last) {
        if (needsCleaning(text, decimalPoint))
            text = TchkVZpt(ProbelDel(text));
        const auto value = NumberText::parse(text, decimalPoint);
        if (!value) {
            result.lastText = text;
            throw notANumber(cells, column, row, text);
        }
        result.values.push_back(*value);
        keepRows(row, 1);
        if (last)
            result.lastText = text;
    };
    walkColumn(cells, column, result.cut, run, cell);
    return result;
}

ColumnCut inspectColumn(const CellStore &cells, std::int64_t column, EmptyCells emptyCells)
{
    ColumnCut cut;
    cut.emptyCells = emptyCells;
    if (column < 0)
        return cut;
    const auto run = [&](std::int64_t first, std::int64_t most) {
        return takePlainNumbers(cells, column, first, most, [](const double *, std::int64_t) {});
    };
    walkColumn(cells, column, cut, run, [](std::int64_t, QString, bool) {});
    return cut;
}

TArray readColumnAtRows(const CellStore &cells, std::int64_t column, const std::vector<std::int64_t> &rows,
                        std::int64_t count)
{
    const QChar decimalPoint = userDecimalPoint();
    const std::size_t n = rows.empty() ? static_cast<std::size_t>(std::max<std::int64_t>(count, 0)) : rows.size();
    TArray values;
    values.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::int64_t row = rows.empty() ? static_cast<std::int64_t>(k) + 1 : rows[k];
        if (const auto plain = cells.plainNumber(column, row)) {
            values.push_back(*plain);
            continue;
        }
        QString text = cells.cell(column, row);
        if (isEmptyCell(text))
            throw AppError(QStringLiteral("Row %1 of column '%2' is empty.")
                               .arg(row)
                               .arg(NumberText::quotedInMessage(ShownText::cell(cells, column, 0))));
        if (needsCleaning(text, decimalPoint))
            text = TchkVZpt(ProbelDel(text));
        const auto value = NumberText::parse(text, decimalPoint);
        if (!value)
            throw notANumber(cells, column, row, text);
        values.push_back(*value);
    }
    return values;
}

void keepCommonRows(ColumnValues &a, ColumnValues &b)
{
    if (a.rows.empty() && b.rows.empty())
        return;
    const auto rowOf = [](const ColumnValues &c, std::size_t k) {
        return c.rows.empty() ? static_cast<std::int64_t>(k) + 1 : c.rows[k];
    };
    TArray aValues, bValues;
    std::vector<std::int64_t> rows;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.values.size() && j < b.values.size()) {
        const std::int64_t ra = rowOf(a, i);
        const std::int64_t rb = rowOf(b, j);
        if (ra < rb) {
            ++i;
        } else if (rb < ra) {
            ++j;
        } else {
            aValues.push_back(a.values[i++]);
            bValues.push_back(b.values[j++]);
            rows.push_back(ra);
        }
    }
    a.values = std::move(aValues);
    b.values = std::move(bValues);
    a.rows = rows;
    b.rows = std::move(rows);
}

EmptyCellBetweenValues firstEmptyCellBetweenValues(const CellStore &cells, std::int64_t colCount)
{
    for (std::int64_t column = 0; column < colCount; ++column) {
        const ColumnCut cut = inspectColumn(cells, column);
        if (cut.firstEmptyRow > 0)
            return {column, cut.firstEmptyRow};
    }
    return {};
}
