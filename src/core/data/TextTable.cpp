#include "core/data/TextTable.h"

#include "core/base/ParallelFor.h"

#include "core/base/AppError.h"
#include "core/base/NumberText.h"
#include "core/base/RegularFile.h"
#include "core/base/TextFileDecoding.h"
#include "core/data/CellColumn.h"
#include "core/data/CellStore.h"
#include "core/data/TextTableEncoding.h"
#include "core/data/TextTableRecords.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kShownProblems = 5;
constexpr qsizetype kChunkBytes = qsizetype(1) << 20;
constexpr int kSampleRecords = 200;
// Whole lines a head holds at least, when the longest line a table may have allows.
constexpr int kHeadWholeLines = 8;

// The text to split: UTF-8 or Windows-1251 bytes, ending at the first NUL.
struct PreparedText
{
    // begin and end point into this buffer, as do the scanners and chunks made from them, so it
    // must outlive them all. Returning the struct keeps them valid, since a moved QByteArray hands
    // over its buffer.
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
    // Both bounds must be passed: 9 control characters refuse a text of 500 bytes (900 > 500),
    // while 10,000 checked bytes need 101 of them.
    if (controls > 8 && controls * 100 > size)
        binaryData();
}

PreparedText prepare(QByteArray bytes, TextEncoding encoding)
{
    PreparedText text;
    if (isConverted(encoding)) {
        QString wide = decodeText(bytes, encoding);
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

// Takes either decimal separator, because delimiters are scored before the separator of the file
// is known.
bool isNumber(const QString &text)
{
    return NumberText::parse(text, QLatin1Char('.')).has_value() || NumberText::parse(text, QLatin1Char(',')).has_value();
}

// Words that stand for a missing value in a column of numbers: they read as empty cells.
bool isMissingWord(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty() || text.size() > 4)
        return false;
    static constexpr std::string_view words[] = {"NA", "NaN", "nan", "NAN", "NULL", "null", "N/A", "n/a", "-", "."};
    return std::find(std::begin(words), std::end(words), text) != std::end(words);
}

bool isMissingWord(const QString &text)
{
    if (text.size() > 8)
        return false;
    const QByteArray latin = text.toLatin1();
    return isMissingWord(std::string_view(latin.constData(), static_cast<std::size_t>(latin.size())));
}

// Digits from p, at least min and at most max of them; returns how many, 0 when too few.
int digitsAt(QStringView text, qsizetype p, int min, int max)
{
    int n = 0;
    while (p + n < text.size() && n < max && text[p + n].isDigit() && text[p + n].unicode() < 0x80)
        ++n;
    return n >= min ? n : 0;
}

// "13:30", "13:30:00", "13:30:00.023", then "Z", "+00:00" or " AM"; returns where it ends, -1 when
// it is no time.
qsizetype timeEnd(QStringView text, qsizetype p)
{
    int n = digitsAt(text, p, 1, 2);
    if (!n || p + n >= text.size() || text[p + n] != u':')
        return -1;
    p += n + 1;
    if (digitsAt(text, p, 2, 2) != 2)
        return -1;
    p += 2;
    if (p < text.size() && text[p] == u':' && digitsAt(text, p + 1, 2, 2) == 2) {
        p += 3;
        if (p < text.size() && (text[p] == u'.' || text[p] == u',') && (n = digitsAt(text, p + 1, 1, 9)))
            p += 1 + n;
    }
    if (p < text.size() && text[p] == u'Z')
        return p + 1;
    if (p < text.size() && (text[p] == u'+' || text[p] == u'-') && digitsAt(text, p + 1, 2, 2) == 2) {
        p += 3;
        if (p < text.size() && text[p] == u':')
            ++p;
        if (digitsAt(text, p, 2, 2) == 2)
            p += 2;
        return p;
    }
    const QStringView rest = text.sliced(p).trimmed();
    if (rest.compare(u"AM", Qt::CaseInsensitive) == 0 || rest.compare(u"PM", Qt::CaseInsensitive) == 0)
        return text.size();
    return p;
}

// A date, a time or both as loggers and spreadsheets write them: "2016-05-25 13:30:00.023",
// "2019-06-21T00:00:00+00:00", "05.03.2024", "3/5/2024 10:00", "13:30:00".
bool isDateOrTime(const QString &field)
{
    const QStringView text = QStringView(field).trimmed();
    if (text.isEmpty())
        return false;
    qsizetype p = 0;
    const auto dateEnd = [&text](qsizetype at) -> qsizetype {
        const int first = digitsAt(text, at, 1, 4);
        if (!first || at + first >= text.size())
            return -1;
        const QChar separator = text[at + first];
        if (separator != u'-' && separator != u'/' && separator != u'.')
            return -1;
        qsizetype q = at + first + 1;
        const int second = digitsAt(text, q, 1, 2);
        if (!second || q + second >= text.size() || text[q + second] != separator)
            return -1;
        q += second + 1;
        const int third = digitsAt(text, q, first == 4 ? 1 : 2, first == 4 ? 2 : 4);
        if (!third || (first != 4 && third != 2 && third != 4) || (first == 3))
            return -1;
        return q + third;
    };
    const qsizetype date = dateEnd(0);
    if (date >= 0) {
        p = date;
        if (p == text.size())
            return true;
        if (text[p] != u' ' && text[p] != u'T')
            return false;
        ++p;
    }
    return timeEnd(text, p) == text.size();
}

enum class Kind { Empty, Missing, Number, Date, Text };

Kind kindOf(const QString &field)
{
    if (field.trimmed().isEmpty())
        return Kind::Empty;
    if (isNumber(field))
        return Kind::Number;
    if (isMissingWord(field))
        return Kind::Missing;
    return isDateOrTime(field) ? Kind::Date : Kind::Text;
}

bool isValueKind(Kind kind) { return kind == Kind::Number || kind == Kind::Date; }

// The first records of a text as texts, with the line each starts on.
struct Sample
{
    std::vector<QStringList> records;
    std::vector<std::int64_t> lines;
};

Sample sampleRecords(const char *begin, const char *end, const TextTableOptions &options, bool windows1251)
{
    Sample sample;
    TextRecordScanner scanner(begin, end, options, kTextTableMaxColumns + 1);
    std::vector<TextField> fields;
    while (static_cast<int>(sample.records.size()) < kSampleRecords && scanner.next(fields)) {
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(fields.size()));
        for (const TextField &field : fields)
            texts.append(textOfField(field, windows1251));
        for (std::size_t i = fields.size(); i < scanner.fieldCount(); ++i)
            texts.append(QString()); // past the bound: counted, not kept
        sample.records.push_back(std::move(texts));
        sample.lines.push_back(scanner.recordLine());
    }
    return sample;
}

