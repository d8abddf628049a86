/*
 * Scans the table's columns from left to right and takes the sampling step from the first one that
 * is named like time and holds at least two strictly increasing numbers.
 */
#include "core/InvariantsSeries.h"

#include "core/base/AppError.h"
#include "core/data/ColumnExtraction.h"

bool namesTime(const QString &name)
{
    const QString text = name.trimmed().toLower();
    if (text.startsWith(QLatin1String("time")) || text.startsWith(QStringLiteral("время")))
        return true;
    // A lone "t" needs a delimiter after it, so "t, s" matches but "temperature" does not.
    return text == QLatin1String("t") || text.startsWith(QLatin1String("t,")) || text.startsWith(QLatin1String("t "))
           || text.startsWith(QLatin1String("t("));
}

SamplingInterval samplingInterval(const CellStore &cells, std::int64_t except)
{
    for (std::int64_t column = 0; column < cells.colCount(); ++column) {
        if (column == except || !namesTime(cells.cell(column, 0)))
            continue;
        TArray times;
        try {
            times = readColumnValues(cells, column).values;
        } catch (const AppError &) {
            continue; // not all numbers: not a time column
        }
        if (times.size() < 2)
            continue;
        bool increasing = true;
        // A repeated value or a NaN fails this comparison and rejects the column.
        for (std::size_t i = 1; i < times.size() && increasing; ++i)
            increasing = times[i] > times[i - 1];
        if (!increasing)
            continue;
        // Three samples 0, 1, 3 span two intervals, giving 3 / 2 = 1.5.
        return {(times.back() - times.front()) / static_cast<double>(times.size() - 1), column};
    }
    return {};
}
