/*
 * Turns the gaps found in a column into a sentence for the user, or into an empty string when
 * there are none to report. The two-column form calls the one-column form for each column and
 * joins what is not empty, so a portrait with one gappy column gets one line.
 */
#include "app/ColumnNote.h"

#include <QLocale>

namespace ColumnNote {
namespace {

QString count(std::int64_t n)
{
    // The omit flag is cleared on this copy only, so 2284 is grouped here whatever the default
    // locale's number options say.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<qlonglong>(n));
}

} // namespace

QString text(const ColumnCut &cut, Localisation::Language language)
{
    using Localisation::translated;
    if (cut.cut())
        return translated("%1 of %2 values: the column has an empty cell in row %3", language)
            .arg(count(cut.values), count(cut.rows), count(cut.firstEmptyRow));
    if (cut.joined())
        return translated("%1 values: %2 empty cells skipped, the first in row %3", language)
            .arg(count(cut.values), count(cut.skippedCells()), count(cut.firstEmptyRow));
    return {};
}

QString text(const ColumnCut &x, const QString &xName, const ColumnCut &y, const QString &yName,
             Localisation::Language language)
{
    QStringList lines;
    for (const auto &[cut, name] : {std::pair{x, xName}, std::pair{y, yName}}) {
        const QString note = text(cut, language);
        if (!note.isEmpty())
            lines << name + QStringLiteral(": ") + note;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace ColumnNote
