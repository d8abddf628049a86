// The largest Lyapunov exponent and the correlation dimension against systems whose values are
// published or known in closed form. The series are generated here.
#include "core/analysis/CorrelationSums.h"
#include "core/analysis/DelayEstimates.h"
#include "core/analysis/Invariants.h"
#include "core/analysis/Lyapunov.h"
#include "core/analysis/ScalingFit.h"
#include "core/base/Parallel.h"

#include <QtTest>
#include <cmath>
#include <numbers>
#include <random>

using namespace delay;

namespace {

// x of the Henon map (a, b) = (1.4, 0.3), after `transient` steps from (0.1, 0.1).
std::vector<double> henonSeries(std::size_t n, std::size_t transient = 1000)
{
    std::vector<double> x(n);
    double a = 0.1, b = 0.1;
    for (std::size_t t = 0; t < transient + n; ++t) {
        if (t >= transient)
            x[t - transient] = a;
        const double next = 1 - 1.4 * a * a + b;
        b = 0.3 * a;
        a = next;
    }
    return x;
}

// x of the Lorenz system (10, 28, 8/3) by classical fourth-order Runge-Kutta at step h, every step.
std::vector<double> lorenzSeries(std::size_t n, std::size_t transient, double h = 0.01)
{
    double s[3] = {1, 1, 20};
    auto f = [](const double *v, double *dv) {
        dv[0] = 10 * (v[1] - v[0]);
        dv[1] = v[0] * (28 - v[2]) - v[1];
        dv[2] = v[0] * v[1] - 8.0 / 3 * v[2];
    };
    std::vector<double> x(n);
    for (std::size_t t = 0; t < transient + n; ++t) {
        if (t >= transient)
            x[t - transient] = s[0];
        double k1[3], k2[3], k3[3], k4[3], v[3];
        f(s, k1);
        for (int i = 0; i < 3; ++i)
            v[i] = s[i] + h / 2 * k1[i];
        f(v, k2);
        for (int i = 0; i < 3; ++i)
            v[i] = s[i] + h / 2 * k2[i];
        f(v, k3);
        for (int i = 0; i < 3; ++i)
            v[i] = s[i] + h * k3[i];
        f(v, k4);
        for (int i = 0; i < 3; ++i)
            s[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    }
    return x;
}

std::vector<double> logisticSeries(double r, std::size_t n, std::size_t transient, double x0 = 0.3)
{
    std::vector<double> x(n);
    double v = x0;
    for (std::size_t t = 0; t < transient + n; ++t) {
        if (t >= transient)
            x[t - transient] = v;
        v = r * v * (1 - v);
    }
    return x;
}

// The exponent of the logistic map from its derivative: the mean of ln |r - 2 r x| on an orbit.
double logisticExponent(double r)
{
    double v = 0.3;
    for (int t = 0; t < 10000; ++t)
        v = r * v * (1 - v);
    long double sum = 0;
    const int steps = 1000000;
    for (int t = 0; t < steps; ++t) {
        sum += std::log(std::fabs(r - 2 * r * v));
        v = r * v * (1 - v);
    }
    return static_cast<double>(sum / steps);
}

struct Lyapunov
{
    DivergenceCurve curve;
    LyapunovEstimate estimate;
};

Lyapunov lyapunovOf(const std::vector<double> &x, DivergenceSettings settings, double dt = 1)
{
    Lyapunov result;
    result.curve = divergenceCurve(x.data(), x.size(), settings);
    result.estimate = estimateLyapunov(result.curve, suggestDivergenceRange(result.curve), dt);
    return result;
}

DimensionEstimate dimensionOf(const std::vector<double> &x, const CorrelationSettings &settings)
{
    const CorrelationSums sums = correlationSums(x.data(), x.size(), settings);
    return estimateDimension(sums, suggestCorrelationRange(sums));
}

} // namespace

// The Lorenz series of the reference values, made once: 50,000 samples after 5,000.
const std::vector<double> &lorenzReference()
{
    static const std::vector<double> x = lorenzSeries(50000, 5000);
    return x;
}

class TestInvariants : public QObject
{
    Q_OBJECT
private slots:
    // Five samples worked by hand: in dimension 1 the distances of 0, 1, 3, 7 are 1, 2, 3, 4, 6
    // and 7; the vectors (0, 1), (1, 3), (3, 7), (7, 12.5) lie 2, 6, 11.5, 4, 9.5 and 5.5
    // apart in the maximum norm, sqrt 5, sqrt 45, sqrt 181.25, sqrt 20, sqrt 126.25 and
    // sqrt 46.25 in the Euclidean one. Radii 2.5, 5 and 10.
    void pairCountsByHand_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("euclidean");
        QTest::addColumn<QList<int>>("dimension1");
        QTest::addColumn<QList<int>>("dimension2");
        QTest::addColumn<int>("allPairs");
        QTest::newRow("maximum norm") << 0 << false << QList<int>{2, 4, 6} << QList<int>{1, 2, 5} << 6;
        QTest::newRow("Euclidean") << 0 << true << QList<int>{2, 4, 6} << QList<int>{1, 2, 4} << 6;
        // Only (0, 2), (0, 3) and (1, 3) lie beyond the window: 3, 7, 6 and 6, 11.5, 9.5.
        QTest::newRow("Theiler window 1") << 1 << false << QList<int>{0, 1, 3} << QList<int>{0, 0, 2} << 3;
    }
    void pairCountsByHand()
    {
        QFETCH(int, window);
        QFETCH(bool, euclidean);
        QFETCH(QList<int>, dimension1);
        QFETCH(QList<int>, dimension2);
        QFETCH(int, allPairs);
        const std::vector<double> x{0, 1, 3, 7, 12.5};
        CorrelationSettings settings;
        settings.largestDimension = 2;
        settings.window = static_cast<std::size_t>(window);
        settings.radiusCount = 3;
        settings.smallestRadius = 2.5;
        settings.largestRadius = 10;
        settings.norm = euclidean ? Norm::Euclidean : Norm::Maximum;
        const CorrelationSums sums = correlationSums(x.data(), x.size(), settings);
        QCOMPARE(sums.vectors, std::size_t(4));
        QCOMPARE(sums.allPairs, std::uint64_t(allPairs));
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(sums.pairs[0][k], std::uint64_t(dimension1[k]));
            QCOMPARE(sums.pairs[1][k], std::uint64_t(dimension2[k]));
            QCOMPARE(sums.C[1][k], double(dimension2[k]) / allPairs);
        }
        QVERIFY(std::fabs(sums.radii[1] - 5) < 1e-14);
    }

    // A pair exactly one radius apart is not closer than it.
    void distanceEqualToRadiusIsNotBelowIt()
    {
        const std::vector<double> x{0, 1, 3, 7, 12.5};
        CorrelationSettings settings;
        settings.largestDimension = 2;
        settings.radiusCount = 2;
        settings.smallestRadius = 2; // the distance of (0, 1) and (1, 3)
        settings.largestRadius = 4;  // of (1, 3) and (3, 7)
        const CorrelationSums sums = correlationSums(x.data(), x.size(), settings);
        QCOMPARE(sums.radii, (std::vector<double>{2, 4}));
        QCOMPARE(sums.pairs[1], (std::vector<std::uint64_t>{0, 1}));
        QCOMPARE(sums.pairs[0], (std::vector<std::uint64_t>{1, 3}));
    }

    // Every pair counted against a direct count of all pairs, on a series with repeated values.
    void pairCountsMatchAllPairs()
    {
        std::vector<double> x(900);
        unsigned state = 11u;
        for (double &v : x) {
            state = state * 1664525u + 1013904223u;
            v = static_cast<double>((state >> 20) % 64) / 8.0;
        }
        CorrelationSettings settings;
        settings.tau = 3;
        settings.largestDimension = 4;
        settings.window = 5;
        settings.radiusCount = 32;
        const CorrelationSums sums = correlationSums(x.data(), x.size(), settings);
        const std::size_t count = x.size() - 9;
        for (std::size_t m = 1; m <= 4; ++m)
            for (std::size_t k = 0; k < sums.radii.size(); ++k) {
                std::uint64_t below = 0;
                for (std::size_t i = 0; i < count; ++i)
                    for (std::size_t j = i + 6; j < count; ++j) {
                        double d = 0;
                        for (std::size_t c = 0; c < m; ++c)
                            d = std::max(d, std::fabs(x[i + 3 * c] - x[j + 3 * c]));
                        below += d < sums.radii[k] ? 1 : 0;
                    }
                if (below != sums.pairs[m - 1][k])
                    QFAIL(qPrintable(QStringLiteral("m = %1, radius %2: %3 pairs instead of %4")
                                         .arg(m).arg(sums.radii[k]).arg(sums.pairs[m - 1][k]).arg(below)));
            }
    }

    // The least-squares line through (0, 1), (1, 3), (2, 4), (3, 8): slope 11 / 5, intercept
    // 0.7, residuals 0.3, 0.1, -1.1, 0.7, so the slope's error is sqrt(1.8 / 2 / 5).
    void lineFitByHand()
    {
        const std::vector<double> x{-5, 0, 1, 2, 3, 9};
        const std::vector<double> y{100, 1, 3, 4, 8, std::numeric_limits<double>::quiet_NaN()};
        const LineFit fit = fitLine(x, y, {1, 5});
        QCOMPARE(fit.points, std::size_t(4));
        QVERIFY(std::fabs(fit.slope - 2.2) < 1e-15);
        QVERIFY(std::fabs(fit.intercept - 0.7) < 1e-15);
        QVERIFY(std::fabs(fit.slopeError - std::sqrt(0.18)) < 1e-15);
        QVERIFY(std::isnan(fitLine(x, y, {1, 2}).slopeError)); // two points: no error
    }

    void straightestRange_data()
    {
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // A fast start, slope 1 over points 2 .. 12 (with 4 % wobbles), then level.
        QTest::newRow("rise between") << QList<double>{0, 4, 6, 7.04, 8, 8.96, 10, 11, 12.04, 13, 14, 15, 16, 16.1, 16.1, 16.1}
                                      << 2 << 12;
        QTest::newRow("falling") << QList<double>{0, -3, -4, -5, -6, -7, -8, -8.2} << 1 << 6;
        QTest::newRow("level: none") << QList<double>{1, 1, 1, 1, 1, 1, 1, 1} << 0 << 0;
        QTest::newRow("too short") << QList<double>{0, 1, 2, 3, 3, 3, 3} << 0 << 0;
    }
    void straightestRange()
    {
        QFETCH(QList<double>, y);
        QFETCH(int, first);
        QFETCH(int, last);
        std::vector<double> k(static_cast<std::size_t>(y.size()));
        std::iota(k.begin(), k.end(), 0.0);
        const FitRange range = delay::straightestRange(k, std::vector<double>(y.begin(), y.end()), 1);
        QCOMPARE(range, (FitRange{std::size_t(first), std::size_t(last)}));
    }

    // Henon (1.4, 0.3), 15,000 points, m = 2: D2 = 1.21 (Grassberger and Procaccia 1983) and
    // lambda = 0.42 per iteration (both methods).
    void henonInvariants_data()
    {
        QTest::addColumn<int>("method");
        QTest::newRow("Rosenstein") << int(DivergenceMethod::Rosenstein);
        QTest::newRow("Kantz") << int(DivergenceMethod::Kantz);
    }
    void henonInvariants()
    {
        QFETCH(int, method);
        const std::vector<double> x = henonSeries(15000);
        InvariantSettings settings = defaultInvariantSettings(x.data(), x.size(), 1, 2);
        settings.divergence.method = DivergenceMethod(method);
        const Lyapunov lyapunov = lyapunovOf(x, settings.divergence);
        QCOMPARE(lyapunov.estimate.verdict, LyapunovEstimate::Verdict::Estimate);
        QVERIFY2(std::fabs(lyapunov.estimate.perSample - 0.42) <= 0.03, qPrintable(QString::number(lyapunov.estimate.perSample)));
        if (method != int(DivergenceMethod::Rosenstein))
            return;
        settings.correlation.largestDimension = 2;
        const DimensionEstimate dimension = dimensionOf(x, settings.correlation);
        QCOMPARE(dimension.verdict, DimensionEstimate::Verdict::Estimate);
        QVERIFY2(std::fabs(dimension.D2 - 1.21) <= 0.03, qPrintable(QString::number(dimension.D2)));
    }

    // Lorenz (10, 28, 8/3): lambda = 0.906 per time unit, at h = 0.01, for m = 3 .. 5 at the
    // delay the delay portrait chooses.
    void lorenzExponent_data()
    {
        QTest::addColumn<int>("m");
        QTest::newRow("m = 3") << 3;
        QTest::newRow("m = 4") << 4;
        QTest::newRow("m = 5") << 5;
    }
    void lorenzExponent()
    {
        QFETCH(int, m);
        const std::vector<double> &x = lorenzReference();
        const std::size_t tau = estimateDelay(x, x.size(), 0).choice.tau;
        const InvariantSettings settings = defaultInvariantSettings(x.data(), x.size(), tau, std::size_t(m));
        const Lyapunov lyapunov = lyapunovOf(x, settings.divergence, 0.01);
        QCOMPARE(lyapunov.estimate.verdict, LyapunovEstimate::Verdict::Estimate);
        QVERIFY2(std::fabs(lyapunov.estimate.perTime - 0.906) <= 0.08, qPrintable(QString::number(lyapunov.estimate.perTime)));
        QVERIFY(std::fabs(lyapunov.estimate.perSample - 0.01 * lyapunov.estimate.perTime) < 1e-15);
    }

    // Lorenz: D2 = 2.05 over m = 1 .. 10, the plateau reached well before m = 10.
    void lorenzDimension()
    {
        const std::vector<double> &x = lorenzReference();
        const std::size_t tau = estimateDelay(x, x.size(), 0).choice.tau;
        const InvariantSettings settings = defaultInvariantSettings(x.data(), x.size(), tau, 3);
        const DimensionEstimate dimension = dimensionOf(x, settings.correlation);
        QCOMPARE(dimension.verdict, DimensionEstimate::Verdict::Estimate);
        QVERIFY2(std::fabs(dimension.D2 - 2.05) <= 0.08, qPrintable(QString::number(dimension.D2)));
        QVERIFY(dimension.plateauFrom >= 3 && dimension.plateauFrom <= 7);
        QVERIFY(dimension.spread < 0.1);
    }

    // The logistic map: lambda = ln 2 at r = 4; across 3.5 .. 4 the estimate takes the sign of
    // the mean of ln |r - 2 r x|: positive in the chaotic bands, and in the periodic windows
    // negative or no linear region at all, never a positive exponent.
    void logisticExponent()
    {
        DivergenceSettings settings;
        settings.dimension = 1;
        settings.steps = 20;
        const Lyapunov atFour = lyapunovOf(logisticSeries(4, 4000, 100), settings);
        QVERIFY2(std::fabs(atFour.estimate.perSample - std::numbers::ln2) <= 0.02, qPrintable(QString::number(atFour.estimate.perSample)));
        int negative = 0;
        for (int q = 0; q < 20; ++q) {
            const double r = 3.5 + 0.5 * q / 19.0;
            const double exact = ::logisticExponent(r);
            const Lyapunov found = lyapunovOf(logisticSeries(r, 4000, 0), settings);
            const QString where = QStringLiteral("r = %1: %2 against %3").arg(r).arg(found.estimate.perSample).arg(exact);
            if (exact > 0) {
                QVERIFY2(found.estimate.verdict == LyapunovEstimate::Verdict::Estimate, qPrintable(where));
                QVERIFY2(found.estimate.perSample > 0 && std::fabs(found.estimate.perSample - exact) < 0.1 * exact + 0.01, qPrintable(where));
            } else {
                QVERIFY2(found.estimate.verdict == LyapunovEstimate::Verdict::NoLinearRegion || found.estimate.perSample < 0,
                         qPrintable(where));
                negative += found.estimate.perSample < 0 ? 1 : 0;
            }
        }
        QVERIFY(negative >= 3);
    }

    // White noise: the slopes grow with m, and S(k) jumps at once to its level.
    void whiteNoiseHasNeither()
    {
        std::mt19937 random(3);
        std::normal_distribution<double> gauss;
        std::vector<double> x(20000);
        for (double &v : x)
            v = gauss(random);
        const InvariantSettings settings = defaultInvariantSettings(x.data(), x.size(), 1, 3);
        const DimensionEstimate dimension = dimensionOf(x, settings.correlation);
        QCOMPARE(dimension.verdict, DimensionEstimate::Verdict::NoScalingRegion);
        const Lyapunov lyapunov = lyapunovOf(x, settings.divergence);
        QVERIFY(lyapunov.estimate.verdict != LyapunovEstimate::Verdict::Estimate);
    }

    // Points on a circle, x(t) = cos t against its delay of a quarter turn: D2 = 1.
    void circleHasDimensionOne()
    {
        const double step = 2 * std::numbers::pi / (40 * std::numbers::phi);
        std::vector<double> x(6000);
        for (std::size_t t = 0; t < x.size(); ++t)
            x[t] = std::cos(step * static_cast<double>(t));
        CorrelationSettings settings;
        settings.tau = 16; // a quarter of the 64.7-sample turn
        settings.largestDimension = 4;
        settings.window = 70;
        const DimensionEstimate dimension = dimensionOf(x, settings);
        QCOMPARE(dimension.verdict, DimensionEstimate::Verdict::Estimate);
        QVERIFY2(std::fabs(dimension.D2 - 1) < 0.02, qPrintable(QString::number(dimension.D2)));
        // The projection onto one axis is denser at its ends: m = 1 may stand apart.
        QVERIFY(dimension.plateauFrom <= 2);
    }

    // Chunks are fixed and summed in order: one thread and all give the same bits.
    void sameOnAnyThreadCount()
    {
        const std::vector<double> x = henonSeries(4000);
        InvariantSettings settings = defaultInvariantSettings(x.data(), x.size(), 1, 2);
        settings.correlation.largestDimension = 4;
        auto run = [&](unsigned threads) {
            setWorkerLimit(threads);
            std::vector<double> all = divergenceCurve(x.data(), x.size(), settings.divergence).S;
            settings.divergence.method = DivergenceMethod::Kantz;
            const std::vector<double> kantz = divergenceCurve(x.data(), x.size(), settings.divergence).S;
            settings.divergence.method = DivergenceMethod::Rosenstein;
            all.insert(all.end(), kantz.begin(), kantz.end());
            for (const std::vector<double> &C : correlationSums(x.data(), x.size(), settings.correlation).C)
                all.insert(all.end(), C.begin(), C.end());
            setWorkerLimit(0);
            return all;
        };
        const std::vector<double> one = run(1);
        QVERIFY(one == run(3));
        QVERIFY(one == run(0));
    }

    // Cancelling stops the work with LoadCancelled; progress reaches its total.
    void cancelAndProgress()
    {
        const std::vector<double> x = henonSeries(20000);
        const InvariantSettings settings = defaultInvariantSettings(x.data(), x.size(), 1, 2);
        std::atomic<bool> cancel{true};
        LoadControl control;
        control.cancel = &cancel;
        QVERIFY_THROWS_EXCEPTION(LoadCancelled, divergenceCurve(x.data(), x.size(), settings.divergence, control));
        QVERIFY_THROWS_EXCEPTION(LoadCancelled, correlationSums(x.data(), x.size(), settings.correlation, control));
        cancel = false;
        std::int64_t lastDone = -1, lastTotal = 0;
        control.progress = [&](std::int64_t done, std::int64_t total) {
            QVERIFY(done >= lastDone);
            lastDone = done;
            lastTotal = total;
        };
        correlationSums(x.data(), x.size(), settings.correlation, control);
        QVERIFY(lastTotal > 0);
        QCOMPARE(lastDone, lastTotal);
    }

    // Too few samples give undefined curves and no estimate, never a failure.
    void tooShortSeries()
    {
        const std::vector<double> x{1, 2, 3};
        DivergenceSettings divergence;
        divergence.dimension = 2;
        divergence.steps = 5;
        const DivergenceCurve curve = divergenceCurve(x.data(), x.size(), divergence);
        QCOMPARE(curve.vectors, std::size_t(0));
        QVERIFY(std::isnan(curve.S[0]));
        QCOMPARE(estimateLyapunov(curve, suggestDivergenceRange(curve), 1).verdict, LyapunovEstimate::Verdict::NoLinearRegion);
        CorrelationSettings correlation;
        const CorrelationSums sums = correlationSums(x.data(), x.size(), correlation);
        QCOMPARE(sums.allPairs, std::uint64_t(0));
        QCOMPARE(estimateDimension(sums, suggestCorrelationRange(sums)).verdict, DimensionEstimate::Verdict::NoScalingRegion);
    }
};

QTEST_APPLESS_MAIN(TestInvariants)
#include "tst_invariants.moc"
