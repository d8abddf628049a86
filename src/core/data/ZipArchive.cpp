#include "core/data/ZipArchive.h"

#include "core/base/RegularFile.h"

#include "core/data/WorkbookFault.h"

#include <QCoreApplication>
#include <QFile>
#include <zip.h>

namespace {

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

ZipArchive::ZipArchive(const QString &path, std::int64_t budget) : budget_(budget), left_(budget)
{
    RegularFile::require(path);
    int code = 0;
    // No consistency check: Excel opens archives whose local headers differ from the central
    // directory; a part that is really damaged fails when it is read.
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive_)
        throw WorkbookFault{QStringLiteral("The workbook is damaged (%1).").arg(zipErrorText(code))};
}

ZipArchive::~ZipArchive()
{
    if (archive_)
        zip_discard(archive_);
}

std::int64_t ZipArchive::locate(const QString &name) const
{
    const zip_int64_t index = zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index >= 0 || !name.contains(u'/'))
        return index;
    // Some writers separate the folders of part names with backslashes.
    return zip_name_locate(archive_, QString(name).replace(u'/', u'\\').toUtf8().constData(), ZIP_FL_NOCASE);
}

bool ZipArchive::contains(const QString &name) const { return locate(name) >= 0; }

QString ZipArchive::budgetText() const { return QStringLiteral("%1 MB").arg(budget_ >> 20); }

void ZipArchive::exceeded() const
{
    throw WorkbookFault{QStringLiteral("The workbook unpacks to more than %1; it is refused.").arg(budgetText())};
}

std::unique_ptr<ZipArchive::Part> ZipArchive::open(const QString &name)
{
    const std::int64_t index = locate(name);
    if (index < 0)
        throw WorkbookFault{QStringLiteral("The workbook is damaged (%1 is missing).").arg(name)};
    zip_stat_t st;
    zip_stat_init(&st);
    // The declared size refuses an honest bomb at once; read() counts what really comes out.
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)
        && st.size > static_cast<zip_uint64_t>(left_))
        exceeded();
    zip_file *file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        throw WorkbookFault{QStringLiteral("The workbook is damaged (%1: %2).")
                                .arg(name, QString::fromUtf8(zip_strerror(archive_)))};
    return std::unique_ptr<Part>(new Part(*this, file, name));
}

ZipArchive::Part::Part(ZipArchive &archive, zip_file *file, QString name)
    : archive_(archive), file_(file), name_(std::move(name))
{
}

ZipArchive::Part::~Part() { zip_fclose(file_); }

QByteArray ZipArchive::Part::read(std::int64_t max)
{
    QByteArray chunk(static_cast<qsizetype>(max), Qt::Uninitialized);
    chunk.truncate(static_cast<qsizetype>(read(chunk.data(), max)));
    return chunk;
}

std::int64_t ZipArchive::Part::read(char *into, std::int64_t max)
{
    if (atEnd_)
        return 0;
    const zip_int64_t got = zip_fread(file_, into, static_cast<zip_uint64_t>(max));
    if (got < 0)
        throw WorkbookFault{QStringLiteral("The workbook is damaged (%1: %2).")
                                .arg(name_, QString::fromUtf8(zip_file_strerror(file_)))};
    if (got == 0)
        atEnd_ = true;
    archive_.left_ -= got;
    if (archive_.left_ < 0)
        archive_.exceeded();
    return got;
}
