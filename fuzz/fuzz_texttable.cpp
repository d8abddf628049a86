// The text-table guess and import on whatever bytes: a failure must be reported, never a
// crash, and a table that loads keeps to the bounds of its rows and columns.
#include "FuzzSupport.h"

#include "core/data/CellStore.h"
#include "core/data/TextTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = Fuzz::bytesOf(data, size);
    try {
        const TextTableGuess guess = guessTextTable(bytes, false);
        CellStore store;
        const TextTableImportResult result = importTextTable(store, bytes, guess.options);
        Fuzz::require(result.cols >= 1 && result.cols <= kTextTableMaxColumns, "the column count is within bounds");
        Fuzz::require(result.rows >= 1 && store.rowCount() == result.rows, "the row count is the store's");
        Fuzz::require(store.storedRows(result.cols) == 0, "no cell beyond the last column");
        Fuzz::require(result.problems.size() <= 5 && result.problemCount >= result.problems.size(),
                      "at most five problems are shown");
    } catch (const AppError &) {
    }
    return 0;
}
