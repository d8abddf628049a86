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

namespace RegularFile {

// What tells whether a file was written to, replaced, cut or grown: its identity, size and the
// times of its last change. A missing file has the default stamp.
struct Stamp
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = -1;
    long long modifiedNs = 0;
    long long changedNs = 0;

    bool operator==(const Stamp &) const = default;
};

Stamp stampOf(const QString &path);

// Throws AppError "Cannot open file "%1". The file changed while it was read." when the file at
// path no longer has the stamp it had before a read.
void requireUnchanged(const QString &path, const Stamp &before);

// Runs a read of the file at path and hands back its result, unless the file changed while it ran
// (written to, cut, grown or replaced): then what was read is dropped and the failure thrown.
template <class Read>
auto readUnchanged(const QString &path, Read read)
{
    const Stamp before = stampOf(path);
    auto result = read();
    requireUnchanged(path, before);
    return result;
}

} // namespace RegularFile
