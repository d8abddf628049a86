// A text table read from a file as the window and the command line read one: the head read,
// the guess of encoding, delimiter and header, then the import. A failure must be reported,
// never a crash, and a table that loads keeps to its counts.
#include "FuzzSupport.h"

#include "core/Document.h"
#include "core/data/TextTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Fuzz::InputFile input("input.csv");
    const QString &path = input.write(Fuzz::bytesOf(data, size));
    try {
        const OpenedTable table = Document::readTable(path, OpenedTable::Kind::TextTable);
        Fuzz::require(table.cols >= 1 && table.cols <= kTextTableMaxColumns, "the column count is within bounds");
        Fuzz::require(table.rows >= 1 && table.cells.rowCount() == table.rows, "the row count is the store's");
        Fuzz::require(table.cells.storedRows(table.cols) == 0, "no cell beyond the last column");
        Fuzz::require(table.damage.isEmpty(), "a text table is never cut short");
    } catch (const AppError &) {
    }
    return 0;
}
