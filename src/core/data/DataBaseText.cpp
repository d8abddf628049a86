#include "core/data/DataBaseText.h"

#include "core/base/AppError.h"
#include "core/base/NumberText.h"
#include "core/base/ParallelFor.h"
#include "core/base/TextFileDecoding.h"

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// The grid's counts are 32-bit wide; larger counts would only ask for absurd grids.
constexpr long long MaxCount = std::numeric_limits<std::int32_t>::max();
// Every column is listed by name in four choosers: far more columns than any measurement table
// has would only freeze the window.
constexpr long long MaxColumnCount = 100000;

// "Damaged file "name". " before a message of damage, when the text comes from a file.
QString damaged(const QString &file, const QString &message)
{
    return file.isEmpty() ? message : QStringLiteral("Damaged file \"%1\". %2").arg(file, message);
}

QString grouped(std::int64_t number) { return QLocale(QLocale::English).toString(qlonglong(number)); }

std::int64_t countOf(const QStringList &lines, qsizetype index, const QString &what, long long maxCount,
                     const QString &file)
{
    if (index >= lines.size())
        throw AppError(damaged(file, index == 0 ? QStringLiteral("The data base has no header line.")
                                                : QStringLiteral("The data base ends after its column count on line 0; "
                                                                 "the row count is missing.")));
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

// The line at `at` read as a plain decimal, without looking for its end first (nearly every
// line of a data base is one): sets code and returns where the next line starts; npos, code 0,
// when the line is anything else.
std::size_t plainDecimalLine(std::string_view text, std::size_t at, CellColumn::Code &code)
{
    const char *begin = text.data();
    const char *end = begin + text.size();
    // With LF as the delimiter a comma is a decimal comma, and the number must end the line.
    const char *stop = CellColumn::scanDecimal(begin + at, end, '\n', code);
    if (code == 0)
        return std::string_view::npos;
    if (stop < end)
        stop += *stop == '\r' && stop + 1 < end && stop[1] == '\n' ? 2 : 1;
    return static_cast<std::size_t>(stop - begin);
}

// A stretch of the cell lines that begins with a line, and what the first pass found in it.
struct Piece
{
    std::size_t begin = 0;
    std::size_t end = 0;
    std::int64_t lines = 0;
    // Lines in the piece that open a column: their index in the piece and first byte.
    std::vector<std::pair<std::int64_t, std::size_t>> names;
    // The code of every line, read in the same pass.
    PodBuffer<CellColumn::Code> codes;
    // The texts those codes name, one buffer from each line that opens a column (and one
    // from the piece's start): each is one column's.
    std::vector<std::int64_t> segmentLines;
    std::vector<CellColumn::TextBuffer> segmentTexts;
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
    std::size_t piece = 0;
    std::int64_t firstLine = 0; // in the piece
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

    // The first line (counted from line 33) of the columns left out past the largest count, or -1.
    std::int64_t leftOutFrom() const { return leftOutFrom_; }

    std::vector<CellColumn> parse()
    {
        chooseThreads();
        cutPieces();
        parallelFor(pieces_.size(), threads_, [this](std::size_t i) { readPiece(pieces_[i]); }, reporter());
        placeColumns();
        std::vector<CellColumn> columns;
        columns.reserve(spans_.size());
        for (const ColumnSpan &span : spans_)
            columns.push_back(CellColumn::withRows(span.lines));
        makeTasks();
        // Piece by piece, so that each piece's codes are freed as the columns' pages fill.
        parallelFor(pieces_.size(), threads_, [&](std::size_t k) { placePiece(k, columns); }, reporter());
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

    // The one pass over the text: every line's code, and which lines open a column.
    void readPiece(Piece &piece)
    {
        control_.throwIfCancelled();
        const std::string_view text = text_.substr(0, piece.end);
        // Numbers of ten characters and their line breaks: a guess that spares most regrowing.
        piece.codes.reserve((piece.end - piece.begin) / 10 + 16);
        piece.segmentLines.push_back(0);
        piece.segmentTexts.emplace_back();
        std::size_t at = piece.begin;
        CellColumn::Code code = 0;
        while (at < text.size()) {
            const std::size_t next = plainDecimalLine(text, at, code);
            if (next != std::string_view::npos) {
                at = next;
            } else {
                TextFile::LineSplitter lines(text, at);
                std::string_view line;
                lines.next(line);
                if (!NumberText::isValueUtf8(line)) {
                    piece.names.emplace_back(piece.lines, at);
                    if (piece.segmentLines.back() != piece.lines) {
                        piece.segmentLines.push_back(piece.lines);
                        piece.segmentTexts.emplace_back();
                    }
                }
                code = CellColumn::encode(line, piece.segmentTexts.back());
                at = lines.position();
            }
            piece.codes.push_back(code);
            ++piece.lines;
            if ((piece.lines & 0xFFFF) == 0)
                control_.throwIfCancelled();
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
            leftOutFrom_ = end;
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
        pieceTasks_.assign(pieces_.size(), {});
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
                task.piece = k;
                task.firstLine = from - pieceFirstLine_[k];
                task.firstRow = from - span.firstLine;
                task.rows = to - from;
                pieceTasks_[k].push_back(tasks_.size());
                tasks_.push_back(std::move(task));
            }
        }
        firstTask_[spans_.size()] = tasks_.size();
    }

    // The piece's codes into the columns its lines belong to, with the texts they name.
    void placePiece(std::size_t k, std::vector<CellColumn> &columns)
    {
        control_.throwIfCancelled();
        Piece &piece = pieces_[k];
        for (const std::size_t t : pieceTasks_[k]) {
            Task &task = tasks_[t];
            std::memcpy(columns[task.column].codes() + task.firstRow, piece.codes.data() + task.firstLine,
                        static_cast<std::size_t>(task.rows) * sizeof(CellColumn::Code));
            // A task starts at the piece's start or at the line that opens its column, where a
            // buffer of texts starts.
            const auto segment = std::upper_bound(piece.segmentLines.begin(), piece.segmentLines.end(), task.firstLine)
                                 - piece.segmentLines.begin() - 1;
            if (piece.segmentLines[static_cast<std::size_t>(segment)] == task.firstLine)
                task.texts = std::move(piece.segmentTexts[static_cast<std::size_t>(segment)]);
        }
        PodBuffer<CellColumn::Code>().swap(piece.codes);
        std::vector<CellColumn::TextBuffer>().swap(piece.segmentTexts);
        done_.fetch_add(static_cast<std::int64_t>(piece.end - piece.begin), std::memory_order_relaxed);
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
    std::vector<std::vector<std::size_t>> pieceTasks_;
    std::int64_t leftOutFrom_ = -1;
};

// Every line of a data base or project ends with a line break, the last one too: a text that ends
// otherwise (within a line, or between the CR and LF of a file whose lines end in CR LF) is cut.
bool endsCut(std::string_view text)
{
    if (text.empty())
        return false;
    if (text.back() == '\r') {
        const std::size_t firstBreak = text.find_first_of("\r\n");
        return firstBreak + 1 < text.size() && text[firstBreak] == '\r' && text[firstBreak + 1] == '\n';
    }
    return text.back() != '\n';
}

// Where the unfinished last line of a cut text starts (from at the earliest).
std::size_t finishedLinesEnd(std::string_view text, std::size_t from)
{
    const std::size_t lastBreak = text.find_last_of("\r\n");
    return lastBreak == std::string_view::npos || lastBreak < from ? from : lastBreak + 1;
}

// What is missing of a cut text whose cells end before the counts do; empty when they reach
// them. (A text that ends with its line break may have fewer cells than its counts: columns of
// different lengths are written without their empty cells.)
QString missingCells(const DataBaseCounts &counts, qsizetype leadingLines, const std::vector<CellColumn> &columns,
                     const QString &file)
{
    if (counts.cols == 0 || counts.rows == 0)
        return {};
    const auto found = static_cast<std::int64_t>(columns.size());
    if (found == 0)
        return damaged(file, leadingLines < FirstCellLine
                                 ? QStringLiteral("The data base ends on line %1, within its header; the rest is missing.")
                                       .arg(leadingLines - 1)
                                 : QStringLiteral("The data base ends after its header; the rest is missing."));
    // Rows are counted as the grid has them: the name is row 0.
    const std::int64_t lastRow = columns.back().storedRows() - 1;
    if (found > counts.cols || (found == counts.cols && lastRow >= counts.rows - 1))
        return {};
    if (found == counts.cols)
        return damaged(file, QStringLiteral("The data base ends after row %1 of %2; the rest is missing.")
                                 .arg(grouped(lastRow), grouped(counts.rows - 1)));
    return damaged(file, QStringLiteral("The data base ends after row %1 of %2 in column %3 of %4; the rest is missing.")
                             .arg(grouped(lastRow), grouped(counts.rows - 1), grouped(found), grouped(counts.cols)));
}

// Work is counted in bytes: reading the file, then the two passes over its cell lines. file: the
// name that messages of damage give, empty for text that comes from no file.
DataBaseTable readText(QByteArray bytes, const LoadControl &control, std::int64_t doneBefore, std::int64_t total,
                       const QString &file)
{
    const TextFile::Utf8Text text(std::move(bytes));
    if (text.nulOffset() >= 0)
        throw AppError(damaged(file, QStringLiteral("The data base holds a NUL byte at offset %1; no text of a data base "
                                                    "has one.").arg(grouped(text.nulOffset()))));
    const std::string_view all = text.view();
    DataBaseTable table;
    TextFile::LineSplitter leading(all);
    std::string_view line;
    while (table.leadingLines.size() < FirstCellLine && leading.next(line))
        table.leadingLines.append(leadingLine(line));
    const std::size_t cellsBegin = leading.position();
    table.counts.cols = countOf(table.leadingLines, 0, QStringLiteral("column"), MaxColumnCount, file);
    table.counts.rows = countOf(table.leadingLines, 1, QStringLiteral("row"), MaxCount, file);
    table.cells.setColCount(table.counts.cols);
    table.cells.setRowCount(table.counts.rows);

    std::vector<CellColumn> columns;
    std::int64_t leftOutFrom = -1;
    const auto parse = [&](std::string_view cellText) {
        columns.clear();
        if (cellsBegin >= cellText.size())
            return;
        CellParser parser(cellText, cellsBegin, control, doneBefore, total);
        columns = parser.parse();
        leftOutFrom = parser.leftOutFrom();
    };
    // A cut text is read up to its last whole line, what is left of that line being no cell;
    // unless that line is the one value the last column still lacks: a file made by hand may end
    // without a break, and is whole.
    if (endsCut(all)) {
        const std::size_t finished = finishedLinesEnd(all, cellsBegin);
        parse(all.substr(0, finished));
        table.damage = missingCells(table.counts, table.leadingLines.size(), columns, file);
        const std::string_view rest = all.substr(finished);
        const bool lastValue = !columns.empty() && static_cast<std::int64_t>(columns.size()) == table.counts.cols
                               && columns.back().storedRows() == table.counts.rows - 1 && NumberText::isValueUtf8(rest);
        if (lastValue)
            table.damage.clear();
    }
    if (table.damage.isEmpty())
        parse(all);
    if (leftOutFrom >= 0)
        table.notes = QStringLiteral("The data base has more than %1 columns; the columns from line %2 on were left out.")
                          .arg(grouped(MaxColumnCount), grouped(FirstCellLine + leftOutFrom));
    for (std::size_t c = 0; c < columns.size(); ++c)
        table.cells.setColumn(static_cast<std::int64_t>(c), std::move(columns[c]));
    control.report(total, total);
    return table;
}

} // namespace

DataBaseTable readDataBase(QByteArray bytes, const LoadControl &control)
{
    const std::int64_t size = bytes.size();
    return readText(std::move(bytes), control, 0, 2 * size, QString());
}

DataBaseTable readDataBase(const QString &path, const LoadControl &control)
{
    // Reading the file is the first third of the progress, splitting and parsing the rest.
    QByteArray bytes = TextFile::readBytes(path, control.stage(0, 3));
    const std::int64_t total = 3 * std::int64_t(bytes.size());
    return readText(std::move(bytes), control, total / 3, total, QDir::toNativeSeparators(path));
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
