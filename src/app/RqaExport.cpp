/*
 * Defines the options of the command line's recurrence export, reads them into a choice and
 * carries the export out. Reading checks each value and the combinations, and yields the first
 * error as text or an empty string. Running then opens the table, builds a delay portrait to get
 * the series and the delay, analyses the series and writes the CSV. Messages raised by the
 * document on the way are caught in a sink, since an error among them must also turn the exit
 * status to failure.
 */
#include "app/RqaExport.h"
#include "app/EmptyCellsOption.h"

#include "app/CommandLineExport.h"

#include "app/CommandLine.h"
#include "app/CommandLineExport.h"
#include "app/DelayPortraitTab.h"
#include "app/RecurrenceTexts.h"
#include "core/DelayPortrait.h"
#include "core/OpenRule.h"
#include "core/base/AppError.h"
#include "core/base/RegularFile.h"
#include "core/project/AtomicFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <cstdio>

namespace RqaExport {

namespace {
// Without a value name the option is a plain flag; with one it expects an argument.
QCommandLineOption option(const char *name, const char *description, const char *value = nullptr)
{
    return value ? QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description), QString::fromLatin1(value))
                 : QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description));
}
} // namespace

// The defaults named in these descriptions are only text and are not given to the parser. The
// values in force come from read() and from the initial values of Choice and the analysis request,
// so a changed default has to be changed in both places.
Options::Options()
    : exportRqa(option("export-rqa",
                       "Read a column of FILE and write its recurrence measures, threshold sweep, sliding windows "
                       "and surrogate test to <file> as CSV.",
                       "file"))
    , column(option("column", "RQA and spectrum: the column, counted from 1 (default 1); the spectrum also takes "
                              "its name.", "n"))
    , smoothing(option("smoothing", "RQA: none (default), lsm:DEGREE or spline, as on the delay tab.", "kind"))
    , tau(option("tau", "RQA: the delay in samples (default: the first minimum of the mutual information).", "n"))
    , dimension(option("dimension", "RQA: the embedding dimension m (default 3).", "m"))
    , epsilon(option("epsilon", "RQA: the threshold in the column's units.", "e"))
    , rate(option("rate", "RQA: the threshold as a fixed recurrence rate in percent (default 5).", "percent"))
    , norm(option("norm", "RQA: max (default) or euclidean.", "norm"))
    , theiler(option("theiler", "RQA: the Theiler window w; diagonals |i-j| < w are left out (default 1).", "w"))
    , lmin(option("lmin", "RQA: the shortest diagonal line (default 2).", "l"))
    , vmin(option("vmin", "RQA: the shortest vertical line (default 2).", "v"))
    , noBorderLines(option("no-border-lines", "RQA: leave out lines cut by the plot's border."))
    , sweep(option("sweep", "RQA: thresholds of the sweep, 0 to 64 (default 48).", "count"))
    , sweepLargest(option("sweep-largest", "RQA: the sweep's largest threshold (default: a quarter of the diameter).", "e"))
    , window(option("window", "RQA: sliding windows of this many embedded points (default: none).", "points"))
    , step(option("step", "RQA: the windows' step (default: half the window).", "points"))
    , surrogates(option("surrogates", "RQA: IAAFT surrogates for the test (default 0: no test; 39 for alpha 0.05).", "n"))
    , statistic(option("statistic", "RQA: the test's statistic: det (default), lam, rr, reversal, lyapunov or d2.", "name"))
    , seed(option("seed", "RQA: the surrogates' seed (default 1).", "n"))
    , iterations(option("iterations", "RQA: the IAAFT iterations at most (default 100).", "n"))
    , alpha(option("alpha", "RQA: the test's two-sided level (default 0.05).", "a"))
{
}

QList<QCommandLineOption> Options::all() const
{
    // exportRqa has to stay first, because anySetting() skips the first entry. An option missing
    // from this list would also go unnoticed there.
    return {exportRqa, column, smoothing, tau, dimension, epsilon, rate, norm, theiler, lmin, vmin, noBorderLines,
            sweep, sweepLargest, window, step, surrogates, statistic, seed, iterations, alpha};
}

