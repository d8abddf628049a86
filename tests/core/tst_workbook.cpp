/*
 * Checks the readers of .xls and .xlsx workbooks, the XML scanner under the latter, number and
 * date texts, and the import into a CellStore. Inputs are either fixture files below
 * VESPRAL_TEST_DATA or streams and packages put together in memory by the helpers at the top, so a
 * single byte or tag can be wrong on purpose. Many tests read one input several ways, whole and
 * cut into pieces, as .xls and as .xlsx, or with tiny and huge reads, and demand the same result
 * from each. Readers below the file level throw WorkbookFault with a bare reason, while
 * readFirstWorksheet and the import throw AppError naming the file. Slots ending in _data fill the
 * table for the slot of the same name, which Qt Test runs once per row.
 */
#include "core/base/AppError.h"
#include "core/data/CellStore.h"
#include "core/data/CellText.h"
#include "core/base/NumberText.h"
#include "core/data/WorkbookImport.h"
#include "core/data/WorkbookFault.h"
#include "core/data/WorkbookReader.h"
#include "core/data/XlsReader.h"
#include "core/data/XlsxReader.h"
#include "core/data/XmlScanner.h"
#include "WorkbookReadings.h"

#include <QtTest>

namespace {

// The scanner puts this part name into its messages, so the malformed-XML tests expect to find it
// there, followed by the line of the fault.
constexpr auto kSheetPart = "xl/worksheets/sheet1.xml";

// Serves the bytes at most `piece` at a time, as a slow inflater would.
XmlScanner scannerOver(const QByteArray &xml, qsizetype piece)
{
    // The read position is shared because the lambda is copied into the scanner, which outlives
    // this function. A plain local would dangle, and a position held by value would start afresh
    // in each copy.
    auto offset = std::make_shared<qsizetype>(0);
    auto source = [xml, piece, offset](char *into, std::int64_t max) -> std::int64_t {
        // The smallest of three bounds wins: the piece, the room the caller offers, and what is
        // left. With 10 bytes left, a piece of 3 and room for 100, three bytes are served; at the
        // end the result is 0, which tells the scanner that no more will come.
        const qsizetype n = std::min<qsizetype>({piece, static_cast<qsizetype>(max), xml.size() - *offset});
        std::memcpy(into, xml.constData() + *offset, static_cast<std::size_t>(n));
        *offset += n;
        return n;
    };
    // The XML is captured by value above, so a caller may pass a temporary. The piece size goes to
    // the scanner as well as to the source.
    return XmlScanner(source, QString::fromLatin1(kSheetPart), static_cast<std::size_t>(piece));
}

// The tokens as "<name r=.. t=.. s=..>", "[text]" and "</name>"; neighbouring texts are joined,
// so where the pieces end cannot show.
QString traceOf(XmlScanner &xml)
{
    // Builds the trace by pulling tokens until the end of the document. A WorkbookFault from the
    // scanner passes straight through, which the tests of malformed XML rely on.
    QString trace;
    std::string text;
    // Writes the gathered text just before the next tag and once more at the end. Empty text
    // leaves no brackets, so an element without content shows as "<b></b>" and not as "<b>[]</b>".
    const auto flushText = [&] {
        if (!text.empty())
            trace += u'[' + QString::fromStdString(text) + u']';
        text.clear();
    };
    for (auto token = xml.next(); token != XmlScanner::Token::EndDocument; token = xml.next()) {
        if (token == XmlScanner::Token::Characters) {
            // Text is gathered here, not written, since one run of characters may arrive as
            // several tokens. With one-byte reads "abc" may come in three, yet the trace has to
            // say "[abc]".
            xml.appendText(text);
            continue;
        }
        flushText();
        // The name is copied into a string of its own before the loop asks for the next token, so
        // it does not depend on the scanner's buffer.
        const QString name = QString::fromStdString(std::string(xml.name()));
        if (token == XmlScanner::Token::EndElement) {
            trace += QStringLiteral("</") + name + u'>';
            continue;
        }
        trace += u'<' + name;
        // The attributes are asked for in a fixed order, so their order in the source cannot show
        // in the trace. Attributes other than these three are left out, and one that is absent
        // adds nothing, unlike one with an empty value.
        for (const char *attribute : {"r", "t", "s"})
            if (const auto value = xml.attribute(attribute))
                trace += u' ' + QLatin1String(attribute) + u'=' + QString::fromStdString(std::string(*value));
        trace += u'>';
    }
    flushText();
    return trace;
}

// A BIFF record: identifier, length, body.
QByteArray record(quint16 id, const QByteArray &body)
{
    // Both header fields are 16 bits, low byte first, and the length counts the body without the
    // header. An EOF record, identifier 0x000A with no body, becomes the bytes 0A 00 00 00. The
    // length is narrowed to 16 bits, so a body must stay below 65536 bytes.
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint16>(id, bytes.data());
    qToLittleEndian<quint16>(static_cast<quint16>(body.size()), bytes.data() + 2);
    return bytes + body;
}

// Lays out 16-bit values low byte first whatever the host's byte order: 0x0600 becomes 00 06.
// Record bodies are made from these, and a 32-bit field is given as two words, the low one first.
QByteArray words(std::initializer_list<quint16> values)
{
    QByteArray bytes;
    for (const quint16 value : values)
        bytes.append(static_cast<char>(value & 0xFF)).append(static_cast<char>(value >> 8));
    return bytes;
}

// The eight bytes of a double, low byte first, as a NUMBER record holds its value after the row,
// the column and the format index.
QByteArray real(double value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A package of one worksheet with these rows (without a root: the whole part), and these shared strings.
void writeXlsx(const QString &path, const QByteArray &rows, const QByteArray &shared = {}, const QByteArray &root = "worksheet",
               const QByteArray &prefix = {})
{
    // The type names of the relationships are this address with a suffix added, and the worksheet
    // is found by following them: the package's root relationship leads to the workbook, whose
    // sheet names rId1, and the workbook's own relationships turn rId1 into the sheet's part.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    // With the prefix "x" the root is written as "<x:worksheet xmlns:x=...>" and sheetData as
    // "<x:sheetData>". The rows are inserted as they come, so the caller has to put the same
    // prefix on their tags.
    const QByteArray p = prefix.isEmpty() ? QByteArray() : prefix + ':';
    const QByteArray declared = prefix.isEmpty() ? "xmlns" : "xmlns:" + prefix;
    WorkbookReadings::writeZip(
        path, {{"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                               "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                               "</Relationships>"},
               {"xl/workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel + "\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                                   "r:id=\"rId1\"/></sheets></workbook>"},
               {"xl/_rels/workbook.xml.rels",
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
               {"xl/sharedStrings.xml", "<sst xmlns=\"" + ns + "\">" + shared + "</sst>"},
               {"xl/worksheets/sheet1.xml", root.isEmpty() ? rows
                                                           : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + p + root + " " + declared
                                                                 + "=\"" + ns + "\">\n<" + p + "sheetData>" + rows + "</" + p
                                                                 + "sheetData></" + p + root + ">"}});
}

// Rows of every kind of cell, numbered or not, one a line.
QByteArray mixedRows(int count, bool numbered, int first = 1)
{
    // Each row holds five cells, A to E: a shared string, a number, an inline string, a boolean
    // and an error. The shared strings used are 0, 1 and 2, so the package needs at least three of
    // them.
    QByteArray rows;
    for (int r = first; r < first + count; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Without numbering neither rows nor cells carry r, and the reader must place them by
        // counting. Then `first` changes what the cells say, not where they stand.
        const auto ref = [&](const char *col) { return numbered ? QByteArray(" r=\"") + col + n + '"' : QByteArray(); };
        // Row 4 gives shared string 4 % 3 = 1, the number 4 * 0.25 - 7 = -6 and the boolean 4 % 2
        // = 0. The inline text carries the escape _x000D_ for a carriage return, an entity and a
        // two-byte UTF-8 letter, so that cuts can fall inside each of them.
        rows += (numbered ? "<row r=\"" + n + "\">" : QByteArray("<row>")) + "<c" + ref("A") + " t=\"s\"><v>" + QByteArray::number(r % 3)
                + "</v></c><c" + ref("B") + "><v>" + QByteArray::number(r * 0.25 - 7, 'g', 17) + "</v></c><c" + ref("C")
                + " t=\"inlineStr\"><is><t>a_x000D_b &amp; \xC3\xA4 " + n + "</t></is></c><c" + ref("D") + " t=\"b\"><v>"
                + QByteArray::number(r % 2) + "</v></c><c" + ref("E") + " t=\"e\"><v>#N/A</v></c></row>\n";
    }
    return rows;
}

} // namespace

// Tests share no state through members: the helpers are static, and each slot makes its own
// stores, sheets and temporary directories.
class TestWorkbook : public QObject
{
    Q_OBJECT

    static QString fixture(const QString &name) { return QStringLiteral(VESPRAL_TEST_DATA "/workbooks/") + name; }

    // The values are streamed in the order in which readsFirstWorksheet_data adds its columns; Qt
    // Test matches them by position and type, so both places must change together.
    static void addCase(const char *tag, const char *file, const char *locale, qint64 rows, qint64 cols, CellChecks checks)
    {
        QTest::newRow(tag) << QString::fromLatin1(file) << QString::fromLatin1(locale) << rows << cols << checks;
    }

    // Gives the message of a refused read, or an empty string when the read succeeds, so a caller
    // that checks for some text also notices a file wrongly accepted. Exceptions other than
    // AppError are not caught and fail the test.
    static QString failureOf(const QString &path, const WorkbookLimits &limits = {})
    {
        try {
            readFirstWorksheet(path, QLocale::c(), limits);
        } catch (const AppError &error) {
            return error.message();
        }
        return {};
    }

private Q_SLOTS:
    void readsFirstWorksheet_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<qint64>("cols");
        QTest::addColumn<CellChecks>("checks");

        // The sheet has ten rows and three columns, all filled, which the budget test counts on as
        // well. D1 lies outside that rectangle and has to read as empty, not as an error.
        const CellChecks numeric{{"A1", "Time"}, {"C1", "Current"}, {"A2", "0"}, {"A3", "0.5"},
                                 {"B10", "64"},  {"C10", "-6.5"},   {"D1", ""}};
        const CellChecks commaNumeric{{"A3", "0,5"}, {"C2", "1,5"}, {"B10", "64"}};
        // The table starts at B2, yet the expected size is 4 by 3: rows and columns are counted
        // from A1, and the empty first row and column belong to the sheet.
        const CellChecks offset{{"A1", ""}, {"B1", ""}, {"A2", ""}, {"B2", "X"}, {"C4", "4"}};
        // The sheet is expected to reach row 7 and column E although E7 itself reads as empty.
        const CellChecks formatted{{"A1", "A"}, {"B2", "2"}, {"E7", ""}};
        // Both formats of each file have to give the same size and the same texts, so one set of
        // checks serves the two.
        for (const char *ext : {"xlsx", "xls"}) {
            const QByteArray x(ext);
            addCase(x + " A1:C10 with header", "numeric." + x, "C", 10, 3, numeric);
            addCase(x + " decimal comma", "numeric." + x, "de_DE", 10, 3, commaNumeric);
            addCase(x + " table from B2", "offset." + x, "C", 4, 3, offset);
            addCase(x + " formatted empty cells", "formatted." + x, "C", 7, 5, formatted);
            addCase(x + " only A1", "a1only." + x, "C", 1, 1, {{"A1", "42"}});
        }
        // The extension disagrees with the content in these two files, and they must still read
        // like the plain ones: the bytes decide which reader is used.
        addCase("xlsx content named .xls", "xlsx-content.xls", "C", 10, 3, numeric);
        addCase("xls content named .xlsx", "xls-content.xlsx", "C", 10, 3, numeric);
        // The German locale shapes the decimal comma and the short dates, while booleans and error
        // values keep their English spelling. B14 and B15 check that numbers take the General
        // form, 1E20 with neither plus sign nor digits spelled out, and 0,3 without binary noise.
        addCase("xlsx kinds of value", "kinds.xlsx", "de_DE", 15, 2,
                {{"B2", "05.03.24"},
                 {"B3", "05.03.24 14:30"},
                 {"B4", "06:15"},
                 {"B5", "05.03.24"},
                 {"B6", "2,5"},
                 {"B7", "TRUE"},
                 {"B8", "FALSE"},
                 {"B9", "#DIV/0!"},
                 {"B10", "#N/A"},
                 {"B11", "6,5"},
                 {"B12", "ab"},
                 {"B13", "plain bold end"},
                 {"B14", "1E20"},
                 {"B15", "0,3"}});
        addCase("xls kinds of value", "kinds.xls", "de_DE", 5, 2,
                {{"B2", "05.03.24"}, {"B3", "05.03.24 14:30"}, {"B4", "1,5"}, {"B5", "7"}});
        // A sheet without cells still counts as one row and one column, not as zero by zero.
        addCase("xlsx empty sheet", "empty.xlsx", "C", 1, 1, {{"A1", ""}});
        addCase("openpyxl inline strings, absolute targets, chart sheet first", "openpyxl.xlsx", "C", 3, 2,
                {{"A1", "Name"}, {"B2", "1.5"}, {"A3", "two"}, {"B3", "-2"}});
        addCase("cells without r, phonetics, escapes, ISO and 1904 dates", "raw-features.xlsx", "de_DE", 3, 3,
                {{"A1", "Kanji"}, {"B1", "line\nbreak"}, {"C1", "in"}, {"A2", "2,5"}, {"C2", "05.03.24"},
                 {"A3", "01.01.04"}});
        addCase("deep nesting", "deep.xlsx", "C", 2, 2, {{"B2", "1"}, {"A1", ""}});

        // .xls record by record. Swedish short formats are ISO-like and its decimal is a comma.
        const CellChecks biff8Records{{"A1", "Name"}, {"B1", "abcd\u20acfg"}, {"C1", "Bold"}, {"D1", "Kanji"}, {"E1", ""},
                                      {"A2", "1,5"}, {"B2", "7"}, {"C2", "0,25"}, {"D2", "-3"},
                                      {"A3", "TRUE"}, {"B3", "#NULL!"}, {"C3", "#DIV/0!"}, {"D3", "FALSE"},
                                      {"A4", "6,5"}, {"B4", "ab"}, {"C4", "TRUE"}, {"D4", "#N/A"}, {"E4", ""},
                                      {"A5", "2024-03-05 14:30"}, {"B5", "2024-03-05"}, {"C5", "1900-02-29"},
                                      {"D5", "12:00"}, {"G10", "far"}, {"H10", ""}};
        // C5 is 29 February 1900, a day that Excel's calendar has and the real one lacks, so its
        // text cannot come from an ordinary date conversion. D5 holds a time without a day and
        // shows no date.
        addCase("BIFF8: split, empty, rich and phonetic shared strings, every cell and result kind, "
                "an embedded chart, cells beyond DIMENSION, a chart sheet first, WORKBOOK, short last sector",
                "biff8-records.xls", "sv_SE", 10, 9, biff8Records);
        // The expectations are those of the case above: the order of the sectors in the file must
        // make no difference once the stream is put together.
        addCase("the same with the stream's sectors out of order", "scattered.xls", "sv_SE", 10, 9, biff8Records);
        addCase("BIFF5 in code page 1258: LABEL, RSTRING, date, formula string", "biff5-cp1258.xls", "sv_SE", 2, 2,
                {{"A1", "\u0110\u01b0\u01a1 \u20ab"}, {"B1", "rich \u0110\u01b0\u01a1 \u20ab"}, {"A2", "2024-03-05"},
                 {"B2", "\u0110\u01b0\u01a1 \u20ab"}});
        addCase("BIFF5 in a Mac code page", "biff5-mac.xls", "sv_SE", 2, 2,
                {{"A1", "\u0412\u0440\u0435\u043c\u044f"}, {"A2", "2024-03-05"}});
        addCase("BIFF5 saved by Excel 97: the worksheet's BOF says BIFF8; Japanese built-in dates", "biff5-excel97.xls",
                "sv_SE", 3, 3,
                {{"A1", "Date"}, {"B1", "rich Date"}, {"A2", "2024-03-05"}, {"B2", "Date"}, {"A3", "2024-03-05"},
                 {"B3", "2024-03-05"}, {"C3", "2024-03-05"}});
        for (const char *biff : {"biff2.xls", "biff3.xls", "biff4.xls"})
            addCase(biff, biff, "sv_SE", 4, 2,
                    {{"A1", "Name"}, {"B1", "Wert \u00e4"}, {"A2", "12,5"}, {"B2", "7"}, {"A3", "2024-03-05"},
                     {"B3", "TRUE"}, {"A4", "ab"}, {"B4", "6,5"}});
        // IV is column 9 * 26 + 22 = 256, the last one of the old format, and 65536 is its last
        // row, so four cells span the largest sheet an .xls can hold.
        addCase("BIFF8: four cells in the corners", "corners.xls", "C", 65536, 256,
                {{"A1", "1"}, {"IV1", "1"}, {"A65536", "1"}, {"IV65536", "1"}, {"B2", ""}});
        addCase("LibreOffice .xls: cached formula results and a chart", "libreoffice.xls", "sv_SE", 12, 3,
                {{"B2", "2,5"}, {"B3", "2024-03-05"}, {"B4", "2024-03-05 14:30"}, {"B5", "06:00"}, {"B6", "TRUE"},
                 {"B7", "7,5"}, {"B8", "ab"}, {"B9", "TRUE"}, {"B10", "#DIV/0!"}, {"B11", "2024-03-06"}, {"B12", ""},
                 {"C1", "Gr\u00f6\u00dfe \u00b5"}});

        // .xlsx as real files have them.
        addCase("1904 dates beside the x15 workbookPr", "date1904-ext.xlsx", "sv_SE", 1, 1, {{"A1", "1904-01-02"}});
        addCase("local headers unlike the central directory", "inconsistent.xlsx", "C", 1, 2, {{"A1", "ok"}, {"B1", "2"}});
        addCase("a part name given twice", "duplicate.xlsx", "C", 1, 2, {{"A1", "ok"}});
        addCase("backslashes in part names", "backslash.xlsx", "C", 1, 2, {{"A1", "ok"}, {"B1", "2"}});
        addCase("UTF-16 parts", "utf16.xlsx", "sv_SE", 1, 2, {{"A1", "\u00c4rger \u20ac"}, {"B1", "1,5"}});
        // Serial 60 is the invented 29 February 1900. The cells beside it, 1 March and noon of 28
        // February, check that the days on both sides of it are not shifted.
        addCase("Strict: durations, ISO dates, serial 60", "strict.xlsx", "sv_SE", 1, 6,
                {{"A1", "00:11"}, {"B1", "1900-01-01 12:00"}, {"C1", "2024-03-05 14:30"}, {"D1", "1900-02-29"},
                 {"E1", "1900-03-01"}, {"F1", "1900-02-28 12:00"}});
        // BXX is column 2 * 676 + 24 * 26 + 24 = 2000. Each cell holds its column counted from
        // zero, so B shows 1 and BXX shows 1999; A1 is the one cell checked in the first row.
        addCase("a cell in the last row of 2000 columns", "far-cells.xlsx", "C", 1048576, 2000,
                {{"A1", "0"}, {"B1048576", "1"}, {"BXX1048576", "1999"}, {"B1", ""}});
    }

    void readsFirstWorksheet()
    {
        QFETCH(QString, file);
        QFETCH(QString, locale);
        QFETCH(qint64, rows);
        QFETCH(qint64, cols);
        QFETCH(CellChecks, checks);

        const WorkbookSheet sheet = readFirstWorksheet(fixture(file), QLocale(locale));
        QCOMPARE(sheet.rows, rows);
        QCOMPARE(sheet.cols, cols);
        // An empty result means that each listed cell has the expected text. Comparing strings
        // instead of a flag lets a failure print the cells that differ.
        QCOMPARE(WorkbookReadings::wrongCells(sheet, checks), QString());
        using namespace WorkbookReadings;
        // The same file is read again, cut into pieces and whole. The two readings are compared in
        // full, so a cell outside the short list of checks is covered too.
        QCOMPARE(readingOf(fixture(file), QLocale(locale), inPieces()), readingOf(fixture(file), QLocale(locale), whole()));
    }

    void refusesBadInput_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("reason");
        // The limit is carried in megabytes because the messages name it that way; the test shifts
        // it back into bytes.
        const qint64 normal = WorkbookLimits{}.maxUnpackedBytes >> 20; // MB
        // The empty reason matches whatever the message says, as the wording for a missing file is
        // not fixed here. The test's last check still demands that some reason is given.
        QTest::newRow("missing file") << "no-such-file.xlsx" << normal << "";
        QTest::newRow("truncated zip") << "truncated.xlsx" << normal << "damaged";
        QTest::newRow("plain text") << "text.xlsx" << normal << "not an Excel workbook";
        QTest::newRow("no sheets") << "nosheets.xlsx" << normal << "no worksheets";
        QTest::newRow("column XFE") << "beyond-col.xlsx" << normal << "beyond Excel's limits";
        QTest::newRow("row 1048577") << "beyond-row.xlsx" << normal << "beyond Excel's limits";
        QTest::newRow("malformed XML") << "malformed.xlsx" << normal << "damaged";
        QTest::newRow("shared string out of range") << "bad-shared.xlsx" << normal << "shared string";
        QTest::newRow("zip bomb") << "bomb.xlsx" << normal << "more than 512 MB";
        // The limit is lowered to 1 MB here, and the message has to name that limit and not the
        // default.
        QTest::newRow("zip bomb with lying sizes") << "bomb-lying.xlsx" << qint64(1) << "more than 1 MB";
        QTest::newRow("encrypted package") << "encrypted.xlsx" << normal << "password";
        QTest::newRow("xls sector chain loops") << "chain-loop.xls" << normal
                                                << "The workbook is damaged: the sector chain of the Workbook stream loops.";
        QTest::newRow("xls sector chain leaves the file")
            << "chain-outside.xls" << normal << "the sector chain of the Workbook stream points outside the file.";
        QTest::newRow("xls with a password") << "filepass.xls" << normal << "The workbook is protected by a password.";
        QTest::newRow("entity expansion") << "entity-bomb.xlsx" << normal << "document type declarations are not read";
        QTest::newRow("xlsx cell reference 1A") << "bad-ref.xlsx" << normal << "bad cell reference \"1A\"";
        QTest::newRow("xlsx row number x") << "bad-row.xlsx" << normal << "bad row number \"x\"";
        QTest::newRow("xls with a password") << "password.xls" << normal << "password";
    }

