#pragma once
// Reading a data base or project file into its lines.

#include <QString>
#include <QStringList>

// Throws AppError "Cannot open file ..." when the file cannot be read.
QStringList readDataBaseLines(const QString &path);