bool Options::anySetting(const QCommandLineParser &parser) const
{
    const QList<QCommandLineOption> options = all();
    // Starts at 1 to pass over --export-rqa itself, so that a setting given without the export can
    // be told apart.
    for (qsizetype i = 1; i < options.size(); ++i)
        if (parser.isSet(options[i]))
            return true;
    return false;
}

namespace {

// A whole number of at least `least`, or an error.
bool whole(const QCommandLineParser &parser, const QCommandLineOption &option, std::size_t least, std::size_t &into,
           QString &error)
{
    // An option that is not given counts as success and leaves the target untouched, which is how
    // the caller's default survives.
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const QString text = parser.value(option);
    // The conversion fails for empty text, a fraction such as 2.5 and a negative number, so those
    // end in the same message as a value below the least.
    const qulonglong v = text.toULongLong(&ok);
    if (!ok || v < least) {
        error = QStringLiteral("Wrong value '%1' of --%2: a whole number from %3.").arg(text, option.names().constFirst()).arg(least);
        return false;
    }
    into = static_cast<std::size_t>(v);
    return true;
}

bool real(const QCommandLineParser &parser, const QCommandLineOption &option, double low, double high, double &into,
          QString &error)
{
    // Same contract as whole(): an absent option keeps the default and succeeds.
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const QString text = parser.value(option);
    const double v = text.toDouble(&ok);
    // Both bounds are allowed. The condition is written as a negated range because NaN fails every
    // comparison: "nan" converts without error, yet is refused here, while v < low || v > high
    // would let it through.
    if (!ok || !(v >= low && v <= high)) {
        error = QStringLiteral("Wrong value '%1' of --%2: a number from %3 to %4.")
                    .arg(text, option.names().constFirst())
                    .arg(low)
                    .arg(high);
        return false;
    }
    into = v;
    return true;
}

} // namespace

