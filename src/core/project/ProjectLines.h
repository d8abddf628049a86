#pragma once
// The lines of a project file: the counts, the construction settings on the reserved lines,
// then the declared cells column by column with empty cells left out.

#include <QStringList>
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>

class CellStore;

struct PhaseSettings
{
    std::int64_t column = 0;
    int smoothing = 0; // 1 least squares, 2 spline
    int degree = 0;
};

struct PseudoPhaseSettings
{
    std::int64_t columnX = 0;
    std::int64_t columnY = 0;
    int smoothing = 0; // 1 least squares, 2 spline
    int degree = 0;
};

struct ProjectSettings
{
    std::int64_t colCount = 0;
    std::int64_t rowCount = 0;
    QStringList history; // the Graph records, four lines each, oldest first
    std::optional<PhaseSettings> phase;
    std::optional<PseudoPhaseSettings> pseudoPhase;
};

QStringList buildProjectLines(const ProjectSettings &settings, const CellStore &cells);

// The bytes of the file of those lines (UTF-8, CR LF after every line), handed over in pieces
// of about a megabyte as they are made: a save never holds the whole file, nor its lines.
void writeProjectFile(const ProjectSettings &settings, const CellStore &cells,
                      const std::function<void(const QByteArray &piece)> &write);
