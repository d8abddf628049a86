// The window's column steps: filling the choosers; reading and smoothing a column is the document's.
#include "app/Main.h"

#include "app/RunLock.h"
#include "app/StringGrid.h"
#include "core/base/AppError.h"
#include "core/data/ColumnExtraction.h"
#include "core/data/ShownText.h"

#include <QComboBox>

void TForm1::ZapolnenieComboboxov()
{
    QStringList names;
    // The reserve is capped at 1048576 entries, so a huge column count does not claim that much
    // memory at once; the list still grows past the cap.
    names.reserve(static_cast<qsizetype>(std::min<std::int64_t>(State.DbColCount, 1 << 20)));
    for (std::int64_t c = 0; c < State.DbColCount; ++c)
        names.append(ShownText::cell(StringGrid1->cells(), c, 0));
    for (QComboBox *combo : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5}) {
        combo->addItems(names);
        // Index 1 preselects the second column; with one column or none the choosers stay without
        // a selection.
        combo->setCurrentIndex(names.size() > 1 ? 1 : -1);
    }
}

void TForm1::CM(std::int64_t Combo)
{
    runLock_->holdLanguageForRead();
    document_.readColumn(Combo);
}

void TForm1::mnk(int m) { document_.smoothLeastSquares(m); }

void TForm1::spline() { document_.smoothSpline(); }
