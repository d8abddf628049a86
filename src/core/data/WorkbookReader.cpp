#include "core/data/WorkbookReader.h"

#include "core/base/AppError.h"
#include "core/base/RegularFile.h"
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
            // A buffer of exactly the file's size: readAll reserves a third more. In blocks, the
            // first half of the progress.
            QByteArray bytes(file.size(), Qt::Uninitialized);
            constexpr qint64 Block = qint64(8) << 20;
            qint64 got = 0;
            while (got < bytes.size()) {
                if (limits.control)
                    limits.control->throwIfCancelled();
                const qint64 n = file.read(bytes.data() + got, std::min(Block, bytes.size() - got));
                if (n < 0 || file.error() != QFileDevice::NoError)
                    fail(path, file.errorString());
                if (n == 0)
                    break;
                got += n;
                if (limits.control)
                    limits.control->report(got, 2 * bytes.size());
            }
            bytes.truncate(got);
            // The records' reading is the second half.
            WorkbookLimits parsing = limits;
            LoadControl records;
            if (limits.control) {
                records.cancel = limits.control->cancel;
                records.progress = [&limits, got](std::int64_t done, std::int64_t total) {
                    limits.control->report(got + (total > 0 ? done * got / total : 0), 2 * got);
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
