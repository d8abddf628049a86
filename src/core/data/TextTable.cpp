#include "core/data/TextTable.h"

#include "core/base/ParallelFor.h"

#include "core/base/AppError.h"
#include "core/base/NumberText.h"
#include "core/base/RegularFile.h"
#include "core/base/TextFileDecoding.h"
#include "core/data/CellColumn.h"
#include "core/data/CellStore.h"
#include "core/data/TextTableRecords.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kShownProblems = 5;
constexpr qsizetype kChunkBytes = qsizetype(1) << 20;
constexpr int kSampleRecords = 200;
// Whole lines a head holds at least, when the longest line a table may have allows.
constexpr int kHeadWholeLines = 8;

// The text to split: UTF-8 or Windows-1251 bytes, ending at the first NUL.
struct PreparedText
{
    QByteArray bytes;
    const char *begin = nullptr;
    const char *end = nullptr;
    bool windows1251 = false;
};

[[noreturn]] void binaryData() { throw AppError(QStringLiteral("The file holds binary data, not a text table.")); }

// Control characters that no text table holds; a few stray ones are tolerated.
void refuseBinary(const char *begin, const char *end)
{
    const qsizetype size = std::min<qsizetype>(end - begin, kTextTableHeadBytes);
    qsizetype controls = 0;
    for (const char *p = begin; p < begin + size; ++p) {
        const auto ch = static_cast<unsigned char>(*p);
        if ((ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r' && ch != '\f' && ch != '\v') || ch == 0x7F)
            ++controls;
    }
    if (controls > 8 && controls * 100 > size)
        binaryData();
}

PreparedText prepare(QByteArray bytes, TextEncoding encoding)
{
    PreparedText text;
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        const bool le = encoding == TextEncoding::Utf16LE;
        const QByteArrayView mark = le ? QByteArrayView("\xFF\xFE") : QByteArrayView("\xFE\xFF");
        QByteArrayView view(bytes);
        if (view.startsWith(mark))
            view = view.sliced(2);
        QStringDecoder decoder(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        QString wide = decoder.decode(view);
        bytes = QByteArray();
        if (const qsizetype nul = wide.indexOf(QChar(u'\0')); nul >= 0) {
            for (qsizetype i = nul; i < wide.size(); ++i)
                if (wide[i] != QChar(u'\0'))
                    binaryData();
            wide.truncate(nul);
        }
        text.bytes = wide.toUtf8();
        text.begin = text.bytes.constData();
        text.end = text.begin + text.bytes.size();
    } else {
        text.bytes = std::move(bytes);
        text.begin = text.bytes.constData();
        text.end = text.begin + text.bytes.size();
        if (encoding == TextEncoding::Utf8 && text.bytes.startsWith("\xEF\xBB\xBF"))
            text.begin += 3;
        text.windows1251 = encoding == TextEncoding::Windows1251;
        // A logger may pad its file with NULs; a NUL with more text after it is binary data.
        if (const void *nul = std::memchr(text.begin, 0, static_cast<std::size_t>(text.end - text.begin))) {
            const char *at = static_cast<const char *>(nul);
            if (std::any_of(at, text.end, [](char ch) { return ch != 0; }))
                binaryData();
            text.end = at;
        }
    }
    refuseBinary(text.begin, text.end);
    return text;
}

TextEncoding encodingOf(QByteArrayView head, bool cutShort)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return TextEncoding::Utf8;
    if (head.startsWith("\xFF\xFE"))
        return TextEncoding::Utf16LE;
    if (head.startsWith("\xFE\xFF"))
        return TextEncoding::Utf16BE;
    return TextFile::isValidUtf8(head, cutShort) ? TextEncoding::Utf8 : TextEncoding::Windows1251;
}

bool isNumber(const QString &text)
{
    return NumberText::parse(text, QLatin1Char('.')).has_value() || NumberText::parse(text, QLatin1Char(',')).has_value();
}

// The first records of a text as texts.
std::vector<QStringList> sampleRecords(const char *begin, const char *end, const TextTableOptions &options, bool windows1251)
{
    std::vector<QStringList> records;
    TextRecordScanner scanner(begin, end, options, kTextTableMaxColumns + 1);
    std::vector<TextField> fields;
    while (static_cast<int>(records.size()) < kSampleRecords && scanner.next(fields)) {
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(fields.size()));
        for (const TextField &field : fields)
            texts.append(textOfField(field, windows1251));
        for (std::size_t i = fields.size(); i < scanner.fieldCount(); ++i)
            texts.append(QString()); // past the bound: counted, not kept
        records.push_back(std::move(texts));
    }
    return records;
}

