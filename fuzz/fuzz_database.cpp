// Data base text: bytes through the decoding into lines and the placement of counts and cells.
// The text cut into pieces of a few bytes and parsed on several threads must give the same
// cells as one piece on one thread, and both the cells the rule gives line by line.
#include "FuzzSupport.h"

#include "core/base/NumberText.h"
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

struct Read
{
    QString failure;
    DataBaseTable table;
};

Read read(const QByteArray &bytes, int threads, std::int64_t pieceBytes)
{
    Read result;
    LoadControl control;
    control.threads = threads;
    control.pieceBytes = pieceBytes;
    try {
        result.table = readDataBase(bytes, control);
    } catch (const AppError &failure) {
        result.failure = failure.message();
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = Fuzz::bytesOf(data, size);
    const Read whole = read(bytes, 1, 1 << 30);
    const Read pieces = read(bytes, 2, 3);
    Fuzz::require(whole.failure == pieces.failure, "same failure");
    if (!whole.failure.isEmpty())
        return 0;
    Fuzz::require(whole.table.leadingLines == pieces.table.leadingLines, "same leading lines");
    Fuzz::require(whole.table.damage == pieces.table.damage, "same damage");
    Fuzz::require(whole.table.leadingLines.size() <= FirstCellLine, "at most the leading lines");
    compare(whole.table.cells, pieces.table.cells);

    // The rule, line by line, for the columns a chooser can list; of a file cut short the cells
    // end with its last whole line.
    QStringList lines = TextFile::decodeLines(bytes);
    Fuzz::require(whole.table.leadingLines == lines.mid(0, FirstCellLine), "leading lines as decoded");
    if (!whole.table.damage.isEmpty() && lines.size() > FirstCellLine) {
        const TextFile::Utf8Text text(bytes);
        const std::string_view view = text.view();
        if (!view.empty() && view.back() != '\n' && view.back() != '\r')
            lines.removeLast();
    }
    std::int64_t col = -1;
    std::int64_t row = 0;
    for (qsizetype i = FirstCellLine; i < lines.size(); ++i) {
        if (col < 0 || !NumberText::isValue(lines[i])) {
            ++col;
            row = 0;
        }
        if (col >= 100000)
            break;
        Fuzz::require(whole.table.cells.cell(col, row) == lines[i], "cell as its line");
        ++row;
    }
    return 0;
}
