/*
 * Splits a text table's bytes into records and fields, and makes text of them. The scanner walks
 * one buffer from p_ to end_: skipToRecord passes blank and comment lines, then readRecord splits
 * one record and leaves p_ behind its line break. Fields are pointers into the buffer, not copies,
 * so the buffer must outlive them; textOfField makes a string of one when asked. The line count
 * advances along with p_ and includes breaks inside quotes.
 */
#include "core/data/TextTableRecords.h"

#include "core/base/TextFileDecoding.h"

#include <array>
#include <cstring>
#include <string_view>

TextRecordScanner::TextRecordScanner(const char *begin, const char *end, const TextTableOptions &options,
                                     std::size_t maxFields)
    : p_(begin), end_(end), options_(options), maxFields_(maxFields)
{
    // The bytes that end an unquoted field, as a table so that the inner loops need one lookup per
    // byte. For the blank delimiter a tab ends a field too.
    stop_[static_cast<unsigned char>('\n')] = true;
    stop_[static_cast<unsigned char>('\r')] = true;
    stop_[static_cast<unsigned char>(options.delimiter)] = true;
    if (options.delimiter == ' ')
        stop_[static_cast<unsigned char>('\t')] = true;
}

// Past the line break at q (CR LF counted once); q itself when there is none.
const char *TextRecordScanner::pastBreak(const char *q)
{
    if (q == end_ || (*q != '\r' && *q != '\n'))
        return q;
    // Each break passed outside quotes is counted here, so a caller must not pass the same one
    // twice. A last line without a break adds nothing.
    ++lines_;
    if (*q == '\r' && q + 1 < end_ && q[1] == '\n')
        return q + 2;
    return q + 1;
}

const char *TextRecordScanner::skipBlanks(const char *q) const
{
    // A tab that delimits is a field's end, not a blank.
    const bool tabs = options_.delimiter != '\t';
    while (q < end_ && (*q == ' ' || (tabs && *q == '\t')))
        ++q;
    return q;
}

// '#' starts a comment, unless it starts a spreadsheet's error value ("#N/A", "#DIV/0!"), which
// is a cell of the table.
bool TextRecordScanner::isComment(const char *q) const
{
    if (!options_.skipComments || *q != '#')
        return false;
    static constexpr std::string_view errors[] = {"#N/A", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#NULL!",
                                                  "#GETTING_DATA", "#SPILL!", "#CALC!"};
    const std::string_view rest(q, static_cast<std::size_t>(end_ - q));
    // The error value must also end like a cell: "#N/A;5" is a row when ';' delimits, while
    // "#N/Another" is a comment.
    for (const std::string_view error : errors) {
        if (rest.substr(0, error.size()) != error)
            continue;
        const char *after = q + error.size();
        if (after == end_ || *after == '\n' || *after == '\r' || *after == options_.delimiter || *after == '"'
            || *after == ' ' || *after == '\t')
            return false;
    }
    return true;
}

bool TextRecordScanner::skipToRecord()
{
    for (;;) {
        // Only q moves over the blanks. For a record p_ stays at the line's start, so leading
        // blanks still belong to its first field. With a tab delimiter a line of tabs alone is a
        // record of empty fields, not a blank line.
        const char *q = skipBlanks(p_);
        if (q == end_) {
            p_ = end_;
            return false;
        }
        if (atBreak(q)) {
            p_ = pastBreak(q);
            continue;
        }
        if (isComment(q)) {
            while (q < end_ && *q != '\n' && *q != '\r')
                ++q;
            p_ = pastBreak(q);
            continue;
        }
        return true;
    }
}

bool TextRecordScanner::next(std::vector<TextField> &fields)
{
    if (!skipToRecord())
        return false;
    readRecord(fields);
    return true;
}

