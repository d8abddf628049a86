#include "core/data/WorkbookImport.h"

#include "core/data/WorkbookReader.h"

WorkbookImportResult importWorkbookInto(CellStore &store, const QString &path, const QLocale &locale)
{
    WorkbookSheet sheet = readFirstWorksheet(path, locale);
    for (std::int64_t c = 0; c < sheet.cols; ++c) {
        std::vector<QString> source;
        if (c < static_cast<std::int64_t>(sheet.columns.size()))
            source = std::move(sheet.columns[static_cast<std::size_t>(c)]);
        auto &target = store.column(c);
        if (static_cast<std::int64_t>(target.size()) <= sheet.rows) {
            // Nothing of the old column lies below the rectangle: take the sheet's column whole.
            target = std::move(source);
            continue;
        }
        for (std::int64_t r = 0; r < sheet.rows; ++r)
            target[static_cast<std::size_t>(r)] =
                r < static_cast<std::int64_t>(source.size()) ? std::move(source[static_cast<std::size_t>(r)]) : QString();
    }
    store.setColCount(sheet.cols);
    store.setRowCount(sheet.rows + 2);
    return {sheet.rows, sheet.cols};
}