// The most common field count (the larger one on a tie) of the records from `from`, and the
// share of them that have it.
std::pair<std::int64_t, double> modalCount(const std::vector<QStringList> &records, std::size_t from = 0)
{
    if (records.size() <= from)
        return {0, 0.0};
    std::map<qsizetype, int> counts;
    for (std::size_t r = from; r < records.size(); ++r)
        ++counts[records[r].size()];
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second >= best->second)
            best = it;
    return {best->first, double(best->second) / double(records.size() - from)};
}

// Whether the first row differs in kind from the rows below it where no column holds numbers:
// in some column, its length, its letter case or its digits set it apart from all below, which
// agree in it ("Street" over "Main St 1", "Elm St 2").
bool differsInKind(const std::vector<QStringList> &records, std::size_t first)
{
    const auto caseOf = [](const QString &text) {
        bool upper = false, lower = false;
        for (const QChar ch : text) {
            upper = upper || ch.isUpper();
            lower = lower || ch.isLower();
        }
        if (upper && !lower)
            return 1;
        if (!upper)
            return 0;
        return text.front().isUpper() ? 2 : 3;
    };
    const auto hasDigit = [](const QString &text) {
        return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit(); });
    };
    const QStringList &names = records[first];
    for (qsizetype c = 0; c < names.size(); ++c) {
        const QString name = names[c].trimmed();
        if (name.isEmpty())
            continue;
        std::vector<QString> below;
        for (std::size_t r = first + 1; r < records.size(); ++r)
            if (c < records[r].size() && !records[r][c].trimmed().isEmpty())
                below.push_back(records[r][c].trimmed());
        if (below.empty())
            continue;
        const auto apart = [&](auto feature) {
            const auto common = feature(below.front());
            return feature(name) != common
                   && std::all_of(below.begin(), below.end(), [&](const QString &text) { return feature(text) == common; });
        };
        if (apart([](const QString &text) { return text.size(); }) || apart(caseOf) || apart(hasDigit))
            return true;
    }
    return false;
}

// Whether the record at `first` is a row of names: a name over a column of numbers or dates
// makes it one, a number or date in it makes it data; a row of texts over texts is names only
// when it differs in kind from the rows below. Returns the choice and whether it was clear.
std::pair<bool, bool> headerAt(const std::vector<QStringList> &records, std::size_t first)
{
    if (records.size() <= first)
        return {true, false};
    const QStringList &names = records[first];
    bool anyValue = false, anyText = false;
    for (qsizetype c = 0; c < names.size(); ++c) {
        const Kind kind = kindOf(names[c]);
        anyValue = anyValue || isValueKind(kind);
        if (kind != Kind::Text)
            continue;
        anyText = true;
        qsizetype values = 0, texts = 0;
        for (std::size_t r = first + 1; r < records.size(); ++r) {
            const Kind below = c < records[r].size() ? kindOf(records[r][c]) : Kind::Empty;
            values += isValueKind(below);
            texts += below == Kind::Text;
        }
        if (values > texts)
            return {true, true};
    }
    if (!anyText || anyValue)
        return {false, true};
    if (records.size() == first + 1)
        return {true, true};
    return {differsInKind(records, first), false};
}

