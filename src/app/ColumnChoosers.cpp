// The window's column steps: filling the choosers and reading the chosen column into the state.
#include "app/Main.h"

#include "app/Options.h"
#include "app/StringGrid.h"
#include "core/base/AppError.h"
#include "core/data/ColumnExtraction.h"
#include "core/data/ShownText.h"

#include <QComboBox>
#include <QGroupBox>

void TForm1::ZapolnenieComboboxov()
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(std::min<std::int64_t>(State.DbColCount, 1 << 20)));
    for (std::int64_t c = 0; c < State.DbColCount; ++c)
        names.append(ShownText::cell(StringGrid1->cells(), c, 0));
    for (QComboBox *combo : {ComboBox1, ComboBox2, ComboBox3, ComboBox4}) {
        combo->addItems(names);
        combo->setCurrentIndex(names.size() > 1 ? 1 : -1);
    }
}

void TForm1::CM(std::int64_t Combo)
{
    Form4->GroupBox3->setEnabled(false);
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
