#pragma once
// The program's command line: its options, what a run is asked to do, and the answers that need
// no window.

#include <QString>
#include <QStringList>

namespace CommandLine {

// The program's exit statuses.
enum Status : int {
    Success = 0,
    Failure = 1,    // the work asked for failed
    WrongUsage = 2, // the command line is wrong
};

// What a run is asked to do. A command that runs without the window gets its own value here,
// its option in the parser, and its answer in answer().
enum class Command {
    Window,   // the window, opening `file` when given
    Help,     // print the options
    Version,  // print the version
    HelpPage, // print the help page F1 would open, so an installation can be checked
    Wrong,    // the command line is wrong: `error` says why
};

struct Request
{
    Command command = Command::Window;
    QString file;               // the first plain argument
    bool russian = false;       // HelpPage: the page's language
    QString error;              // Wrong: what is wrong
    bool unknownOption = false; // Wrong: an option the parser does not know, perhaps one of Qt's
};

// Reads a command line, the program's name first.
Request parse(const QStringList &arguments);

// Carries out a request that needs no window, printing its answer; returns the exit status.
int answer(const Request &request);

// "VESPRAL system 1.0"
QString versionText();

} // namespace CommandLine
