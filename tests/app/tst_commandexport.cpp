// The program's exports run as a user runs them: a child process on the examples, its exit
// status and messages, and files equal to what the window itself shows and writes.
#include "AppTestMain.h"
#include "TestSupport.h"

#include "app/ChartExport.h"
#include "app/FitRangeChart.h"
#include "app/GraphTab.h"
#include "app/InvariantsTab.h"
#include "app/Main.h"
#include "app/SettingsStore.h"
#include "app/SpectrumTab.h"
#include "app/WidgetFactory.h"
#include "core/project/CurvesCsv.h"

#include <QMenuBar>
#include <QProcess>
#include <cmath>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// A status of -1 stands for a child that did not start, did not end in time or crashed. A normal
// exit on the platforms Xvfb serves gives 0 to 255, so -1 can't match an expected status.
struct Run
{
    int status = -1;
    QString errors;
};

const QString exampleProject = QStringLiteral(VESPRAL_SOURCE_DIR "/examples/oscillations.vpr");
const QString exampleTable = QStringLiteral(VESPRAL_SOURCE_DIR "/examples/heating-logger.csv");

// An X server of its own for the test's life, on a display number it picks itself; none when
// Xvfb is not installed.
class VirtualDisplay
{
public:
    // Starts the server and waits until it reports its display number. On failure name_ stays
    // empty, which is how the caller learns that there is no display to test with.
    VirtualDisplay()
    {
        server_.setProgram(QStringLiteral("Xvfb"));
        // With -displayfd 1 the server picks a free number and writes it to standard output once
        // it is ready, so parallel test runs don't compete for a fixed one. The screen matches the
        // 1920 x 1080 one the expected chart sizes are stated for.
        server_.setArguments({"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
        server_.start();
        if (!server_.waitForStarted(10000))
            return;
        QByteArray number;
        // The number may arrive in pieces, and the line break marks its end: stopping at the first
        // read could take "1" out of "12". The loop also ends when nothing comes for ten seconds
        // or the server quits.
        while (!number.contains('\n') && server_.waitForReadyRead(10000))
            number += server_.readAllStandardOutput();
        // An output of "99\n" becomes ":99", the form the DISPLAY variable takes.
        if (!number.trimmed().isEmpty())
            name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }
    ~VirtualDisplay()
    {
        // Asks the server to quit and gives it five seconds to do so before QProcess is destroyed,
        // which would kill a process that is still running. When the server never started, both
        // calls return at once.
        server_.terminate();
        server_.waitForFinished(5000);
    }
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // ":N", or empty when no server runs.
    QString name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

// The window as it opens on a screen that holds it whole: the tests' offscreen screen is 800
// pixels wide and fits the window onto it, so the window is given its own opening size again.
std::unique_ptr<TForm1> windowAsOpened(const QString &path)
{
    auto window = std::make_unique<TForm1>();
    // Set before show(), so that the window goes through its showing and layout without appearing
    // on a screen.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    // Must follow show(), which is what shrinks the window. The menu bar's height is added because
    // it depends on the style and font, while 657 is the height without it.
    window->resize(934, 657 + window->menuBar()->sizeHint().height());
    window->openStartFile(path);
    return window;
}

// Reads a CSV file into rows of unquoted fields. An unreadable file gives an empty list, just as
// an empty one does, so callers check the number of rows before they index them.
QList<QStringList> csvRows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    // The example's series names hold commas: split quoted fields.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QStringList fields;
        QString field;
        bool quoted = false;
        for (const QChar ch : QString::fromUtf8(line.trimmed())) {
            // A quote only switches the state and is not kept: Chart1,"a, b",0 gives the three
            // fields Chart1, then a, b with its comma, then 0. A doubled quote inside a field
            // switches twice and vanishes, and a line break inside quotes is not supported.
            if (ch == QLatin1Char('"'))
                quoted = !quoted;
            else if (ch == QLatin1Char(',') && !quoted) {
                fields.append(field);
                field.clear();
            } else
                field.append(ch);
        }
        // The last field has no comma after it, so it is added here; a line ending in a comma thus
        // gets an empty last field.
        fields.append(field);
        rows.append(fields);
    }
    return rows;
}

} // namespace

