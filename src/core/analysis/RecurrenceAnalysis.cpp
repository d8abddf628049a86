/*
 * Runs the requested computations on one series and turns their results into CSV text. analyse
 * calls measure, sweep, windows and surrogateTest in that order, gives each its own stage of the
 * progress, and collects what they return in one AnalysisResult. For the surrogate test,
 * testStatistic first builds the statistic on the data itself, which fixes its settings before a
 * surrogate is measured. csv must get the same request that produced the result, because it takes
 * the settings and the choice of the measures table from the request and the other tables from
 * what the result holds.
 */
#include "core/analysis/RecurrenceAnalysis.h"

#include "core/project/CurvesCsv.h"

#include <QStringList>
#include <algorithm>

namespace rqa {

// TimeReversal leaves the switch by break and shares the final return with values outside the
// enumerators, so the caller gets a statistic for any argument. There is no default label, which
// lets a compiler point out an enumerator added without a case.
std::unique_ptr<surrogate::Statistic> testStatistic(TestStatistic statistic, const double *x, std::size_t n,
                                                    const Settings &settings)
{
    using surrogate::RecurrenceStatistic;
    switch (statistic) {
    case TestStatistic::DET:
        return surrogate::recurrenceStatistic(RecurrenceStatistic::DET, x, n, settings);
    case TestStatistic::LAM:
        return surrogate::recurrenceStatistic(RecurrenceStatistic::LAM, x, n, settings);
    case TestStatistic::RR:
        return surrogate::recurrenceStatistic(RecurrenceStatistic::RR, x, n, settings);
    case TestStatistic::Lyapunov:
        return std::make_unique<InvariantStatistic>(InvariantStatistic::Lyapunov, x, n, settings.tau, settings.dimension);
    case TestStatistic::D2:
        return std::make_unique<InvariantStatistic>(InvariantStatistic::D2, x, n, settings.tau, settings.dimension);
    case TestStatistic::TimeReversal:
        break;
    }
    return std::make_unique<surrogate::TimeReversal>(settings.tau);
}

// settings_ comes from the initialiser list because the body already needs it to compute the
// curve. Just the curve of the chosen kind is computed, so range_ refers to the divergence curve
// for Lyapunov and to the correlation sums for D2.
InvariantStatistic::InvariantStatistic(Kind kind, const double *x, std::size_t n, std::size_t tau, std::size_t m)
    : kind_(kind), dimension_(m), settings_(delay::defaultInvariantSettings(x, n, tau, m))
{
    if (kind_ == Lyapunov)
        range_ = delay::suggestDivergenceRange(delay::divergenceCurve(x, n, settings_.divergence));
    else
        range_ = delay::suggestCorrelationRange(delay::correlationSums(x, n, settings_.correlation));
}

QString InvariantStatistic::name() const { return kind_ == Lyapunov ? QStringLiteral("λ") : QStringLiteral("D2"); }

double InvariantStatistic::value(const double *x, std::size_t n, const LoadControl &control) const
{
    // Carries over the cancel flag alone: an estimate can still be stopped, but its own progress
    // stays out of the caller's report.
    LoadControl quiet;
    quiet.cancel = control.cancel;
    if (kind_ == Lyapunov) {
        const delay::LyapunovEstimate estimate =
            delay::estimateLyapunov(delay::divergenceCurve(x, n, settings_.divergence, quiet), range_, 1.0);
        // A range that was not valid on the data makes the value Undefined for each series
        // measured, whatever the estimate gave.
        return range_.valid() ? estimate.perSample : Undefined;
    }
    // The slope at the embedding's own dimension: a plateau over m may exist for the data and
    // not for a surrogate, but every series has this slope.
    const delay::DimensionEstimate estimate =
        delay::estimateDimension(delay::correlationSums(x, n, settings_.correlation, quiet), range_);
    const std::size_t m = std::clamp<std::size_t>(dimension_, 1, estimate.dimensions.size());
    return range_.valid() && !estimate.dimensions.empty() ? estimate.dimensions[m - 1].slope : Undefined;
}

AnalysisResult analyse(const double *x, std::size_t n, const AnalysisRequest &request, const LoadControl &control)
{
    AnalysisResult result;
    result.samples = n;
    // Must count exactly the blocks that run below, since each takes the next stage number. With
    // the measures and the test alone there are 2 stages: the measures get stage 0 and the test
    // stage 1. A new block needs its own term here.
    const int stages = int(request.measures) + int(request.sweepCount > 0) + int(request.windowLength > 0) + int(request.test);
    int stage = 0;
    if (request.measures)
        result.measures = measure(x, n, request.settings, control.stage(stage++, stages));
    if (request.sweepCount > 0) {
        // The diameter follows the norm of the settings. With a diameter of 8 the largest
        // threshold is 2, and 48 thresholds then lie 2/48 apart.
        const double largest = request.sweepLargest > 0 ? request.sweepLargest : 0.25 * diameter(x, n, request.settings);
        result.sweep = sweep(x, n, request.settings, sweepThresholds(largest, request.sweepCount), control.stage(stage++, stages));
    }
    if (request.windowLength > 0) {
        // A length of 200 gives a step of 100, so neighbouring windows share half their points.
        // The lower bound of 1 keeps the halving of a length of 1 from giving a step of 0.
        const std::size_t step = request.windowStep > 0 ? request.windowStep : std::max<std::size_t>(1, request.windowLength / 2);
        result.windows = windows(x, n, request.settings, request.windowLength, step, control.stage(stage++, stages));
    }
    if (request.test) {
        const auto statistic = testStatistic(request.statistic, x, n, request.settings);
        result.test = surrogate::surrogateTest(x, n, *statistic, request.testSettings, control.stage(stage++, stages));
    }
    return result;
}

namespace {

// Quotes a text only when it holds a separator, a quote or a line break. Quotes inside are doubled
// before the outer ones are added, so a,b"c becomes "a,b""c".
QByteArray field(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r'))
        bytes = '"' + bytes.replace('"', "\"\"") + '"';
    return bytes;
}

QByteArray number(double value) { return CurvesCsv::number(value); }
QByteArray count(std::uint64_t value) { return QByteArray::number(qulonglong(value)); }

// Joins the fields as they are, without quoting, so free text has to pass through field first. An
// empty field still gets its comma, which keeps the columns aligned.
void row(QByteArray &out, std::initializer_list<QByteArray> fields)
{
    bool first = true;
    for (const QByteArray &f : fields) {
        if (!first)
            out += ',';
        out += f;
        first = false;
    }
    out += "\r\n";
}

// Starts with a comma, so the result is appended straight to the row's leading cells. The order of
// the values must stay that of MeasureHeader.
QByteArray measureFields(const Measures &m)
{
    QByteArray out;
    for (const QByteArray &f : {number(m.epsilon), number(m.RR), number(m.DET), number(m.L), count(m.Lmax),
                                number(m.DIV), number(m.ENTR), number(m.LAM), number(m.TT), count(m.Vmax)}) {
        out += ',';
        out += f;
    }
    return out;
}

const QByteArray MeasureHeader = "epsilon,RR,DET,L,Lmax,DIV,ENTR,LAM,TT,Vmax";

} // namespace

QByteArray csv(const QString &series, const AnalysisRequest &request, const AnalysisResult &result, const QString &verdict)
{
    const Settings &s = request.settings;
    QByteArray out;
    row(out, {"setting", "value"});
    row(out, {"series", field(series)});
    row(out, {"samples", count(result.samples)});
    row(out, {"points", count(pointCount(result.samples, s))});
    row(out, {"dimension", count(s.dimension)});
    row(out, {"tau", count(s.tau)});
    row(out, {"norm", s.norm == Norm::Maximum ? "maximum" : "euclidean"});
    row(out, {"threshold", s.threshold == ThresholdKind::Rate ? "rate" : "epsilon"});
    // The rate is left empty under a fixed epsilon, where measure does not use it.
    row(out, {"rate", s.threshold == ThresholdKind::Rate ? number(s.rate) : QByteArray()});
    row(out, {"theiler", count(s.window())});
    row(out, {"lmin", count(s.lmin)});
    row(out, {"vmin", count(s.vmin)});
    row(out, {"border lines", s.borderLines ? "counted" : "left out"});
    if (request.measures) {
        out += "\r\n";
        // The header's own commas act as separators here, so this single field yields eleven
        // columns.
        row(out, {"measures," + MeasureHeader});
        out += "all" + measureFields(result.measures) + "\r\n";
    }
    if (!result.sweep.epsilon.empty()) {
        out += "\r\n";
        row(out, {"sweep", "epsilon", "RR", "DET", "LAM"});
        for (std::size_t k = 0; k < result.sweep.epsilon.size(); ++k)
            row(out, {count(k + 1), number(result.sweep.epsilon[k]), number(result.sweep.RR[k]), number(result.sweep.DET[k]),
                      number(result.sweep.LAM[k])});
    }
    // Goes by the result and not the request: windows returns nothing when the length is below 2
    // or exceeds the number of embedded points.
    if (!result.windows.empty()) {
        out += "\r\n";
        row(out, {"window,first sample,last sample,middle," + MeasureHeader});
        for (std::size_t w = 0; w < result.windows.size(); ++w) {
            const Window &window = result.windows[w];
            // Put together by hand because measureFields brings its own commas. The last sample is
            // inclusive: first 100 with 50 samples gives 149.
            out += count(w + 1) + ',' + count(window.first) + ',' + count(window.first + window.samples - 1) + ',' +
                   number(window.middle) + measureFields(window.measures) + "\r\n";
        }
    }
    if (result.test) {
        const surrogate::TestResult &t = *result.test;
        out += "\r\n";
        row(out, {"surrogate", field(t.statistic), "spectrum error"});
        // The data have no spectrum error; the empty third field keeps the row as wide as its
        // header.
        row(out, {"data", number(t.data), QByteArray()});
        // surrogates and spectrumErrors are read in parallel, so they must have the same order and
        // spectrumErrors at least as many entries.
        for (std::size_t i = 0; i < t.surrogates.size(); ++i)
            row(out, {count(i + 1), number(t.surrogates[i]), number(t.spectrumErrors[i])});
        out += "\r\n";
        row(out, {"test", "value"});
        row(out, {"statistic", field(t.statistic)});
        row(out, {"surrogates", count(t.surrogates.size())});
        row(out, {"seed", count(t.seed)});
        row(out, {"below", count(t.below)});
        row(out, {"above", count(t.above)});
        row(out, {"p", number(t.p)});
        row(out, {"alpha", number(t.alpha)});
        row(out, {"rejected", t.rejected ? "yes" : "no"});
        row(out, {"largest spectrum error", number(t.largestSpectrumError)});
        row(out, {"verdict", field(verdict)});
    }
    return out;
}

} // namespace rqa
