#include "core/data/DataBaseText.h"

#include "core/base/AppError.h"
#include "core/base/NumberText.h"
#include "core/base/ParallelFor.h"
#include "core/base/TextFileDecoding.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// The grid's counts are 32-bit wide; larger counts would only ask for absurd grids.
constexpr long long MaxCount = std::numeric_limits<std::int32_t>::max();
// Every column is listed by name in four choosers: far more columns than any measurement table
// has would only freeze the window.
constexpr long long MaxColumnCount = 100000;

std::int64_t countOf(const QStringList &lines, qsizetype index, const QString &what, long long maxCount)
{
    if (index >= lines.size())
        throw AppError(QStringLiteral("List index out of bounds (%1)").arg(index));
    const QString &line = lines.at(index);
    const long long count = NumberText::toInteger(line);
    if (count < 0 || count > maxCount)
        throw AppError(QStringLiteral("The %1 count '%2' on line %3 is out of range.")
                           .arg(what, line, QString::number(index)));
    return count;
}

QString leadingLine(std::string_view line)
{
    constexpr std::size_t Long = std::size_t(1) << 20;
    constexpr std::size_t Kept = std::size_t(1) << 16;
    if (line.size() <= Long)
        return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    std::size_t size = Kept;
    while (size > 0 && (static_cast<unsigned char>(line[size]) & 0xC0) == 0x80)
        --size;
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(size)) + QChar(0x2026);
}

// A stretch of the cell lines that begins with a line, and what the first pass found in it.
struct Piece
{
    std::size_t begin = 0;
    std::size_t end = 0;
    std::int64_t lines = 0;
    // Lines in the piece that open a column: their index in the piece and first byte.
    std::vector<std::pair<std::int64_t, std::size_t>> names;
};

struct ColumnSpan
{
    std::int64_t firstLine = 0; // counted from line 33
    std::int64_t lines = 0;
    std::size_t firstByte = 0;
};

// The lines of one column that lie in one piece.
struct Task
{
    std::size_t column = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::int64_t firstRow = 0;
    std::int64_t rows = 0;
    CellColumn::TextBuffer texts;
};

class CellParser
{
public:
    CellParser(std::string_view text, std::size_t begin, const LoadControl &control, std::int64_t doneBefore,
               std::int64_t total)
        : text_(text), begin_(begin), control_(control), doneBefore_(doneBefore), total_(total)
    {
    }

    std::vector<CellColumn> parse()
    {
        chooseThreads();
        cutPieces();
        parallelFor(pieces_.size(), threads_, [this](std::size_t i) { findNames(pieces_[i]); }, reporter());
        placeColumns();
        std::vector<CellColumn> columns;
        columns.reserve(spans_.size());
        for (const ColumnSpan &span : spans_)
            columns.push_back(CellColumn::withRows(span.lines));
        makeTasks();
        parallelFor(tasks_.size(), threads_, [&](std::size_t i) { fill(tasks_[i], columns); }, reporter());
        // Each column takes the texts of its tasks in row order.
        parallelFor(columns.size(), threads_, [&](std::size_t c) {
            for (std::size_t t = firstTask_[c]; t < firstTask_[c + 1]; ++t)
                columns[c].adoptTexts(std::move(tasks_[t].texts), tasks_[t].firstRow, tasks_[t].rows);
        });
        return columns;
    }

private:
    std::function<void()> reporter()
    {
        return [this] {
            control_.throwIfCancelled();
            // A text converted from UTF-16 may be longer than its file.
            control_.report(std::min(total_, doneBefore_ + done_.load(std::memory_order_relaxed)), total_);
        };
    }

    // As asked, else one thread per 4 MiB of text up to one per core: on a busy machine every
    // thread more is one more that may start late.
    void chooseThreads()
    {
        if (control_.threads > 0) {
            threads_ = control_.threads;
            return;
        }
        const std::size_t wanted = (text_.size() - begin_) / (std::size_t(4) << 20) + 1;
        threads_ = static_cast<int>(std::min<std::size_t>(wanted, std::size_t(defaultThreadCount())));
    }

    void cutPieces()
    {
        const std::size_t size = text_.size();
        const std::size_t span = size - begin_;
        // Many more pieces than threads, so that a thread the system holds back delays little.
        const std::size_t pieceBytes = control_.pieceBytes > 0
                                           ? static_cast<std::size_t>(control_.pieceBytes)
                                           : std::max<std::size_t>(std::size_t(256) << 10, span / (16 * std::size_t(threads_)));
        for (std::size_t at = begin_; at < size;) {
            Piece piece;
            piece.begin = at;
            piece.end = TextFile::nextLineStart(text_, std::min(size, at + pieceBytes) - 1);
            at = piece.end;
            pieces_.push_back(std::move(piece));
        }
    }

    // First pass: which lines open a column.
    void findNames(Piece &piece)
    {
        control_.throwIfCancelled();
        TextFile::LineSplitter lines(text_.substr(0, piece.end), piece.begin);
        std::string_view line;
        std::size_t at = piece.begin;
        while (lines.next(line)) {
            if (!NumberText::isValueUtf8(line))
                piece.names.emplace_back(piece.lines, at);
            ++piece.lines;
            at = lines.position();
        }
        done_.fetch_add(static_cast<std::int64_t>(piece.end - piece.begin), std::memory_order_relaxed);
    }

