/*
 * Draws a chart at a wanted size into an image, SVG or PDF and returns the result or hands its
 * bytes to the atomic save. render() and image() first settle the size, then every format goes
 * through paint(), which marks the chart as a picture while it draws. Drawing leaves the chart
 * laid out for the picture, so both queue a replot when that size is not the screen size. An
 * encoder or painter that reports failure ends in an AppError.
 */
#include "app/ChartExport.h"

#include "app/AxisValues.h"

#include "core/base/AppError.h"
#include "core/project/AtomicFile.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <qcustomplot.h>

#include <algorithm>

namespace ChartExport {
namespace {

QSize effectiveSize(const QCustomPlot &chart, QSize size)
{
    // isEmpty() is true when either side is zero or less, so 800 x 0 takes the chart's whole size
    // and not just its height.
    if (size.isEmpty())
        size = chart.size();
    // A window made very small leaves a chart of no pixels; a picture needs at least one.
    return {std::max(1, size.width()), std::max(1, size.height())};
}

// Draws through the chart's own layers only, so child widgets such as the portrait's axis names
// stay out, and lays the chart out for this size even when its tab was never shown.
void paint(QCustomPlot &chart, QCPPainter &painter, QSize size, bool vector)
{
    if (vector) {
        // setMode() adds a flag, so both hold. Without pmNoCaching the tick labels could be pasted
        // in as cached pixmaps instead of text.
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
    }
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    // AxisNames::draw() reads this mark; it is cleared after drawing so that the screen follows
    // the window's settings again.
    chart.setProperty(AxisValues::kPicture, true);
    chart.toPainter(&painter, size.width(), size.height());
    chart.setProperty(AxisValues::kPicture, false);
}

QImage rasterImage(QCustomPlot &chart, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QCPPainter painter(&image);
    paint(chart, painter, size, false);
    return image;
}

QByteArray rasterBytes(QCustomPlot &chart, QSize size, const char *format)
{
    const QImage image = rasterImage(chart, size);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        throw AppError(QStringLiteral("The picture was not written"));
    return bytes;
}

QByteArray svgBytes(QCustomPlot &chart, QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(chart.objectName());
    QCPPainter painter;
    if (!painter.begin(&generator))
        throw AppError(QStringLiteral("The picture was not written"));
    paint(chart, painter, size, true);
    // The generator writes the document when the painter ends, so this must come before bytes is
    // returned.
    painter.end();
    return bytes;
}

QByteArray pdfBytes(QCustomPlot &chart, QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One page of the chart's size in points, so that a pixel of the window is a point.
    writer.setResolution(72);
    // At 72 dots per inch one painter unit is one point, so an 800 x 600 chart gets an 800 x 600
    // point page. ExactMatch keeps Qt from swapping in a standard paper size that is nearly the
    // same.
    writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(chart.objectName());
    writer.setCreator(QStringLiteral("VESPRAL system"));
    QCPPainter painter;
    if (!painter.begin(&writer))
        throw AppError(QStringLiteral("The picture was not written"));
    paint(chart, painter, size, true);
    painter.end();
    return bytes;
}

} // namespace

std::optional<Format> formatFromName(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("bmp"))
        return Format::Bmp;
    if (lower == QLatin1String("png"))
        return Format::Png;
    if (lower == QLatin1String("svg"))
        return Format::Svg;
    if (lower == QLatin1String("pdf"))
        return Format::Pdf;
    return std::nullopt;
}

QString suffix(Format format)
{
    switch (format) {
    case Format::Bmp: return QStringLiteral("bmp");
    case Format::Png: return QStringLiteral("png");
    case Format::Svg: return QStringLiteral("svg");
    case Format::Pdf: return QStringLiteral("pdf");
    }
    // Reached only with a value outside the enum.
    return {};
}

QStringList chartStems()
{
    return {QString(), QStringLiteral("-pp"), QStringLiteral("-ppp"), QStringLiteral("-dp"),
            QStringLiteral("-ly"), QStringLiteral("-d2"), QStringLiteral("-sp")};
}

// The base is used as it stands: run and Png give run.png, run-pp.png and so on, in the order of
// the stems.
QStringList fileNames(const QString &base, const QStringList &chartStems, Format format)
{
    QStringList names;
    for (const QString &stem : chartStems)
        names.append(base + stem + QLatin1Char('.') + suffix(format));
    return names;
}

QByteArray render(QCustomPlot &chart, Format format, QSize size)
{
    size = effectiveSize(chart, size);
    // Compared after the size is settled, so an empty request counts as the chart's own size and
    // needs no replot.
    const bool ownSize = size == chart.size();
    QByteArray bytes;
    switch (format) {
    case Format::Bmp: bytes = rasterBytes(chart, size, "BMP"); break;
    case Format::Png: bytes = rasterBytes(chart, size, "PNG"); break;
    case Format::Svg: bytes = svgBytes(chart, size); break;
    case Format::Pdf: bytes = pdfBytes(chart, size); break;
    }
    // The layout is left at the picture's size; lay the chart out for the screen again.
    if (!ownSize)
        chart.replot(QCustomPlot::rpQueuedReplot);
    return bytes;
}

QImage image(QCustomPlot &chart, QSize size)
{
    size = effectiveSize(chart, size);
    const bool ownSize = size == chart.size();
    QImage result = rasterImage(chart, size);
    if (!ownSize)
        chart.replot(QCustomPlot::rpQueuedReplot);
    return result;
}

void write(QCustomPlot &chart, Format format, QSize size, const QString &path)
{
    // The picture is complete before the save is called, so a failure while drawing leaves the
    // file untouched.
    AtomicFile::write(path, render(chart, format, size));
}

} // namespace ChartExport
