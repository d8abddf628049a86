#pragma once
// Texts of worksheet values that are not plain numbers or texts: dates, times, number formats.

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

namespace CellText {

// Whether a number format shows its number as a date or time: built-in ids 14-22 and 45-47, the
// East Asian 27-36 and 50-58 and the Thai 71-81, or a format code with d, m, y, h or s outside
// quotes, brackets and escapes.
bool isDateFormat(int numFmtId, QStringView formatCode);

// The locale's short date, short time, or both, as an automation date turns into text:
// no time part when it is midnight, no date part for a pure time.
QString dateTimeText(const QDate &date, const QTime &time, bool hasDate, bool hasTime, const QLocale &locale);

// An Excel serial date (days since the workbook's epoch) as dateTimeText, the time shown when the
// serial has a fraction; serial 60 is Excel's 29 February 1900. Null when out of range.
QString serialDateText(double serial, bool date1904, const QLocale &locale);

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DDTHH:MM:SS[.fff][Z]", "HH:MM:SS" or a duration
// "PnDTnHnMnS" (as the serial of that many days); null when unreadable.
QString isoDateText(QStringView iso, const QLocale &locale);

} // namespace CellText
