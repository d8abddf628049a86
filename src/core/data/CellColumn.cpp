#include "core/data/CellColumn.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <system_error>

#include <fast_float/fast_float.h>
#include <cstring>

namespace {

using Code = CellColumn::Code;

// Decimal codes: bit 63 set, bit 62 the minus, bit 61 a comma for the point, bits 56-60 the
// number of decimals, bits 0-55 the mantissa. Number codes, a double read from a binary file:
// bit 63 and bit 60 set (more decimals than a decimal code has), bit 62 the sign, bit 61 the
// comma, bits 52-59 the binary exponent re-biased to 8 bits (0 for zero), bits 0-51 the
// double's fraction; their text is the shortest that reads back as the double. Text codes:
// bit 62 set, the rest the offset of the text's entry (its length as a base-128 varint, then
// its bytes).
constexpr Code DecimalTag = Code(1) << 63;
// Shares bit 62 with MinusBit, so this bit means text only once isDecimal() is false: the code of
// "-5" has it set too.
constexpr Code TextTag = Code(1) << 62;
constexpr Code MinusBit = Code(1) << 62;
constexpr Code CommaBit = Code(1) << 61;
constexpr int DecimalsShift = 56;
constexpr Code MantissaMask = (Code(1) << 56) - 1;
constexpr Code MaxMantissa = Code(1) << 53; // exact as a double
constexpr int MaxDecimals = 15;             // 10^15 exact as a double

constexpr Code NumberBit = Code(1) << 60;
constexpr int NumberExponentShift = 52;
constexpr Code FractionMask = (Code(1) << 52) - 1;
// Binary exponents 2^-127 .. 2^127 fit the code's 8 bits; the others are kept as texts.
constexpr Code NumberExponentBias = 1023 - 128;

// Indexed by the number of decimals, so it needs MaxDecimals + 1 entries.
constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool isDecimal(Code code) { return (code & DecimalTag) != 0; }
bool isNumber(Code code) { return (code & (DecimalTag | NumberBit)) == (DecimalTag | NumberBit); }

// The code of a double, 0 when its exponent does not fit (or it is not finite).
Code numberCode(double value, bool comma)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const Code exponent = (bits >> 52) & 0x7FF;
    const Code fraction = bits & FractionMask;
    Code shortExponent = 0;
    if (exponent != 0 || fraction != 0) {
        if (exponent <= NumberExponentBias || exponent > NumberExponentBias + 255)
            return 0;
        shortExponent = exponent - NumberExponentBias;
    }
    return DecimalTag | NumberBit | ((bits >> 1) & MinusBit) | (comma ? CommaBit : 0) |
           (shortExponent << NumberExponentShift) | fraction;
}

double numberValue(Code code)
{
    const Code shortExponent = (code >> NumberExponentShift) & 0xFF;
    const Code exponent = shortExponent == 0 ? 0 : shortExponent + NumberExponentBias;
    return std::bit_cast<double>(((code & MinusBit) << 1) | (exponent << 52) | (code & FractionMask));
}

// The shortest text that reads back as value, with the given separator and exponents as the
// program writes them: "0.25", "-1E-7", "1.5E20"; out holds at least 40 characters.
int shortestText(double value, char decimalPoint, char *out)
{
    char text[40];
    const char *end = std::to_chars(text, text + sizeof text, value).ptr;
    const char *exponent = std::find(static_cast<const char *>(text), end, 'e');
    int length = 0;
    for (const char *p = text; p < exponent; ++p)
        out[length++] = *p == '.' ? decimalPoint : *p;
    if (exponent == end)
        return length;
    const char *p = exponent + 1;
    out[length++] = 'E';
    if (*p == '-' || *p == '+')
        if (*p++ == '-')
            out[length++] = '-';
    while (p + 1 < end && *p == '0')
        ++p;
    while (p < end)
        out[length++] = *p++;
    return length;
}

// Round-trip codes: bits 62 and 63 clear, bit 61 the sign, bits 52-60 the double's exponent less
// RoundTripBias (1 .. 511, so never code 0), bits 0-51 its mantissa. The text is the shortest one
// that reads back as the double (std::to_chars), as numpy and pandas write doubles, so it is
// not kept: it is made again when the cell is read.
constexpr int RoundTripBias = 1023 - 256;
constexpr Code RoundTripSign = Code(1) << 61;

