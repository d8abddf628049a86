// --export-invariants run as a user runs it: a child process on the bundled Henon series, its
// exit statuses, and a file whose curves and results are those of the map.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Starts the program once per case and judges it by its exit status, its error output and the CSV
// it wrote. run() launches the child, records() groups the CSV rows by record name, and result()
// and resultText() look up one named value among the "result" rows. The successful runs check row
// counts, verdicts and fitted values against those of the Henon map. The table-driven failures
// expect a status, a fragment of the message and no output file. All the child processes share one
// temporary configuration folder.
const QString henonSeries = QStringLiteral(VESPRAL_SOURCE_DIR "/examples/henon.vdb");

struct Run
{
    // Stays -1 when the child did not start, ran out of time or crashed, so it matches neither 0
    // nor the failure statuses 1 and 2.
    int status = -1;
    QString errors;
};

// The rows of the file by their record, each as its fields m, x, y, n, in the file's order.
using Records = QMap<QString, QList<QStringList>>;
// A file that cannot be opened gives an empty map, so the caller's row counts fail instead of the
// helper. Fields are split at every comma, without regard to quotes.
Records records(const QString &path)
{
    Records rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Starts at 1 to leave out the heading line. The newline at the end of the file yields one
    // empty last element, which the check below skips.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        QStringList fields = QString::fromUtf8(lines[i]).split(QLatin1Char(','));
        // Taking the record name off shifts the rest, so m, x, y and n stand at indexes 0 to 3.
        const QString record = fields.takeFirst();
        rows[record].append(fields);
    }
    return rows;
}

// A result row has its name in x and its value in y. A missing name gives NaN, which fails any <=
// or >= check, while text that is not a number reads as 0.
double result(const Records &rows, const QString &name)
{
    for (const QStringList &fields : rows.value(QStringLiteral("result")))
        if (fields.value(1) == name)
            return fields.value(2).toDouble();
    return std::nan("");
}

// For results that are words, such as the verdicts. A missing name gives a null string, which
// differs from any expected word.
QString resultText(const Records &rows, const QString &name)
{
    for (const QStringList &fields : rows.value(QStringLiteral("result")))
        if (fields.value(1) == name)
            return fields.value(2);
    return {};
}

} // namespace

class TestInvariantsExport : public QObject
{
    Q_OBJECT

    QTemporaryDir config_;

    // Blocks until the child ends. The caller gets the status and the error output; standard
    // output is not read.
    Run run(const QStringList &arguments)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points the child at an empty configuration folder, so the settings of whoever runs the
        // test cannot change the results.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        // Without a display or a preset Qt platform the child has to manage as it would in a plain
        // terminal session. A platform inherited from the test environment would hide a need for a
        // screen.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(VESPRAL_PROGRAM), arguments);
        Run done;
        // Two minutes at most. A program that could not be started also ends up here, with status
        // -1 and no error text.
        if (!child.waitForFinished(120000))
            return done;
        // exitCode() means something only after a normal exit, so a crash is mapped to -1.
        done.status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        done.errors = QString::fromLocal8Bit(child.readAllStandardError());
        return done;
    }

