// A compact Graph curve: its points are those of the point-by-point reading, and the extremes of
// any stretch are those found by looking at every point of it.
#include "core/analysis/DrawnCurve.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// A slow random walk with spikes of up to 30 on top, so the extremes of a stretch may lie anywhere
// in it. The same seed gives the same values on every run.
TArray noisy(std::size_t n, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    TArray values(n);
    double drift = 0.0;
    for (double &v : values) {
        drift += 0.01 * u(random);
        v = drift + u(random) * u(random) * 30.0;
    }
    return values;
}

// Raw draws the samples themselves, Spline the resampled values, and Slopes the derivatives of
// such a spline.
enum class Kind { Raw, Spline, Slopes };

DrawnCurve makeCurve(Kind kind, std::size_t samples, unsigned seed)
{
    auto arrays = std::make_unique<CurveArrays>();
    const TArray values = noisy(samples, seed);
    if (kind == Kind::Raw) {
        // The values go into the heap object before the source is made from them. Moving the
        // unique_ptr afterwards leaves that object at its address, so what the source refers to
        // stays valid.
        arrays->values = values;
        const CurveSource source = CurveSource::ofArray(arrays->values, Maxa(values, samples), std::int64_t(samples));
        return DrawnCurve(source, std::move(arrays));
    }
    SplineResult spline;
    splinePiecesOnly(values, samples, spline);
    // Moved before the pieces are taken, so that they describe arrays the curve will own and not
    // the local result, which ends with this function. The maxima and the count remain readable.
    arrays->pieces = std::move(spline.coefficients);
    const bool slopes = kind == Kind::Slopes;
    const CurveSource source = CurveSource::ofSpline(SplinePieces::of(arrays->pieces), slopes,
                                                     slopes ? spline.derivativesMax : spline.valuesMax,
                                                     std::int64_t(spline.count));
    return DrawnCurve(source, std::move(arrays));
}

// Tells 0.0 from -0.0, which == would not.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

