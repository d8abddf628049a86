/*
 * Turns grid columns into numbers for the form. Row 0 of the grid holds the names offered in the
 * four combo boxes, so values start at row 1 and run to the first empty cell. CM reads one column
 * this way and leaves its text, samples, count and maximum in State.
 */
#include "data/ColumnExtraction.h"

#include "app/AppError.h"
#include "app/Main.h"
#include "app/Options.h"
#include "data/NumberText.h"
#include "data/StringGrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLocale>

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
    // A negative column is an error only when row 1 holds some cell; otherwise it reads as an
    // empty column.
    if (column < 0) {
        if (cells.anyCellInRow(1))
            throw AppError(QStringLiteral("List index out of bounds (%1)").arg(column));
        return result;
    }
    const QString point = QLocale().decimalPoint();
    const QChar decimalPoint = point.isEmpty() ? QLatin1Char('.') : point.at(0);
    const std::int64_t stored = cells.storedRows(column);
    result.values.reserve(static_cast<std::size_t>(stored > 0 ? stored : 0));
    for (std::int64_t row = 1; row < stored; ++row) {
        QString text = cells.cell(column, row);
        if (needsCleaning(text, decimalPoint)) {
            text = ProbelDel(text);
            // Tested again because a cell of blanks only is empty after the removal and ends the
            // column like an empty one.
            if (text.isEmpty())
                break;
            text = TchkVZpt(text);
        } else if (text.isEmpty()) {
            break;
        }
        const auto value = NumberText::parse(text, decimalPoint);
        if (!value) {
            result.lastText = text;
            throw AppError(QStringLiteral("'%1' is not a valid floating point value")
                               .arg(NumberText::quotedInMessage(text)));
        }
        result.values.push_back(*value);
        // Reached only when no gap comes first: with stored = 5 the last row is 4, and an empty
        // cell in row 3 leaves lastText empty.
        if (row + 1 == stored)
            result.lastText = text;
    }
    return result;
}

void TForm1::ZapolnenieComboboxov()
{
    QStringList names;
    // The cap of 1048576 limits only the space reserved up front; a longer list still grows.
    names.reserve(static_cast<qsizetype>(std::min<std::int64_t>(State.DbColCount, 1 << 20)));
    for (std::int64_t c = 0; c < State.DbColCount; ++c)
        names.append(StringGrid1->cell(c, 0));
    for (QComboBox *combo : {ComboBox1, ComboBox2, ComboBox3, ComboBox4}) {
        combo->addItems(names);
        combo->setCurrentIndex(names.size() > 1 ? 1 : -1);
    }
}

void TForm1::CM(std::int64_t Combo)
{
    Form4->GroupBox3->setEnabled(false);
    // A cell that is no number throws here, before anything in State changes.
    ColumnValues column = readColumnValues(StringGrid1->cells(), Combo);
    State.CellText = column.lastText;
    State.Samples = std::move(column.values);
    State.PointCount = static_cast<std::int64_t>(State.Samples.size());
    if (State.PointCount == 0) {
        Messages::show(Messages::Kind::Error, QStringLiteral("There is no number in column!"));
        State.ColumnError = true;
    } else {
        State.ColumnMax = Maxa(State.Samples, State.Samples.size());
    }
}
