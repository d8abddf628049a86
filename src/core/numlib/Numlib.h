#pragma once
// The four helpers that clean cell texts and normalise series.

#include <QString>
#include <cmath>
#include <cstddef>
#include <vector>

using TArray = std::vector<double>;
using TMatr = std::vector<TArray>;

// A blank: spaces, tabs, no-break and every other Unicode space, the zero-width space and
// the byte-order mark.
inline bool isBlankChar(QChar ch) { return ch.isSpace() || ch == QChar(0x200B) || ch == QChar(0xFEFF); }

// The text without any blank: spaces, tabs, no-break and every other Unicode space.
QString ProbelDel(const QString &text);

// Every point or comma becomes the decimal separator of the user's locale, which the
// number conversion accepts.
QString TchkVZpt(const QString &text);

// The element of largest magnitude among the first n, sign kept; 0 for an empty range.
double Maxa(const TArray &values, std::size_t n);

// Maxa of a series handed over in runs, for series that are never stored whole: the same
// element as Maxa of the runs laid end to end.
class MaxaRunning
{
public:
    void add(const double *values, std::size_t n);
    double result() const { return largest_ > 0.0 ? value_ : 0.0; }

private:
    double largest_ = 0.0; // the largest magnitude so far
    double value_ = 0.0;   // the first element that has it
};

// A value divided by the magnitude of m; 0 when m is 0, so a series of zeros draws as zeros.
// Inline: curves call it for millions of points.
inline double normalised(double value, double m)
{
    if (m == 0.0)
        return 0.0;
    return value / std::fabs(m);
}

// Element i divided by the magnitude of m, as normalised() does.
inline double Normir(const TArray &values, std::size_t i, double m)
{
    if (i >= values.size())
        return 0.0;
    return normalised(values[i], m);
}
