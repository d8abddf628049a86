#include "core/base/AppError.h"
#include "core/data/CellStore.h"
#include "core/data/OdsReader.h"
#include "core/data/WorkbookImport.h"
#include "core/data/WorkbookReader.h"
#include "core/data/XlsxReader.h"

#include <QtTest>

using CellChecks = QList<QPair<QString, QString>>; // cell reference, expected text

class TestOpenDocument : public QObject
{
    Q_OBJECT

    static QString fixture(const QString &name) { return QStringLiteral(VESPRAL_TEST_DATA "/opendocument/") + name; }

    // The expected cells of two files with the same content, under a German locale. Only B12
    // differs, since the tab between b and c is absent in the .ods, so the caller supplies it.
    static CellChecks kinds(const QString &spaces)
    {
        // D18 and A19 lie just outside the 18 rows and 3 columns and must read as empty.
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
        // A formula that ended in an error gives its error text as the cell, and the formula after
        // it still gives its value.
        QTest::newRow("LibreOffice's template, formulas ending in errors")
            << "template.ots" << qint64(1) << qint64(4)
            << CellChecks{{"A1", "quotient"}, {"B1", "#DIV/0!"}, {"C1", "Err:502"}, {"D1", "2"}};
        // Repeats of empty cells do not enlarge the sheet: it ends at the last cell that holds
        // something.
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
        for (const auto &[ref, text] : checks) {
            std::int64_t col = 0, row = 0;
            QVERIFY(Xlsx::parseCellRef(ref, col, row));
            QVERIFY2(sheet.cell(col - 1, row - 1) == text,
                     qPrintable(ref + QStringLiteral(": \"") + sheet.cell(col - 1, row - 1) + QStringLiteral("\"")));
        }
    }

    void importGoesTheWorkbookWay()
    {
        // The same import as a workbook: the grid gets the rectangle and two rows more.
        CellStore store;
        const WorkbookImportResult result = importWorkbookInto(store, fixture(QStringLiteral("numeric.ods")), QLocale::c());
        QCOMPARE(result.rows, 10);
        QCOMPARE(result.cols, 3);
        // The 10 rows read plus two.
        QCOMPARE(store.rowCount(), 12);
        // Column and row count from zero, so this is C10. Under the C locale it has a point, where
        // readsFirstTable expects "-6,5".
        QCOMPARE(store.cell(2, 9), QStringLiteral("-6.5"));
    }

    void refusesBadInput_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("limit"); // MB
        QTest::addColumn<QString>("reason");
        QTest::newRow("a value in 2^31 columns") << "wide-claim.ods" << qint64(512) << "beyond the limits";
        QTest::newRow("repeats beyond the cell budget") << "repeat-bomb.ods" << qint64(512) << "repeats its cells";
        // The limit is lowered to 1 MB, so a small expansion is enough to reach it.
        QTest::newRow("zip bomb") << "bomb.ods" << qint64(1) << "more than 1 MB";
        QTest::newRow("a text document") << "text-document.ods" << qint64(512) << "not a spreadsheet";
        QTest::newRow("other namespace prefixes") << "other-prefixes.ods" << qint64(512) << "namespaces";
    }

    void refusesBadInput()
    {
        QFETCH(QString, file);
        QFETCH(qint64, limit);
        QFETCH(QString, reason);
        QString message;
        try {
            readFirstWorksheet(fixture(file), QLocale::c(), WorkbookLimits{limit << 20});
        } catch (const AppError &error) {
            message = error.message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("Cannot open file \"")), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    void durations_data()
    {
        QTest::addColumn<QString>("text");
        // The marker cannot be confused with a real result here, as the one negative duration is
        // -60.
        QTest::addColumn<double>("seconds"); // -1: unreadable
        // 6 * 3600 + 15 * 60 = 22500.
        QTest::newRow("time of day") << "PT06H15M00S" << 22500.0;
        QTest::newRow("fraction") << "PT0.5S" << 0.5;
        QTest::newRow("days") << "P1DT2H" << 93600.0;
        QTest::newRow("negative") << "-PT1M" << -60.0;
        // An M before the T stands for months, whose length varies, so it is refused; after the T,
        // as in the row above, it stands for minutes.
        QTest::newRow("months have no length") << "P1M" << -1.0;
        QTest::newRow("no unit") << "PT12" << -1.0;
        QTest::newRow("not a duration") << "06:15" << -1.0;
    }

    void durations()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        const auto parsed = Ods::durationSeconds(text);
        if (seconds == -1.0)
            QVERIFY(!parsed);
        else
            QCOMPARE(parsed.value_or(-1.0), seconds);
    }
};

QTEST_APPLESS_MAIN(TestOpenDocument)
#include "tst_opendocument.moc"
