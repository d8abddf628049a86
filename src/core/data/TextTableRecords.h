#pragma once
// Splits the bytes of a text table into records and fields, without copying: a field is a
// span of the bytes. Delimiters, quotes and line breaks are ASCII, so UTF-8 and Windows-1251
// split alike and only the fields a caller keeps are decoded.

#include "core/data/TextTableOptions.h"

#include <QString>
#include <cstdint>
#include <vector>

struct TextField
{
    const char *begin = nullptr;
    const char *end = nullptr;
    // What followed the closing quote before the delimiter, kept as it stands ("ab"c -> abc).
    const char *tailBegin = nullptr;
    const char *tailEnd = nullptr;
    bool doubledQuotes = false; // "" inside quotes, one quote in the text

    bool empty() const { return begin == end && tailBegin == tailEnd; }
};

class TextRecordScanner
{
public:
    // maxFields bounds what one record stores; its further fields are only counted.
    TextRecordScanner(const char *begin, const char *end, const TextTableOptions &options,
                      std::size_t maxFields = std::size_t(1) << 20);

    // Skips blank lines and comment lines, then reads the next record, its trailing empty
    // fields too (a row of delimiters alone is a row of empty fields). False at the end of the
    // text.
    bool next(std::vector<TextField> &fields);

    // Of the record last read: the index of its first line from the scanner's start, its bytes,
    // its field count before the bound, and whether it was cut short.
    std::int64_t recordLine() const { return recordLine_; }
    const char *recordBegin() const { return recordBegin_; }
    const char *recordEnd() const { return recordEnd_; }
    std::size_t fieldCount() const { return fieldCount_; }
    // The fields up to the last one that holds something: 0 for a row of empty fields.
    std::size_t filledFieldCount() const { return filledFieldCount_; }
    // A quote that opened in this record never closed: the record is its first line, and
    // quotes are read as plain characters from here on, so the rest of the text is split once.
    bool unclosedQuote() const { return unclosedQuote_; }

    // Whether quotes are still read as quotes (see unclosedQuote).
    bool quoting() const { return options_.quoted; }

    // Goes on from p, a line's start, with `lines` line breaks passed so far (after the caller
    // read lines of its own).
    void resumeAt(const char *p, std::int64_t lines)
    {
        p_ = p;
        lines_ = lines;
    }

    // Line breaks passed so far.
    std::int64_t lines() const { return lines_; }
    const char *position() const { return p_; }

private:
    bool skipToRecord();
    void readRecord(std::vector<TextField> &fields);
    bool atBreak(const char *q) const { return q < end_ && (*q == '\n' || *q == '\r'); }
    const char *pastBreak(const char *q);
    const char *skipBlanks(const char *q) const;
    bool isComment(const char *q) const;

    const char *p_;
    const char *end_;
    TextTableOptions options_;
    std::size_t maxFields_;
    bool stop_[256] = {};
    std::int64_t lines_ = 0;
    std::int64_t recordLine_ = 0;
    const char *recordBegin_ = nullptr;
    const char *recordEnd_ = nullptr;
    std::size_t fieldCount_ = 0;
    std::size_t filledFieldCount_ = 0;
    bool unclosedQuote_ = false;
};

// The field as text: UTF-8, or Windows-1251 when windows1251 is set.
QString textOfField(const TextField &field, bool windows1251);
// The same for a span of bytes.
QString textOfBytes(const char *begin, const char *end, bool windows1251);
