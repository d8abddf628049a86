#pragma once
// Text files of the data base and the project: bytes to lines and lines to bytes.
//
// Reading: a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE (the mark is not part of
// line 0); without one the text is UTF-8 when all of it is valid UTF-8, else Windows-1251,
// the code page of data bases written on Russian Windows. A line ends at CR LF, LF or CR;
// a break after the last line adds no empty line. No text of ours holds a NUL: one is damage,
// which the reader reports with its place.
// Writing: UTF-8 without a mark, CR LF after every line, the last one too.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string_view>

struct LoadControl;

namespace TextFile {

// The whole file in one piece; throws AppError "Cannot open file "%1". %2", also at once for
// a FIFO or device. With a control: read in blocks, reporting the bytes read and cancellable.
QByteArray readBytes(const QString &path);
QByteArray readBytes(const QString &path, const LoadControl &control);

// A file's text as UTF-8: the byte-order mark dropped, UTF-16 and Windows-1251 converted,
// cut at the first NUL (whose place in the file is kept, for the reader to report). Plain
// UTF-8, the usual case, is not copied.
class Utf8Text
{
public:
    explicit Utf8Text(QByteArray bytes);
    std::string_view view() const { return {bytes_.constData() + begin_, static_cast<std::size_t>(size_)}; }
    // Byte offset in the file of the first NUL character, or -1.
    qint64 nulOffset() const { return nulOffset_; }

private:
    QByteArray bytes_;
    qsizetype begin_ = 0;
    qsizetype size_ = 0;
    qint64 nulOffset_ = -1;
};

// Lines of a piece of text that starts at the start of a line, one at a time. A line ends at
// CR LF, LF or CR; the end of the piece ends the last line, and a break just before it adds
// no empty line.
class LineSplitter
{
public:
    LineSplitter(std::string_view text, std::size_t from = 0) : text_(text), pos_(from) {}
    bool next(std::string_view &line);
    // Where the next line starts.
    std::size_t position() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Where the line after the one holding byte at starts (the text's size when none does):
// a place to cut a text into pieces that each begin with a line.
std::size_t nextLineStart(std::string_view text, std::size_t at);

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
