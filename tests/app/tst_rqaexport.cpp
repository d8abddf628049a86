// The recurrence export run as a user runs it: a child process on an example data base, its
// exit status and messages, and numbers equal to the analysis of the same column here.
#include "AppTestMain.h"
#include "core/Document.h"
#include "core/analysis/RecurrenceAnalysis.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The child gets this path on its command line and writesTheAnalysis() opens the same file in
// process, so both sides work on one set of numbers.
const QString example = QStringLiteral(VESPRAL_SOURCE_DIR "/examples/convection.vdb");

struct Run
{
    // Stays -1 when the child does not start, outlasts the wait or crashes; the tests expect 0, 1
    // or 2, so none of these can pass for an ordinary exit.
    int status = -1;
    QString out, errors;
};

// The CSV's tables by the first field of their header line: rows of fields.
QMap<QString, QList<QStringList>> tables(const QString &path)
{
    QFile file(path);
    QMap<QString, QList<QStringList>> result;
    // An unreadable file gives an empty map, which the caller's check for the expected tables then
    // reports.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QString current;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line.trimmed());
        if (text.isEmpty()) {
            // A blank line ends a table, so the next line that holds text is taken as a header and
            // its first field becomes the key. The header itself is stored as row 0, and the data
            // begin at row 1.
            current.clear();
            continue;
        }
        // No field of these tables holds a comma but the quoted series name.
        QStringList fields = text.startsWith(QLatin1String("series,")) ? QStringList{"series", text.mid(7)} : text.split(QLatin1Char(','));
        if (current.isEmpty())
            current = fields.constFirst();
        result[current].append(fields);
    }
    return result;
}

} // namespace

// Starts the built program through run() and judges it from outside, by exit status, output
// streams and the files left in a temporary directory. writesTheAnalysis() parses the CSV with
// tables() and compares it with rqa::analyse() called here under the same settings; failures()
// feeds command lines that must be refused.
class TestRqaExport : public QObject
{
    Q_OBJECT

    Run run(const QStringList &arguments)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), AppTest::configHome());
        // With the platform name and DISPLAY taken away, the export has to work without being told
        // of a screen.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(VESPRAL_PROGRAM), arguments);
        Run result;
        // False covers a program that could not be started as well as one still running after 120
        // seconds.
        if (!child.waitForFinished(120000))
            return result;
        // exitCode() means nothing after a crash, so only a normal exit hands it on.
        result.status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        result.out = QString::fromUtf8(child.readAllStandardOutput());
        result.errors = QString::fromLocal8Bit(child.readAllStandardError());
        return result;
    }