// The most common field count (the larger one on a tie) and the share of records that have it.
std::pair<std::int64_t, double> modalCount(const std::vector<QStringList> &records)
{
    if (records.empty())
        return {0, 0.0};
    std::map<qsizetype, int> counts;
    for (const QStringList &record : records)
        ++counts[record.size()];
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second >= best->second)
            best = it;
    return {best->first, double(best->second) / double(records.size())};
}

struct Fit
{
    char delimiter = ',';
    std::int64_t columns = 0;
    double score = -1.0;
    std::vector<QStringList> records;
};

// Rows that split into the same number of fields, and fields that are numbers, tell a delimiter.
// '\n' stands for no delimiter at all: one column.
constexpr char kOneColumn = '\n';

Fit fitOf(char delimiter, const PreparedText &text, const TextTableOptions &base)
{
    TextTableOptions options = base;
    options.delimiter = delimiter;
    Fit fit;
    fit.delimiter = delimiter;
    fit.records = sampleRecords(text.begin, text.end, options, text.windows1251);
    const auto [columns, share] = modalCount(fit.records);
    fit.columns = columns;
    if (columns < (delimiter == kOneColumn ? 1 : 2))
        return fit;
    qsizetype fields = 0, numbers = 0;
    for (std::size_t r = 1; r < fit.records.size(); ++r)
        for (const QString &field : fit.records[r])
            if (!field.trimmed().isEmpty()) {
                ++fields;
                numbers += isNumber(field);
            }
    fit.score = 2.0 * share + (fields ? double(numbers) / double(fields) : 0.0);
    return fit;
}

QChar decimalSeparatorOf(const std::vector<QStringList> &records)
{
    qsizetype points = 0, commas = 0;
    for (const QStringList &record : records)
        for (const QString &field : record) {
            if (field.contains(u'.') && NumberText::parse(field, QLatin1Char('.')))
                ++points;
            else if (field.contains(u',') && NumberText::parse(field, QLatin1Char(',')))
                ++commas;
        }
    return commas > points ? QLatin1Char(',') : QLatin1Char('.');
}

enum class Kind { Empty, Number, Text };

Kind kindOf(const QString &field)
{
    if (field.trimmed().isEmpty())
        return Kind::Empty;
    return isNumber(field) ? Kind::Number : Kind::Text;
}

// A first row of names over columns of numbers is a header; a first row of numbers is data;
// a first row that looks like the rows below it is data too, unless all of it is text.
// Returns the choice and whether it was clear.
std::pair<bool, bool> headerOf(const std::vector<QStringList> &records)
{
    if (records.empty())
        return {true, false};
    const QStringList &first = records.front();
    bool anyNumber = false, anyText = false;
    for (qsizetype c = 0; c < first.size(); ++c) {
        const Kind kind = kindOf(first[c]);
        anyNumber = anyNumber || kind == Kind::Number;
        if (kind != Kind::Text)
            continue;
        anyText = true;
        qsizetype numbers = 0, texts = 0;
        for (std::size_t r = 1; r < records.size(); ++r) {
            const Kind below = c < records[r].size() ? kindOf(records[r][c]) : Kind::Empty;
            numbers += below == Kind::Number;
            texts += below == Kind::Text;
        }
        if (numbers > texts)
            return {true, true};
    }
    if (!anyText)
        return {false, true};
    if (anyNumber)
        return {false, true};
    return {true, records.size() == 1};
}

struct Problem
{
    std::int64_t line = 0; // from the scanner's start
    QString text;
};

struct ProblemList
{
    std::vector<Problem> shown;
    std::int64_t count = 0;

    void add(std::int64_t line, const TextRecordScanner &scanner, const QString &why, bool windows1251)
    {
        if (count++ >= static_cast<std::int64_t>(kShownProblems))
            return;
        // The record's first line, and no more of it than a message can show.
        const char *end = scanner.recordBegin();
        const char *limit = std::min(scanner.recordEnd(), scanner.recordBegin() + 256);
        while (end < limit && *end != '\n' && *end != '\r')
            ++end;
        const QString text = textOfBytes(scanner.recordBegin(), end, windows1251);
        shown.push_back({line, QStringLiteral("\"%1\": %2").arg(NumberText::quotedInMessage(text), why)});
    }
};