// Whether a record is a row of `columns` fields: it has that many, or more that are empty past
// them ("1,2,,").
bool fits(const QStringList &record, std::int64_t columns)
{
    if (record.size() == columns)
        return true;
    if (record.size() < columns)
        return false;
    qsizetype filled = record.size();
    while (filled > 0 && record[filled - 1].isEmpty())
        --filled;
    return filled <= columns;
}

// How many title lines at most come before a table.
constexpr std::size_t kMaxTitleRecords = 10;

// The record the table starts at: the first one after which the field count is stable. A
// record one field short over a full one is the header of a table whose first column holds
// the rows' names (as R writes them), unless that full record is itself a header.
std::size_t tableStart(const std::vector<QStringList> &records, std::int64_t columns)
{
    const std::size_t limit = std::min(records.size(), kMaxTitleRecords + 1);
    // A title line may split into as many fields as the rows ("source: Deutsche Bundesbank"
    // over "*/" and "<1960 Q1>"): after the table's first record, at least two of the next
    // three are rows (a short row among them is padded). Past the sample's end all count.
    const auto stableAfter = [&](std::size_t s) {
        int rows = 0;
        for (std::size_t r = s + 1; r <= s + 3; ++r)
            rows += r >= records.size() || fits(records[r], columns);
        return rows >= 2;
    };
    for (std::size_t s = 0; s < limit; ++s) {
        const auto count = static_cast<std::int64_t>(records[s].size());
        // A header may also name more columns than most rows fill ("a,b,c" over "1,2").
        if ((fits(records[s], columns) && stableAfter(s))
            || (count > columns && s + 1 < records.size() && fits(records[s + 1], columns) && stableAfter(s + 1)
                && headerAt(records, s) == std::pair{true, true}))
            return s;
        if (count == columns - 1 && s + 1 < records.size() && records[s + 1].size() == columns
            && !(s + 2 < records.size() && headerAt(records, s + 1) == std::pair{true, true}))
            return s;
    }
    return 0;
}

struct Fit
{
    char delimiter = ',';
    std::int64_t columns = 0;
    double share = 0.0;
    double typed = 0.0; // of the fields below the first row: numbers and dates
    double score = -1.0;
    std::size_t start = 0;
    Sample sample;
};

// Rows that split into the same number of fields, and fields that are numbers or dates, tell
// a delimiter; ':' and blanks, which also split times and texts, have to do clearly better.
// '\n' stands for no delimiter at all: one column.
constexpr char kOneColumn = '\n';

Fit fitOf(char delimiter, const PreparedText &text, const TextTableOptions &base)
{
    TextTableOptions options = base;
    options.delimiter = delimiter;
    Fit fit;
    fit.delimiter = delimiter;
    fit.sample = sampleRecords(text.begin, text.end, options, text.windows1251);
    const std::vector<QStringList> &records = fit.sample.records;
    const std::int64_t columns = modalCount(records).first;
    fit.columns = columns;
    if (columns < (delimiter == kOneColumn ? 1 : 2))
        return fit;
    fit.start = tableStart(records, columns);
    std::size_t fitting = 0;
    for (std::size_t r = fit.start; r < records.size(); ++r)
        fitting += fits(records[r], columns) || r == fit.start; // the start: a header, maybe one short or wider
    fit.share = double(fitting) / double(records.size() - fit.start);
    qsizetype fields = 0, values = 0;
    for (std::size_t r = fit.start + 1; r < records.size(); ++r)
        for (const QString &field : records[r]) {
            const Kind kind = kindOf(field);
            if (kind == Kind::Empty || kind == Kind::Missing)
                continue;
            ++fields;
            values += isValueKind(kind);
        }
    fit.typed = fields ? double(values) / double(fields) : 0.0;
    const double splitsInside = delimiter == ':' || delimiter == ' ' ? 0.25 : 0.0;
    fit.score = 2.0 * fit.share + 1.5 * fit.typed - splitsInside - 0.05 * double(fit.start);
    return fit;
}

QChar decimalSeparatorOf(const std::vector<QStringList> &records)
{
    qsizetype points = 0, commas = 0;
    for (const QStringList &record : records)
        for (const QString &field : record) {
            // The separator must occur in the field: "12" parses with either and votes for
            // neither. On equal votes the point is chosen.
            if (field.contains(u'.') && NumberText::parse(field, QLatin1Char('.')))
                ++points;
            else if (field.contains(u',') && NumberText::parse(field, QLatin1Char(',')))
                ++commas;
        }
    return commas > points ? QLatin1Char(',') : QLatin1Char('.');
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
        // The count runs on after the list is full, so that problemMessage() can tell how many
        // more there were.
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
    // Empty fields past the table's last column ("1,2,3,,") are no fault.
    const auto filled = static_cast<std::int64_t>(scanner.filledFieldCount());
    const auto fields = static_cast<std::int64_t>(scanner.fieldCount());
    if (filled > columns)
        return QStringLiteral("%1 fields where the table has %2").arg(filled).arg(columns);
    if (fields < columns && ragged == RaggedRows::Report)
        return QStringLiteral("%1 fields where the table has %2").arg(fields).arg(columns);
    return std::nullopt;
}

