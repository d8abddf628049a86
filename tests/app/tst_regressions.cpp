// Every input the fuzz targets found to crash, leak, hang or exhaust memory, kept as a case:
// a .vpr goes through the replay on a window, a workbook through the workbook reader. Under the sanitizer build a leak or overflow fails the suite.
#include "AppTestMain.h"
#include "TestSupport.h"

#include "app/Main.h"
#include "app/StringGrid.h"
#include "core/base/TextFileDecoding.h"
#include "core/data/WorkbookReader.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestRegressions : public QObject
{
    Q_OBJECT

    static QString regression(const char *name)
    {
        return QStringLiteral(VESPRAL_TEST_DATA "/regressions/") + QString::fromLatin1(name);
    }

private Q_SLOTS:
    void foundInput_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message"); // the last message, as a pattern
        // A ROW record of length 0; ROW records say nothing the cells do not, and the sheet opens.
        QTest::newRow("xls: a ROW record cut short") << regression("xls-short-record.xls") << "";
        // A string that claims to reach past its record; the directory's sector chain loops.
        QTest::newRow("xls: a string beyond its record")
            << regression("xls-string-overread.xls")
            << R"(^Cannot open file ".*xls-string-overread\.xls"\. The workbook is damaged: the sector chain of the directory loops\.$)";
        // 1,111,111,111 rows declared: the grid's row header asked for 17 GB.
        QTest::newRow("project: a billion rows declared")
            << regression("project-billion-rows.vpr") << R"(^List index out of bounds \(26\)$)";
    }
    void foundInput()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QRegularExpression expected(message);
        if (file.endsWith(QLatin1String(".vpr"))) {
            MessageRecorder messages;
            TForm1 w;
            w.State.DbLines = TextFile::readLines(file);
            runGuarded([&w] { w.OpenProjPostr(); });
            QVERIFY2(expected.match(messages.last()).hasMatch(), qPrintable(messages.last()));
            // The declared counts stand; the view shows what it can hold.
            QCOMPARE(w.StringGrid1->rowCount(), w.State.DbRowCount);
            QVERIFY(w.StringGrid1->model()->rowCount() <= 10'000'000);
        } else {
            try {
                readFirstWorksheet(file, QLocale::c());
                QVERIFY(message.isEmpty());
            } catch (const AppError &failure) {
                QVERIFY2(expected.match(failure.message()).hasMatch(), qPrintable(failure.message()));
            }
        }
    }
};

VESPRAL_APP_TEST_MAIN(TestRegressions)
#include "tst_regressions.moc"