private slots:
    // Measures, sweep, windows and the test, each equal to the analysis of column 2 here.
    void writesTheAnalysis()
    {
        QTemporaryDir out;
        const QString csv = out.filePath("r.csv");
        const Run done = run({"--export-rqa", csv, "--column", "2", "--dimension", "2", "--tau", "9", "--epsilon", "3.5",
                              "--theiler", "5", "--norm", "euclidean", "--sweep", "8", "--window", "500", "--step", "400",
                              "--surrogates", "19", "--statistic", "reversal", "--seed", "4", "--alpha", "0.1", example});
        QCOMPARE(done.status, 0);
        const auto t = tables(csv);
        // The rows are indexed without further checks below, so a missing table has to stop the
        // test here.
        QVERIFY2(t.contains("setting") && t.contains("measures") && t.contains("sweep") && t.contains("window") &&
                     t.contains("surrogate") && t.contains("test"),
                 qPrintable(t.keys().join(',')));

        Document document;
        document.openProject(example);
        // --column counts from 1 and readColumn() from 0, so 2 there is 1 here.
        QVERIFY(document.readColumn(1));
        const TArray x = document.state().Samples;
        // What the command line leaves out, such as --lmin, stays at the request's own default
        // here, so the two sets of defaults must agree. The seed must match too, or the surrogates
        // would differ.
        rqa::AnalysisRequest request;
        rqa::Settings &s = request.settings;
        s.dimension = 2;
        s.tau = 9;
        s.epsilon = 3.5;
        s.theiler = 5;
        s.norm = rqa::Norm::Euclidean;
        request.sweepCount = 8;
        request.windowLength = 500;
        request.windowStep = 400;
        request.test = true;
        request.statistic = rqa::TestStatistic::TimeReversal;
        request.testSettings.surrogates.count = 19;
        request.testSettings.surrogates.seed = 4;
        request.testSettings.alpha = 0.1;
        const rqa::AnalysisResult here = rqa::analyse(x.data(), x.size(), request);

        const QStringList measures = t["measures"][1];
        // QCOMPARE on doubles allows a relative difference of about 1e-12, so the CSV has to carry
        // nearly full precision.
        QCOMPARE(measures[2].toDouble(), here.measures.RR);
        QCOMPARE(measures[3].toDouble(), here.measures.DET);
        QCOMPARE(measures[5].toULongLong(), qulonglong(here.measures.Lmax));
        QCOMPARE(measures[8].toDouble(), here.measures.LAM);
        QCOMPARE(t["sweep"].size(), 1 + 8);
        // Row 8 is the eighth threshold after the header, index 7 of the sweep.
        QCOMPARE(t["sweep"][8][3].toDouble(), here.sweep.DET[7]);
        QCOMPARE(t["window"].size(), 1 + int(here.windows.size()));
        // Row 2 is the second window; with a step of 400 it starts at sample 400.
        QCOMPARE(t["window"][2][1].toULongLong(), qulonglong(400));
        QCOMPARE(t["window"][2][6].toDouble(), here.windows[1].measures.DET);
        // The header and the value of the data itself come before the 19 surrogates, so surrogate
        // 18, the last, is in row 2 + 18 = 20.
        QCOMPARE(t["surrogate"].size(), 2 + 19);
        QCOMPARE(t["surrogate"][1][1].toDouble(), here.test->data);
        QCOMPARE(t["surrogate"][20][1].toDouble(), here.test->surrogates[18]);
        const QStringList verdict = t["test"].constLast();
        QCOMPARE(verdict[0], QStringLiteral("verdict"));
        // Only the first 20 characters of the verdict are looked for on standard output.
        QVERIFY(done.out.contains(verdict[1].left(20)));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Status 1 goes with a well-formed command line whose file or column cannot be had, 2 with
        // a command line refused as such. failures() puts its temporary directory in place of OUT.
        QTest::newRow("missing file") << QStringList{"--export-rqa", "OUT/r.csv", "/nonexistent/d.vdb"} << 1 << "Cannot open file";
        QTest::newRow("no such column") << QStringList{"--export-rqa", "OUT/r.csv", "--column", "40", example} << 1 << "has no column 40";
        QTest::newRow("two thresholds") << QStringList{"--export-rqa", "OUT/r.csv", "--epsilon", "1", "--rate", "2", example} << 2
                                        << "one at a time";
        QTest::newRow("bad norm") << QStringList{"--export-rqa", "OUT/r.csv", "--norm", "taxicab", example} << 2 << "Unknown norm";
        QTest::newRow("bad lmin") << QStringList{"--export-rqa", "OUT/r.csv", "--lmin", "0", example} << 2 << "--lmin";
        // 65 is the first count past the limit of 64.
        QTest::newRow("too many thresholds") << QStringList{"--export-rqa", "OUT/r.csv", "--sweep", "65", example} << 2 << "at most 64";
        QTest::newRow("setting alone") << QStringList{"--theiler", "3", example} << 2 << "go with --export-rqa";
        QTest::newRow("with curves") << QStringList{"--export-rqa", "OUT/r.csv", "--export-curves", "OUT/c.csv", example} << 2
                                     << "one at a time";
    }
    // Nothing is written when the command line is wrong or the file gives no series.
    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir out;
        arguments.replaceInStrings(QStringLiteral("OUT"), out.path());
        const Run done = run(arguments);
        QCOMPARE(done.status, status);
        QVERIFY2(done.errors.contains(message), qPrintable(done.errors));
        QCOMPARE(QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
};

VESPRAL_APP_TEST_MAIN(TestRqaExport)
#include "tst_rqaexport.moc"
