/*
 * Reads the first worksheet of an .xlsx package into a WorkbookSheet. The path runs by
 * relationships: from the package root to the workbook part, from there to its first worksheet,
 * its styles and its shared strings. Cells refer to styles and strings by index, so both tables
 * are loaded before the sheet is scanned. The small parts go through QXmlStreamReader, while the
 * shared strings and the worksheet go through XmlScanner. SheetCells turns the worksheet's tokens
 * into cells, in pieces that may be read ahead of the rows before them and are joined afterwards
 * through adopt().
 */
#include "core/data/XlsxReader.h"

#include "core/base/NumberText.h"
#include "core/data/CellText.h"
#include "core/data/StringPool.h"
#include "core/data/WorkbookFault.h"
#include "core/data/XmlPart.h"
#include "core/data/XmlPieces.h"
#include "core/data/XmlScanner.h"

#include <QHash>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Xlsx {

namespace {

char32_t codeOf(QChar ch) { return ch.unicode(); }
char32_t codeOf(char ch) { return static_cast<unsigned char>(ch); }

// Letters count as a number in base 26 with A as 1, so "AB3" gives column 1 * 26 + 2 = 28 and row
// 3. Being a template, it serves both the UTF-16 and the UTF-8 overload without converting the
// text.
template <typename Text>
bool parseCellRefIn(const Text &ref, std::int64_t &col, std::int64_t &row)
{
    // Stopping at 2^40 keeps a very long reference from overflowing: the next step, 2^40 * 26 +
    // 26, still fits in 64 bits, and the capped value stays far above any real row or column.
    constexpr std::int64_t cap = std::int64_t(1) << 40;
    col = 0;
    row = 0;
    std::size_t i = 0;
    const auto n = static_cast<std::size_t>(ref.size());
    for (; i < n; ++i) {
        const char32_t ch = codeOf(ref[static_cast<decltype(ref.size())>(i)]);
        const char32_t upper = (ch >= U'a' && ch <= U'z') ? ch - 32 : ch;
        if (upper < U'A' || upper > U'Z')
            break;
        col = std::min(cap, col * 26 + static_cast<std::int64_t>(upper - U'A' + 1));
    }
    const std::size_t digitsFrom = i;
    for (; i < n; ++i) {
        const char32_t ch = codeOf(ref[static_cast<decltype(ref.size())>(i)]);
        if (ch < U'0' || ch > U'9')
            return false;
        row = std::min(cap, row * 10 + static_cast<std::int64_t>(ch - U'0'));
    }
    // An empty text, or one that starts with neither a letter nor a digit, is no reference.
    if (i == digitsFrom && digitsFrom == 0)
        return false;
    // Letters alone pass with row 0 and digits alone with column 0, but a written row must be at
    // least 1, so "B0" is refused.
    return i == digitsFrom || row > 0;
}

} // namespace

bool parseCellRef(QStringView ref, std::int64_t &col, std::int64_t &row)
{
    return parseCellRefIn(ref, col, row);
}

bool parseCellRef(std::string_view ref, std::int64_t &col, std::int64_t &row)
{
    return parseCellRefIn(ref, col, row);
}

// From "xl/workbook.xml" the target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and
// "/xl/styles.xml" gives "xl/styles.xml". An empty sourcePart stands for the package itself, whose
// targets start at the root.
QString resolveTarget(const QString &sourcePart, QStringView target)
{
    // Decoding comes before the split, so a percent-encoded slash or dot counts like a plain one
    // in the segments below.
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    QString joined;
    if (decoded.startsWith(u'/'))
        joined = decoded.mid(1);
    else
        joined = sourcePart.left(sourcePart.lastIndexOf(u'/') + 1) + decoded;
    QStringList kept;
    for (const QString &segment : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u"..") {
            // A ".." at the root has nothing to remove and is dropped, so the result stays a name
            // inside the package.
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (segment != u".") {
            kept.append(segment);
        }
    }
    return kept.join(u'/');
}

