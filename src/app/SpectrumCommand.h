#pragma once
// --export-spectrum OUT.csv FILE: the power spectrum of one column of a data base, workbook or
// project, written as frequencies and powers, without a window.

#include "core/analysis/Spectrum.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

namespace SpectrumCommand {

struct Settings
{
    QString outCsv;
    QString column = QStringLiteral("1"); // a column's name, or its number counted from 1
    QString timeColumn;                   // empty: frequencies in 1/sample
    spectrum::Method method = spectrum::Method::Welch;
    std::size_t segmentLength = 4096;
    spectrum::Detrend detrend = spectrum::Detrend::Mean;
};

// The options this export adds to the program's; --column, which it shares with the recurrence
// export, is not among them.
QList<QCommandLineOption> options();
// --export-spectrum is given.
bool requested(const QCommandLineParser &parser);
// One of the options that go with --export-spectrum only is given (--column is not one).
bool anyOwnOption(const QCommandLineParser &parser);
// Reads the options; what is wrong with them, or an empty text.
QString read(const QCommandLineParser &parser, Settings &settings);

// Opens the file, computes and writes; the exit status (0 written, 1 a failure was reported on
// standard error: the file cannot be read, the column is unknown or holds no number, the output
// cannot be written).
int run(const Settings &settings, const QString &file);

} // namespace SpectrumCommand
