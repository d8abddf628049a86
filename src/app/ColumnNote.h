#pragma once
// The note a chart shows beside a curve whose column has empty cells between its values: that
// the curve stops at the first one ("6 of 2,284 values: the column has an empty cell in row 7"),
// or that they were skipped. Counts in the user's locale, with its digit grouping.

#include "app/Localisation.h"
#include "core/data/ColumnCut.h"

#include <QString>

namespace ColumnNote {

// Empty when the column has nothing to tell.
QString text(const ColumnCut &cut, Localisation::Language language);
// Of a portrait's two columns: each note that is not empty, named by its column.
QString text(const ColumnCut &x, const QString &xName, const ColumnCut &y, const QString &yName,
             Localisation::Language language);

} // namespace ColumnNote