    void refusesBadInput()
    {
        QFETCH(QString, file);
        QFETCH(qint64, limit);
        QFETCH(QString, reason);
        // The limit is given by position, not by name, so this call depends on the order in which
        // WorkbookLimits declares its members.
        const QString message = failureOf(fixture(file), WorkbookLimits{limit << 20});
        // Cutting the work into pieces must not change which fault is reported first, nor a word
        // of the message.
        QCOMPARE(failureOf(fixture(file), WorkbookReadings::inPieces(WorkbookLimits{limit << 20})), message);
        QVERIFY2(message.startsWith(QStringLiteral("Cannot open file \"")), qPrintable(message));
        QVERIFY2(message.contains(file), qPrintable(message));
        // The reasons in the table are fragments that may begin a sentence in the message, hence
        // the comparison without regard to case.
        QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
        // The fixed text around the path takes 21 characters. With a path of 40, the message must
        // be longer than 61, which leaves something after the quoted name: a message without a
        // reason fails here.
        QVERIFY(message.size() > QStringLiteral("Cannot open file \"\". ").size() + fixture(file).size());
    }

    void scannerReadsWellFormedXml_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("trace");
        // Decimal 65 is A and hexadecimal 42 is 66, B. The last reference lies above U+FFFF, so it
        // takes four bytes in UTF-8 and a surrogate pair in the QString it is compared with.
        QTest::newRow("references") << QByteArray("<a>x &amp; &lt;&gt;&quot;&apos; &#65;&#x42;&#x10348;</a>")
                                    << QStringLiteral("<a>[x & <>\"' AB\U00010348]</a>");
        // The characters "]]>" cannot stand inside one CDATA section, so they are split: the first
        // section ends with "]]" and the second holds the ">". Joined, they must read as plain
        // text, and &amp; inside the section stays as five characters.
        QTest::newRow("CDATA keeps markup and references")
            << QByteArray("<a>1<![CDATA[<v>&amp;]]]]><![CDATA[>]]>2</a>") << QStringLiteral("<a>[1<v>&amp;]]>2]</a>");
        // Neither the comment nor the instruction between t and u may split the text, and the <b>
        // inside a comment must not open an element. Comments and blanks are allowed on both sides
        // of the root.
        QTest::newRow("declaration, comments, instructions, mark")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- <b> --><a><!-- - -->t<?pi x?>u</a><!-- -->\n")
            << QStringLiteral("<a>[tu]</a>");
        QTest::newRow("prefixes dropped from elements")
            << QByteArray("<x:c xmlns:x=\"urn:x\" r=\"A1\"><x:v>1</x:v></x:c>") << QStringLiteral("<c r=A1><v>[1]</v></c>");
        // x:r shares its local name with r but is another attribute: it must neither replace the
        // value B2 nor count as r given twice.
        QTest::newRow("attributes in any order and quotes")
            << QByteArray("<c t='s' s = \"3\"\n r=\"B2\" x:r=\"no\"/>") << QStringLiteral("<c r=B2 t=s s=3></c>");
        // A self-closing tag has to yield a start and an end token, so code that waits for the end
        // of an element needs no special case for it.
        QTest::newRow("self-closing tags") << QByteArray("<a><b/><c r=\"A1\" /></a>") << QStringLiteral("<a><b></b><c r=A1></c></a>");
        // Blanks written literally and by reference are treated differently: the tab becomes a
        // space, the CR and LF together become one space, while &#10; stays a real line feed.
        QTest::newRow("attribute references and blanks") << QByteArray("<c r=\"A&amp;1&#10;x\ty\r\nz\"/>")
                                                         << QStringLiteral("<c r=A&1\nx y z></c>");
        // CR LF and a lone CR both become one LF. With reads of one byte the CR arrives before it
        // is known whether an LF follows, so the scanner has to remember it across reads.
        QTest::newRow("line ends in text") << QByteArray("<a>1\r\n2\r3\n</a>") << QStringLiteral("<a>[1\n2\n3\n]</a>");
        // The length is given because the text contains zero bytes, at which the conversion from a
        // plain literal would stop: 2 bytes of mark and 9 units of 2 bytes make 20. Reads of 1 or
        // 3 bytes cut these units in half.
        QTest::newRow("UTF-16 with a mark") << QByteArray("\xFF\xFE<\0a\0>\0\xE4\0\xAC\x20<\0/\0a\0>\0", 20)
                                            << QStringLiteral("<a>[\u00E4\u20AC]</a>");
        // Writes the UTF-16 units high byte first and without a mark. The declaration says UTF-16
        // but not which order, so the scanner has to tell it from the first bytes.
        const auto bigEndian = [](const QString &text) {
            QByteArray bytes;
            for (const QChar ch : text)
                bytes.append(static_cast<char>(ch.unicode() >> 8)).append(static_cast<char>(ch.unicode() & 0xFF));
            return bytes;
        };
        QTest::newRow("UTF-16 big-endian, declared")
            << bigEndian(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\u0416</a>"))
            << QStringLiteral("<a>[\u0416]</a>");
        QTest::newRow("xml:space and UTF-8") << QByteArray("<t xml:space=\"preserve\"> \xC3\xA4 \xE2\x82\xAC </t>")
                                             << QStringLiteral("<t>[ \u00E4 \u20AC ]</t>");
        // Fifty thousand elements are open at once. A scanner that called itself for each level
        // could exhaust the stack here.
        QTest::newRow("deep nesting") << QByteArray("<x>").repeated(50000) + QByteArray("<v>1</v>") + QByteArray("</x>").repeated(50000)
                                      << QStringLiteral("<x>").repeated(50000) + QStringLiteral("<v>[1]</v>")
                                             + QStringLiteral("</x>").repeated(50000);
    }