// Cases go through run(), which starts the program as a child and hands back its status and
// standard error. The tests then read the files it left in a temporary folder. Where the expected
// content comes from the window, a TForm1 is opened on the same file in this process. Child and
// test share one settings folder, so options stored before run() apply to both.
class TestCommandExport : public QObject
{
    Q_OBJECT

    // display: the X display the program is given; none: no display and no platform chosen,
    // and the program picks the offscreen one itself.
    Run run(const QStringList &arguments, const QString &display = {})
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child reads its settings from the tests' own folder, not the user's. The picture
        // test depends on this to pass its stored options on.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), AppTest::configHome());
        // Starting from the system environment, the three variables that could choose a platform
        // or a display are dropped. WAYLAND_DISPLAY goes even when an X display is given, so that
        // the session running the tests can't take the place of the virtual server.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(VESPRAL_PROGRAM), arguments);
        Run result;
        // Also false when the program could not be started. The early return keeps the status of
        // -1, and a child still running is killed as QProcess goes out of scope.
        if (!child.waitForFinished(60000))
            return result;
        // exitCode() means nothing after a crash, so a crash is turned into -1 and can't pass for
        // a success.
        result.status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        result.errors = QString::fromLocal8Bit(child.readAllStandardError());
        return result;
    }

private Q_SLOTS:
    // Without --size the pictures have the window's chart sizes on a 1920 x 1080 screen, with or
    // without a display, and are the window's own Save as a picture pixel for pixel; the delay
    // portrait, which Save as a picture leaves out, is the window's empty chart.
    void picturesEqualTheWindowsSaveAsAPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("withDisplay");
        QTest::addColumn<bool>("storedOptions");
        QTest::newRow("project, no display") << exampleProject << false << false;
        QTest::newRow("project, a display") << exampleProject << true << false;
        QTest::newRow("text table, no display") << exampleTable << false << false;
        QTest::newRow("text table, a display") << exampleTable << true << false;
        QTest::newRow("project, stored options") << exampleProject << false << true;
    }
    void picturesEqualTheWindowsSaveAsAPicture()
    {
        QFETCH(QString, file);
        QFETCH(bool, withDisplay);
        QFETCH(bool, storedOptions);
        // Declared at function level so that the server outlives the child that draws on it. It is
        // filled only for the rows that ask for a display; the window in this process does not use
        // it.
        std::optional<VirtualDisplay> display;
        if (withDisplay) {
            display.emplace();
            // Skips this row alone; the rows without a display still run.
            if (display->name().isEmpty())
                QSKIP("Xvfb is not installed");
        }
        {
            // No tool bar (taller charts), no Graph legend, the 3D view and fat lines; or the defaults.
            auto settings = SettingsStore::open();
            // Rows share one store, so it is emptied first: with nothing stored, the program and
            // the window both start from their defaults.
            settings->clear();
            if (storedOptions) {
                // The full set of defaults goes in first and the switches below are written over
                // it. Fat and thin lines are separate keys, so turning one on goes with turning
                // the other off.
                QVERIFY(SettingsStore::createWithDefaults(*settings));
                for (const char *name : {"HT", "Graph3D", "GraphLineTypeFat", "PPLineTypeFat", "PPPLegend"})
                    SettingsStore::writeBool(*settings, QString::fromLatin1(name), true);
                for (const char *name : {"GraphLegend", "GraphLineTypeThin", "PPLineTypeThin"})
                    SettingsStore::writeBool(*settings, QString::fromLatin1(name), false);
            }
            // The child is another process and sees only what has been written out, so the changes
            // are flushed before it starts.
            settings->sync();
        }
        QTemporaryDir out;
        const Run done = run({"--export-pictures", out.filePath("pictures"), file}, display ? display->name() : QString());
        QCOMPARE(done.status, 0);

        const auto window = windowAsOpened(file);
        // The sizes --help states.
        const int taller = storedOptions ? 38 : 0;
        const int menuBar = window->menuBar()->sizeHint().height();
        // Checks this window before the pictures are compared, so that a layout difference shows
        // up as a size and not as unequal pixels. With stored options the height is 607 + 38 =
        // 645. The heights of Chart2 and Chart4 vary with the menu bar, that of Chart1 does not.
        QCOMPARE(window->Chart1->size(), QSize(784, 607 + taller));
        QCOMPARE(window->Chart2->size(), QSize(774, 547 + menuBar + taller));
        QCOMPARE(window->Chart4->size(), QSize(534, 547 + menuBar + taller));
        // Shows that the stored options reached the window in this process too; otherwise the
        // comparison below would be between different settings.
        QCOMPARE(window->Chart1->view3D(), storedOptions);

        const QString saved = out.filePath(QStringLiteral("saved"));
        // The answer is prepared before the action runs, because the action itself opens the
        // dialog and waits for it.
        answerNextFileDialog(saved);
        window->SaveToBitmapActionExecute();
        const QStringList windowFiles = {saved + ".bmp", saved + "-pp.bmp", saved + "-ppp.bmp"};
        const QStringList exported = ChartExport::fileNames(out.filePath("pictures/B"), ChartExport::chartStems(),
                                                            ChartExport::Format::Bmp);
        // Guards the indexing below. The order matters as well: entries 0 to 2 pair with the three
        // files the window saved, and entries 3 to 6 with the list of empty charts.
        QCOMPARE(exported.size(), 7);
        QCOMPARE(QFileInfo(exported[3]).fileName(), QStringLiteral("B-dp.bmp"));
        QCOMPARE(QFileInfo(exported[4]).fileName(), QStringLiteral("B-ly.bmp"));
        QCOMPARE(QFileInfo(exported[5]).fileName(), QStringLiteral("B-d2.bmp"));
        QCOMPARE(QFileInfo(exported[6]).fileName(), QStringLiteral("B-sp.bmp"));
        // The delay portrait, the invariants' plots and the spectrum: the window's empty charts.
        const QList<VespralChart *> empty = {window->Chart4, window->invariantsTab()->divergenceChart(),
                                             window->invariantsTab()->dimensionChart(), window->spectrumTab()->chart()};
        for (int i = 0; i < 7; ++i) {
            const QImage written(exported[i]);
            QVERIFY2(!written.isNull(), qPrintable(exported[i]));
            // For i = 2 the picture is the saved "-ppp" file; for i = 3 it is empty[0], the delay
            // portrait, and for i = 6 empty[3], the spectrum.
            const QImage own = i < 3 ? QImage(windowFiles[i]) : ChartExport::image(*empty[i - 3]);
            // value(i) gives an empty string past the third file, where windowFiles[i] would be
            // out of range.
            QVERIFY2(!own.isNull(), qPrintable(windowFiles.value(i)));
            QCOMPARE(written.size(), own.size());
            // Comparing QImages takes the pixel format into account, and a picture read from a
            // file may have another format than one drawn in memory. Both are brought to RGB32 so
            // that only the colours count.
            QVERIFY2(written.convertToFormat(QImage::Format_RGB32) == own.convertToFormat(QImage::Format_RGB32),
                     qPrintable(exported[i]));
        }
        // The store is shared with the other tests here, which expect the defaults.
        SettingsStore::open()->clear();
    }

    void picturesInTheChosenFormatAndSize()
    {
        QTemporaryDir out;
        const Run done = run({"--export-pictures", out.path(), "--format", "svg", "--size", "900x500", exampleProject});
        QCOMPARE(done.status, 0);
        // Nothing on standard error for an export that went well.
        QVERIFY2(!done.errors.contains(QStringLiteral("propagateSizeHints")), qPrintable(done.errors));
        for (const char *name : {"B.svg", "B-pp.svg", "B-ppp.svg", "B-dp.svg", "B-sp.svg"}) {
            QFile file(out.filePath(QString::fromLatin1(name)));
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            // An SVG has no pixels to count; the view box carries the size asked for with --size.
            QVERIFY(file.readAll().contains("viewBox=\"0 0 900 500\""));
        }
    }

    void curvesEqualTheChartPoints()
    {
        QTemporaryDir out;
        const QString csv = out.filePath(QStringLiteral("curves.csv"));
        QCOMPARE(run({"--export-curves", csv, exampleProject}).status, 0);
        const QList<QStringList> rows = csvRows(csv);
        // More than the header is needed, or there would be no points to compare.
        QVERIFY(rows.size() > 1);
        QCOMPARE(rows[0], QStringList({"chart", "series", "smoothing", "degree", "derivative", "point", "x", "y",
                                       "x_value", "y_value"}));

        const std::unique_ptr<TForm1> opened = AppTest::windowWith(exampleProject);
        TForm1 &window = *opened;
        QVERIFY(window.State.SeriesCount > 0);
        // Points are grouped under keys such as "Chart1|name", since a series name alone need not
        // be unique across charts. Rows keep their file order within a group, so index k is the
        // k-th point of the curve.
        QMap<QString, QList<QStringList>> byCurve;
        for (qsizetype i = 1; i < rows.size(); ++i)
            byCurve[rows[i][0] + QLatin1Char('|') + rows[i][1]].append(rows[i]);

        for (int slot = 0; slot < window.State.SeriesCount; ++slot) {
            const FastGraph *series = window.graphSeries(slot);
            const auto curve = byCurve.value(QStringLiteral("Chart1|") + series->name());
            // Equal counts come first, as they make curve[k] valid in the loop and catch points
            // missing between the samples.
            QCOMPARE(curve.size(), qsizetype(series->dataCount()));
            // Samples about fifty points: 1000 points give a step of 20, while 30 points give 30 /
            // 50 = 0, which max() raises to 1 so that the loop advances.
            for (int k = 0; k < series->dataCount(); k += std::max(1, series->dataCount() / 50)) {
                QCOMPARE(curve[k][6].toDouble(), series->point(k).key);
                QCOMPARE(curve[k][7].toDouble(), series->point(k).value);
            }
        }
        for (const FastCurve *portrait : {window.Series6, window.LineSeries1}) {
            const QString chart = portrait == window.Series6 ? QStringLiteral("Chart2") : QStringLiteral("Chart3");
            const auto curve = byCurve.value(chart + QLatin1Char('|') + portrait->name());
            QCOMPARE(curve.size(), qsizetype(portrait->dataCount()));
            // Two empty curves would have equal counts and skip the loop, so an empty portrait has
            // to fail here.
            QVERIFY(!curve.isEmpty());
            for (int k = 0; k < portrait->dataCount(); k += std::max(1, portrait->dataCount() / 50)) {
                QCOMPARE(curve[k][6].toDouble(), portrait->data()->at(k)->key);
                QCOMPARE(curve[k][7].toDouble(), portrait->data()->at(k)->value);
            }
        }
    }

    // A text table opens by the open rule, as the window opens it at start: its options guessed;
    // a recording as it opens at start, without its chooser.
    void aDataFilesCurvesAreTheHeaderAlone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("text table") << exampleTable;
        for (const char *name : {"stereo.wav", "two-rates.edf", "v5.mat", "data.h5"})
            QTest::newRow(name) << QStringLiteral(VESPRAL_TEST_DATA "/signals/") + QLatin1String(name);
    }
    void aDataFilesCurvesAreTheHeaderAlone()
    {
        QFETCH(QString, file);
        QTemporaryDir out;
        const QString csv = out.filePath(QStringLiteral("curves.csv"));
        const Run done = run({"--export-curves", csv, file});
        QCOMPARE(done.status, 0);
        // This is the wording of a failed project replay, as in aReplayThatFailsReportsIt();
        // finding it would mean that the data file had been read as a project.
        QVERIFY2(!done.errors.contains(QStringLiteral("not a valid")), qPrintable(done.errors));
        const QList<QStringList> rows = csvRows(csv);
        // Opening data alone constructs no curves, so the export succeeds with its ten column
        // names and no points.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].size(), 10);
    }

    void failuresGiveTheirStatusAndMessage_data()
    {
        // The rows fix the split between the statuses: 1 when a well-formed request fails on its
        // file or column, 2 when the command line itself is wrong.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QStringList{"--export-pictures", "OUT", "/nonexistent/p.vpr"} << 1
                                      << "Cannot open file";
        QTest::newRow("missing file, curves") << QStringList{"--export-curves", "OUT/c.csv", "/nonexistent/p.vpr"}
                                              << 1 << "Cannot open file";
        QTest::newRow("bad format") << QStringList{"--export-pictures", "OUT", "--format", "gif", exampleProject} << 2
                                    << "Unknown picture format 'gif'";
        QTest::newRow("unknown option") << QStringList{"--export-everything", exampleProject} << 2 << "Unknown option";
        QTest::newRow("no file") << QStringList{"--export-curves", "OUT/c.csv"} << 2 << "The file to export is missing.";
        QTest::newRow("spectrum, missing file") << QStringList{"--export-spectrum", "OUT/s.csv", "/nonexistent/p.vdb"}
                                                << 1 << "Cannot open file";
        QTest::newRow("spectrum, unknown column")
            << QStringList{"--export-spectrum", "OUT/s.csv", "--column", "Nope", exampleProject} << 1
            << "There is no column \"Nope\"";
        // 1000 lies between the powers 512 and 1024. It is refused as wrong usage, unlike the
        // unknown column above, which can be judged only against the opened file.
        QTest::newRow("spectrum, segment not a power of two")
            << QStringList{"--export-spectrum", "OUT/s.csv", "--segment", "1000", exampleProject} << 2
            << "Wrong segment length '1000'";
        QTest::newRow("spectrum, unknown method")
            << QStringList{"--export-spectrum", "OUT/s.csv", "--method", "burg", exampleProject} << 2
            << "Unknown method 'burg'";
        QTest::newRow("spectrum, unknown detrending")
            << QStringList{"--export-spectrum", "OUT/s.csv", "--detrend", "cubic", exampleProject} << 2
            << "Unknown detrending 'cubic'";
        QTest::newRow("spectrum options alone") << QStringList{"--segment", "256", exampleProject} << 2
                                                << "go with --export-spectrum";
        QTest::newRow("spectrum with a recurrence option")
            << QStringList{"--export-spectrum", "OUT/s.csv", "--tau", "3", exampleProject} << 2
            << "The recurrence options go with --export-rqa.";
        QTest::newRow("two exports") << QStringList{"--export-spectrum", "OUT/s.csv", "--export-curves", "OUT/c.csv",
                                                    exampleProject}
                                     << 2 << "one at a time";
    }

    void failuresGiveTheirStatusAndMessage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir out;
        // OUT is replaced wherever it occurs in an argument, so "OUT/c.csv" becomes a path in the
        // temporary folder. New rows must not use these capitals for anything else.
        arguments.replaceInStrings(QStringLiteral("OUT"), out.path());
        const Run done = run(arguments);
        QCOMPARE(done.status, status);
        QVERIFY2(done.errors.contains(message), qPrintable(done.errors));
        // Nothing was written.
        QCOMPARE(QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void aFileThatCannotBeWrittenLeavesTheOthers()
    {
        // A folder under the picture's name makes creating the file fail even for a user whom file
        // permissions would not stop.
        QTemporaryDir out;
        // A folder where the phase portrait's picture should go.
        QVERIFY(QDir(out.path()).mkpath(QStringLiteral("B-pp.png")));
        const Run done = run({"--export-pictures", out.path(), "--format", "png", exampleProject});
        QCOMPARE(done.status, 1);
        QVERIFY2(done.errors.contains(QStringLiteral("Cannot create file")), qPrintable(done.errors));
        // B.png comes before the blocked picture and B-ppp.png after it, so finding both shows
        // that the export goes on past a failure, although the status is 1.
        QVERIFY(!QImage(out.filePath("B.png")).isNull());
        QVERIFY(!QImage(out.filePath("B-ppp.png")).isNull());
        QVERIFY(QFileInfo(out.filePath("B-pp.png")).isDir());
    }

    // Two sines on whole bins of a 1000-value periodogram, sampled every 10 ms: frequencies in
    // hertz from the time column, each sine's power A^2 / 2 in its bin, the whole integrating to
    // the mean square.
    void spectrumOfAColumnWithItsTimes()
    {
        QTemporaryDir out;
        const int n = 1000;
        // The base starts with its number of columns, 2, and the lines in each, 1001: a name and
        // 1000 values. With the 31 lines that follow, the heading takes 33 lines, a count used
        // again below.
        QStringList lines{QStringLiteral("2"), QString::number(n + 1)};
        for (int i = 0; i < 31; ++i)
            lines << QStringLiteral("-1");
        lines << QStringLiteral("t, s");
        // Seventeen significant digits bring a double back unchanged, so rounding in the text adds
        // nothing to the errors checked below.
        for (int k = 0; k < n; ++k)
            lines << QString::number(k * 0.01, 'g', 17);
        lines << QStringLiteral("signal");
        const long double pi = std::acos(-1.0L);
        // 1000 values at 10 ms span 10 s, so bins are 0.1 Hz apart. The first sine makes 50
        // cycles, 5 Hz, with power 2 * 2 / 2 = 2; the second makes 125, 12.5 Hz, with 0.5 * 0.5 /
        // 2 = 0.125. Its phase of 1 should not matter.
        for (int k = 0; k < n; ++k)
            lines << QString::number(double(2 * std::sin(2 * pi * 50 * k / n) + 0.5 * std::sin(2 * pi * 125 * k / n + 1)),
                                     'g', 17);
        const QString base = out.filePath(QStringLiteral("sines.vdb"));
        QFile file(base);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        file.close();

        const QString csv = out.filePath(QStringLiteral("s.csv"));
        const Run done = run({"--export-spectrum", csv, "--column", "signal", "--time-column", "t, s", "--method",
                              "periodogram", "--detrend", "none", base});
        QCOMPARE(done.status, 0);
        const QList<QStringList> rows = csvRows(csv);
        // One header and the bins 0 to 500, zero frequency and the highest one included: 502 rows.
        QCOMPARE(rows.size(), 1 + n / 2 + 1);
        QCOMPARE(rows[0], (QStringList{"frequency", "power"}));
        double integral = 0;
        for (int k = 0; k <= n / 2; ++k) {
            // Row k + 1 holds bin k because of the header. The tolerance grows with k, as the
            // rounding error of the frequency does.
            QVERIFY(std::abs(rows[k + 1][0].toDouble() - k / 10.0) <= 1e-12 * (1 + k));
            integral += rows[k + 1][1].toDouble() * 0.1;
        }
        // The column holds power per hertz, so a value times the bin width of 0.1 gives the power:
        // row 51 is bin 50 and row 126 below is bin 125.
        QVERIFY(std::abs(rows[51][1].toDouble() * 0.1 - 2.0) <= 1e-10);
        QVERIFY(std::abs(rows[126][1].toDouble() * 0.1 - 0.125) <= 1e-10);
        QVERIFY(std::abs(integral - 2.125) <= 1e-10);

        // Times that do not step evenly are refused, and nothing is written.
        lines[33 + 1 + 500] = QStringLiteral("5.2");
        // The line just changed lies past the 33 heading lines and the column's name, so it is the
        // time at k = 500: 5.2 in place of 5, with 5.01 after it.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        file.close();
        const QString refused = out.filePath(QStringLiteral("r.csv"));
        // Here the columns are given by number, counted from 1, where the first run gave them by
        // name.
        const Run uneven = run({"--export-spectrum", refused, "--column", "2", "--time-column", "1", base});
        QCOMPARE(uneven.status, 1);
        QVERIFY2(uneven.errors.contains(QStringLiteral("is not evenly spaced")), qPrintable(uneven.errors));
        QVERIFY(!QFileInfo::exists(refused));
    }

    void aReplayThatFailsReportsIt()
    {
        QTemporaryDir out;
        // The example with its first Graph record's smoothing line made unreadable.
        QFile source(exampleProject);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = source.readAll().split('\n');
        // The fourth line is replaced in a copy in the temporary folder, so the example stays as
        // it is. The message checked below must quote this very text.
        lines[3] = "x";
        const QString broken = out.filePath(QStringLiteral("broken.vpr"));
        QFile target(broken);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write(lines.join('\n'));
        target.close();
        const Run done = run({"--export-curves", out.filePath("c.csv"), broken});
        QCOMPARE(done.status, 1);
        QVERIFY2(done.errors.contains(QStringLiteral("'x' is not a valid integer value")), qPrintable(done.errors));
    }
};

VESPRAL_APP_TEST_MAIN(TestCommandExport)
#include "tst_commandexport.moc"
