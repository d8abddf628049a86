#include "app/AppError.h"
#include "data/CellStore.h"
#include "data/CellText.h"
#include "data/WorkbookImport.h"
#include "data/WorkbookReader.h"
#include "data/XlsxReader.h"

#include <QtTest>

using CellChecks = QList<QPair<QString, QString>>; // cell reference, expected text

class TestWorkbook : public QObject
{
    Q_OBJECT

    static QString fixture(const QString &name) { return QStringLiteral(VESPRAL_TEST_DATA "/workbooks/") + name; }

    // The values are streamed in the order of the columns declared in readsFirstWorksheet_data():
    // file, locale, rows, columns, checks. Changing one place means changing the other.
    static void addCase(const char *tag, const char *file, const char *locale, qint64 rows, qint64 cols, CellChecks checks)
    {
        QTest::newRow(tag) << QString::fromLatin1(file) << QString::fromLatin1(locale) << rows << cols << checks;
    }

    // Returns the error's text, or a null string when the file was read, so a refusal that does
    // not happen fails the caller's checks. Exceptions other than AppError pass through.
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

        const CellChecks numeric{{"A1", "Time"}, {"C1", "Current"}, {"A2", "0"}, {"A3", "0.5"},
                                 {"B10", "64"},  {"C10", "-6.5"},   {"D1", ""}};
        const CellChecks commaNumeric{{"A3", "0,5"}, {"C2", "1,5"}, {"B10", "64"}};
        const CellChecks offset{{"A1", ""}, {"B1", ""}, {"A2", ""}, {"B2", "X"}, {"C4", "4"}};
        const CellChecks formatted{{"A1", "A"}, {"B2", "2"}, {"E7", ""}};
        for (const char *ext : {"xlsx", "xls"}) {
            const QByteArray x(ext);
            addCase(x + " A1:C10 with header", "numeric." + x, "C", 10, 3, numeric);
            addCase(x + " decimal comma", "numeric." + x, "de_DE", 10, 3, commaNumeric);
            addCase(x + " table from B2", "offset." + x, "C", 4, 3, offset);
            addCase(x + " formatted empty cells", "formatted." + x, "C", 7, 5, formatted);
            addCase(x + " only A1", "a1only." + x, "C", 1, 1, {{"A1", "42"}});
        }
        addCase("xlsx content named .xls", "xlsx-content.xls", "C", 10, 3, numeric);
        addCase("xls content named .xlsx", "xls-content.xlsx", "C", 10, 3, numeric);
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
        addCase("xlsx empty sheet", "empty.xlsx", "C", 1, 1, {{"A1", ""}});
        addCase("openpyxl inline strings, absolute targets, chart sheet first", "openpyxl.xlsx", "C", 3, 2,
                {{"A1", "Name"}, {"B2", "1.5"}, {"A3", "two"}, {"B3", "-2"}});
        addCase("cells without r, phonetics, escapes, ISO and 1904 dates", "raw-features.xlsx", "de_DE", 3, 3,
                {{"A1", "Kanji"}, {"B1", "line\nbreak"}, {"C1", "in"}, {"A2", "2,5"}, {"C2", "05.03.24"},
                 {"A3", "01.01.04"}});
        addCase("deep nesting", "deep.xlsx", "C", 2, 2, {{"B2", "1"}, {"A1", ""}});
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
        for (const auto &[ref, text] : checks) {
            std::int64_t col = 0, row = 0;
            QVERIFY(Xlsx::parseCellRef(ref, col, row));
            QVERIFY2(sheet.cell(col - 1, row - 1) == text,
                     qPrintable(ref + QStringLiteral(": \"") + sheet.cell(col - 1, row - 1) + QStringLiteral("\"")));
        }
    }

    void refusesBadInput_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("reason");
        const qint64 normal = WorkbookLimits{}.maxUnpackedBytes >> 20; // MB
        QTest::newRow("missing file") << "no-such-file.xlsx" << normal << "";
        QTest::newRow("truncated zip") << "truncated.xlsx" << normal << "damaged";
        QTest::newRow("plain text") << "text.xlsx" << normal << "not an Excel workbook";
        QTest::newRow("no sheets") << "nosheets.xlsx" << normal << "no worksheets";
        QTest::newRow("column XFE") << "beyond-col.xlsx" << normal << "beyond Excel's limits";
        QTest::newRow("row 1048577") << "beyond-row.xlsx" << normal << "beyond Excel's limits";
        QTest::newRow("malformed XML") << "malformed.xlsx" << normal << "damaged";
        QTest::newRow("shared string out of range") << "bad-shared.xlsx" << normal << "shared string";
        QTest::newRow("zip bomb") << "bomb.xlsx" << normal << "more than 512 MB";
        QTest::newRow("zip bomb with lying sizes") << "bomb-lying.xlsx" << qint64(1) << "more than 1 MB";
        QTest::newRow("encrypted package") << "encrypted.xlsx" << normal << "password";
    }

    void refusesBadInput()
    {
        QFETCH(QString, file);
        QFETCH(qint64, limit);
        QFETCH(QString, reason);
        const QString message = failureOf(fixture(file), WorkbookLimits{limit << 20});
        QVERIFY2(message.startsWith(QStringLiteral("Cannot open file \"")), qPrintable(message));
        QVERIFY2(message.contains(file), qPrintable(message));
        QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
        QVERIFY(message.size() > QStringLiteral("Cannot open file \"\". ").size() + fixture(file).size());
    }

    void importFillsStoreAfterSuccessOnly()
    {
        CellStore store;
        store.setCell(0, 0, QStringLiteral("old name"));
        store.setCell(1, 5, QStringLiteral("old inside"));
        store.setCell(1, 20, QStringLiteral("old below"));
        store.setCell(7, 0, QStringLiteral("old right"));

        QVERIFY_THROWS_EXCEPTION(AppError, importWorkbookInto(store, fixture("truncated.xlsx"), QLocale::c()));
        QCOMPARE(store.cell(0, 0), QStringLiteral("old name"));
        // Still 1, although cells were set as far down as row 20: setCell() does not change the
        // store's row count, and neither did the failed import.
        QCOMPARE(store.rowCount(), 1);

        const auto result = importWorkbookInto(store, fixture("offset.xlsx"), QLocale::c());
        QCOMPARE(result.rows, 4);
        QCOMPARE(result.cols, 3);
        // Four imported rows leave a row count of 6, two more than the sheet has, while the column
        // count is the sheet's own 3.
        QCOMPARE(store.rowCount(), 6);
        QCOMPARE(store.colCount(), 3);
        // The sheet has nothing in A1, but the cell lies inside the imported rectangle, so the old
        // name goes.
        QCOMPARE(store.cell(0, 0), QString());
        QCOMPARE(store.cell(1, 1), QStringLiteral("X"));
        QCOMPARE(store.cell(2, 3), QStringLiteral("4"));
        // Old cells outside the rectangle stay, those inside are replaced.
        QCOMPARE(store.cell(1, 5), QStringLiteral("old inside"));
        QCOMPARE(store.cell(1, 20), QStringLiteral("old below"));
        QCOMPARE(store.cell(7, 0), QStringLiteral("old right"));
    }

    void datesFollowExcelCalendar_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 January 1900") << 1.0 << false << "1900-01-01";
        QTest::newRow("28 February 1900") << 59.0 << false << "1900-02-28";
        QTest::newRow("1 March 1900, after Excel's 29 February") << 61.0 << false << "1900-03-01";
        QTest::newRow("1904 epoch") << 1.0 << true << "1904-01-02";
        QTest::newRow("time rounds into the next day") << 45356.9999999999 << false << "2024-03-06";
        QTest::newRow("pure time") << 0.75 << false << "18:00";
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
        QTest::newRow("built-in 14") << 14 << "" << true;
        QTest::newRow("built-in 47") << 47 << "" << true;
        QTest::newRow("built-in 2") << 2 << "" << false;
        QTest::newRow("general") << 164 << "General" << false;
        QTest::newRow("day month year") << 164 << "dd/mm/yyyy" << true;
        QTest::newRow("elapsed hours") << 164 << "[h]:mm" << true;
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

// Runs without an application object: these tests open no window and need no event loop.
QTEST_APPLESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
