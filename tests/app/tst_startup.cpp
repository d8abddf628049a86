// A file named on the command line, opened as the window is created: workbooks in each spelling
// of their extension fill the choosers, and the README's example project draws its curves. The
// command line is read once per process, so each case starts this program again as a child.
#include "AppTestMain.h"
#include "ChildProcess.h"
#include "TestSupport.h"

#include "app/Main.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdio>

namespace {

QString itemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items.join(QLatin1Char('|'));
}

int runStartedChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    MessageRecorder messages;
    TForm1 window;
    std::printf("caption=%s\n", window.windowTitle().toUtf8().constData());
    std::printf("construct=%d\n", window.consGraph->isEnabled() ? 1 : 0);
    for (QComboBox *combo : {window.ComboBox1, window.ComboBox2, window.ComboBox3, window.ComboBox4})
        std::printf("%s=%s\n", combo->objectName().toUtf8().constData(), itemsOf(combo).toUtf8().constData());
    QStringList counts;
    for (int slot = 0; slot < 6; ++slot)
        counts << QString::number(window.graphSeries(slot)->dataCount());
    std::printf("graph=%s\n", counts.join(QLatin1Char(',')).toUtf8().constData());
    std::printf("phase=%d\n", window.Series6->dataCount());
    std::printf("pseudo=%d\n", window.LineSeries1->dataCount());
    QStringList first;
    for (std::int64_t i = 0; i < window.Series1->pointCount(); ++i) {
        const QCPGraphData d = window.Series1->point(i);
        first << QString::number(d.key, 'g', 17) + QLatin1Char(':') + QString::number(d.value, 'g', 17);
    }
    std::printf("Series1=%s\n", first.join(QLatin1Char(';')).toUtf8().constData());
    std::printf("messages=%d\n", int(messages.shown.size()));
    std::printf("message=%s\n", messages.last().toUtf8().constData());
    return 0;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    QMap<QString, QString> start(const QString &argument)
    {
        const ChildRun child = runThisProgram({argument}, childEnvironment(AppTest::configHome()), 60000);
        if (!child.finished || child.exitCode != 0)
            qWarning("%s", child.output.constData());
        return child.printed;
    }

private Q_SLOTS:
    // A workbook's extension in any case; the file is a copy of a workbook fixture under that name.
    void workbookOnTheCommandLineFillsTheChoosers_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("name");
        QTest::newRow(".xlsx") << "numeric.xlsx" << "book.xlsx";
        QTest::newRow(".XLSx") << "numeric.xlsx" << "book.XLSx";
        QTest::newRow(".xls") << "numeric.xls" << "book.xls";
        QTest::newRow(".XLS") << "numeric.xls" << "book.XLS";
        QTest::newRow(".XLSX") << "numeric.xlsx" << "book.XLSX";
        QTest::newRow(".Xls") << "numeric.xls" << "book.Xls";
        QTest::newRow(".ODS") << "../opendocument/numeric.ods" << "sheet.ODS";
    }
    void workbookOnTheCommandLineFillsTheChoosers()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(QFile::copy(QStringLiteral(VESPRAL_TEST_DATA "/workbooks/") + fixture, path));
        const auto shown = start(path);
        QCOMPARE(shown.value("messages"), QStringLiteral("0"));
        QCOMPARE(shown.value("caption"), QStringLiteral("\"VESPRAL\" system - ") + name);
        QCOMPARE(shown.value("construct"), QStringLiteral("1"));
        for (const char *combo : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4"})
            QCOMPARE(shown.value(combo), QStringLiteral("Time|Voltage|Current"));
    }

    // The project the README starts the program with: three Graph curves, both portraits, and
    // the first curve is the raw second column, normalised.
    void readmeExampleProjectOpensAndDraws()
    {
        const QString project = QStringLiteral(VESPRAL_SOURCE_DIR "/examples/oscillations.vpr");
        QFile file(project);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        const int rows = lines[1].toInt();
        // Graph slot 0 records column 1, unsmoothed; the cells start at line 33, column by column.
        QCOMPARE(lines.mid(2, 4), (QStringList{"1", "1", "0", "7"}));
        QStringList column = lines.mid(33 + rows, rows);
        QCOMPARE(column.size(), rows);
        column.removeFirst(); // the name
        const int n = int(column.size());
        double largest = 0;
        for (const QString &v : column)
            largest = std::max(largest, std::abs(v.toDouble()));

        const auto shown = start(project);
        QCOMPARE(shown.value("messages"), QStringLiteral("0"));
        QCOMPARE(shown.value("caption"), QStringLiteral("\"VESPRAL\" system - oscillations.vpr"));
        QCOMPARE(shown.value("ComboBox1").split(QLatin1Char('|')).size(), lines[0].toInt());
        // Raw, spline and LSM curves of 400 values; spline portraits of 50 points per interval.
        QCOMPARE(shown.value("graph"), QStringLiteral("%1,%2,%1,0,0,0").arg(n).arg(50 * (n - 1)));
        QCOMPARE(shown.value("phase"), QString::number(50 * (n - 1)));
        QCOMPARE(shown.value("pseudo"), QString::number(50 * (n - 1)));
        const QStringList points = shown.value("Series1").split(QLatin1Char(';'));
        QCOMPARE(points.size(), n);
        for (int i = 0; i < n; ++i) {
            const QStringList xy = points[i].split(QLatin1Char(':'));
            QVERIFY(std::abs(xy[0].toDouble() - double(i) / (n - 1)) < 1e-15);
            QVERIFY2(std::abs(xy[1].toDouble() - column[i].toDouble() / largest) < 1e-15, qPrintable(points[i]));
        }
    }
};

VESPRAL_APP_TEST_MAIN_WITH_CHILD(TestStartup, runStartedChild)

#include "tst_startup.moc"
