#pragma once
// The first worksheet of an Office Open XML workbook (.xlsx), read from its ZIP package.

#include "core/data/WorkbookReader.h"

#include <string_view>

// Throws WorkbookFault.
WorkbookSheet readXlsxFirstWorksheet(const QString &path, const QLocale &locale, const WorkbookLimits &limits);

namespace Xlsx {
// "B12" -> column 2, row 12 (from 1); either is left 0 when absent. Numbers past Excel's limits
// are kept (capped far beyond them) so the caller can tell. False for anything else.
bool parseCellRef(QStringView ref, std::int64_t &col, std::int64_t &row);
bool parseCellRef(std::string_view ref, std::int64_t &col, std::int64_t &row);
// Resolves a relationship target against the folder of the referring part.
QString resolveTarget(const QString &sourcePart, QStringView target);
// Excel's _xHHHH_ escapes of characters XML cannot carry.
QString decodeEscapes(QString text);
} // namespace Xlsx
