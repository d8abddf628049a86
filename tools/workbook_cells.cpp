// Prints the first worksheet of a workbook as the import reads it, as RFC 4180 CSV on standard
// output: the rectangle A1 .. last used cell, one record a row, every cell as the window's grid
// would hold it. The texts are those of the C locale (numbers with a decimal point, dates
// "d MMM yyyy", times "HH:mm:ss"), so that another program can read them back.
//   vespral_workbook_cells WORKBOOK
// Exit status 1 with the import's message on standard error when the workbook does not open.
#include "CsvRecord.h"

#include "core/base/AppError.h"
#include "core/data/WorkbookReader.h"

#include <QCoreApplication>
#include <QLocale>
#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: vespral_workbook_cells WORKBOOK\n");
        return 2;
    }
    try {
        const WorkbookSheet sheet = readFirstWorksheet(arguments.at(1), QLocale::c());
        std::string line;
        for (std::int64_t row = 0; row < sheet.rows; ++row) {
            line.clear();
            for (std::int64_t col = 0; col < sheet.cols; ++col) {
                if (col > 0)
                    line += ',';
                CsvRecord::appendField(line, sheet.cell(col, row));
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