// Why a record cannot be taken as a row of `columns` fields; nothing when it can.
std::optional<QString> problemOf(const TextRecordScanner &scanner, std::int64_t columns, RaggedRows ragged)
{
    if (scanner.unclosedQuote())
        return QStringLiteral("a quote opens and never closes; quotes after it are read as plain characters");
    if (scanner.recordEnd() - scanner.recordBegin() > kTextTableMaxRecordBytes)
        return QStringLiteral("the line is longer than %1 MB").arg(kTextTableMaxRecordBytes >> 20);
    if (columns < 0)
        return std::nullopt;
    const auto fields = static_cast<std::int64_t>(scanner.fieldCount());
    if (fields > columns || (fields < columns && ragged == RaggedRows::Report))
        return QStringLiteral("%1 fields where the table has %2").arg(fields).arg(columns);
    return std::nullopt;
}

struct Chunk
{
    const char *begin = nullptr;
    const char *end = nullptr;
    // Per column: the codes of this piece's rows, and the texts they name.
    std::vector<PodBuffer<CellColumn::Code>> codes;
    std::vector<CellColumn::TextBuffer> texts;
    bool quoted = false; // quotes count in this piece
    std::int64_t rows = 0;
    std::int64_t lines = 0;
    ProblemList problems;
};

// The field's text as UTF-8 for the column's code: the bytes themselves where they are that
// already, else in scratch. Invalid UTF-8 goes the way a QString takes it, so that it reads
// back as it always did.
std::string_view utf8OfField(const TextField &field, bool windows1251, std::string &scratch)
{
    const auto plain = [](const char *begin, const char *end) {
        for (const char *p = begin; p < end; ++p)
            if (static_cast<unsigned char>(*p) >= 0x80)
                return false;
        return true;
    };
    const bool ascii = plain(field.begin, field.end) && plain(field.tailBegin, field.tailEnd);
    const auto bytesOf = [](const char *begin, const char *end) {
        return QByteArrayView(begin, end - begin);
    };
    if (windows1251 ? !ascii
                    : !ascii && !(TextFile::isValidUtf8(bytesOf(field.begin, field.end))
                                  && TextFile::isValidUtf8(bytesOf(field.tailBegin, field.tailEnd)))) {
        const QByteArray utf8 = textOfField(field, windows1251).toUtf8();
        scratch.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        return scratch;
    }
    if (!field.doubledQuotes && field.tailBegin == field.tailEnd)
        return {field.begin, static_cast<std::size_t>(field.end - field.begin)};
    scratch.clear();
    for (const char *p = field.begin; p < field.end; ++p) {
        scratch.push_back(*p);
        if (field.doubledQuotes && *p == '"' && p + 1 < field.end && p[1] == '"')
            ++p;
    }
    scratch.append(field.tailBegin, field.tailEnd);
    return scratch;
}

void splitChunk(Chunk &chunk, const TextTableOptions &options, std::int64_t columns, bool windows1251)
{
    TextTableOptions pieceOptions = options;
    pieceOptions.quoted = chunk.quoted;
    TextRecordScanner scanner(chunk.begin, chunk.end, pieceOptions, static_cast<std::size_t>(columns) + 1);
    const auto count = static_cast<std::size_t>(columns);
    chunk.codes.resize(count);
    chunk.texts.resize(count);
    // A row a line at most: room for that spares the columns their growth.
    std::size_t lines = 1;
    for (const char *p = chunk.begin; (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(chunk.end - p))));
         ++p)
        ++lines;
    for (auto &codes : chunk.codes)
        codes.resizeUninitialised(lines);
    std::vector<TextField> fields;
    std::string scratch;
    std::size_t row = 0;
    while (scanner.next(fields)) {
        if (const auto why = problemOf(scanner, columns, options.ragged)) {
            chunk.problems.add(scanner.recordLine(), scanner, *why, windows1251);
            continue;
        }
        if (row == chunk.codes.front().size()) // a lone CR ends lines too
            for (auto &codes : chunk.codes)
                codes.resizeUninitialised(row * 2);
        for (std::size_t c = 0; c < count; ++c)
            chunk.codes[c][row] = c < fields.size()
                                      ? CellColumn::encode(utf8OfField(fields[c], windows1251, scratch), chunk.texts[c])
                                      : 0;
        ++row;
    }
    for (auto &codes : chunk.codes)
        codes.resizeUninitialised(row);
    chunk.rows = static_cast<std::int64_t>(row);
    chunk.lines = scanner.lines();
}