struct Chunk
{
    const char *begin = nullptr;
    const char *end = nullptr;
    // The piece's rows go straight into the columns, from row 1 + firstSlot, with room for one
    // a line break. A piece that needs more (lone CRs end lines too) keeps its own codes instead.
    std::size_t firstSlot = 0;
    std::size_t room = 0;
    bool ownCodes = false;
    // Per column: the codes of this piece's rows, and the texts they name.
    std::vector<PodBuffer<CellColumn::Code>> codes;
    // Per column: the texts the piece's codes name.
    std::vector<CellColumn::TextBuffer> texts;
    bool quoted = false; // quotes count in this piece
    std::int64_t rows = 0;
    // Includes the lines of records left out, since importTextTable() adds these counts up to
    // number the lines of later pieces.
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
    // Windows-1251 agrees with UTF-8 in ASCII only, so one high byte is enough to need converting.
    // UTF-8 text is converted only if one of its two parts is invalid.
    if (windows1251 ? !ascii
                    : !ascii && !(TextFile::isValidUtf8(bytesOf(field.begin, field.end))
                                  && TextFile::isValidUtf8(bytesOf(field.tailBegin, field.tailEnd)))) {
        const QByteArray utf8 = textOfField(field, windows1251).toUtf8();
        scratch.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        return scratch;
    }
    // A field that is one unbroken stretch is returned as a view of the source, without a copy.
    // Other results view scratch and hold only until the next call with it, so the caller must
    // encode each field before taking the next.
    if (!field.doubledQuotes && field.tailBegin == field.tailEnd)
        return {field.begin, static_cast<std::size_t>(field.end - field.begin)};
    scratch.clear();
    for (const char *p = field.begin; p < field.end; ++p) {
        scratch.push_back(*p);
        // Copies the first quote of a pair and steps over the second: a""b becomes a"b. The tail
        // is appended below without this treatment.
        if (field.doubledQuotes && *p == '"' && p + 1 < field.end && p[1] == '"')
            ++p;
    }
    scratch.append(field.tailBegin, field.tailEnd);
    return scratch;
}

// Per column: whether words like "NA" stand for missing values there (a column of numbers).
using MissingColumns = std::vector<bool>;

bool isMissingField(const TextField &field)
{
    return field.tailBegin == field.tailEnd && field.end - field.begin <= 8
           && isMissingWord(std::string_view(field.begin, static_cast<std::size_t>(field.end - field.begin)));
}

// A line of unquoted fields, exactly `count` of them, split and encoded in one pass. False
// (nothing written) when the line needs the scanner: a quote, blank or '#' opening it or a
// field, a blank line, or another count of fields.
struct FastRow
{
    char delimiter;
    bool windows1251;
    std::size_t count;
    const MissingColumns *missing;
    std::vector<TextField> texts; // the fields that are not plain decimals; begin null for the others
    std::string scratch;

    bool read(const char *&p, const char *end, bool quoting, CellColumn::Code *const *out, Chunk &chunk, std::size_t row)
    {
        const char *q = p;
        if (q == end || *q == '#' || *q == ' ' || *q == '\t' || *q == '\n' || *q == '\r')
            return false;
        bool anyText = false;
        for (std::size_t c = 0; c < count; ++c) {
            if (quoting && q < end && (*q == '"' || *q == ' '))
                return false;
            CellColumn::Code code = 0;
            const char *stop = CellColumn::scanDecimal(q, end, delimiter, code);
            if (code == 0) {
                while (stop < end && *stop != delimiter && *stop != '\n' && *stop != '\r')
                    ++stop;
                // Doubles as numpy writes them: ASCII, so their bytes are their text.
                if (stop - q >= 2 && (*q == '-' || static_cast<unsigned>(*q - '0') <= 9u))
                    code = CellColumn::encodeNumber(std::string_view(q, static_cast<std::size_t>(stop - q)));
            }
            if (code == 0) {
                texts[c] = TextField{q, stop, nullptr, nullptr, false};
                anyText = anyText || stop != q;
            } else {
                texts[c].begin = nullptr;
            }
            // Straight into the column: a line that turns out not to be a row leaves its slot
            // to the next row, or beyond the rows read.
            out[c][row] = code;
            q = stop;
            if (c + 1 < count) {
                if (q == end || *q != delimiter)
                    return false;
                ++q;
            }
        }
        // Too long a line is the scanner's to report.
        if ((q < end && *q != '\n' && *q != '\r') || q - p > kTextTableMaxRecordBytes)
            return false;
        if (q < end)
            q += *q == '\r' && q + 1 < end && q[1] == '\n' ? 2 : 1;
        p = q;
        if (anyText)
            for (std::size_t c = 0; c < count; ++c) {
                const TextField &field = texts[c];
                if (!field.begin || field.begin == field.end)
                    continue;
                out[c][row] = (*missing)[c] && isMissingField(field)
                                          ? 0
                                          : CellColumn::encode(utf8OfField(field, windows1251, scratch), chunk.texts[c]);
            }
        return true;
    }
};

