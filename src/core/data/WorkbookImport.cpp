#include "core/data/WorkbookImport.h"

#include "core/data/WorkbookReader.h"

WorkbookImportResult importWorkbookInto(CellStore &store, const QString &path, const QLocale &locale,
                                        const LoadControl &control)
{
    WorkbookLimits limits;
    limits.control = &control;
    WorkbookSheet sheet = readFirstWorksheet(path, locale, limits);
    for (std::int64_t c = 0; c < sheet.cols; ++c) {
        const std::int64_t oldRows = store.storedRows(c);
        if (oldRows <= sheet.rows) {
            // Nothing of the old column lies below the rectangle: the sheet's column replaces
            // it whole, its codes moved over as they are.
            if (oldRows > 0 || sheet.cellsIn(c) > 0)
                store.setColumn(c, sheet.takeColumn(c));
            continue;
        }
        // Old cells inside the rectangle that the sheet leaves empty are emptied, in one
        // ascending pass; the store's cells below it stay.
        std::int64_t next = 0;
        const auto emptyUpTo = [&](std::int64_t end) {
            for (; next < end; ++next)
                store.setCell(c, next, QString());
        };
        sheet.forEachCell(c, [&](std::int64_t row, const QString &text) {
            emptyUpTo(row);
            store.setCell(c, row, text);
            next = row + 1;
        });
        emptyUpTo(sheet.rows);
        sheet.dropColumn(c);
    }
    store.setColCount(sheet.cols);
    store.setRowCount(sheet.rows + 2);
    return {sheet.rows, sheet.cols};
}
