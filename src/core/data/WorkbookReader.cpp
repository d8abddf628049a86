#include "core/data/WorkbookReader.h"

#include "core/base/AppError.h"
#include "core/data/CompoundFile.h"
#include "core/data/OdsReader.h"
#include "core/data/WorkbookFault.h"
#include "core/data/XlsReader.h"
#include "core/data/XlsxReader.h"

#include <QDir>
#include <QFile>

namespace {

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason));
}

bool isEncryptedPackage(const QString &path)
{
    const QStringList names = CompoundFile::entryNames(path);
    return std::any_of(names.cbegin(), names.cend(), [](const QString &name) {
        return name.compare(u"EncryptionInfo", Qt::CaseInsensitive) == 0
               || name.compare(u"EncryptedPackage", Qt::CaseInsensitive) == 0;
    });
}

} // namespace

WorkbookSheet readFirstWorksheet(const QString &path, const QLocale &locale, const WorkbookLimits &limits)
{
    QByteArray magic;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail(path, file.errorString());
        magic = file.read(4096);
    }
    try {
        // The content decides, not the name: a workbook saved under the other extension still opens.
        if (magic.startsWith("PK\x03\x04"))
            return isOpenDocumentPackage(path) ? readOdsFirstTable(path, locale, limits)
                                               : readXlsxFirstWorksheet(path, locale, limits);
        if (looksLikeFlatOpenDocument(magic))
            return readFlatOdsFirstTable(path, locale);
        if (magic.startsWith(QByteArray(CompoundFile::kSignature, 8))) {
            if (isEncryptedPackage(path))
                throw WorkbookFault{QStringLiteral("The workbook is protected by a password.")};
            return readXlsFirstWorksheet(path, locale);
        }
        throw WorkbookFault{QStringLiteral("The file is not an Excel workbook.")};
    } catch (const WorkbookFault &fault) {
        fail(path, fault.reason);
    } catch (const std::bad_alloc &) {
        fail(path, QStringLiteral("There is not enough memory to read the workbook."));
    }
}
