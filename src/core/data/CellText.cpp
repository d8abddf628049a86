/*
 * Turns worksheet dates and times into text in the short formats of a given locale. Serial numbers
 * and ISO strings take separate ways in, but both end in dateTimeText, which joins the date and
 * time parts its caller asks for. ISO durations are first converted to a serial and then go the
 * way of the serials. Unreadable input gives a null string, not an exception. isDateFormat stands
 * apart: it tells from a cell's number format whether the number is a date at all.
 */
#include "core/data/CellText.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace CellText {

// The id decides only when there is no format code; otherwise the code is scanned for the first
// date letter that counts. In "[Red]0.00" the d lies inside brackets and is skipped, so the result
// is false, while "[h]:mm" is a date because of the m after the brackets.
bool isDateFormat(int numFmtId, QStringView formatCode)
{
    if (formatCode.isEmpty()) // with the East Asian (27-36, 50-58) and Thai (71-81) built-in dates
        return (numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) || (numFmtId >= 45 && numFmtId <= 47)
               || (numFmtId >= 50 && numFmtId <= 58) || (numFmtId >= 71 && numFmtId <= 81);
    const qsizetype n = formatCode.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = formatCode[i];
        switch (ch.unicode()) {
        case u'"':
            // Stops on the closing quote, which the outer loop's ++i then steps over; an unclosed
            // quote swallows the rest of the code.
            for (++i; i < n && formatCode[i] != u'"'; ++i) {
            }
            break;
        case u'[':
            for (++i; i < n && formatCode[i] != u']'; ++i) {
            }
            break;
        case u'\\':
        case u'_':
        case u'*':
            ++i; // the next character is literal or padding
            break;
        default:
            switch (ch.toLower().unicode()) {
            case u'd':
            case u'm':
            case u'y':
            case u'h':
            case u's':
                return true;
            default:
                break;
            }
        }
    }
    return false;
}

// With neither flag set the date is still returned.
QString dateTimeText(const QDate &date, const QTime &time, bool hasDate, bool hasTime, const QLocale &locale)
{
    if (hasDate && hasTime)
        return locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(time, QLocale::ShortFormat);
    if (hasTime)
        return locale.toString(time, QLocale::ShortFormat);
    return locale.toString(date, QLocale::ShortFormat);
}

namespace {

// Excel's 29 February 1900, which QDate rightly does not know: the locale's short format on a
// 29 February of a leap year, its year written as 1900.
QString leapDay1900Text(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString literalYear;
    for (qsizetype i = 0; i < format.size();) {
        qsizetype run = 0;
        while (i + run < format.size() && format[i + run] == u'y')
            ++run;
        if (run == 0) {
            literalYear += format[i++];
            continue;
        }
        literalYear += run >= 3 ? QStringLiteral("'1900'") : QStringLiteral("'00'");
        i += run;
    }
    return locale.toString(QDate(2000, 2, 29), literalYear);
}

} // namespace

QString serialDateText(double serial, bool date1904, const QLocale &locale)
{
    // Excel's last date is 9999-12-31; negative dates it shows as ####.
    if (!(serial >= 0.0) || serial >= 2958466.0)
        return {};
    auto days = static_cast<qint64>(std::floor(serial));
    // To the whole second, as a spreadsheet shows a time: 12:00:00.6 is 12:00:01.
    auto msecs = 1000 * static_cast<qint64>(std::llround((serial - static_cast<double>(days)) * 86400.0));
    // Rounding can reach a full day, which QTime cannot hold: 1.999999 rounds to 86400 seconds and
    // becomes day 2 at midnight. This must come before the date is chosen, as the carry may also
    // lead into day 60.
    if (msecs >= 86400000) {
        ++days;
        msecs -= 86400000;
    }
    QDate date;
    // The two 1900 bases differ by one day to step over the day that never was: serial 59 is
    // 1899-12-31 plus 59, 28 February, and serial 61 is 1899-12-30 plus 61, 1 March.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else // Excel counts a 29 February 1900 that never was
        date = (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(days);
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
    if (!date1904 && days == 60) {
        const QString day = leapDay1900Text(locale);
        return msecs != 0 ? day + QLatin1Char(' ') + locale.toString(time, QLocale::ShortFormat) : day;
    }
    // Day 0 is a real date in the 1904 system; in the 1900 system it marks a pure time, so 0.5
    // shows only noon.
    return dateTimeText(date, time, date1904 || days != 0, msecs != 0, locale);
}

namespace {

// An ISO 8601 duration of days, hours, minutes and seconds ("PT0H11M0.000S"), as Strict files
// store times; null for years, months or anything else.
QString durationText(const QString &text, const QLocale &locale)
{
    static const QRegularExpression duration(
        QStringLiteral("^P(?:(\\d+(?:\\.\\d*)?)D)?(?:T(?:(\\d+(?:\\.\\d*)?)H)?(?:(\\d+(?:\\.\\d*)?)M)?(?:(\\d+(?:\\.\\d*)?)S)?)?$"));
    const auto match = duration.match(text);
    // Every part of the pattern is optional, so these two match without naming any amount.
    if (!match.hasMatch() || text == u"P" || text == u"PT")
        return {};
    // Parts left out are captured as empty texts and convert to 0: "PT0H11M0.000S" gives 660
    // seconds, which serialDateText shows as eleven minutes past midnight.
    const double seconds = match.captured(1).toDouble() * 86400.0 + match.captured(2).toDouble() * 3600.0
                           + match.captured(3).toDouble() * 60.0 + match.captured(4).toDouble();
    return serialDateText(seconds / 86400.0, false, locale);
}

} // namespace

QString isoDateText(QStringView iso, const QLocale &locale)
{
    const QString text = iso.trimmed().toString();
    if (text.startsWith(u'P'))
        return durationText(text, locale);
    if (text.contains(u'-')) {
        QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!when.isValid())
            when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Date and time are taken as they stand in the text; a trailing Z causes no conversion to
        // local time.
        if (when.isValid())
            return dateTimeText(when.date(), when.time(), true, when.time() != QTime(0, 0), locale);
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? dateTimeText(date, {}, true, false, locale) : QString();
    }
    const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? dateTimeText({}, time, false, true, locale) : QString();
}

} // namespace CellText
