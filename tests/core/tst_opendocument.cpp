/*
 * Reads OpenDocument spreadsheets through readFirstWorksheet and compares their size, cell texts
 * and error messages with the values listed in the test data. The documents are stored fixtures or
 * packages that writeOds zips from generated rows. Those packages are read whole and in pieces,
 * and both ways must agree, down to the wording of an error. WorkbookReadings supplies the
 * comparison, where an empty text from wrongCells means that the cells match. An import into a
 * CellStore and the parsing of durations are checked on their own.
 */
#include "core/base/AppError.h"
#include "core/data/CellStore.h"
#include "core/data/OdsReader.h"
#include "core/data/WorkbookImport.h"
#include "core/data/WorkbookReader.h"
#include "core/data/XlsxReader.h"
#include "WorkbookReadings.h"

#include <QtTest>

namespace {

// A package whose content holds a table with these rows, and what may follow it.
void writeOds(const QString &path, const QByteArray &rows, const QByteArray &after = {})
{
    // The rows go in unescaped and unchecked, so a test can pass damaged markup through to the
    // reader. What comes in after lands behind the closed table but still inside the spreadsheet,
    // where a second table belongs.
    WorkbookReadings::writeZip(
        path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
               {"content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
                               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>\n"
                               "<table:table table:name=\"A\"><table:table-column/>\n" + rows + "</table:table>" + after
                                   + "</office:spreadsheet></office:body></office:document-content>"}});
}

// Rows of every kind of value, some repeated, one a line.
QByteArray kindsOfRows(int count)
{
    // An entry fills columns A to F: a number, two empty cells, a text, a covered truth value and
    // a time. The number's visible text is "x", so a reader that took the text instead of
    // office:value would be noticed. The text in D has counted spaces, two paragraphs, an escaped
    // character and a note that must stay out.
    QByteArray rows;
    for (int r = 0; r < count; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Entries 3, 10, 17 and so on stand for three rows each, so a row's place in the sheet
        // runs ahead of r: entry 9 is row 12, and entry 10 fills rows 13 to 15.
        rows += "<table:table-row" + QByteArray(r % 7 == 3 ? " table:number-rows-repeated=\"3\"" : "") + ">"
                "<table:table-cell office:value-type=\"float\" office:value=\"" + QByteArray::number(r * 0.5 - 3, 'g', 17)
                + "\"><text:p>x</text:p></table:table-cell>"
                "<table:table-cell table:number-columns-repeated=\"2\"/>"
                "<table:table-cell office:value-type=\"string\"><text:p>a<text:s text:c=\"2\"/>b " + n
                + "</text:p><text:p>&amp;\xC3\xA4</text:p><office:annotation><text:p>note</text:p></office:annotation>"
                  "</table:table-cell><table:covered-table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>"
                  "<table:table-cell office:value-type=\"time\" office:time-value=\"PT06H15M00S\"/></table:table-row>\n";
        // With 200 entries this happens after 10, 60, 110 and 160. The first block fills rows 16
        // to 1015, so entry 11 lands in row 1016.
        if (r % 50 == 10)
            rows += "<table:table-row table:number-rows-repeated=\"1000\"><table:table-cell/></table:table-row>\n";
    }
    return rows;
}

} // namespace

class TestOpenDocument : public QObject
{
    Q_OBJECT

    static QString fixture(const QString &name) { return QStringLiteral(VESPRAL_TEST_DATA "/opendocument/") + name; }