// An escape is seven characters long: in "a_x000D_b" it starts at 1, its digits are at 3 to 6 and
// its closing underscore at 7, and the result is "a", a carriage return and "b". Text without "_x"
// is returned as it came.
QString decodeEscapes(QString text)
{
    qsizetype from = text.indexOf(u"_x");
    if (from < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    while (from >= 0) {
        bool ok = false;
        const uint code = from + 7 <= text.size() && text[from + 6] == u'_'
                              ? QStringView(text).mid(from + 2, 4).toUInt(&ok, 16)
                              : 0;
        if (ok) {
            out.append(QStringView(text).mid(done, from - done));
            out.append(QChar(char16_t(code)));
            done = from + 7;
            // The search goes on behind the closing underscore, so what an escape yields is not
            // read as part of another one: "_x005F_x000D_" becomes the literal text "_x000D_".
            from = text.indexOf(u"_x", done);
        } else {
            // No escape here: done stays where it is, so these characters are copied with the next
            // stretch of plain text.
            from = text.indexOf(u"_x", from + 1);
        }
    }
    out.append(QStringView(text).mid(done));
    return out;
}

} // namespace Xlsx

namespace {

// Relationship types are compared by their ends, because the transitional and the strict form of
// the standard use different URIs in front of the same last segment. The slash keeps out types
// whose last segment merely ends in the same word.
constexpr auto kOfficeDocument = u"/officeDocument";
constexpr auto kWorksheet = u"/worksheet";
constexpr auto kSharedStrings = u"/sharedStrings";
constexpr auto kStyles = u"/styles";

struct Relationship
{
    QString type;
    QString target; // part name in the package
};

// The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels".
QString relsPartOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Returns the relationships by their Id, with targets already resolved to part names. An empty
// sourcePart asks for those of the package. A part without a relationships file has none, which is
// no error here.
QHash<QString, Relationship> readRelationships(ZipArchive &zip, const QString &sourcePart)
{
    QHash<QString, Relationship> rels;
    const QString relsPart = sourcePart.isEmpty() ? QStringLiteral("_rels/.rels") : relsPartOf(sourcePart);
    if (!zip.contains(relsPart))
        return rels;
    XmlPart part(zip, relsPart);
    for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
        if (token != QXmlStreamReader::StartElement || part.xml().name() != u"Relationship")
            continue;
        const auto attributes = part.xml().attributes();
        // An external target is an address outside the package, so resolving it to a part name
        // would make no sense.
        if (attributes.value(QLatin1String("TargetMode")) == u"External")
            continue;
        rels.insert(attributes.value(QLatin1String("Id")).toString(),
                    {attributes.value(QLatin1String("Type")).toString(), Xlsx::resolveTarget(sourcePart, attributes.value(QLatin1String("Target")))});
    }
    return rels;
}

// Gives an empty string when no relationship matches; the callers take that as an absent part and
// fall back or read nothing.
QString findByType(const QHash<QString, Relationship> &rels, QStringView typeEnd)
{
    for (const auto &rel : rels)
        if (rel.type.endsWith(typeEnd))
            return rel.target;
    return {};
}

constexpr auto kMainNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr auto kStrictNamespace = u"http://purl.oclc.org/ooxml/spreadsheetml/main";

struct WorkbookPart
{
    bool date1904 = false;
    QStringList sheetIds; // r:id of each <sheet>, in document order
};

WorkbookPart readWorkbook(ZipArchive &zip, const QString &name)
{
    WorkbookPart workbook;
    XmlPart part(zip, name);
    for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto element = part.xml().name();
        const auto ns = part.xml().namespaceUri();
        // Only the workbook's own element: Excel's x14/x15 extensions carry a workbookPr too.
        if (element == u"workbookPr" && (ns == kMainNamespace || ns == kStrictNamespace)) {
            const auto value = part.xml().attributes().value(QLatin1String("date1904"));
            workbook.date1904 = value == u"1" || value == u"true";
        } else if (element == u"sheet") {
            // The relationship id is told from other attributes by its local name and by having a
            // namespace at all, so neither the prefix nor the exact URI matters.
            for (const auto &attribute : part.xml().attributes())
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    workbook.sheetIds.append(attribute.value().toString());
        }
    }
    return workbook;
}

