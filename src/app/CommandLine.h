#pragma once
// The program's command line: its options, what a run is asked to do, and the answers that need
// no window.

#include "app/ChartExport.h"
#include "app/CommandLineInvariants.h"
#include "app/SpectrumCommand.h"
#include "app/RqaExport.h"

#include <QSize>
#include <QString>
#include <QStringList>

namespace CommandLine {

// The program's exit statuses.
enum Status : int {
    Success = 0,
    Failure = 1,    // the work asked for failed
    WrongUsage = 2, // the command line is wrong
};

// What a run is asked to do.
enum class Command {
    Window,         // the window, opening `file` when given
    Help,           // print the options
    Version,        // print the version
    HelpPage,       // print the help page F1 would open, so an installation can be checked
    ExportPictures, // rebuild `file` without a window, write its charts into the folder `output`
    ExportCurves,   // rebuild `file` without a window, write its curves to the CSV file `output`
    ExportSpectrum, // write the spectrum of a column of `file` as `spectrum` says
    ExportRqa,      // read a column of `file`, write its recurrence analysis to the CSV file `output`
    ExportInvariants, // read a column of `file`, write its Lyapunov exponent and dimension to `output`
    Wrong,          // the command line is wrong: `error` says why
};

struct Request
{
    Command command = Command::Window;
    QString file;               // the first plain argument
    bool russian = false;       // HelpPage: the page's language; ExportPictures: the texts'
    QString output;             // an export's folder or file
    RqaExport::Choice rqa;      // ExportRqa
    CommandLineInvariants::Options invariants; // ExportInvariants
    ChartExport::Format format = ChartExport::Format::Bmp;
    QSize size;                 // ExportPictures; empty: the window's chart sizes as it opens
    SpectrumCommand::Settings spectrum; // ExportSpectrum
    QString error;              // Wrong: what is wrong
    bool unknownOption = false; // Wrong: an option the parser does not know, perhaps one of Qt's

    bool isExport() const;
};

// Reads a command line, the program's name first. Needs no application object.
Request parse(const QStringList &arguments);

// Carries out a request that needs no window, printing its answer; returns the exit status.
int answer(const Request &request);

// Neither a display to reach nor a platform the user chose.
bool noDisplay();

// An export needs no display: without one, the offscreen platform is chosen before the
// application starts (unless the user chose a platform).
void choosePlatform(const Request &request);

// "VESPRAL system 1.0"
QString versionText();

} // namespace CommandLine
