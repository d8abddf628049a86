/*
 * Computes the spectrum of one column from the command line and writes it as CSV. The parser is
 * given options(), read() turns the parsed values into Settings or an error text, and run() opens
 * the file, resolves the columns, computes and writes. Failures inside run() are turned into
 * messages, and a sink set for its duration prints them and decides the exit status.
 */
#include "app/SpectrumCommand.h"
#include "app/EmptyCellsOption.h"

#include "core/ColumnSpectrum.h"
#include "core/OpenRule.h"
#include "core/base/AppError.h"
#include "core/base/RegularFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace SpectrumCommand {
namespace {

const QString kExport = QStringLiteral("export-spectrum");
const QString kColumn = QStringLiteral("column");
const QString kTimeColumn = QStringLiteral("time-column");
const QString kMethod = QStringLiteral("method");
const QString kSegment = QStringLiteral("segment");
const QString kDetrend = QStringLiteral("detrend");

// A column by its name in the first row, else by its number from 1; -1 when there is none.
std::int64_t findColumn(const Document &document, const QString &text)
{
    // Names are tried first and must match exactly, so a column headed "3" wins over the third
    // column. Without such a name, "3" gives index 2, while "0" or a number above the column count
    // gives -1.
    const std::int64_t columns = document.state().DbColCount;
    for (std::int64_t c = 0; c < columns; ++c)
        if (document.cells().cell(c, 0) == text)
            return c;
    bool number = false;
    const qlonglong index = text.toLongLong(&number);
    if (number && index >= 1 && index <= columns)
        return index - 1;
    return -1;
}

// By the open rule, as the other exports; a project's constructions are not replayed: the
// spectrum needs the cells only.
void openFile(Document &document, const QString &path)
{
    RegularFile::require(path);
    document.adopt(Document::readTable(path, OpenRule::decide({path, OpenRule::Route::CommandLine}).reader));
}

} // namespace

// --column is the program's, shared with the recurrence export.
QList<QCommandLineOption> options()
{
    return {
        {kExport, QStringLiteral("Write the power spectrum of a column of FILE to <file> as CSV (frequency, power)."),
         QStringLiteral("file")},
        {kTimeColumn, QStringLiteral("A column of evenly spaced times: frequencies in its units (default 1/sample)."),
         QStringLiteral("column")},
        {kMethod, QStringLiteral("welch (default) or periodogram."), QStringLiteral("method")},
        {kSegment, QStringLiteral("Welch's segment length, a power of two from 8 (default 4096)."), QStringLiteral("n")},
        {kDetrend, QStringLiteral("none, mean (default) or linear."), QStringLiteral("detrend")},
    };
}

bool requested(const QCommandLineParser &parser) { return parser.isSet(kExport); }

// The export option itself is left out of the list, so that a caller can tell these options given
// without it.
bool anyOwnOption(const QCommandLineParser &parser)
{
    for (const QString &name : {kTimeColumn, kMethod, kSegment, kDetrend})
        if (parser.isSet(name))
            return true;
    return false;
}

// Options that are not set leave the defaults in settings untouched. The first wrong value ends
// the reading, so after an error text settings may be partly filled and is not meant for run().
QString read(const QCommandLineParser &parser, Settings &settings)
{
    settings.outCsv = parser.value(kExport);
    if (settings.outCsv.isEmpty())
        return QStringLiteral("The name of the CSV file is empty.");
    if (parser.isSet(kColumn))
        settings.column = parser.value(kColumn);
    if (parser.isSet(kTimeColumn))
        settings.timeColumn = parser.value(kTimeColumn);
    if (parser.isSet(kMethod)) {
        const QString method = parser.value(kMethod);
        if (method == QLatin1String("welch"))
            settings.method = spectrum::Method::Welch;
        else if (method == QLatin1String("periodogram"))
            settings.method = spectrum::Method::Periodogram;
        else
            return QStringLiteral("Unknown method '%1': welch or periodogram.").arg(method);
    }
    if (parser.isSet(kSegment)) {
        const QString text = parser.value(kSegment);
        bool number = false;
        const qulonglong length = text.toULongLong(&number);
        // The text must be a plain decimal number: 4096 passes, 1000 is no power of two, 4 is too
        // short, and "-8" or "0x1000" does not parse. The upper limit 1 << 24 is the 16777216
        // named in the message.
        if (!number || length < 8 || length > (1ull << 24) || !spectrum::isPowerOfTwo(length))
            return QStringLiteral("Wrong segment length '%1': a power of two from 8 to 16777216.").arg(text);
        settings.segmentLength = length;
    }
    if (parser.isSet(kDetrend)) {
        const QString detrend = parser.value(kDetrend);
        if (detrend == QLatin1String("none"))
            settings.detrend = spectrum::Detrend::None;
        else if (detrend == QLatin1String("mean"))
            settings.detrend = spectrum::Detrend::Mean;
        else if (detrend == QLatin1String("linear"))
            settings.detrend = spectrum::Detrend::Linear;
        else
            return QStringLiteral("Unknown detrending '%1': none, mean or linear.").arg(detrend);
    }
    return {};
}

int run(const Settings &settings, const QString &file)
{
    bool failed = false;
    // Every message goes to standard error, but only one of kind Error makes the exit status 1.
    // The sink refers to the local variable failed, so it must be reset before this function
    // returns.
    Messages::setSink([&failed](Messages::Kind kind, const QString &text) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        if (kind == Messages::Kind::Error)
            failed = true;
    });
    try {
        Document document;
        // The command line has no option for empty cells; the choice stored by the options window
        // applies here too.
        document.setEmptyCells(EmptyCellsOption::stored());
        openFile(document, QFileInfo(file).absoluteFilePath());
        SpectrumTabChoice choice;
        choice.column = findColumn(document, settings.column);
        // A negative index must not go further: for the time column it would mean that none was
        // chosen.
        if (choice.column < 0)
            throw AppError(QStringLiteral("There is no column \"%1\" in \"%2\".").arg(settings.column, file));
        if (!settings.timeColumn.isEmpty()) {
            choice.timeColumn = findColumn(document, settings.timeColumn);
            if (choice.timeColumn < 0)
                throw AppError(QStringLiteral("There is no column \"%1\" in \"%2\".").arg(settings.timeColumn, file));
        }
        choice.method = settings.method;
        choice.segmentLength = settings.segmentLength;
        choice.detrend = settings.detrend;
        const std::optional<SpectrumSeries> series = ColumnSpectra::readSeries(document, choice);
        // Without a series nothing is written, and the exit status depends on whether an Error
        // message reached the sink.
        if (series) {
            if (series->values.size() < 2)
                throw AppError(QStringLiteral("A spectrum needs at least two values."));
            // The tab passes true and draws the spectrogram as well; here only the power is used.
            const ColumnSpectrum result = ColumnSpectra::compute(*series, choice, false);
            const QString out = QFileInfo(settings.outCsv).absoluteFilePath();
            // Missing folders of the output path are created before the file is written.
            QDir().mkpath(QFileInfo(out).absolutePath());
            ColumnSpectra::writeCsv(result.power, out);
        }
    } catch (const AppError &error) {
        Messages::show(Messages::Kind::Error, error.message());
    } catch (const std::bad_alloc &) {
        Messages::show(Messages::Kind::Error, QStringLiteral("Out of memory"));
    }
    Messages::resetSink();
    return failed ? 1 : 0;
}

} // namespace SpectrumCommand
