/*
 * Uses stat() on a path, never an open file, to turn away what is not a regular file and to notice
 * a change during a read. The stamp taken before the read is compared with a fresh one afterwards.
 * No state is kept between calls.
 */
#include "core/base/RegularFile.h"

#include "core/base/AppError.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace RegularFile {

void require(const QString &path)
{
    // stat() follows links and never waits for a writer, unlike open() on a FIFO.
    struct stat info {};
    // Any failure of stat() passes, not just a missing path.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return;
    throw AppError(QStringLiteral("Cannot open file \"%1\". It is not a regular file.")
                       .arg(QDir::toNativeSeparators(path)));
}

Stamp stampOf(const QString &path)
{
    struct stat info {};
    Stamp stamp;
    // Size stays -1 here, so a file that vanishes or appears during the read compares unequal.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.device = static_cast<unsigned long long>(info.st_dev);
    stamp.inode = static_cast<unsigned long long>(info.st_ino);
    stamp.size = static_cast<long long>(info.st_size);
    stamp.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    // Setting the modification time back still moves this one.
    stamp.changedNs = static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
    return stamp;
}

void requireUnchanged(const QString &path, const Stamp &before)
{
    if (stampOf(path) == before)
        return;
    throw AppError(QStringLiteral("Cannot open file \"%1\". The file changed while it was read.")
                       .arg(QDir::toNativeSeparators(path)));
}

} // namespace RegularFile