// Splits the piece into its rows. With `direct`, the columns' codes, the rows go into them at the
// piece's slots of room; false when they do not fit there, and nothing of the piece counts.
bool splitChunk(Chunk &chunk, const TextTableOptions &options, std::int64_t columns, bool windows1251,
                const MissingColumns &missing, CellColumn::Code *const *direct)
{
    TextTableOptions pieceOptions = options;
    pieceOptions.quoted = chunk.quoted;
    TextRecordScanner scanner(chunk.begin, chunk.end, pieceOptions, static_cast<std::size_t>(columns) + 1);
    const auto count = static_cast<std::size_t>(columns);
    chunk.texts.assign(count, {});
    chunk.problems = {};
    chunk.ownCodes = direct == nullptr;
    std::vector<CellColumn::Code *> out(count);
    std::size_t capacity = chunk.room;
    if (direct) {
        for (std::size_t c = 0; c < count; ++c)
            out[c] = direct[c] + 1 + chunk.firstSlot;
    } else {
        chunk.codes.resize(count);
        for (std::size_t c = 0; c < count; ++c) {
            chunk.codes[c].resizeUninitialised(capacity);
            out[c] = chunk.codes[c].data();
        }
    }
    std::vector<TextField> fields;
    std::string scratch;
    // Blanks delimit in runs, which the scanner alone reads.
    const bool fast = options.delimiter != ' ';
    FastRow fastRow{options.delimiter, windows1251, count, &missing, std::vector<TextField>(count), {}};
    const char *p = chunk.begin;
    std::int64_t linesRead = 0;
    std::size_t row = 0;
    for (;;) {
        if (row == capacity) {
            if (direct) {
                // The room is the piece's line feeds: full at its end, else a line is no row
                // of its own (a lone CR ended one) or blank lines follow, for the slow way.
                if (p == chunk.end) {
                    scanner.resumeAt(p, linesRead);
                    break;
                }
                return false;
            }
            capacity = std::max<std::size_t>(16, capacity * 2);
            for (std::size_t c = 0; c < count; ++c) {
                chunk.codes[c].resizeUninitialised(capacity);
                out[c] = chunk.codes[c].data();
            }
        }
        if (fast && fastRow.read(p, chunk.end, scanner.quoting(), out.data(), chunk, row)) {
            ++row;
            ++linesRead;
            continue;
        }
        scanner.resumeAt(p, linesRead);
        if (!scanner.next(fields))
            break;
        p = scanner.position();
        linesRead = scanner.lines();
        if (const auto why = problemOf(scanner, columns, options.ragged)) {
            chunk.problems.add(scanner.recordLine(), scanner, *why, windows1251);
            continue;
        }
        const std::size_t filled = std::min(fields.size(), count);
        for (std::size_t c = 0; c < filled; ++c)
            out[c][row] = missing[c] && isMissingField(fields[c])
                              ? 0
                              : CellColumn::encode(utf8OfField(fields[c], windows1251, scratch), chunk.texts[c]);
        for (std::size_t c = filled; c < count; ++c)
            out[c][row] = 0;
        ++row;
    }
    if (!direct)
        for (auto &codes : chunk.codes)
            codes.resizeUninitialised(row);
    chunk.rows = static_cast<std::int64_t>(row);
    chunk.lines = scanner.lines();
    return true;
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
    // A body without a single quote character needs no first pass, even with quoting on.
    if (options.quoted && std::memchr(begin, '"', static_cast<std::size_t>(end - begin))) {
        // One field kept per record is enough, as only the positions where records end are used.
        TextRecordScanner scanner(begin, end, options, 1);
        std::vector<TextField> fields;
        const char *from = begin;
        bool quoted = true;
        while (scanner.next(fields)) {
            // Cuts fall between records, so a line break inside quotes cannot be torn apart. A
            // piece grows past kChunkBytes to finish its record.
            if (scanner.position() - from >= kChunkBytes) {
                add(from, scanner.position(), quoted);
                from = scanner.position();
                // The state at the cut belongs to the next piece; the one just added keeps the
                // state it began with.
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
        // Quotes cannot matter on this path: the option is off or the body holds none.
        add(p, cut, false);
        p = cut;
    }
    return chunks;
}

// The line feeds between begin and end, sixteen bytes at a time where SSE2 is there.
std::size_t lineFeeds(const char *begin, const char *end)
{
    std::size_t count = 0;
    const char *p = begin;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        count += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))));
    }