void TextRecordScanner::readRecord(std::vector<TextField> &fields)
{
    fields.clear();
    fieldCount_ = 0;
    unclosedQuote_ = false;
    recordLine_ = lines_;
    recordBegin_ = p_;
    const std::int64_t linesAtStart = lines_;
    const bool spaceRun = options_.delimiter == ' ';
    const char *q = p_;
    std::size_t nonEmpty = 0; // fields up to the last one that holds something
    const auto add = [&](const TextField &field) {
        // Counts fields beyond maxFields_ too, though they are not stored, so fieldCount_ can
        // exceed fields.size().
        ++fieldCount_;
        if (!field.empty())
            nonEmpty = fieldCount_;
        if (fields.size() < maxFields_)
            fields.push_back(field);
    };
    for (;;) {
        if (spaceRun) {
            // Skipping here swallows blanks at both ends of the line, so " a  b " gives two fields
            // and no empty ones.
            q = skipBlanks(q);
            if (q == end_ || atBreak(q))
                break;
        }
        TextField field;
        const char *open = q;
        if (options_.quoted) {
            // Blanks before an opening quote are dropped. Without a quote after them the field
            // starts at q again and keeps them.
            while (open < end_ && *open == ' ')
                ++open;
        }
        if (options_.quoted && open < end_ && *open == '"') {
            const char *r = open + 1;
            field.begin = r;
            bool closed = false;
            for (;;) {
                const auto *quote = static_cast<const char *>(std::memchr(r, '"', static_cast<std::size_t>(end_ - r)));
                const char *until = quote ? quote : end_;
                // Of CR LF only the LF counts, so the pair is one line, as in pastBreak.
                for (const char *s = r; s < until; ++s) // line breaks inside the quotes still count
                    if (*s == '\n' || (*s == '\r' && (s + 1 == end_ || s[1] != '\n')))
                        ++lines_;
                if (!quote)
                    break;
                // A doubled quote is one character of the field. The span keeps both, and
                // textOfField reduces them: "a""b" becomes a"b.
                if (quote + 1 < end_ && quote[1] == '"') {
                    field.doubledQuotes = true;
                    r = quote + 2;
                    continue;
                }
                field.end = quote;
                r = quote + 1;
                closed = true;
                break;
            }
            if (!closed) {
                // The record is its first line; what follows is read without quotes.
                lines_ = linesAtStart;
                const char *lineEnd = recordBegin_;
                while (lineEnd < end_ && *lineEnd != '\n' && *lineEnd != '\r')
                    ++lineEnd;
                recordEnd_ = lineEnd;
                p_ = pastBreak(lineEnd);
                options_.quoted = false;
                unclosedQuote_ = true;
                fields.clear();
                fieldCount_ = filledFieldCount_ = 1;
                return;
            }
            const char *afterQuote = r;
            while (afterQuote < end_ && (*afterQuote == ' ' || (*afterQuote == '\t' && options_.delimiter != '\t')))
                ++afterQuote;
            // Text after the closing quote is kept as a tail, from r so that its blanks stay: "ab"
            // cd reads as ab cd. With the blank delimiter the tail comes out empty, and cd is the
            // next field. Blanks alone before a delimiter or break are dropped.
            if (afterQuote < end_ && !stop_[static_cast<unsigned char>(*afterQuote)]) {
                field.tailBegin = r;
                while (r < end_ && !stop_[static_cast<unsigned char>(*r)])
                    ++r;
                field.tailEnd = r;
            } else {
                r = afterQuote;
            }
            q = r;
        } else {
            field.begin = q;
            while (q < end_ && !stop_[static_cast<unsigned char>(*q)])
                ++q;
            field.end = q;
        }
        add(field);
        if (q == end_ || atBreak(q))
            break;
        ++q; // the delimiter (a run of blanks is skipped at the top)
        // A delimiter right before the line's end opens one more, empty field: "a,,b,," has
        // fieldCount_ 5 and filledFieldCount_ 3.
        if (!spaceRun && (q == end_ || atBreak(q))) {
            add(TextField{q, q, nullptr, nullptr, false});
            break;
        }
    }
    recordEnd_ = q;
    p_ = pastBreak(q);
    filledFieldCount_ = nonEmpty;
}

namespace {

const std::array<char16_t, 256> &windows1251Table()
{
    // Built once, on the first call; C++ makes the initialization of a local static safe across
    // threads. Each byte must decode to one UTF-16 unit for the indexes to match.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> chars{};
        char bytes[256];
        for (int i = 0; i < 256; ++i)
            bytes[i] = static_cast<char>(i);
        const QString decoded = TextFile::decodeWindows1251(QByteArrayView(bytes, 256));
        for (int i = 0; i < 256; ++i)
            chars[static_cast<std::size_t>(i)] = i < decoded.size() ? decoded[i].unicode() : char16_t(0xFFFD);
        return chars;
    }();
    return table;
}

void appendBytes(QString &text, const char *begin, const char *end, bool windows1251)
{
    if (begin == end)
        return;
    if (!windows1251) {
        text.append(QString::fromUtf8(begin, end - begin));
        return;
    }
    const auto &table = windows1251Table();
    const qsizetype from = text.size();
    // One byte gives one UTF-16 unit, so the final size is known. The pointer is taken after
    // resize, which may move the data.
    text.resize(from + (end - begin));
    char16_t *out = reinterpret_cast<char16_t *>(text.data()) + from;
    for (const char *p = begin; p < end; ++p)
        *out++ = table[static_cast<unsigned char>(*p)];
}

} // namespace

QString textOfBytes(const char *begin, const char *end, bool windows1251)
{
    if (!windows1251)
        return QString::fromUtf8(begin, end - begin);
    QString text;
    appendBytes(text, begin, end, true);
    return text;
}

QString textOfField(const TextField &field, bool windows1251)
{
    QString text = textOfBytes(field.begin, field.end, windows1251);
    // Done before the tail is added, because quotes in the tail are plain text and stay as
    // written.
    if (field.doubledQuotes)
        text.replace(QLatin1String("\"\""), QLatin1String("\""));
    appendBytes(text, field.tailBegin, field.tailEnd, windows1251);
    return text;
}
