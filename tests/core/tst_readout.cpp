// The read-out under the pointer, without a window: finding the nearest point of a curve and the
// texts shown for it.

#include "core/analysis/ChartReadout.h"
#include "core/analysis/NearestPoint.h"

#include <QLocale>
#include <QPointF>
#include <QtTest>

#include <cmath>
#include <random>
#include <vector>

using ChartReadout::Language;

using NearestPoint::CurveIndex;

// Checks the two halves of the pointer's read-out apart from each other: NearestPoint finds which
// point is meant, ChartReadout words it. Points reach a CurveIndex through a callable that maps an
// index to a point; it is passed to extend() as the curve grows and again to nearest(), and must
// give the same points both times. The index is held against a plain scan of the same points with
// the same scale. The text tests need no curve data: they pass a point's index and its normalised
// values, with a description of the curve.
Q_DECLARE_METATYPE(Smoothing)
Q_DECLARE_METATYPE(ChartReadout::Language)

namespace {

// The nearest point by looking at every one, to hold the index against.
std::int64_t bruteNearest(const std::vector<QPointF> &points, QPointF q, NearestPoint::Scale s, double *distance)
{
    // With no points, or with none comparable, the result stays -1 at an infinite distance.
    std::int64_t best = -1;
    double bestD = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The differences are scaled per axis before the length is taken, so the nearest point
        // depends on the scale and the distance is in scaled units.
        const double d = std::hypot((points[i].x() - q.x()) * s.x, (points[i].y() - q.y()) * s.y);
        // A NaN distance compares false, so gap points are passed over. The strict comparison
        // keeps the first of several equally near points.
        if (d < bestD) {
            bestD = d;
            best = std::int64_t(i);
        }
    }
    *distance = bestD;
    return best;
}

} // namespace

