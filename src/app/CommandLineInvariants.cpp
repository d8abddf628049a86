/*
 * Reads the options of an invariants export that runs without a window and carries it out on an
 * open document. One table of names and help texts serves both to register the options and to test
 * whether one was given. read() turns the option texts into an Options value and returns the first
 * complaint as text, while write() reports trouble by throwing AppError. write() picks the column,
 * embeds it, lays the given options over the defaults, computes the curves, fits both ranges and
 * saves the CSV. It relies on the checks in read(), so read() must have succeeded first, and the
 * caller sets outCsv itself.
 */
#include "app/CommandLineInvariants.h"

#include "core/Document.h"
#include "core/InvariantsReport.h"
#include "core/InvariantsSeries.h"
#include "core/analysis/DelayEstimates.h"
#include "core/base/AppError.h"
#include "core/data/ColumnExtraction.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace CommandLineInvariants {
namespace {

// The texts must stay within Latin-1, because option() converts them with fromLatin1. A valueName
// that is not empty is what makes QCommandLineOption expect a value after the option.
struct Named
{
    const char *name;
    const char *valueName;
    const char *description;
};

// Kept out of kOptions, so addOptions() does not add it and anyOption() does not count it;
// exportOption() hands it out by itself.
constexpr Named kExport{"export-invariants", "file",
                        "Open FILE without a window and write the largest Lyapunov exponent and the correlation "
                        "dimension of one column to <file> as CSV."};
// Its own options; --column, --tau, --dimension, --theiler and --norm are the recurrence export's,
// read here with the same meaning.
constexpr Named kOptions[] = {
    {"steps", "K", "Invariants: the steps of S(k) (default: four mean orbits, at least 20)."},
    {"largest-dimension", "M", "Invariants: correlation sums for m = 1..M (default 10)."},
    {"radii", "count", "Invariants: radii of the correlation sums, 32..64 (default 48)."},
    {"kantz", "radius", "Invariants: Kantz's method, every neighbour within <radius>, in the column's units "
                        "(default: Rosenstein's nearest neighbour)."},
    {"dt", "step", "Invariants: time per sample (default: from a time column, else 1)."},
    {"lyapunov-fit", "k1:k2", "Invariants: the fit range of S(k) (default: suggested)."},
    {"dimension-fit", "r1:r2", "Invariants: the fit range of the radii (default: suggested)."},
};

QCommandLineOption option(const Named &named)
{
    return QCommandLineOption(QString::fromLatin1(named.name), QString::fromLatin1(named.description),
                              QString::fromLatin1(named.valueName));
}

// The name must have been added to the parser, by addOptions() or by the caller for the shared
// options: Qt warns about an unknown name and returns an empty text. When an option is given
// twice, the last value counts.
QString value(const QCommandLineParser &parser, const char *name) { return parser.value(QString::fromLatin1(name)); }
bool isSet(const QCommandLineParser &parser, const char *name) { return parser.isSet(QString::fromLatin1(name)); }

// A whole number with both limits included: for 32..64, "32" and "64" pass, while "65", "48.5" and
// an empty text give nullopt.
std::optional<std::size_t> count(const QString &text, std::size_t least, std::size_t most)
{
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok);
    if (!ok || number < least || number > most)
        return std::nullopt;
    return static_cast<std::size_t>(number);
}