#endif
    for (; p < end; ++p)
        count += *p == '\n';
    return count;
}

// The pieces are split on all cores straight into the columns, then each column closes the
// gaps its pieces left (lines that were no rows) on a thread of its own: the result does not
// depend on the number of threads. Row 0 of each column is its name. Returns the rows below the
// names.
std::int64_t splitInto(CellStore &cells, std::vector<Chunk> &chunks, const QStringList &names,
                       const TextTableOptions &options, std::int64_t columns, bool windows1251,
                       const MissingColumns &missing, const LoadControl &control, std::int64_t totalBytes)
{
    std::atomic<std::int64_t> done{0};
    const auto between = [&] {
        control.throwIfCancelled();
        control.report(done.load(std::memory_order_relaxed), totalBytes);
    };
    // As asked, else one thread per 4 MiB of text up to one per core: a thread starts and
    // takes its first pieces in about the time a small table takes to read.
    const int threads = control.threads > 0
                            ? control.threads
                            : static_cast<int>(std::min<std::int64_t>(totalBytes / (std::int64_t(4) << 20) + 1,
                                                                      defaultThreadCount()));
    // A row a line at most: each piece's room is its count of line feeds, and one for a last
    // line without one. Pieces that fill their room exactly leave nothing to move up later.
    parallelFor(chunks.size(), threads, [&](std::size_t i) {
        Chunk &chunk = chunks[i];
        chunk.room = lineFeeds(chunk.begin, chunk.end) + (chunk.end > chunk.begin && chunk.end[-1] == '\n' ? 0 : 1);
    });
    std::size_t allRoom = 0;
    for (Chunk &chunk : chunks) {
        chunk.firstSlot = allRoom;
        allRoom += chunk.room;
    }
    std::vector<CellColumn> built(static_cast<std::size_t>(columns));
    std::vector<CellColumn::Code *> direct(built.size());
    for (std::size_t c = 0; c < built.size(); ++c) {
        built[c] = CellColumn::withRows(static_cast<std::int64_t>(allRoom) + 1);
        direct[c] = built[c].codes();
    }
    parallelFor(chunks.size(), threads, [&](std::size_t i) {
        control.throwIfCancelled();
        if (!splitChunk(chunks[i], options, columns, windows1251, missing, direct.data()))
            splitChunk(chunks[i], options, columns, windows1251, missing, nullptr);
        done += chunks[i].end - chunks[i].begin;
    }, between);
    std::int64_t rows = 0;
    for (const Chunk &chunk : chunks)
        rows += chunk.rows;
    parallelFor(built.size(), threads, [&](std::size_t c) {
        CellColumn &column = built[c];
        // Pieces with codes of their own may hold more rows than their room.
        column.resizeRows(std::max<std::int64_t>(rows, static_cast<std::int64_t>(allRoom)) + 1);
        CellColumn::Code *codes = column.codes();
        CellColumn::TextBuffer nameText;
        const QString name = static_cast<qsizetype>(c) < names.size() && !names[static_cast<qsizetype>(c)].isEmpty()
                                 ? names[static_cast<qsizetype>(c)]
                                 : QStringLiteral("Column %1").arg(c + 1);
        const QByteArray nameUtf8 = name.toUtf8();
        codes[0] = CellColumn::encode(std::string_view(nameUtf8.constData(), static_cast<std::size_t>(nameUtf8.size())), nameText);
        column.adoptTexts(std::move(nameText), 0, 1);
        std::int64_t row = 1;
        for (Chunk &chunk : chunks) {
            const CellColumn::Code *from = chunk.ownCodes ? chunk.codes[c].data() : codes + 1 + chunk.firstSlot;
            if (chunk.rows > 0 && from != codes + row)
                std::memmove(codes + row, from, static_cast<std::size_t>(chunk.rows) * sizeof(CellColumn::Code));
            column.adoptTexts(std::move(chunk.texts[c]), row, chunk.rows);
            if (chunk.ownCodes)
                PodBuffer<CellColumn::Code>().swap(chunk.codes[c]);
            row += chunk.rows;
        }
        column.resizeRows(rows + 1);
    }, between);
    for (std::size_t c = 0; c < built.size(); ++c)
        cells.setColumn(static_cast<std::int64_t>(c), std::move(built[c]));
    return rows;
}

