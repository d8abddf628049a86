#include "core/data/signals/SignalTable.h"

#include "core/base/AppError.h"
#include "core/base/Parallel.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <atomic>
#include <unistd.h>

std::int64_t SignalTable::rowCount() const
{
    std::int64_t rows = 0;
    for (const SignalColumn &column : columns)
        rows = std::max<std::int64_t>(rows, static_cast<std::int64_t>(column.values.size()));
    return rows;
}

SignalImportResult putSignalTable(CellStore &store, SignalTable &&table, QChar decimalPoint,
                                  const LoadControl &control)
{
    const char point = decimalPoint == QLatin1Char(',') ? ',' : '.';
    const std::int64_t rows = table.rowCount();
    const std::int64_t total = std::max<std::int64_t>(1, rows * std::int64_t(table.columns.size()));
    std::atomic<std::int64_t> done{0};
    // One column at a time, its rows spread over the cores, its doubles freed once it is cells:
    // the memory beyond the doubles is one column's.
    constexpr std::size_t kChunk = std::size_t(1) << 20;
    std::vector<CellColumn> converted(table.columns.size());
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        SignalColumn &column = table.columns[c];
        const std::size_t count = column.values.size();
        CellColumn cells = CellColumn::withRows(std::int64_t(count) + 1);
        CellColumn::TextBuffer names;
        const QByteArray name = column.name.toUtf8();
        cells.codes()[0] = CellColumn::encode(std::string_view(name.constData(), std::size_t(name.size())), names);
        cells.adoptTexts(std::move(names), 0, 1);
        const std::size_t chunks = (count + kChunk - 1) / kChunk;
        // Values beyond what a cell's code holds become texts, rare: a buffer per chunk.
        std::vector<CellColumn::TextBuffer> texts(chunks);
        parallelFor(
            chunks, control.threads,
            [&](std::size_t chunk) {
                control.throwIfCancelled();
                const std::size_t first = chunk * kChunk;
                const std::size_t n = std::min(kChunk, count - first);
                cells.writeNumbers(std::int64_t(first) + 1, column.values.data() + first, n, point, texts[chunk]);
                done += std::int64_t(n);
            },
            [&] {
                control.report(done.load(), total);
                control.throwIfCancelled();
            });
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            const std::size_t first = chunk * kChunk;
            cells.adoptTexts(std::move(texts[chunk]), std::int64_t(first) + 1,
                             std::int64_t(std::min(kChunk, count - first)));
        }
        std::vector<double>().swap(column.values);
        converted[c] = std::move(cells);
    }
    store.clearCells();
    for (std::size_t c = 0; c < converted.size(); ++c)
        store.setColumn(static_cast<std::int64_t>(c), std::move(converted[c]));
    store.setColCount(std::max<std::int64_t>(1, static_cast<std::int64_t>(converted.size())));
    store.setRowCount(rows + 1);
    return {rows + 1, static_cast<std::int64_t>(converted.size())};
}

namespace SignalLimits {
namespace {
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
    const std::int64_t memory = pages > 0 && pageSize > 0 ? std::int64_t(pages) * pageSize : (std::int64_t(8) << 30);
    // A read holds the doubles and then their cells, about twice the doubles.
    const std::int64_t budget = memory / 2 / (2 * std::int64_t(sizeof(double)));
    const std::int64_t lowered = ceiling;
    return lowered > 0 ? std::min(budget, lowered) : budget;
}

void requireValues(const QString &path, std::int64_t values)
{
    const std::int64_t limit = maxValues();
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
    throw AppError(QStringLiteral("The file \"%1\" is not a readable %2 file: %3")
                       .arg(QDir::toNativeSeparators(path), kind, reason));
}