bool isRoundTrip(Code code) { return code != 0 && (code >> 62) == 0; }

double roundTripValue(Code code)
{
    const std::uint64_t exponent = ((code >> 52) & 0x1FF) + RoundTripBias;
    return std::bit_cast<double>(((code & RoundTripSign) << 2) | (exponent << 52) | (code & ((Code(1) << 52) - 1)));
}

// The code of a text that is the shortest round trip of a double within the exponents above;
// 0 for any other text.
Code roundTripCode(std::string_view text)
{
    if (text.size() < 2 || text.size() > 32 || text.front() == '+')
        return 0;
    double value = 0;
    const auto parsed = fast_float::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || !std::isfinite(value))
        return 0;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto exponent = static_cast<int>((bits >> 52) & 0x7FF) - RoundTripBias;
    if (exponent < 1 || exponent > 511)
        return 0;
    char shortest[40];
    const char *end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
    if (std::string_view(shortest, static_cast<std::size_t>(end - shortest)) != text)
        return 0;
    return ((bits >> 63) << 61) | (Code(exponent) << 52) | (bits & ((Code(1) << 52) - 1));
}

// Eight digits at a time where the text goes on for eight bytes more: a measurement's ten
// digits cost two loads, not ten dependent multiplications.
inline std::uint64_t load8(const char *p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The bytes of a little-endian word that are no ASCII digit, as nonzero bytes.
inline std::uint64_t nonDigitBytes(std::uint64_t word)
{
    return ((word & 0xF0F0F0F0F0F0F0F0) ^ 0x3030303030303030)
           | (((word & 0x0F0F0F0F0F0F0F0F) + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0);
}

// The number written by eight digit values, the first in the lowest byte.
inline std::uint64_t eightDigitsValue(std::uint64_t values)
{
    constexpr std::uint64_t mask = 0x000000FF000000FF;
    constexpr std::uint64_t mul1 = 100 + (std::uint64_t(1000000) << 32);
    constexpr std::uint64_t mul2 = 1 + (std::uint64_t(10000) << 32);
    values = values * 10 + (values >> 8);
    return (((values & mask) * mul1) + (((values >> 16) & mask) * mul2)) >> 32;
}

constexpr std::uint64_t PowersOfTenInt[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

bool isDigit(char ch) { return static_cast<unsigned>(ch - '0') <= 9u; }

// The digits from q on appended to mantissa (wrapping beyond 19 digits, which the callers
// refuse); returns past them. Inlined: it runs twice for every number of a table.
[[gnu::always_inline]] inline const char *readDigits(const char *q, const char *end, Code &mantissa)
{
    if constexpr (std::endian::native == std::endian::little) {
        while (end - q >= 8) {
            const std::uint64_t word = load8(q);
            const std::uint64_t others = nonDigitBytes(word);
            if (others == 0) {
                mantissa = mantissa * 100000000 + eightDigitsValue(word & 0x0F0F0F0F0F0F0F0F);
                q += 8;
                continue;
            }
            const int bits = std::countr_zero(others) & ~7; // eight for each digit
            if (bits != 0) {
                // The digits moved up, so that the bytes below them read as leading zeros.
                const std::uint64_t values = (word & 0x0F0F0F0F0F0F0F0F) << (64 - bits);
                mantissa = mantissa * PowersOfTenInt[bits >> 3] + eightDigitsValue(values);
            }
            return q + (bits >> 3);
        }
    }
    while (q < end && isDigit(*q))
        mantissa = mantissa * 10 + Code(*q++ - '0');
    return q;
}

// "-?(0|[1-9][0-9]*)([.,][0-9]+)?" within the limits above, read from p up to the first byte
// it cannot take; code is set when that byte is end or stops a field (the delimiter, CR, LF).
// A comma that delimits is no decimal comma. Returns where the reading stopped.
[[gnu::always_inline]] inline const char *scanPlainDecimal(const char *p, const char *end, char delimiter, Code &code)
{
    code = 0;
    Code result = DecimalTag;
    const char *q = p;
    if (q < end && *q == '-') {
        result |= MinusBit;
        ++q;
    }
    if (q == end || !isDigit(*q))
        return q;
    Code mantissa = 0;
    const char *digits = q;
    if (*q == '0') {
        ++q;
        if (q < end && isDigit(*q))
            return q; // "007" is not written back alike
    } else {
        q = readDigits(q, end, mantissa);
    }
    std::ptrdiff_t count = q - digits;
    std::ptrdiff_t decimals = 0;
    if (q < end && (*q == '.' || *q == ',') && *q != delimiter) {
        if (*q == ',')
            result |= CommaBit;
        const char *first = ++q;
        q = readDigits(q, end, mantissa);
        decimals = q - first;
        count += decimals;
        if (decimals == 0)
            return q; // "5." is not written back alike
    }
    // 19 digits cannot overflow, and the mantissa only grows digit by digit.
    if (count > 19 || decimals > MaxDecimals || mantissa >= MaxMantissa)
        return q;
    if (q < end && *q != delimiter && *q != '\n' && *q != '\r')
        return q;
    code = result | (Code(decimals) << DecimalsShift) | mantissa;
    return q;
}

Code decimalCode(std::string_view text)
{
    const char *end = text.data() + text.size();
    Code code = 0;
    // No byte stops the text before its end: a line break within it is no decimal.
    return scanPlainDecimal(text.data(), end, '\n', code) == end ? code : 0;
}

// The text a decimal code was made from; out holds at least 40 characters.
int decimalText(Code code, char *out)
{
    if (isNumber(code))
        return shortestText(numberValue(code), (code & CommaBit) ? ',' : '.', out);
    char digits[24];
    const int decimals = int((code >> DecimalsShift) & 0x1F);
    int count = int(std::to_chars(digits, digits + sizeof digits, code & MantissaMask).ptr - digits);
    int n = 0;
    if (code & MinusBit)
        out[n++] = '-';
    const int written = n;
    // Leading zeros up to one integer digit: mantissa 5 with 3 decimals is "0.005".
    for (int pad = decimals + 1 - count; pad > 0; --pad)
        out[n++] = '0';
    const int totalDigits = std::max(count, decimals + 1);
    std::memcpy(out + n, digits, std::size_t(count));
    n += count;
    if (decimals > 0) {
        char *point = out + written + (totalDigits - decimals);
        std::memmove(point + 1, point, std::size_t(decimals));
        *point = (code & CommaBit) ? ',' : '.';
        ++n;
    }
    return n;
}

// Low seven bits first, with the top bit set while more follow: 300 is written as AC 02.
void appendVarint(CellColumn::TextBuffer &texts, std::uint64_t value)
{
    while (value >= 0x80) {
        texts.push_back(char((value & 0x7F) | 0x80));
        value >>= 7;
    }
    texts.push_back(char(value));
}

// Leaves p on the byte after the length, which is the first byte of the text.
std::uint64_t readVarint(const char *&p)
{
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
    }
}

// Must agree with appendVarint(), as the garbage count rests on it: 127 bytes of text take 128,
// 300 bytes take 302.
std::size_t entrySize(std::size_t length)
{
    std::size_t size = 1;
    for (std::size_t rest = length; rest >= 0x80; rest >>= 7)
        ++size;
    return size + length;
}

} // namespace

Code CellColumn::encode(std::string_view utf8, TextBuffer &texts)
{
    if (utf8.empty())
        return 0;
    if (const Code code = decimalCode(utf8))
        return code;
    if (const Code code = roundTripCode(utf8))
        return code;
    const Code offset = texts.size();
    appendVarint(texts, utf8.size());
    texts.append(utf8.data(), utf8.size());
    return TextTag | offset;
}

const char *CellColumn::scanDecimal(const char *p, const char *end, char delimiter, Code &code)
{
    return scanPlainDecimal(p, end, delimiter, code);
}

CellColumn::Code CellColumn::encodeNumber(std::string_view text)
{
    if (const Code code = decimalCode(text))
        return code;
    return roundTripCode(text);
}

QString CellColumn::decode(Code code, const TextBuffer &texts)
{
    if (code == 0)
        return {};
    if (isDecimal(code)) {
        char out[48];
        return QString::fromLatin1(out, decimalText(code, out));
    }
    if (isRoundTrip(code)) {
        char out[40];
        return QString::fromLatin1(out, std::to_chars(out, out + sizeof out, roundTripValue(code)).ptr - out);
    }
    const char *p = texts.data() + (code & ~TextTag);
    const std::uint64_t length = readVarint(p);
    return QString::fromUtf8(p, static_cast<qsizetype>(length));
}

// Adding to the whole code changes just the offset, as the tag sits far above it. Decimals are
// skipped, since the sum would change their mantissa.
void CellColumn::moveTexts(Code *codes, std::size_t count, std::uint64_t by)
{
    for (std::size_t i = 0; i < count; ++i)
        if ((codes[i] & TextTag) && !isDecimal(codes[i]))
            codes[i] += by;
}

CellColumn CellColumn::fromCodes(const std::int32_t *rows, const Code *codes, std::size_t count, TextBuffer &&texts)
{
    CellColumn column;
    std::size_t live = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Code code = codes[i];
        if (code == 0)
            continue;
        if (!isDecimal(code) && !isRoundTrip(code)) {
            const char *p = texts.data() + (code & ~TextTag);
            live += entrySize(static_cast<std::size_t>(readVarint(p)));
        }
        if (column.runs_.empty() || !extendRun(column.runs_.back(), rows[i], code)) {
            Run &run = column.runs_.emplace_back();
            run.first = rows[i];
            run.codes.push_back(code);
        }
    }
    column.texts_ = std::move(texts);
    column.garbage_ = column.texts_.size() - live;
    return column;
}

