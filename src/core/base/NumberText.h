#pragma once
// The one conversion between cell texts and reals, under the user's locale.

#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>
#include <string_view>

namespace NumberText {

// Blanks around the number, an optional sign, digits with at most one decimal separator
// (the given one) and an optional exponent. No thousands separators, inf, nan or hex.
std::optional<double> parse(QStringView text, QChar decimalPoint);

// With the user's decimal separator (QLocale()).
std::optional<double> parse(QStringView text);

// A number as a spreadsheet file writes it, in UTF-8 with '.' as the separator; the plain
// decimals straight from the bytes, anything else through parse().
std::optional<double> parseWritten(std::string_view text);

// A data base line counts as a value when it converts with '.' or with ',' as separator,
// so files written under either kind of locale read right.
bool isValue(QStringView text);
// The same for a line in UTF-8, without making a QString for the usual plain decimal.
bool isValueUtf8(std::string_view line);

// The user's conversion: throws AppError "'%s' is not a valid floating point value".
double toReal(const QString &text);

// Integer of a file line: throws AppError "'%s' is not a valid integer value".
long long toInteger(const QString &text);

// A cell or line as a message quotes it: a text of megabytes is cut to its beginning and an
// ellipsis, so the message box stays readable.
QString quotedInMessage(const QString &text);

// General format: up to 15 significant digits, trailing zeros dropped, fixed notation from
// 0.00001 up to 15 integer digits, otherwise "1E20" / "1.5E-7"; the given decimal separator.
QString formatGeneral(double value, QChar decimalPoint);
QString formatGeneral(double value);
// The same into out, which holds kGeneralChars characters; returns how many it wrote. For
// readers that format millions of cells without a QString each.
inline constexpr int kGeneralChars = 24;
int writeGeneral(double value, QChar decimalPoint, char16_t *out);
// The same from a decimal text that reads as the value, as a file wrote it: its digits spare
// the conversion from binary.
QString formatGeneral(double value, QChar decimalPoint, std::string_view written);
// The same as UTF-8 into out, which holds at least 48 bytes; the separator given in UTF-8 (at
// most 4 bytes). Returns the bytes written.
std::size_t formatGeneralUtf8(double value, std::string_view decimalPoint, std::string_view written, char *out);

} // namespace NumberText