// On an error the choice may already be partly filled, so it is to be used only when the returned
// text is empty.
QString read(const QCommandLineParser &parser, const Options &o, Choice &choice)
{
    QString error;
    rqa::AnalysisRequest &r = choice.request;
    rqa::Settings &s = r.settings;
    // These defaults have to be set before the options are read, as an absent option leaves its
    // target as it is.
    s.threshold = rqa::ThresholdKind::Rate;
    s.rate = 0.05;
    s.dimension = 3;
    std::size_t column = 1, surrogates = 0, seed = 1;
    double percent = 5.0;
    // The chain stops at the first value that fails, so error holds the message for that one
    // option. The third argument is the least value accepted: --theiler, --sweep, --surrogates and
    // --seed may be 0, while a window needs at least 2 points.
    if (!whole(parser, o.column, 1, column, error) || !whole(parser, o.tau, 1, choice.tau, error) ||
        !whole(parser, o.dimension, 1, s.dimension, error) || !whole(parser, o.theiler, 0, s.theiler, error) ||
        !whole(parser, o.lmin, 1, s.lmin, error) || !whole(parser, o.vmin, 1, s.vmin, error) ||
        !whole(parser, o.sweep, 0, r.sweepCount, error) || !whole(parser, o.window, 2, r.windowLength, error) ||
        !whole(parser, o.step, 1, r.windowStep, error) || !whole(parser, o.surrogates, 0, surrogates, error) ||
        !whole(parser, o.seed, 0, seed, error) || !whole(parser, o.iterations, 1, r.testSettings.surrogates.iterations, error) ||
        !real(parser, o.rate, 0.0, 100.0, percent, error) || !real(parser, o.epsilon, 0.0, HUGE_VAL, s.epsilon, error) ||
        !real(parser, o.sweepLargest, 0.0, HUGE_VAL, r.sweepLargest, error) ||
        !real(parser, o.alpha, 0.0, 1.0, r.testSettings.alpha, error))
        return error;
    // Each of the two sets the threshold in its own way, so giving both would leave it open which
    // one counts.
    if (parser.isSet(o.epsilon) && parser.isSet(o.rate))
        return QStringLiteral("--epsilon and --rate are given one at a time.");
    // whole() checks only a lower bound, so the upper limit of the sweep is checked separately.
    if (r.sweepCount > rqa::MaxSweepThresholds)
        return QStringLiteral("Wrong value '%1' of --sweep: at most %2 thresholds.").arg(r.sweepCount).arg(rqa::MaxSweepThresholds);
    if (parser.isSet(o.step) && !parser.isSet(o.window))
        return QStringLiteral("--step goes with --window.");
    // The option counts from 1 and the table from 0: --column 3 becomes index 2.
    choice.column = static_cast<std::int64_t>(column) - 1;
    // Giving --epsilon is what selects a fixed distance; otherwise the rate applies, and the
    // default of 5 percent is stored as 0.05.
    s.threshold = parser.isSet(o.epsilon) ? rqa::ThresholdKind::Distance : rqa::ThresholdKind::Rate;
    s.rate = percent / 100.0;
    s.borderLines = !parser.isSet(o.noBorderLines);
    if (parser.isSet(o.norm)) {
        const QString norm = parser.value(o.norm);
        if (norm == QLatin1String("max"))
            s.norm = rqa::Norm::Maximum;
        else if (norm == QLatin1String("euclidean"))
            s.norm = rqa::Norm::Euclidean;
        else
            return QStringLiteral("Unknown norm '%1': max or euclidean.").arg(norm);
    }
    if (parser.isSet(o.smoothing)) {
        const QString kind = parser.value(o.smoothing);
        if (kind == QLatin1String("none")) {
            choice.smoothing = Smoothing::None;
        } else if (kind == QLatin1String("spline")) {
            choice.smoothing = Smoothing::Spline;
        } else if (kind.startsWith(QLatin1String("lsm:"))) {
            bool ok = false;
            // Takes what follows "lsm:", so "lsm:7" gives degree 7. A bare "lsm:" leaves empty
            // text, which does not convert and is refused like a degree outside 1 to 10.
            choice.degree = kind.mid(4).toInt(&ok);
            if (!ok || choice.degree < 1 || choice.degree > 10)
                return QStringLiteral("Wrong smoothing '%1': the degree is 1 to 10.").arg(kind);
            choice.smoothing = Smoothing::LeastSquares;
        } else {
            return QStringLiteral("Unknown smoothing '%1': none, lsm:DEGREE or spline.").arg(kind);
        }
    }
    if (parser.isSet(o.statistic)) {
        // Names are compared exactly, so "DET" in capitals is unknown.
        const QString name = parser.value(o.statistic);
        if (name == QLatin1String("det"))
            r.statistic = rqa::TestStatistic::DET;
        else if (name == QLatin1String("lam"))
            r.statistic = rqa::TestStatistic::LAM;
        else if (name == QLatin1String("rr"))
            r.statistic = rqa::TestStatistic::RR;
        else if (name == QLatin1String("reversal"))
            r.statistic = rqa::TestStatistic::TimeReversal;
        else if (name == QLatin1String("lyapunov"))
            r.statistic = rqa::TestStatistic::Lyapunov;
        else if (name == QLatin1String("d2"))
            r.statistic = rqa::TestStatistic::D2;
        else
            return QStringLiteral("Unknown statistic '%1': det, lam, rr, reversal, lyapunov or d2.").arg(name);
    }
    // There is no separate switch for the test: a count of 0 turns it off, and any other count
    // turns it on.
    r.test = surrogates > 0;
    r.testSettings.surrogates.count = surrogates;
    r.testSettings.surrogates.seed = seed;
    return {};
}

