#include "app/ChartPicture.h"

#include "core/base/AppError.h"

#include <QFile>
#include <qcustomplot.h>

#include <algorithm>

namespace ChartPicture {

QStringList fileNames(const QString &base)
{
    return {base + QStringLiteral(".bmp"), base + QStringLiteral("-pp.bmp"), base + QStringLiteral("-ppp.bmp")};
}

QImage render(QCustomPlot &chart)
{
    // A window made very small leaves a chart of no pixels; a bitmap needs at least one.
    const int width = std::max(1, chart.width());
    const int height = std::max(1, chart.height());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QCPPainter painter(&image);
    // Draws through the chart's own layers only, so child widgets such as the portrait's axis
    // names stay out, and lays the chart out for this size even when its tab was never shown.
    chart.toPainter(&painter, width, height);
    painter.end();
    return image;
}

void writeBitmap(const QImage &image, const QString &path)
{
    QFile file(path);
    auto fail = [&path](const QString &reason) {
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(file.errorString());
    if (!image.save(&file, "BMP"))
        fail(file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("The picture was not written"));
    if (!file.flush())
        fail(file.errorString());
}

} // namespace ChartPicture
