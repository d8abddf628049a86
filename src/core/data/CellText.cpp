#include "core/data/CellText.h"

#include <QDateTime>
#include <cmath>

namespace CellText {

bool isDateFormat(int numFmtId, QStringView formatCode)
{
    if (formatCode.isEmpty())
        return (numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47);
    const qsizetype n = formatCode.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = formatCode[i];
        switch (ch.unicode()) {
        case u'"':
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

QString dateTimeText(const QDate &date, const QTime &time, bool hasDate, bool hasTime, const QLocale &locale)
{
    if (hasDate && hasTime)
        return locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(time, QLocale::ShortFormat);
    if (hasTime)
        return locale.toString(time, QLocale::ShortFormat);
    return locale.toString(date, QLocale::ShortFormat);
}

QString serialDateText(double serial, bool date1904, const QLocale &locale)
{
    // Excel's last date is 9999-12-31; negative dates it shows as ####.
    if (!(serial >= 0.0) || serial >= 2958466.0)
        return {};
    auto days = static_cast<qint64>(std::floor(serial));
    auto msecs = static_cast<qint64>(std::llround((serial - static_cast<double>(days)) * 86400000.0));
    if (msecs >= 86400000) {
        ++days;
        msecs -= 86400000;
    }
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else // Excel counts a 29 February 1900 that never was
        date = (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(days);
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
    return dateTimeText(date, time, date1904 || days != 0, msecs != 0, locale);
}

QString isoDateText(QStringView iso, const QLocale &locale)
{
    const QString text = iso.trimmed().toString();
    if (text.contains(u'-')) {
        QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!when.isValid())
            when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (when.isValid())
            return dateTimeText(when.date(), when.time(), true, when.time() != QTime(0, 0), locale);
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? dateTimeText(date, {}, true, false, locale) : QString();
    }
    const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? dateTimeText({}, time, false, true, locale) : QString();
}

} // namespace CellText