namespace {

Code numberCell(double value, char decimalPoint, CellColumn::TextBuffer &texts)
{
    const Code code = numberCode(value, decimalPoint == ',');
    if (code != 0 || value != value)
        return code;
    // Outside 2^-127 .. 2^127: the value's text.
    char text[48];
    return CellColumn::encode(std::string_view(text, std::size_t(shortestText(value, decimalPoint, text))), texts);
}

} // namespace

void CellColumn::writeNumbers(std::int64_t firstRow, const double *values, std::size_t count, char decimalPoint,
                              TextBuffer &texts)
{
    Code *codes = runs_.front().codes.data() + firstRow;
    for (std::size_t i = 0; i < count; ++i)
        codes[i] = numberCell(values[i], decimalPoint, texts);
}

void CellColumn::numbersInPlace(std::int64_t firstRow, std::size_t count, char decimalPoint, TextBuffer &texts)
{
    Code *codes = runs_.front().codes.data() + firstRow;
    const bool comma = decimalPoint == ',';
    for (std::size_t i = 0; i < count; ++i) {
        // The bytes were written as a double: read them as one.
        double value;
        std::memcpy(&value, codes + i, sizeof value);
        const Code code = numberCode(value, comma);
        codes[i] = code != 0 || value != value ? code : numberCell(value, decimalPoint, texts);
    }
}

