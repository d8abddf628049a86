#include "core/base/TextFileDecoding.h"

#include "core/base/AppError.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QSysInfo>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace TextFile {
namespace {

qsizetype findChar(const char *data, qsizetype from, qsizetype size, char ch)
{
    const void *hit = std::memchr(data + from, ch, static_cast<std::size_t>(size - from));
    return hit ? static_cast<const char *>(hit) - data : size;
}

qsizetype findChar(const QChar *data, qsizetype from, qsizetype size, char ch)
{
    const qsizetype hit = QStringView(data + from, size - from).indexOf(QLatin1Char(ch));
    return hit < 0 ? size : from + hit;
}

// Lines in a text: every break but one at the very end (CR LF counted once) ends a line,
// and the text after the last break, or up to it, is one more.
template <typename Ch>
qsizetype countLines(const Ch *data, qsizetype size)
{
    if (size == 0)
        return 0;
    const auto breakAt = [data](qsizetype i) {
        return unsigned(data[i] == Ch('\n')) + (unsigned(data[i] == Ch('\r')) & unsigned(data[i + 1] != Ch('\n')));
    };
    qsizetype breaks = 0;
    qsizetype i = 0;
    // Blocks of a fixed length, which the compiler vectorises.
    constexpr int Block = 64;
    for (; i + Block < size; i += Block) {
        unsigned inBlock = 0;
        for (int j = 0; j < Block; ++j)
            inBlock += breakAt(i + j);
        breaks += inBlock;
    }
    for (; i + 1 < size; ++i)
        breaks += breakAt(i);
    return breaks + 1;
}

enum class Utf8Check { Ascii, Valid, Invalid };

// Length of the UTF-8 sequence that starts at p, 0 when it is not one. Strict: no overlong
// forms, surrogates or code points beyond U+10FFFF.
int sequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char lead = *p;
    if (lead < 0x80)
        return 1;
    int continuation = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (end - p <= continuation || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i <= continuation; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return continuation + 1;
}

Utf8Check checkUtf8(const char *text, qsizetype size)
{
    bool ascii = true;
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const auto *end = p + size;
    constexpr int Block = 64;
    while (p < end) {
        // Runs of ASCII a block at a time; a block with other bytes goes sequence by sequence.
        if (end - p >= Block) {
            unsigned char bits = 0;
            for (int j = 0; j < Block; ++j)
                bits |= p[j];
            if (bits < 0x80) {
                p += Block;
                continue;
            }
        }
        const unsigned char *blockEnd = end - p >= Block ? p + Block : end;
        while (p < blockEnd) {
            const int length = sequenceLength(p, end);
            if (length == 0)
                return Utf8Check::Invalid;
            ascii = ascii && length == 1;
            p += length;
        }
    }
    return ascii ? Utf8Check::Ascii : Utf8Check::Valid;
}

} // namespace

