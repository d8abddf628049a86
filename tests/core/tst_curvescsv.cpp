// The curves table's portrait rows against values known in advance: a degree-2 fit of k² is k²
// with the derivative 2k per sample step, and the cubic spline of a straight line is that line,
// so the values before normalisation (x_value, y_value) and the drawn ones are known exactly.
#include "core/CurveExport.h"
#include "core/Document.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <functional>

namespace {

// k runs from 0 to 11, so the largest values are 121, 34 and 11; the expected maxima follow from
// this number.
constexpr int Samples = 12;

// Columns: k², 3k + 1 and k for k = 0 .. Samples - 1.
QString table()
{
    // Tab-separated with a header line, in the form of a pasted table. For k = 2 the line is 4, 7,
    // 2.
    QString text = QStringLiteral("square\tline\tindex\n");
    for (int k = 0; k < Samples; ++k)
        text += QStringLiteral("%1\t%2\t%3\n").arg(k * k).arg(3 * k + 1).arg(k);
    return text;
}

// The fields of one CSV line that the test compares; columns 4 and 5 of the line are not taken
// over.
struct Row
{
    QString chart;
    QString series;
    QString smoothing;
    int degree = 0;
    double x = 0;
    double y = 0;
    double xValue = 0;
    double yValue = 0;
};

// Skips the header line, the rows of Chart1 and whatever does not have ten fields, such as the
// empty piece after the last line break. Splitting at each comma works only while no series name
// contains one.
QList<Row> portraitRows(const QByteArray &csv)
{
    QList<Row> rows;
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].trimmed().split(',');
        if (f.size() != 10 || f[0] == "Chart1")
            continue;
        rows.append({QString::fromUtf8(f[0]), QString::fromUtf8(f[1]), QString::fromUtf8(f[2]), f[3].toInt(),
                     f[6].toDouble(), f[7].toDouble(), f[8].toDouble(), f[9].toDouble()});
    }
    return rows;
}

// The tolerance is relative but does not fall below 1e-9: about 1.2e-7 at 121, and 1e-9 at 0,
// where a purely relative one would demand equality.
bool near(double actual, double expected) { return std::abs(actual - expected) <= 1e-9 * std::max(1.0, std::abs(expected)); }

using Exact = std::function<double(double)>;

} // namespace

// Lets the expected curves be stored as functions in the test data, which holds QVariants.
Q_DECLARE_METATYPE(Exact)

class TestCurvesCsv : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void portraitValuesAreTheExactCurves_data()
    {
        QTest::addColumn<bool>("phase");
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("columnY");
        QTest::addColumn<QString>("series");
        // Point j stands for the sample position p; x_value and y_value are functions of p.
        QTest::addColumn<int>("points");
        QTest::addColumn<Exact>("position");
        QTest::addColumn<Exact>("xValue");
        QTest::addColumn<Exact>("yValue");
        const Exact sample = [](double j) { return j; };
        // The spline has 50 points per sample interval and starts one step after sample 0: point 0
        // is at 0.02 and the last of the 550, point 549, at 11.
        const Exact splineSample = [](double j) { return (j + 1) / 50; };
        QTest::newRow("phase, degree 2 of k squared")
            << true << int(Smoothing::LeastSquares) << 0 << 0 << "square" << Samples << sample
            << Exact([](double p) { return p * p; }) << Exact([](double p) { return 2 * p; });
        // A pseudo-phase series is named after its y column, with the x column in brackets.
        QTest::newRow("pseudo-phase, degree 2 of k squared against k")
            << false << int(Smoothing::LeastSquares) << 0 << 2 << "index (square)" << Samples << sample
            << Exact([](double p) { return p * p; }) << Exact([](double p) { return p; });
        QTest::newRow("phase, spline of a line")
            << true << int(Smoothing::Spline) << 1 << 0 << "line" << 50 * (Samples - 1) << splineSample
            << Exact([](double p) { return 3 * p + 1; }) << Exact([](double) { return 3.0; });
        QTest::newRow("pseudo-phase, spline of a line against k")
            << false << int(Smoothing::Spline) << 1 << 2 << "index (line)" << 50 * (Samples - 1) << splineSample
            << Exact([](double p) { return 3 * p + 1; }) << Exact([](double p) { return p; });
    }

    void portraitValuesAreTheExactCurves()
    {
        QFETCH(bool, phase);
        QFETCH(int, smoothing);
        QFETCH(int, column);
        QFETCH(int, columnY);
        QFETCH(QString, series);
        QFETCH(int, points);
        QFETCH(Exact, position);
        QFETCH(Exact, xValue);
        QFETCH(Exact, yValue);

        Document doc;
        doc.adopt(Document::pastedTable(table()));
        PortraitChoice choice;
        choice.column = column;
        choice.columnY = columnY;
        choice.smoothing = Smoothing(smoothing);
        // Set for the splines too, whose rows must nevertheless report degree 0.
        choice.degree = 2;
        QVERIFY(doc.constructPortrait(phase ? PortraitKind::Phase : PortraitKind::PseudoPhase, choice));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("curves.csv"));
        CurveExport::writeCsv(doc, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<Row> rows = portraitRows(file.readAll());

        // Has to come before the loops: a mismatch ends the test here, so rows[j] below stays
        // within the list.
        QCOMPARE(rows.size(), points);
        double xMax = 0;
        double yMax = 0;
        // The drawn curve is divided by its largest magnitude on each axis. For the phase portrait
        // of k² these are 121 and 22, so sample 11 is drawn at (1, 1); for the spline of the line
        // they are 34 and 3, which puts every y at 1.
        for (int j = 0; j < points; ++j) {
            xMax = std::max(xMax, std::abs(xValue(position(j))));
            yMax = std::max(yMax, std::abs(yValue(position(j))));
        }
        for (int j = 0; j < points; ++j) {
            const Row &row = rows[j];
            const double p = position(j);
            QCOMPARE(row.chart, phase ? QStringLiteral("Chart2") : QStringLiteral("Chart3"));
            QCOMPARE(row.series, series);
            // Only a least-squares fit has a degree; a spline's row carries 0.
            QCOMPARE(row.degree, smoothing == int(Smoothing::LeastSquares) ? 2 : 0);
            QVERIFY2(near(row.xValue, xValue(p)), qPrintable(QStringLiteral("x_value %1 at %2").arg(row.xValue).arg(j)));
            QVERIFY2(near(row.yValue, yValue(p)), qPrintable(QStringLiteral("y_value %1 at %2").arg(row.yValue).arg(j)));
            QVERIFY(near(row.x, xValue(p) / xMax));
            QVERIFY(near(row.y, yValue(p) / yMax));
        }
    }
};

QTEST_GUILESS_MAIN(TestCurvesCsv)
#include "tst_curvescsv.moc"
