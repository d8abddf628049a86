#include "app/RecurrenceTexts.h"

#include <cmath>

namespace RecurrenceTexts {

namespace {
QString decimal(double v, bool russian)
{
    QString text = QString::number(v, 'g', 6);
    return russian ? text.replace(QLatin1Char('.'), QLatin1Char(',')) : text;
}
} // namespace

QString statisticName(const QString &name, bool russian)
{
    if (name == QLatin1String("time-reversal asymmetry"))
        return russian ? QStringLiteral("асимметрия обращения времени") : name;
    return name;
}

QString value(double v, bool russian)
{
    if (std::isnan(v))
        return russian ? QStringLiteral("не определено") : QStringLiteral("undefined");
    return decimal(v, russian);
}

QString verdict(const surrogate::TestResult &r, bool russian)
{
    const std::size_t n = r.surrogates.size();
    const QString name = statisticName(r.statistic, russian);
    const QString alpha = decimal(r.alpha, russian);
    const bool high = r.below >= r.above;
    const std::size_t beyond = high ? r.below : r.above;
    QString where;
    if (russian) {
        const QString side = high ? QStringLiteral("выше") : QStringLiteral("ниже");
        where = beyond == n ? QStringLiteral("%1 данных %2 всех %3 суррогатов").arg(name, side).arg(n)
                            : QStringLiteral("%1 данных %2 %3 из %4 суррогатов").arg(name, side).arg(beyond).arg(n);
        return r.rejected ? QStringLiteral("отвергнута при α = %1: %2").arg(alpha, where)
                          : QStringLiteral("не отвергнута при α = %1: %2 (p = %3)").arg(alpha, where, decimal(r.p, true));
    }
    const QString side = high ? QStringLiteral("above") : QStringLiteral("below");
    where = beyond == n ? QStringLiteral("the data's %1 lies %2 all %3 surrogates").arg(name, side).arg(n)
                        : QStringLiteral("the data's %1 lies %2 %3 of %4 surrogates").arg(name, side).arg(beyond).arg(n);
    return r.rejected ? QStringLiteral("rejected at α = %1: %2").arg(alpha, where)
                      : QStringLiteral("not rejected at α = %1: %2 (p = %3)").arg(alpha, where, decimal(r.p, false));
}

QString conventions(const rqa::Settings &s, double epsilon, bool russian)
{
    const QString eps = decimal(epsilon, russian);
    const QString rate = decimal(100 * s.rate, russian);
    if (russian) {
        const QString threshold = s.threshold == rqa::ThresholdKind::Rate
                                      ? QStringLiteral("ε = %1 (RR задана: %2 %)").arg(eps, rate)
                                      : QStringLiteral("ε = %1").arg(eps);
        return QStringLiteral("m = %1, τ = %2, %3, %4, окно Тейлера %5, lmin = %6, vmin = %7, линии у края %8")
            .arg(s.dimension)
            .arg(s.tau)
            .arg(s.norm == rqa::Norm::Maximum ? QStringLiteral("максимум-норма") : QStringLiteral("евклидова норма"),
                 threshold)
            .arg(s.window())
            .arg(s.lmin)
            .arg(s.vmin)
            .arg(s.borderLines ? QStringLiteral("учтены") : QStringLiteral("отброшены"));
    }
    const QString threshold = s.threshold == rqa::ThresholdKind::Rate
                                  ? QStringLiteral("ε = %1 (RR fixed at %2 %)").arg(eps, rate)
                                  : QStringLiteral("ε = %1").arg(eps);
    return QStringLiteral("m = %1, τ = %2, %3, %4, Theiler window %5, lmin = %6, vmin = %7, border lines %8")
        .arg(s.dimension)
        .arg(s.tau)
        .arg(s.norm == rqa::Norm::Maximum ? QStringLiteral("maximum norm") : QStringLiteral("Euclidean norm"), threshold)
        .arg(s.window())
        .arg(s.lmin)
        .arg(s.vmin)
        .arg(s.borderLines ? QStringLiteral("counted") : QStringLiteral("left out"));
}

} // namespace RecurrenceTexts