// The codes are uninitialised: each must be written before anything reads the column.
CellColumn CellColumn::withRows(std::int64_t rows)
{
    CellColumn column;
    if (rows > 0) {
        column.runs_.emplace_back();
        column.runs_.front().codes.resizeUninitialised(static_cast<std::size_t>(rows));
    }
    return column;
}

// Joins the texts of one stretch of rows to the column. The codes of that stretch must already be
// in the first run, with offsets counted from the start of texts.
void CellColumn::adoptTexts(TextBuffer &&texts, std::int64_t firstRow, std::int64_t rows)
{
    if (texts.empty())
        return;
    if (texts_.empty()) {
        texts_ = std::move(texts);
        return;
    }
    // Has to come before the append, while texts_.size() is still where the new bytes will begin:
    // with 100 bytes present, offset 0 becomes 100.
    moveTexts(runs_.front().codes.data() + firstRow, static_cast<std::size_t>(rows), texts_.size());
    texts_.append(texts.data(), texts.size());
    texts.clear();
}

void CellColumn::resizeRows(std::int64_t rows)
{
    if (rows <= 0) {
        runs_.clear();
        return;
    }
    if (runs_.empty())
        runs_.emplace_back();
    runs_.front().codes.resizeUninitialised(static_cast<std::size_t>(rows));
}

std::int64_t CellColumn::storedRows() const { return runs_.empty() ? 0 : runs_.back().end(); }

