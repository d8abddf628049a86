#pragma once
// Text tables (CSV, TSV, logger output) into the data base's cells: the guess of how a file
// is split, and the import under chosen options.

#include "core/base/LoadControl.h"
#include "core/data/TextTableOptions.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>

class CellStore;

// How much of a file the guess and the import dialog's preview look at.
inline constexpr qsizetype kTextTableHeadBytes = 64 * 1024;
// A table wider than this is refused; longer records are reported and left out.
inline constexpr std::int64_t kTextTableMaxColumns = 16384;
inline constexpr std::int64_t kTextTableMaxRecordBytes = std::int64_t(16) << 20;

struct TextTableGuess
{
    TextTableOptions options;
    // Of the file's own numbers, whatever the user's locale. Cells keep their texts (column
    // extraction reads either separator), so it only informs.
    QChar decimalSeparator = QLatin1Char('.');
    std::int64_t columns = 0;
    // Another delimiter or the other header choice fits nearly as well: worth asking.
    bool ambiguous = false;
};

// The guess from a file's first bytes; cutShort when the file goes on after them. Throws
// AppError with the reason when the bytes are binary data.
TextTableGuess guessTextTable(QByteArrayView head, bool cutShort);

// The head without the line that may be cut off at its end (cutShort); the head itself when it
// holds no line break.
QByteArrayView completeLines(QByteArrayView head, bool cutShort);

// The lines options.skipLines leaves out before the table, as text (for showing them).
QStringList skippedLines(QByteArrayView head, const TextTableOptions &options);

// The first kTextTableHeadBytes of a file, or more when they hold fewer than a few whole lines:
// up to the longest line a table may have, so that a guess sees its first line whole. Throws
// AppError "Cannot open file "%1". %2", also for a
// FIFO or device, which would block the read (see RegularFile).
QByteArray readTextTableHead(const QString &path, bool *cutShort = nullptr);

struct TextTableImportResult
{
    std::int64_t rows = 0; // the name row included: DbRowCount
    std::int64_t cols = 0; // DbColCount
    // Lines that could not be split as the others, left out: the first few, and how many.
    QStringList problems;
    std::int64_t problemCount = 0;
    // "Line 7 ..." for each shown problem and how many more: empty when there were none.
    QString problemMessage() const;
};

// The store is written only after the whole text was split: on failure (AppError with the
// reason) it stays as it was. On success it holds the table alone, row 0 the names, every
// cell as the file has its text. Splits on all cores; the result does not depend on how many.
// Progress is told in bytes of the text; a cancel throws LoadCancelled.
TextTableImportResult importTextTable(CellStore &store, QByteArray bytes, const TextTableOptions &options,
                                      const LoadControl &control = {});

// The same from a file; failures read "Cannot open file "%1". %2".
TextTableImportResult importTextTableFile(CellStore &store, const QString &path, const TextTableOptions &options,
                                          const LoadControl &control = {});

// Text a spreadsheet put on the clipboard (tab-separated, quoted where a cell holds a tab or
// a line break), through the same import. Failures throw AppError with the reason.
TextTableImportResult importPastedTable(CellStore &store, const QString &text);
