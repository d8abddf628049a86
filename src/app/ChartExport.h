#pragma once
// Charts written as pictures in a chosen format and size: the window's Export charts, its
// picture files and the command line all draw through here.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

class QCustomPlot;

namespace ChartExport {

enum class Format { Bmp, Png, Svg, Pdf };

// "bmp", "png", "svg", "pdf" (any case); nothing for another name.
std::optional<Format> formatFromName(const QString &name);
QString suffix(Format format);

// What each chart adds to the chosen name, in chart order (Chart1 to Chart4, the invariants'
// Chart7 and Chart8, then the spectrum's): "", "-pp", "-ppp", "-dp", "-ly", "-d2", "-sp".
QStringList chartStems();

// The files of an export for a chosen stem, one per chart stem ("", "-pp", "-ppp", ...):
// stem.ext, stem-pp.ext, ...
QStringList fileNames(const QString &base, const QStringList &chartStems, Format format);

// The chart as it draws itself now (zoom, series, legend, 3D view), laid out for the size (its
// own size when the size is empty), on white. Widgets placed over the chart are not part of it.
// Pixel formats at that many pixels, vector formats at that many points.
QByteArray render(QCustomPlot &chart, Format format, QSize size = {});
// The same as a white image.
QImage image(QCustomPlot &chart, QSize size = {});

// Renders and writes through the atomic save: a failed write leaves no half-written file.
// Throws AppError "Cannot create file ...".
void write(QCustomPlot &chart, Format format, QSize size, const QString &path);

} // namespace ChartExport
