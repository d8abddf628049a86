/*
 * Names, draws and writes the bitmap files of an export, leaving the drawing to ChartExport and
 * turning a failed open, save or flush into an AppError.
 */
#include "app/ChartPicture.h"

#include "app/ChartExport.h"

#include "core/base/AppError.h"

#include <QFile>
#include <qcustomplot.h>


namespace ChartPicture {

QStringList fileNames(const QString &base)
{
    return {base + QStringLiteral(".bmp"), base + QStringLiteral("-pp.bmp"), base + QStringLiteral("-ppp.bmp")};
}

QImage render(QCustomPlot &chart) { return ChartExport::image(chart); }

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
    // Buffered bytes may reach the disk only here, so a full disk is reported now and not lost
    // when the destructor closes the file.
    if (!file.flush())
        fail(file.errorString());
}

} // namespace ChartPicture