class TestReadout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the other tests. Numbers formatted through the default locale then get a
    // full stop, whatever the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void nearestKeyFindsTheClosestSortedKey_data()
    {
        QTest::addColumn<double>("key");
        QTest::addColumn<qint64>("index");
        // Keys outside the range give the end positions, 0 and 4, not "none".
        QTest::newRow("before the first") << -5.0 << qint64(0);
        QTest::newRow("after the last") << 99.0 << qint64(4);
        QTest::newRow("exact") << 2.0 << qint64(2);
        QTest::newRow("nearer the upper") << 2.9 << qint64(3);
        QTest::newRow("nearer the lower") << 3.4 << qint64(3);
        // 1.5 is 0.5 away from both 1 and 2; the tie goes to the lower position.
        QTest::newRow("half way takes the lower") << 1.5 << qint64(1);
        // 9 is 1 away from 10 and 6 away from 3, so the answer is position 4, not the key itself.
        QTest::newRow("wide gap") << 9.0 << qint64(4);
    }
    void nearestKeyFindsTheClosestSortedKey()
    {
        QFETCH(double, key);
        QFETCH(qint64, index);
        const std::vector<double> keys{0, 1, 2, 3, 10};
        // The last argument takes the key out of an element. Here the elements are the keys, so it
        // returns them as they are.
        QCOMPARE(NearestPoint::nearestKey(keys.begin(), keys.end(), key, [](double k) { return k; }), index);
        const std::vector<double> none;
        QCOMPARE(NearestPoint::nearestKey(none.begin(), none.end(), key, [](double k) { return k; }), qint64(-1));
    }

    // A portrait-like curve that crosses itself many times, indexed as it grows (as an animation
    // draws it), asked at random places with the two axes scaled unlike: always the true nearest.
    void curveIndexAgreesWithLookingAtEveryPoint()
    {
        std::vector<QPointF> points;
        CurveIndex index;
        // The fixed seed makes the queries repeat from run to run, so a failure can be reproduced.
        std::mt19937 random(7);
        // The range is wider than the curve, which stays within -1 and 1, so some queries fall
        // outside it.
        std::uniform_real_distribution<double> place(-1.2, 1.2);
        const NearestPoint::Scale scale{390.0, 270.0};
        // Captured by reference, since the vector grows and may move its storage between the
        // parts.
        auto at = [&points](std::size_t i) { return points[i]; };
        for (int part = 0; part < 4; ++part) {
            for (int k = 0; k < 25'000; ++k) {
                // The parameter runs on across the parts: part 1 starts at t = 25, so the four
                // make one curve of 100,000 points.
                const double t = (part * 25'000 + k) * 0.001;
                points.emplace_back(std::sin(3.1 * t) * std::cos(0.05 * t), std::cos(2.3 * t));
            }
            // The gap is put in before extend() sees these points: the vector has 75,000 then, so
            // it is point 74,990, above the 50,000 already indexed. The queries of parts 2 and 3
            // must pass over it.
            if (part == 2)
                points[points.size() - 10] = QPointF(std::nan(""), 0.5); // a gap in the curve
            // extend() takes the total number of points, not the number added.
            index.extend(points.size(), at);
            QCOMPARE(index.size(), points.size());
            for (int q = 0; q < 200; ++q) {
                const QPointF query(place(random), place(random));
                double want = 0;
                const std::int64_t brute = bruteNearest(points, query, scale, &want);
                const NearestPoint::Hit hit = index.nearest(query.x(), query.y(), scale, at);
                QVERIFY(hit.found());
                // Ties may pick another point at the same distance.
                QVERIFY2(std::abs(hit.distance - want) < 1e-9,
                         qPrintable(QStringLiteral("%1 vs %2 at %3").arg(hit.index).arg(brute).arg(q)));
            }
        }
    }

    void curveIndexOfNothingOrOnePoint()
    {
        CurveIndex index;
        std::vector<QPointF> points;
        auto at = [&points](std::size_t i) { return points[i]; };
        QVERIFY(!index.nearest(0, 0, {1, 1}, at).found());
        points.emplace_back(0.25, -0.5);
        index.extend(1, at);
        // The point is 0.75 and 1.5 away, which the scale of 100 turns into 75 and 150.
        const NearestPoint::Hit hit = index.nearest(1, 1, {100, 100}, at);
        QCOMPARE(hit.index, qint64(0));
        QVERIFY(std::abs(hit.distance - std::hypot(75.0, 150.0)) < 1e-9);
    }

    // A million points on one spot: the search stops after its budget, with a point at the
    // right distance, instead of looking at every point on every mouse move.
    void curveIndexOfAPileStaysWithinItsBudget()
    {
        const std::size_t n = 1'000'000;
        CurveIndex index;
        std::size_t reads = 0;
        // Each index gives the same point, so a million points need no storage, and each read is
        // counted.
        auto at = [&reads](std::size_t) {
            ++reads;
            return QPointF(0.5, 0.5);
        };
        index.extend(n, at);
        // Building the index may read points too; the budget concerns the search alone.
        reads = 0;
        // The query is 0.1 above the pile, so the scaled distance is 10 whichever point is
        // returned.
        const NearestPoint::Hit hit = index.nearest(0.5, 0.6, {100, 100}, at);
        QVERIFY(hit.found());
        QVERIFY(std::abs(hit.distance - 10.0) < 1e-9);
        // The search may overrun its budget by one block at the most.
        QVERIFY2(reads <= CurveIndex::kBudget + CurveIndex::kBlock, qPrintable(QString::number(reads)));
    }

    void texts_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<Smoothing>("smoothing");
        QTest::addColumn<bool>("derivative");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("expected");
        // The stored value is the normalised one: 0.5 times the maximum's magnitude 12.5 gives
        // 6.25. Sample 120 at 60 s means a step of 0.5 s.
        QTest::newRow("graph raw") << false << Smoothing::None << false << Language::English
                                   << "Displacement, mm — no smoothing\nSample 120, t = 60 s\n"
                                      "Value 0.5 (before normalisation 6.25)";
        QTest::newRow("graph LSM") << false << Smoothing::LeastSquares << false << Language::English
                                   << "Displacement, mm — LSM 7\nSample 120, t = 60 s\n"
                                      "Value 0.5 (before normalisation 6.25)";
        QTest::newRow("graph LSM derivative")
            << false << Smoothing::LeastSquares << true << Language::English
            << "Displacement, mm — LSM 7, derivative\nSample 120, t = 60 s\nValue 0.5 (before normalisation 6.25)";
        // Spline point k stands at (k + 1) / 50 sample steps.
        QTest::newRow("graph spline") << false << Smoothing::Spline << false << Language::English
                                      << "Displacement, mm — spline\nSample 2.42, t = 1.21 s\n"
                                         "Value 0.5 (before normalisation 6.25)";
        // The fixed words and the unit of time are translated; the curve's name and the decimal
        // point stay. Point 120 stands at 121 / 50 = 2.42 steps, which is 1.21 s.
        QTest::newRow("graph spline derivative, Russian")
            << false << Smoothing::Spline << true << Language::Russian
            << "Displacement, mm — сплайн, производная\nОтсчёт 2.42, t = 1.21 с\nЗначение 0.5 (до нормировки 6.25)";
        // A portrait shows both coordinates, each restored by its own maximum: -0.25 times 0.4
        // gives -0.1.
        QTest::newRow("phase portrait LSM")
            << true << Smoothing::LeastSquares << false << Language::English
            << "Displacement, mm — LSM 7\nSample 120, t = 60 s\nDisplacement, mm = 0.5 (before normalisation 6.25)\n"
               "d(Displacement, mm) = -0.25 (before normalisation -0.1)";
        QTest::newRow("pseudo-phase portrait spline")
            << true << Smoothing::Spline << false << Language::English
            << "Displacement, mm — spline\nSample 2.42, t = 1.21 s\nDisplacement, mm = 0.5 (before normalisation 6.25)\n"
               "d(Displacement, mm) = -0.25 (before normalisation -0.1)";
    }
    void texts()
    {
        QFETCH(bool, portrait);
        QFETCH(Smoothing, smoothing);
        QFETCH(bool, derivative);
        QFETCH(Language, language);
        QFETCH(QString, expected);
        // The maximum's sign does not flip the value: the values were divided by its magnitude.
        if (portrait) {
            // The two maxima have opposite signs, and the graph curve below has a negative one, so
            // a formatter that multiplied by the signed maximum would fail. The 7 is passed for
            // each smoothing but shown for LSM alone.
            ChartReadout::PortraitCurve curve{QStringLiteral("Displacement, mm"), smoothing, 7,
                                              QStringLiteral("Displacement, mm"),
                                              QStringLiteral("d(Displacement, mm)"), 12.5, -0.4};
            QCOMPARE(ChartReadout::portraitText(curve, 120, 0.5, -0.25, language), expected);
        } else {
            ChartReadout::GraphCurve curve{QStringLiteral("Displacement, mm"), smoothing, 7, derivative, -12.5};
            QCOMPARE(ChartReadout::graphText(curve, 120, 0.5, language), expected);
        }
    }

    void textsOfACurveNotDescribed()
    {
        // Drawn by code that said nothing: the series' title, the point's index, no guesses.
        ChartReadout::GraphCurve curve;
        // Only the name is set. The text then has no smoothing, no time and no value before
        // normalisation, and the index is shown as it is; 0.123456789 is rounded to six
        // significant digits.
        curve.name = QStringLiteral("Voltage");
        QCOMPARE(ChartReadout::graphText(curve, 3, 0.123456789, Language::English),
                 QStringLiteral("Voltage\nPoint 3\nValue 0.123457"));
    }
};

QTEST_MAIN(TestReadout)
#include "tst_readout.moc"
