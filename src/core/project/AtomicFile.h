#pragma once
// Replacing a file without ever leaving a damaged one: the bytes go into a temporary file
// beside it, which is renamed over the old file only when every byte has been written.

#include <QByteArray>
#include <QString>
#include <functional>

namespace AtomicFile {

// Throws AppError "Cannot create file "%1". %2" (the path, the reason); the old file is
// then untouched and no temporary file is left behind.
void write(const QString &path, const QByteArray &bytes);

// The same for bytes made piece by piece: produce calls its argument with each piece in order,
// so that a large file never stands whole in memory.
using PieceWriter = std::function<void(const QByteArray &piece)>;
void write(const QString &path, const std::function<void(const PieceWriter &)> &produce);

} // namespace AtomicFile