std::optional<double> positive(const QString &text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    // Written as !(number > 0) so that NaN, for which every comparison is false, is refused as
    // well; isfinite() then refuses infinity.
    if (!ok || !(number > 0) || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// "a:b" with a < b.
template <class T, class Read>
std::optional<std::pair<T, T>> range(const QString &text, Read readEnd)
{
    // The text must split into exactly two parts: "5:20" does, "5" and "1:2:3" do not. In "5:" the
    // second part is empty and fails in readEnd.
    const QStringList ends = text.split(QLatin1Char(':'));
    if (ends.size() != 2)
        return std::nullopt;
    const auto first = readEnd(ends[0]);
    const auto last = readEnd(ends[1]);
    // The ends must rise strictly, so "20:5" and "5:5" are both refused, and a caller can count on
    // first < second.
    if (!first || !last || !(*first < *last))
        return std::nullopt;
    return std::make_pair(*first, *last);
}

// Returns an index from 0, while the user counts from 1. Row 0 of the cells holds the column
// names. An empty text picks the first column whose name is not one for time.
std::int64_t findColumn(const CellStore &cells, const QString &wanted)
{
    if (wanted.isEmpty()) {
        for (std::int64_t c = 0; c < cells.colCount(); ++c)
            if (!namesTime(cells.cell(c, 0)))
                return c;
        // Every column is named like a time column, so the first one is taken after all.
        return 0;
    }
    bool isNumber = false;
    const qlonglong number = wanted.toLongLong(&isNumber);
    // A number within the table wins over a name: with five columns "2" is the second one, even if
    // another column is called "2". "1990" is out of range there and goes on to the search by
    // name.
    if (isNumber && number >= 1 && number <= cells.colCount())
        return number - 1;
    // Names are compared without outer blanks but with case; of equal names the leftmost is taken.
    for (std::int64_t c = 0; c < cells.colCount(); ++c)
        if (cells.cell(c, 0).trimmed() == wanted.trimmed())
            return c;
    throw AppError(QStringLiteral("There is no column \"%1\".").arg(wanted));
}

} // namespace

QCommandLineOption exportOption() { return option(kExport); }

void addOptions(QCommandLineParser &parser)
{
    for (const Named &named : kOptions)
        parser.addOption(option(named));
}

bool anyOption(const QCommandLineParser &parser)
{
    return std::any_of(std::begin(kOptions), std::end(kOptions), [&](const Named &named) { return isSet(parser, named.name); });
}

// Stops at the first wrong option, so after a non-empty answer the options are only partly filled
// and must not be passed to write().
QString read(const QCommandLineParser &parser, Options &options)
{
    options.column = value(parser, "column");
    const auto wrong = [](const char *name, const QString &text) {
        return QStringLiteral("Wrong --%1 '%2'.").arg(QString::fromLatin1(name), text);
    };
    // Each row ties an option to the member it fills and to its inclusive limits. The delay starts
    // at 1, which leaves 0 free for write() to pass on when none was given.
    const struct
    {
        const char *name;
        std::optional<std::size_t> *into;
        std::size_t least, most;
    } counts[] = {
        {"dimension", &options.dimension, 1, 20},       {"tau", &options.delay, 1, 100000},
        {"theiler", &options.window, 0, 10000000},      {"steps", &options.steps, 1, 100000},
        {"largest-dimension", &options.largestDimension, 1, 20}, {"radii", &options.radii, 32, 64},
    };
    for (const auto &c : counts) {
        if (!isSet(parser, c.name))
            continue;
        *c.into = count(value(parser, c.name), c.least, c.most);
        if (!*c.into)
            return wrong(c.name, value(parser, c.name));
    }
    // The flag and the radius are set together: write() dereferences the radius whenever kantz is
    // set, so a bad radius has to end the reading here.
    if (isSet(parser, "kantz")) {
        options.kantz = true;
        options.radius = positive(value(parser, "kantz"));
        if (!options.radius)
            return wrong("kantz", value(parser, "kantz"));
    }
    if (isSet(parser, "norm")) {
        const QString norm = value(parser, "norm");
        if (norm != QLatin1String("max") && norm != QLatin1String("maximum") && norm != QLatin1String("euclidean"))
            return QStringLiteral("Unknown norm '%1': max or euclidean.").arg(norm);
        options.euclidean = norm == QLatin1String("euclidean");
    }
    if (isSet(parser, "dt")) {
        options.samplingInterval = positive(value(parser, "dt"));
        if (!options.samplingInterval)
            return wrong("dt", value(parser, "dt"));
    }
    if (isSet(parser, "lyapunov-fit")) {
        // Only the form and the outer limits can be checked here. The number of steps may still
        // come from defaults that depend on the column, so write() cuts the upper end.
        options.lyapunovFit = range<std::size_t>(value(parser, "lyapunov-fit"),
                                                 [](const QString &t) { return count(t, 0, 100000); });
        if (!options.lyapunovFit)
            return wrong("lyapunov-fit", value(parser, "lyapunov-fit"));
    }
    if (isSet(parser, "dimension-fit")) {
        // Both ends go through positive(), so "0.1:2" is accepted and "0:2" is not.
        options.dimensionFit = range<double>(value(parser, "dimension-fit"), positive);
        if (!options.dimensionFit)
            return wrong("dimension-fit", value(parser, "dimension-fit"));
    }
    return {};
}

void write(Document &document, const Options &options)
{
    const std::int64_t column = findColumn(document.cells(), options.column);
    if (!document.readColumn(column))
        throw AppError(QStringLiteral("There is no number in column!"));
    // This has to follow readColumn(), since the samples are taken from the document's state.
    const TArray samples = document.state().Samples;
    const std::size_t n = samples.size();

    // The embedding the delay portrait would choose, unless given.
    const delay::DelayEstimates estimates = delay::estimateDelay(samples, n, options.delay.value_or(0));
    // Any problem ends the export before a file is written, a constant series included.
    if (estimates.problem != delay::DelayProblem::None)
        throw AppError(QStringLiteral("The column cannot be embedded: too short, constant or the delay too large."));
    const std::size_t tau = estimates.choice.tau;
    // The comparison with 2 comes before the cast, so a suggestion of 0 or 1 becomes 2 and a
    // negative one cannot turn into a huge size. A dimension given by the user is used as it is,
    // even 1.
    const std::size_t m = options.dimension.value_or(static_cast<std::size_t>(std::max(estimates.cao.suggested, 2)));

    InvariantsReport report;
    report.column = document.cells().cell(column, 0);
    delay::InvariantSettings &settings = report.settings;
    // The defaults must come before the options below: this assignment replaces the whole
    // settings, which live inside the report, and would wipe any value set earlier.
    settings = delay::defaultInvariantSettings(samples.data(), n, tau, m);
    // One --theiler value serves both the divergence curve and the correlation sums.
    if (options.window)
        settings.divergence.window = settings.correlation.window = *options.window;
    if (options.steps)
        settings.divergence.steps = *options.steps;
    if (options.largestDimension)
        settings.correlation.largestDimension = *options.largestDimension;
    if (options.radii)
        settings.correlation.radiusCount = *options.radii;
    if (options.kantz) {
        settings.divergence.method = delay::DivergenceMethod::Kantz;
        settings.divergence.radius = *options.radius;
    }
    const delay::Norm norm = options.euclidean ? delay::Norm::Euclidean : delay::Norm::Maximum;
    settings.divergence.norm = settings.correlation.norm = norm;
    // The interval goes to estimateLyapunov() below, so it sets the time unit of the exponent.
    // Without --dt it is found from the cells.
    settings.samplingInterval = options.samplingInterval ? *options.samplingInterval
                                                          : samplingInterval(document.cells(), column).step;

    report.curves = delay::computeInvariants(samples.data(), n, settings);
    delay::FitRange lyapunovRange = delay::suggestDivergenceRange(report.curves.divergence);
    // The upper end is cut to the steps in the settings: with 40 steps, "5:500" becomes 5..40.
    if (options.lyapunovFit)
        lyapunovRange = {options.lyapunovFit->first, std::min(options.lyapunovFit->second, settings.divergence.steps)};
    report.lyapunov = delay::estimateLyapunov(report.curves.divergence, lyapunovRange, settings.samplingInterval);
    delay::FitRange dimensionRange = delay::suggestCorrelationRange(report.curves.sums);
    if (options.dimensionFit) {
        // The radii within the given ones.
        const std::vector<double> &radii = report.curves.sums.radii;
        // The radii must be in ascending order for both searches. first is the first radius not
        // below the lower end, last is one past the last radius not above the upper end.
        const auto first = std::lower_bound(radii.begin(), radii.end(), options.dimensionFit->first);
        const auto last = std::upper_bound(radii.begin(), radii.end(), options.dimensionFit->second);
        // Fewer than two radii inside the given ends leave this empty range; the suggested one
        // does not come back.
        dimensionRange = {};
        // The range holds inclusive indices, hence the -1. For radii 0.1, 0.2, 0.4, 0.8 and the
        // ends 0.15:0.5, first is index 1 and last index 3, which gives 1..2.
        if (last - first >= 2)
            dimensionRange = {static_cast<std::size_t>(first - radii.begin()), static_cast<std::size_t>(last - radii.begin()) - 1};
    }
    report.dimension = delay::estimateDimension(report.curves.sums, dimensionRange);

    // A relative path counts from the current directory. Missing folders on the way are created
    // before the CSV is written.
    const QString out = QFileInfo(options.outCsv).absoluteFilePath();
    QDir().mkpath(QFileInfo(out).absolutePath());
    writeInvariantsCsv(report, out);
}

} // namespace CommandLineInvariants
