#pragma once
// The first worksheet of a BIFF workbook (.xls), read through FreeXL.

#include "core/data/WorkbookReader.h"

// Throws WorkbookFault.
WorkbookSheet readXlsFirstWorksheet(const QString &path, const QLocale &locale);
