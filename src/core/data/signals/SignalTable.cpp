#include "core/data/signals/SignalTable.h"

#include "core/base/AppError.h"
#include "core/base/Parallel.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <unistd.h>

std::int64_t SignalTable::rowCount() const
{
    std::int64_t rows = 0;
    for (const SignalColumn &column : columns)
        rows = std::max<std::int64_t>(rows, static_cast<std::int64_t>(column.values.size()));
    return rows;
}

namespace {

// The shortest text that reads back as value, with the given separator: "0.25", "-1e-07" becomes
// "-1E-7" as the program writes exponents.
std::size_t writeExact(double value, char decimalPoint, char *out)
{
    char text[64];
    const char *end = std::to_chars(text, text + sizeof text, value).ptr;
    const char *exponent = std::find(static_cast<const char *>(text), end, 'e');
    std::size_t length = 0;
    for (const char *p = text; p < exponent; ++p)
        out[length++] = *p == '.' ? decimalPoint : *p;
    if (exponent == end)
        return length;
    const char *p = exponent + 1;
    out[length++] = 'E';
    if (*p == '-' || *p == '+')
        if (*p++ == '-')
            out[length++] = '-';
    while (p + 1 < end && *p == '0')
        ++p;
    while (p < end)
        out[length++] = *p++;
    return length;
}

CellColumn columnCells(const SignalColumn &column, char decimalPoint)
{
    const std::int64_t rows = static_cast<std::int64_t>(column.values.size()) + 1;
    CellColumn cells = CellColumn::withRows(rows);
    CellColumn::TextBuffer texts;
    CellColumn::Code *codes = cells.codes();
    const QByteArray name = column.name.toUtf8();
    codes[0] = CellColumn::encode(std::string_view(name.constData(), std::size_t(name.size())), texts);
    char text[64];
    for (std::size_t i = 0; i < column.values.size(); ++i) {
        const double value = column.values[i];
        // A missing sample (NaN in the file) is an empty cell.
        if (value != value) {
            codes[i + 1] = 0;
            continue;
        }
        const std::size_t length = writeExact(value, decimalPoint, text);
        codes[i + 1] = CellColumn::encode(std::string_view(text, length), texts);
    }
    cells.adoptTexts(std::move(texts), 0, rows);
    return cells;
}

} // namespace

SignalImportResult putSignalTable(CellStore &store, SignalTable &&table, QChar decimalPoint,
                                  const LoadControl &control)
{
    const char point = decimalPoint == QLatin1Char(',') ? ',' : '.';
    const std::int64_t rows = table.rowCount();
    std::vector<CellColumn> converted(table.columns.size());
    std::atomic<std::int64_t> done{0};
    const std::int64_t total = std::max<std::int64_t>(1, rows * std::int64_t(table.columns.size()));
    parallelFor(
        table.columns.size(), control.threads,
        [&](std::size_t c) {
            control.throwIfCancelled();
            converted[c] = columnCells(table.columns[c], point);
            done += static_cast<std::int64_t>(table.columns[c].values.size());
            std::vector<double>().swap(table.columns[c].values);
        },
        [&] {
            control.report(done.load(), total);
            control.throwIfCancelled();
        });
    store.clearCells();
    for (std::size_t c = 0; c < converted.size(); ++c)
        store.setColumn(static_cast<std::int64_t>(c), std::move(converted[c]));
    store.setColCount(std::max<std::int64_t>(1, static_cast<std::int64_t>(converted.size())));
    store.setRowCount(rows + 1);
    return {rows + 1, static_cast<std::int64_t>(converted.size())};
}

namespace SignalLimits {

std::int64_t maxValues()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::int64_t memory = pages > 0 && pageSize > 0 ? std::int64_t(pages) * pageSize : (std::int64_t(8) << 30);
    // A read holds the doubles and then their cells, about twice the doubles.
    return memory / 2 / (2 * std::int64_t(sizeof(double)));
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
