#pragma once
// Why a workbook cannot be read; readFirstWorksheet adds the file's name.

#include <QString>

struct WorkbookFault
{
    QString reason;
};
