#include "core/base/NumberText.h"

#include "core/base/AppError.h"

#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fast_float/fast_float.h>

namespace NumberText {
namespace {

bool isBlank(QChar ch) { return ch.isSpace(); }

QChar userDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

} // namespace

std::optional<double> parse(QStringView text, QChar decimalPoint)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;
    const qsizetype length = end - begin;
    // Longer texts cannot be numbers a user typed; keep them off the stack buffer.
    if (length > 4096)
        return std::nullopt;

    char buffer[4100];
    // The separator may be any character (some locales use U+066B); it goes to fast_float as '.'.
    const char16_t point = decimalPoint.unicode();
    int separators = 0;
    int digits = 0;
    bool exponent = false;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t ch = text[begin + i].unicode();
        if (ch == point) {
            if (exponent || ++separators > 1)
                return std::nullopt;
            buffer[i] = '.';
            continue;
        }
        if (ch >= 128)
            return std::nullopt;
        const char c = static_cast<char>(ch);
        if (c >= '0' && c <= '9') {
            if (!exponent)
                ++digits;
        } else if (c == 'e' || c == 'E') {
            if (exponent || digits == 0)
                return std::nullopt;
            exponent = true;
        } else if (c == '+' || c == '-') {
            // A sign only at the start or right after the exponent letter.
            const bool atStart = i == 0;
            const bool afterExponent = i > 0 && (buffer[i - 1] == 'e' || buffer[i - 1] == 'E');
            if (!atStart && !afterExponent)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        buffer[i] = c;
    }
    if (digits == 0)
        return std::nullopt;

    const char *first = buffer;
    const char *last = buffer + length;
    // fast_float takes no leading plus sign.
    bool negative = false;
    if (*first == '+' || *first == '-') {
        negative = *first == '-';
        ++first;
        if (first == last || *first == '+' || *first == '-')
            return std::nullopt;
    }
    double value = 0.0;
    const auto result = fast_float::from_chars(first, last, value, fast_float::chars_format::general);
    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)
        return std::nullopt;
    if (result.ptr != last)
        return std::nullopt;
    if (!std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> parse(QStringView text) { return parse(text, userDecimalPoint()); }

std::optional<double> parseWritten(std::string_view text)
{
    const char *first = text.data();
    const char *last = first + text.size();
    if (first != last && ((*first >= '0' && *first <= '9') || *first == '-' || *first == '.')) {
        double value = 0.0;
        const auto result = fast_float::from_chars(first, last, value);
        if (result.ec == std::errc() && result.ptr == last && std::isfinite(value))
            return value;
    }
    return parse(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QLatin1Char('.'));
}

namespace {

// Most cell lines of a data base are plain decimals: a sign, digits, at most one separator
// between digits. parse() accepts every such text, and with at most 300 digits it is finite,
// so these need no conversion. Anything else is left to parse().
bool isPlainDecimal(QStringView text)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && isBlank(text[i]))
        ++i;
    while (end > i && isBlank(text[end - 1]))
        --end;
    if (i < end && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    qsizetype digits = 0;
    bool separator = false;
    for (; i < end; ++i) {
        const char16_t ch = text[i].unicode();
        if (ch >= u'0' && ch <= u'9') {
            ++digits;
        } else if ((ch == u'.' || ch == u',') && !separator && digits > 0 && i + 1 < end) {
            separator = true;
        } else {
            return false;
        }
    }
    return digits > 0 && digits <= 300;
}

} // namespace

bool isValue(QStringView text)
{
    return isPlainDecimal(text) || parse(text, QLatin1Char('.')).has_value()
           || parse(text, QLatin1Char(',')).has_value();
}

namespace {

bool isAsciiBlank(unsigned char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// isPlainDecimal for a text of ASCII bytes; false as well for any other byte.
bool isPlainDecimalAscii(std::string_view text)
{
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && isAsciiBlank(static_cast<unsigned char>(text[i])))
        ++i;
    while (end > i && isAsciiBlank(static_cast<unsigned char>(text[end - 1])))
        --end;
    if (i < end && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::size_t digits = 0;
    bool separator = false;
    for (; i < end; ++i) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9')
            ++digits;
        else if ((ch == '.' || ch == ',') && !separator && digits > 0 && i + 1 < end)
            separator = true;
        else
            return false;
    }
    return digits > 0 && digits <= 300;
}

} // namespace

bool isValueUtf8(std::string_view line)
{
    if (isPlainDecimalAscii(line))
        return true;
    // A value keeps at most 4096 characters besides its blanks: a line with more ASCII
    // characters that are not blanks needs no conversion to tell, which keeps a line of
    // megabytes cheap.
    constexpr std::size_t Longest = 4096;
    if (line.size() > 4 * Longest) {
        std::size_t solid = 0;
        for (const char ch : line) {
            const auto byte = static_cast<unsigned char>(ch);
            if (byte < 0x80 && !isAsciiBlank(byte) && ++solid > Longest)
                return false;
        }
    }
    return isValue(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

double toReal(const QString &text)
{
    if (const auto value = parse(text))
        return *value;
    throw AppError(QStringLiteral("'%1' is not a valid floating point value").arg(quotedInMessage(text)));
}

long long toInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    long long value = trimmed.toLongLong(&ok, 10);
    // Decimal digits only: no hex prefix.
    if (!ok || trimmed.isEmpty())
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(quotedInMessage(text)));
    return value;
}

