// Data base text: bytes through the decoding into lines and the placement of counts and cells.
// Both loaders, from a list of lines and line by line, must give the same cells.
#include "FuzzSupport.h"

#include "core/data/CellStore.h"
#include "core/data/DataBaseText.h"
#include "core/base/TextFileDecoding.h"

namespace {

void compare(const CellStore &a, const CellStore &b)
{
    Fuzz::require(a.colCount() == b.colCount() && a.rowCount() == b.rowCount(), "same counts");
    Fuzz::require(a.storedColumns() == b.storedColumns(), "same stored columns");
    for (std::int64_t c = 0; c < a.storedColumns(); ++c) {
        Fuzz::require(a.storedRows(c) == b.storedRows(c), "same stored rows");
        for (std::int64_t r = 0; r < a.storedRows(c); ++r)
            Fuzz::require(a.cell(c, r) == b.cell(c, r), "same cells");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = Fuzz::bytesOf(data, size);
    CellStore fromList;
    QString listFailure;
    DataBaseCounts listCounts;
    try {
        const QStringList lines = TextFile::decodeLines(bytes);
        listCounts = loadDataBaseText(lines, fromList);
    } catch (const AppError &failure) {
        listFailure = failure.message();
    }

    CellStore fromReader;
    QString readerFailure;
    DataBaseCounts readerCounts;
    QStringList leading;
    try {
        TextFile::LineReader reader(bytes);
        readerCounts = loadDataBaseText(reader, fromReader, &leading);
    } catch (const AppError &failure) {
        readerFailure = failure.message();
    }

    Fuzz::require(listFailure == readerFailure, "same failure");
    if (listFailure.isEmpty()) {
        Fuzz::require(listCounts.cols == readerCounts.cols && listCounts.rows == readerCounts.rows, "same counts");
        Fuzz::require(leading.size() <= FirstCellLine, "at most the leading lines");
        compare(fromList, fromReader);
    }
    return 0;
}
