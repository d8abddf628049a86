/*
 * Reads a file's lines by handing the path to TextFile::readLines.
 */
#include "data/DataBaseFile.h"

#include "data/TextFileDecoding.h"

QStringList readDataBaseLines(const QString &path) { return TextFile::readLines(path); }
