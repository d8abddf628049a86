#include "data/DataBaseText.h"

#include "app/AppError.h"
#include "data/NumberText.h"

DataBaseCounts loadDataBaseText(const QStringList &lines, CellStore &cells)
{
    if (lines.size() < 2)
        throw AppError(QStringLiteral("List index out of bounds (%1)").arg(lines.size()));
    DataBaseCounts counts{NumberText::toInteger(lines[0]), NumberText::toInteger(lines[1])};
    cells.setColCount(counts.cols);
    cells.setRowCount(counts.rows);
    std::int64_t c = 0;
    std::int64_t r = 0;
    for (qsizetype i = 33; i < lines.size(); ++i) {
        if (!NumberText::isValue(lines[i])) {
            // The first column is number 0, so its opening line must not advance c.
            if (i > 33)
                ++c;
            r = 0;
        }
        cells.setCell(c, r, lines[i]);
        ++r;
    }
    return counts;
}
