#include "core/data/WorkbookImport.h"

#include "core/data/WorkbookReader.h"

#include <deque>
#include <future>
#include <optional>
#include <string>

namespace {

// The texts of a run of columns, made ready to be moved into the store; the columns the store
// holds nothing of are built whole.
struct ColumnRun
{
    std::int64_t first = 0, end = 0;
    std::vector<std::vector<std::pair<std::int64_t, QString>>> columns;
    std::vector<std::optional<CellColumn>> built;
};

// Numbers and most texts are ASCII: they need no QByteArray each.
void toUtf8(QStringView text, std::string &out)
{
    out.resize(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch >= 0x80) {
            out = text.toUtf8().toStdString();
            return;
        }
        out[static_cast<std::size_t>(i)] = static_cast<char>(ch);
    }
}

// As the store would take the cells one by one, in ascending rows.
CellColumn builtColumn(const WorkbookSheet &sheet, std::int64_t col)
{
    CellColumn column;
    std::string utf8;
    sheet.forEachCell(col, [&](std::int64_t row, QStringView text) {
        toUtf8(text, utf8);
        column.setUtf8(row, utf8);
    });
    return column;
}

ColumnRun textsOf(const WorkbookSheet &sheet, std::int64_t first, std::int64_t end, std::vector<bool> fresh)
{
    ColumnRun run{first, end, {}, {}};
    run.columns.resize(static_cast<std::size_t>(end - first));
    run.built.resize(static_cast<std::size_t>(end - first));
    for (std::int64_t c = first; c < end; ++c) {
        if (fresh[static_cast<std::size_t>(c - first)]) {
            run.built[static_cast<std::size_t>(c - first)] = builtColumn(sheet, c);
            continue;
        }
        auto &texts = run.columns[static_cast<std::size_t>(c - first)];
        texts.reserve(static_cast<std::size_t>(sheet.cellsIn(c)));
        sheet.forEachCell(c, [&texts](std::int64_t row, QStringView text) { texts.emplace_back(row, text.toString()); });
    }
    return run;
}

// Runs of columns of about this many cells are made on other threads while the store takes
// the run before: the store itself is filled on this thread alone, in ascending rows.
constexpr std::int64_t kRunCells = 65536;
constexpr std::size_t kRunsAhead = 4;

} // namespace

WorkbookImportResult importWorkbookInto(CellStore &store, const QString &path, const QLocale &locale)
{
    WorkbookSheet sheet = readFirstWorksheet(path, locale);
    std::deque<std::future<ColumnRun>> ahead;
    std::int64_t planned = 0;
    const auto planNext = [&] {
        std::int64_t end = planned, cells = 0;
        while (end < sheet.cols && (end == planned || cells + sheet.cellsIn(end) <= kRunCells))
            cells += sheet.cellsIn(end++);
        std::vector<bool> fresh;
        for (std::int64_t c = planned; c < end; ++c)
            fresh.push_back(store.storedRows(c) == 0 && sheet.cellsIn(c) > 0);
        ahead.push_back(std::async(std::launch::async, textsOf, std::cref(sheet), planned, end, std::move(fresh)));
        planned = end;
    };
    while (ahead.size() < kRunsAhead && planned < sheet.cols)
        planNext();
    while (!ahead.empty()) {
        ColumnRun run = ahead.front().get();
        ahead.pop_front();
        if (planned < sheet.cols)
            planNext();
        for (std::int64_t c = run.first; c < run.end; ++c) {
            if (auto &built = run.built[static_cast<std::size_t>(c - run.first)]) {
                store.setColumn(c, std::move(*built));
                sheet.dropColumn(c);
                continue;
            }
            // Old cells inside the rectangle that the sheet leaves empty are emptied, in the
            // same ascending pass; the store's cells below it stay.
            const std::int64_t oldRows = std::min(sheet.rows, store.storedRows(c));
            std::int64_t next = 0;
            const auto emptyUpTo = [&](std::int64_t end) {
                for (; next < std::min(end, oldRows); ++next)
                    store.setCell(c, next, QString());
                next = std::max(next, end);
            };
            for (auto &[row, text] : run.columns[static_cast<std::size_t>(c - run.first)]) {
                emptyUpTo(row);
                store.setCell(c, row, std::move(text));
                next = row + 1;
            }
            emptyUpTo(oldRows);
            sheet.dropColumn(c);
        }
    }
    store.setColCount(sheet.cols);
    store.setRowCount(sheet.rows + 2);
    return {sheet.rows, sheet.cols};
}