    // The same workbook saved by one program as .xls and as .xlsx reads as the same texts.
    void xlsReadsAsXlsx_data()
    {
        QTest::addColumn<QString>("xls");
        QTest::addColumn<QString>("xlsx");
        // The two Gnumeric rows compare different .xls generations with the same .xlsx, so they
        // have to agree with each other as well.
        QTest::newRow("LibreOffice") << "libreoffice.xls" << "libreoffice.xlsx";
        QTest::newRow("Gnumeric BIFF8") << "gnumeric-biff8.xls" << "gnumeric.xlsx";
        QTest::newRow("Gnumeric BIFF7") << "gnumeric-biff7.xls" << "gnumeric.xlsx";
    }

    void xlsReadsAsXlsx()
    {
        QFETCH(QString, xls);
        QFETCH(QString, xlsx);
        // Two locales are used because the decimal sign and the order of the date differ between
        // them, so a text that ignores the locale in one of the readers shows up.
        for (const char *name : {"de_DE", "en_US"}) {
            const QLocale locale{QString::fromLatin1(name)};
            const WorkbookSheet a = readFirstWorksheet(fixture(xls), locale);
            const WorkbookSheet b = readFirstWorksheet(fixture(xlsx), locale);
            QCOMPARE(a.rows, b.rows);
            QCOMPARE(a.cols, b.cols);
            // The sizes are compared first, so that the loops over the one sheet cover the other
            // too, and the count of cells catches a cell that is stored in one sheet alone but
            // reads as empty.
            QCOMPARE(a.cellCount(), b.cellCount());
            for (std::int64_t c = 0; c < a.cols; ++c)
                for (std::int64_t r = 0; r < a.rows; ++r)
                    QCOMPARE(a.cell(c, r), b.cell(c, r));
        }
    }

