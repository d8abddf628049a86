#pragma once
// "Skip empty cells in columns", an option of the options dialog kept in the user's settings:
// whether a column reads the values around empty cells as one series, or ends at its first
// empty cell (the default, as columns have always been read).

#include "core/data/ColumnCut.h"

namespace EmptyCellsOption {

EmptyCells stored();
void store(EmptyCells emptyCells);

} // namespace EmptyCellsOption