// Pieces of about kChunkBytes that end after a line break. Where quotes may hold line
// breaks, a first pass that only finds where records end places the cuts, and tells each piece
// whether quotes still count (an unclosed quote ends them for the rest).
std::vector<Chunk> chunksOf(const char *begin, const char *end, const TextTableOptions &options)
{
    std::vector<Chunk> chunks;
    const auto add = [&chunks](const char *from, const char *to, bool quoted) {
        Chunk chunk;
        chunk.begin = from;
        chunk.end = to;
        chunk.quoted = quoted;
        chunks.push_back(std::move(chunk));
    };
    if (options.quoted && std::memchr(begin, '"', static_cast<std::size_t>(end - begin))) {
        TextRecordScanner scanner(begin, end, options, 1);
        std::vector<TextField> fields;
        const char *from = begin;
        bool quoted = true;
        while (scanner.next(fields)) {
            if (scanner.position() - from >= kChunkBytes) {
                add(from, scanner.position(), quoted);
                from = scanner.position();
                quoted = scanner.quoting();
            }
        }
        if (from < end)
            add(from, end, quoted);
        return chunks;
    }
    const std::string_view text(begin, static_cast<std::size_t>(end - begin));
    const char *p = begin;
    while (p < end) {
        const char *cut = end - p <= kChunkBytes
                              ? end
                              : begin + TextFile::nextLineStart(text, std::size_t(p - begin) + kChunkBytes);
        add(p, cut, false);
        p = cut;
    }
    return chunks;
}

// The pieces are split on all cores, then each column takes its pieces' codes in order on a
// thread of its own: the result does not depend on the number of threads. Row 0 of each column
// is its name. Returns the rows below the names.
std::int64_t splitInto(CellStore &cells, std::vector<Chunk> &chunks, const QStringList &names,
                       const TextTableOptions &options, std::int64_t columns, bool windows1251,
                       const LoadControl &control, std::int64_t totalBytes)
{
    std::atomic<std::int64_t> done{0};
    const auto between = [&] {
        control.throwIfCancelled();
        control.report(done.load(std::memory_order_relaxed), totalBytes);
    };
    parallelFor(chunks.size(), control.threads, [&](std::size_t i) {
        control.throwIfCancelled();
        splitChunk(chunks[i], options, columns, windows1251);
        done += chunks[i].end - chunks[i].begin;
    }, between);
    std::int64_t rows = 0;
    for (const Chunk &chunk : chunks)
        rows += chunk.rows;
    std::vector<CellColumn> built(static_cast<std::size_t>(columns));
    parallelFor(built.size(), control.threads, [&](std::size_t c) {
        CellColumn column = CellColumn::withRows(rows + 1);
        CellColumn::Code *codes = column.codes();
        CellColumn::TextBuffer nameText;
        const QString name = static_cast<qsizetype>(c) < names.size() ? names[static_cast<qsizetype>(c)]
                                                                      : QStringLiteral("Column %1").arg(c + 1);
        const QByteArray nameUtf8 = name.toUtf8();
        codes[0] = CellColumn::encode(std::string_view(nameUtf8.constData(), static_cast<std::size_t>(nameUtf8.size())), nameText);
        column.adoptTexts(std::move(nameText), 0, 1);
        std::int64_t row = 1;
        for (Chunk &chunk : chunks) {
            PodBuffer<CellColumn::Code> &piece = chunk.codes[c];
            if (chunk.rows > 0)
                std::memcpy(codes + row, piece.data(), static_cast<std::size_t>(chunk.rows) * sizeof(CellColumn::Code));
            column.adoptTexts(std::move(chunk.texts[c]), row, chunk.rows);
            PodBuffer<CellColumn::Code>().swap(piece);
            row += chunk.rows;
        }
        built[c] = std::move(column);
    }, between);
    for (std::size_t c = 0; c < built.size(); ++c)
        cells.setColumn(static_cast<std::int64_t>(c), std::move(built[c]));
    return rows;
}

} // namespace