// Gives -1 when no run starts at or before row. The run found may end before row, so callers check
// its end: with runs starting at 0 and 500, row 300 gives run 0 even if that holds ten codes.
std::ptrdiff_t CellColumn::runAtOrBefore(std::int64_t row) const
{
    // Nearly always one run from row 0.
    if (!runs_.empty() && runs_.front().first <= row && (runs_.size() == 1 || runs_[1].first > row))
        return 0;
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), row,
                                        [](std::int64_t r, const Run &run) { return r < run.first; });
    return (after - runs_.begin()) - 1;
}

Code CellColumn::code(std::int64_t row) const
{
    const std::ptrdiff_t i = runAtOrBefore(row);
    if (i < 0)
        return 0;
    const Run &run = runs_[static_cast<std::size_t>(i)];
    return row < run.end() ? run.codes[static_cast<std::size_t>(row - run.first)] : 0;
}

// For text codes only. The view points into texts_, so it must not be kept across a change to the
// buffer.
std::string_view CellColumn::textOf(Code code) const
{
    const char *p = texts_.data() + (code & ~TextTag);
    const std::uint64_t length = readVarint(p);
    return {p, static_cast<std::size_t>(length)};
}

QString CellColumn::textOfCode(Code code) const { return decode(code, texts_); }

QString CellColumn::text(std::int64_t row) const { return textOfCode(code(row)); }

QString CellColumn::head(std::int64_t row, qsizetype maxChars, bool *cut) const
{
    const Code c = code(row);
    if (cut)
        *cut = false;
    if (c == 0 || isDecimal(c) || isRoundTrip(c))
        return textOfCode(c);
    std::string_view utf8 = textOf(c);
    // A character takes at most four bytes; the text is cut at the start of a character.
    bool longer = false;
    if (utf8.size() > std::size_t(maxChars) * 4) {
        std::size_t size = std::size_t(maxChars) * 4;
        while (size > 0 && (static_cast<unsigned char>(utf8[size]) & 0xC0) == 0x80)
            --size;
        utf8 = utf8.substr(0, size);
        longer = true;
    }
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (text.size() > maxChars) {
        qsizetype size = maxChars;
        if (text.at(size - 1).isHighSurrogate())
            --size;
        text.truncate(size);
        longer = true;
    }
    if (cut)
        *cut = longer;
    return text;
}

std::optional<double> CellColumn::plainNumber(std::int64_t row) const
{
    const Code c = code(row);
    if (isRoundTrip(c))
        return roundTripValue(c);
    if (!isDecimal(c))
        return std::nullopt;
    if (isNumber(c))
        return numberValue(c);
    // Both operands are exact doubles, so the quotient is the correctly rounded value of the
    // decimal, the same the text conversion gives.
    const double magnitude = double(c & MantissaMask) / PowersOfTen[(c >> DecimalsShift) & 0x1F];
    return (c & MinusBit) ? -magnitude : magnitude;
}

std::int64_t CellColumn::plainNumbers(std::int64_t first, std::int64_t count, double *out) const
{
    const std::ptrdiff_t i = runAtOrBefore(first);
    if (i < 0 || count <= 0)
        return 0;
    const Run &run = runs_[static_cast<std::size_t>(i)];
    if (first >= run.end())
        return 0;
    const Code *codes = run.codes.data() + (first - run.first);
    const std::int64_t limit = std::min(count, run.end() - first);
    std::int64_t n = 0;
    for (; n < limit; ++n) {
        const Code c = codes[n];
        if (!isDecimal(c)) {
            if (!isRoundTrip(c))
                break;
            out[n] = roundTripValue(c);
            continue;
        }
        if (isNumber(c)) {
            out[n] = numberValue(c);
            continue;
        }
        const double magnitude = double(c & MantissaMask) / PowersOfTen[(c >> DecimalsShift) & 0x1F];
        // The minus as the sign bit, without a branch: signs of measurements do not predict.
        out[n] = std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) | ((c & MinusBit) << 1));
    }
    return n;
}

void CellColumn::forget(Code old)
{
    if (old != 0 && !isDecimal(old) && !isRoundTrip(old))
        garbage_ += entrySize(textOf(old).size());
}

void CellColumn::set(std::int64_t row, QStringView text)
{
    if (row < 0)
        return;
    const QByteArray utf8 = text.toUtf8();
    // The new text is in texts_ before its code is in a run, so compaction must wait until store()
    // is done; earlier it would miss the text and leave the code with a stale offset.
    store(row, encode(std::string_view(utf8.constData(), std::size_t(utf8.size())), texts_)); // the empty text codes as 0
    compactIfWasteful();
}