    // Damaged BIFF streams, put together here: each gives one message naming what is wrong.
    void biffStreamRefused_data()
    {
        // The first word of a BOF body is the version, 0x0600 for BIFF8, and the second the kind
        // of what follows: 0x0010 for a worksheet, 0x0020 for a chart, 0x0005 for the workbook's
        // globals. These short streams go straight to a worksheet without globals.
        const QByteArray sheetBof = record(0x0809, words({0x0600, 0x0010, 0, 0, 0, 0, 0, 0}));
        const QByteArray eof = record(0x000A, {});
        // The body is 14 bytes: row, column and format index in two bytes each, then a double of
        // zero.
        const QByteArray number = record(0x0203, words({0, 0, 0}) + QByteArray(8, '\0'));
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no BOF first") << number + eof << "The workbook is damaged: the workbook stream does not begin with a BOF record.";
        // The header still promises 14 bytes, but after three are cut off the stream ends with 11
        // of them.
        QTest::newRow("a record beyond the stream") << sheetBof + number.chopped(3)
                                                    << "The workbook is damaged: the workbook stream ends inside a NUMBER record.";
        // Here the header tells the truth: the body is 8 bytes long and complete as a record, but
        // too short for the 14 that a NUMBER cell takes. That is a different fault from a stream
        // that ends early.
        QTest::newRow("a record shorter than its cell") << sheetBof + record(0x0203, words({0, 0, 0, 0})) + eof
                                                        << "The workbook is damaged: a NUMBER record is cut short.";
        // The body is row 0, column 0, format 0 and the index 5 as two words. No table of shared
        // strings comes before it, so there are 0 of them.
        QTest::newRow("a shared string that is not there") << sheetBof + record(0x00FD, words({0, 0, 0, 5, 0})) + eof
                                                           << "The workbook is damaged: a cell refers to shared string 5 of 0.";
        // The LABEL announces two characters, and its flag byte 1 says they take two bytes each,
        // but one byte, the "a", follows before the record ends. The CONTINUE record begins with a
        // flag byte of its own, so the character cannot simply be joined across the border.
        QTest::newRow("a split character") << sheetBof + record(0x0204, words({0, 0, 0, 2}) + QByteArray("\1a", 2))
                                                  + record(0x003C, QByteArray("\1bc", 3)) + eof
                                           << "The workbook is damaged: a string of a LABEL record is split inside a character.";
        // The version 0x0500 is BIFF5, whose texts depend on the code page given in the stream.
        // The reader has to refuse a page it cannot convert, not show wrong letters.
        QTest::newRow("a code page no one reads")
            << record(0x0809, words({0x0500, 0x0010, 0, 0})) + record(0x0042, words({1361})) + eof
            << "The workbook's texts are in code page 1361, which cannot be read.";
        // The BOF is valid but announces a chart, so the stream ends without a worksheet to read.
        QTest::newRow("only a chart") << record(0x0809, words({0x0600, 0x0020, 0, 0, 0, 0, 0, 0})) + eof
                                      << "The workbook has no worksheets.";
    }

