#pragma once
// Readers open only regular files: opening a FIFO or a device named as a file would block in
// open() or read without end.

#include <QString>

namespace RegularFile {

// Throws AppError "Cannot open file "%1". It is not a regular file." when the path names
// something that exists and is not a regular file (a FIFO, a device, a socket, a folder).
// A missing path passes: the open that follows reports it in its own words.
void require(const QString &path);

} // namespace RegularFile
