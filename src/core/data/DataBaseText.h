#pragma once
// Counts and cells of a data base from its text; shared by the data base reader and the
// project replay. Line 0 and 1 are the column and row counts, lines 2 to 32 are reserved
// (construction settings of a project) and not read, the cells follow from line 33, column
// after column: a line that converts to a number is the next value of the current column, any
// other line (the empty one too) opens the next column as its name. Line 33 is always the name
// of column 0. Nothing compares the cells with the counts, but columns past the largest column
// count, which no chooser can list, are not stored.
//
// One reader for every route: the text is cut into line boundaries and its columns are parsed
// on all cores; the cells do not depend on how many threads ran. No widget is touched, so it
// can run off the window's thread (LoadControl: progress, cancel).

#include "core/base/LoadControl.h"
#include "core/data/CellStore.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>

struct DataBaseCounts
{
    std::int64_t cols = 0;
    std::int64_t rows = 0;
};

// Line of the first cell.
inline constexpr qsizetype FirstCellLine = 33;

// A data base as read, before it replaces the loaded one.
struct DataBaseTable
{
    DataBaseCounts counts;
    // Visible counts set to counts.
    CellStore cells;
    // Lines 0 to 32, as far as the file has them: the settings of a project. A line of more
    // than a million characters keeps its first 65,536 and an ellipsis (no count or setting is
    // that long).
    QStringList leadingLines;
};

// Both throw AppError: "Cannot open file ..." (a FIFO or device too, at once), "List index out
// of bounds (%d)" when line 0 or 1 is missing, "'%s' is not a valid integer value", or that a
// count is out of range (negative or beyond 2147483647); LoadCancelled when cancelled.
DataBaseTable readDataBase(const QString &path, const LoadControl &control = {});
DataBaseTable readDataBase(QByteArray bytes, const LoadControl &control = {});

// For callers holding the lines: they are read as the file they come from. The store's cells
// are overwritten where the text has cells and kept elsewhere; its visible counts set.
DataBaseCounts loadDataBaseText(const QStringList &lines, CellStore &cells);
// A data base file into a store, as above.
DataBaseCounts readDataBaseFile(const QString &path, CellStore &cells);