QString decodeWindows1251(QByteArrayView bytes)
{
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    const char *target = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
    const iconv_t converter = iconv_open(target, "WINDOWS-1251");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw AppError(QStringLiteral("Cannot read text in the Windows-1251 code page. %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Every byte of the code page is one UTF-16 unit.
    QString text(size, Qt::Uninitialized);
    char *in = const_cast<char *>(data);
    std::size_t inLeft = static_cast<std::size_t>(size);
    char *out = reinterpret_cast<char *>(text.data());
    std::size_t outLeft = static_cast<std::size_t>(size) * sizeof(char16_t);
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // 0x98 has no character in this code page.
        const char16_t replacement = QChar::ReplacementCharacter;
        std::memcpy(out, &replacement, sizeof replacement);
        out += sizeof replacement;
        outLeft -= sizeof replacement;
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    text.truncate((out - reinterpret_cast<char *>(text.data())) / qsizetype(sizeof(char16_t)));
    return text;
}

bool isValidUtf8(QByteArrayView bytes, bool cutShort)
{
    if (checkUtf8(bytes.data(), bytes.size()) != Utf8Check::Invalid)
        return true;
    if (!cutShort)
        return false;
    // A lead byte within the last three may have lost its continuation bytes.
    for (qsizetype cut = 1; cut <= 3 && cut <= bytes.size(); ++cut) {
        const auto lead = static_cast<unsigned char>(bytes[bytes.size() - cut]);
        if (lead >= 0xC0)
            return checkUtf8(bytes.data(), bytes.size() - cut) != Utf8Check::Invalid;
        if (lead < 0x80)
            return false;
    }
    return false;
}

namespace {

bool startsWith(const QByteArray &bytes, const char *mark)
{
    return bytes.startsWith(QByteArrayView(mark));
}

} // namespace

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return bytes;
}

LineReader::LineReader(QByteArray bytes) : bytes_(std::move(bytes))
{
    if (startsWith(bytes_, "\xFF\xFE") || startsWith(bytes_, "\xFE\xFF")) {
        const auto encoding = bytes_.at(0) == '\xFF' ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        wide_ = decoder.decode(QByteArrayView(bytes_).sliced(2));
        if (const qsizetype nul = wide_.indexOf(QChar(u'\0')); nul >= 0)
            wide_.truncate(nul);
    } else {
        const bool utf8Mark = startsWith(bytes_, "\xEF\xBB\xBF");
        const char *data = bytes_.constData() + (utf8Mark ? 3 : 0);
        qsizetype size = bytes_.size() - (utf8Mark ? 3 : 0);
        if (const void *nul = std::memchr(data, 0, static_cast<std::size_t>(size)))
            size = static_cast<const char *>(nul) - data;
        // With a mark the text is UTF-8 whatever it holds; faulty bytes read as U+FFFD.
        const Utf8Check check = checkUtf8(data, size);
        if (utf8Mark || check != Utf8Check::Invalid) {
            narrow_ = data;
            size_ = size;
            ascii_ = check == Utf8Check::Ascii;
        } else {
            wide_ = decodeWindows1251(QByteArrayView(data, size));
        }
    }
    if (!narrow_) {
        size_ = wide_.size();
        lineCount_ = countLines(reinterpret_cast<const char16_t *>(wide_.constData()), size_);
    } else {
        lineCount_ = countLines(narrow_, size_);
    }
}

// The next CR and LF are each searched once per occurrence, so CR-only and LF-only files
// stay linear and every search runs vectorised.
bool LineReader::nextRange(qsizetype &begin, qsizetype &end)
{
    if (linesRead_ == lineCount_)
        return false;
    const auto find = [this](char ch) {
        return narrow_ ? findChar(narrow_, pos_, size_, ch) : findChar(wide_.constData(), pos_, size_, ch);
    };
    if (nextCr_ < pos_)
        nextCr_ = find('\r');
    if (nextLf_ < pos_)
        nextLf_ = find('\n');
    begin = pos_;
    end = nextCr_ < nextLf_ ? nextCr_ : nextLf_;
    pos_ = end + 1;
    if (end == nextCr_ && nextLf_ == pos_)
        ++pos_;
    ++linesRead_;
    return true;
}

bool LineReader::next(QString &line)
{
    qsizetype begin = 0;
    qsizetype end = 0;
    if (!nextRange(begin, end))
        return false;
    if (!narrow_)
        line = QString(wide_.constData() + begin, end - begin);
    else if (ascii_) // the usual data base, and Latin-1 widens faster
        line = QString::fromLatin1(narrow_ + begin, end - begin);
    else
        line = QString::fromUtf8(narrow_ + begin, end - begin);
    return true;
}

QStringList decodeLines(const QByteArray &bytes)
{
    LineReader reader(bytes);
    QStringList lines;
    lines.reserve(reader.remainingLines());
    QString line;
    while (reader.next(line))
        lines.append(std::move(line));
    return lines;
}

QStringList readLines(const QString &path) { return decodeLines(readBytes(path)); }

QByteArray encodeLines(const QStringList &lines)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    qsizetype units = 0;
    for (const QString &line : lines)
        units += line.size();
    QByteArray bytes(encoder.requiredSpace(units) + 2 * lines.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QString &line : lines) {
        out = encoder.appendToBuffer(out, line);
        *out++ = '\r';
        *out++ = '\n';
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

} // namespace TextFile
