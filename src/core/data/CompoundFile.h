#pragma once
// The stream names of an OLE2 compound file (the container of .xls and of encrypted .xlsx).

#include <QString>
#include <QStringList>

namespace CompoundFile {

inline constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Names of all directory entries; what can be read of a damaged file.
QStringList entryNames(const QString &path);

} // namespace CompoundFile
