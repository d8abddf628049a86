/*
 * Builds the lines in two stages: a block with fixed positions, then the cells appended behind it.
 * The block is first filled with FreeLine and then overwritten by index, so a slot or portrait
 * that is not set keeps its marker.
 */
#include "core/project/ProjectLines.h"

#include "core/data/CellStore.h"
#include "core/project/ProjectLayout.h"

#include <algorithm>

using namespace ProjectLayout;

QStringList buildProjectLines(const ProjectSettings &settings, const CellStore &cells)
{
    QStringList lines;
    lines.reserve(FirstCellLine);
    lines << QString::number(settings.colCount) << QString::number(settings.rowCount);
    // Two counts and 31 free lines make 33, so every index written below exists and the first cell
    // lands on FirstCellLine.
    for (qsizetype i = 0; i < ReservedLineCount; ++i)
        lines << QLatin1String(FreeLine);

    // The history fills the slots from slot 0; an empty line ends it.
    const qsizetype historyRoom = GraphSlotCount * GraphRecordLines;
    // At most 6 * 4 = 24 history lines are copied, to indexes 2 to 25; one more would overwrite
    // PhaseLine at 26.
    for (qsizetype i = 0; i < std::min(settings.history.size(), historyRoom); ++i) {
        if (settings.history.at(i).isEmpty())
            break;
        lines[FirstGraphLine + i] = settings.history.at(i);
    }
    if (const auto &phase = settings.phase) {
        lines[PhaseLine] = QString::number(phase->column);
        lines[PhaseLine + 1] = QString::number(phase->smoothing);
        lines[PhaseLine + 2] = QString::number(phase->degree);
    }
    if (const auto &pseudo = settings.pseudoPhase) {
        lines[PseudoPhaseLine] = QString::number(pseudo->columnX);
        lines[PseudoPhaseLine + 1] = QString::number(pseudo->columnY);
        lines[PseudoPhaseLine + 2] = QString::number(pseudo->smoothing);
        lines[PseudoPhaseLine + 3] = QString::number(pseudo->degree);
    }

    // Only the declared rectangle; cells beyond a column's stored rows are empty.
    qsizetype cellLines = 0;
    // Empty cells are counted too, so this is an upper bound that lets one reservation serve all
    // the appends.
    for (std::int64_t c = 0; c < settings.colCount; ++c)
        cellLines += static_cast<qsizetype>(std::min(settings.rowCount, cells.storedRows(c)));
    lines.reserve(lines.size() + cellLines);
    for (std::int64_t c = 0; c < settings.colCount; ++c) {
        const std::int64_t rows = std::min(settings.rowCount, cells.storedRows(c));
        for (std::int64_t r = 0; r < rows; ++r) {
            QString text = cells.cell(c, r);
            if (!text.isEmpty())
                lines.append(std::move(text));
        }
    }
    return lines;
}