QString quotedInMessage(const QString &text)
{
    constexpr qsizetype Longest = 64;
    if (text.size() <= Longest)
        return text;
    return text.left(Longest - 4) + QChar(0x2026);
}

namespace {

// A value's significant digits, the first not zero, and the power of ten of the first.
struct Digits
{
    char digit[20];
    int count = 0;
    int exponent = 0;
    bool negative = false;
};

#ifdef __SIZEOF_INT128__
constexpr auto kPowersOfFive = [] {
    std::array<std::uint64_t, 23> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 5;
    return powers;
}();

// value < 10^8 as eight digits, put together in a register and stored at once: reading back
// bytes stored piecemeal stalls.
void eightDigits(std::uint32_t value, char *out)
{
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    const auto pair = [](std::uint32_t twoDigits) {
        return std::uint64_t(std::uint8_t(kPairs[2 * twoDigits])) | std::uint64_t(std::uint8_t(kPairs[2 * twoDigits + 1])) << 8;
    };
    const std::uint32_t high = value / 10000, low = value % 10000;
    const std::uint64_t eight = pair(high / 100) | pair(high % 100) << 16 | pair(low / 100) << 32 | pair(low % 100) << 48;
    qToLittleEndian(eight, out);
}

// The fifteen digits of magnitudes from 1e-8 to 1e15 in integers, a few times quicker than
// to_chars and rounded as it rounds. |value| = m * 2^e, so |value| * 10^s = m * 5^s * 2^(e+s)
// exactly in 128 bits; s is chosen so that this lies in [10^14, 10^15), then rounded half to
// even. False outside that range.
bool fifteenDigitsExactly(double value, Digits &d)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = int((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF) // zero, subnormal, infinite, NaN
        return false;
    const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int e = biased - 1075;
    constexpr std::uint64_t low = 100000000000000, high = 1000000000000000; // 10^14, 10^15
    // floor(log10 |value|) is floor((e + 52) log10 2) or one more; 78913 / 2^18 is log10 2
    // closely enough for the exponents here, and a miss is corrected below anyway.
    int power = ((e + 52) * 78913) >> 18;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int s = 14 - power;
        if (s < 0 || s > 22)
            return false;
        const int shift = e + s;
        if (shift >= 0) { // m alone is above 10^15
            ++power;
            continue;
        }
        const unsigned __int128 product = static_cast<unsigned __int128>(m) * kPowersOfFive[s];
        const unsigned __int128 whole = product >> -shift;
        if (whole >= high) {
            ++power;
            continue;
        }
        if (whole < low) {
            --power;
            continue;
        }
        auto digits = static_cast<std::uint64_t>(whole);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (-shift - 1);
        const unsigned __int128 rest = product & ((half << 1) - 1);
        if (rest > half || (rest == half && (digits & 1)))
            ++digits;
        if (digits == high) {
            digits = low;
            ++power;
        }
        d.negative = value < 0;
        d.exponent = power;
        d.count = 15;
        // Eight digits and seven, two at a time: a chain of fifteen divisions by ten would take
        // most of the time. The seven go first, with a leading zero the eight then cover.
        eightDigits(static_cast<std::uint32_t>(digits % 10000000), d.digit + 7);
        eightDigits(static_cast<std::uint32_t>(digits / 10000000), d.digit);
        return true;
    }
    return false;
}
#endif

// Rounded to 15 significant digits: to_chars' [-]d.dddddddddddddde[+-]xx. to_chars, unlike
// printf, is quick and ignores the C locale, which the application sets from the environment.
Digits fifteenDigitsOf(double value)
{
    Digits d;
#ifdef __SIZEOF_INT128__
    if (fifteenDigitsExactly(value, d))
        return d;
#endif
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const char *p = buffer;
    d.negative = *p == '-';
    if (d.negative)
        ++p;
    for (; p < written.ptr && *p != 'e'; ++p)
        if (*p != '.')
            d.digit[d.count++] = *p;
    if (p < written.ptr)
        std::from_chars(p + 1 + (p[1] == '+'), written.ptr, d.exponent);
    return d;
}

// Up to 17 significant digits of a decimal text "[sign]digits[.digits][e[sign]digits]".
bool digitsOfText(std::string_view text, Digits &d)
{
    const char *p = text.data();
    const char *end = p + text.size();
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    bool point = false, started = false;
    int integerDigits = 0, zerosAfterPoint = 0;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        const char c = *p;
        if (c == '.') {
            if (point)
                return false;
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        if (!started && c == '0') {
            zerosAfterPoint += point;
            continue;
        }
        started = true;
        integerDigits += !point;
        if (d.count < 17)
            d.digit[d.count++] = c;
    }
    if (!started)
        return false;
    int exponent = 0;
    if (p < end) {
        ++p;
        if (p < end && *p == '+')
            ++p;
        const auto result = std::from_chars(p, end, exponent);
        if (result.ec != std::errc() || result.ptr != end || std::abs(exponent) > 400)
            return false;
    }
    d.exponent = (integerDigits > 0 ? integerDigits - 1 : -(zerosAfterPoint + 1)) + exponent;
    return true;
}

