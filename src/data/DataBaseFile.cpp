#include "data/DataBaseFile.h"

#include "app/AppError.h"

#include <QFile>

QStringList readDataBaseLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}
