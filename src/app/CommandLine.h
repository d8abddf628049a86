#pragma once
// What the program was asked to do on its command line: open the window (on a file or none), or
// rebuild a file without a window and write its charts or its curves.

#include "app/ChartExport.h"

#include <QSize>
#include <QString>
#include <QStringList>

struct CommandLineRequest
{
    enum class Mode { Window, ExportPictures, ExportCurves, Help, Version };

    Mode mode = Mode::Window;
    QString file;      // the project, data base or workbook; may be empty for the window
    QString outDir;    // --export-pictures DIR
    QString outCsv;    // --export-curves OUT.csv
    ChartExport::Format format = ChartExport::Format::Bmp;
    QSize size;        // empty: the window's chart sizes
    bool russian = false;
    QString error;     // wrong arguments: the message; the program exits with status 2
};

namespace CommandLine {

// Exit statuses of the exports.
inline constexpr int Success = 0;
inline constexpr int Failure = 1;
inline constexpr int WrongArguments = 2;

// arguments: as QCoreApplication::arguments() gives them, the program first. Needs no
// application object, so that the platform can be chosen before one is made.
CommandLineRequest parse(const QStringList &arguments);

// The options and what they do, for --help and after a wrong argument (needs the application).
QString usage();

// An export needs no display: without one, the offscreen platform is chosen before the
// application starts (unless the user chose a platform).
void choosePlatform(const CommandLineRequest &request);

} // namespace CommandLine
