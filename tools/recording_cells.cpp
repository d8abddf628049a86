// Prints a recording (EDF/BDF, MATLAB, HDF5, sound file) as the open reads it, as CSV on standard
// output: the names' row, then the values' rows, every cell as the window's grid holds it (the
// shortest number that reads back as the file's double, with a decimal point). The open rule tells
// the format, as for a file named on the command line; every part the reader can read is read, as at start.
//   vespral_recording_cells FILE
// Exit status 1 with the reader's message on standard error when the file does not open.
#include "core/base/AppError.h"
#include "core/Document.h"
#include "core/OpenRule.h"
#include "core/data/signals/SignalFiles.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: vespral_recording_cells FILE\n");
        return 2;
    }
    const QString path = arguments.at(1);
    const TableReader reader = OpenRule::decide({path, OpenRule::Route::CommandLine}).reader;
    if (!readsRecording(reader)) {
        std::fprintf(stderr, "%s is no recording\n", qPrintable(path));
        return 1;
    }
    try {
        CellStore cells;
        const SignalImportResult result = putSignalTable(cells, readSignalFile(Document::recordingFormat(reader), path, {}), QLatin1Char('.'));
        std::string line;
        for (std::int64_t row = 0; row < result.rows; ++row) {
            line.clear();
            for (std::int64_t col = 0; col < result.cols; ++col) {
                if (col > 0)
                    line += '\t';
                // Names may hold commas; tabs and line breaks they do not.
                line += cells.cell(col, row).toStdString();
            }
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
