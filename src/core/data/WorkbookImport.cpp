#include "core/data/WorkbookImport.h"

#include "core/data/WorkbookReader.h"

WorkbookImportResult importWorkbookInto(CellStore &store, const QString &path, const QLocale &locale)
{
    WorkbookSheet sheet = readFirstWorksheet(path, locale);
    for (std::int64_t c = 0; c < sheet.cols; ++c) {
        // Old cells inside the rectangle that the sheet leaves empty are emptied, in the same
        // ascending pass; the store's cells below it stay.
        const std::int64_t oldRows = std::min(sheet.rows, store.storedRows(c));
        std::int64_t next = 0;
        const auto emptyUpTo = [&](std::int64_t end) {
            for (; next < std::min(end, oldRows); ++next)
                store.setCell(c, next, QString());
            next = std::max(next, end);
        };
        sheet.forEachCell(c, [&](std::int64_t row, QStringView text) {
            emptyUpTo(row);
            store.setCell(c, row, text.toString());
            next = row + 1;
        });
        emptyUpTo(oldRows);
        sheet.dropColumn(c);
    }
    store.setColCount(sheet.cols);
    store.setRowCount(sheet.rows + 2);
    return {sheet.rows, sheet.cols};
}
