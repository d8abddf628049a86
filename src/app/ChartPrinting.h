#pragma once
// Printing a chart on a landscape page of its own, and the printer that the pages go to.

#include <QRect>
#include <QString>
#include <functional>

class QCustomPlot;
class QPrinter;

namespace ChartPrinting {

// Gives the printer for the next document (titled as given); nullptr when there is none. The
// printer stays owned by whoever gives it.
using PrinterSource = std::function<QPrinter *(const QString &title)>;

// Thrown when the user closed the print dialog without printing: nothing is printed, nothing said.
struct PrintCancelled
{
};

// The printer of the next document: the system's default printer or, when the system has none,
// the one the user picks in the print dialog (printing to a PDF file among its choices), kept for
// the rest of the run; or what a test installed. Throws PrintCancelled when the dialog is cancelled.
QPrinter *printerFor(const QString &title);
// Tests print into files through their own source; resetPrinterSource() returns to the default.
void setPrinterSource(PrinterSource source);
void resetPrinterSource();

// The page less margins given in percent of its width (left and right) and height (top, bottom).
QRect printRect(const QRect &page, double marginPercent);

// Prints the chart as one document of one landscape page, laid out into the page less the
// margins, its proportions not kept. The printer's orientation is set back afterwards, also when
// printing fails. Throws AppError when there is no printer or the document cannot be printed.
void printLandscape(QCustomPlot &chart, QPrinter *printer, const QString &title, double marginPercent);

// A chart to print and its margins in percent.
struct Page
{
    QCustomPlot *chart = nullptr;
    double marginPercent = 0;
};

// Prints the charts in order, each as a document of one landscape page on the printer printerFor
// gives for its name. When that is a file the user chose in the print dialog, the charts go into one
// document of a page each, as a second document would replace the first. Throws PrintCancelled.
void printCharts(const QList<Page> &pages);

} // namespace ChartPrinting