namespace {

// Where the rows sampled for the column count end: after the head's bytes, or later when they
// hold fewer than a few whole lines, so that long lines are counted whole.
const char *sampleEndOf(const char *begin, const char *end)
{
    const char *sampleEnd = std::min(end, begin + kTextTableHeadBytes);
    const char *longest = begin + std::min<std::int64_t>(end - begin, kTextTableMaxRecordBytes + kTextTableHeadBytes);
    const char *at = begin;
    for (int lines = 0; lines < kHeadWholeLines && at < longest; ++lines) {
        const void *lineFeed = std::memchr(at, '\n', static_cast<std::size_t>(longest - at));
        at = lineFeed ? static_cast<const char *>(lineFeed) + 1 : longest;
    }
    return std::max(sampleEnd, at);
}

} // namespace

TextTableGuess guessTextTable(QByteArrayView head, bool cutShort)
{
    TextTableGuess guess;
    guess.options.encoding = encodingOf(head, cutShort);
    head = completeLines(head, cutShort);
    const PreparedText text = prepare(QByteArray(head.data(), head.size()), guess.options.encoding);
    std::vector<Fit> fits;
    for (const char delimiter : kTextTableDelimiters)
        fits.push_back(fitOf(delimiter, text, guess.options));
    // On equal scores the order of kTextTableDelimiters decides.
    const Fit *best = &fits.front();
    for (const Fit &fit : fits)
        if (fit.score > best->score)
            best = &fit;
    bool close = false;
    for (const Fit &fit : fits)
        if (&fit != best && fit.score >= 0.0 && fit.score >= best->score - 0.15)
            close = true;
    // "Wert" over "1,5", "2,5": a name that the comma does not split over numbers it splits in
    // two is one column of decimal commas more likely than two columns of integers.
    const Fit oneColumn = fitOf(kOneColumn, text, guess.options);
    const bool namedNumbers = oneColumn.columns == 1 && oneColumn.score >= 3.0 && oneColumn.records.size() > 1
                              && kindOf(oneColumn.records.front().value(0)) == Kind::Text;
    if (best->score < 0.0 || (best->delimiter == ',' && namedNumbers && best->records.front().size() == 1)) {
        close = close || best->score >= 0.0;
        best = &oneColumn;
    }
    const std::vector<QStringList> &records = best->records;
    guess.columns = best->columns;
    guess.options.delimiter = best->delimiter;
    if (best == &oneColumn) {
        // One column: a delimiter that splits none of these rows.
        const auto none = std::find_if(fits.begin(), fits.end(), [](const Fit &fit) { return fit.columns <= 1; });
        guess.options.delimiter = none != fits.end() ? none->delimiter : ',';
    }
    const auto [header, clear] = headerOf(records);
    guess.options.header = header;
    guess.decimalSeparator = decimalSeparatorOf(records);
    guess.ambiguous = close || !clear || (best->score >= 0.0 && best->score < 2.0 * 0.9);
    return guess;
}

QByteArrayView completeLines(QByteArrayView head, bool cutShort)
{
    if (!cutShort)
        return head;
    qsizetype end = head.size();
    while (end > 0 && head[end - 1] != '\n' && head[end - 1] != '\r')
        --end;
    return end > 0 ? head.first(end) : head;
}

