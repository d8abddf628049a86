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
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return;
    throw AppError(QStringLiteral("Cannot open file \"%1\". It is not a regular file.")
                       .arg(QDir::toNativeSeparators(path)));
}

} // namespace RegularFile
