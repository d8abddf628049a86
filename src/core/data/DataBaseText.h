#pragma once
// Counts and cells of a data base from its text; shared by the data base reader and the
// project replay. Line 0 and 1 are the column and row counts, lines 2 to 32 are reserved
// (construction settings of a project) and not read, the cells follow from line 33, column
// after column: a line that converts to a number is the next value of the current column, any
// other line (the empty one too) opens the next column as its name. Line 33 is always the name
// of column 0. Every line ends with a line break, so a file is whole when its cells reach the
// counts: cells that end early (fewer columns, or a last column shorter than the row count) are a
// file cut short, read as far as it goes and reported as damage, for the opening to refuse or,
// when the user chooses, keep. A NUL is damage too, and refused. Columns past the largest column
// count, which no chooser can list, are not stored, and a note says so.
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
    // What is missing when the file ends before its counts do ("The data base ends after row
    // 1,234 of 5,000; the rest is missing."); a line cut off at the end is left out then. Empty
    // for a whole file.
    QString damage;
    // What the read left out of a whole file (columns past the largest count), to show.
    QString notes;
};

// Both throw AppError: "Cannot open file ..." (a FIFO or device too, at once), that the data
// base has no header line or ends after its column count, "'%s' is not a valid integer value",
// that a count is out of range (negative or beyond 2147483647), that the text holds a NUL (with
// its offset); LoadCancelled when cancelled. The file's messages of damage name the file.
DataBaseTable readDataBase(const QString &path, const LoadControl &control = {});
DataBaseTable readDataBase(QByteArray bytes, const LoadControl &control = {});

// For callers holding the lines: they are read as the file they come from. The store's cells
// are overwritten where the text has cells and kept elsewhere; its visible counts set.
DataBaseCounts loadDataBaseText(const QStringList &lines, CellStore &cells);
// A data base file into a store, as above.
DataBaseCounts readDataBaseFile(const QString &path, CellStore &cells);
