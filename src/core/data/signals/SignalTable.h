#pragma once
// Measured signals as the binary formats hold them (instrument recordings, numeric arrays, sound):
// named columns of doubles, turned into the data base's cells once the whole file was read.

#include "core/base/LoadControl.h"
#include "core/data/CellStore.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct SignalColumn
{
    QString name;
    std::vector<double> values;
};

struct SignalTable
{
    std::vector<SignalColumn> columns;
    // What the file holds beside the columns, for the user to read: annotations, variables that
    // are not numeric, signals left out.
    QStringList notes;

    std::int64_t rowCount() const;
};

struct SignalImportResult
{
    std::int64_t rows = 0; // the names' row and the values' rows: DbRowCount
    std::int64_t cols = 0; // DbColCount
};

// Replaces the store's cells with the table: row 0 the names, rows 1.. the values, each written as
// the shortest text that reads back as the same double (the user's decimal separator), so nothing is
// rounded. Columns are converted on all cores and each column's doubles are freed once converted.
// The store is touched only after every column was converted.
SignalImportResult putSignalTable(CellStore &store, SignalTable &&table, QChar decimalPoint,
                                  const LoadControl &control = {});

namespace SignalLimits {

// Values a file may declare before it is refused unread: what half of this computer's memory holds
// while they are read and made into cells.
std::int64_t maxValues();

// Lowers maxValues() for this process (0 lifts the ceiling again): a process that reads many files
// under a memory limit of its own, as the fuzzing runs do, gives each read less than the computer's half.
void setCeiling(std::int64_t values);

// Throws AppError naming the file when `values` exceeds maxValues() or is negative.
void requireValues(const QString &path, std::int64_t values);

} // namespace SignalLimits

// The error of a damaged or unreadable signal file: "The file "%1" is not a readable %2 file: %3".
[[noreturn]] void signalFileFault(const QString &path, const QString &kind, const QString &reason);
