#pragma once
// Cells as the grid and the column choosers show them. A cell may hold hundreds of megabytes
// (a file without line breaks); laying out or completing such a text would freeze the window,
// so only its beginning is shown. The cell itself keeps its whole text for saving.

#include "core/data/CellStore.h"

#include <QString>
#include <cstdint>

namespace ShownText {

// Characters shown of a cell at most; a longer one is cut there and ends in an ellipsis.
inline constexpr qsizetype MaxChars = 2000;

QString cell(const CellStore &cells, std::int64_t col, std::int64_t row);

} // namespace ShownText
