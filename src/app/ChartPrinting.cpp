#include "app/ChartPrinting.h"

#include "core/base/AppError.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace ChartPrinting {
namespace {

QPrinter *defaultPrinterInstance = nullptr;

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
        if (printers.isEmpty())
            return nullptr;
        info = printers.first();
    }
    defaultPrinterInstance = new QPrinter(info, QPrinter::ScreenResolution);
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
void resetPrinterSource() { source() = systemPrinter; }

QRect printRect(const QRect &page, double marginPercent)
{
    const int dx = int(std::lround(page.width() * marginPercent / 100.0));
    const int dy = int(std::lround(page.height() * marginPercent / 100.0));
    return page.adjusted(dx, dy, -dx, -dy);
}

void printLandscape(QCustomPlot &chart, QPrinter *printer, const QString &title, double marginPercent)
{
    if (!printer || !printer->isValid())
        throw AppError(QStringLiteral("There is no default printer currently selected"));

    OrientationRestorer restorer(*printer);
    printer->setPageOrientation(QPageLayout::Landscape);
    printer->setDocName(title);

    // The painter's origin is the printable area's corner; that area is the page.
    const QRect page(QPoint(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    const QRect target = printRect(page, marginPercent);

    QCPPainter painter;
    if (!painter.begin(printer))
        throw AppError(QStringLiteral("Cannot print \"%1\". The printer did not start the document").arg(title));
    painter.setMode(QCPPainter::pmVectorized);
    painter.translate(target.topLeft());
    // The chart lays itself out into the target, as it does when the window is resized.
    chart.toPainter(&painter, std::max(1, target.width()), std::max(1, target.height()));
    // The layout is left at the page's size; lay the chart out for the screen again.
    chart.replot(QCustomPlot::rpQueuedReplot);
    if (!painter.end())
        throw AppError(QStringLiteral("Cannot print \"%1\". The printer did not finish the document").arg(title));
}

} // namespace ChartPrinting