QByteArray readTextTableHead(const QString &path, bool *cutShort)
{
    RegularFile::require(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray head = file.read(kTextTableHeadBytes);
    // A guess from a cut first line would count the wrong columns and then leave out every line:
    // a head of long lines reads on, doubling, until it holds a few whole ones or a line reaches
    // the longest line a table may have.
    while (head.size() >= kTextTableHeadBytes && head.count('\n') < kHeadWholeLines
           && head.size() < qsizetype(kTextTableMaxRecordBytes) + kTextTableHeadBytes) {
        const QByteArray more = file.read(std::min<qint64>(head.size(), kTextTableMaxRecordBytes + kTextTableHeadBytes - head.size()));
        if (more.isEmpty())
            break;
        head += more;
    }
    if (cutShort)
        *cutShort = !file.read(1).isEmpty();
    return head;
}

QString TextTableImportResult::problemMessage() const
{
    if (problemCount == 0)
        return {};
    QString message = problemCount == 1
                          ? QStringLiteral("One line could not be split as the others and was left out:")
                          : QStringLiteral("%1 lines could not be split as the others and were left out:").arg(problemCount);
    for (const QString &problem : problems)
        message += u'\n' + problem;
    if (problemCount > problems.size())
        message += QStringLiteral("\nand %1 more.").arg(problemCount - problems.size());
    return message;
}

TextTableImportResult importTextTable(CellStore &store, QByteArray bytes, const TextTableOptions &options,
                                      const LoadControl &control)
{
    const PreparedText text = prepare(std::move(bytes), options.encoding);
    TextRecordScanner scanner(text.begin, text.end, options, static_cast<std::size_t>(kTextTableMaxColumns) + 1);
    std::vector<TextField> fields;
    ProblemList headProblems;
    QStringList names;
    std::int64_t nameFields = 0;
    std::int64_t headerFields = 0;
    if (options.header) {
        while (scanner.next(fields)) {
            if (const auto why = problemOf(scanner, -1, options.ragged)) {
                headProblems.add(scanner.recordLine(), scanner, *why, text.windows1251);
                continue;
            }
            for (const TextField &field : fields)
                names.append(textOfField(field, text.windows1251));
            nameFields = static_cast<std::int64_t>(scanner.fieldCount());
            headerFields = static_cast<std::int64_t>(scanner.rawFieldCount());
            break;
        }
    }
    TextTableOptions body = options;
    if (scanner.unclosedQuote())
        body.quoted = false;
    const char *bodyBegin = scanner.position();
    const std::int64_t bodyLine = scanner.lines();
    // The most common field count of the first rows; a header that ends in empty names makes
    // room for rows that fill them (a spreadsheet writes "a,b," over "1,2,3").
    const char *sampleEnd = sampleEndOf(bodyBegin, text.end);
    const std::vector<QStringList> sample = sampleRecords(bodyBegin, sampleEnd, body, text.windows1251);
    std::int64_t columns = std::max(nameFields, modalCount(sample).first);
    for (const QStringList &record : sample)
        if (record.size() <= headerFields)
            columns = std::max<std::int64_t>(columns, record.size());
    if (columns > kTextTableMaxColumns)
        throw AppError(QStringLiteral("The table has more than %1 columns.").arg(kTextTableMaxColumns));
    if (columns == 0)
        throw AppError(QStringLiteral("The file holds no table."));

    std::vector<Chunk> chunks = chunksOf(bodyBegin, text.end, body);
    // Aside first: the store changes only once everything is read.
    CellStore cells;
    const std::int64_t rows = splitInto(cells, chunks, names, body, columns, text.windows1251, control,
                                        text.end - bodyBegin);

    TextTableImportResult result;
    result.cols = columns;
    result.rows = rows + 1;
    std::int64_t line = bodyLine;
    const auto addProblems = [&result](const ProblemList &list, std::int64_t firstLine) {
        for (const Problem &problem : list.shown)
            if (result.problems.size() < static_cast<qsizetype>(kShownProblems))
                result.problems.append(QStringLiteral("Line %1: %2").arg(firstLine + problem.line + 1).arg(problem.text));
        result.problemCount += list.count;
    };
    addProblems(headProblems, 0);
    for (const Chunk &chunk : chunks) {
        addProblems(chunk.problems, line);
        line += chunk.lines;
    }
    store = std::move(cells);
    store.setColCount(columns);
    store.setRowCount(result.rows);
    return result;
}

TextTableImportResult importTextTableFile(CellStore &store, const QString &path, const TextTableOptions &options,
                                          const LoadControl &control)
{
    // Reading the file is the first half of the progress, splitting it the second.
    QByteArray bytes = TextFile::readBytes(path, control.stage(0, 2));
    const std::int64_t size = bytes.size();
    try {
        return importTextTable(store, std::move(bytes), options, control.stage(1, 2, size));
    } catch (const LoadCancelled &) {
        throw;
    } catch (const AppError &error) {
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), error.message()));
    } catch (const std::bad_alloc &) {
        throw AppError(QStringLiteral("Cannot open file \"%1\". There is not enough memory to read the table.")
                           .arg(QDir::toNativeSeparators(path)));
    }
}

TextTableImportResult importPastedTable(CellStore &store, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    TextTableOptions options = guessTextTable(bytes, false).options;
    options.encoding = TextEncoding::Utf8;
    if (text.contains(u'\t'))
        options.delimiter = '\t';
    return importTextTable(store, std::move(bytes), options);
}
