/*
 * Reads the first worksheet of an .xlsx package into a WorkbookSheet of texts.
 * readXlsxFirstWorksheet follows the relationships from the package to the workbook part and from
 * there to the sheet, the styles and the shared strings. Styles and shared strings are read whole
 * before the sheet, because its cells refer to them by index. SheetParser then goes through the
 * sheet's XML once, collecting one cell at a time and turning it into text when the cell ends.
 * Missing styles or strings give empty tables, while a damaged cell reference throws
 * WorkbookFault.
 */
#include "data/XlsxReader.h"

#include "data/CellText.h"
#include "data/NumberText.h"
#include "data/WorkbookFault.h"
#include "data/XmlPart.h"

#include <QHash>
#include <QUrl>
#include <algorithm>

namespace Xlsx {

// Letters count in base 26 with A as 1, so "AB12" gives column 1 * 26 + 2 = 28 and row 12. Either
// half may be absent and then stays 0: "AB" and "12" both pass, and a caller that needs a full
// reference must test for 0 itself. An empty text, a row 0 or characters after the digits fail.
bool parseCellRef(QStringView ref, std::int64_t &col, std::int64_t &row)
{
    // Far above a sheet's limits, yet small enough that cap * 26 cannot overflow; a very long
    // reference ends at the cap instead of wrapping round to a valid cell.
    constexpr std::int64_t cap = std::int64_t(1) << 40;
    col = 0;
    row = 0;
    qsizetype i = 0;
    const qsizetype n = ref.size();
    for (; i < n; ++i) {
        const char16_t ch = ref[i].unicode();
        const char16_t upper = (ch >= u'a' && ch <= u'z') ? char16_t(ch - 32) : ch;
        if (upper < u'A' || upper > u'Z')
            break;
        col = std::min(cap, col * 26 + (upper - u'A' + 1));
    }
    const qsizetype digitsFrom = i;
    for (; i < n; ++i) {
        const char16_t ch = ref[i].unicode();
        if (ch < u'0' || ch > u'9')
            return false;
        row = std::min(cap, row * 10 + (ch - u'0'));
    }
    if (i == digitsFrom && digitsFrom == 0)
        return false;
    return i == digitsFrom || row > 0;
}

// A target is relative to the folder of the part that names it: from "xl/workbook.xml",
// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml". With a leading slash it starts at
// the package root, and "/xl/styles.xml" becomes "xl/styles.xml".
QString resolveTarget(const QString &sourcePart, QStringView target)
{
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    QString joined;
    if (decoded.startsWith(u'/'))
        joined = decoded.mid(1);
    else
        joined = sourcePart.left(sourcePart.lastIndexOf(u'/') + 1) + decoded;
    QStringList kept;
    for (const QString &segment : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (segment != u".") {
            kept.append(segment);
        }
    }
    return kept.join(u'/');
}

// Replaces _xHHHH_ by the UTF-16 unit with that hex code, so "_x000D_" becomes a carriage return;
// a sequence without a valid hex code or the closing underscore stays as text.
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
            // The search goes on behind the escape, so a decoded underscore starts no new one:
            // "_x005F_x000D_" gives the literal text "_x000D_".
            from = text.indexOf(u"_x", done);
        } else {
            from = text.indexOf(u"_x", from + 1);
        }
    }
    out.append(QStringView(text).mid(done));
    return out;
}

} // namespace Xlsx

namespace {

// These are matched against the end of the type URI, because transitional and strict workbooks use
// different prefixes for the same types.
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

// Maps relationship ids to types and part names. An empty sourcePart stands for the package
// itself; a part without a relationships file gives an empty map, which is no error.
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
        // An external target is an address outside the zip, not a part name.
        if (attributes.value(QLatin1String("TargetMode")) == u"External")
            continue;
        rels.insert(attributes.value(QLatin1String("Id")).toString(),
                    {attributes.value(QLatin1String("Type")).toString(), Xlsx::resolveTarget(sourcePart, attributes.value(QLatin1String("Target")))});
    }
    return rels;
}

