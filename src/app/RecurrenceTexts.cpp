/*
 * Turns recurrence results and settings into display text in English or Russian, chosen by a flag
 * passed to each call. Numbers go through one formatter, so the verdict, the conventions line and
 * single values share the same digits and decimal mark. No state is kept between calls.
 */
#include "app/RecurrenceTexts.h"

#include "app/Localisation.h"

#include <cmath>

namespace RecurrenceTexts {

namespace {
QString decimal(double v, bool russian)
{
    // QString::number writes a point whatever the locale, so Russian needs the swap to a comma:
    // 0.25 becomes 0,25. Very small or large values come out with an exponent.
    QString text = QString::number(v, 'g', 6);
    return russian ? text.replace(QLatin1Char('.'), QLatin1Char(',')) : text;
}
} // namespace

QString statisticName(const QString &name, bool russian)
{
    if (name == QLatin1String("time-reversal asymmetry"))
        return Localisation::translated("time-reversal asymmetry", russian);
    return name;
}

QString value(double v, bool russian)
{
    if (std::isnan(v))
        return Localisation::translated("undefined", russian);
    return decimal(v, russian);
}

QString verdict(const surrogate::TestResult &r, bool russian)
{
    const std::size_t n = r.surrogates.size();
    const QString name = statisticName(r.statistic, russian);
    const QString alpha = decimal(r.alpha, russian);
    // The side with more surrogates is named, and a tie counts as "above". With 30 below and 9
    // above, the text says the data lies above 30 of 39.
    const bool high = r.below >= r.above;
    const std::size_t beyond = high ? r.below : r.above;
    const QString side = Localisation::translated(high ? "above" : "below", russian);
    const QString where = beyond == n
                              ? Localisation::translated("the data's %1 lies %2 all %3 surrogates", russian).arg(name, side).arg(n)
                              : Localisation::translated("the data's %1 lies %2 %3 of %4 surrogates", russian)
                                    .arg(name, side)
                                    .arg(beyond)
                                    .arg(n);
    // The p value is given only when the test does not reject.
    return r.rejected ? Localisation::translated("rejected at α = %1: %2", russian).arg(alpha, where)
                      : Localisation::translated("not rejected at α = %1: %2 (p = %3)", russian)
                            .arg(alpha, where, decimal(r.p, russian));
}

QString conventions(const rqa::Settings &s, double epsilon, bool russian)
{
    const QString eps = decimal(epsilon, russian);
    const QString rate = decimal(100 * s.rate, russian);
    // The rate is mentioned only when it fixed the threshold; s.rate is a fraction, so 0.03 prints
    // as 3 %.
    const QString threshold = s.threshold == rqa::ThresholdKind::Rate
                                  ? Localisation::translated("ε = %1 (RR fixed at %2 %)", russian).arg(eps, rate)
                                  : QStringLiteral("ε = %1").arg(eps);
    const char *norm = s.norm == rqa::Norm::Maximum ? "maximum norm" : "Euclidean norm";
    return Localisation::translated("m = %1, τ = %2, %3, %4, Theiler window %5, lmin = %6, vmin = %7, border lines %8", russian)
        .arg(s.dimension)
        .arg(s.tau)
        .arg(Localisation::translated(norm, russian, "conventions"), threshold)
        .arg(s.window())
        .arg(s.lmin)
        .arg(s.vmin)
        .arg(Localisation::translated(s.borderLines ? "counted" : "left out", russian, "border lines"));
}

} // namespace RecurrenceTexts
