#pragma once
// The first worksheet of a BIFF workbook (.xls): BIFF5, 7 and 8 from the Workbook or Book
// stream of a compound file, BIFF2 to 4 as bare record streams. Every read is bounds-checked.

#include "core/data/WorkbookReader.h"

#include <QByteArray>

namespace Xls {

// Whether the bytes begin with the BOF record of a bare BIFF2-4 (or BIFF5+) stream.
bool isBareBiff(QByteArrayView bytes);

// A record stream of one workbook; `defaultBiff` (5 or 8) stands when the BOF record does not
// tell. Throws WorkbookFault.
WorkbookSheet readStream(QByteArrayView stream, int defaultBiff, const QLocale &locale, const WorkbookLimits &limits);

} // namespace Xls

// A compound file or a bare BIFF stream. Throws WorkbookFault.
WorkbookSheet readXlsFirstWorksheet(const QByteArray &file, const QLocale &locale, const WorkbookLimits &limits);