namespace {

void fail(const QString &text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

QString smoothingWords(const Choice &choice)
{
    // None leaves the switch and shares the final return, which also serves a value that has no
    // case of its own.
    switch (choice.smoothing) {
    case Smoothing::LeastSquares:
        return QStringLiteral("least squares of degree %1").arg(choice.degree);
    case Smoothing::Spline:
        return QStringLiteral("spline");
    case Smoothing::None:
        break;
    }
    return QStringLiteral("none");
}

} // namespace

int run(const CommandLine::Request &request)
{
    const Choice &choice = request.rqa;
    // The document's messages ("There is no number in column!") go to standard error.
    bool failed = false;
    // The sink prints every message, but only one of kind Error sets the flag, and later messages
    // cannot clear it.
    Messages::setSink([&failed](Messages::Kind kind, const QString &text) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        failed = failed || kind == Messages::Kind::Error;
    });
    // Restores the sink on every way out, early returns and exceptions included. The guard is
    // declared after failed and so is destroyed before it, which keeps the sink from holding a
    // reference to a dead variable.
    const auto resetSink = qScopeGuard([] { Messages::resetSink(); });
    try {
        Document document;
        // Set before the document is opened, so the stored choice is already in place when the
        // table is read.
        document.setEmptyCells(EmptyCellsOption::stored());
        const QString path = QFileInfo(request.file).absoluteFilePath();
        const QString failure = CommandLineExport::openDocument(document, path);
        if (!failure.isEmpty()) {
            fail(failure);
            return CommandLine::Failure;
        }
        // The upper limit of the column is known only once the table is open, so read() could not
        // check it. The message adds 1 to return to the user's counting.
        if (choice.column >= document.cells().colCount()) {
            fail(QStringLiteral("\"%1\" has no column %2.").arg(QDir::toNativeSeparators(path)).arg(choice.column + 1));
            return CommandLine::Failure;
        }
        DelayPortraitChoice portraitChoice;
        portraitChoice.column = choice.column;
        portraitChoice.smoothing = choice.smoothing;
        portraitChoice.degree = choice.degree;
        // A delay of 0 asks the portrait to find one itself; the delay it settled on is read back
        // below.
        portraitChoice.tau = choice.tau;
        DelayPortrait portrait;
        const DelayPortrait::Outcome outcome = portrait.construct(document, portraitChoice);
        // Nothing is printed here, since the document's own message has already gone through the
        // sink. The flag also stops the run when an error was reported but the outcome looks
        // usable.
        if (outcome == DelayPortrait::Outcome::NoNumber || failed)
            return CommandLine::Failure;
        if (outcome == DelayPortrait::Outcome::Refused) {
            fail(DelayPortraitTab::problemText(portrait.estimates().problem, portrait.tau(), false));
            return CommandLine::Failure;
        }
        rqa::AnalysisRequest analysis = choice.request;
        // read() stores the delay in the choice and not in the request's settings, so it has to be
        // filled in before the points are counted and the analysis runs. The request is copied
        // because the choice is const.
        analysis.settings.tau = portrait.tau();
        const TArray series = portrait.recurrenceSeries(choice.smoothing != Smoothing::None);
        // Dimension and delay use up samples, so a series that is long enough by itself can still
        // leave fewer than two points.
        if (rqa::pointCount(series.size(), analysis.settings) < 2) {
            fail(QStringLiteral("Column %1 has too few samples for dimension %2 at delay %3.")
                     .arg(choice.column + 1)
                     .arg(analysis.settings.dimension)
                     .arg(analysis.settings.tau));
            return CommandLine::Failure;
        }
        const rqa::AnalysisResult result = rqa::analyse(series.data(), series.size(), analysis);
        // The verdict stays empty when no test ran; otherwise the same English sentence goes into
        // the CSV and to standard output.
        const QString verdict = result.test ? RecurrenceTexts::verdict(*result.test, false) : QString();
        const QString description = QStringLiteral("%1, column %2, smoothing %3")
                                        .arg(QFileInfo(path).fileName())
                                        .arg(choice.column + 1)
                                        .arg(smoothingWords(choice));
        const QString out = QFileInfo(request.output).absoluteFilePath();
        // Creates missing folders on the way to the output; folders that already exist are no
        // error.
        QDir().mkpath(QFileInfo(out).absolutePath());
        AtomicFile::write(out, rqa::csv(description, analysis, result, verdict));
        // Comes after the write, so an exception from writing means no verdict is printed.
        if (result.test)
            std::fprintf(stdout, "%s\n", verdict.toLocal8Bit().constData());
    } catch (const AppError &error) {
        fail(error.message());
        return CommandLine::Failure;
    } catch (const std::bad_alloc &) {
        fail(QStringLiteral("Out of memory"));
        return CommandLine::Failure;
    }
    // An error message that reaches the sink after the earlier check still gives a failure status,
    // even though the file has been written.
    return failed ? CommandLine::Failure : CommandLine::Success;
}

} // namespace RqaExport
