#pragma once
// Fills the data base's cells from the first worksheet of a workbook.

#include "core/base/LoadControl.h"
#include "core/data/CellStore.h"

#include <QLocale>
#include <QString>

struct WorkbookImportResult
{
    std::int64_t rows = 0; // row number of the last used cell: DbRowCount
    std::int64_t cols = 0; // its column number: DbColCount
};

// The store is touched only after the whole worksheet was read: on failure (AppError) it stays as it was.
// On success the rectangle's cells are replaced, cells outside it stay, and the store ends with
// rows + 2 visible rows and cols columns.
// Progress is told in bytes of the XML or file read; a cancel throws LoadCancelled.
WorkbookImportResult importWorkbookInto(CellStore &store, const QString &path, const QLocale &locale,
                                        const LoadControl &control = {});
