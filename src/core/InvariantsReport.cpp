/*
 * Flattens an already computed report into one five-column CSV text and saves it.
 * writeInvariantsCsv builds the whole text in memory, going from settings to curves to results,
 * and touches the disk only at the end, so a failure while formatting leaves the target untouched.
 * Nothing is fitted here: only the mid radii and local slopes are derived, from the correlation
 * sums, while their rows are written.
 */
#include "core/InvariantsReport.h"

#include "core/base/AppError.h"

#include <QSaveFile>
#include <QTextStream>
#include <cmath>

namespace {

// NaN becomes an empty field, so a missing value stays distinct from zero. Seventeen significant
// digits are enough to read the same double back: 0.1 is written as 0.10000000000000001.
QString number(double value)
{
    if (std::isnan(value))
        return QString();
    return QString::number(value, 'g', 17);
}

// Inner quotes are doubled and the whole is wrapped, so a"b becomes "a""b" and a comma in the text
// does not split the field.
QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QString verdictName(delay::LyapunovEstimate::Verdict verdict)
{
    using Verdict = delay::LyapunovEstimate::Verdict;
    switch (verdict) {
    case Verdict::Estimate: return QStringLiteral("estimate");
    case Verdict::Unreliable: return QStringLiteral("unreliable");
    case Verdict::NoLinearRegion: return QStringLiteral("no linear region");
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // when a new one is not handled.
    return {};
}

QString verdictName(delay::DimensionEstimate::Verdict verdict)
{
    return verdict == delay::DimensionEstimate::Verdict::Estimate ? QStringLiteral("estimate")
                                                                  : QStringLiteral("no scaling region");
}

void writeInvariantsCsv(const InvariantsReport &report, const QString &path)
{
    QString text;
    QTextStream out(&text);
    out << "record,m,x,y,n\n";
    // Fields go out exactly as given, so free text that may hold commas or quotes must pass
    // through quoted() first, as the column name does.
    const auto row = [&out](const char *record, const QString &m, const QString &x, const QString &y, const QString &n) {
        out << record << ',' << m << ',' << x << ',' << y << ',' << n << '\n';
    };
    const auto setting = [&](const char *name, const QString &value) {
        row("setting", QString(), QString::fromLatin1(name), value, QString());
    };
    const delay::DivergenceSettings &divergence = report.settings.divergence;
    const delay::CorrelationSettings &correlation = report.settings.correlation;
    setting("column", quoted(report.column));
    setting("delay", QString::number(divergence.tau));
    setting("dimension", QString::number(divergence.dimension));
    setting("theiler window", QString::number(divergence.window));
    setting("steps", QString::number(divergence.steps));
    setting("method", divergence.method == delay::DivergenceMethod::Kantz ? QStringLiteral("kantz")
                                                                           : QStringLiteral("rosenstein"));
    // The radius row exists for Kantz only, so a reader should find settings by name, not by
    // position.
    if (divergence.method == delay::DivergenceMethod::Kantz)
        setting("radius", number(divergence.radius));
    setting("norm", divergence.norm == delay::Norm::Euclidean ? QStringLiteral("euclidean") : QStringLiteral("maximum"));
    setting("largest dimension", QString::number(correlation.largestDimension));
    setting("sampling interval", number(report.settings.samplingInterval));

    const delay::DivergenceCurve &curve = report.curves.divergence;
    // S and terms are read with the same k, so terms must be at least as long as S. A NaN in S
    // still gets its row, with y empty and the count kept.
    for (std::size_t k = 0; k < curve.S.size(); ++k)
        row("S", QString(), QString::number(k), number(curve.S[k]), QString::number(curve.terms[k]));
    const delay::CorrelationSums &sums = report.curves.sums;
    // m counts dimensions from 1 while C and pairs are indexed from 0: the rows for m = 1 come
    // from C[0].
    for (std::size_t m = 1; m <= sums.dimensions(); ++m)
        for (std::size_t k = 0; k < sums.radii.size(); ++k)
            row("C", QString::number(m), number(sums.radii[k]), number(sums.C[m - 1][k]),
                QString::number(sums.pairs[m - 1][k]));
    const std::vector<double> mid = delay::midRadii(sums);
    for (std::size_t m = 1; m <= sums.dimensions(); ++m) {
        const std::vector<double> slopes = delay::localSlopes(sums, m);
        for (std::size_t k = 0; k < mid.size(); ++k)
            row("slope", QString::number(m), number(mid[k]), number(slopes[k]), QString());
    }

    const auto result = [&](const char *name, const QString &value, const QString &m = QString()) {
        row("result", m, QString::fromLatin1(name), value, QString());
    };
    const delay::LyapunovEstimate &lyapunov = report.lyapunov;
    result("lyapunov verdict", verdictName(lyapunov.verdict));
    if (lyapunov.range.valid()) {
        result("lyapunov fit first k", QString::number(lyapunov.range.first));
        result("lyapunov fit last k", QString::number(lyapunov.range.last));
    }
    // An unreliable estimate still has its numbers written; only a missing linear region leaves
    // them out. A reader must therefore check the verdict row before using lambda.
    if (lyapunov.verdict != delay::LyapunovEstimate::Verdict::NoLinearRegion) {
        result("lambda per sample", number(lyapunov.perSample));
        result("lambda error per sample", number(lyapunov.errorPerSample));
        result("lambda per time unit", number(lyapunov.perTime));
        result("lambda error per time unit", number(lyapunov.errorPerTime));
    }
    const delay::DimensionEstimate &dimension = report.dimension;
    result("dimension verdict", verdictName(dimension.verdict));
    // The range holds indices into the radii, so its end is checked before indexing: with 20
    // radii, last may be at most 19.
    if (dimension.range.valid() && dimension.range.last < sums.radii.size()) {
        result("dimension fit smallest radius", number(sums.radii[dimension.range.first]));
        result("dimension fit largest radius", number(sums.radii[dimension.range.last]));
    }
    // Slopes are written whatever the verdict, whereas D2 and its plateau follow only for an
    // estimate.
    for (std::size_t m = 1; m <= dimension.dimensions.size(); ++m) {
        result("slope", number(dimension.dimensions[m - 1].slope), QString::number(m));
        result("slope error", number(dimension.dimensions[m - 1].slopeError), QString::number(m));
    }
    if (dimension.verdict == delay::DimensionEstimate::Verdict::Estimate) {
        result("D2", number(dimension.D2));
        result("D2 spread", number(dimension.spread));
        result("plateau from m", QString::number(dimension.plateauFrom));
    }
    out.flush();

    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write keeps the earlier file. Unbuffered mode lets write() itself report errors, and
    // comparing its count with the size also catches a short write.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
}
