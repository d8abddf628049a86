#pragma once
// Counts and cells of a data base from its text lines; shared by the data base reader and
// the project replay. Line 0 and 1 are the column and row counts, lines 2 to 32 are
// reserved (construction settings of a project) and not read, the cells follow from line 33,
// column after column: a line that converts to a number is the next value of the current
// column, any other line (the empty one too) opens the next column as its name. Line 33 is
// always the name of column 0. Nothing compares the cells with the counts, but columns past the
// largest column count, which no chooser can list, are not stored.

#include <QStringList>
#include <cstdint>

class CellStore;
namespace TextFile {
class LineReader;
}

struct DataBaseCounts
{
    std::int64_t cols = 0;
    std::int64_t rows = 0;
};

// Line of the first cell.
inline constexpr qsizetype FirstCellLine = 33;

// Both loaders set the store's visible counts and write the cells, row 0 of a column being
// its name. Cells the store held before are overwritten where the file has cells and kept
// elsewhere. They throw AppError: "List index out of bounds (%d)" when line 0 or 1 is
// missing, "'%s' is not a valid integer value", or that a count is out of range (negative
// or beyond 2147483647).
DataBaseCounts loadDataBaseText(const QStringList &lines, CellStore &cells);

// Straight from a file's lines, without a list of them in between. Lines 0 to 32, as far as
// the file has them, go to leadingLines when given (the settings of a project).
DataBaseCounts loadDataBaseText(TextFile::LineReader &reader, CellStore &cells,
                                QStringList *leadingLines = nullptr);

// A data base file from its path: bytes, lines, counts and cells.
DataBaseCounts readDataBaseFile(const QString &path, CellStore &cells);