private slots:
    // The map's exponent 0.42 per iteration and dimension 1.21, with its fit ranges suggested;
    // every curve written whole.
    void henonExample()
    {
        QTemporaryDir out;
        // The "invariants" folder does not exist yet, so the export has to create it.
        const QString csv = out.filePath(QStringLiteral("invariants/henon.csv"));
        const Run done = run({QStringLiteral("--export-invariants"), csv, QStringLiteral("--column"), QStringLiteral("x"),
                              QStringLiteral("--tau"), QStringLiteral("1"), QStringLiteral("--dimension"),
                              QStringLiteral("2"), QStringLiteral("--largest-dimension"), QStringLiteral("2"),
                              QStringLiteral("--steps"), QStringLiteral("25"), henonSeries});
        QCOMPARE(done.status, 0);
        const Records rows = records(csv);
        // 25 steps give 26 rows, since k runs from 0 to 25.
        QCOMPARE(rows.value(QStringLiteral("S")).size(), 26);
        // Two embedding dimensions with 48 radii each, as no --radii is given. A slope belongs to
        // a pair of neighbouring radii, hence 47 per dimension.
        QCOMPARE(rows.value(QStringLiteral("C")).size(), 2 * 48);
        QCOMPARE(rows.value(QStringLiteral("slope")).size(), 2 * 47);
        QCOMPARE(resultText(rows, QStringLiteral("lyapunov verdict")), QStringLiteral("estimate"));
        // Accepts 0.39 to 0.45. A missing row gives NaN and fails here.
        QVERIFY(std::fabs(result(rows, QStringLiteral("lambda per sample")) - 0.42) <= 0.03);
        // No time column in steps of one: the time unit is the sample.
        QCOMPARE(result(rows, QStringLiteral("lambda per time unit")), result(rows, QStringLiteral("lambda per sample")));
        QCOMPARE(resultText(rows, QStringLiteral("dimension verdict")), QStringLiteral("estimate"));
        QVERIFY(std::fabs(result(rows, QStringLiteral("D2")) - 1.21) <= 0.05);
        // C only grows with the radius.
        double previous = 0;
        // Only the rows of m = 2 are compared, because the radii start again with each dimension
        // and C may drop at that point.
        for (const QStringList &fields : rows.value(QStringLiteral("C"))) {
            if (fields.value(0) != QLatin1String("2"))
                continue;
            const double c = fields.value(2).toDouble();
            QVERIFY(c >= previous);
            previous = c;
        }
        // Also fails when no row had m = 2, since previous would still be 0.
        QVERIFY(previous > 0);
    }

    // Fit ranges given: the exponent of S(k) over exactly those steps, the time unit from --dt.
    void givenRanges()
    {
        QTemporaryDir out;
        const QString csv = out.filePath(QStringLiteral("h.csv"));
        // The column is chosen by its number here, by its name in henonExample().
        const Run done = run({QStringLiteral("--export-invariants"), csv, QStringLiteral("--column"), QStringLiteral("2"),
                              QStringLiteral("--tau"), QStringLiteral("1"),
                              QStringLiteral("--dimension"), QStringLiteral("2"), QStringLiteral("--largest-dimension"),
                              QStringLiteral("3"), QStringLiteral("--lyapunov-fit"), QStringLiteral("2:9"),
                              QStringLiteral("--dimension-fit"), QStringLiteral("0.01:0.1"), QStringLiteral("--dt"),
                              QStringLiteral("0.5"), henonSeries});
        QCOMPARE(done.status, 0);
        const Records rows = records(csv);
        QCOMPARE(resultText(rows, QStringLiteral("lyapunov verdict")), QStringLiteral("estimate"));
        QCOMPARE(result(rows, QStringLiteral("lyapunov fit first k")), 2.0);
        QCOMPARE(result(rows, QStringLiteral("lyapunov fit last k")), 9.0);
        // One sample lasts 0.5 time units, so an exponent of 0.42 per sample is 0.84 per time
        // unit.
        QCOMPARE(result(rows, QStringLiteral("lambda per time unit")), 2 * result(rows, QStringLiteral("lambda per sample")));
        // The ends are checked as bounds, not as equal values: the fit uses computed radii, which
        // need not fall exactly on 0.01 and 0.1.
        QVERIFY(result(rows, QStringLiteral("dimension fit smallest radius")) >= 0.01);
        QVERIFY(result(rows, QStringLiteral("dimension fit largest radius")) <= 0.1);
    }

    // Status 2 stands for a command line that is refused, status 1 for a correct one whose data
    // file or column is not found. The message is a fragment that the error output must contain.
    void failuresGiveTheirStatus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A relative name, which lands in the temporary folder that the test makes current.
        const QString csv = QStringLiteral("out.csv");
        QTest::newRow("no file") << QStringList{"--export-invariants", csv} << 2 << "missing";
        QTest::newRow("radii beyond 64") << QStringList{"--export-invariants", csv, "--radii", "65", henonSeries} << 2
                                         << "--radii";
        QTest::newRow("a fit range backwards") << QStringList{"--export-invariants", csv, "--lyapunov-fit", "9:2", henonSeries}
                                               << 2 << "--lyapunov-fit";
        QTest::newRow("unknown norm") << QStringList{"--export-invariants", csv, "--norm", "manhattan", henonSeries} << 2
                                      << "norm";
        // The message names the option that --steps needs beside it.
        QTest::newRow("an option alone") << QStringList{"--steps", "3", henonSeries} << 2 << "--export-invariants";
        QTest::newRow("with a recurrence option") << QStringList{"--export-invariants", csv, "--lmin", "3", henonSeries} << 2
                                                  << "--export-rqa";
        QTest::newRow("with pictures") << QStringList{"--export-invariants", csv, "--export-pictures", "dir", henonSeries}
                                       << 2 << "one at a time";
        QTest::newRow("no such file") << QStringList{"--export-invariants", csv, QStringLiteral(VESPRAL_SOURCE_DIR "/examples/none.vdb")}
                                      << 1 << "none.vdb";
        QTest::newRow("no such column") << QStringList{"--export-invariants", csv, "--column", "pressure", henonSeries} << 1
                                        << "pressure";
    }
    void failuresGiveTheirStatus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir out;
        // The child inherits the current directory, so "out.csv" would be written into this row's
        // own folder.
        QDir::setCurrent(out.path());
        const Run done = run(arguments);
        QCOMPARE(done.status, status);
        QVERIFY2(done.errors.contains(message), qPrintable(done.errors));
        // A failed run must leave no output file behind, not even an empty one.
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("out.csv"))));
    }
};

// The test process needs no GUI application of its own; only the child runs the program.
QTEST_GUILESS_MAIN(TestInvariantsExport)
#include "tst_invariantsexport.moc"
