// Pictures in several formats, the curves table and the export options of the command line.
#include "AppTestMain.h"
#include "TestSupport.h"

#include "app/ChartExport.h"
#include "app/CommandLine.h"
#include "core/project/CurvesCsv.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

namespace {

// A small RFC 4180 reader for reading the table back: quoted fields, doubled quotes, CRLF.
QList<QStringList> readCsv(const QByteArray &bytes)
{
    // Walks the text once with a single state, whether the position is inside quotes. Commas and
    // line ends separate only outside them. A row is stored only when its line feed is met, so
    // text after the last line feed is not returned, and the row count checked by the caller
    // relies on the last record being ended too.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const QString text = QString::fromUtf8(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            // Inside quotes, two quotes in a row stand for one. For "a ""b""" the reader takes a,
            // a blank, a quote, b and a quote, and the last quote closes the field.
            if (ch == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field.append(ch);
                // Skips the second quote of the pair, which would otherwise be taken for the
                // closing one on the next pass.
                ++i;
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            } else {
                field.append(ch);
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            row.append(field);
            field.clear();
        } else if (ch == QLatin1Char('\r')) {
        } else if (ch == QLatin1Char('\n')) {
            // The line feed ends both the last field and the row; the carriage return before it
            // has already been dropped by the empty branch above.
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
        } else {
            field.append(ch);
        }
    }
    return rows;
}

} // namespace

