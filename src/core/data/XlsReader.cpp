#include "core/data/XlsReader.h"

#include "core/data/CellText.h"
#include "core/base/NumberText.h"
#include "core/data/WorkbookFault.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <freexl.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VESPRAL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESPRAL_ASAN 1
#endif
#endif
#ifdef VESPRAL_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

QString freexlErrorText(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("The file does not exist.");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("There is not enough memory to read the workbook.");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("The file holds no Excel workbook.");
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
    case FREEXL_BIFF_UNSELECTED_SHEET:
        return QStringLiteral("The workbook has no worksheets.");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("The workbook's texts are in an unsupported character set.");
    default:
        return QStringLiteral("The workbook is damaged (FreeXL error %1).").arg(code);
    }
}

class FreeXlHandle
{
public:
    explicit FreeXlHandle(const QString &path)
    {
        const int code = freexl_open(QFile::encodeName(path).constData(), &handle_);
        if (code != FREEXL_OK) {
            // FreeXL wants closing even after a failed open, and a throwing constructor
            // runs no destructor.
            close();
            throw WorkbookFault{freexlErrorText(code)};
        }
        // FreeXL 1.0.6 answers some records cut short with success and no workbook.
        if (!handle_)
            throw WorkbookFault{QStringLiteral("The workbook is damaged.")};
    }
    ~FreeXlHandle() { close(); }
    FreeXlHandle(const FreeXlHandle &) = delete;
    FreeXlHandle &operator=(const FreeXlHandle &) = delete;
    const void *get() const { return handle_; }
    void check(int code) const
    {
        if (code != FREEXL_OK)
            throw WorkbookFault{freexlErrorText(code)};
    }

private:
    void close()
    {
        if (handle_)
            freexl_close(handle_);
        handle_ = nullptr;
    }

    const void *handle_ = nullptr;
};

WorkbookSheet readWithFreeXl(const QString &path, const QLocale &locale)
{
    FreeXlHandle xls(path);
    unsigned int info = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw WorkbookFault{QStringLiteral("The workbook is protected by a password.")};
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &info) == FREEXL_OK && info == 0)
        throw WorkbookFault{QStringLiteral("The workbook has no worksheets.")};
    xls.check(freexl_select_active_worksheet(xls.get(), 0));
    unsigned int rows = 0;
    unsigned short cols = 0;
    xls.check(freexl_worksheet_dimensions(xls.get(), &rows, &cols));
    if (rows > kExcelMaxRows || cols > kExcelMaxCols)
        throw WorkbookFault{QStringLiteral("The worksheet's last used cell lies beyond Excel's limits.")};

    WorkbookSheet sheet;
    sheet.rows = std::max(1u, rows);
    sheet.cols = std::max<int>(1, cols);
    sheet.columns.resize(cols);
    for (auto &column : sheet.columns)
        column.resize(rows);
    const QChar decimalPoint = locale.decimalPoint().at(0);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue value;
            xls.check(freexl_get_cell_value(xls.get(), r, c, &value));
            QString text;
            switch (value.type) {
            case FREEXL_CELL_INT:
                text = NumberText::formatGeneral(value.value.int_value, decimalPoint);
                break;
            case FREEXL_CELL_DOUBLE:
                text = NumberText::formatGeneral(value.value.double_value, decimalPoint);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                text = QString::fromUtf8(value.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                const QString iso = QString::fromUtf8(value.value.text_value);
                text = CellText::isoDateText(iso, locale);
                if (text.isNull())
                    text = iso;
                break;
            }
            default:
                break;
            }
            sheet.columns[c][r] = std::move(text);
        }
    }
    return sheet;
}

// What the reading child sends back.
enum class Outcome : quint8 { Sheet, Fault, NoMemory };

QByteArray encodeOutcome(const QString &path, const QLocale &locale)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    WorkbookSheet sheet;
    try {
        sheet = readWithFreeXl(path, locale);
    } catch (const WorkbookFault &fault) {
        out << Outcome::Fault << fault.reason;
        return bytes;
    } catch (const std::bad_alloc &) {
        out << Outcome::NoMemory;
        return bytes;
    }
    out << Outcome::Sheet << qint64(sheet.rows) << qint64(sheet.cols) << qint64(sheet.columns.size());
    for (const auto &column : sheet.columns) {
        out << qint64(column.size());
        for (const QString &text : column)
            out << text;
    }
    return bytes;
}

WorkbookSheet decodeOutcome(const QByteArray &bytes)
{
    const WorkbookFault damaged{QStringLiteral("The workbook is damaged.")};
    QDataStream in(bytes);
    Outcome outcome{};
    in >> outcome;
    if (outcome == Outcome::Fault) {
        QString reason;
        in >> reason;
        throw WorkbookFault{in.status() == QDataStream::Ok ? reason : damaged.reason};
    }
    if (outcome == Outcome::NoMemory)
        throw std::bad_alloc();
    qint64 rows = 0;
    qint64 cols = 0;
    qint64 columns = 0;
    in >> rows >> cols >> columns;
    if (in.status() != QDataStream::Ok || outcome != Outcome::Sheet || columns < 0 || columns > cols)
        throw damaged;
    WorkbookSheet sheet;
    sheet.rows = rows;
    sheet.cols = cols;
    sheet.columns.resize(static_cast<std::size_t>(columns));
    for (auto &column : sheet.columns) {
        qint64 length = 0;
        in >> length;
        if (in.status() != QDataStream::Ok || length < 0 || length > rows)
            throw damaged;
        column.resize(static_cast<std::size_t>(length));
        for (QString &text : column)
            in >> text;
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        throw damaged;
    return sheet;
}

void writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += written;
    }
}

// Everything the child writes until it closes the pipe, or until the deadline.
bool readAll(int fd, QByteArray &bytes, QDeadlineTimer deadline)
{
    char buffer[1 << 16];
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0) {
            if (deadline.hasExpired())
                return false;
            continue;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, got);
    }
}

} // namespace

// FreeXL reads beyond its own buffers on some damaged files, so it runs in a child process of
// its own: a crash or a hang there is a damaged workbook, never the end of the program.
WorkbookSheet readXlsFirstWorksheet(const QString &path, const QLocale &locale)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw WorkbookFault{QStringLiteral("The workbook reader cannot start (%1).").arg(QString::fromLocal8Bit(std::strerror(errno)))};
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        throw WorkbookFault{QStringLiteral("The workbook reader cannot start (%1).").arg(QString::fromLocal8Bit(std::strerror(error)))};
    }
    if (child == 0) {
        // A fault in FreeXL ends this child quietly; handlers inherited from the parent (a
        // fuzzer's or a sanitizer's) would report it as the parent's own.
#ifdef VESPRAL_ASAN
        __sanitizer_set_death_callback(nullptr);
#endif
        for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
            std::signal(signal, SIG_DFL);
        ::close(pipeFds[0]);
        writeAll(pipeFds[1], encodeOutcome(path, locale));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray bytes;
    const bool complete = readAll(pipeFds[0], bytes, QDeadlineTimer(std::chrono::minutes(2)));
    ::close(pipeFds[0]);
    if (!complete)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw WorkbookFault{QStringLiteral("The workbook is damaged.")};
    return decodeOutcome(bytes);
}
