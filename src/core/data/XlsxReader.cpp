#include "core/data/XlsxReader.h"

#include "core/data/CellText.h"
#include "core/base/NumberText.h"
#include "core/data/BatchWorker.h"
#include "core/data/ReadAhead.h"
#include "core/data/StringPool.h"
#include "core/data/WorkbookFault.h"
#include "core/data/XmlPart.h"
#include "core/data/XmlScanner.h"

#include <QHash>
#include <QUrl>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Xlsx {

namespace {

char32_t codeOf(QChar ch) { return ch.unicode(); }
char32_t codeOf(char ch) { return static_cast<unsigned char>(ch); }

template <typename Text>
bool parseCellRefIn(const Text &ref, std::int64_t &col, std::int64_t &row)
{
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
    if (i == digitsFrom && digitsFrom == 0)
        return false;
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

constexpr auto kOfficeDocument = u"/officeDocument";
constexpr auto kWorksheet = u"/worksheet";
constexpr auto kSharedStrings = u"/sharedStrings";
constexpr auto kStyles = u"/styles";

struct Relationship
{
    QString type;
    QString target; // part name in the package
};

QString relsPartOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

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
        if (attributes.value(QLatin1String("TargetMode")) == u"External")
            continue;
        rels.insert(attributes.value(QLatin1String("Id")).toString(),
                    {attributes.value(QLatin1String("Type")).toString(), Xlsx::resolveTarget(sourcePart, attributes.value(QLatin1String("Target")))});
    }
    return rels;
}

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
                dateStyles.push_back(CellText::isDateFormat(id, customFormats.value(id)));
            }
        } else if (token == QXmlStreamReader::EndElement && element == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return dateStyles;
}