// Keeps the runs sorted and apart: a run that comes to touch the next one is merged with it.
void CellColumn::store(std::int64_t row, Code newCode)
{
    const std::ptrdiff_t i = runAtOrBefore(row);
    if (i >= 0) {
        Run &run = runs_[static_cast<std::size_t>(i)];
        if (row < run.end()) {
            Code &slot = run.codes[static_cast<std::size_t>(row - run.first)];
            forget(slot);
            slot = newCode;
            return;
        }
    }
    if (newCode == 0)
        return; // an empty text between runs: nothing to store
    const std::size_t next = static_cast<std::size_t>(i + 1);
    // The next run starts after row, so the grown run can touch it but not overlap it.
    if (i >= 0 && extendRun(runs_[static_cast<std::size_t>(i)], row, newCode)) {
        if (next < runs_.size() && runs_[next].first == runs_[static_cast<std::size_t>(i)].end())
            mergeWithNext(static_cast<std::size_t>(i));
        return;
    }
    Run fresh;
    fresh.first = row;
    fresh.codes.push_back(newCode);
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(next), std::move(fresh));
    if (next + 1 < runs_.size() && runs_[next + 1].first == row + 1)
        mergeWithNext(next);
}

bool CellColumn::extendRun(Run &run, std::int64_t row, Code code)
{
    // Close after a run: grow it over the gap, so appends in ascending order stay O(1)
    // amortised. Far beyond it: a run of its own, so a far cell costs only itself.
    const std::int64_t gap = row - run.end();
    // A run of 1000 codes from row 0 takes in row 1500 (gap 500), but row 2500 (gap 1500) is
    // refused and the run stays as it was.
    if (gap > std::max<std::int64_t>(64, static_cast<std::int64_t>(run.codes.size())))
        return false;
    // The rows of the gap must be zero, as they now lie inside the run and are read as empty
    // cells.
    run.codes.resizeZeroed(static_cast<std::size_t>(row - run.first));
    run.codes.push_back(code);
    return true;
}

// The two runs must be adjacent, since the codes are joined without filling a gap.
void CellColumn::mergeWithNext(std::size_t run)
{
    Run &following = runs_[run + 1];
    runs_[run].codes.append(following.codes.data(), following.codes.size());
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(run + 1));
}

// Clears the rows below the given count but keeps the runs, so storedRows() stays the same.
void CellColumn::emptyRows(std::int64_t rows)
{
    for (Run &run : runs_) {
        const std::int64_t end = std::min(run.end(), rows);
        for (std::int64_t r = run.first; r < end; ++r) {
            Code &slot = run.codes[static_cast<std::size_t>(r - run.first)];
            forget(slot);
            slot = 0;
        }
    }
    // With no live text left, the buffer can go at once, whatever its size and without copying.
    if (garbage_ > 0 && garbage_ == texts_.size()) {
        texts_.clear();
        garbage_ = 0;
    } else {
        compactIfWasteful();
    }
}

void CellColumn::compactIfWasteful()
{
    // Only when most of a sizeable buffer is dead: compacting copies every live text.
    if (garbage_ <= (std::size_t(1) << 20) || garbage_ * 2 <= texts_.size())
        return;
    TextBuffer kept;
    kept.reserve(texts_.size() - garbage_);
    for (Run &run : runs_) {
        for (std::size_t i = 0; i < run.codes.size(); ++i) {
            Code &c = run.codes[i];
            if (c == 0 || isDecimal(c) || isRoundTrip(c))
                continue;
            const std::string_view utf8 = textOf(c);
            c = TextTag | kept.size();
            appendVarint(kept, utf8.size());
            kept.append(utf8.data(), utf8.size());
        }
    }
    texts_ = std::move(kept);
    garbage_ = 0;
}

// Visits rows in ascending order, including the empty ones inside a run; rows between runs are
// passed over.
void CellColumn::forEachStored(const std::function<void(std::int64_t, const QString &)> &visit) const
{
    for (const Run &run : runs_)
        for (std::size_t i = 0; i < run.codes.size(); ++i)
            visit(run.first + static_cast<std::int64_t>(i), textOfCode(run.codes[i]));
}
