#pragma once
// Why a workbook cannot be read; readFirstWorksheet adds the file's name.

#include "core/data/WorkbookSheet.h"

#include <QString>

struct WorkbookFault
{
    QString reason;
};

// An .xls whose compound file or record stream contradicts itself.
inline WorkbookFault damagedWorkbook(const QString &why)
{
    return {QStringLiteral("The workbook is damaged: %1.").arg(why)};
}

inline WorkbookFault beyondExcelLimits()
{
    return {QStringLiteral("The worksheet's last used cell lies beyond Excel's limits of %1 rows and %2 columns.")
                .arg(kExcelMaxRows)
                .arg(kExcelMaxCols)};
}
