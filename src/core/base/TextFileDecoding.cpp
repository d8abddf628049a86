#include "core/base/TextFileDecoding.h"

#include "core/base/AppError.h"
#include "core/base/LoadControl.h"
#include "core/base/ParallelFor.h"
#include "core/base/RegularFile.h"
#include "core/numlib/LargeArray.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>
#ifdef __unix__
#include <unistd.h>
#endif
#include <iconv.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace TextFile {
namespace {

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
            std::uint64_t bits = 0;
            for (int j = 0; j < Block; j += 8) {
                std::uint64_t word;
                std::memcpy(&word, p + j, 8);
                bits |= word;
            }
            if ((bits & 0x8080808080808080ULL) == 0) {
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

QByteArray windows1251ToUtf8(const char *data, qsizetype size)
{
    const iconv_t converter = iconv_open("UTF-8", "WINDOWS-1251");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw AppError(QStringLiteral("Cannot read text in the Windows-1251 code page. %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Every byte of the code page is at most three bytes of UTF-8.
    QByteArray text(size * 3, Qt::Uninitialized);
    char *in = const_cast<char *>(data);
    std::size_t inLeft = static_cast<std::size_t>(size);
    char *out = text.data();
    std::size_t outLeft = static_cast<std::size_t>(text.size());
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // 0x98 has no character in this code page: U+FFFD.
        std::memcpy(out, "\xEF\xBF\xBD", 3);
        out += 3;
        outLeft -= 3;
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    text.truncate(out - text.constData());
    return text;
}

bool startsWith(const QByteArray &bytes, const char *mark)
{
    return bytes.startsWith(QByteArrayView(mark));
}

// The first CR or LF at or after from, or size: sixteen bytes at a time where SSE2 is there,
// so a short line costs one comparison and a line of megabytes a pass at memory speed.
std::size_t findBreak(const char *data, std::size_t from, std::size_t size)
{
    std::size_t i = from;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
        if (hits != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; i < size; ++i)
        if (data[i] == '\r' || data[i] == '\n')
            return i;
    return size;
}

// Past the break at i (CR LF counted once); size when the text ends there.
std::size_t pastBreak(const char *data, std::size_t i, std::size_t size)
{
    if (i >= size)
        return size;
    return data[i] == '\r' && i + 1 < size && data[i + 1] == '\n' ? i + 2 : i + 1;
}

} // namespace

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

QString decodeWindows1251(QByteArrayView bytes)
{
    return QString::fromUtf8(windows1251ToUtf8(bytes.data(), bytes.size()));
}

namespace {

// The first expected bytes of a big file read by several threads at once: filling fresh memory
// costs more than the copy itself, and the threads share that. Stops short where the file does
// (it may shrink while it is read); the caller reads on from bytes.size().
void readInParallel(int handle, QByteArray &bytes, qint64 expected, const LoadControl &control)
{
#ifdef __unix__
    constexpr qint64 Piece = qint64(4) << 20;
    if (handle < 0 || expected < 2 * Piece)
        return;
    const auto pieces = static_cast<std::size_t>((expected + Piece - 1) / Piece);
    bytes.resize(expected);
    std::vector<qint64> got(pieces, 0);
    std::atomic<qint64> done{0};
    parallelFor(pieces, control.threads, [&](std::size_t i) {
        const qint64 from = qint64(i) * Piece;
        const qint64 size = std::min(Piece, expected - from);
        qint64 &read = got[i];
        while (read < size) {
            const ssize_t n = ::pread(handle, bytes.data() + from + read, static_cast<std::size_t>(size - read),
                                      static_cast<off_t>(from + read));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            read += n;
        }
        done += read;
    }, [&] {
        control.throwIfCancelled();
        control.report(done.load(std::memory_order_relaxed), expected);
    });
    qint64 size = 0;
    for (std::size_t i = 0; i < pieces; ++i) {
        size += got[i];
        if (got[i] < std::min(Piece, expected - qint64(i) * Piece))
            break;
    }
    bytes.resize(size);
#else
    (void)handle;
    (void)bytes;
    (void)expected;
    (void)control;
#endif
}

} // namespace

QByteArray readBytes(const QString &path) { return readBytes(path, LoadControl{}); }

QByteArray readBytes(const QString &path, const LoadControl &control)
{
    RegularFile::require(path);
    QFile file(path);
    QByteArray bytes;
    const auto fail = [&] {
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly))
        fail();
    // In blocks, so that a long read reports and can be cancelled; the size is a first guess
    // only, as a file may grow while it is read.
    constexpr qint64 Block = qint64(16) << 20;
    const qint64 expected = file.size();
    bytes.reserve(expected + 1);
    // Filled once and read through: huge pages spare the faults of 4 KiB ones, a sixth of
    // the time of a big table's reading.
    adviseHugePages(bytes.constData(), static_cast<std::size_t>(bytes.capacity()));
    readInParallel(file.handle(), bytes, expected, control);
    for (;;) {
        control.throwIfCancelled();
        const qsizetype at = bytes.size();
        file.seek(at);
        qint64 got = 0;
        if (at < expected) {
            // Up to the expected size the reserved block is filled without moving it.
            const qint64 want = std::min(Block, expected - at);
            bytes.resize(at + want);
            got = file.read(bytes.data() + at, want);
            bytes.resize(at + std::max<qint64>(got, 0));
        } else {
            // Past it only when the file grew: asking for room there would move the whole
            // text to a larger block first, for the read that finds the end.
            char more[64 * 1024];
            got = file.read(more, sizeof more);
            if (got > 0)
                bytes.append(more, got);
        }
        if (got < 0)
            fail();
        control.report(bytes.size(), std::max(expected, qint64(bytes.size())));
        if (got == 0)
            break;
    }
    if (file.error() != QFileDevice::NoError)
        fail();
    if (bytes.capacity() > bytes.size() + Block)
        bytes.squeeze();
    return bytes;
}

Utf8Text::Utf8Text(QByteArray bytes)
{
    if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) {
        const auto encoding = bytes.at(0) == '\xFF' ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        QString wide = decoder.decode(QByteArrayView(bytes).sliced(2));
        if (const qsizetype nul = wide.indexOf(QChar(u'\0')); nul >= 0) {
            // A surrogate pair counts two units, as in the file.
            nulOffset_ = 2 + 2 * qint64(nul);
            wide.truncate(nul);
        }
        bytes_ = wide.toUtf8();
        size_ = bytes_.size();
        return;
    }
    const bool utf8Mark = startsWith(bytes, "\xEF\xBB\xBF");
    const qsizetype begin = utf8Mark ? 3 : 0;
    const char *data = bytes.constData() + begin;
    qsizetype size = bytes.size() - begin;
    if (const void *nul = std::memchr(data, 0, static_cast<std::size_t>(size))) {
        size = static_cast<const char *>(nul) - data;
        nulOffset_ = begin + size;
    }
    // With a mark the text is UTF-8 whatever it holds; faulty bytes read as U+FFFD.
    if (utf8Mark || checkUtf8(data, size) != Utf8Check::Invalid) {
        bytes_ = std::move(bytes);
        begin_ = begin;
        size_ = size;
    } else {
        bytes_ = windows1251ToUtf8(data, size);
        size_ = bytes_.size();
    }
}

bool LineSplitter::next(std::string_view &line)
{
    const std::size_t size = text_.size();
    if (pos_ >= size)
        return false;
    const char *data = text_.data();
    const std::size_t end = findBreak(data, pos_, size);
    line = text_.substr(pos_, end - pos_);
    pos_ = pastBreak(data, end, size);
    return true;
}

std::size_t nextLineStart(std::string_view text, std::size_t at)
{
    return pastBreak(text.data(), findBreak(text.data(), at, text.size()), text.size());
}

QStringList decodeLines(const QByteArray &bytes)
{
    const Utf8Text text(bytes);
    LineSplitter lines(text.view());
    QStringList result;
    std::string_view line;
    while (lines.next(line))
        result.append(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    return result;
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