// Per cell style (cellXfs index): whether it shows numbers as dates.
std::vector<bool> readDateStyles(ZipArchive &zip, const QString &name)
{
    std::vector<bool> dateStyles;
    if (name.isEmpty() || !zip.contains(name))
        return dateStyles;
    // Custom formats stand before cellXfs in a styles part, so the map is filled by the time the
    // cell styles look their codes up.
    QHash<int, QString> customFormats;
    bool inCellXfs = false;
    XmlPart part(zip, name);
    for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
        const auto element = part.xml().name();
        if (token == QXmlStreamReader::StartElement) {
            if (element == u"numFmt") {
                const auto attributes = part.xml().attributes();
                customFormats.insert(attributes.value(QLatin1String("numFmtId")).toInt(), attributes.value(QLatin1String("formatCode")).toString());
            } else if (element == u"cellXfs") {
                // cellStyleXfs holds xf elements too. Counting those would shift the indices that
                // the cells' s attributes use.
                inCellXfs = true;
            } else if (inCellXfs && element == u"xf") {
                const int id = part.xml().attributes().value(QLatin1String("numFmtId")).toInt();
                // One entry is added for each xf in cellXfs, date or not, to keep position and
                // style index equal. A format id without a custom code is passed on with an empty
                // one.
                dateStyles.push_back(CellText::isDateFormat(id, customFormats.value(id)));
            }
        } else if (token == QXmlStreamReader::EndElement && element == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return dateStyles;
}

// A string item as its text reads: escapes replaced; bytes that are no UTF-8 replaced as Qt
// replaces them. Returns the UTF-16 length.
std::int64_t itemText(std::string &text)
{
    // The common case avoids the round trip through UTF-16: valid UTF-8 without a possible escape
    // stays as it is and just has its length counted.
    if (text.find("_x") == std::string::npos && WorkbookSheet::isValidUtf8(text))
        return WorkbookSheet::utf16Length(text);
    QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        decoded.prepend(QChar(0xFEFF)); // a mark the item begins with is text
    decoded = Xlsx::decodeEscapes(std::move(decoded));
    const QByteArray utf8 = decoded.toUtf8();
    text.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    return decoded.size();
}

// Collects the string items in document order, since a cell names its string by position. Without
// the part the pool stays empty, and a cell that refers to a shared string then fails in
// SheetCells::store.
Utf8StringPool readSharedStrings(ZipArchive &zip, const QString &name, const WorkbookLimits &limits)
{
    Utf8StringPool strings(limits.maxStoredBytes);
    if (name.isEmpty() || !zip.contains(name))
        return strings;
    const auto part = zip.open(name);
    XmlScanner xml([&part](char *into, std::int64_t max) { return part->read(into, max); }, name);
    std::string current;
    bool inItem = false, collecting = false;
    int phonetic = 0;
    using Token = XmlScanner::Token;
    for (auto token = xml.next(); token != Token::EndDocument; token = xml.next()) {
        if (token == Token::StartElement) {
            const auto element = xml.name();
            if (element == "si") {
                // An item may spread its text over several <t> elements, one for each formatted
                // run. They are joined in current: runs "ab" and "c" give "abc".
                inItem = true;
                current.clear();
            } else if (element == "rPh") {
                ++phonetic;
            } else if (element == "t") {
                // Text inside <rPh> is a reading aid for East Asian text and no part of what the
                // cell shows.
                collecting = inItem && phonetic == 0;
            }
        } else if (token == Token::EndElement) {
            const auto element = xml.name();
            if (element == "si") {
                const std::int64_t length = itemText(current);
                // An empty item is appended as well; leaving it out would move the index of every
                // string after it.
                strings.append(current, length);
                inItem = false;
            } else if (element == "rPh") {
                --phonetic;
            } else if (element == "t") {
                collecting = false;
            }
        } else if (token == Token::Characters && collecting) {
            xml.appendText(current);
        }
    }
    return strings;
}

[[noreturn]] void beyondLimits() { throw beyondExcelLimits(); }

// A name against a literal of known length, compared inline.
template <std::size_t N>
bool is(std::string_view name, const char (&literal)[N])
{
    // N counts the literal's terminating zero, so "row" has N = 4 and three bytes are compared.
    // The size is checked first, which keeps memcmp inside the name.
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The whole text, apart from surrounding blanks, must be the number. On failure value may still
// have been written, as "12a" leaves 12 in it, so callers that go on must set it themselves.
template <typename Integer>
bool toInteger(std::string_view text, Integer &value)
{
    text = trimmed(text);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

QString utf8Text(std::string_view bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// Those of a worksheet's cells that one piece of its XML gives (see XmlPieces). A guess
// starts between rows with its rows counted from where the piece begins, until a row names
// its number; it gives up where that cannot be told (a cell before any row, a row number after
// counted rows).
class SheetCells
{
public:
    // What the cells need from the other parts of the workbook. SheetCells keeps a pointer to it
    // and does not change it, so it can serve several readers and must outlive them.
    struct Setup
    {
        QLocale locale;
        std::string decimalPoint; // UTF-8
        bool date1904 = false;
        std::vector<bool> dateStyles;
        Utf8StringPool sharedStrings{0};
    };

    // A fragment starts as if <sheetData> were already open and counts its rows from 0; a reader
    // of the part's beginning waits for <sheetData> and has real row numbers from the start.
    SheetCells(const Setup &setup, bool fragment)
        : setup_(&setup), locale_(setup.locale), inSheetData_(fragment), fragment_(fragment), rowsCounted_(fragment)
    {
    }

    // Returns true once the cells are over and false when the piece ran out first. The state stays
    // in the members, so a cell cut by the end of a piece can be continued by a later call.
    bool read(XmlScanner &xml, WorkbookSheet &sheet)
    {
        using Token = XmlScanner::Token;
        for (;;) {
            switch (xml.next()) {
            case Token::StartElement:
                startElement(xml);
                break;
            case Token::EndElement: {
                const auto element = xml.name();
                if (is(element, "c")) {
                    if (inCell_)
                        endCell(sheet);
                } else if (is(element, "v") || is(element, "t")) {
                    collect_ = Collect::None;
                } else if (is(element, "rPh")) {
                    --phonetic_;
                } else if (is(element, "sheetData")) {
                    return true; // nothing after the cells matters here
                }
                break;
            }
            case Token::Characters:
                // The text of one element may arrive in several tokens, so it is appended rather
                // than assigned.
                if (collect_ != Collect::None)
                    xml.appendText(collect_ == Collect::Value ? value_ : inline_);
                break;
            case Token::EndDocument:
                return true;
            case Token::EndOfPiece:
                return false;
            }
        }
    }

    // Tells whether the state matches the one a fragment is constructed with. If a cell or a text
    // is still open, the next piece cannot be read on its own guess.
    bool atRowStart() const
    {
        return inSheetData_ && !inCell_ && !inInline_ && phonetic_ == 0 && collect_ == Collect::None;
    }
    // The amount to add to a piece's rows: with row_ at 500 here, rows counted 1 to 120 in the
    // piece become 501 to 620. A piece whose rows are numbered needs no shift.
    std::int64_t rowShift(const SheetCells &piece) const { return piece.rowsCounted_ ? row_ : 0; }
    // A counted piece checked its rows against the limit without the shift, so the sum has to be
    // checked again before adopting.
    bool canAdopt(const SheetCells &piece) const { return !piece.rowsCounted_ || row_ + piece.row_ <= kExcelMaxRows; }

    // Leaves this reader as if it had read the piece itself. The open cell, its type and style,
    // and its collected text come along too, because the piece may end inside a cell.
    void adopt(const SheetCells &piece)
    {
        const std::int64_t shift = rowShift(piece);
        // A fragment that met no row has no position of its own, so the current row and column
        // stand.
        if (piece.sawRow_ || !piece.fragment_) {
            row_ = piece.row_ + shift;
            col_ = piece.col_;
        }
        // A piece without cells must not extend the used range: with row_ at 500 but the last cell
        // in row 480, adding the shift to 0 would make it 500.
        if (piece.maxRow_ > 0)
            maxRow_ = std::max(maxRow_, piece.maxRow_ + shift);
        maxCol_ = std::max(maxCol_, piece.maxCol_);
        style_ = piece.style_;
        type_ = piece.type_;
        inSheetData_ = piece.inSheetData_;
        inCell_ = piece.inCell_;
        inInline_ = piece.inInline_;
        phonetic_ = piece.phonetic_;
        value_ = piece.value_;
        inline_ = piece.inline_;
        collect_ = piece.collect_;
    }

    void finish(WorkbookSheet &sheet) const
    {
        // An empty sheet's last used cell is A1, as Excel has it.
        sheet.rows = std::max<std::int64_t>(1, maxRow_);
        sheet.cols = std::max<std::int64_t>(1, maxCol_);
    }

private:
    enum class Type : std::uint8_t { Number, Shared, Inline, String, Boolean, Error, Date };
    enum class Collect : std::uint8_t { None, Value, Inline };

    // Reached only by a fragment, since the conditions in front of each call need fragment_ or
    // rowsCounted_, and rowsCounted_ starts true for fragments alone.
    [[noreturn]] static void giveUp() { throw WorkbookFault{QStringLiteral("the piece needs the rows before it")}; }

    void startElement(XmlScanner &xml)
    {
        const auto element = xml.name();
        if (is(element, "c")) {
            if (inSheetData_)
                startCell(xml);
        } else if (is(element, "v")) {
            if (inCell_)
                collect_ = Collect::Value;
        } else if (is(element, "t")) {
            if (inInline_ && phonetic_ == 0)
                collect_ = Collect::Inline;
        } else if (is(element, "is")) {
            // The flag is not cleared at </is>; endCell does that when the cell closes.
            inInline_ = inCell_;
        } else if (is(element, "rPh")) {
            ++phonetic_;
        } else if (is(element, "row")) {
            if (inSheetData_)
                startRow(xml);
        } else if (is(element, "sheetData")) {
            inSheetData_ = true;
        }
    }

    void startCell(XmlScanner &xml)
    {
        if (fragment_ && !sawRow_)
            giveUp(); // its column follows cells before the piece
        // Without a reference the cell follows the previous one: after C5 comes D5.
        std::int64_t col = col_ + 1;
        std::int64_t row = row_ == 0 && !rowsCounted_ ? 1 : row_;
        if (const auto ref = xml.attribute("r")) {
            std::int64_t refCol = 0, refRow = 0;
            // A cell needs both parts of its reference, although parseCellRef itself accepts a
            // column or a row alone.
            if (!Xlsx::parseCellRef(*ref, refCol, refRow) || refCol == 0 || refRow == 0)
                throw WorkbookFault{QStringLiteral("The workbook is damaged (bad cell reference \"%1\").").arg(utf8Text(*ref))};
            // The reference names the row within the sheet, while counted rows get the shift added
            // later. Mixing them in one piece would put this cell in the wrong row.
            if (rowsCounted_)
                giveUp();
            col = refCol;
            row = refRow;
        }
        const auto type = xml.attribute("t");
        type_ = type ? cellType(*type) : Type::Number;
        const auto style = xml.attribute("s");
        // The reset also covers a number that was partly parsed, as toInteger may have written to
        // style_ before failing.
        if (!style || !toInteger(*style, style_))
            style_ = 0;
        if (row > kExcelMaxRows || col > kExcelMaxCols)
            beyondLimits();
        col_ = col;
        row_ = row;
        // The used range grows when a cell starts, so a cell that turns out to have no text still
        // counts towards the sheet's size.
        maxCol_ = std::max(maxCol_, col);
        maxRow_ = std::max(maxRow_, row);
        inCell_ = true;
        value_.clear();
        inline_.clear();
    }

    void startRow(XmlScanner &xml)
    {
        const auto r = xml.attribute("r");
        std::int64_t row = row_ + 1;
        if (r && !r->empty()) {
            if (rowsCounted_ && sawRow_)
                giveUp(); // counted rows, then a numbered one
            // The first row carries its number, so the rows of this piece are the sheet's own from
            // here on and need no shift.
            rowsCounted_ = false;
            // An unreadable number is turned into 0 so that the check below reports it together
            // with zero and negative ones.
            if (!toInteger(*r, row))
                row = 0;
        }
        if (row <= 0)
            throw WorkbookFault{QStringLiteral("The workbook is damaged (bad row number \"%1\").").arg(utf8Text(r.value_or("")))};
        if (row > kExcelMaxRows)
            beyondLimits();
        // A cell before any <row> sits in row 1; the next cell without r goes to column A.
        row_ = row;
        col_ = 0;
        sawRow_ = true;
    }

    static Type cellType(std::string_view t)
    {
        if (is(t, "s"))
            return Type::Shared;
        if (is(t, "inlineStr"))
            return Type::Inline;
        if (is(t, "str"))
            return Type::String;
        if (is(t, "b"))
            return Type::Boolean;
        if (is(t, "e"))
            return Type::Error;
        if (is(t, "d"))
            return Type::Date;
        return Type::Number;
    }

    void endCell(WorkbookSheet &sheet)
    {
        inCell_ = false;
        inInline_ = false;
        collect_ = Collect::None;
        // An inline string has its text in <is><t>, the other types in <v>; the two are collected
        // apart, so a cell that holds both is read by its type.
        const std::string &value = type_ == Type::Inline ? inline_ : value_;
        if (value.empty()) // no text, whatever the type
            return;
        // Positions are counted from 1 here and from 0 in the sheet: B12 is stored at column 1,
        // row 11.
        store(sheet, col_ - 1, row_ - 1, value);
    }

    // What Excel shows of a text: its escapes replaced.
    static void storeText(WorkbookSheet &sheet, std::int64_t col, std::int64_t row, std::string_view value)
    {
        if (value.find("_x") == std::string_view::npos)
            sheet.setCellUtf8(col, row, value);
        else
            sheet.setCell(col, row, Xlsx::decodeEscapes(utf8Text(value)));
    }

    void store(WorkbookSheet &sheet, std::int64_t col, std::int64_t row, std::string_view value)
    {
        switch (type_) {
        case Type::Shared: {
            const Utf8StringPool &strings = setup_->sharedStrings;
            // An unsigned index makes a negative number fail in toInteger, so one comparison with
            // the size covers the rest.
            std::uint64_t index = 0;
            if (!toInteger(value, index) || index >= strings.size())
                throw WorkbookFault{QStringLiteral("The workbook is damaged (a cell refers to shared string %1 of %2).")
                                        .arg(utf8Text(value))
                                        .arg(strings.size())};
            // itemText has already made the pool's strings valid UTF-8 and replaced their escapes,
            // so they go in as they are.
            sheet.setCellValidUtf8(col, row, strings.at(static_cast<std::size_t>(index)));
            return;
        }
        case Type::Inline:
        case Type::String:
            storeText(sheet, col, row, value);
            return;
        case Type::Boolean:
            sheet.setCellValidUtf8(col, row, trimmed(value) == "0" ? "FALSE" : "TRUE");
            return;
        case Type::Error:
            sheet.setCellUtf8(col, row, value);
            return;
        case Type::Date: {
            const QString raw = utf8Text(value);
            const QString text = CellText::isoDateText(raw, locale_);
            // A date that cannot be read is kept as the file has it instead of being lost.
            sheet.setCell(col, row, text.isNull() ? raw : text);
            return;
        }
        case Type::Number:
            break;
        }
        const auto number = NumberText::parseWritten(value);
        // A value that is no number, in a cell that claims or implies one, is kept as text.
        if (!number) {
            sheet.setCellUtf8(col, row, value);
            return;
        }
        const std::vector<bool> &dateStyles = setup_->dateStyles;
        // A style index outside the table, or a workbook without styles, means a plain number.
        if (style_ >= 0 && style_ < static_cast<std::int64_t>(dateStyles.size()) && dateStyles[static_cast<std::size_t>(style_)]) {
            const QString text = CellText::serialDateText(*number, setup_->date1904, locale_);
            // Where the serial number gives no date text, the cell falls through and shows the
            // number itself.
            if (!text.isNull()) {
                sheet.setCell(col, row, text);
                return;
            }
        }
        char text[64];
        const std::size_t length = NumberText::formatGeneralUtf8(*number, setup_->decimalPoint, trimmed(value), text);
        sheet.setCellValidUtf8(col, row, std::string_view(text, length));
    }

    const Setup *setup_;
    const QLocale locale_; // a copy for each thread
    // Both positions count from 1, with 0 for none yet. In a fragment with counted rows, row_ and
    // maxRow_ are relative to the piece until adopt() shifts them.
    std::int64_t row_ = 0, col_ = 0, maxRow_ = 0, maxCol_ = 0;
    std::int64_t style_ = 0;
    Type type_ = Type::Number;
    bool inSheetData_ = false, inCell_ = false, inInline_ = false;
    bool fragment_ = false;
    bool rowsCounted_ = false; // rows counted from the piece's start, not numbered
    bool sawRow_ = false;
    int phonetic_ = 0;
    Collect collect_ = Collect::None;
    std::string value_, inline_; // UTF-8, as the sheet has them
};

// The name of the first element of an XML part's head, without its prefix: after the
// declaration, comments, processing instructions and a document type. Empty when the head holds none.
QByteArray rootElementOf(QByteArray head)
{
    // A part may be written in UTF-16, with its mark or without (then its first character, '<',
    // has a zero byte beside it).
    const bool littleEndian = head.startsWith("\xFF\xFE") || (head.size() > 1 && head[0] != 0 && head[1] == 0);
    const bool bigEndian = head.startsWith("\xFE\xFF") || (head.size() > 1 && head[0] == 0 && head[1] != 0);
    if (littleEndian || bigEndian) {
        QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        head = QString(decoder.decode(head)).toUtf8();
    }
    qsizetype at = 0;
    if (head.startsWith("\xEF\xBB\xBF"))
        at = 3;
    while (at < head.size()) {
        const qsizetype open = head.indexOf('<', at);
        if (open < 0 || open + 1 >= head.size())
            return {};
        const char next = head[open + 1];
        if (next == '?' || next == '!') {
            // A document type with declarations inside is passed in steps: the first '>' ends one
            // stretch, and the search goes on from there to the next '<'.
            const char *close = next == '?' ? "?>" : head.mid(open, 4) == "<!--" ? "-->" : ">";
            const qsizetype end = head.indexOf(close, open + 2);
            if (end < 0)
                return {};
            at = end + 1;
            continue;
        }
        qsizetype end = open + 1;
        while (end < head.size() && !std::isspace(static_cast<unsigned char>(head[end])) && head[end] != '>'
               && head[end] != '/')
            ++end;
        QByteArray name = head.mid(open + 1, end - open - 1);
        if (const qsizetype colon = name.indexOf(':'); colon >= 0)
            name = name.mid(colon + 1);
        return name;
    }
    return {};
}

// A sheet's relationship that points at another member of the package (the workbook itself, its
// styles) would read as an empty sheet: the member must be a worksheet.
void requireWorksheetPart(ZipArchive &zip, const QString &sheetName)
{
    // The first 64 KiB are enough to find the root element; the sheet is opened anew for the
    // actual reading.
    const QByteArray root = rootElementOf(zip.open(sheetName)->read(std::int64_t(64) << 10));
    // A part without a root element is left to the reading, which says where it ends.
    if (!root.isEmpty() && root != "worksheet")
        throw WorkbookFault{QStringLiteral("The workbook is damaged (its first worksheet is %1, which is no worksheet).")
                                .arg(sheetName)};
}

} // namespace

WorkbookSheet readXlsxFirstWorksheet(const QString &path, const QLocale &locale, const WorkbookLimits &limits)
{
    ZipArchive zip(path, limits.maxUnpackedBytes);
    QString workbookName = findByType(readRelationships(zip, QString()), kOfficeDocument);
    // A package whose relationships do not name the workbook may still have it under the customary
    // name.
    if (workbookName.isEmpty())
        workbookName = QStringLiteral("xl/workbook.xml");
    if (!zip.contains(workbookName))
        throw WorkbookFault{QStringLiteral("The file is not an Excel workbook.")};

    const WorkbookPart workbook = readWorkbook(zip, workbookName);
    const auto rels = readRelationships(zip, workbookName);
    QString sheetName;
    // The workbook's own order of sheets decides which is first, as the relationships are kept in
    // a hash without order. An id without a relationship is passed over.
    for (const QString &id : workbook.sheetIds) {
        const auto rel = rels.constFind(id);
        if (rel != rels.cend() && rel->type.endsWith(kWorksheet)) { // chart sheets are no worksheets
            sheetName = rel->target;
            break;
        }
    }
    if (sheetName.isEmpty())
        throw WorkbookFault{QStringLiteral("The workbook has no worksheets.")};
    // Checked before the styles and strings are loaded, so a wrong target fails before that work
    // is done.
    requireWorksheetPart(zip, sheetName);

    SheetCells::Setup setup;
    setup.locale = locale;
    setup.decimalPoint = QString(locale.decimalPoint().at(0)).toStdString();
    setup.date1904 = workbook.date1904;
    setup.dateStyles = readDateStyles(zip, findByType(rels, kStyles));
    setup.sharedStrings = readSharedStrings(zip, findByType(rels, kSharedStrings), limits);
    // The worksheet is the one big part: scanned on its bytes, in pieces on several threads.
    const auto part = zip.open(sheetName);
    // The source reads from part by reference, so part is declared first and outlives the reading.
    // The wrapper around it checks for cancelling before each read and reports progress against
    // the part's declared size; "row" names the element in front of which pieces are cut.
    XmlPieces::Reading<SheetCells> reading(
        XmlPieces::reportingSource([&part](char *into, std::int64_t max) { return part->read(into, max); },
                                   part->declaredSize(), limits.control),
        sheetName, "row", setup, limits);
    return reading.read();
}
