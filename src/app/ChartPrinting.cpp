#include "app/ChartPrinting.h"

#include "app/AxisValues.h"

#include "core/base/AppError.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace ChartPrinting {
namespace {

QPrinter *defaultPrinterInstance = nullptr;
// Set when the printer was chosen in the print dialog.
bool chosenInDialog = false;

void deleteDefaultPrinter()
{
    delete defaultPrinterInstance;
    defaultPrinterInstance = nullptr;
}

// One printer object for the whole run, as the orientation it is left with is the user's.
// Screen resolution: QCustomPlot's pixel-sized fonts and pens then keep their screen size.
QPrinter *systemPrinter(const QString &)
{
    if (defaultPrinterInstance)
        return defaultPrinterInstance;
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (!printers.isEmpty())
            info = printers.first();
    }
    if (!info.isNull()) {
        defaultPrinterInstance = new QPrinter(info, QPrinter::ScreenResolution);
        qAddPostRoutine(deleteDefaultPrinter);
        return defaultPrinterInstance;
    }
    // No printer is set up: the user chooses, printing into a PDF file among the choices.
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QDir::home().filePath(QStringLiteral("charts.pdf")));
    QPrintDialog dialog(printer.get(), QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() != QDialog::Accepted)
        throw PrintCancelled{};
    defaultPrinterInstance = printer.release();
    chosenInDialog = true;
    qAddPostRoutine(deleteDefaultPrinter);
    return defaultPrinterInstance;
}

PrinterSource &source()
{
    static PrinterSource current = systemPrinter;
    return current;
}

// Sets the printer back to the orientation it had, however the printing ends.
class OrientationRestorer
{
public:
    explicit OrientationRestorer(QPrinter &printer)
        : printer_(printer), orientation_(printer.pageLayout().orientation())
    {
    }
    ~OrientationRestorer() { printer_.setPageOrientation(orientation_); }
    OrientationRestorer(const OrientationRestorer &) = delete;
    OrientationRestorer &operator=(const OrientationRestorer &) = delete;

private:
    QPrinter &printer_;
    QPageLayout::Orientation orientation_;
};

} // namespace

QPrinter *printerFor(const QString &title) { return source()(title); }
void setPrinterSource(PrinterSource newSource) { source() = std::move(newSource); }
void resetPrinterSource()
{
    source() = systemPrinter;
    // A printer chosen in the dialog is asked for again.
    if (chosenInDialog) {
        deleteDefaultPrinter();
        chosenInDialog = false;
    }
}

QRect printRect(const QRect &page, double marginPercent)
{
    const int dx = int(std::lround(page.width() * marginPercent / 100.0));
    const int dy = int(std::lround(page.height() * marginPercent / 100.0));
    return page.adjusted(dx, dy, -dx, -dy);
}

namespace {

// Draws the chart into the page of the printer's current page less the margins.
void drawOnPage(QCustomPlot &chart, QPrinter &printer, QCPPainter &painter, double marginPercent)
{
    // The painter's origin is the printable area's corner; that area is the page.
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const QRect target = printRect(page, marginPercent);
    painter.save();
    painter.translate(target.topLeft());
    // The chart lays itself out into the target, as it does when the window is resized.
    chart.setProperty(AxisValues::kPicture, true);
    chart.toPainter(&painter, std::max(1, target.width()), std::max(1, target.height()));
    chart.setProperty(AxisValues::kPicture, false);
    painter.restore();
    // The layout is left at the page's size; lay the chart out for the screen again.
    chart.replot(QCustomPlot::rpQueuedReplot);
}

} // namespace

void printIntoOneDocument(const QList<Page> &pages, QPrinter &printer);

void printCharts(const QList<Page> &pages)
{
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString title = pages[i].chart->objectName();
        QPrinter *printer = printerFor(title);
        const bool intoFile = printer && chosenInDialog && printer == defaultPrinterInstance &&
                              printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty();
        if (i == 0 && intoFile) {
            printIntoOneDocument(pages, *printer);
            return;
        }
        printLandscape(*pages[i].chart, printer, title, pages[i].marginPercent);
    }
}

void printIntoOneDocument(const QList<Page> &pages, QPrinter &printer)
{
    const QString title = QStringLiteral("Charts");
    OrientationRestorer restorer(printer);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(title);
    QCPPainter painter;
    if (!painter.begin(&printer))
        throw AppError(QStringLiteral("Cannot print \"%1\". The printer did not start the document").arg(title));
    painter.setMode(QCPPainter::pmVectorized);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer.newPage())
            throw AppError(QStringLiteral("Cannot print \"%1\". The printer did not start a page").arg(title));
        drawOnPage(*pages[i].chart, printer, painter, pages[i].marginPercent);
    }
    if (!painter.end())
        throw AppError(QStringLiteral("Cannot print \"%1\". The printer did not finish the document").arg(title));
}

void printLandscape(QCustomPlot &chart, QPrinter *printer, const QString &title, double marginPercent)
{
    if (!printer || !printer->isValid())
        throw AppError(QStringLiteral("There is no default printer currently selected"));

    OrientationRestorer restorer(*printer);
    printer->setPageOrientation(QPageLayout::Landscape);
    printer->setDocName(title);

    QCPPainter painter;
    if (!painter.begin(printer))
        throw AppError(QStringLiteral("Cannot print \"%1\". The printer did not start the document").arg(title));
    painter.setMode(QCPPainter::pmVectorized);
    drawOnPage(chart, *printer, painter, marginPercent);
    if (!painter.end())
        throw AppError(QStringLiteral("Cannot print \"%1\". The printer did not finish the document").arg(title));
}

} // namespace ChartPrinting
