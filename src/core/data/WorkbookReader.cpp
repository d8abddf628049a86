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
            LoadControl reading, records;
            if (limits.control) {
                reading.cancel = records.cancel = limits.control->cancel;
                reading.progress = [&limits](std::int64_t done, std::int64_t total) {
                    limits.control->report(done, 2 * total);
                };
            }
            const QByteArray bytes = TextFile::readBytes(path, reading);
            WorkbookLimits parsing = limits;
            if (limits.control) {
                const std::int64_t size = bytes.size();
                records.progress = [&limits, size](std::int64_t done, std::int64_t total) {
                    limits.control->report(size + (total > 0 ? done * size / total : 0), 2 * size);
                };
                parsing.control = &records;
            }
            return readXlsFirstWorksheet(bytes, locale, parsing);
        }
        throw WorkbookFault{QStringLiteral("The file is not an Excel workbook.")};
    } catch (const WorkbookFault &fault) {
        fail(path, fault.reason);
    } catch (const std::bad_alloc &) {
        fail(path, QStringLiteral("There is not enough memory to read the workbook."));
    }
}
