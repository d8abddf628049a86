#pragma once
// The command line's recurrence export: `--export-rqa OUT.csv FILE` reads a column of FILE and
// writes its recurrence measures, threshold sweep, sliding windows and surrogate test as CSV.
// Its options live here; the program's parser only adds them and hands over.

#include "core/Document.h"
#include "core/analysis/RecurrenceAnalysis.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

namespace CommandLine {
struct Request;
}

namespace RqaExport {

// What the command line asked for.
struct Choice
{
    std::int64_t column = 0; // index into the table's columns; the option counts from 1
    Smoothing smoothing = Smoothing::None;
    int degree = 7;
    std::size_t tau = 0; // 0: at the first minimum of the mutual information, as the delay tab
    rqa::AnalysisRequest request;
};

// The options of the export; the first is the one that asks for it.
struct Options
{
    Options();
    QList<QCommandLineOption> all() const;
    // Whether any option but --export-rqa is given.
    bool anySetting(const QCommandLineParser &parser) const;

    QCommandLineOption exportRqa, column, smoothing, tau, dimension, epsilon, rate, norm, theiler, lmin, vmin,
        noBorderLines, sweep, sweepLargest, window, step, surrogates, statistic, seed, iterations, alpha;
};

// Reads the settings; the text of what is wrong, or empty.
QString read(const QCommandLineParser &parser, const Options &options, Choice &choice);

// Runs the export; the exit status (0 written, 1 the file could not be read, the column gave no
// series or the output could not be written). Messages go to standard error.
int run(const CommandLine::Request &request);

} // namespace RqaExport