// Checks the parts of the export one by one, without opening the main window: the parser gets
// argument lists, the table writer gets curves filled in by hand and its bytes are read back with
// readCsv, and the picture functions get a small QCustomPlot made in the test. Enum values travel
// through the test tables as int and are cast back where they are used.
class TestExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("wrong");
        using M = CommandLine::Command;
        // Without an export option the command is Window, with or without a file to open.
        QTest::newRow("window") << QStringList{} << int(M::Window) << false;
        QTest::newRow("window on a file") << QStringList{"a.vpr"} << int(M::Window) << false;
        QTest::newRow("pictures") << QStringList{"--export-pictures", "out", "a.vpr"} << int(M::ExportPictures) << false;
        // The format name is given in capitals here, so it must be accepted in either case.
        QTest::newRow("pictures, all options")
            << QStringList{"--export-pictures", "out", "--format", "PNG", "--size", "800x600", "--language", "rus", "a.vpr"}
            << int(M::ExportPictures) << false;
        QTest::newRow("curves") << QStringList{"--export-curves", "c.csv", "a.vpr"} << int(M::ExportCurves) << false;
        // From here on the rows are refused requests. Their mode is only a filler, since
        // arguments() compares it just for the accepted ones.
        QTest::newRow("no file") << QStringList{"--export-pictures", "out"} << int(M::Window) << true;
        QTest::newRow("two files") << QStringList{"--export-pictures", "out", "a.vpr", "b.vpr"} << int(M::Window) << true;
        QTest::newRow("both exports") << QStringList{"--export-pictures", "o", "--export-curves", "c.csv", "a.vpr"}
                                      << int(M::Window) << true;
        QTest::newRow("bad format") << QStringList{"--export-pictures", "o", "--format", "gif", "a.vpr"} << int(M::Window) << true;
        QTest::newRow("bad size") << QStringList{"--export-pictures", "o", "--size", "800", "a.vpr"} << int(M::Window) << true;
        // The text has the right shape, but a width of zero is no picture size and must be refused
        // like a missing height.
        QTest::newRow("zero size") << QStringList{"--export-pictures", "o", "--size", "0x600", "a.vpr"} << int(M::Window) << true;
        QTest::newRow("bad language") << QStringList{"--export-pictures", "o", "--language", "de", "a.vpr"} << int(M::Window) << true;
        QTest::newRow("format without export") << QStringList{"--format", "png", "a.vpr"} << int(M::Window) << true;
        // The format is a valid one, yet it belongs to pictures and is refused beside a curves
        // export.
        QTest::newRow("format with curves") << QStringList{"--export-curves", "c.csv", "--format", "png", "a.vpr"}
                                            << int(M::Window) << true;
    }

    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, mode);
        QFETCH(bool, wrong);
        // The parser expects the program name as the first element, as in the argument list of an
        // application, so it is put in front of each row.
        const CommandLine::Request request = CommandLine::parse(QStringList{QStringLiteral("vespral")} + arguments);
        QCOMPARE(request.command == CommandLine::Command::Wrong, wrong);
        // Error text and Wrong go together: a refused request must explain itself and an accepted
        // one must carry no text.
        QCOMPARE(!request.error.isEmpty(), wrong);
        if (!wrong)
            QCOMPARE(int(request.command), mode);
    }

    void argumentValues()
    {
        const CommandLine::Request request = CommandLine::parse(
            {"vespral", "--export-pictures", "out", "--format", "svg", "--size", "800x600", "--language", "rus", "a.vpr"});
        QCOMPARE(request.output, QStringLiteral("out"));
        QCOMPARE(request.file, QStringLiteral("a.vpr"));
        QCOMPARE(request.format, ChartExport::Format::Svg);
        QCOMPARE(request.size, QSize(800, 600));
        QVERIFY(request.russian);
        // With no options given, the format is BMP, the language is not Russian and the size is
        // empty, which means that none was chosen.
        const CommandLine::Request defaults = CommandLine::parse({"vespral", "--export-pictures", "out", "a.vpr"});
        QCOMPARE(defaults.format, ChartExport::Format::Bmp);
        QVERIFY(defaults.size.isEmpty());
        QVERIFY(!defaults.russian);
    }

    void curvesTableReadsBack()
    {
        ExportedCurve graph;
        graph.chart = QStringLiteral("Chart1");
        // The comma and the quotes force the writer to quote the field and double its quotes;
        // otherwise the row would split into too many fields.
        graph.series = QStringLiteral("Torque, \"Request\"");
        graph.smoothing = QStringLiteral("LSM");
        graph.degree = 7;
        graph.derivative = true;
        graph.x = {0.0, 0.5, 1.0};
        graph.y = {-1.0, 0.1 + 0.2, 1.0 / 3.0};
        // xValue stays unset for this curve, so its column has to come out empty, while the
        // portrait below fills both value columns.
        graph.yValue = {-2.5e-300, 1e20, 123456789.123456789};
        ExportedCurve portrait;
        portrait.chart = QStringLiteral("Chart2");
        portrait.series = QStringLiteral("Value");
        portrait.smoothing = QStringLiteral("spline");
        portrait.x = {0.25};
        portrait.y = {-0.75};
        portrait.xValue = {2.0};
        portrait.yValue = {-6.0};

        const QList<QStringList> rows = readCsv(CurvesCsv::write({graph, portrait}));
        // One heading, three points of the graph and one of the portrait make five rows, so the
        // portrait is rows[4].
        QCOMPARE(rows.size(), 1 + 3 + 1);
        QCOMPARE(rows[0].size(), qsizetype(CurvesCsv::columns().size()));
        for (const QStringList &row : rows)
            QCOMPARE(row.size(), rows[0].size());
        QCOMPARE(rows[1][1], graph.series);
        QCOMPARE(rows[1][2], QStringLiteral("LSM"));
        QCOMPARE(rows[1][3], QStringLiteral("7"));
        QCOMPARE(rows[1][4], QStringLiteral("1"));
        for (int k = 0; k < 3; ++k) {
            // Column 5 numbers the points of a curve from zero; columns 6 and 7 hold the drawn x
            // and y, and 8 and 9 the values behind them.
            QCOMPARE(rows[1 + k][5].toInt(), k);
            // Every double comes back to the last bit.
            QCOMPARE(rows[1 + k][6].toDouble(), graph.x[k]);
            QCOMPARE(rows[1 + k][7].toDouble(), graph.y[k]);
            QVERIFY(rows[1 + k][8].isEmpty());
            QCOMPARE(rows[1 + k][9].toDouble(), graph.yValue[k]);
        }
        QCOMPARE(rows[4][8].toDouble(), 2.0);
        QCOMPARE(rows[4][9].toDouble(), -6.0);
    }

    void numbersIgnoreTheLocale()
    {
        // Russian writes 0.5 with a decimal comma, which would cut the number in two in a comma
        // separated table.
        QLocale::setDefault(QLocale(QLocale::Russian));
        QCOMPARE(CurvesCsv::number(0.5), QByteArray("0.5"));
        QCOMPARE(CurvesCsv::number(0.1).toDouble(), 0.1);
        // The default locale holds for the whole process, so it is set back to C for the tests
        // that follow.
        QLocale::setDefault(QLocale::c());
    }

    void picturesInEveryFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("bmp") << int(ChartExport::Format::Bmp);
        QTest::newRow("png") << int(ChartExport::Format::Png);
        QTest::newRow("svg") << int(ChartExport::Format::Svg);
        QTest::newRow("pdf") << int(ChartExport::Format::Pdf);
    }

    void picturesInEveryFormat()
    {
        QFETCH(int, format);
        QCustomPlot chart;
        // The widget is made smaller than the picture asked for below, which shows that the size
        // comes from the argument and not from the widget: 320x200 on the screen, 640x480 in the
        // result.
        chart.resize(320, 200);
        QCPGraph *graph = chart.addGraph();
        graph->setData({0, 1, 2}, {0, 1, 0});
        graph->setName(QStringLiteral("Displacement"));
        // The graph name reaches the picture only through the legend, and the SVG case looks for
        // it there.
        chart.legend->setVisible(true);
        chart.rescaleAxes();

        const QByteArray bytes = ChartExport::render(chart, ChartExport::Format(format), QSize(640, 480));
        switch (ChartExport::Format(format)) {
        case ChartExport::Format::Bmp:
        case ChartExport::Format::Png: {
            // The braces of this case keep image and drawn in a scope of their own, as a jump to a
            // later label may not pass over their initialisation.
            QImage image;
            QVERIFY(image.loadFromData(bytes));
            QCOMPARE(image.size(), QSize(640, 480));
            // Something besides the white background was drawn.
            QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
            bool drawn = false;
            // Both loops stop at the first pixel that is not white.
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = image.pixelColor(x, y) != QColor(Qt::white);
            QVERIFY(drawn);
            break;
        }
        case ChartExport::Format::Svg:
            QVERIFY(bytes.contains("<svg"));
            QVERIFY(bytes.contains("viewBox=\"0 0 640 480\""));
            // The name must be found as plain characters, so the text has to be written as text
            // and not as outlines.
            QVERIFY(bytes.contains("Displacement"));
            break;
        case ChartExport::Format::Pdf:
            QVERIFY(bytes.startsWith("%PDF-"));
            // One page of the chosen size in points, not a raster.
            QVERIFY(bytes.contains("/MediaBox [0 0 640.000000 480.000000]"));
            break;
        }
    }

    void failedWriteLeavesNoFile()
    {
        QTemporaryDir dir;
        QCustomPlot chart;
        chart.resize(100, 80);
        // The subfolder 'missing' is never created, so the file cannot be opened for writing; the
        // write must report this by an AppError.
        const QString path = dir.filePath(QStringLiteral("missing/B.png"));
        QVERIFY_THROWS_EXCEPTION(AppError, ChartExport::write(chart, ChartExport::Format::Png, {}, path));
        QVERIFY(!QFile::exists(path));
    }

    void fileNamesFollowTheStems()
    {
        // Each suffix is put between the stem and the extension, and an empty suffix leaves the
        // stem as it is: d/B with -pp becomes d/B-pp.svg.
        QCOMPARE(ChartExport::fileNames(QStringLiteral("d/B"), {"", "-pp", "-ppp"}, ChartExport::Format::Svg),
                 QStringList({"d/B.svg", "d/B-pp.svg", "d/B-ppp.svg"}));
    }
};

VESPRAL_APP_TEST_MAIN(TestExport)
#include "tst_export.moc"
