#include "core/data/WorkbookReader.h"

#include "core/base/AppError.h"
#include "core/base/RegularFile.h"
#include "core/base/TextFileDecoding.h"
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

} // namespace

WorkbookSheet readFirstWorksheet(const QString &path, const QLocale &locale, const WorkbookLimits &limits)
{
    RegularFile::require(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    try {
        // The content decides, not the name: a workbook saved under the other extension still opens.
        const QByteArray magic = file.peek(4096);
        if (magic.startsWith("PK\x03\x04")) {
            file.close();
            return isOpenDocumentPackage(path) ? readOdsFirstTable(path, locale, limits)
                                               : readXlsxFirstWorksheet(path, locale, limits);
        }
        if (looksLikeFlatOpenDocument(magic)) {
            file.close();
            return readFlatOdsFirstTable(path, locale, limits);
        }
        if (magic.startsWith(QByteArray(CompoundFile::kSignature, 8)) || Xls::isBareBiff(magic.left(8))) {
            // An .xls is read whole: its streams are scattered over the file.
            if (file.size() > limits.maxUnpackedBytes)
                throw WorkbookFault{QStringLiteral("The workbook is larger than %1 MB; it is refused.").arg(limits.maxUnpackedBytes >> 20)};
            file.close();
            // Read as text files are, in pieces that report and watch Cancel: the first half of
            // the progress, the records the second.
            const LoadControl whole = limits.control ? *limits.control : LoadControl{};
            const QByteArray bytes = TextFile::readBytes(path, whole.stage(0, 2));
            const LoadControl records = whole.stage(1, 2, bytes.size());
            WorkbookLimits parsing = limits;
            if (limits.control)
                parsing.control = &records;
            return readXlsFirstWorksheet(bytes, locale, parsing);
        }
        throw WorkbookFault{QStringLiteral("The file is not an Excel workbook.")};
    } catch (const WorkbookFault &fault) {
        fail(path, fault.reason);
    } catch (const std::bad_alloc &) {
        fail(path, QStringLiteral("There is not enough memory to read the workbook."));
    }
}