    // The texts are those of the German locale. Only B12 is left to the caller, because the flat
    // file and the .ods made from it differ there: the tab is gone in the second. A19 lies below
    // the last of the 18 rows and must read as empty.
    static CellChecks kinds(const QString &spaces)
    {
        return {{"A1", "Kind"},     {"B1", "Value"},          {"B2", "1,5"},       {"B3", "0,25"},
                {"B4", "12,5"},     {"B5", "05.03.24"},       {"B6", "05.03.24 14:30"}, {"B7", "06:15"},
                {"B8", "TRUE"},     {"B9", "FALSE"},          {"B10", "plain spanned end"},
                {"B11", "one\ntwo"}, {"B12", spaces},          {"B13", "7"},        {"B14", "1E20"},
                {"B15", "0,3"},     {"A16", "repeated"},      {"B16", "2"},        {"C16", "2"},
                {"A18", "repeated"}, {"C18", "2"},            {"D18", ""},         {"A19", ""}};
    }

private Q_SLOTS:
    void readsFirstTable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<qint64>("cols");
        QTest::addColumn<CellChecks>("checks");
        QTest::newRow("flat, every kind of value, repeated rows and columns")
            << "kinds.fods" << qint64(18) << qint64(3) << kinds(QStringLiteral("a   b\tc"));
        QTest::newRow("LibreOffice's .ods of it") << "kinds.ods" << qint64(18) << qint64(3) << kinds(QStringLiteral("a   bc"));
        QTest::newRow("gnumeric's .ods") << "numeric.ods" << qint64(10) << qint64(3)
                                         << CellChecks{{"A1", "Time"}, {"C1", "Current"}, {"A3", "0,5"},
                                                       {"B10", "64"}, {"C10", "-6,5"}};
        QTest::newRow("LibreOffice's template, formulas ending in errors")
            << "template.ots" << qint64(1) << qint64(4)
            << CellChecks{{"A1", "quotient"}, {"B1", "#DIV/0!"}, {"C1", "Err:502"}, {"D1", "2"}};
        QTest::newRow("an error formula shows its error, a duration its time of day (short time, as every time cell)")
            << "errors-durations.ods" << qint64(3) << qint64(2)
            << CellChecks{{"B1", "#N/A"}, {"B2", "#N/A"}, {"B3", "01:02"}};
        // Repeated cells without content do not widen the sheet: one cell is filled, so the size
        // is 1 by 1.
        QTest::newRow("2^31 empty rows and columns cost nothing")
            << "empty-claims.ods" << qint64(1) << qint64(1) << CellChecks{{"A1", "first"}};
    }

    void readsFirstTable()
    {
        QFETCH(QString, file);
        QFETCH(qint64, rows);
        QFETCH(qint64, cols);
        QFETCH(CellChecks, checks);
        const WorkbookSheet sheet = readFirstWorksheet(fixture(file), QLocale(QStringLiteral("de_DE")));
        QCOMPARE(sheet.rows, rows);
        QCOMPARE(sheet.cols, cols);
        QCOMPARE(WorkbookReadings::wrongCells(sheet, checks), QString());
    }

    void importGoesTheWorkbookWay()
    {
        // The same import as a workbook: the grid gets the rectangle and two rows more.
        CellStore store;
        const WorkbookImportResult result = importWorkbookInto(store, fixture(QStringLiteral("numeric.ods")), QLocale::c());
        QCOMPARE(result.rows, 10);
        QCOMPARE(result.cols, 3);
        QCOMPARE(store.rowCount(), 12);
        // Column first, both counted from zero, so this is C10. The C locale writes a point where
        // readsFirstTable expects "-6,5" of the same cell.
        QCOMPARE(store.cell(2, 9), QStringLiteral("-6.5"));
    }

    void refusesBadInput_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("limit"); // MB
        QTest::addColumn<QString>("reason");
        QTest::newRow("a value in 2^31 columns") << "wide-claim.ods" << qint64(512) << "beyond the limits";
        QTest::newRow("repeats beyond the cell budget") << "repeat-bomb.ods" << qint64(512) << "repeats its cells";
        QTest::newRow("zip bomb") << "bomb.ods" << qint64(1) << "more than 1 MB";
        QTest::newRow("a text document") << "text-document.ods" << qint64(512) << "not a spreadsheet";
        QTest::newRow("other namespace prefixes") << "other-prefixes.ods" << qint64(512) << "namespaces";
    }

    void refusesBadInput()
    {
        QFETCH(QString, file);
        QFETCH(qint64, limit);
        QFETCH(QString, reason);
        // Stays empty if nothing is thrown, so a document read without complaint fails at the
        // first check below.
        QString message;
        try {
            // Shifting by 20 turns megabytes into bytes: 1 becomes 1,048,576, which the zip bomb
            // has to exceed once unpacked.
            readFirstWorksheet(fixture(file), QLocale::c(), WorkbookLimits{limit << 20});
        } catch (const AppError &error) {
            message = error.message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("Cannot open file \"")), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        using namespace WorkbookReadings;
        // The reading in pieces has to end in the very same message, not just in some error.
        QCOMPARE(readingOf(fixture(file), QLocale::c(), inPieces(WorkbookLimits{limit << 20})), message);
    }

    // A table cut before every row, and anywhere, reads as one reader reads it (see the same
    // test for worksheets): rows counted over the pieces, repeats, tables inside cells, faults.
    void tableInPiecesReadsAsWhole_data()
    {
        // Empty checks mean that the reading has to fail; tableInPiecesReadsAsWhole decides by
        // them which outcome it expects.
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<CellChecks>("checks");
        const QByteArray kinds = kindsOfRows(200);
        QTest::newRow("kinds and repeats") << kinds << QByteArray()
                                           << CellChecks{{"A1", "-3"}, {"D1", "a  b 0\n&\u00e4"}, {"E1", "TRUE"}, {"F1", "06:15"},
                                                         {"A12", "1,5"}, {"A15", "2"}, {"A1015", ""}, {"A1016", "2,5"}};
        // The search from byte 3000 finds the start of a row without a repeat attribute, so the
        // extra row goes in between two complete ones. Its inner table has rows of its own, which
        // must not be taken for rows of the sheet.
        QTest::newRow("a table inside a cell")
            << kinds.left(kinds.indexOf("<table:table-row>", 3000))
                   + "<table:table-row><table:table-cell><table:table><table:table-row><table:table-cell office:value-type=\"float\" "
                     "office:value=\"9\"/></table:table-row></table:table><text:p>outer</text:p></table:table-cell></table:table-row>\n"
                   + kinds.mid(kinds.indexOf("<table:table-row>", 3000))
            << QByteArray() << CellChecks{{"A1", "-3"}};
        QTest::newRow("a second table is not read")
            << kinds.left(kinds.indexOf("<table:table-row>", 2000)) << "<table:table>" + kinds + "</table:table>"
            << CellChecks{{"A1", "-3"}};
        // The row is closed while its cell is still open, behind 200 good entries, so the fault
        // comes up late in the reading.
        QTest::newRow("damaged late") << kinds + "<table:table-row><table:table-cell></table:table-row>" << QByteArray()
                                      << CellChecks{};
        // The entries make 200 + 58 repeated + 4000 empty = 4258 rows. With 1,048,000 more, the
        // last value would stand in row 1,052,259, beyond the 1,048,576 rows of a worksheet.
        QTest::newRow("counted beyond the last row")
            << kinds + "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell/></table:table-row>"
                   + "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/></table:table-row>"
            << QByteArray() << CellChecks{};
        // 2000 rows of 16,000 filled cells claim 32 million cells in a few bytes of markup.
        QTest::newRow("repeats beyond the budget")
            << kinds + QByteArray("<table:table-row table:number-rows-repeated=\"2000\"><table:table-cell table:number-columns-repeated=\"16000\" "
                                  "office:value-type=\"float\" office:value=\"1\"/></table:table-row>")
            << QByteArray() << CellChecks{};
    }

    void tableInPiecesReadsAsWhole()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QByteArray, after);
        QFETCH(CellChecks, checks);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pieces.ods"));
        writeOds(path, rows, after);
        using namespace WorkbookReadings;
        const QLocale german(QStringLiteral("de_DE"));
        // The reading as a whole is the reference: cell texts or an error message, in one string
        // that can be compared directly.
        const QString one = readingOf(path, german, whole());
        QCOMPARE(readingOf(path, german, inPieces()), one);
        WorkbookLimits cut = inPieces();
        // A generated row is several times longer than 97 bytes, so borders fall inside rows and
        // not just between them.
        cut.pieceBytes = 97;
        QCOMPARE(readingOf(path, german, cut), one);
        // Ties the outcome to the checks: an error exactly where none are listed. Without this,
        // two readings that fail alike would pass for agreement.
        QVERIFY2(one.startsWith(QStringLiteral("Cannot open file")) == checks.isEmpty(), qPrintable(one.left(300)));
        if (checks.isEmpty())
            return;
        const WorkbookSheet sheet = readFirstWorksheet(path, german, inPieces());
        QCOMPARE(WorkbookReadings::wrongCells(sheet, checks), QString());
        // A budget of 500 cells is far below what the generated rows hold. Counting over the
        // pieces has to give the same answer as counting in one go.
        WorkbookLimits few = whole();
        few.maxCells = 500;
        QCOMPARE(readingOf(path, german, inPieces(few)), readingOf(path, german, few));
    }

    void durations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds"); // -1: unreadable
        QTest::newRow("time of day") << "PT06H15M00S" << 22500.0;
        QTest::newRow("fraction") << "PT0.5S" << 0.5;
        QTest::newRow("days") << "P1DT2H" << 93600.0;
        // Negative lengths are valid, so -1 as the mark for "unreadable" works only as long as no
        // row expects minus one second.
        QTest::newRow("negative") << "-PT1M" << -60.0;
        // The T makes the difference: M after it means minutes, as in the row above, while before
        // it M means months, whose length varies.
        QTest::newRow("months have no length") << "P1M" << -1.0;
        QTest::newRow("no unit") << "PT12" << -1.0;
        QTest::newRow("not a duration") << "06:15" << -1.0;
    }

    void durations()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        const auto parsed = Ods::durationSeconds(text);
        // -1 is set as a literal in the data, so comparing it exactly is fine. In the other branch
        // value_or turns a missing result into -1, which differs from the expected seconds and
        // fails.
        if (seconds == -1.0)
            QVERIFY(!parsed);
        else
            QCOMPARE(parsed.value_or(-1.0), seconds);
    }
};

QTEST_APPLESS_MAIN(TestOpenDocument)
#include "tst_opendocument.moc"