// A QHash has no fixed order, so this suits only types that occur once; with several matches any
// of them may come back.
QString findByType(const QHash<QString, Relationship> &rels, QStringView typeEnd)
{
    for (const auto &rel : rels)
        if (rel.type.endsWith(typeEnd))
            return rel.target;
    return {};
}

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
        if (element == u"workbookPr") {
            const auto value = part.xml().attributes().value(QLatin1String("date1904"));
            workbook.date1904 = value == u"1" || value == u"true";
        } else if (element == u"sheet") {
            // The r:id is told from an unqualified id by having a namespace; prefix and URI are
            // not compared, because they can vary between files.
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
    QHash<int, QString> customFormats;
    // xf elements also occur in cellStyleXfs, but a cell's s attribute counts only those in
    // cellXfs.
    bool inCellXfs = false;
    XmlPart part(zip, name);
    for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
        const auto element = part.xml().name();
        if (token == QXmlStreamReader::StartElement) {
            if (element == u"numFmt") {
                const auto attributes = part.xml().attributes();
                customFormats.insert(attributes.value(QLatin1String("numFmtId")).toInt(), attributes.value(QLatin1String("formatCode")).toString());
            } else if (element == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && element == u"xf") {
                const int id = part.xml().attributes().value(QLatin1String("numFmtId")).toInt();
                // The schema puts numFmts before cellXfs, so the custom codes are known by now; an
                // id without one passes an empty code.
                dateStyles.push_back(CellText::isDateFormat(id, customFormats.value(id)));
            }
        } else if (token == QXmlStreamReader::EndElement && element == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return dateStyles;
}

// The position in the result is the index used by the cells, so even an empty si element must add
// an entry. A rich-text item has several runs with a t element each, and their texts are joined.
std::vector<QString> readSharedStrings(ZipArchive &zip, const QString &name)
{
    std::vector<QString> strings;
    if (name.isEmpty() || !zip.contains(name))
        return strings;
    QString current;
    bool inItem = false;
    bool collecting = false;
    int phonetic = 0;
    XmlPart part(zip, name);
    for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
        switch (token) {
        case QXmlStreamReader::StartElement: {
            const auto element = part.xml().name();
            if (element == u"si") {
                inItem = true;
                current.clear();
            } else if (element == u"rPh") {
                ++phonetic;
            } else if (element == u"t") {
                // Phonetic readings (rPh) have t elements of their own that are no part of the
                // cell's text.
                collecting = inItem && phonetic == 0;
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            const auto element = part.xml().name();
            if (element == u"si") {
                strings.push_back(Xlsx::decodeEscapes(current));
                inItem = false;
            } else if (element == u"rPh") {
                --phonetic;
            } else if (element == u"t") {
                collecting = false;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (collecting)
                current.append(part.xml().text());
            break;
        default:
            break;
        }
    }
    return strings;
}

[[noreturn]] void beyondLimits()
{
    throw WorkbookFault{QStringLiteral("The worksheet's last used cell lies beyond Excel's limits of %1 rows and %2 columns.")
                            .arg(kExcelMaxRows)
                            .arg(kExcelMaxCols)};
}

class SheetParser
{
public:
    // The locale is kept by reference and must outlive the parser. A parser serves one sheet,
    // since parse moves the result out.
    SheetParser(const QLocale &locale, bool date1904, std::vector<bool> dateStyles, std::vector<QString> sharedStrings)
        : locale_(locale), decimalPoint_(locale.decimalPoint().at(0)), date1904_(date1904),
          dateStyles_(std::move(dateStyles)), sharedStrings_(std::move(sharedStrings))
    {
    }

    // startElement chooses the buffer for the coming characters through collect_, and the end of v
    // or t closes it. Text of other elements, such as the formula in f, is therefore skipped, and
    // a formula cell yields its stored result.
    WorkbookSheet parse(XmlPart &part)
    {
        QXmlStreamReader &xml = part.xml();
        for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
            switch (token) {
            case QXmlStreamReader::StartElement:
                startElement(xml);
                break;
            case QXmlStreamReader::EndElement: {
                const auto element = xml.name();
                if (element == u"c") {
                    if (inCell_)
                        endCell();
                } else if (element == u"v" || element == u"t") {
                    collect_ = nullptr;
                } else if (element == u"rPh") {
                    --phonetic_;
                } else if (element == u"sheetData") {
                    return finish(); // nothing after the cells matters here
                }
                break;
            }
            case QXmlStreamReader::Characters:
                if (collect_)
                    collect_->append(xml.text());
                break;
            default:
                break;
            }
        }
        return finish();
    }

private:
    enum class Type { Number, Shared, Inline, String, Boolean, Error, Date };

    void startElement(QXmlStreamReader &xml)
    {
        const auto element = xml.name();
        if (element == u"c") {
            if (!inSheetData_)
                return;
            const auto attributes = xml.attributes();
            // Without an r attribute a cell follows the previous one: after C5 comes D5, and
            // before any row the first cell is A1.
            std::int64_t col = col_ + 1;
            std::int64_t row = row_ == 0 ? 1 : row_;
            type_ = Type::Number;
            style_ = 0;
            for (const auto &attribute : attributes) {
                const auto name = attribute.name();
                const auto value = attribute.value();
                if (name == u"r") {
                    std::int64_t refCol = 0, refRow = 0;
                    if (!Xlsx::parseCellRef(value, refCol, refRow) || refCol == 0 || refRow == 0)
                        throw WorkbookFault{QStringLiteral("The workbook is damaged (bad cell reference \"%1\").")
                                                .arg(value.toString())};
                    col = refCol;
                    row = refRow;
                } else if (name == u"t") {
                    type_ = cellType(value);
                } else if (name == u"s") {
                    style_ = value.toLongLong();
                }
            }
            if (row > kExcelMaxRows || col > kExcelMaxCols)
                beyondLimits();
            col_ = col;
            row_ = row;
            // Counted before the content is known, so a formatted but blank cell also extends the
            // sheet's size.
            maxCol_ = std::max(maxCol_, col);
            maxRow_ = std::max(maxRow_, row);
            inCell_ = true;
            // Unlike clear(), resize(0) can keep the buffer for the next cell.
            value_.resize(0);
            inline_.resize(0);
        } else if (element == u"v") {
            if (inCell_)
                collect_ = &value_;
        } else if (element == u"t") {
            if (inInline_ && phonetic_ == 0)
                collect_ = &inline_;
        } else if (element == u"is") {
            inInline_ = inCell_;
        } else if (element == u"rPh") {
            ++phonetic_;
        } else if (element == u"row") {
            if (!inSheetData_)
                return;
            const auto r = xml.attributes().value(QLatin1String("r"));
            std::int64_t row = r.isEmpty() ? row_ + 1 : r.toLongLong();
            if (row <= 0)
                throw WorkbookFault{QStringLiteral("The workbook is damaged (bad row number \"%1\").").arg(r.toString())};
            if (row > kExcelMaxRows)
                beyondLimits();
            // A cell before any <row> sits in row 1; the next cell without r goes to column A.
            row_ = row;
            col_ = 0;
        } else if (element == u"sheetData") {
            inSheetData_ = true;
        } else if (element == u"dimension") {
            reserveFor(xml.attributes().value(QLatin1String("ref")));
        }
    }

    // An absent or unknown type counts as a number, which is also the format's default.
    static Type cellType(QStringView t)
    {
        if (t == u"s")
            return Type::Shared;
        if (t == u"inlineStr")
            return Type::Inline;
        if (t == u"str")
            return Type::String;
        if (t == u"b")
            return Type::Boolean;
        if (t == u"e")
            return Type::Error;
        if (t == u"d")
            return Type::Date;
        return Type::Number;
    }

    // The dimension is only a hint for reserving: the cells themselves decide the rectangle.
    void reserveFor(QStringView ref)
    {
        const qsizetype colon = ref.indexOf(u':');
        std::int64_t col = 0, row = 0;
        if (!Xlsx::parseCellRef(colon < 0 ? ref : ref.mid(colon + 1), col, row))
            return;
        // The bounds keep a wrong dimension from claiming much memory; col * row is computed only
        // after both are bounded, so it cannot overflow.
        if (col <= 0 || row <= 0 || col > 1024 || row > kExcelMaxRows || col * row > 8000000)
            return;
        sheet_.columns.resize(static_cast<std::size_t>(col));
        for (auto &column : sheet_.columns)
            column.reserve(static_cast<std::size_t>(row));
    }

    void endCell()
    {
        inCell_ = false;
        inInline_ = false;
        collect_ = nullptr;
        QString text = cellText();
        // References count from 1 and the stored cells from 0: C5 goes to column 2, row 4.
        if (!text.isEmpty())
            sheet_.setCell(col_ - 1, row_ - 1, std::move(text));
    }

    // Gives the cell's text by its type. Number leaves the switch and goes on below, where the
    // style may turn it into a date.
    QString cellText()
    {
        switch (type_) {
        case Type::Shared: {
            if (value_.isEmpty())
                return {};
            bool ok = false;
            const qulonglong index = QStringView(value_).trimmed().toULongLong(&ok);
            // Without a shared-strings part the table is empty, and every index is refused here.
            if (!ok || index >= sharedStrings_.size())
                throw WorkbookFault{QStringLiteral("The workbook is damaged (a cell refers to shared string %1 of %2).")
                                        .arg(value_)
                                        .arg(sharedStrings_.size())};
            return sharedStrings_[static_cast<std::size_t>(index)];
        }
        case Type::Inline:
            return Xlsx::decodeEscapes(inline_);
        case Type::String:
            return Xlsx::decodeEscapes(value_);
        case Type::Boolean:
            if (value_.isEmpty())
                return {};
            return QStringView(value_).trimmed() == u"0" ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
        case Type::Error:
            return value_;
        case Type::Date: {
            const QString text = CellText::isoDateText(value_, locale_);
            return text.isNull() ? value_ : text;
        }
        case Type::Number:
            break;
        }
        if (value_.isEmpty())
            return {};
        // The file writes '.' whatever the locale, while the result uses the locale's separator:
        // "0.5" becomes "0,5" in German. A text that is no number is kept as it stands.
        const auto number = NumberText::parse(value_, u'.');
        if (!number)
            return value_;
        // A style index outside the table, as when the styles part is missing, means a plain
        // number.
        if (style_ >= 0 && style_ < static_cast<std::int64_t>(dateStyles_.size())
            && dateStyles_[static_cast<std::size_t>(style_)]) {
            QString text = CellText::serialDateText(*number, date1904_, locale_);
            if (!text.isNull())
                return text;
        }
        return NumberText::formatGeneral(*number, decimalPoint_);
    }

    WorkbookSheet finish()
    {
        // An empty sheet's last used cell is A1, as Excel has it.
        sheet_.rows = std::max<std::int64_t>(1, maxRow_);
        sheet_.cols = std::max<std::int64_t>(1, maxCol_);
        // reserveFor may have created columns beyond the last cell; they are cut. Nothing is added
        // here, so there can be fewer columns than cols when the last ones are blank.
        if (static_cast<std::int64_t>(sheet_.columns.size()) > sheet_.cols)
            sheet_.columns.resize(static_cast<std::size_t>(sheet_.cols));
        return std::move(sheet_);
    }

    const QLocale &locale_;
    const QChar decimalPoint_;
    const bool date1904_;
    const std::vector<bool> dateStyles_;
    const std::vector<QString> sharedStrings_;

    WorkbookSheet sheet_;
    // Positions count from 1; a col_ of 0 means that no cell of the current row has been read.
    std::int64_t row_ = 0, col_ = 0, maxRow_ = 0, maxCol_ = 0;
    std::int64_t style_ = 0;
    Type type_ = Type::Number;
    bool inSheetData_ = false, inCell_ = false, inInline_ = false;
    int phonetic_ = 0;
    QString value_, inline_;
    // Points to value_ or inline_, or is null while characters are to be ignored.
    QString *collect_ = nullptr;
};

} // namespace

WorkbookSheet readXlsxFirstWorksheet(const QString &path, const QLocale &locale, const WorkbookLimits &limits)
{
    ZipArchive zip(path, limits.maxUnpackedBytes);
    QString workbookName = findByType(readRelationships(zip, QString()), kOfficeDocument);
    // Packages without a usable root relationship are tried under the customary name.
    if (workbookName.isEmpty())
        workbookName = QStringLiteral("xl/workbook.xml");
    if (!zip.contains(workbookName))
        throw WorkbookFault{QStringLiteral("The file is not an Excel workbook.")};

    const WorkbookPart workbook = readWorkbook(zip, workbookName);
    const auto rels = readRelationships(zip, workbookName);
    QString sheetName;
    // The order of the sheet elements is the order of the tabs, so the first id that leads to a
    // worksheet wins; ids without a relationship inside the package are passed over.
    for (const QString &id : workbook.sheetIds) {
        const auto rel = rels.constFind(id);
        if (rel != rels.cend() && rel->type.endsWith(kWorksheet)) { // chart sheets are no worksheets
            sheetName = rel->target;
            break;
        }
    }
    if (sheetName.isEmpty())
        throw WorkbookFault{QStringLiteral("The workbook has no worksheets.")};

    // A missing styles or strings relationship gives an empty name, which both readers answer with
    // an empty table.
    SheetParser parser(locale, workbook.date1904, readDateStyles(zip, findByType(rels, kStyles)),
                       readSharedStrings(zip, findByType(rels, kSharedStrings)));
    XmlPart sheet(zip, sheetName);
    return parser.parse(sheet);
}
