#pragma once
// --export-invariants OUT.csv FILE: the largest Lyapunov exponent and the correlation dimension
// of one column, written as CSV without a window. Its options, how they are read, and the
// export once the file is open.

#include <QString>
#include <cstddef>
#include <optional>
#include <utility>

class Document;
class QCommandLineOption;
class QCommandLineParser;

namespace CommandLineInvariants {

struct Options
{
    QString outCsv; // the request's output
    QString column; // a number from 1 or a name; empty: the first column that is not time
    std::optional<std::size_t> dimension, delay, window, steps, largestDimension, radii;
    std::optional<double> radius, samplingInterval;
    bool kantz = false;
    bool euclidean = false;
    std::optional<std::pair<std::size_t, std::size_t>> lyapunovFit; // k from, to
    std::optional<std::pair<double, double>> dimensionFit;          // radii from, to
};

// --export-invariants <file>.
QCommandLineOption exportOption();
// Adds the options of its own; it shares --column, --tau, --dimension, --theiler and --norm with
// the recurrence export, which adds them.
void addOptions(QCommandLineParser &parser);
// One of the options of its own is given.
bool anyOption(const QCommandLineParser &parser);
// Reads the options; the text of what is wrong, or an empty text.
QString read(const QCommandLineParser &parser, Options &options);

// Measures the column of the open document and writes the file; throws AppError when the column
// holds no number or the file cannot be written.
void write(Document &document, const Options &options);

} // namespace CommandLineInvariants
