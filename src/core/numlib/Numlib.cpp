#include "core/numlib/Numlib.h"

#include <Eigen/Core>
#include <algorithm>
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
    MaxaRunning running;
    running.add(values.data(), std::min(n, values.size()));
    return running.result();
}

void MaxaRunning::add(const double *values, std::size_t n)
{
    if (n == 0)
        return;
    // A vectorised pass for the largest magnitude, then the first element that has it. Only a
    // strictly larger magnitude replaces an earlier run's element; NaNs are passed over.
    const Eigen::Map<const Eigen::ArrayXd> all(values, static_cast<Eigen::Index>(n));
    const double largest = all.abs().maxCoeff<Eigen::PropagateNumbers>();
    if (!(largest > largest_))
        return;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::fabs(values[i]) == largest) {
            largest_ = largest;
            value_ = values[i];
            return;
        }
    }
}
