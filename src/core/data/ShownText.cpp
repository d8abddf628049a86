/*
 * Reads at most MaxChars characters of a cell and ends a cut text in an ellipsis.
 */
#include "core/data/ShownText.h"

namespace ShownText {

QString cell(const CellStore &cells, std::int64_t col, std::int64_t row)
{
    bool cut = false;
    QString text = cells.cellHead(col, row, MaxChars, &cut);
    if (cut)
        text.append(QChar(0x2026));
    return text;
}

} // namespace ShownText
