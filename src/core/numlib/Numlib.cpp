#include "core/numlib/Numlib.h"

#include <Eigen/Core>
#include <QLocale>
#include <cmath>

QString ProbelDel(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text) {
        if (isBlankChar(ch))
            continue;
        result.append(ch);
    }
    return result;
}

QString TchkVZpt(const QString &text)
{
    const QString separator = QLocale().decimalPoint();
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text) {
        if (ch == QLatin1Char('.') || ch == QLatin1Char(','))
            result.append(separator);
        else
            result.append(ch);
    }
    return result;
}

double Maxa(const TArray &values, std::size_t n)
{
    if (n > values.size())
        n = values.size();
    if (n == 0)
        return 0.0;
    // A vectorised pass for the largest magnitude, then the first element that has it.
    const Eigen::Map<const Eigen::ArrayXd> all(values.data(), static_cast<Eigen::Index>(n));
    const double largest = all.abs().maxCoeff<Eigen::PropagateNumbers>();
    if (!(largest > 0.0))
        return 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::fabs(values[i]) == largest)
            return values[i];
    }
    return 0.0;
}