// Past the first `lines` line breaks (CR LF counted once).
const char *pastLines(const char *p, const char *end, int lines)
{
    for (int i = 0; i < lines && p < end; ++i) {
        while (p < end && *p != '\n' && *p != '\r')
            ++p;
        if (p < end && *p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        if (p < end)
            ++p;
    }
    return p;
}

// Whether a line of blanks alone lies between the end of one record (at its line break) and
// the start of the next one's line. Comment lines between them do not part the rows.
bool blankLineBetween(const char *from, const char *to)
{
    const char *p = from;
    while (p < to) {
        p += (*p == '\r' && p + 1 < to && p[1] == '\n') ? 2 : 1;
        while (p < to && (*p == ' ' || *p == '\t'))
            ++p;
        if (p < to && (*p == '\n' || *p == '\r'))
            return true;
        while (p < to && *p != '\n' && *p != '\r')
            ++p;
    }
    return false;
}

// The rows of each block from `begin` (the rows' start, past any name row) on.
std::vector<std::int64_t> blocksOf(const char *begin, const char *end, const TextTableOptions &options,
                                   const char **firstBlockEnd = nullptr)
{
    std::vector<std::int64_t> blocks;
    TextRecordScanner scanner(begin, end, options, 1);
    std::vector<TextField> fields;
    const char *previousEnd = nullptr;
    if (firstBlockEnd)
        *firstBlockEnd = end;
    while (scanner.next(fields)) {
        if (previousEnd == nullptr || blankLineBetween(previousEnd, scanner.recordBegin())) {
            if (previousEnd != nullptr && firstBlockEnd && blocks.size() == 1) {
                *firstBlockEnd = previousEnd;
                return blocks;
            }
            blocks.push_back(0);
        }
        ++blocks.back();
        previousEnd = scanner.recordEnd();
    }
    return blocks;
}

// Past the name row, when the options have one.
const char *rowsBegin(const char *begin, const char *end, const TextTableOptions &options)
{
    if (!options.header)
        return begin;
    TextRecordScanner scanner(begin, end, options, 1);
    std::vector<TextField> fields;
    return scanner.next(fields) ? scanner.position() : end;
}

} // namespace

std::vector<std::int64_t> textTableBlocks(QByteArrayView head, const TextTableOptions &options)
{
    const PreparedText text = prepare(QByteArray(head.data(), head.size()), options.encoding);
    const char *tableBegin = pastLines(text.begin, text.end, options.skipLines);
    return blocksOf(rowsBegin(tableBegin, text.end, options), text.end, options);
}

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
    guess.options.encoding = guessTextEncoding(head, cutShort);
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
    const bool namedNumbers = oneColumn.columns == 1 && oneColumn.score >= 3.5 - 1e-9 && oneColumn.sample.records.size() > 1
                              && kindOf(oneColumn.sample.records.front().value(0)) == Kind::Text;
    if (best->score < 0.0
        || (best->delimiter == ',' && namedNumbers && best->sample.records[best->start].size() == 1)) {
        close = close || best->score >= 0.0;
        best = &oneColumn;
    }
    const std::vector<QStringList> &records = best->sample.records;
    guess.columns = best->columns;
    guess.options.delimiter = best->delimiter;
    if (best == &oneColumn) {
        // One column: a delimiter that splits none of these rows.
        const auto none = std::find_if(fits.begin(), fits.end(), [](const Fit &fit) { return fit.columns <= 1; });
        guess.options.delimiter = none != fits.end() ? none->delimiter : ',';
    }
    if (best->start > 0)
        guess.options.skipLines = static_cast<int>(best->sample.lines[best->start]);
    const auto [header, clear] = headerAt(records, best->start);
    guess.options.header = header;
    guess.decimalSeparator = decimalSeparatorOf(records);
    // Rows that split unevenly, unless their fields are mostly numbers, are worth asking about.
    guess.ambiguous = close || !clear || (best->score >= 0.0 && 2.0 * best->share + best->typed < 1.8);
    // Blocks parted by blank lines are read as one table unless the user takes the first alone.
    guess.blockRows = textTableBlocks(head, guess.options);
    guess.ambiguous = guess.ambiguous || guess.blockRows.size() > 1;
    return guess;
}

QByteArrayView completeLines(QByteArrayView head, bool cutShort)
{
    if (!cutShort)
        return head;
    qsizetype end = head.size();
    while (end > 0 && head[end - 1] != '\n' && head[end - 1] != '\r')
        --end;
    // A head without any line break is returned whole, since cutting it would leave nothing to
    // guess from.
    return end > 0 ? head.first(end) : head;
}

QStringList skippedLines(QByteArrayView head, const TextTableOptions &options)
{
    QStringList lines;
    if (options.skipLines <= 0)
        return lines;
    const PreparedText text = prepare(QByteArray(head.data(), head.size()), options.encoding);
    const char *p = text.begin;
    for (int i = 0; i < options.skipLines && p < text.end; ++i) {
        const char *next = pastLines(p, text.end, 1);
        const char *end = next;
        while (end > p && (end[-1] == '\n' || end[-1] == '\r'))
            --end;
        lines.append(textOfBytes(p, end, text.windows1251));
        p = next;
    }
    return lines;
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
    // With 12 problems and 5 of them listed, the message ends in "and 7 more."
    if (problemCount > problems.size())
        message += QStringLiteral("\nand %1 more.").arg(problemCount - problems.size());
    return message;
}

