// The natural cubic spline and its resampling, 50 points per sample interval, and a curve's
// points drawn once from the arrays that hold them.
#include "core/analysis/CubicSpline.h"
#include "core/analysis/CurvePoints.h"
#include "core/base/Parallel.h"

#include "ReferenceFits.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

TArray wobbly(std::size_t n)
{
    TArray samples(n);
    unsigned state = 2024u;
    for (std::size_t k = 0; k < n; ++k) {
        state = state * 1664525u + 1013904223u;
        samples[k] = std::sin(0.3 * static_cast<double>(k)) * 40.0 + static_cast<double>(state >> 20) / 4096.0;
    }
    return samples;
}

constexpr double Tolerance = 1e-12;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

class TestSpline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void peak()
    {
        const SplineResult r = spline(TArray{0, 1, 0}, 3);
        const SplineCoefficients &c = r.coefficients;
        QCOMPARE(c.C2.size(), std::size_t(3));
        QVERIFY(std::fabs(c.C2[1] + 1.5) < Tolerance);
        // Piece 1: 1 + 0 t - 1.5 t^2 - 0.5 t^3; piece 2: 0 - 1.5 t + 0 t^2 + 0.5 t^3.
        const double expected[2][4] = {{1, 0, -1.5, -0.5}, {0, -1.5, 0, 0.5}};
        for (std::size_t i = 1; i <= 2; ++i) {
            QVERIFY(std::fabs(c.C0[i] - expected[i - 1][0]) < Tolerance);
            QVERIFY(std::fabs(c.C1[i] - expected[i - 1][1]) < Tolerance);
            QVERIFY(std::fabs(c.C2[i] - expected[i - 1][2]) < Tolerance);
            QVERIFY(std::fabs(c.C3[i] - expected[i - 1][3]) < Tolerance);
        }
        QCOMPARE(r.count, std::size_t(100));
        QCOMPARE(r.values.size(), std::size_t(100));
        QCOMPARE(r.derivatives.size(), std::size_t(100));
        QVERIFY(std::fabs(r.values[0] - 0.029996) < Tolerance);
        QCOMPARE(r.values[49], 1.0);
        QVERIFY(std::fabs(r.derivatives[49]) < Tolerance);
        QCOMPARE(r.values[99], 0.0);
        QVERIFY(std::fabs(r.derivatives[99] + 1.5) < Tolerance);
        QCOMPARE(r.valuesMax, 1.0);
        // The steepest slope is the falling end: the maximum keeps its sign.
        QVERIFY(std::fabs(r.derivativesMax + 1.5) < Tolerance);
    }

    void straightLine()
    {
        const SplineResult r = spline(TArray{2, 4, 6, 8}, 4);
        for (std::size_t i = 1; i <= 3; ++i) {
            QVERIFY(std::fabs(r.coefficients.C2[i]) < Tolerance);
            QVERIFY(std::fabs(r.coefficients.C3[i]) < Tolerance);
            QVERIFY(std::fabs(r.coefficients.C1[i] - 2) < Tolerance);
        }
        QCOMPARE(r.count, std::size_t(150));
        QVERIFY(std::fabs(r.values[0] - 2.04) < Tolerance);
        for (std::size_t k = 0; k < r.count; ++k) {
            const double u = static_cast<double>(k + 1) / 50.0;
            QVERIFY(std::fabs(r.values[k] - (2 + 2 * u)) < Tolerance);
            QVERIFY(std::fabs(r.derivatives[k] - 2) < Tolerance);
        }
    }

    // Also longer than the 16-bit counts of old allowed (1311 samples).
    void interpolatesWithNaturalEnds()
    {
        const std::size_t n = 1400;
        const TArray y = wobbly(n);
        const SplineResult r = spline(y, n);
        QCOMPARE(r.count, SplineSubSteps * (n - 1));
        QCOMPARE(r.values.size(), r.count);
        for (std::size_t i = 1; i < n; ++i)
            QCOMPARE(r.values[SplineSubSteps * i - 1], y[i]);
        const SplineCoefficients &c = r.coefficients;
        // S'' = 2 C2 + 6 C3 t: zero at abscissa 0 (t = -1 on piece 1) and at n - 1 (t = 0).
        QVERIFY(std::fabs(2 * c.C2[1] - 6 * c.C3[1]) < 1e-9);
        QCOMPARE(c.C2[n - 1], 0.0);
        // Each piece starts with the value, slope and curvature the previous one ended with.
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const double left = c.C0[i + 1] - c.C1[i + 1] + c.C2[i + 1] - c.C3[i + 1];
            const double leftSlope = c.C1[i + 1] - 2 * c.C2[i + 1] + 3 * c.C3[i + 1];
            const double leftCurvature = 2 * c.C2[i + 1] - 6 * c.C3[i + 1];
            QVERIFY(std::fabs(left - y[i]) < 1e-9);
            QVERIFY(std::fabs(leftSlope - c.C1[i]) < 1e-9);
            QVERIFY(std::fabs(leftCurvature - 2 * c.C2[i]) < 1e-9);
        }
        QCOMPARE(r.valuesMax, Maxa(r.values, r.count));
        QCOMPARE(r.derivativesMax, Maxa(r.derivatives, r.count));
    }

    // Every resampled value and derivative is the exact natural spline's to the last digits,
    // at any length: far from the first sample the sub-step's abscissa must not be rounded to
    // the spacing of doubles there.
    void resamplingMatchesTheExactSpline_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("1,400 samples") << 1400;
        QTest::newRow("70,000 samples") << 70000;
    }
    void resamplingMatchesTheExactSpline()
    {
        QFETCH(int, n);
        const TArray y = wobbly(static_cast<std::size_t>(n));
        const SplineResult r = spline(y, y.size());
        const reference::Errors errors = reference::naturalSplineErrors(y, r.values, r.derivatives);
        QVERIFY2(errors.values <= 1e-14, qPrintable(QString::number(errors.values)));
        QVERIFY2(errors.derivatives <= 1e-14, qPrintable(QString::number(errors.derivatives)));
    }

    // The runs of a streamed resampling laid end to end are the stored arrays, bit for bit:
    // across chunks of pieces and binades of the piece index, for either series or both.
    void streamedRunsAreTheStoredResampling_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("series");
        for (const int n : {2, 3, 66, 130, 5000}) {
            for (const auto &[name, series] : {std::pair{"values", SplineSeries::Values},
                                               std::pair{"slopes", SplineSeries::Slopes},
                                               std::pair{"both", SplineSeries::Both}})
                QTest::addRow("%d samples, %s", n, name) << n << int(series);
        }
    }
    void streamedRunsAreTheStoredResampling()
    {
        QFETCH(int, n);
        QFETCH(int, series);
        const TArray y = wobbly(std::size_t(n));
        const SplineResult stored = spline(y, y.size());

        struct Collect final : ResampledRuns
        {
            TArray values, slopes;
            bool inOrder = true, nullsRight = true;
            SplineSeries series{};
            void take(std::size_t first, const double *v, const double *d, std::size_t count) override
            {
                inOrder = inOrder && first == std::max(values.size(), slopes.size());
                nullsRight = nullsRight && (v == nullptr) == (series == SplineSeries::Slopes)
                             && (d == nullptr) == (series == SplineSeries::Values);
                if (v)
                    values.insert(values.end(), v, v + count);
                if (d)
                    slopes.insert(slopes.end(), d, d + count);
            }
        } runs;
        runs.series = SplineSeries(series);
        const SplinePieces pieces = SplinePieces::of(stored.coefficients);
        QCOMPARE(pieces.count(), stored.count);
        resampleSpline(pieces, runs.series, runs);
        QVERIFY(runs.inOrder);
        QVERIFY(runs.nullsRight);
        const auto same = [](const TArray &a, const TArray &b) {
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
        };
        if (runs.series != SplineSeries::Slopes)
            QVERIFY(same(runs.values, stored.values));
        if (runs.series != SplineSeries::Values)
            QVERIFY(same(runs.slopes, stored.derivatives));
    }

    // A curve drained as the chart is filled gives every point its reading gives, bit for bit,
    // though the pages behind it go back on the way; and they do go back.
    void drainedCurveIsItsReading_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("kind"); // 0 the array, 1 the spline, 2 its slopes
        for (const int n : {3, 5000, 100001}) {
            QTest::addRow("array of %d", n) << n << 0;
            QTest::addRow("spline of %d", n) << n << 1;
            QTest::addRow("slopes of %d", n) << n << 2;
        }
    }
    void drainedCurveIsItsReading()
    {
        QFETCH(int, n);
        QFETCH(int, kind);
        CurveArrays arrays;
        CurveSource source;
        if (kind == 0) {
            arrays.values = wobbly(std::size_t(n));
            source = CurveSource::ofArray(arrays.values, 40.0, n);
        } else {
            SplineResult result;
            splinePiecesOnly(wobbly(std::size_t(n)), std::size_t(n), result);
            arrays.pieces = std::move(result.coefficients);
            source = CurveSource::ofSpline(SplinePieces::of(arrays.pieces), kind == 2,
                                           kind == 2 ? result.derivativesMax : result.valuesMax,
                                           std::int64_t(result.count));
        }
        std::vector<std::pair<double, double>> read;
        source.eachPoint([&read](double key, double value) { read.emplace_back(key, value); });
        QVERIFY(!read.empty());

        std::size_t k = 0;
        std::size_t differing = 0;
        drainPoints(source, arrays, [&](double key, double value) {
            differing += k >= read.size() || !sameBits(key, read[k].first) || !sameBits(value, read[k].second);
            ++k;
        });
        QCOMPARE(k, read.size());
        QCOMPARE(differing, std::size_t(0));

#ifdef __linux__
        // Everything but the partial pages at the ends reads as zero now.
        const TArray &spent = kind == 0 ? arrays.values : arrays.pieces.C1;
        const auto zeros = std::size_t(std::count(spent.begin(), spent.end(), 0.0));
        if (n > 5000)
            QVERIFY2(zeros + 2048 > spent.size(), qPrintable(QString::number(zeros)));
#endif
    }

    // Without the arrays: the same coefficients, count and maxima, and the storage an earlier
    // spline left is given back.
    void piecesOnlyKeepsEverythingButTheArrays_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("1400") << 1400;
    }
    void piecesOnlyKeepsEverythingButTheArrays()
    {
        QFETCH(int, n);
        const TArray y = wobbly(std::size_t(n));
        const SplineResult full = spline(y, y.size());
        SplineResult result = spline(wobbly(300), 300);
        splinePiecesOnly(y, y.size(), result);
        QCOMPARE(result.values.capacity(), std::size_t(0));
        QCOMPARE(result.derivatives.capacity(), std::size_t(0));
        QCOMPARE(result.count, full.count);
        QVERIFY(sameBits(result.valuesMax, full.valuesMax));
        QVERIFY(sameBits(result.derivativesMax, full.derivativesMax));
        QCOMPARE(result.coefficients.C0, full.coefficients.C0);
        QCOMPARE(result.coefficients.C1, full.coefficients.C1);
        QCOMPARE(result.coefficients.C2, full.coefficients.C2);
        QCOMPARE(result.coefficients.C3, full.coefficients.C3);
    }

    // Work split over threads gives the same bits on one thread as on all, and the maxima are
    // the first elements of largest magnitude, as one pass over the whole series finds them.
    void sameOnAnyThreadCount()
    {
        // Several runs of work, with the largest magnitudes planted in two of them.
        TArray samples = wobbly(30011);
        samples[9000] = 500.0;
        samples[21000] = -500.0;
        setWorkerLimit(1);
        const SplineResult one = spline(samples, samples.size());
        SplineResult onePieces;
        splinePiecesOnly(samples, samples.size(), onePieces);
        setWorkerLimit(0);
        const SplineResult all = spline(samples, samples.size());
        SplineResult allPieces;
        splinePiecesOnly(samples, samples.size(), allPieces);
        QCOMPARE(all.count, one.count);
        QVERIFY(std::memcmp(all.values.data(), one.values.data(), one.count * sizeof(double)) == 0);
        QVERIFY(std::memcmp(all.derivatives.data(), one.derivatives.data(), one.count * sizeof(double)) == 0);
        for (const SplineResult *r : {&one, &all, static_cast<const SplineResult *>(&onePieces), static_cast<const SplineResult *>(&allPieces)}) {
            QCOMPARE(r->valuesMax, Maxa(one.values, one.count));
            QCOMPARE(r->derivativesMax, Maxa(one.derivatives, one.count));
        }
        QCOMPARE(one.valuesMax, 500.0);
    }

    void twoSamplesGiveTheirLine()
    {
        const SplineResult r = spline(TArray{3, -2}, 2);
        QCOMPARE(r.count, std::size_t(50));
        for (std::size_t k = 0; k < r.count; ++k) {
            const double u = static_cast<double>(k + 1) / 50.0;
            QVERIFY(std::fabs(r.values[k] - (3 - 5 * u)) < Tolerance);
            QCOMPARE(r.derivatives[k], -5.0);
        }
        QCOMPARE(r.values[49], -2.0);
    }

    void fewerSamplesGiveNothing_data()
    {
        QTest::addColumn<TArray>("samples");
        QTest::newRow("one") << TArray{4.5};
        QTest::newRow("none") << TArray{};
    }
    void fewerSamplesGiveNothing()
    {
        QFETCH(TArray, samples);
        const SplineResult r = spline(samples, samples.size());
        QCOMPARE(r.count, std::size_t(0));
        QVERIFY(r.values.empty());
        QVERIFY(r.derivatives.empty());
        QCOMPARE(r.valuesMax, 0.0);
        QCOMPARE(r.derivativesMax, 0.0);
        for (const TArray *a : {&r.coefficients.C0, &r.coefficients.C1, &r.coefficients.C2, &r.coefficients.C3}) {
            QCOMPARE(a->size(), samples.size());
            for (double v : *a)
                QVERIFY(std::isfinite(v));
        }
    }

    // The spline's second derivatives are the general solver's answer to the system written out
    // as the natural spline's rows (steps of -1, right-hand sides from the differences), to the bit.
    void secondDerivativesSolveTheWrittenSystem()
    {
        const std::size_t n = 5000;
        const TArray y = wobbly(n);
        using Real = long double;
        const Real h = -1.0;
        TArray a(n, 0.0), b(n, 0.0), c(n, 0.0), d(n, 0.0);
        for (std::size_t j = 1; j + 1 < n; ++j) {
            d[j] = static_cast<double>(-(static_cast<Real>(y[j]) - y[j + 1]) / h + (static_cast<Real>(y[j - 1]) - y[j]) / h);
            a[j] = static_cast<double>(h / 3);
            b[j] = static_cast<double>((h + h) * 2 / 3);
            c[j] = static_cast<double>(h / 3);
        }
        System_3D(a, b, c, d);
        const SplineResult r = spline(y, n);
        for (std::size_t j = 1; j + 1 < n; ++j)
            QVERIFY2(sameBits(r.coefficients.C2[j], d[j]), qPrintable(QString::number(j)));
        QCOMPARE(r.coefficients.C2[n - 1], 0.0);
    }

    void solverSolvesTridiagonalRows()
    {
        // Rows 1 .. 3 of  4x1 + x2 = 6,  x1 + 4x2 + x3 = 12,  x2 + 4x3 = 14: x = 1, 2, 3.
        const TArray a{0, 0, 1, 1, 0};
        TArray b{0, 4, 4, 4, 0};
        const TArray c{0, 1, 1, 0, 0};
        TArray d{9, 6, 12, 14, 9};
        System_3D(a, b, c, d);
        QCOMPARE(d.size(), std::size_t(5));
        QVERIFY(std::fabs(d[1] - 1) < Tolerance);
        QVERIFY(std::fabs(d[2] - 2) < Tolerance);
        QVERIFY(std::fabs(d[3] - 3) < Tolerance);
        QCOMPARE(d[0], 9.0);
        QCOMPARE(d[4], 9.0);
    }

    void setSystemKeepsEntriesUpToTheNewLength()
    {
        SplineCoefficients c;
        c.C0 = {11, 12, 13, 14, 15};
        SetSystem3D(TArray{0, 1, 0}, 3, c);
        QCOMPARE(c.C0.size(), std::size_t(3));
        QCOMPARE(c.C0[0], 11.0);
        QCOMPARE(c.C0[2], 0.0);
    }
};

QTEST_APPLESS_MAIN(TestSpline)
#include "tst_spline.moc"
