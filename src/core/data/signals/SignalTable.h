#pragma once
// Measured signals as the binary formats hold them (instrument recordings, numeric arrays, sound):
// named columns of doubles, turned into the data base's cells once the whole file was read. The
// readers write the doubles where the cells will be, so a value is held once while it is read
// and while it becomes a cell.

#include "core/base/LoadControl.h"
#include "core/data/CellStore.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <vector>

// A signal's doubles in the rows of the cell column they become: rows 1.., row 0 left for the
// column's name.
class SignalValues
{
public:
    SignalValues() = default;
    // Room for count values that the reader writes.
    explicit SignalValues(std::size_t count);
    SignalValues(const std::vector<double> &values);
    SignalValues(std::initializer_list<double> values);

    double *data() { return size_ ? reinterpret_cast<double *>(column_.codes() + 1) : nullptr; }
    const double *data() const { return const_cast<SignalValues *>(this)->data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    double &operator[](std::size_t i) { return data()[i]; }
    double operator[](std::size_t i) const { return data()[i]; }
    double back() const { return data()[size_ - 1]; }
    // Keeps the first values; the new ones are the reader's to write.
    void resize(std::size_t count);

    // The column whose rows 1.. hold the doubles' bytes (see CellColumn::numbersInPlace); the
    // values are empty afterwards.
    CellColumn takeColumn();

private:
    CellColumn column_;
    std::size_t size_ = 0;
};

struct SignalColumn
{
    QString name;
    SignalValues values;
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
// rounded. The doubles become their cells in place, on all cores. The store is touched only after
// every column was converted.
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