StringPool readSharedStrings(ZipArchive &zip, const QString &name, const WorkbookLimits &limits)
{
    StringPool strings(limits.maxStoredBytes);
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
                collecting = inItem && phonetic == 0;
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            const auto element = part.xml().name();
            if (element == u"si") {
                strings.append(Xlsx::decodeEscapes(current));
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

[[noreturn]] void beyondLimits() { throw beyondExcelLimits(); }

// A name against a literal of known length, compared inline.
template <std::size_t N>
bool is(std::string_view name, const char (&literal)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

template <typename Integer>
bool toInteger(std::string_view text, Integer &value)
{
    text = trimmed(text);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

QString utf8Text(std::string_view bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }

class SheetParser
{
public:
    SheetParser(const QLocale &locale, bool date1904, std::vector<bool> dateStyles, StringPool sharedStrings,
                const WorkbookLimits &limits)
        : locale_(locale), decimalPoint_(locale.decimalPoint().at(0)), date1904_(date1904),
          dateStyles_(std::move(dateStyles)), sharedStrings_(std::move(sharedStrings)), sheets_{WorkbookSheet(limits), WorkbookSheet(limits)},
          converters_{Converter([this](SharedBatch &batch) { store(*batch, 0); }),
                      Converter([this](SharedBatch &batch) { store(*batch, 1); })}
    {
    }

    WorkbookSheet parse(XmlScanner &xml)
    {
        using Token = XmlScanner::Token;
        for (auto token = xml.next(); token != Token::EndDocument; token = xml.next()) {
            switch (token) {
            case Token::StartElement:
                startElement(xml);
                break;
            case Token::EndElement: {
                const auto element = xml.name();
                if (is(element, "c")) {
                    if (inCell_)
                        endCell();
                } else if (is(element, "v") || is(element, "t")) {
                    collect_ = nullptr;
                } else if (is(element, "rPh")) {
                    --phonetic_;
                } else if (is(element, "sheetData")) {
                    return finish(); // nothing after the cells matters here
                }
                break;
            }
            case Token::Characters:
                if (collect_)
                    xml.appendText(*collect_);
                break;
            case Token::EndDocument:
                break;
            }
        }
        return finish();
    }

private:
    enum class Type : std::uint8_t { Number, Shared, Inline, String, Boolean, Error, Date };

    // Cells as the XML has them; their texts are made on the converter's thread.
    struct RawCell
    {
        std::int32_t col, row; // from 0
        Type type;
        std::int64_t style;
        std::size_t from, length; // the value's bytes in the batch
    };
    struct CellBatch
    {
        std::vector<RawCell> cells;
        std::string bytes;
    };
    static constexpr std::size_t kBatchCells = 16384;
    using SharedBatch = std::shared_ptr<const CellBatch>;
    using Converter = BatchWorker<SharedBatch>;
    // Two converters, each making the texts of every other column into a sheet of its own.
    static constexpr int kConverters = 2;

    void startElement(XmlScanner &xml)
    {
        const auto element = xml.name();
        if (is(element, "c")) {
            if (inSheetData_)
                startCell(xml);
        } else if (is(element, "v")) {
            if (inCell_)
                collect_ = &value_;
        } else if (is(element, "t")) {
            if (inInline_ && phonetic_ == 0)
                collect_ = &inline_;
        } else if (is(element, "is")) {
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
        std::int64_t col = col_ + 1;
        std::int64_t row = row_ == 0 ? 1 : row_;
        if (const auto ref = xml.attribute("r")) {
            std::int64_t refCol = 0, refRow = 0;
            if (!Xlsx::parseCellRef(*ref, refCol, refRow) || refCol == 0 || refRow == 0)
                throw WorkbookFault{QStringLiteral("The workbook is damaged (bad cell reference \"%1\").").arg(utf8Text(*ref))};
            col = refCol;
            row = refRow;
        }
        const auto type = xml.attribute("t");
        type_ = type ? cellType(*type) : Type::Number;
        const auto style = xml.attribute("s");
        if (!style || !toInteger(*style, style_))
            style_ = 0;
        if (row > kExcelMaxRows || col > kExcelMaxCols)
            beyondLimits();
        col_ = col;
        row_ = row;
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
        if (r && !r->empty() && !toInteger(*r, row))
            row = 0;
        if (row <= 0)
            throw WorkbookFault{QStringLiteral("The workbook is damaged (bad row number \"%1\").").arg(utf8Text(r.value_or("")))};
        if (row > kExcelMaxRows)
            beyondLimits();
        // A cell before any <row> sits in row 1; the next cell without r goes to column A.
        row_ = row;
        col_ = 0;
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

    void endCell()
    {
        inCell_ = false;
        inInline_ = false;
        collect_ = nullptr;
        const std::string &value = type_ == Type::Inline ? inline_ : value_;
        if (value.empty()) // no text, whatever the type
            return;
        batch_.cells.push_back({static_cast<std::int32_t>(col_ - 1), static_cast<std::int32_t>(row_ - 1), type_, style_,
                                batch_.bytes.size(), value.size()});
        batch_.bytes += value;
        if (batch_.cells.size() == kBatchCells)
            handOver();
    }

    void handOver()
    {
        const auto batch = std::make_shared<const CellBatch>(std::move(batch_));
        batch_ = CellBatch();
        for (Converter &converter : converters_)
            converter.push(batch);
    }

    void store(const CellBatch &batch, int part)
    {
        WorkbookSheet &sheet = sheets_[part];
        for (const RawCell &cell : batch.cells) {
            if (cell.col % kConverters != part)
                continue;
            const std::string_view value(batch.bytes.data() + cell.from, cell.length);
            if (cell.type != Type::Shared) {
                sheet.setCell(cell.col, cell.row, cellText(cell.type, cell.style, value));
                continue;
            }
            std::uint64_t index = 0;
            if (!toInteger(value, index) || index >= sharedStrings_.size())
                throw WorkbookFault{QStringLiteral("The workbook is damaged (a cell refers to shared string %1 of %2).")
                                        .arg(utf8Text(value))
                                        .arg(sharedStrings_.size())};
            sheet.setCell(cell.col, cell.row, sharedStrings_.at(static_cast<std::size_t>(index)));
        }
    }

    QString cellText(Type type, std::int64_t style, std::string_view value) const
    {
        switch (type) {
        case Type::Shared:
            return {};
        case Type::Inline:
            return Xlsx::decodeEscapes(utf8Text(value));
        case Type::String:
            return Xlsx::decodeEscapes(utf8Text(value));
        case Type::Boolean:
            if (value.empty())
                return {};
            return trimmed(value) == "0" ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
        case Type::Error:
            return utf8Text(value);
        case Type::Date: {
            const QString raw = utf8Text(value);
            const QString text = CellText::isoDateText(raw, locale_);
            return text.isNull() ? raw : text;
        }
        case Type::Number:
            break;
        }
        if (value.empty())
            return {};
        const auto number = NumberText::parseWritten(value);
        if (!number)
            return utf8Text(value);
        if (style >= 0 && style < static_cast<std::int64_t>(dateStyles_.size())
            && dateStyles_[static_cast<std::size_t>(style)]) {
            QString text = CellText::serialDateText(*number, date1904_, locale_);
            if (!text.isNull())
                return text;
        }
        return NumberText::formatGeneral(*number, decimalPoint_, trimmed(value));
    }

    WorkbookSheet finish()
    {
        handOver();
        for (Converter &converter : converters_)
            converter.finish();
        WorkbookSheet sheet = std::move(sheets_[0]);
        for (int part = 1; part < kConverters; ++part)
            sheet.absorb(std::move(sheets_[part]));
        // An empty sheet's last used cell is A1, as Excel has it.
        sheet.rows = std::max<std::int64_t>(1, maxRow_);
        sheet.cols = std::max<std::int64_t>(1, maxCol_);
        sheet.finish();
        return sheet;
    }

    const QLocale &locale_;
    const QChar decimalPoint_;
    const bool date1904_;
    const std::vector<bool> dateStyles_;
    const StringPool sharedStrings_;

    WorkbookSheet sheets_[kConverters];
    std::int64_t row_ = 0, col_ = 0, maxRow_ = 0, maxCol_ = 0;
    std::int64_t style_ = 0;
    Type type_ = Type::Number;
    bool inSheetData_ = false, inCell_ = false, inInline_ = false;
    int phonetic_ = 0;
    std::string value_, inline_; // UTF-8, as the sheet has them
    std::string *collect_ = nullptr;
    CellBatch batch_;
    Converter converters_[kConverters]; // last: their threads use everything above
};

} // namespace

WorkbookSheet readXlsxFirstWorksheet(const QString &path, const QLocale &locale, const WorkbookLimits &limits)
{
    ZipArchive zip(path, limits.maxUnpackedBytes);
    QString workbookName = findByType(readRelationships(zip, QString()), kOfficeDocument);
    if (workbookName.isEmpty())
        workbookName = QStringLiteral("xl/workbook.xml");
    if (!zip.contains(workbookName))
        throw WorkbookFault{QStringLiteral("The file is not an Excel workbook.")};

    const WorkbookPart workbook = readWorkbook(zip, workbookName);
    const auto rels = readRelationships(zip, workbookName);
    QString sheetName;
    for (const QString &id : workbook.sheetIds) {
        const auto rel = rels.constFind(id);
        if (rel != rels.cend() && rel->type.endsWith(kWorksheet)) { // chart sheets are no worksheets
            sheetName = rel->target;
            break;
        }
    }
    if (sheetName.isEmpty())
        throw WorkbookFault{QStringLiteral("The workbook has no worksheets.")};

    SheetParser parser(locale, workbook.date1904, readDateStyles(zip, findByType(rels, kStyles)),
                       readSharedStrings(zip, findByType(rels, kSharedStrings), limits), limits);
    // The worksheet is the one big part: scanned on its bytes, not through QXmlStreamReader.
    // Three threads: inflating, scanning, and making the cells' texts.
    const auto part = zip.open(sheetName);
    ReadAhead inflated([&part](char *into, std::int64_t max) { return part->read(into, max); });
    XmlScanner sheet([&inflated](char *into, std::int64_t max) { return inflated.read(into, max); }, sheetName);
    return parser.parse(sheet);
}