    void biffStreamRefused()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, reason);
        QString message;
        try {
            // The stream reader is called directly, so the fault comes as a WorkbookFault without
            // the file's name. A stream that is wrongly accepted leaves the message empty and
            // fails the comparison.
            Xls::readStream(stream, 8, QLocale::c(), {});
        } catch (const WorkbookFault &fault) {
            message = fault.reason;
        }
        QCOMPARE(message, reason);
    }

    // A sheet of some megabytes is read in pieces side by side: no cell may be lost or doubled
    // where they meet, a formula keeps the STRING after it, an embedded chart stays skipped.
    void bigBiff8SheetReadsWhole()
    {
        const QByteArray bof8Sheet = record(0x0809, words({0x0600, 0x0010, 0, 0, 0, 0, 0, 0}));
        // A FORMULA record keeps its result in these 8 bytes, normally a double. 0xFFFF at the end
        // marks another kind of result and the zero at the start means text, which comes in a
        // later STRING record.
        const QByteArray marked = words({0, 0, 0, 0xFFFF}); // a text result
        // The globals hold one cell format, so the format index 0 in the cells below refers to
        // something that exists and shows plain numbers.
        QByteArray stream = record(0x0809, words({0x0600, 0x0005, 0, 0, 0, 0, 0, 0}))
                            + record(0x00E0, words({0, 0}) + QByteArray(16, '\0')) + record(0x000A, {}) + bof8Sheet;
        constexpr int rows = 40000;
        for (int r = 0; r < rows; ++r) {
            const auto row = static_cast<quint16>(r);
            stream += record(0x0203, words({row, 0, 0}) + real(r * 0.5));
            // Column B holds a formula with an empty expression: the 8 zero bytes after the result
            // include its length.
            stream += record(0x0006, words({row, 1, 0}) + marked + QByteArray(8, '\0'));
            // This record, a shared formula, stands between the formula and its text. A reader
            // that expected the STRING record directly after the formula would lose the text.
            stream += record(0x04BC, QByteArray(10, '\0'));
            const QByteArray text = "t" + QByteArray::number(r);
            // The length counts characters, and the zero byte after it says they take one byte
            // each.
            stream += record(0x0207, words({static_cast<quint16>(text.size())}) + QByteArray(1, '\0') + text);
            // Halfway down comes an embedded chart with a cell and an EOF of its own. Read as part
            // of the sheet, its -1 would replace A1, and its EOF would end the sheet after 20001
            // of the 40000 rows.
            if (r == rows / 2)
                stream += record(0x0809, words({0x0600, 0x0020, 0, 0, 0, 0, 0, 0})) + record(0x0203, words({0, 0, 0}) + real(-1))
                          + record(0x000A, {});
        }
        stream += record(0x000A, {});
        // A row takes about 70 bytes, so 40000 of them make some 2.8 million. Should the records
        // become smaller, this check fails before the test silently stops covering the reading in
        // pieces.
        QVERIFY(stream.size() > (2 << 20)); // beyond the size read in one piece
        WorkbookSheet sheet = Xls::readStream(stream, 8, QLocale::c(), {});
        QCOMPARE(sheet.rows, rows);
        QCOMPARE(sheet.cols, 2);
        // Two cells a row and none besides: the count shows a cell lost where pieces meet, which
        // the sheet's size alone would not.
        QCOMPARE(sheet.cellCount(), 2 * rows);
        for (int r = 0; r < rows; ++r) {
            QCOMPARE(sheet.cell(0, r), NumberText::formatGeneral(r * 0.5, u'.'));
            QCOMPARE(sheet.cell(1, r), QStringLiteral("t%1").arg(r));
        }
    }

    // Where a piece begins is guessed from records that look like cells. Here every such run
    // hides in an unknown record's body, so every guess is wrong: the sheet is read in one go
    // and what the bodies hide never becomes a cell.
    void wronglyGuessedPiecesReadAsOne()
    {
        // The hidden cells are well-formed NUMBER records for column F with the value -7. Twenty
        // in a row, 360 bytes, look like a convincing start for a piece.
        QByteArray hidden;
        for (int i = 0; i < 20; ++i)
            hidden += record(0x0203, words({0, 5, 0}) + real(-7));
        QByteArray stream = record(0x0809, words({0x0600, 0x0005, 0, 0, 0, 0, 0, 0})) + record(0x000A, {})
                            + record(0x0809, words({0x0600, 0x0010, 0, 0, 0, 0, 0, 0}));
        int rows = 0;
        // Each round adds 364 bytes of decoy and 8 real cells of 18 bytes, 508 in all, so 3 MB
        // take about 6200 rounds and 49500 rows. That stays below 65536, which matters because the
        // row is narrowed to 16 bits.
        while (stream.size() < (3 << 20)) {
            stream += record(0x00EC, hidden);
            for (int i = 0; i < 8; ++i, ++rows)
                stream += record(0x0203, words({static_cast<quint16>(rows), 0, 0}) + real(rows));
        }
        stream += record(0x000A, {});
        const WorkbookSheet sheet = Xls::readStream(stream, 8, QLocale::c(), {});
        // A single cell taken from a hidden body would stand in column F and raise this to 6.
        QCOMPARE(sheet.cols, 1);
        QCOMPARE(sheet.rows, rows);
        QCOMPARE(sheet.cellCount(), rows);
        // Every 997th row is compared, about fifty in all. The step shares no factor with the
        // eight rows of a round, so the samples fall on different places within a round.
        for (int r = 0; r < rows; r += 997)
            QCOMPARE(sheet.cell(0, r), QString::number(r));
    }

    // Pieces are cut from the rest of the stream, other sheets too: what lies past the first
    // worksheet's EOF, a damaged record among it, is not read into the sheet.
    void piecesEndAtTheWorksheetsEof()
    {
        // Four cells a row, numbered onwards: with col 0, cell 5 goes to row 1, column 1 and holds
        // 5. The row is i / 4, which at 120000 cells ends at 29999 and fits the 16-bit field.
        const auto numbers = [](quint16 col, int count) {
            QByteArray cells;
            for (int i = 0; i < count; ++i)
                cells += record(0x0203, words({static_cast<quint16>(i / 4), static_cast<quint16>(col + i % 4), 0}) + real(i));
            return cells;
        };
        const QByteArray sheetBof = record(0x0809, words({0x0600, 0x0010, 0, 0, 0, 0, 0, 0}));
        constexpr int cells = 120000; // about 2 MB
        // The second sheet uses columns 4 to 7 and ends with a cell that refers to shared string 7
        // although there are none. If a piece past the first EOF were kept, the sheet would grow
        // to eight columns, and if its fault were reported, the read would fail.
        const QByteArray stream = record(0x0809, words({0x0600, 0x0005, 0, 0, 0, 0, 0, 0})) + record(0x000A, {})
                                  + sheetBof + numbers(0, cells) + record(0x000A, {})
                                  + sheetBof + numbers(4, cells) + record(0x00FD, words({0, 9, 0, 7, 0})) + record(0x000A, {});
        const WorkbookSheet sheet = Xls::readStream(stream, 8, QLocale::c(), {});
        QCOMPARE(sheet.cols, 4);
        QCOMPARE(sheet.rows, cells / 4);
        QCOMPARE(sheet.cellCount(), cells);
        // The last cell of the first sheet, 119999, stands in column 119999 % 4 = 3: it shows that
        // the piece holding the EOF is read right up to it.
        QCOMPARE(sheet.cell(3, cells / 4 - 1), QString::number(cells - 1));
    }

    // The rectangle comes from the cells: a DIMENSIONS record claiming 1048577 rows is not
    // trusted, and the sheet reads as the same file with its true record.
    void dimensionsRecordIsNotTrusted()
    {
        // Both files are read without an error, so the false claim alone is no reason to refuse a
        // workbook.
        const WorkbookSheet lying = readFirstWorksheet(fixture("beyond-row.xls"), QLocale::c());
        const WorkbookSheet plain = readFirstWorksheet(fixture("numeric.xls"), QLocale::c());
        QCOMPARE(lying.rows, plain.rows);
        QCOMPARE(lying.cols, plain.cols);
        QVERIFY(plain.rows < 1048577);
        for (std::int64_t c = 0; c < plain.cols; ++c)
            for (std::int64_t r = 0; r < plain.rows; ++r)
                QCOMPARE(lying.cell(c, r), plain.cell(c, r));
    }

    // Far cells cost what they hold; a sheet beyond the budget is refused by cells or by bytes.
    void budgetCountsCellsStored()
    {
        const WorkbookSheet far = readFirstWorksheet(fixture("far-cells.xlsx"), QLocale::c());
        QCOMPARE(far.cellCount(), 2000);
        // The rectangle has 1048576 * 2000 places, about two billion, while 2000 cells are stored.
        // The bound allows 50 bytes a cell, so any cost per row or per empty place would break it.
        QVERIFY2(far.storedBytes() < 100'000, qPrintable(QString::number(far.storedBytes())));
        const WorkbookSheet corners = readFirstWorksheet(fixture("corners.xls"), QLocale::c());
        QVERIFY(corners.storedBytes() < 1000);

        for (const char *file : {"numeric.xlsx", "numeric.xls"}) {
            WorkbookLimits cells;
            cells.maxCells = 29; // the sheet holds 30
            // The cell that spends the budget is named: the 30th of row order.
            QVERIFY2(failureOf(fixture(file), cells).endsWith(QStringLiteral("The worksheet holds more than 29 cells at cell C10; it is refused.")),
                     qPrintable(failureOf(fixture(file), cells)));
            WorkbookLimits bytes;
            // The limit in the message is shown in whole megabytes, so 200 bytes appear as 0 MB.
            bytes.maxStoredBytes = 200;
            QVERIFY2(failureOf(fixture(file), bytes).contains(QStringLiteral("more than 0 MB at cell C3; it is refused.")),
                     qPrintable(failureOf(fixture(file), bytes)));
        }
    }

    // Shared strings are charged as if held in UTF-16, whatever a reader keeps them in: the
    // four of these files ("Time", "Voltage", "Current", "not read") cost 4 * 8 + 2 * 26 bytes.
    void budgetCountsSharedStrings_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow(".xlsx, kept in UTF-8") << "numeric.xlsx";
        QTest::newRow(".xls, kept in UTF-16") << "numeric.xls";
    }

    void budgetCountsSharedStrings()
    {
        QFETCH(QString, file);
        WorkbookLimits limits;
        // The strings have 4 + 7 + 7 + 8 = 26 characters, so their cost is 32 + 52 = 84, and 83 is
        // one byte short. The pair of limits pins the exact sum and shows that spending the whole
        // budget is still allowed.
        limits.maxStoredBytes = 83;
        const QString refused = failureOf(fixture(file), limits);
        QVERIFY2(refused.endsWith(QStringLiteral("The workbook's shared strings take more than 0 MB; it is refused.")),
                 qPrintable(refused));
        limits.maxStoredBytes = 84; // the strings fit; the cells do not
        const QString cells = failureOf(fixture(file), limits);
        QVERIFY2(cells.endsWith(QStringLiteral("The worksheet's cells take more than 0 MB at cell A2; it is refused.")), qPrintable(cells));
    }

    // Pieces of a worksheet are read side by side, each guessed to follow a row; where a guess
    // cannot hold, the reading goes on in order. Either way the cells and the first error are
    // those of one reader: compared here for sheets cut before every row, and in long tags and
    // texts, with a few cells checked as well.
    void sheetInPiecesReadsAsWhole_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QByteArray>("prefix");
        // A row with no checks is one whose reading must fail; the test tells the two kinds apart
        // by this alone.
        QTest::addColumn<CellChecks>("checks");
        const QByteArray numbered = mixedRows(300, true);
        QTest::newRow("numbered rows and cells") << numbered << QByteArray()
                                                  << CellChecks{{"A1", "one"}, {"B4", "-6"}, {"C300", "a\rb & \u00e4 300"},
                                                                {"D3", "TRUE"}, {"E2", "#N/A"}};
        // The empty row counts as row 301, so the cell after it lands in A302. B300 is 300 * 0.25
        // - 7 = 68.
        QTest::newRow("counted rows and cells") << mixedRows(300, false) + "<row/><row><c><v>1</v></c></row>" << QByteArray()
                                                 << CellChecks{{"B300", "68"}, {"A302", "1"}};
        // Counting goes on from a number given in between: 40 counted rows, then 90, then 91 for
        // the next one, and the last 40 fill 92 to 131. B131 comes from their fortieth row, 40 *
        // 0.25 - 7 = 3. A piece that starts in the counted part cannot know its row number alone.
        QTest::newRow("counted rows, then numbered, then counted")
            << mixedRows(40, false) + "<row r=\"90\"><c r=\"B90\"><v>5</v></c></row><row><c><v>6</v></c></row>\n" + mixedRows(40, false)
            << QByteArray() << CellChecks{{"B90", "5"}, {"A91", "6"}, {"B131", "3"}};
        // Rows 1 to 4 are followed by text that looks like a row inside a comment, an instruction,
        // a CDATA section and an inline string, then by rows 50 to 300. A piece that begins at one
        // of these false rows must be given up, or A7 would hold a 1.
        QTest::newRow("markup that looks like rows")
            << numbered.left(numbered.indexOf("<row r=\"5\">")) + "<!-- <row r=\"7\"><c r=\"A7\"><v>1</v></c></row> -->"
                   "<?note <row r=\"8\"?><row r=\"9\"><c r=\"A9\" t=\"inlineStr\"><is><t><![CDATA[<row r=\"10\"><c><v>1</v>]]></t></is>"
                   "</c></row><row r=\"11\"><c r=\"A11\" t=\"inlineStr\"><is><row r=\"40\"/><t>in a cell</t></is></c></row>"
                   + numbered.mid(numbered.indexOf("<row r=\"50\">"))
            << QByteArray() << CellChecks{{"A9", "<row r=\"10\"><c><v>1</v>"}, {"A7", ""}, {"B50", "5.5"}};
        // The tag has an attribute of 300 digits and the text takes 80 * 11 = 880 bytes, both far
        // longer than the 97-byte pieces used below. Cuts thus fall inside the tag, the entity,
        // the CR LF pair and the three-byte euro sign.
        QTest::newRow("long tags and texts")
            << "<row r=\"1\" spans=\"" + QByteArray(300, '1') + "\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray("x&amp;\r\n\xE2\x82\xAC").repeated(80)
                   + "</t></is></c></row>" + mixedRows(30, true, 2)
            << QByteArray() << CellChecks{{"A1", QString::fromUtf8(QByteArray("x&\n\xE2\x82\xAC").repeated(80))}, {"B2", "-6.5"}};
        // The first replacement also turns "</" into "<x:/", which the second one puts right as
        // "</x:".
        QTest::newRow("prefixed elements") << QByteArray(numbered).replace("<", "<x:").replace("<x:/", "</x:") << QByteArray("x")
                                           << CellChecks{{"B300", "68"}};
        // The fault comes after 300 good rows, so other pieces may be done before it is met. The
        // message must still be the one a single reader gives.
        QTest::newRow("damaged late") << numbered + "<row r=\"301\"><c r=\"A301\"><v>1</v></c></rowx>" << QByteArray()
                                      << CellChecks{};
        QTest::newRow("bad reference late") << numbered + "<row r=\"301\"><c r=\"1A\"><v>1</v></c></row>" << QByteArray()
                                            << CellChecks{};
        // The counted rows begin at 1048571, so the sixth is the last that a sheet can have and
        // the seventh goes beyond it. No row carries a wrong number, and the excess shows through
        // counting alone.
        QTest::newRow("counted beyond the last row")
            << "<row r=\"1048570\"/>" + QByteArray("<row><c><v>1</v></c></row>\n").repeated(10) << QByteArray() << CellChecks{};
        // The cell of row 200 is never closed, so the sheetData end tag that writeXlsx adds meets
        // an open <v>.
        QTest::newRow("a row left open") << numbered.left(numbered.indexOf("<row r=\"200\">")) + "<row r=\"200\"><c r=\"A200\"><v>1"
                                         << QByteArray() << CellChecks{};
        // The rows close sheetData themselves and open it again at the end, so that the closing
        // tag added by writeXlsx still has a partner. Row 999 then stands outside the cells and
        // must not be taken for one.
        QTest::newRow("rows after the cells are not read")
            << mixedRows(20, true) + "</sheetData><extLst><row r=\"999\"><c><v>5</v></c></row></extLst><sheetData>" << QByteArray()
            << CellChecks{{"A999", ""}};
    }

    void sheetInPiecesReadsAsWhole()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QByteArray, prefix);
        QFETCH(CellChecks, checks);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pieces.xlsx"));
        // Three shared strings are enough for the indexes 0 to 2 that mixedRows writes.
        writeXlsx(path, rows, "<si><t>zero</t></si><si><t>one</t></si><si><t>two</t></si>", "worksheet", prefix);
        using namespace WorkbookReadings;
        // The whole reading is the yardstick for the others. It is text for a failed read too,
        // beginning with the error message, so cells and errors are compared in the same way.
        const QString one = readingOf(path, QLocale::c(), whole());
        QCOMPARE(readingOf(path, QLocale::c(), inPieces()), one);
        WorkbookLimits cut = inPieces();
        cut.pieceBytes = 97; // cuts inside tags and texts too
        QCOMPARE(readingOf(path, QLocale::c(), cut), one);
        // The reading has to fail exactly when the row has no checks. Without this, a sheet
        // refused in the same way by all readings would pass as equal.
        QVERIFY2(one.startsWith(QStringLiteral("Cannot open file")) == checks.isEmpty(), qPrintable(one.left(300)));
        if (checks.isEmpty())
            return;
        const WorkbookSheet sheet = readFirstWorksheet(path, QLocale::c(), inPieces());
        QCOMPARE(WorkbookReadings::wrongCells(sheet, checks), QString());
        // The budget is spent at the same cell, whatever the pieces.
        for (const std::int64_t cells : {std::int64_t(7), std::int64_t(700)}) {
            WorkbookLimits few = whole();
            few.maxCells = cells;
            QCOMPARE(readingOf(path, QLocale::c(), inPieces(few)), readingOf(path, QLocale::c(), few));
        }
        // The same comparison for the limit in bytes, where the sum spent before a piece depends
        // on the texts of the pieces before it.
        WorkbookLimits bytes = whole();
        bytes.maxStoredBytes = 20000;
        QCOMPARE(readingOf(path, QLocale::c(), inPieces(bytes)), readingOf(path, QLocale::c(), bytes));
    }

    // Messages name the line of the fault, counted over the pieces before it.
    void faultInALatePieceNamesItsLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("late.xlsx"));
        writeXlsx(path, mixedRows(300, true) + "<row r=\"301\"></rowx>", "<si><t>zero</t></si><si><t>one</t></si><si><t>two</t></si>");
        const QString message = WorkbookReadings::readingOf(path, QLocale::c(), WorkbookReadings::inPieces());
        QVERIFY2(message.contains(QStringLiteral("(xl/worksheets/sheet1.xml, line 303: </rowx> where </row> is expected)")),
                 qPrintable(message));
        // An empty part still has no root.
        writeXlsx(path, {}, {}, {});
        // With an empty root writeXlsx stores the rows alone, here no bytes at all, so there is
        // nothing to cut into pieces.
        const QString empty = WorkbookReadings::readingOf(path, QLocale::c(), WorkbookReadings::inPieces());
        QVERIFY2(empty.contains(QStringLiteral("line 1: the XML has no root element")), qPrintable(empty));
    }

    void sheetKeepsLastWriteInRowOrder()
    {
        WorkbookSheet sheet;
        sheet.setCell(0, 5, u"five");
        sheet.setCell(0, 2, u"two");
        sheet.setCell(0, 5, u"five again");
        sheet.setCell(0, 7, u"");
        // The rows were written out of order and row 5 twice. The sheet is finished once all cells
        // are set and before the first one is read.
        sheet.finish();
        QStringList seen;
        sheet.forEachCell(0, [&](std::int64_t row, QStringView text) { seen << QString::number(row) + u'=' + text.toString(); });
        // The cells are visited by rising row, the second text of row 5 replaces the first, and
        // the empty text of row 7 is not visited at all, just as if it had not been set.
        QCOMPARE(seen, QStringList({"2=two", "5=five again"}));
        QCOMPARE(sheet.cell(0, 7), QString());
    }

    void scannerReadsWellFormedXml()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, trace);
        // One byte at a time cuts every construct at every place, three bytes cut pairs and
        // multi-byte characters unevenly, and 1 MB delivers each of these documents in one read. A
        // scanner consumes its source, so each size gets a new one.
        for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(1) << 20}) {
            XmlScanner scanner = scannerOver(xml, piece);
            QCOMPARE(traceOf(scanner), trace);
        }
    }

    void scannerRefusesMalformedXml_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("reason");
        QTest::newRow("end tag of another element") << QByteArray("<a><b></a>") << "line 1: </a> where </b> is expected";
        QTest::newRow("end tag without start") << QByteArray("<a></a></b>") << "</b> without its start tag";
        QTest::newRow("cut short in the content") << QByteArray("<a>\n<b>\ntext") << "line 3: the XML ends before </b>";
        QTest::newRow("cut short in a tag") << QByteArray("<a><b r=\"1") << "ends inside a tag";
        QTest::newRow("cut short in a comment") << QByteArray("<a><!-- x -") << "ends inside a tag";
        QTest::newRow("cut short in a reference") << QByteArray("<a>x &am") << "bad reference";
        QTest::newRow("empty part") << QByteArray(" \n") << "no root element";
        QTest::newRow("unquoted value") << QByteArray("<a r=1/>") << "value of r is not quoted";
        QTest::newRow("attribute without value") << QByteArray("<a r/>") << "the attribute r has no value";
        QTest::newRow("attribute twice") << QByteArray("<a r=\"1\" r='2'/>") << "the attribute r is given twice";
        QTest::newRow("attributes run together") << QByteArray("<a r=\"1\"t=\"2\"/>") << "run together";
        QTest::newRow("< in a value") << QByteArray("<a r=\"<\"/>") << "< in the value of r";
        QTest::newRow("/ without >") << QByteArray("<a/ >") << "/ without >";
        // nbsp is known from HTML, but XML itself defines five entities, and without a document
        // type there can be no others.
        QTest::newRow("unknown entity") << QByteArray("<a>&nbsp;</a>") << "bad reference \"&nbsp;";
        // A reference must name a character that XML allows: neither zero nor half of a surrogate
        // pair is one, though both are well-formed as numbers.
        QTest::newRow("character zero") << QByteArray("<a>&#0;</a>") << "bad reference";
        QTest::newRow("surrogate") << QByteArray("<a r=\"&#xD800;\"/>") << "bad reference";
        QTest::newRow("name starting with a digit") << QByteArray("<1a/>") << "a name is expected";
        QTest::newRow("two colons") << QByteArray("<a:b:c/>") << "more than one colon";
        QTest::newRow("empty local name") << QByteArray("<a: />") << "colon";
        QTest::newRow("text before the root") << QByteArray("x<a/>") << "text outside the root element";
        QTest::newRow("second root") << QByteArray("<a/><b/>") << "a second root element <b>";
        // The document type is refused as such, before the entity it declares is used.
        QTest::newRow("document type") << QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>") << "document type";
        QTest::newRow("unknown <! markup") << QByteArray("<a><!x></a>") << "unknown markup";
        // A declaration is allowed at the very first byte and nowhere else, so one blank before it
        // is enough to make it a fault.
        QTest::newRow("late declaration") << QByteArray(" <?xml version=\"1.0\"?><a/>") << "not at the start";
        QTest::newRow("other encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>")
                                        << "encoded in ISO-8859-1";
    }

    void scannerRefusesMalformedXml()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        // The message, line included, may not depend on how the bytes arrive, so the smallest and
        // a large read are tried.
        for (const qsizetype piece : {qsizetype(1), qsizetype(1) << 20}) {
            XmlScanner scanner = scannerOver(xml, piece);
            QString message;
            try {
                // The trace is of no interest here; the call just pulls the tokens until the
                // scanner throws. If it does not, the empty message fails the first check.
                traceOf(scanner);
            } catch (const WorkbookFault &fault) {
                message = fault.reason;
            }
            QVERIFY2(message.startsWith(QStringLiteral("The workbook is damaged (xl/worksheets/sheet1.xml, line ")),
                     qPrintable(message));
            QVERIFY2(message.contains(reason), qPrintable(message));
        }
    }

    // Text comes in pieces, so a part of blanks cannot fill memory; a tag must fit in the buffer.
    void scannerStreamsTextsButBoundsTags()
    {
        // 20 MB is above the bound of 16 MB that the second half expects, so the same blanks show
        // both sides: they pass as text and are refused inside a tag.
        const QByteArray longText = QByteArray(20 << 20, ' ');
        XmlScanner texts = scannerOver("<a>" + longText + "x</a>", qsizetype(1) << 16);
        QCOMPARE(traceOf(texts), QString::fromLatin1("<a>[" + longText + "x]</a>"));

        // An attribute value cannot be handed out in parts like text, because the whole tag has to
        // be in the buffer before its attributes can be asked for.
        XmlScanner tags = scannerOver("<a b=\"" + longText + "\"/>", qsizetype(1) << 16);
        QString message;
        try {
            traceOf(tags);
        } catch (const WorkbookFault &fault) {
            message = fault.reason;
        }
        QVERIFY2(message.contains(QStringLiteral("longer than 16 MB")), qPrintable(message));
    }

    void generalFormatFromWrittenDigits_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("text");
        // Fifteen significant digits are kept, so 0.123456789012345|67 is rounded up at the bar.
        QTest::newRow("17 digits rounded") << "0.12345678901234567" << "0.123456789012346";
        // Rounding carries through all fifteen nines and gives a number of sixteen digits, which
        // is one too many for the plain form and moves it to the scientific one.
        QTest::newRow("rounding carries into a new digit") << "999999999999999.5" << "1E15";
        QTest::newRow("trailing zero") << "1.50" << "1.5";
        QTest::newRow("sign, leading zeros, exponent") << "-00012.5e1" << "-125";
        QTest::newRow("smallest fixed") << "1e-5" << "0.00001";
        QTest::newRow("small scientific") << "1.5e-7" << "1.5E-7";
        QTest::newRow("large scientific") << "1E+20" << "1E20";
        QTest::newRow("integer of 17 digits") << "12345678901234549" << "1.23456789012345E16";
        // Cut after fifteen digits, this and the next row differ just behind the cut, a 5 against
        // a 49, so one goes up and the other down.
        QTest::newRow("written a half, the value above it") << "1.000000000000005" << "1.00000000000001";
        QTest::newRow("written just below a half") << "1.0000000000000049" << "1";
        QTest::newRow("binary noise") << "0.30000000000000004" << "0.3";
        // Written with one digit, the number still shows fifteen: they come from the double
        // nearest to it, not from the text.
        QTest::newRow("subnormal") << "5e-324" << "4.94065645841247E-324";
    }

    void generalFormatFromWrittenDigits()
    {
        QFETCH(QString, written);
        QFETCH(QString, text);
        const double value = written.toDouble();
        // The number is formatted with the digits as written in the file and again from the double
        // alone. Both ways must agree, or the same value would look different depending on which
        // one a reader uses.
        QCOMPARE(NumberText::formatGeneral(value, u'.', written.toStdString()), text);
        QCOMPARE(NumberText::formatGeneral(value, u'.'), text);
    }

    // Read off the window's thread: progress in bytes, and Cancel ends the read with nothing
    // changed.
    void importReportsProgressAndCancels_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow(".xlsx") << fixture("kinds.xlsx");
        QTest::newRow(".xls") << fixture("kinds.xls");
        QTest::newRow(".ods") << QStringLiteral(VESPRAL_TEST_DATA "/opendocument/kinds.ods");
        QTest::newRow(".fods") << QStringLiteral(VESPRAL_TEST_DATA "/opendocument/kinds.fods");
    }

    void importReportsProgressAndCancels()
    {
        QFETCH(QString, path);
        CellStore store;
        LoadControl control;
        // Starting from -1 lets a first report of 0 bytes count as progress.
        std::int64_t last = -1, reports = 0;
        bool ordered = true;
        control.progress = [&](std::int64_t done, std::int64_t total) {
            // The flag gathers the verdict over all reports, so one that goes backwards or passes
            // the total is remembered. It is checked after the import because a failed QCOMPARE in
            // the callback would leave the callback alone.
            ordered = ordered && done >= last && done <= total && total > 0;
            last = done;
            ++reports;
        };
        const auto result = importWorkbookInto(store, path, QLocale::c(), control);
        QVERIFY(reports > 0);
        QVERIFY(ordered);
        QVERIFY(result.cols > 1);

        CellStore kept;
        kept.setCell(0, 0, QStringLiteral("old"));
        // The flag is set before the import begins, so the result does not depend on timing. The
        // store holds one old cell, which shows that nothing was cleared or added before the read
        // was given up.
        std::atomic<bool> cancel{true};
        control.cancel = &cancel;
        QVERIFY_THROWS_EXCEPTION(LoadCancelled, importWorkbookInto(kept, path, QLocale::c(), control));
        QCOMPARE(kept.cell(0, 0), QStringLiteral("old"));
        QCOMPARE(kept.storedColumns(), 1);
    }

    void importFillsStoreAfterSuccessOnly()
    {
        // setCell takes the column before the row, both from zero: (1, 5) is B6 and (7, 0) is H1.
        // The import will cover A1 to C4, so of these four cells just the first lies inside.
        CellStore store;
        store.setCell(0, 0, QStringLiteral("old name"));
        store.setCell(1, 5, QStringLiteral("old inside"));
        store.setCell(1, 20, QStringLiteral("old below"));
        store.setCell(7, 0, QStringLiteral("old right"));

        // The file is refused before the store is touched, so the cell that a good import would
        // replace is still there.
        QVERIFY_THROWS_EXCEPTION(AppError, importWorkbookInto(store, fixture("truncated.xlsx"), QLocale::c()));
        QCOMPARE(store.cell(0, 0), QStringLiteral("old name"));
        QCOMPARE(store.rowCount(), 1);

        const auto result = importWorkbookInto(store, fixture("offset.xlsx"), QLocale::c());
        QCOMPARE(result.rows, 4);
        QCOMPARE(result.cols, 3);
        QCOMPARE(store.rowCount(), 6);
        QCOMPARE(store.colCount(), 3);
        // A1 is empty in the file, yet the old text has to go: the import replaces the whole
        // rectangle, not merely the cells that the sheet stores.
        QCOMPARE(store.cell(0, 0), QString());
        QCOMPARE(store.cell(1, 1), QStringLiteral("X"));
        QCOMPARE(store.cell(2, 3), QStringLiteral("4"));
        // Old cells outside the rectangle stay, those inside are replaced.
        QCOMPARE(store.cell(1, 5), QStringLiteral("old inside"));
        QCOMPARE(store.cell(1, 20), QStringLiteral("old below"));
        QCOMPARE(store.cell(7, 0), QStringLiteral("old right"));
    }

    // Columns the store holds nothing of are built whole beside the import: the same texts
    // as the sheet's, in the same rows, non-ASCII and far cells too.
    void importIntoEmptyStoreKeepsEveryText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("BIFF8 records") << "biff8-records.xls";
        QTest::newRow("kinds of value") << "kinds.xlsx";
        QTest::newRow("far cells") << "far-cells.xlsx";
    }

    void importIntoEmptyStoreKeepsEveryText()
    {
        QFETCH(QString, file);
        // The sheet read directly serves as the expectation for the store filled by the import.
        const WorkbookSheet sheet = readFirstWorksheet(fixture(file), QLocale::c());
        CellStore store;
        importWorkbookInto(store, fixture(file), QLocale::c());
        for (std::int64_t c = 0; c < sheet.cols; ++c) {
            std::int64_t lastRow = -1;
            // A QCOMPARE that fails in here returns from the lambda and not from the test, but the
            // failure is recorded all the same.
            sheet.forEachCell(c, [&](std::int64_t row, QStringView text) {
                QCOMPARE(store.cell(c, row), text.toString());
                // The gap before each cell has to be empty in the store. At most 99 rows of it are
                // looked at, since in far-cells.xlsx a gap can be more than a million rows long.
                for (std::int64_t r = lastRow + 1; r < row && r < lastRow + 100; ++r)
                    QCOMPARE(store.cell(c, r), QString());
                lastRow = row;
            });
            // The stored length ends with the last cell. A column without cells leaves lastRow at
            // -1, so 0 rows are expected.
            QCOMPARE(store.storedRows(c), lastRow + 1);
        }
    }

    void datesFollowExcelCalendar_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 January 1900") << 1.0 << false << "1900-01-01";
        QTest::newRow("28 February 1900") << 59.0 << false << "1900-02-28";
        // Serial 59 is 28 February and 61 is 1 March: the number 60 between them belongs to the
        // day that never was, so the offset to the real calendar changes by one there.
        QTest::newRow("1 March 1900, after Excel's 29 February") << 61.0 << false << "1900-03-01";
        // In the 1904 system the count starts at 0 for 1 January 1904, so serial 1 is the second.
        QTest::newRow("1904 epoch") << 1.0 << true << "1904-01-02";
        // The value is about nine millionths of a second short of midnight. The rounding has to
        // carry into the date, giving 6 March, instead of showing 5 March with a time of 00:00.
        QTest::newRow("time rounds into the next day") << 45356.9999999999 << false << "2024-03-06";
        QTest::newRow("pure time") << 0.75 << false << "18:00";
        // 12:00:00.6 and 12:00:59.6: rounded to the second first, so the minute turns over.
        QTest::newRow("fraction of a second rounds") << (43200.6 / 86400.0) << false << "12:00";
        // 43259.6 seconds become 43260, which is 12:01:00, while the 43200.6 above become 43201,
        // or 12:00:01, and still show 12:00.
        QTest::newRow("rounded second turns the minute") << (43259.6 / 86400.0) << false << "12:01";
        // There is no day before the start of the calendar, and the result is an empty text rather
        // than an error.
        QTest::newRow("negative") << -1.0 << false << "";
    }

    void datesFollowExcelCalendar()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        // Swedish short formats are ISO-like, which keeps the expectations readable.
        QCOMPARE(CellText::serialDateText(serial, date1904, QLocale(QStringLiteral("sv_SE"))), text);
    }

    void dateFormatsAreRecognised_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        // Built-in formats come without a code, so the number alone must decide. The rows below
        // stand at the borders of the ranges, such as 36 against 37 and 58 against 59, where a
        // wrong comparison would show.
        QTest::newRow("built-in 14") << 14 << "" << true;
        QTest::newRow("built-in 47") << 47 << "" << true;
        QTest::newRow("built-in 2") << 2 << "" << false;
        QTest::newRow("East Asian built-in 27") << 27 << "" << true;
        QTest::newRow("East Asian built-in 36") << 36 << "" << true;
        QTest::newRow("accounting built-in 37") << 37 << "" << false;
        QTest::newRow("East Asian built-in 50") << 50 << "" << true;
        QTest::newRow("East Asian built-in 58") << 58 << "" << true;
        QTest::newRow("Thai number built-in 59") << 59 << "" << false;
        QTest::newRow("Thai built-in 71") << 71 << "" << true;
        QTest::newRow("Thai built-in 81") << 81 << "" << true;
        QTest::newRow("beyond the built-ins") << 82 << "" << false;
        // From here on the number 164 stands for a format defined by the workbook itself, and the
        // code decides.
        QTest::newRow("general") << 164 << "General" << false;
        QTest::newRow("day month year") << 164 << "dd/mm/yyyy" << true;
        // Brackets need a closer look: [h] counts elapsed hours and makes a time, while [Red] and
        // [$-409] below are a colour and a locale, whose letters do not count.
        QTest::newRow("elapsed hours") << 164 << "[h]:mm" << true;
        // The d and the y inside the quotes are literal text, as is the s after the backslash in
        // the next row. Searching the code for date letters without skipping these would turn
        // plain numbers into dates.
        QTest::newRow("quoted letters") << 164 << "0.00\" days\"" << false;
        QTest::newRow("escaped letter") << 164 << "0\\s" << false;
        QTest::newRow("colour and locale") << 164 << "[Red][$-409]0.0" << false;
        QTest::newRow("scientific") << 164 << "0.00E+00" << false;
    }

    void dateFormatsAreRecognised()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(bool, date);
        QCOMPARE(CellText::isDateFormat(id, code), date);
    }
};

// The tests run without an application object. The include after this line brings in the
// meta-object code for the class, which is needed because a class with Q_OBJECT is declared in a
// source file here.
QTEST_APPLESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
