#pragma once
// Reads the first worksheet of an Excel workbook, .xlsx or .xls, or the first table of an
// OpenDocument spreadsheet, .ods or flat .fods, told apart by the file's content.
// Every value comes as the text the user would see under the given locale.

#include "core/data/WorkbookSheet.h"

#include <QLocale>
#include <QString>

// Throws AppError "Cannot open file "<path>". <reason>" when the file cannot be read as a workbook.
WorkbookSheet readFirstWorksheet(const QString &path, const QLocale &locale, const WorkbookLimits &limits = {});
