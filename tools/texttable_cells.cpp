// Prints a text table as the window opens it with the guessed options, as RFC 4180 CSV on
// standard output: row 0 the column names ("Column 3" where the import made one up, empty
// when the guess found no header row),
// then one record a row, every cell as the grid would hold it. A first line "#options ..."
// tells the guess, so that another program can compare it.
//   vespral_texttable_cells FILE
// Exit status 1 with the import's message on standard error when the file does not open.
#include "CsvRecord.h"

#include "core/base/AppError.h"
#include "core/data/CellStore.h"
#include "core/data/TextTable.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: vespral_texttable_cells FILE\n");
        return 2;
    }
    try {
        bool cutShort = false;
        const TextTableGuess guess = guessTextTable(readTextTableHead(arguments.at(1), &cutShort), cutShort);
        CellStore store;
        const TextTableImportResult result = importTextTableFile(store, arguments.at(1), guess.options);
        std::string line = "#options " + optionsText(guess.options).toStdString() + "\r\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        for (std::int64_t row = 0; row < result.rows; ++row) {
            line.clear();
            for (std::int64_t col = 0; col < result.cols; ++col) {
                if (col > 0)
                    line += ',';
                QString text = store.cell(col, row);
                if (row == 0 && !guess.options.header)
                    text.clear();
                CsvRecord::appendField(line, text);
            }
            line += "\r\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
