#pragma once
// A chart as a picture: the file names of an export, the chart drawn into an image, the bitmap file.

#include <QImage>
#include <QString>
#include <QStringList>

class QCustomPlot;

namespace ChartPicture {

// The files for a chosen name, Graph first: name.bmp, name-pp.bmp, name-ppp.bmp. The name is
// taken as it is, so "result.bmp" gives "result.bmp.bmp".
QStringList fileNames(const QString &base);

// The whole chart as it draws itself now (zoom, series, legend, 3D view), at its current size, on
// a white image. Widgets placed over the chart are not part of it.
QImage render(QCustomPlot &chart);

// Writes the image as a Windows bitmap, replacing a file of that name. Throws AppError.
void writeBitmap(const QImage &image, const QString &path);

} // namespace ChartPicture
