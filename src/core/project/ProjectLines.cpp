/*
 * Builds a project's text lines, either as a list or as encoded bytes handed out in pieces. Both
 * ways take the same leading lines and then the same walk over the cells, so they agree on content
 * and order, and a layout change made in those two helpers reaches both. The leading part has 33
 * lines whatever the settings are, so the cells start at a fixed line.
 */
#include "core/project/ProjectLines.h"

#include "core/data/CellStore.h"
#include "core/project/ProjectLayout.h"

#include <QStringEncoder>

#include <algorithm>

using namespace ProjectLayout;

namespace {

// Lines 0 to 32: the counts and the construction settings.
QStringList leadingLines(const ProjectSettings &settings)
{
    QStringList lines;
    lines.reserve(FirstCellLine);
    lines << QString::number(settings.colCount) << QString::number(settings.rowCount);
    for (qsizetype i = 0; i < ReservedLineCount; ++i)
        lines << QLatin1String(FreeLine);

    // The history fills the slots from slot 0; an empty line ends it.
    const qsizetype historyRoom = GraphSlotCount * GraphRecordLines;
    // At most 24 history lines are taken, so a longer history cannot run into the phase lines,
    // which start at 26.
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
    return lines;
}

// Every non-empty cell of the declared rectangle, column by column; cells beyond a column's
// stored rows are empty.
template <class Visit>
void forEachSavedCell(const ProjectSettings &settings, const CellStore &cells, Visit visit)
{
    for (std::int64_t c = 0; c < settings.colCount; ++c) {
        // With 10 declared rows and 4 stored, 4 are read; with 3 declared, the stored fourth is
        // left out.
        const std::int64_t rows = std::min(settings.rowCount, cells.storedRows(c));
        for (std::int64_t r = 0; r < rows; ++r) {
            QString text = cells.cell(c, r);
            if (!text.isEmpty())
                visit(std::move(text));
        }
    }
}

} // namespace

QStringList buildProjectLines(const ProjectSettings &settings, const CellStore &cells)
{
    QStringList lines = leadingLines(settings);
    // Counts the empty cells too, so the reserved room is an upper bound for the lines appended
    // below.
    qsizetype cellLines = 0;
    for (std::int64_t c = 0; c < settings.colCount; ++c)
        cellLines += static_cast<qsizetype>(std::min(settings.rowCount, cells.storedRows(c)));
    lines.reserve(lines.size() + cellLines);
    forEachSavedCell(settings, cells, [&lines](QString &&text) { lines.append(std::move(text)); });
    return lines;
}

void writeProjectFile(const ProjectSettings &settings, const CellStore &cells,
                      const std::function<void(const QByteArray &piece)> &write)
{
    constexpr qsizetype PieceBytes = qsizetype(1) << 20;
    QByteArray piece;
    piece.reserve(PieceBytes + 4096);
    // Stateless, so half a surrogate pair at the end of one line is not carried over into the
    // next.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const auto append = [&](const QString &line) {
        // The most bytes the encoded line can need, plus 2 for its CR LF.
        const qsizetype room = encoder.requiredSpace(line.size()) + 2;
        // Flushing comes before a line that might not fit, so no line is split between pieces. A
        // line larger than PieceBytes goes out whole in a bigger piece.
        if (piece.size() + room > PieceBytes && !piece.isEmpty()) {
            write(piece);
            piece.resize(0);
        }
        const qsizetype at = piece.size();
        piece.resize(at + room);
        char *end = encoder.appendToBuffer(piece.data() + at, line);
        *end++ = '\r';
        *end++ = '\n';
        // Cuts off the room the encoding left unused, or stray bytes would follow the line break.
        piece.truncate(end - piece.constData());
    };
    for (const QString &line : leadingLines(settings))
        append(line);
    forEachSavedCell(settings, cells, [&append](QString &&text) { append(text); });
    if (!piece.isEmpty())
        write(piece);
}
