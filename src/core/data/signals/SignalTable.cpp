/*
 * Holds measured doubles in the memory of the cell columns they will become, and moves a finished
 * table into the store. Readers size a SignalValues, write through data(), and leave the table to
 * putSignalTable, which takes the columns over, turns the doubles into cells in parallel and
 * replaces the store's content last. SignalLimits bounds how many values a file may declare,
 * measured against physical memory; readers ask it before they make room.
 */
#include "core/data/signals/SignalTable.h"

#include "core/base/AppError.h"
#include "core/base/ParallelFor.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <atomic>
#include <unistd.h>

// The longest column decides, as columns may differ in length; a table without columns has 0 rows.
std::int64_t SignalTable::rowCount() const
{
    std::int64_t rows = 0;
    for (const SignalColumn &column : columns)
        rows = std::max<std::int64_t>(rows, static_cast<std::int64_t>(column.values.size()));
    return rows;
}

SignalValues::SignalValues(std::size_t count) { resize(count); }

SignalValues::SignalValues(const std::vector<double> &values) : SignalValues(values.size())
{
    std::copy(values.begin(), values.end(), data());
}

SignalValues::SignalValues(std::initializer_list<double> values) : SignalValues(values.size())
{
    std::copy(values.begin(), values.end(), data());
}

// Stores one row more than count, for the name: 3 values take 4 rows. Pointers got from data()
// before a change of size must be fetched again.
void SignalValues::resize(std::size_t count)
{
    if (count == size_)
        return;
    if (size_ == 0 && column_.storedRows() == 0)
        column_ = CellColumn::withRows(std::int64_t(count) + 1);
    else
        column_.resizeRows(std::int64_t(count) + 1);
    size_ = count;
}

CellColumn SignalValues::takeColumn()
{
    // An empty signal may have no stored row at all, so it gets a fresh one-row column to carry
    // its name.
    CellColumn column = size_ ? std::move(column_) : CellColumn::withRows(1);
    column_ = CellColumn();
    size_ = 0;
    return column;
}

SignalImportResult putSignalTable(CellStore &store, SignalTable &&table, QChar decimalPoint,
                                  const LoadControl &control)
{
    const char point = decimalPoint == QLatin1Char(',') ? ',' : '.';
    // Must be counted before the loop below, where takeColumn empties the values.
    const std::int64_t rows = table.rowCount();
    std::vector<CellColumn> converted(table.columns.size());
    // Every column's rows in pieces, all converted at once: the work is the memory's pace.
    struct Piece
    {
        std::size_t column;
        std::size_t first; // row
        std::size_t count;
    };
    constexpr std::size_t kChunk = std::size_t(1) << 20;
    std::vector<Piece> pieces;
    std::int64_t total = 0;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        SignalColumn &column = table.columns[c];
        const std::size_t count = column.values.size();
        converted[c] = column.values.takeColumn();
        CellColumn::TextBuffer names;
        const QByteArray name = column.name.toUtf8();
        converted[c].codes()[0] = CellColumn::encode(std::string_view(name.constData(), std::size_t(name.size())), names);
        converted[c].adoptTexts(std::move(names), 0, 1);
        // Rows are shifted by one past the name. A column of 2500000 values gives pieces starting
        // at rows 1, 1048577 and 2097153, the last with 402848 values.
        for (std::size_t first = 0; first < count; first += kChunk)
            pieces.push_back({c, first + 1, std::min(kChunk, count - first)});
        total += std::int64_t(count);
    }
    // Values beyond what a cell's code holds become texts, rare: a buffer per piece.
    std::vector<CellColumn::TextBuffer> texts(pieces.size());
    std::atomic<std::int64_t> done{0};
    parallelFor(
        pieces.size(), control.threads,
        [&](std::size_t p) {
            // Pieces cover separate rows and fill their own text buffers, so the workers need no
            // lock; only the progress counter is shared.
            control.throwIfCancelled();
            const Piece &piece = pieces[p];
            converted[piece.column].numbersInPlace(std::int64_t(piece.first), piece.count, point, texts[p]);
            done += std::int64_t(piece.count);
        },
        [&] {
            // The total is kept at 1 or more, so a table of empty columns does not report a total
            // of zero.
            control.report(done.load(), std::max<std::int64_t>(1, total));
            control.throwIfCancelled();
        });
    // Several pieces can belong to one column, so their texts are handed over one after another,
    // once the parallel work has ended.
    for (std::size_t p = 0; p < pieces.size(); ++p)
        converted[pieces[p].column].adoptTexts(std::move(texts[p]), std::int64_t(pieces[p].first),
                                               std::int64_t(pieces[p].count));
    // Cancelling is no longer checked from here on; a cancel or error during conversion leaves the
    // store's old cells in place.
    store.clearCells();
    for (std::size_t c = 0; c < converted.size(); ++c)
        store.setColumn(static_cast<std::int64_t>(c), std::move(converted[c]));
    store.setColCount(std::max<std::int64_t>(1, static_cast<std::int64_t>(converted.size())));
    store.setRowCount(rows + 1);
    // A table without columns returns 0 columns here, although the store was given 1.
    return {rows + 1, static_cast<std::int64_t>(converted.size())};
}

namespace SignalLimits {
namespace {
// 0 stands for no ceiling.
std::atomic<std::int64_t> ceiling{0};
}

void setCeiling(std::int64_t values)
{
    ceiling = std::max<std::int64_t>(0, values);
}

std::int64_t maxValues()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Falls back to 8 GiB when the system does not tell its memory. With 16 GiB, half is 8 GiB,
    // which at 8 bytes a double allows 1073741824 values.
    const std::int64_t memory = pages > 0 && pageSize > 0 ? std::int64_t(pages) * pageSize : (std::int64_t(8) << 30);
    // A read holds each value once: its double becomes its cell in the same place.
    const std::int64_t budget = memory / 2 / std::int64_t(sizeof(double));
    // Copied once, so that the test and the minimum use the same value even if another thread sets
    // the ceiling in between.
    const std::int64_t lowered = ceiling;
    return lowered > 0 ? std::min(budget, lowered) : budget;
}

void requireValues(const QString &path, std::int64_t values)
{
    const std::int64_t limit = maxValues();
    // A count equal to the limit still passes.
    if (values < 0 || values > limit) {
        const QLocale locale;
        throw AppError(QStringLiteral("The file \"%1\" declares %2 values, more than this computer's memory "
                                      "holds (at most %3).")
                           .arg(QDir::toNativeSeparators(path), values < 0 ? QStringLiteral("a negative number of")
                                                                           : locale.toString(values),
                                locale.toString(limit)));
    }
}

} // namespace SignalLimits

void signalFileFault(const QString &path, const QString &kind, const QString &reason)
{
    // All three texts go into one arg() call, so a "%2" within the path is not taken for a place.
    throw AppError(QStringLiteral("The file \"%1\" is not a readable %2 file: %3")
                       .arg(QDir::toNativeSeparators(path), kind, reason));
}
