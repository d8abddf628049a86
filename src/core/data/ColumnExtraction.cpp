#include "core/data/ColumnExtraction.h"

#include "core/base/AppError.h"
#include "core/base/NumberText.h"
#include "core/data/ShownText.h"

#include <QLocale>

#include <algorithm>
#include <iterator>

namespace {

// Most cells are plain numbers in the user's form; they need neither blank removal nor a
// separator change, so skip building the two intermediate texts for them.
bool needsCleaning(const QString &text, QChar decimalPoint)
{
    for (const QChar ch : text) {
        if (isBlankChar(ch))
            return true;
        if ((ch == QLatin1Char('.') || ch == QLatin1Char(',')) && ch != decimalPoint)
            return true;
    }
    return false;
}

} // namespace

ColumnValues readColumnValues(const CellStore &cells, std::int64_t column)
{
    ColumnValues result;
    if (column < 0) {
        if (cells.anyCellInRow(1))
            throw AppError(QStringLiteral("List index out of bounds (%1)").arg(column));
        return result;
    }
    const QString point = QLocale().decimalPoint();
    const QChar decimalPoint = point.isEmpty() ? QLatin1Char('.') : point.at(0);
    const std::int64_t stored = cells.storedRows(column);
    result.values.reserve(static_cast<std::size_t>(stored > 0 ? stored : 0));
    // The text handed to the conversion: without blanks and with the user's separator.
    const auto cleaned = [decimalPoint](QString text) {
        return needsCleaning(text, decimalPoint) ? TchkVZpt(ProbelDel(text)) : text;
    };
    for (std::int64_t row = 1; row < stored; ++row) {
        // A plain decimal's value is what its cleaned text converts to, without the text: a run
        // of them is taken at once.
        if (cells.plainNumber(column, row)) {
            double block[4096];
            std::int64_t plain = 0;
            do {
                const std::int64_t want = std::min<std::int64_t>(stored - row, std::size(block));
                plain = cells.plainNumbers(column, row, want, block);
                result.values.insert(result.values.end(), block, block + plain);
                row += plain;
            } while (plain == std::ssize(block) && row < stored);
            --row;
            if (row + 1 == stored)
                result.lastText = cleaned(cells.cell(column, row));
            continue;
        }
        QString text = cells.cell(column, row);
        if (needsCleaning(text, decimalPoint)) {
            text = ProbelDel(text);
            if (text.isEmpty())
                break;
            text = TchkVZpt(text);
        } else if (text.isEmpty()) {
            break;
        }
        const auto value = NumberText::parse(text, decimalPoint);
        if (!value) {
            result.lastText = text;
            // The row and the column's name tell the user which cell to mend.
            throw AppError(QStringLiteral("Row %1 of column '%2': '%3' is not a valid floating point value")
                               .arg(row)
                               .arg(NumberText::quotedInMessage(ShownText::cell(cells, column, 0)),
                                    NumberText::quotedInMessage(text)));
        }
        result.values.push_back(*value);
        if (row + 1 == stored)
            result.lastText = text;
    }
    return result;
}
