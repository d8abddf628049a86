/*
 * Turns the first table of an OpenDocument spreadsheet, either the content.xml of a zipped package
 * or one flat XML file, into the text cells of a WorkbookSheet. The two entry functions each wrap
 * their input in a byte source and pass it to the same table reading, which runs TableCells over
 * the XML, in pieces cut at table rows. TableCells gathers text per cell, then per row, and writes
 * to the sheet when the row ends, since the row's repeat count applies to the whole of it. Its
 * remaining state lets one piece continue where another stopped. Input that cannot be read is
 * reported by throwing WorkbookFault.
 */
#include "core/data/OdsReader.h"

#include "core/base/NumberText.h"
#include "core/data/CellText.h"
#include "core/data/WorkbookFault.h"
#include "core/data/XmlPieces.h"
#include "core/data/XmlScanner.h"
#include "core/data/ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Ods {

// Adds up an ISO 8601 duration unit by unit: "PT1H30M" gives 3600 + 1800 = 5400, and "-P1DT2H"
// gives -(86400 + 7200) = -93600. Text that does not fit gives nullopt, not a partial sum, so the
// caller can fall back to the displayed text.
std::optional<double> durationSeconds(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(u'-')) {
        negative = true;
        text = text.mid(1);
    }
    // The shortest duration with a value has three characters, such as "P1D".
    if (!text.startsWith(u'P') || text.size() < 3)
        return std::nullopt;
    double seconds = 0.0;
    bool inTime = false, any = false;
    qsizetype i = 1;
    while (i < text.size()) {
        // The T parts days and weeks from hours, minutes and seconds. It also decides what M
        // means: minutes after it, months (refused) before it.
        if (text[i] == u'T') {
            if (inTime)
                return std::nullopt;
            inTime = true;
            ++i;
            continue;
        }
        const qsizetype from = i;
        while (i < text.size() && (text[i].isDigit() || text[i] == u'.' || text[i] == u','))
            ++i;
        // Either no digits stand before the unit, or the text ends without one. The second test
        // also keeps the read of text[i] below inside the text.
        if (i == from || i == text.size())
            return std::nullopt;
        // ISO 8601 allows a comma or a point before the decimals, so the separator is chosen for
        // each number: "PT1,5S" and "PT1.5S" both give 1.5.
        const auto number = NumberText::parse(text.mid(from, i - from), text.mid(from, i - from).contains(u',') ? u',' : u'.');
        if (!number)
            return std::nullopt;
        const char16_t unit = text[i++].unicode();
        if (!inTime && unit == u'D')
            seconds += *number * 86400.0;
        else if (!inTime && unit == u'W')
            seconds += *number * 7 * 86400.0;
        else if (inTime && unit == u'H')
            seconds += *number * 3600.0;
        else if (inTime && unit == u'M')
            seconds += *number * 60.0;
        else if (inTime && unit == u'S')
            seconds += *number;
        else
            return std::nullopt; // years and months have no fixed length
        any = true;
    }
    if (!any)
        return std::nullopt;
    return negative ? -seconds : seconds;
}

} // namespace Ods

