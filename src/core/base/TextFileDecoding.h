#pragma once
// Text files of the data base and the project: bytes to lines and lines to bytes.
//
// Reading: a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE (the mark is not part of
// line 0); without one the text is UTF-8 when all of it is valid UTF-8, else Windows-1251,
// the code page of data bases made on the original system. A line ends at CR LF, LF or CR;
// a break after the last line adds no empty line; a NUL character ends the text.
// Writing: UTF-8 without a mark, CR LF after every line, the last one too.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TextFile {

// The whole file in one piece; throws AppError "Cannot open file "%1". %2".
QByteArray readBytes(const QString &path);

// Hands out the lines of a file one at a time, each decoded once into the string the
// caller keeps, so that millions of lines need no list in between.
class LineReader
{
public:
    explicit LineReader(QByteArray bytes);

    // The next line; false after the last one.
    bool next(QString &line);
    // Lines not handed out yet.
    qsizetype remainingLines() const { return lineCount_ - linesRead_; }

private:
    bool nextRange(qsizetype &begin, qsizetype &end);

    QByteArray bytes_;
    QString wide_;          // the text, when it was not UTF-8
    const char *narrow_ = nullptr; // the UTF-8 text otherwise
    bool ascii_ = false;
    qsizetype size_ = 0;    // in units of the text
    qsizetype pos_ = 0;
    qsizetype nextCr_ = -1;
    qsizetype nextLf_ = -1;
    qsizetype lineCount_ = 0;
    qsizetype linesRead_ = 0;
};

// Decodes and splits as described above.
QStringList decodeLines(const QByteArray &bytes);

// readBytes + decodeLines.
QStringList readLines(const QString &path);

// The bytes of a file written from these lines.
QByteArray encodeLines(const QStringList &lines);

// Whether the bytes are valid UTF-8 (strict: no overlong forms, surrogates or code points
// beyond U+10FFFF). With cutShort the bytes are the head of a longer text, and a sequence
// cut off at their end is no fault.
bool isValidUtf8(QByteArrayView bytes, bool cutShort = false);

// Windows-1251 to text; 0x98, which has no character, reads as U+FFFD.
QString decodeWindows1251(QByteArrayView bytes);

} // namespace TextFile