    // Line 33 opens column 0 whatever it is; every later name line the next column.
    void placeColumns()
    {
        pieceFirstLine_.assign(pieces_.size() + 1, 0);
        for (std::size_t k = 0; k < pieces_.size(); ++k)
            pieceFirstLine_[k + 1] = pieceFirstLine_[k] + pieces_[k].lines;
        const std::int64_t totalLines = pieceFirstLine_.back();
        spans_.push_back({0, 0, begin_});
        for (std::size_t k = 0; k < pieces_.size() && spans_.size() <= std::size_t(MaxColumnCount); ++k) {
            for (const auto &[line, byte] : pieces_[k].names) {
                const std::int64_t global = pieceFirstLine_[k] + line;
                if (global == 0)
                    continue;
                spans_.push_back({global, 0, byte});
                if (spans_.size() > std::size_t(MaxColumnCount))
                    break;
            }
        }
        // Columns beyond the largest count are not stored; the first of them ends the last kept.
        std::int64_t end = totalLines;
        if (spans_.size() > std::size_t(MaxColumnCount)) {
            end = spans_.back().firstLine;
            spans_.pop_back();
        }
        for (std::size_t c = spans_.size(); c-- > 0;) {
            spans_[c].lines = end - spans_[c].firstLine;
            end = spans_[c].firstLine;
        }
    }

    void makeTasks()
    {
        firstTask_.assign(spans_.size() + 1, 0);
        for (std::size_t c = 0; c < spans_.size(); ++c) {
            firstTask_[c] = tasks_.size();
            const ColumnSpan &span = spans_[c];
            const std::int64_t last = span.firstLine + span.lines;
            auto k = static_cast<std::size_t>(
                std::upper_bound(pieceFirstLine_.begin(), pieceFirstLine_.end(), span.firstLine) - pieceFirstLine_.begin() - 1);
            for (; k < pieces_.size() && pieceFirstLine_[k] < last; ++k) {
                const std::int64_t from = std::max(span.firstLine, pieceFirstLine_[k]);
                const std::int64_t to = std::min(last, pieceFirstLine_[k + 1]);
                Task task;
                task.column = c;
                task.begin = from == span.firstLine ? span.firstByte : pieces_[k].begin;
                task.end = pieces_[k].end;
                task.firstRow = from - span.firstLine;
                task.rows = to - from;
                tasks_.push_back(std::move(task));
            }
        }
        firstTask_[spans_.size()] = tasks_.size();
    }

    // Second pass: the codes of the cells, written in place.
    void fill(Task &task, std::vector<CellColumn> &columns)
    {
        control_.throwIfCancelled();
        CellColumn::Code *codes = columns[task.column].codes() + task.firstRow;
        TextFile::LineSplitter lines(text_.substr(0, task.end), task.begin);
        std::string_view line;
        std::int64_t i = 0;
        for (; i < task.rows && lines.next(line); ++i) {
            codes[i] = CellColumn::encode(line, task.texts);
            if ((i & 0xFFFF) == 0xFFFF)
                control_.throwIfCancelled();
        }
        // The first pass counted these lines, so none is missing; should one be, it reads empty.
        std::fill(codes + i, codes + task.rows, CellColumn::Code(0));
        done_.fetch_add(static_cast<std::int64_t>(lines.position() - task.begin), std::memory_order_relaxed);
    }

    std::string_view text_;
    std::size_t begin_;
    const LoadControl &control_;
    std::int64_t doneBefore_;
    std::int64_t total_;
    int threads_ = 1;
    std::atomic<std::int64_t> done_{0};
    std::vector<Piece> pieces_;
    std::vector<std::int64_t> pieceFirstLine_;
    std::vector<ColumnSpan> spans_;
    std::vector<Task> tasks_;
    std::vector<std::size_t> firstTask_;
};

// Work is counted in bytes: reading the file, then the two passes over its cell lines.
DataBaseTable readText(QByteArray bytes, const LoadControl &control, std::int64_t doneBefore, std::int64_t total)
{
    const TextFile::Utf8Text text(std::move(bytes));
    const std::string_view all = text.view();
    DataBaseTable table;
    TextFile::LineSplitter leading(all);
    std::string_view line;
    while (table.leadingLines.size() < FirstCellLine && leading.next(line))
        table.leadingLines.append(leadingLine(line));
    const std::size_t cellsBegin = leading.position();
    table.counts.cols = countOf(table.leadingLines, 0, QStringLiteral("column"), MaxColumnCount);
    table.counts.rows = countOf(table.leadingLines, 1, QStringLiteral("row"), MaxCount);
    table.cells.setColCount(table.counts.cols);
    table.cells.setRowCount(table.counts.rows);
    if (cellsBegin >= all.size())
        return table;

    std::vector<CellColumn> columns = CellParser(all, cellsBegin, control, doneBefore, total).parse();
    for (std::size_t c = 0; c < columns.size(); ++c)
        table.cells.setColumn(static_cast<std::int64_t>(c), std::move(columns[c]));
    control.report(total, total);
    return table;
}

} // namespace

DataBaseTable readDataBase(QByteArray bytes, const LoadControl &control)
{
    const std::int64_t size = bytes.size();
    return readText(std::move(bytes), control, 0, 2 * size);
}

DataBaseTable readDataBase(const QString &path, const LoadControl &control)
{
    // Reading the file is the first third of the progress, splitting and parsing the rest.
    QByteArray bytes = TextFile::readBytes(path, control.stage(0, 3));
    const std::int64_t total = 3 * std::int64_t(bytes.size());
    return readText(std::move(bytes), control, total / 3, total);
}

DataBaseCounts loadDataBaseText(const QStringList &lines, CellStore &cells)
{
    DataBaseTable table = readDataBase(TextFile::encodeLines(lines));
    cells.overlay(std::move(table.cells));
    return table.counts;
}

DataBaseCounts readDataBaseFile(const QString &path, CellStore &cells)
{
    DataBaseTable table = readDataBase(path);
    cells.overlay(std::move(table.cells));
    return table.counts;
}