namespace {

constexpr auto kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr auto kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr auto kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr auto kMimeType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr auto kTemplateMimeType = "application/vnd.oasis.opendocument.spreadsheet-template";

// N counts the literal's closing NUL, hence N - 1. The sizes are compared first, so memcmp never
// reads past the end of name.
template <std::size_t N>
bool is(std::string_view name, const char (&literal)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

QString utf8Text(std::string_view bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// A repeat count: at least 1; a claim beyond any sheet is kept large, not exact.
std::int64_t repeatOf(std::optional<std::string_view> value)
{
    if (!value)
        return 1;
    std::int64_t count = 0;
    const auto result = std::from_chars(value->data(), value->data() + value->size(), count);
    // On overflow from_chars leaves count at 0, which would pass for a repeat of 1 below; the cap
    // is returned instead.
    if (result.ec == std::errc::result_out_of_range)
        return std::int64_t(1) << 40;
    if (result.ec != std::errc() || count < 1)
        return 1;
    // The cap of 2^40 is far beyond a sheet's limits, yet small enough to be added to a row or
    // column number in 64 bits before that sum is checked.
    return std::min(count, std::int64_t(1) << 40);
}

[[noreturn]] void beyondLimits()
{
    throw WorkbookFault{QStringLiteral("The table's last used cell lies beyond the limits of %1 rows and %2 columns.")
                            .arg(kExcelMaxRows)
                            .arg(kExcelMaxCols)};
}

// Those of the first table's cells that one piece of the XML gives (see XmlPieces). A guess
// starts between the rows of the first table, its rows counted from where the piece begins.
class TableCells
{
public:
    // TableCells keeps a pointer to its Setup, so the Setup must outlive the readers made from it.
    struct Setup
    {
        QLocale locale;
        std::string decimalPoint; // UTF-8
    };

    // A fragment has no root element or table start of its own, so it begins as if both had been
    // read: root checked, depth 1.
    TableCells(const Setup &setup, bool fragment)
        : setup_(&setup), locale_(setup.locale), fragment_(fragment), rootChecked_(fragment), tableDepth_(fragment ? 1 : 0)
    {
    }

    // Returns true when the first table or the document has ended, false when only the piece has.
    // After false the state stays as it is, open cell included, so that reading can go on with the
    // next piece.
    bool read(XmlScanner &xml, WorkbookSheet &sheet)
    {
        using Token = XmlScanner::Token;
        for (;;) {
            switch (xml.next()) {
            case Token::StartElement:
                // Checked at the first element, before any element is judged by its local name.
                if (!rootChecked_)
                    checkRoot(xml);
                startElement(xml);
                // A start tag can add text as well: a string value held in an attribute, a run of
                // spaces, a tab or a line break.
                checkTextRoom(sheet);
                break;
            case Token::EndElement:
                if (endElement(xml.name(), sheet))
                    return true;
                break;
            case Token::Characters:
                if (collecting()) {
                    xml.appendText(text_);
                    checkTextRoom(sheet);
                }
                break;
            case Token::EndDocument:
                if (!rootChecked_)
                    throw WorkbookFault{QStringLiteral("The file is not an OpenDocument spreadsheet.")};
                return true;
            case Token::EndOfPiece:
                return false;
            }
        }
    }

    // Tests for the state a guess assumes at its start: inside the first table, with no cell open
    // and no cells waiting for their row to end.
    bool atRowStart() const
    {
        return rootChecked_ && tableDepth_ == 1 && !done_ && !inCell_ && rowCells_.empty() && paragraphDepth_ == 0
               && ignoredDepth_ == 0;
    }
    // A guess counts its rows from 0, so they move down by the rows read before it: with row_ at
    // 500, its row 3 is row 503. A piece that is no guess already has the true numbers.
    std::int64_t rowShift(const TableCells &piece) const { return piece.fragment_ ? row_ : 0; }
    // A guess could check only its own rows and repeats against the limits; here they are added to
    // what was read before it.
    bool canAdopt(const TableCells &piece) const
    {
        return rowShift(piece) + piece.maxRow_ <= kExcelMaxRows && expanded_ + piece.expanded_ <= kOdsMaxExpandedCells;
    }

    // Puts this reader in the state in which the piece ended. The totals (last used row and
    // column, expanded cells) are combined, while the position and the open elements are replaced.
    // The shift must be taken first, because row_ changes on the way.
    void adopt(const TableCells &piece)
    {
        const std::int64_t shift = rowShift(piece);
        // A maxRow_ of 0 means that the piece stored no cell. Adding the shift to it would make
        // its empty rows count as used.
        if (piece.maxRow_ > 0)
            maxRow_ = std::max(maxRow_, piece.maxRow_ + shift);
        maxCol_ = std::max(maxCol_, piece.maxCol_);
        expanded_ += piece.expanded_;
        row_ = piece.row_ + shift;
        // A guess that met no row start holds only initial values here; the row data of this
        // reader stay in force.
        if (piece.sawRow_ || !piece.fragment_) {
            col_ = piece.col_;
            rowRepeat_ = piece.rowRepeat_;
            rowCells_ = piece.rowCells_;
            rowText_ = piece.rowText_;
        }
        rootChecked_ = piece.rootChecked_;
        done_ = piece.done_;
        tableDepth_ = piece.tableDepth_;
        cellRepeat_ = piece.cellRepeat_;
        inCell_ = piece.inCell_;
        hasStringValue_ = piece.hasStringValue_;
        paragraphDepth_ = piece.paragraphDepth_;
        ignoredDepth_ = piece.ignoredDepth_;
        paragraphs_ = piece.paragraphs_;
        type_ = piece.type_;
        value_ = piece.value_;
        text_ = piece.text_;
    }

    // A table without any text still gives a sheet of one row and one column.
    void finish(WorkbookSheet &sheet) const
    {
        sheet.rows = std::max<std::int64_t>(1, maxRow_);
        sheet.cols = std::max<std::int64_t>(1, maxCol_);
    }

private:
    enum class Type { None, Number, Date, Time, Boolean, String };
    // One cell of the row being read. Offsets are kept, not views, because rowText_ may move as it
    // grows; the copies of a repeated cell share one stretch of it.
    struct RowCell
    {
        std::int64_t col;
        std::size_t from, length; // in rowText_
    };

    // A guess keeps few repeated cells: more are expanded in order.
    static constexpr std::int64_t kGuessExpandedCells = 4'000'000;

    [[noreturn]] static void giveUp() { throw WorkbookFault{QStringLiteral("the piece needs the cells before it")}; }

    // The elements are told by their local names; that holds only for the usual prefixes.
    void checkRoot(XmlScanner &xml)
    {
        rootChecked_ = true;
        const std::string_view name = xml.name();
        if (!is(name, "document-content") && !is(name, "document"))
            throw WorkbookFault{QStringLiteral("The file is not an OpenDocument spreadsheet.")};
        const auto office = xml.attribute("xmlns:office");
        const auto table = xml.attribute("xmlns:table");
        const auto text = xml.attribute("xmlns:text");
        // The text namespace may be undeclared, but if declared it must be the usual one.
        // Attributes are asked for with their prefix, such as "table:formula", so under another
        // prefix they would not be found.
        if (!office || *office != kOfficeNs || !table || *table != kTableNs || (text && *text != kTextNs))
            throw WorkbookFault{QStringLiteral("The spreadsheet names its XML namespaces in an unusual way and cannot be read.")};
    }

    // Characters count as cell text only inside a paragraph of an open cell, outside notes and
    // frames, and when no string value has already given the text.
    bool collecting() const { return inCell_ && paragraphDepth_ > 0 && ignoredDepth_ == 0 && !hasStringValue_; }

    void startElement(XmlScanner &xml)
    {
        const std::string_view name = xml.name();
        // Tables can be nested. Those inside the first one raise the depth to 2 or more, and their
        // rows and cells are then passed over.
        if (is(name, "table")) {
            ++tableDepth_;
            return;
        }
        if (tableDepth_ != 1 || done_)
            return;
        if (is(name, "table-row")) {
            rowRepeat_ = repeatOf(xml.attribute("table:number-rows-repeated"));
            col_ = 0;
            rowCells_.clear();
            rowText_.clear();
            sawRow_ = true;
        } else if (is(name, "table-cell") || is(name, "covered-table-cell")) {
            if (fragment_ && !sawRow_)
                giveUp(); // its column follows cells before the piece
            startCell(xml);
        } else if (inCell_) {
            // Comments, drawings and notes have paragraphs of their own, which must not run into
            // the text of the cell.
            if (is(name, "annotation") || is(name, "frame") || is(name, "note")) {
                ++ignoredDepth_;
            } else if (is(name, "p") || is(name, "h")) {
                // The count goes up only for outermost paragraphs that belong to the cell, as it
                // stands after those two tests. From the second one on a line break comes first:
                // paragraphs "a" and "b" give "a\nb".
                if (paragraphDepth_ == 0 && ignoredDepth_ == 0 && paragraphs_++ > 0 && !hasStringValue_)
                    text_ += '\n';
                ++paragraphDepth_;
            } else if (collecting()) {
                // Stands for a run of spaces, one if no count is given. The cap of 1024 bounds
                // what a single element can add before the text budget is checked.
                if (is(name, "s"))
                    text_.append(static_cast<std::size_t>(std::min<std::int64_t>(repeatOf(xml.attribute("text:c")), 1024)), ' ');
                else if (is(name, "tab"))
                    text_ += '\t';
                else if (is(name, "line-break"))
                    text_ += '\n';
            }
        }
    }

    // The budget is counted while a cell's text is gathered, not once it stands: a cell of a
    // gigabyte is refused before it takes one.
    void checkTextRoom(const WorkbookSheet &sheet) const
    {
        if (static_cast<std::int64_t>(text_.size() + rowText_.size()) > sheet.textRoom())
            sheet.textTooLong(col_, row_);
    }

    // "of:=#N/A": a formula that is nothing but an error value.
    static bool isErrorFormula(XmlScanner &xml)
    {
        const auto formula = xml.attribute("table:formula");
        if (!formula)
            return false;
        std::string_view text = *formula;
        // Drops a prefix such as "of:" but leaves a colon that comes after the equals sign, as in
        // "=A1:B2".
        if (const std::size_t colon = text.find(':'); colon != std::string_view::npos && colon < text.find('='))
            text.remove_prefix(colon + 1);
        static constexpr std::string_view errors[] = {"=#N/A", "=#DIV/0!", "=#VALUE!", "=#REF!", "=#NAME?", "=#NUM!", "=#NULL!"};
        // The whole formula must match, so "=#N/A+1" is not taken for an error value.
        return std::find(std::begin(errors), std::end(errors), text) != std::end(errors);
    }

    // Resets what the previous cell left behind before anything can return early. A cell without a
    // value type stays Type::None and takes its text from its paragraphs.
    void startCell(XmlScanner &xml)
    {
        inCell_ = true;
        cellRepeat_ = repeatOf(xml.attribute("table:number-columns-repeated"));
        text_.clear();
        value_.clear();
        paragraphs_ = 0;
        hasStringValue_ = false;
        type_ = Type::None;
        const auto type = xml.attribute("office:value-type");
        if (!type)
            return;
        // A formula whose result is an error stores 0 (or an empty string) beside the error it
        // shows: the cell shows the error, as the spreadsheet does.
        if (xml.attribute("calcext:value-type") == std::optional<std::string_view>("error") || isErrorFormula(xml)) {
            // With no string value set, the paragraphs are gathered, and they hold the error as
            // shown.
            type_ = Type::String;
            return;
        }
        // A missing attribute leaves value_ empty, as cleared above.
        const auto keep = [this, &xml](const char *attribute) {
            if (const auto value = xml.attribute(attribute))
                value_.assign(value->data(), value->size());
        };
        if (is(*type, "float") || is(*type, "percentage") || is(*type, "currency")) {
            type_ = Type::Number;
            keep("office:value");
        } else if (is(*type, "date")) {
            type_ = Type::Date;
            keep("office:date-value");
        } else if (is(*type, "time")) {
            type_ = Type::Time;
            keep("office:time-value");
        } else if (is(*type, "boolean")) {
            type_ = Type::Boolean;
            keep("office:boolean-value");
        } else {
            // Unknown value types are handled as strings too. A string value in the attribute
            // takes precedence over the paragraphs, which are then not gathered.
            type_ = Type::String;
            if (const auto value = xml.attribute("office:string-value")) {
                text_.assign(value->data(), value->size());
                hasStringValue_ = true;
            }
        }
    }

    // True at the end of the first table: nothing after it is read.
    bool endElement(std::string_view name, WorkbookSheet &sheet)
    {
        if (is(name, "table")) {
            if (--tableDepth_ == 0 && !done_)
                done_ = true;
            return done_;
        }
        if (tableDepth_ != 1)
            return false;
        if (is(name, "table-cell") || is(name, "covered-table-cell")) {
            if (inCell_)
                endCell();
        } else if (is(name, "table-row")) {
            endRow(sheet);
        } else if (inCell_) {
            if (is(name, "annotation") || is(name, "frame") || is(name, "note"))
                --ignoredDepth_;
            else if (is(name, "p") || is(name, "h"))
                --paragraphDepth_;
        }
        return false;
    }

    void endCell()
    {
        inCell_ = false;
        paragraphDepth_ = 0;
        ignoredDepth_ = 0;
        const std::string_view text = cellText();
        // An empty cell moves the column on but stores nothing and meets no limit, so a long
        // repeat of blank cells filling up a row is accepted.
        if (!text.empty()) {
            if (col_ + cellRepeat_ > kExcelMaxCols)
                beyondLimits();
            spend(cellRepeat_);
            const std::size_t from = rowText_.size();
            rowText_.append(text);
            // With col_ at 2 and a repeat of 3, the text goes to columns 2, 3 and 4, and col_
            // becomes 5.
            for (std::int64_t i = 0; i < cellRepeat_; ++i)
                rowCells_.push_back({col_ + i, from, text.size()});
        }
        col_ += cellRepeat_;
    }

    // Writes the finished row as often as it repeats: at row_ 4 with a repeat of 3 it fills rows 4
    // to 6, and maxRow_ and row_ both become 7. A row without text only advances row_, so blank
    // rows at the end do not enlarge the sheet.
    void endRow(WorkbookSheet &sheet)
    {
        if (!rowCells_.empty()) {
            if (row_ + rowRepeat_ > kExcelMaxRows)
                beyondLimits();
            // endCell has already charged the first copy of the row. Four cells repeated over 10
            // rows cost 4 + 9 * 4 = 40.
            spend((rowRepeat_ - 1) * static_cast<std::int64_t>(rowCells_.size()));
            for (std::int64_t i = 0; i < rowRepeat_; ++i)
                for (const RowCell &cell : rowCells_)
                    sheet.setCellValidUtf8(cell.col, row_ + i, std::string_view(rowText_).substr(cell.from, cell.length));
            maxRow_ = row_ + rowRepeat_;
            // Cells are added from left to right, so the last one has the highest column.
            maxCol_ = std::max(maxCol_, rowCells_.back().col + 1);
        }
        rowCells_.clear();
        rowText_.clear();
        row_ += rowRepeat_;
        rowRepeat_ = 1;
    }

    // Charged before the copies are stored, so that a short file claiming huge repeats is refused
    // before they take memory.
    void spend(std::int64_t cells)
    {
        expanded_ += cells;
        if (expanded_ > (fragment_ ? kGuessExpandedCells : kOdsMaxExpandedCells))
            throw WorkbookFault{QStringLiteral("The spreadsheet repeats its cells to more than %1; it is refused.")
                                    .arg(kOdsMaxExpandedCells)};
    }

    // The view points into scratch_ and holds until that is next written; endCell copies it into
    // rowText_ at once.
    std::string_view utf8Of(const QString &text)
    {
        scratch_ = text.toStdString();
        return scratch_;
    }

    // Valid UTF-8, as the cell will hold it.
    std::string_view cellText()
    {
        // Numbers, dates, times and booleans are made from their stored value, as the displayed
        // text may be rounded or formatted. Where that value does not convert, the case breaks out
        // and the displayed text is used.
        switch (type_) {
        case Type::Number:
            if (const auto number = NumberText::parseWritten(value_)) {
                char text[64];
                const std::size_t length = NumberText::formatGeneralUtf8(*number, setup_->decimalPoint, value_, text);
                scratch_.assign(text, length);
                return scratch_;
            }
            break;
        case Type::Date: {
            const QString text = CellText::isoDateText(utf8Text(value_), locale_);
            if (!text.isNull())
                return utf8Of(text);
            break;
        }
        case Type::Time:
            // A duration shows in the spreadsheet's time format: its time of day, whatever the
            // days before it (and whatever calendar the document counts dates on).
            if (const auto seconds = Ods::durationSeconds(utf8Text(value_))) {
                const std::int64_t day = 86400000;
                // Adding a day before the second remainder brings negative durations into range:
                // -1 hour is -3600000 ms and becomes 82800000, or 23:00. 26 hours are 93600000 ms
                // and become 7200000, or 02:00.
                const std::int64_t ms = ((std::llround(*seconds * 1000.0) % day) + day) % day;
                return utf8Of(CellText::dateTimeText({}, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), false, true,
                                                     locale_));
            }
            break;
        case Type::Boolean:
            if (value_ == "true" || value_ == "1")
                return "TRUE";
            if (value_ == "false" || value_ == "0")
                return "FALSE";
            break;
        case Type::String:
        case Type::None:
            break;
        }
        // The text as the spreadsheet shows it, read as Qt reads UTF-8.
        if (text_.rfind("\xEF\xBB\xBF", 0) == 0 || !WorkbookSheet::isValidUtf8(text_))
            return utf8Of(utf8Text(text_));
        return text_;
    }

    const Setup *setup_;
    const QLocale locale_; // a copy for each thread
    bool fragment_ = false, sawRow_ = false;
    bool rootChecked_ = false, done_ = false;
    // 0 outside any table, 1 directly in the first table, more inside nested ones.
    int tableDepth_ = 0;
    // row_ and col_ count from 0 and name the place of the next cell; maxRow_ and maxCol_ are one
    // past the last cell with text, 0 when there is none.
    std::int64_t row_ = 0, col_ = 0, maxRow_ = 0, maxCol_ = 0;
    std::int64_t rowRepeat_ = 1, cellRepeat_ = 1, expanded_ = 0;
    std::vector<RowCell> rowCells_;
    std::string rowText_;
    bool inCell_ = false, hasStringValue_ = false;
    int paragraphDepth_ = 0, ignoredDepth_ = 0, paragraphs_ = 0;
    Type type_ = Type::None;
    std::string value_, text_, scratch_;
};

// total: the size of the XML read, for progress.
WorkbookSheet readTable(XmlScanner::Source source, std::int64_t total, const QString &partName, const QLocale &locale,
                        const WorkbookLimits &limits)
{
    // Wrapped before the reading takes the source over, so that progress covers the bytes as they
    // are read.
    source = XmlPieces::reportingSource(std::move(source), total, limits.control);
    TableCells::Setup setup;
    setup.locale = locale;
    setup.decimalPoint = QString(locale.decimalPoint().at(0)).toStdString();
    XmlPieces::Reading<TableCells> reading(std::move(source), partName, "table-row", setup, limits);
    return reading.read();
}

} // namespace

// Expects the start of the file. A byte order mark is skipped, and since "<?xml" opens any XML
// file, the root's name must also appear within the first 4096 bytes.
bool looksLikeFlatOpenDocument(QByteArrayView head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    const QByteArrayView start = head.first(std::min<qsizetype>(head.size(), 4096));
    return (start.startsWith("<?xml") || start.startsWith("<office:document"))
           && start.indexOf(QByteArrayView("office:document")) >= 0;
}

// Accepts any kind of OpenDocument, not just spreadsheets; readOdsFirstTable then refuses the
// other kinds with a message that says so. A file that cannot be read as a zip archive gives
// false, not an exception.
bool isOpenDocumentPackage(const QString &path)
{
    try {
        ZipArchive zip(path, std::int64_t(1) << 20);
        if (zip.contains(QStringLiteral("mimetype"))) {
            const QByteArray type = zip.open(QStringLiteral("mimetype"))->read(256).trimmed();
            return type.startsWith("application/vnd.oasis.opendocument.");
        }
        // Without a mimetype entry the part names decide: [Content_Types].xml marks an Office Open
        // XML package such as .xlsx.
        return zip.contains(QStringLiteral("content.xml")) && !zip.contains(QStringLiteral("[Content_Types].xml"));
    } catch (const WorkbookFault &) {
        return false;
    }
}

WorkbookSheet readOdsFirstTable(const QString &path, const QLocale &locale, const WorkbookLimits &limits)
{
    ZipArchive zip(path, limits.maxUnpackedBytes);
    if (zip.contains(QStringLiteral("mimetype"))) {
        const QByteArray type = zip.open(QStringLiteral("mimetype"))->read(256).trimmed();
        // Templates hold the same kind of table and are read too. A package without a mimetype
        // entry passes on to the check of the XML root.
        if (type != kMimeType && type != kTemplateMimeType)
            throw WorkbookFault{QStringLiteral("The file is an OpenDocument file, but not a spreadsheet.")};
    }
    const auto part = zip.open(QStringLiteral("content.xml"));
    // The source refers to part, which lives until readTable has returned the finished sheet.
    return readTable([&part](char *into, std::int64_t max) { return part->read(into, max); }, part->declaredSize(),
                     QStringLiteral("content.xml"), locale, limits);
}

WorkbookSheet readFlatOdsFirstTable(const QString &path, const QLocale &locale, const WorkbookLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookFault{file.errorString()};
    return readTable(
        [&file](char *into, std::int64_t max) -> std::int64_t {
            const qint64 got = file.read(into, max);
            // QFile reports an error as -1 and the end of the file as 0; throwing here keeps a
            // failed read from being taken for a byte count.
            if (got < 0)
                throw WorkbookFault{file.errorString()};
            return got;
        },
        file.size(), QFileInfo(path).fileName(), locale, limits);
}
