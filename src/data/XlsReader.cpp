/*
 * Reads the first worksheet of an .xls workbook through FreeXL into a WorkbookSheet of texts. The
 * order of calls matters: the file is opened, password and sheet count are checked, worksheet 0 is
 * selected, and only then can its dimensions and cells be read. Numbers and dates become text in
 * the form of the given locale. A failure code that stops the reading turns into a WorkbookFault
 * with a readable message.
 */
#include "data/XlsReader.h"

#include "data/CellText.h"
#include "data/NumberText.h"
#include "data/WorkbookFault.h"

#include <QFile>
#include <freexl.h>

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
        // encodeName gives the path in the encoding the platform uses for file names; the
        // temporary lives until freexl_open returns.
        const int code = freexl_open(QFile::encodeName(path).constData(), &handle_);
        if (code != FREEXL_OK)
            throw WorkbookFault{freexlErrorText(code)};
    }
    ~FreeXlHandle()
    {
        if (handle_) // FreeXL wants closing even after a failed open
            freexl_close(handle_);
    }
    // A copy would close the same FreeXL handle twice.
    FreeXlHandle(const FreeXlHandle &) = delete;
    FreeXlHandle &operator=(const FreeXlHandle &) = delete;
    const void *get() const { return handle_; }
    void check(int code) const
    {
        if (code != FREEXL_OK)
            throw WorkbookFault{freexlErrorText(code)};
    }

private:
    const void *handle_ = nullptr;
};

} // namespace

WorkbookSheet readXlsFirstWorksheet(const QString &path, const QLocale &locale)
{
    FreeXlHandle xls(path);
    unsigned int info = 0;
    // A query that fails is passed over here; the checked calls below throw if they fail too.
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw WorkbookFault{QStringLiteral("The workbook is protected by a password.")};
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &info) == FREEXL_OK && info == 0)
        throw WorkbookFault{QStringLiteral("The workbook has no worksheets.")};
    xls.check(freexl_select_active_worksheet(xls.get(), 0));
    unsigned int rows = 0;
    unsigned short cols = 0;
    xls.check(freexl_worksheet_dimensions(xls.get(), &rows, &cols));
    // Tested before the resize below, which creates rows times cols strings at once.
    if (rows > kExcelMaxRows || cols > kExcelMaxCols)
        throw WorkbookFault{QStringLiteral("The worksheet's last used cell lies beyond Excel's limits.")};

    WorkbookSheet sheet;
    // A sheet without cells still counts as one row and one column, although columns then stays
    // empty.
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
                // A 32-bit integer fits a double exactly and has at most 10 digits, so the 15 kept
                // by formatGeneral lose nothing.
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
                // When isoDateText gives a null text, the ISO form delivered by FreeXL is kept.
                if (text.isNull())
                    text = iso;
                break;
            }
            // Empty cells land here and store an empty text.
            default:
                break;
            }
            sheet.columns[c][r] = std::move(text);
        }
    }
    return sheet;
}