class TestDrawnCurve : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Serves both tests below, which call it from their own _data slots. The longer raw rows are
    // 64 * 64 + 17 = 4113 and 64 * 64 * 64 + 1000 = 263144 values; 700 spline samples make 50 *
    // 699 = 34950 points.
    void curveTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("samples");
        // Lengths about the block sizes of the pyramid's levels, and one of three levels.
        QTest::newRow("raw, one value") << int(Kind::Raw) << 1;
        QTest::newRow("raw, within a block") << int(Kind::Raw) << 63;
        QTest::newRow("raw, a block and one") << int(Kind::Raw) << 65;
        QTest::newRow("raw, two levels and a short block") << int(Kind::Raw) << 64 * 64 + 17;
        QTest::newRow("raw, three levels") << int(Kind::Raw) << 64 * 64 * 64 + 1000;
        QTest::newRow("spline, two samples") << int(Kind::Spline) << 2;
        QTest::newRow("spline") << int(Kind::Spline) << 700;
        QTest::newRow("spline slopes") << int(Kind::Slopes) << 700;
    }

    void pointsAreThoseOfTheReading_data() { curveTable_data(); }
    void pointsAreThoseOfTheReading()
    {
        QFETCH(int, kind);
        QFETCH(int, samples);
        const DrawnCurve curve = makeCurve(Kind(kind), std::size_t(samples), 3);
        std::int64_t i = 0;
        // Gathered in a flag and checked after the loop, because a QVERIFY inside the lambda would
        // leave only the lambda.
        bool same = true;
        curve.source().eachPoint([&](double key, double value) {
            same = same && sameBits(curve.key(i), key) && sameBits(curve.value(i), value);
            ++i;
        });
        QCOMPARE(curve.size(), i);
        QVERIFY(same);
    }

    void extremesAreThoseOfEveryPoint_data() { curveTable_data(); }
    void extremesAreThoseOfEveryPoint()
    {
        QFETCH(int, kind);
        QFETCH(int, samples);
        const DrawnCurve curve = makeCurve(Kind(kind), std::size_t(samples), 5);
        const std::int64_t n = curve.size();
        if (n == 0)
            QSKIP("no points");
        std::vector<double> values(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i)
            values[std::size_t(i)] = curve.value(i);
        std::mt19937_64 random(11);
        // Ranges are half open. The whole curve, its first point and its last are always tried,
        // beside the random ones.
        std::vector<std::pair<std::int64_t, std::int64_t>> ranges = {{0, n}, {0, 1}, {n - 1, n}};
        for (int r = 0; r < 400; ++r) {
            std::int64_t a = std::int64_t(random() % std::uint64_t(n));
            // Short and long stretches alike.
            const std::int64_t length = 1 + std::int64_t(random() % std::uint64_t(r % 2 ? 200 : n));
            // Cut at the end of the curve. As a is below n and the length at least 1, no range is
            // empty, which minmax_element needs before its results are read.
            ranges.emplace_back(a, std::min(n, a + length));
        }
        for (auto [first, last] : ranges) {
            const auto [lo, hi] = std::minmax_element(values.begin() + first, values.begin() + last);
            const DrawnCurve::Extremes e = curve.extremes(first, last);
            QVERIFY2(e.min == *lo && e.max == *hi, qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));
        }
    }

    void searchesByKey()
    {
        const DrawnCurve curve = makeCurve(Kind::Raw, 1001, 1);
        // Keys are i / 1000.
        QCOMPARE(curve.lowerBound(0.25, 0, 1001), 250);
        QCOMPARE(curve.upperBound(0.25, 0, 1001), 251);
        QCOMPARE(curve.lowerBound(-1.0, 0, 1001), 0);
        // A key beyond the last gives the end of the range, 1001, which is no point of the curve.
        QCOMPARE(curve.upperBound(2.0, 0, 1001), 1001);
        QCOMPARE(curve.nearest(0.2504), 250);
        QCOMPARE(curve.nearest(0.2506), 251);
        QCOMPARE(curve.nearest(0.0005), 0); // a tie takes the earlier point
        QCOMPARE(curve.nearest(-3.0), 0);
        // Unlike the bounds, nearest() always names a point, so keys outside the curve give its
        // first or last.
        QCOMPARE(curve.nearest(3.0), 1000);
    }

    // Any stretch of resampled entries is the stored resampling's, to the bit, from the four
    // coefficient arrays and from the compact pieces (values and second derivatives) alike; so
    // is the compact pieces' stream, and a compact curve's extremes.
    void resampledEntriesAreTheStoredOnes()
    {
        // The 300 samples make 50 * 299 = 14950 stored entries, against which both forms of the
        // pieces are checked.
        SplineResult stored = spline(noisy(300, 9), 300);
        for (bool compact : {false, true}) {
            const SplinePieces pieces =
                compact ? SplinePieces::compactOf(stored.coefficients) : SplinePieces::of(stored.coefficients);
            QCOMPARE(pieces.compact(), compact);
            for (bool slopes : {false, true}) {
                const TArray &expected = slopes ? stored.derivatives : stored.values;
                // The second range straddles entry 50, where the second interval begins; the third
                // starts and ends inside an interval.
                for (auto [first, last] :
                     {std::pair<std::size_t, std::size_t>{0, 1}, {49, 51}, {17, 12345}, {0, stored.count}}) {
                    std::vector<double> out(last - first);
                    resampleEntries(pieces, slopes, first, last, out.data());
                    for (std::size_t k = first; k < last; ++k)
                        QVERIFY2(sameBits(out[k - first], expected[k]), qPrintable(QString::number(k)));
                    const ResampledExtremes e = resampledExtremes(pieces, slopes, first, last);
                    QCOMPARE(e.min, *std::min_element(expected.begin() + first, expected.begin() + last));
                    QCOMPARE(e.max, *std::max_element(expected.begin() + first, expected.begin() + last));
                }
                // The maximum of 1.0 is only a filler, as the raw values are compared before any
                // normalising.
                const CurveSource source = CurveSource::ofSpline(pieces, slopes, 1.0, std::int64_t(stored.count));
                std::size_t k = 0;
                bool same = true;
                // The index advances only while everything has matched. A first mismatch at entry
                // 7 leaves k at 8, so the count check below fails and shows where it happened.
                source.eachRawPoint([&](double, double raw) { same = same && sameBits(raw, expected[k++]); });
                QCOMPARE(k, stored.count);
                QVERIFY(same);
            }
        }
    }

};

// No application object is created; the curves are plain computation and need no event loop.
QTEST_APPLESS_MAIN(TestDrawnCurve)
#include "tst_drawncurve.moc"
