// The least-squares smoothing against fits computed exactly, in big-integer arithmetic.
#include "ExactArithmetic.h"

#include "core/analysis/LeastSquares.h"

#include "ReferenceFits.h"
#include "core/base/Parallel.h"

#include <QtTest>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Returns the largest absolute value, which the tests use as the scale for their relative
// tolerances. An empty vector gives 0, so a caller that divides by the result needs a column that
// is not all zero. A NaN is passed over, because the comparison inside std::max is false for it.
long double largestMagnitude(const std::vector<long double> &values)
{
    long double largest = 0;
    for (long double v : values)
        largest = std::max(largest, std::fabs(v));
    return largest;
}

// Rounds a slow sine, a faster cosine and a small sawtooth to integers, because exactFit takes
// integer samples. The sawtooth k * 7919 % 13 runs 0, 2, 4, ... since 7919 leaves 2 modulo 13. The
// first sample is 0 + 300 + 0 = 300, and magnitudes stay below 1313. The product k * 7919 is an
// int, which bounds n to about 271,000.
std::vector<long long> smoothSignal(int n)
{
    std::vector<long long> samples;
    for (int k = 0; k < n; ++k)
        samples.push_back(std::llround(1000.0 * std::sin(k / 40.0) + 300.0 * std::cos(k / 17.0) + (k * 7919 % 13)));
    return samples;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data partner once per row of that
// partner's table. The tests judge fitLeastSquares by exact integer fits, a higher-precision
// reference, or polynomials whose values and slopes are known beforehand.
class TestLeastSquares : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void matchesTheExactFit_data()
    {
        QTest::addColumn<std::vector<long long>>("samples");
        QTest::addColumn<int>("degree");
        QTest::newRow("line 1,3,5,7,9") << std::vector<long long>{1, 3, 5, 7, 9} << 1;
        QTest::newRow("squares, degree 2") << std::vector<long long>{0, 1, 4, 9, 16} << 2;
        QTest::newRow("constant, degree 1") << std::vector<long long>{7, 7, 7, 7, 7, 7} << 1;
        QTest::newRow("scatter, degree 1") << std::vector<long long>{3, -1, 4, 1, -5, 9, 2, -6, 5, 3, -5, 8} << 1;
        // Integers near a cubic: the (k % 3) * 7 term adds 0, 7, 14 in turn, so the samples start
        // 0, 3, 2, -18 and a degree 3 fit leaves residuals.
        std::vector<long long> cubicish;
        for (int k = 0; k < 12; ++k)
            cubicish.push_back(k * k * k - 5 * k * k + (k % 3) * 7);
        QTest::newRow("12 samples, degree 3") << cubicish << 3;
        std::vector<long long> noisy;
        for (int k = 0; k < 30; ++k)
            noisy.push_back((k * 37 + 11) % 23 - 11);
        QTest::newRow("30 samples, degree 7") << noisy << 7;
        QTest::newRow("30 samples, degree 10") << noisy << 10;
        QTest::newRow("300 samples, degree 10") << smoothSignal(300) << 10;
        // The degree exceeds what the samples can determine: three points fix a parabola at most.
        // The next row sits on the boundary, where 11 samples meet the 11 coefficients of degree
        // 10.
        QTest::newRow("3 samples, degree 10") << std::vector<long long>{4, -2, 5} << 10;
        QTest::newRow("11 samples, degree 10") << std::vector<long long>{0, 5, -3, 8, 1, 1, -9, 4, 2, 0, 6} << 10;
        QTest::newRow("2 samples, degree 5") << std::vector<long long>{-3, 8} << 5;
    }
    void matchesTheExactFit()
    {
        QFETCH(std::vector<long long>, samples);
        QFETCH(int, degree);
        const ExactFit exact = exactFit(samples, degree);
        const TArray column(samples.begin(), samples.end());
        const LeastSquaresFit fit = fitLeastSquares(column, column.size(), degree);
        // Sizes come first because a failed QCOMPARE leaves the function, so the loop below cannot
        // index past a column that is too short.
        QCOMPARE(fit.values.size(), column.size());
        QCOMPARE(fit.derivatives.size(), column.size());
        // Errors are measured against the largest exact magnitude, with a floor of 1. Without the
        // floor the constant row, whose exact derivatives are all 0, would allow no rounding at
        // all. For 1, 3, 5, 7, 9 the value tolerance is 9e-9.
        const long double valueRange = std::max(largestMagnitude(exact.values), 1.0L);
        const long double slopeRange = std::max(largestMagnitude(exact.derivatives), 1.0L);
        for (std::size_t k = 0; k < column.size(); ++k) {
            QVERIFY2(std::fabs(fit.values[k] - exact.values[k]) <= 1e-9 * valueRange,
                     qPrintable(QStringLiteral("value %1: %2 instead of %3").arg(k).arg(fit.values[k], 0, 'g', 17)
                                    .arg(static_cast<double>(exact.values[k]), 0, 'g', 17)));
            QVERIFY2(std::fabs(fit.derivatives[k] - exact.derivatives[k]) <= 1e-9 * slopeRange,
                     qPrintable(QStringLiteral("derivative %1: %2 instead of %3").arg(k)
                                    .arg(fit.derivatives[k], 0, 'g', 17)
                                    .arg(static_cast<double>(exact.derivatives[k]), 0, 'g', 17)));
        }
        // The stored maxima are compared with Maxa over the returned columns, not the exact ones,
        // so rounding in the fit does not enter this check.
        QCOMPARE(fit.valuesMax, Maxa(fit.values, fit.values.size()));
        QCOMPARE(fit.derivativesMax, Maxa(fit.derivatives, fit.derivatives.size()));
    }

    // A signal on a large offset (10^6 + signal) is fitted to the last digit: the offset must
    // not be projected with the signal. Samples are multiples of 1/1024, so the exact fit of
    // the integers 1024 y is 1024 times the fit of y.
    void largeOffsetMatchesTheExactFit_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("degree");
        QTest::newRow("1000 samples, degree 1") << 1000 << 1;
        QTest::newRow("1000 samples, degree 4") << 1000 << 4;
        QTest::newRow("1000 samples, degree 10") << 1000 << 10;
        QTest::newRow("400 samples, degree 7") << 400 << 7;
    }
    void largeOffsetMatchesTheExactFit()
    {
        QFETCH(int, n);
        QFETCH(int, degree);
        std::vector<long long> scaled;
        // The first signal value, 300, becomes 1024000000 + 11100. Divided by 1024 it is
        // 1000010.83984375, which a double holds exactly because 1024 is a power of two. The
        // signal itself stays within about 48 of the offset.
        for (const long long v : smoothSignal(n))
            scaled.push_back(1024LL * 1000000 + 37 * v);
        const ExactFit exact = exactFit(scaled, degree);
        TArray column;
        for (const long long v : scaled)
            column.push_back(static_cast<double>(v) / 1024);
        const LeastSquaresFit fit = fitLeastSquares(column, column.size(), degree);
        // No floor of 1 here, unlike in matchesTheExactFit: both ranges serve as divisors below,
        // so the signal must not be flat.
        const long double valueRange = largestMagnitude(exact.values);
        const long double slopeRange = largestMagnitude(exact.derivatives);
        long double valueError = 0, slopeError = 0;
        for (std::size_t k = 0; k < column.size(); ++k) {
            // The exact results belong to 1024 y, so result and range are both divided by 1024 to
            // return to the units of y. With values near 10^6, the limit of 1e-14 allows an error
            // of about 1e-8.
            valueError = std::max(valueError, std::fabs(fit.values[k] - exact.values[k] / 1024) / (valueRange / 1024));
            slopeError = std::max(slopeError,
                                  std::fabs(fit.derivatives[k] - exact.derivatives[k] / 1024) / (slopeRange / 1024));
        }
        QVERIFY2(valueError <= 1e-14L, qPrintable(QString::number(static_cast<double>(valueError))));
        QVERIFY2(slopeError <= 1e-14L, qPrintable(QString::number(static_cast<double>(slopeError))));
    }

    // Longer offset columns against the fit in quadruple precision.
    void largeOffsetMatchesTheReference_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("degree");
        QTest::newRow("10^3, degree 10") << 1000 << 10;
        QTest::newRow("10^4, degree 10") << 10000 << 10;
        QTest::newRow("10^5, degree 10") << 100000 << 10;
        QTest::newRow("10^5, degree 3") << 100000 << 3;
    }
    void largeOffsetMatchesTheReference()
    {
        QFETCH(int, n);
        QFETCH(int, degree);
        TArray column(static_cast<std::size_t>(n));
        // A fixed seed gives the same column on every run, and the unsigned arithmetic wraps by
        // definition. state >> 8 is below 2^24, so the scatter added to each sample lies between 0
        // and about 1.68. The sine and cosine arguments are scaled by n, so the curve keeps its
        // shape at each length.
        unsigned state = 99u;
        for (int k = 0; k < n; ++k) {
            state = state * 1664525u + 1013904223u;
            column[k] = 1e6 + 40 * std::sin(k * 12.0 / n) + 3 * std::cos(k * 41.0 / n) + (state >> 8) * 1e-7;
        }
        const LeastSquaresFit fit = fitLeastSquares(column, column.size(), degree);
        const reference::Errors errors = reference::leastSquaresErrors(column, degree, fit.values, fit.derivatives);
        QVERIFY2(errors.values <= 1e-14, qPrintable(QString::number(errors.values)));
        QVERIFY2(errors.derivatives <= 1e-14, qPrintable(QString::number(errors.derivatives)));
    }

    // Blocks are fitted on all cores: the same bits on one.
    void sameOnAnyNumberOfThreads()
    {
        TArray column(300001);
        for (std::size_t k = 0; k < column.size(); ++k)
            column[k] = 5e5 + 30 * std::sin(k * 1e-4) + static_cast<double>(k * 7919 % 101) / 50;
        setWorkerLimit(1);
        const LeastSquaresFit one = fitLeastSquares(column, column.size(), 9);
        // Lifts the limit for the second fit and also for the tests that run afterwards, since the
        // setting outlives this function.
        setWorkerLimit(0);
        const LeastSquaresFit all = fitLeastSquares(column, column.size(), 9);
        // memcmp compares the bits themselves, so even a 0.0 against a -0.0 would count as a
        // difference.
        QVERIFY(std::memcmp(one.values.data(), all.values.data(), column.size() * sizeof(double)) == 0);
        QVERIFY(std::memcmp(one.derivatives.data(), all.derivatives.data(), column.size() * sizeof(double)) == 0);
        QCOMPARE(one.coefficients, all.coefficients);
    }

    // The coefficients in k^l are only stored, but they are what SplineC1 held.
    void rawCoefficients_data()
    {
        QTest::addColumn<TArray>("samples");
        QTest::addColumn<int>("degree");
        // Entry l is the factor of k^l, with k counted from 0: 1, 3, 5, 7, 9 is 1 + 2k, hence {1,
        // 2}. A column too short for its degree keeps the lower-degree fit, so 2, 5 gives 2 + 3k
        // and zeros for k^2 and k^3.
        QTest::addColumn<TArray>("expected");
        QTest::newRow("line") << TArray{1, 3, 5, 7, 9} << 1 << TArray{1, 2};
        QTest::newRow("squares") << TArray{0, 1, 4, 9, 16} << 2 << TArray{0, 0, 1};
        QTest::newRow("constant") << TArray{7, 7, 7, 7} << 1 << TArray{7, 0};
        QTest::newRow("short column pads with zeros") << TArray{2, 5} << 3 << TArray{2, 3, 0, 0};
        QTest::newRow("single value") << TArray{4} << 2 << TArray{4, 0, 0};
    }
    void rawCoefficients()
    {
        QFETCH(TArray, samples);
        QFETCH(int, degree);
        QFETCH(TArray, expected);
        const LeastSquaresFit fit = fitLeastSquares(samples, samples.size(), degree);
        QCOMPARE(fit.coefficients.size(), expected.size());
        for (std::size_t l = 0; l < expected.size(); ++l)
            QVERIFY2(std::fabs(fit.coefficients[l] - expected[l]) <= 1e-12,
                     qPrintable(QStringLiteral("P%1 = %2").arg(l).arg(fit.coefficients[l], 0, 'g', 17)));
    }

    void specEdgeCasesDerivatives()
    {
        const TArray squares{0, 1, 4, 9, 16};
        const LeastSquaresFit fit = fitLeastSquares(squares, squares.size(), 2);
        // The samples are k^2, so the derivative with respect to the index is 2k. Both maxima fall
        // on the last sample, 16 and 8.
        const TArray slopes{0, 2, 4, 6, 8};
        for (std::size_t k = 0; k < squares.size(); ++k) {
            QVERIFY(std::fabs(fit.values[k] - squares[k]) <= 1e-12);
            QVERIFY(std::fabs(fit.derivatives[k] - slopes[k]) <= 1e-12);
        }
        QVERIFY(std::fabs(fit.valuesMax - 16) <= 1e-12);
        QVERIFY(std::fabs(fit.derivativesMax - 8) <= 1e-12);
    }

    // NIST StRD Wampler1: y = 1 + x + x^2 + x^3 + x^4 + x^5, certified coefficients all 1.
    void wampler1()
    {
        TArray y;
        for (int x = 0; x <= 20; ++x) {
            double v = 0, p = 1;
            // p holds x^l, so the sum needs no pow call. At x = 2 it is 1 + 2 + 4 + 8 + 16 + 32 =
            // 63, and at x = 20 it is 3368421, still exact in a double. No y is below 1, so the
            // relative tolerance used later never shrinks to 0.
            for (int l = 0; l <= 5; ++l, p *= x)
                v += p;
            y.push_back(v);
        }
        const LeastSquaresFit fit = fitLeastSquares(y, y.size(), 5);
        for (std::size_t k = 0; k < y.size(); ++k)
            QVERIFY2(std::fabs(fit.values[k] - y[k]) <= 1e-9 * y[k],
                     qPrintable(QStringLiteral("x=%1: %2").arg(k).arg(fit.values[k], 0, 'g', 17)));
        for (int l = 0; l <= 5; ++l)
            QVERIFY2(std::fabs(fit.coefficients[l] - 1.0) <= 1e-8,
                     qPrintable(QStringLiteral("P%1 = %2").arg(l).arg(fit.coefficients[l], 0, 'g', 17)));
    }

    // A polynomial of the fit's own degree comes back whole on a column of a million values,
    // where the normal equations in the raw index lose three digits.
    void longColumnReproducesItsPolynomial()
    {
        const std::size_t n = 1000000;
        const long double half = (n - 1) / 2.0L;
        TArray y(n);
        std::vector<long double> slope(n);
        for (std::size_t k = 0; k < n; ++k) {
            // Chebyshev T_10 of the mapped index, by its recurrence, plus a small cubic.
            const long double t = (static_cast<long double>(k) - half) / half;
            // The pairs start as T_0 = 1, T_1 = t and their derivatives 0 and 1. Nine passes raise
            // t10 from T_1 to T_10. dnext needs the current T_j, so it must be computed before t10
            // is overwritten; the first pass gives 2t^2 - 1 and 4t.
            long double t0 = 1, t10 = t, d0 = 0, dt10 = 1;
            for (int j = 1; j < 10; ++j) {
                const long double next = 2 * t * t10 - t0;
                const long double dnext = 2 * t10 + 2 * t * dt10 - d0;
                t0 = t10;
                t10 = next;
                d0 = dt10;
                dt10 = dnext;
            }
            y[k] = static_cast<double>(50 * t10 + 3 * t * t * t - 2);
            // The derivative in t is divided by half because t advances by 1 / half per index. At
            // the last sample it is (50 * 100 + 9) / 499999.5, about 0.01.
            slope[k] = (50 * dt10 + 9 * t * t) / half;
        }
        const LeastSquaresFit fit = fitLeastSquares(y, n, 10);
        // The slope of T_10 is steepest at the ends of the interval, so the two end samples give
        // the largest magnitude.
        const long double slopeRange = std::max(std::fabs(slope.front()), std::fabs(slope.back()));
        double valueError = 0, slopeError = 0;
        for (std::size_t k = 0; k < n; ++k) {
            valueError = std::max(valueError, std::fabs(fit.values[k] - y[k]));
            slopeError = std::max(slopeError, static_cast<double>(std::fabs(fit.derivatives[k] - slope[k]) / slopeRange));
        }
        // 55 bounds the column: T_10 and t^3 stay within 1 in magnitude, so |y| is at most 50 + 3
        // + 2.
        QVERIFY2(valueError <= 1e-9 * 55, qPrintable(QString::number(valueError)));
        QVERIFY2(slopeError <= 1e-9, qPrintable(QString::number(slopeError)));
    }

    void shortColumnsStayFinite_data()
    {
        QTest::addColumn<TArray>("samples");
        QTest::addColumn<int>("degree");
        QTest::newRow("none") << TArray{} << 3;
        QTest::newRow("one") << TArray{-2.5} << 1;
        QTest::newRow("one, degree 10") << TArray{6} << 10;
        QTest::newRow("two, degree 10") << TArray{1, -1} << 10;
        // The square of 1e300 is beyond the range of a double, so a fit that squared these samples
        // unscaled would overflow to infinity.
        QTest::newRow("five, degree 10") << TArray{1e300, -1e300, 1e300, 0, 5} << 10;
    }
    void shortColumnsStayFinite()
    {
        QFETCH(TArray, samples);
        QFETCH(int, degree);
        const LeastSquaresFit fit = fitLeastSquares(samples, samples.size(), degree);
        QCOMPARE(fit.values.size(), samples.size());
        QCOMPARE(fit.derivatives.size(), samples.size());
        // The coefficient count follows the degree alone, even for an empty column.
        QCOMPARE(fit.coefficients.size(), static_cast<std::size_t>(degree) + 1);
        for (std::size_t k = 0; k < samples.size(); ++k) {
            QVERIFY(std::isfinite(fit.values[k]));
            QVERIFY(std::isfinite(fit.derivatives[k]));
        }
        QVERIFY(std::isfinite(fit.valuesMax));
        QVERIFY(std::isfinite(fit.derivativesMax));
        // A single sample is its own fit with slope 0, and its maximum keeps the sign: -2.5 stays
        // -2.5.
        if (samples.size() == 1) {
            QCOMPARE(fit.values[0], samples[0]);
            QCOMPARE(fit.derivatives[0], 0.0);
            QCOMPARE(fit.valuesMax, samples[0]);
        }
        if (samples.empty()) {
            QCOMPARE(fit.valuesMax, 0.0);
            QCOMPARE(fit.derivativesMax, 0.0);
        }
    }

    // The maximum is the value of largest magnitude with its sign. The fitted line has slope -1
    // and runs from about 0.11 down to -9.89, so an ordinary maximum would give 0.11 and an
    // absolute one 9.89; both would fail here.
    void maximaKeepTheSign()
    {
        TArray falling;
        for (int k = 0; k <= 10; ++k)
            falling.push_back(-k + 0.25 * (k % 2));
        const LeastSquaresFit fit = fitLeastSquares(falling, falling.size(), 1);
        QVERIFY(fit.valuesMax < -9);
        QVERIFY(fit.derivativesMax < -0.9);
    }

    // The fifth sample lies beyond n = 4 and must not take part. The first four lie on 1 + 2k,
    // which is 7 at k = 3; with 1000 included the line would pass through 403.4 there.
    void onlyTheFirstNSamplesCount()
    {
        const TArray samples{1, 3, 5, 7, 1000};
        const LeastSquaresFit fit = fitLeastSquares(samples, 4, 1);
        QCOMPARE(fit.values.size(), std::size_t(4));
        QVERIFY(std::fabs(fit.values[3] - 7) <= 1e-12);
    }
};

// The generated main creates no application object, so tests added here cannot rely on an event
// loop.
QTEST_APPLESS_MAIN(TestLeastSquares)
#include "tst_leastsquares.moc"