// Digits of a text that reads as the value, rounded to 15. The value lies within half a unit
// of its last bit of the text, less than 0.12 of a unit in the 15th digit, so rounding the text
// rounds the value alike, unless the dropped part is that near a half: false then.
bool roundTextDigits(Digits &d)
{
    if (d.count <= 15)
        return true;
    const int dropped = (d.digit[15] - '0') * 10 + (d.count > 16 ? d.digit[16] - '0' : 0);
    if (dropped >= 38 && dropped <= 62)
        return false;
    d.count = 15;
    if (dropped > 50) {
        int i = 14;
        for (; i >= 0 && d.digit[i] == '9'; --i)
            d.digit[i] = '0';
        if (i >= 0) {
            ++d.digit[i];
        } else {
            d.digit[0] = '1';
            ++d.exponent;
        }
    }
    return true;
}

// Trailing zeros dropped, fixed notation from 0.00001 up to 15 integer digits, otherwise "1E20";
// '.' for the separator. out holds at least 32 characters; returns how many were written.
int generalAscii(const Digits &d, char *out)
{
    int count = d.count;
    while (count > 1 && d.digit[count - 1] == '0')
        --count;
    const int exponent = d.exponent;
    int n = 0;
    if (d.negative)
        out[n++] = '-';
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            out[n++] = '0';
            out[n++] = '.';
            for (int i = 0; i < -exponent - 1; ++i)
                out[n++] = '0';
            for (int i = 0; i < count; ++i)
                out[n++] = d.digit[i];
        } else {
            const int integerDigits = exponent + 1;
            for (int i = 0; i < std::max(count, integerDigits); ++i) {
                if (i == integerDigits)
                    out[n++] = '.';
                out[n++] = i < count ? d.digit[i] : '0';
            }
        }
    } else {
        out[n++] = d.digit[0];
        if (count > 1) {
            out[n++] = '.';
            for (int i = 1; i < count; ++i)
                out[n++] = d.digit[i];
        }
        out[n++] = 'E';
        if (exponent < 0)
            out[n++] = '-';
        n = static_cast<int>(std::to_chars(out + n, out + n + 8, std::abs(exponent)).ptr - out);
    }
    return n;
}

// generalAscii with the given separator; out holds what it writes.
int writeDigits(const Digits &d, QChar decimalPoint, char16_t *out)
{
    char ascii[48];
    const int n = generalAscii(d, ascii);
    for (int i = 0; i < n; ++i)
        out[i] = ascii[i] == '.' ? decimalPoint.unicode() : char16_t(ascii[i]);
    return n;
}

QString generalText(const Digits &d, QChar decimalPoint)
{
    char16_t out[48];
    const int n = writeDigits(d, decimalPoint, out);
    return QString(reinterpret_cast<const QChar *>(out), n);
}

// The digits of the text a file wrote for a value that is not special, else of the value itself.
// Subnormals carry fewer bits than the rounding of the text counts on.
Digits writtenDigitsOf(double value, std::string_view written)
{
    Digits d;
    if (std::abs(value) < 1e-300 || !digitsOfText(written, d) || !roundTextDigits(d))
        return fifteenDigitsOf(value);
    d.negative = value < 0;
    return d;
}

// The special values' texts; nullptr for a value written with digits.
const char *specialText(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0.0)
        return "0";
    return nullptr;
}

} // namespace

int writeGeneral(double value, QChar decimalPoint, char16_t *out)
{
    if (const char *special = specialText(value)) {
        int n = 0;
        for (; special[n]; ++n)
            out[n] = char16_t(special[n]);
        return n;
    }
    return writeDigits(fifteenDigitsOf(value), decimalPoint, out);
}

QString formatGeneral(double value, QChar decimalPoint)
{
    if (const char *special = specialText(value))
        return QString::fromLatin1(special);
    return generalText(fifteenDigitsOf(value), decimalPoint);
}

QString formatGeneral(double value, QChar decimalPoint, std::string_view written)
{
    if (const char *special = specialText(value))
        return QString::fromLatin1(special);
    return generalText(writtenDigitsOf(value, written), decimalPoint);
}

std::size_t formatGeneralUtf8(double value, std::string_view decimalPoint, std::string_view written, char *out)
{
    if (const char *special = specialText(value)) {
        const std::size_t n = std::strlen(special);
        std::memcpy(out, special, n);
        return n;
    }
    char ascii[48];
    const int n = generalAscii(writtenDigitsOf(value, written), ascii);
    std::size_t size = 0;
    for (int i = 0; i < n; ++i) {
        if (ascii[i] == '.') {
            std::memcpy(out + size, decimalPoint.data(), decimalPoint.size());
            size += decimalPoint.size();
        } else {
            out[size++] = ascii[i];
        }
    }
    return size;
}

QString formatGeneral(double value) { return formatGeneral(value, userDecimalPoint()); }

} // namespace NumberText
