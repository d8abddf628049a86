/*
 * Converts between number texts and values without depending on the C locale. parse does the
 * checking: it copies the text into an ASCII buffer with '.' as separator, refuses characters that
 * do not fit a number, and then lets fast_float compute the value. isValue, toReal and the shorter
 * parse build on it and differ in the separator they accept and in how they report failure.
 * formatGeneral goes the other way and gives at most 15 significant digits.
 */
#include "data/NumberText.h"

#include "app/AppError.h"

#include <QLocale>
#include <cmath>
#include <charconv>
#include <cstdlib>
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

// Returns nothing unless the whole text is one number: with ',' as separator "1,5" gives 1.5,
// while "1.5" and "1,5x" are refused.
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
        // Refusing non-ASCII characters also makes the narrowing below lossless.
        if (ch >= 128)
            return std::nullopt;
        const char c = static_cast<char>(ch);
        if (c >= '0' && c <= '9') {
            // Only digits before the exponent count, so "e5" and "." have none and are refused.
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
    // Out of range is let through to the finite check: 1e999 has become infinity and is refused
    // there, while 1e-999 has become 0 and is accepted.
    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)
        return std::nullopt;
    // An unfinished exponent such as "1e" passes the loop; fast_float stops before the 'e', and
    // this test refuses it.
    if (result.ptr != last)
        return std::nullopt;
    if (!std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> parse(QStringView text) { return parse(text, userDecimalPoint()); }

// Either separator will do, but not both in one text: "1,234.5" fails both tries.
bool isValue(QStringView text)
{
    return parse(text, QLatin1Char('.')).has_value() || parse(text, QLatin1Char(',')).has_value();
}

// Takes the user's separator only, so a text that isValue accepts can still throw here.
double toReal(const QString &text)
{
    if (const auto value = parse(text))
        return *value;
    throw AppError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

long long toInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    long long value = trimmed.toLongLong(&ok, 10);
    // Delphi's StrToInt also takes a leading plus sign and a $ hex prefix; decimal is enough here.
    if (!ok || trimmed.isEmpty())
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// Works on the decimal digits: 12.5 gives digits 125 and exponent 1, so two digits go before the
// separator.
QString formatGeneral(double value, QChar decimalPoint)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0)
        return QStringLiteral("0");

    // to_chars, unlike printf, ignores the C locale, which QCoreApplication sets from the
    // environment: a German LC_NUMERIC would put a comma into the digits.
    char buffer[64];
    // Precision 14 means 15 significant digits, so 0.1 + 0.2 comes out as 0.3; the longest result
    // has 22 characters and fits the buffer.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific, 14);
    *written.ptr = '\0';
    // buffer: [-]d.dddddddddddddde[+-]xx
    const char *p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    QString digits;
    while (*p && *p != 'e') {
        if (*p != '.')
            digits.append(QLatin1Char(*p));
        ++p;
    }
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString out;
    if (negative)
        out.append(QLatin1Char('-'));
    // Plain notation runs from 0.00001 to below 1E15; 1E-6 and 1E15 take the form with E.
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            out.append(QLatin1Char('0'));
            out.append(decimalPoint);
            // 0.00012 has exponent -4 and digits 12: three zeros after the separator, then 12.
            out.append(QString(-exponent - 1, QLatin1Char('0')));
            out.append(digits);
        } else {
            const int integerDigits = exponent + 1;
            if (digits.size() <= integerDigits) {
                out.append(digits);
                // 1500 has digits 15 and exponent 3, so the two dropped zeros are put back.
                out.append(QString(integerDigits - digits.size(), QLatin1Char('0')));
            } else {
                out.append(digits.left(integerDigits));
                out.append(decimalPoint);
                out.append(digits.mid(integerDigits));
            }
        }
    } else {
        out.append(digits.at(0));
        if (digits.size() > 1) {
            out.append(decimalPoint);
            out.append(digits.mid(1));
        }
        out.append(QLatin1Char('E'));
        out.append(QString::number(exponent));
    }
    return out;
}

QString formatGeneral(double value) { return formatGeneral(value, userDecimalPoint()); }

} // namespace NumberText