TextTableImportResult importTextTable(CellStore &store, QByteArray bytes, const TextTableOptions &options,
                                      const LoadControl &control)
{
    const PreparedText text = prepare(std::move(bytes), options.encoding);
    const char *tableBegin = pastLines(text.begin, text.end, options.skipLines);
    const std::int64_t skipped = std::max(0, options.skipLines);
    TextRecordScanner scanner(tableBegin, text.end, options, static_cast<std::size_t>(kTextTableMaxColumns) + 1);
    std::vector<TextField> fields;
    ProblemList headProblems;
    QStringList names;
    std::int64_t nameFields = 0;
    if (options.header) {
        while (scanner.next(fields)) {
            if (const auto why = problemOf(scanner, -1, options.ragged)) {
                headProblems.add(scanner.recordLine(), scanner, *why, text.windows1251);
                continue;
            }
            for (const TextField &field : fields)
                names.append(textOfField(field, text.windows1251));
            nameFields = static_cast<std::int64_t>(scanner.fieldCount());
            break;
        }
    }
    TextTableOptions body = options;
    if (scanner.unclosedQuote())
        body.quoted = false;
    const char *bodyBegin = scanner.position();
    const std::int64_t bodyLine = scanner.lines();
    const char *tableEnd = text.end;
    if (options.blocks == TextBlocks::FirstOnly)
        blocksOf(bodyBegin, text.end, body, &tableEnd);
    // The most common field count of the first rows, empty fields at their ends counted.
    const char *sampleEnd = sampleEndOf(bodyBegin, tableEnd);
    const Sample sample = sampleRecords(bodyBegin, sampleEnd, body, text.windows1251);
    const std::int64_t modal = modalCount(sample.records).first;
    // Names one short of the rows that end in a name: the rows' first field is their own
    // name, and the names belong to the columns after it (as R writes a table).
    if (nameFields >= 2 && nameFields == modal - 1 && !names.back().isEmpty()) {
        names.prepend(QString());
        ++nameFields;
    }
    std::int64_t columns = std::max(nameFields, modal);
    if (columns > kTextTableMaxColumns)
        throw AppError(QStringLiteral("The table has more than %1 columns.").arg(kTextTableMaxColumns));
    if (columns == 0)
        throw AppError(QStringLiteral("The file holds no table."));
    // A column of numbers (or dates) in the first rows takes "NA", "-" and the like for missing values.
    MissingColumns missing(static_cast<std::size_t>(columns), false);
    for (std::int64_t c = 0; c < columns; ++c) {
        bool values = false, others = false;
        for (const QStringList &record : sample.records) {
            if (c >= record.size())
                continue;
            const Kind kind = kindOf(record[c]);
            values = values || isValueKind(kind);
            others = others || kind == Kind::Text;
        }
        missing[static_cast<std::size_t>(c)] = values && !others;
    }

    std::vector<Chunk> chunks = chunksOf(bodyBegin, tableEnd, body);
    // Aside first: the store changes only once everything is read.
    CellStore cells;
    const std::int64_t rows = splitInto(cells, chunks, names, body, columns, text.windows1251, missing, control,
                                        tableEnd - bodyBegin);

    TextTableImportResult result;
    result.cols = columns;
    result.rows = rows + 1;
    std::int64_t line = skipped + bodyLine;
    const auto addProblems = [&result](const ProblemList &list, std::int64_t firstLine) {
        for (const Problem &problem : list.shown)
            if (result.problems.size() < static_cast<qsizetype>(kShownProblems))
                result.problems.append(QStringLiteral("Line %1: %2").arg(firstLine + problem.line + 1).arg(problem.text));
        result.problemCount += list.count;
    };
    addProblems(headProblems, skipped);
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
    // The size is taken now because the next call moves the bytes away.
    const std::int64_t size = bytes.size();
    try {
        return importTextTable(store, std::move(bytes), options, control.stage(1, 2, size));
    } catch (const LoadCancelled &) {
        // Cancelling is not a failure to open the file, so it passes on without the message below.
        throw;
    } catch (const AppError &error) {
        // importTextTable() knows no path, so its errors get the file's name here.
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
    // The bytes were made by toUtf8(), so the guessed encoding is overruled.
    options.encoding = TextEncoding::Utf8;
    // A tab settles the delimiter whatever the scores say, so that pasted cells such as "1,5" are
    // not split at their commas.
    if (text.contains(u'\t'))
        options.delimiter = '\t';
    return importTextTable(store, std::move(bytes), options);
}
