#include "core/data/WorkbookImport.h"

#include "core/data/WorkbookReader.h"

WorkbookImportResult importWorkbookInto(CellStore &store, const QString &path, const QLocale &locale)
{
    WorkbookSheet sheet = readFirstWorksheet(path, locale);
    for (std::int64_t c = 0; c < sheet.cols; ++c) {
        std::vector<QString> source;
        if (c < static_cast<std::int64_t>(sheet.columns.size()))
            source = std::move(sheet.columns[static_cast<std::size_t>(c)]);
        // The rectangle's cells replace the old ones; old cells below it stay, as on a grid.
        for (std::int64_t r = 0; r < sheet.rows; ++r) {
            const bool inSource = r < static_cast<std::int64_t>(source.size());
            store.setCell(c, r, inSource ? source[static_cast<std::size_t>(r)] : QString());
        }
    }
    store.setColCount(sheet.cols);
    store.setRowCount(sheet.rows + 2);
    return {sheet.rows, sheet.cols};
}
