/*
 * Tells a workbook's format from its first 4096 bytes, passes the path or the loaded bytes to the
 * matching reader and returns the sheet that reader built. The signatures are tried in turn: a ZIP
 * package, flat OpenDocument XML, then the binary .xls forms; what fits none is refused with a
 * reason. A WorkbookFault thrown on the way carries no path, so the handlers at the end turn it
 * into an AppError that names the file.
 */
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
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Marked noreturn because the handlers of readFirstWorksheet end in this call and have no value to
// return.
[[noreturn]] void fail(const QString &path, const QString &reason)
{
    // Both texts go into one arg call, so a path that itself contains "%2" is not filled with the
    // reason.
    throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason));
}

// What the reader tried, by the file's name, and what the head shows instead.
QString notAWorkbook(const QString &path, const QByteArray &head)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool openDocument = suffix == QLatin1String("ods") || suffix == QLatin1String("fods");
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        const auto encoding = head.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
        // The two bytes of the byte order mark are cut off first, and the text goes back to UTF-8
        // for the same test that plain files get.
        const QString text = QStringDecoder(encoding).decode(QByteArrayView(head).sliced(2));
        if (looksLikeFlatOpenDocument(text.toUtf8()))
            return QStringLiteral("The file is a flat OpenDocument spreadsheet written in UTF-16; only UTF-8 ones are read.");
    }
    const QString kind = openDocument ? QStringLiteral("an OpenDocument spreadsheet")
                         : suffix == QLatin1String("xls") ? QStringLiteral("an Excel 97-2003 workbook")
                         : suffix == QLatin1String("xlsx") ? QStringLiteral("an Excel workbook")
                                                           : QStringLiteral("an Excel workbook or an OpenDocument spreadsheet");
    // The head is a peek of up to 4096 bytes, so one below 64 is the whole file and its size is
    // the file's: an empty file is told as 0 bytes.
    if (head.size() < 64)
        return QStringLiteral("The file is not %1: it holds only %2 bytes.").arg(kind).arg(head.size());
    return QStringLiteral("The file is not %1.").arg(kind);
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
        // Both .xlsx and .ods are ZIP packages and start alike, so the package itself has to be
        // looked into to choose between them.
        if (magic.startsWith("PK\x03\x04")) {
            file.close();
            return isOpenDocumentPackage(path) ? readOdsFirstTable(path, locale, limits)
                                               : readXlsxFirstWorksheet(path, locale, limits);
        }
        if (looksLikeFlatOpenDocument(magic)) {
            file.close();
            return readFlatOdsFirstTable(path, locale, limits);
        }
        // The size is compared before readBytes runs, so a file over the limit is refused before
        // memory is spent on it.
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
            // The caller's limits are const, so a copy carries the second half's control. Without
            // a control from the caller the pointer stays null, and the reader sees that none was
            // asked for.
            WorkbookLimits parsing = limits;
            if (limits.control)
                parsing.control = &records;
            return readXlsFirstWorksheet(bytes, locale, parsing);
        }
        throw WorkbookFault{notAWorkbook(path, magic)};
    } catch (const WorkbookFault &fault) {
        fail(path, fault.reason);
    } catch (const std::bad_alloc &) {
        fail(path, QStringLiteral("There is not enough memory to read the workbook."));
    }
}
