#include "core/data/DataBaseText.h"

#include "core/base/AppError.h"
#include "core/data/CellStore.h"
#include "core/base/NumberText.h"
#include "core/base/TextFileDecoding.h"

#include <algorithm>
#include <limits>

namespace {

// The grid's counts are 32-bit wide; larger counts would only ask for absurd grids.
constexpr long long MaxCount = std::numeric_limits<std::int32_t>::max();
// Every column is listed by name in four choosers: far more columns than any measurement table
// has would only freeze the window.
constexpr long long MaxColumnCount = 100000;

std::int64_t countOf(const QString *line, qsizetype index, const QString &what, long long maxCount = MaxCount)
{
    if (!line)
        throw AppError(QStringLiteral("List index out of bounds (%1)").arg(index));
    const long long count = NumberText::toInteger(*line);
    if (count < 0 || count > maxCount)
        throw AppError(QStringLiteral("The %1 count '%2' on line %3 is out of range.")
                           .arg(what, *line, QString::number(index)));
    return count;
}

// Puts the cell lines, in file order, where they belong.
class CellPlacer
{
public:
    CellPlacer(CellStore &cells, std::int64_t rowCount) : cells_(cells), rowCount_(rowCount) {}

    // linesAfter: how many lines follow this one, so a new column can be sized at once
    // without trusting the row count beyond what the file holds.
    template <typename Text>
    void place(Text &&line, qsizetype linesAfter)
    {
        if (!started_) {
            started_ = true;
            openColumn(linesAfter);
        } else if (!NumberText::isValue(line)) {
            ++col_;
            openColumn(linesAfter);
        }
        if (!column_)
            return;
        // Rows of a column arrive in order from row 0: each is stored already or the next.
        const auto index = static_cast<std::size_t>(row_++);
        if (index < column_->size())
            (*column_)[index] = std::forward<Text>(line);
        else
            column_->push_back(std::forward<Text>(line));
    }

private:
    void openColumn(qsizetype linesAfter)
    {
        // No count can list a column from here on, and millions of empty lines would each
        // open one: their cells are dropped rather than stored for nothing.
        if (col_ >= MaxColumnCount) {
            column_ = nullptr;
            return;
        }
        column_ = &cells_.column(col_);
        row_ = 0;
        column_->reserve(static_cast<std::size_t>(std::min<std::int64_t>(rowCount_, linesAfter + 1)));
    }

    CellStore &cells_;
    std::int64_t rowCount_;
    std::int64_t col_ = 0;
    std::int64_t row_ = 0;
    bool started_ = false;
    std::vector<QString> *column_ = nullptr;
};

DataBaseCounts setCounts(const QString *line0, const QString *line1, CellStore &cells)
{
    DataBaseCounts counts;
    counts.cols = countOf(line0, 0, QStringLiteral("column"), MaxColumnCount);
    counts.rows = countOf(line1, 1, QStringLiteral("row"));
    cells.setColCount(counts.cols);
    cells.setRowCount(counts.rows);
    return counts;
}

} // namespace

DataBaseCounts loadDataBaseText(const QStringList &lines, CellStore &cells)
{
    const auto line = [&lines](qsizetype i) { return i < lines.size() ? &lines.at(i) : nullptr; };
    const DataBaseCounts counts = setCounts(line(0), line(1), cells);
    CellPlacer placer(cells, counts.rows);
    for (qsizetype i = FirstCellLine; i < lines.size(); ++i)
        placer.place(lines.at(i), lines.size() - i - 1);
    return counts;
}

DataBaseCounts loadDataBaseText(TextFile::LineReader &reader, CellStore &cells, QStringList *leadingLines)
{
    QStringList leading;
    QString line;
    while (leading.size() < FirstCellLine && reader.next(line))
        leading.append(std::move(line));
    const DataBaseCounts counts = loadDataBaseText(leading, cells);
    CellPlacer placer(cells, counts.rows);
    while (reader.next(line))
        placer.place(std::move(line), reader.remainingLines());
    if (leadingLines)
        *leadingLines = std::move(leading);
    return counts;
}

DataBaseCounts readDataBaseFile(const QString &path, CellStore &cells)
{
    TextFile::LineReader reader(TextFile::readBytes(path));
    return loadDataBaseText(reader, cells);
}
