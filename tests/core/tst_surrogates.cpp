// IAAFT surrogates and the rank test: the values kept exactly, the periodogram against a direct
// sum in this file, the test's size on a linear series and its power on two chaotic ones.
#include "core/analysis/RecurrenceAnalysis.h"
#include "core/analysis/Surrogates.h"
#include "core/base/Parallel.h"

#include "Attractors.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

using surrogate::IaaftSettings;

namespace {

std::vector<double> ar1(std::size_t n, double phi, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> normal;
    std::vector<double> x(n);
    double v = 0;
    for (int warmUp = 0; warmUp < 100; ++warmUp)
        v = phi * v + normal(random);
    for (double &value : x)
        value = v = phi * v + normal(random);
    return x;
}

// |X_k|^2 for k = 0 .. n/2 by the defining sum in long double.
std::vector<long double> periodogram(const std::vector<double> &x)
{
    const std::size_t n = x.size();
    const long double pi = std::acos(-1.0L);
    std::vector<long double> power(n / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k) {
        std::complex<long double> sum = 0;
        for (std::size_t t = 0; t < n; ++t) {
            const long double angle = -2 * pi * static_cast<long double>((k * t) % n) / n;
            sum += static_cast<long double>(x[t]) * std::complex<long double>(std::cos(angle), std::sin(angle));
        }
        power[k] = std::norm(sum);
    }
    return power;
}

double relativeError(const std::vector<double> &data, const std::vector<double> &other)
{
    const auto a = periodogram(data), b = periodogram(other);
    long double difference = 0, total = 0;
    for (std::size_t k = 1; k < a.size(); ++k) {
        difference += std::fabs(b[k] - a[k]);
        total += a[k];
    }
    return double(difference / total);
}

surrogate::TestResult timeReversalTest(const std::vector<double> &x, std::uint64_t seed)
{
    surrogate::TestSettings settings;
    settings.surrogates.seed = seed;
    return surrogate::surrogateTest(x.data(), x.size(), surrogate::TimeReversal(1), settings);
}

} // namespace

class TestSurrogates : public QObject
{
    Q_OBJECT

private slots:
    void keepsValuesAndSpectrum_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("ties");
        QTest::newRow("512") << 512 << false;
        QTest::newRow("odd 385") << 385 << false;
        QTest::newRow("512 with ties") << 512 << true;
    }
    // Each surrogate is a permutation of the data's values; its periodogram, summed directly
    // here, is off by the error it states, and that is small.
    void keepsValuesAndSpectrum()
    {
        QFETCH(int, n);
        QFETCH(bool, ties);
        std::vector<double> x = ar1(std::size_t(n), 0.7, 42);
        if (ties)
            for (double &v : x)
                v = std::round(v * 2) / 2;
        IaaftSettings settings;
        settings.count = 4;
        settings.seed = 9;
        const std::vector<surrogate::Surrogate> surrogates = surrogate::iaaft(x.data(), x.size(), settings);
        QCOMPARE(surrogates.size(), std::size_t(4));
        std::vector<double> sortedData = x;
        std::sort(sortedData.begin(), sortedData.end());
        for (const surrogate::Surrogate &s : surrogates) {
            std::vector<double> sorted = s.values;
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(sorted, sortedData);
            QVERIFY(s.values != x);
            const double error = relativeError(x, s.values);
            QVERIFY2(std::fabs(error - s.spectrumError) <= 1e-9 * error + 1e-12,
                     qPrintable(QStringLiteral("%1 against %2").arg(error).arg(s.spectrumError)));
            QVERIFY2(error < 0.15, qPrintable(QString::number(error)));
            QCOMPARE(surrogate::periodogramError(x.data(), s.values.data(), x.size()), s.spectrumError);
        }
        // A shuffle alone keeps the values but not the spectrum: the iterations did the work.
        std::vector<double> shuffled = x;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64(1));
        QVERIFY(relativeError(x, shuffled) > 3 * surrogates[0].spectrumError);
    }

    // The seed and the surrogate's index alone decide it: not the thread count, not the others.
    void repeatable()
    {
        const std::vector<double> x = ar1(1000, 0.5, 3);
        IaaftSettings settings;
        settings.count = 6;
        settings.seed = 77;
        const auto all = surrogate::iaaft(x.data(), x.size(), settings);
        setWorkerLimit(1);
        const auto one = surrogate::iaaft(x.data(), x.size(), settings);
        setWorkerLimit(0);
        settings.count = 2;
        const auto fewer = surrogate::iaaft(x.data(), x.size(), settings);
        settings.seed = 78;
        const auto other = surrogate::iaaft(x.data(), x.size(), settings);
        for (std::size_t s = 0; s < all.size(); ++s)
            QCOMPARE(one[s].values, all[s].values);
        QCOMPARE(fewer[1].values, all[1].values);
        QVERIFY(other[0].values != all[0].values);
    }

    void rankTest_data()
    {
        QTest::addColumn<QList<double>>("surrogates");
        QTest::addColumn<double>("data");
        QTest::addColumn<bool>("rejected");
        QTest::addColumn<double>("p");
        QList<double> ladder;
        for (int i = 1; i <= 39; ++i)
            ladder << i;
        QTest::newRow("above all 39") << ladder << 40.0 << true << 0.05;
        QTest::newRow("below all 39") << ladder << 0.0 << true << 0.05;
        QTest::newRow("ties the largest") << ladder << 39.0 << false << 0.1;
        QTest::newRow("in the middle") << ladder << 20.5 << false << 1.0;
        QTest::newRow("second largest") << ladder << 38.5 << false << 0.1;
    }
    // Two-sided rank test at alpha = 0.05: only a value beyond all 39 surrogates rejects.
    void rankTest()
    {
        QFETCH(QList<double>, surrogates);
        QFETCH(double, data);
        QFETCH(bool, rejected);
        QFETCH(double, p);
        surrogate::TestResult result;
        result.data = data;
        result.surrogates.assign(surrogates.begin(), surrogates.end());
        surrogate::rank(result);
        QCOMPARE(result.rejected, rejected);
        QCOMPARE(result.p, p);
    }

    // A linear Gaussian series is reversible: the time-reversal test rejects it about as often
    // as alpha says, here in 3 to 8 % of 200 seeded trials.
    void linearSeriesRejectedAtAlpha()
    {
        int rejected = 0;
        for (std::uint64_t trial = 0; trial < 200; ++trial) {
            const std::vector<double> x = ar1(512, 0.7, 1000 + trial);
            rejected += timeReversalTest(x, trial + 1).rejected;
        }
        QVERIFY2(rejected >= 6 && rejected <= 16, qPrintable(QStringLiteral("%1 of 200 rejected").arg(rejected)));
    }

    // The Henon map is far from reversible; the Lorenz flow's recurrences line up as noise with
    // its spectrum does not.
    void chaosRejected()
    {
        const TArray henonX = henon(2048);
        const surrogate::TestResult reversal = timeReversalTest(henonX, 5);
        QVERIFY(reversal.rejected);
        QCOMPARE(reversal.below + reversal.above, std::size_t(39));

        const TArray lorenzX = lorenz(2048, 0.05);
        rqa::Settings s;
        s.dimension = 3;
        s.tau = 3;
        s.theiler = 10;
        s.threshold = rqa::ThresholdKind::Rate;
        s.rate = 0.05;
        const auto det = surrogate::recurrenceStatistic(surrogate::RecurrenceStatistic::DET, lorenzX.data(),
                                                        lorenzX.size(), s);
        surrogate::TestSettings settings;
        settings.surrogates.seed = 3;
        const surrogate::TestResult result = surrogate::surrogateTest(lorenzX.data(), lorenzX.size(), *det, settings);
        QVERIFY2(result.rejected, qPrintable(QStringLiteral("DET %1, %2 surrogates below").arg(result.data).arg(result.below)));
        QCOMPARE(result.below, std::size_t(39));
    }

    // The invariants as statistics: noise with the Henon map's spectrum fills more dimensions
    // than the map's folded line, so the data's D2 lies below every surrogate's.
    void invariantStatistic()
    {
        const TArray x = henon(1500);
        const rqa::InvariantStatistic d2(rqa::InvariantStatistic::D2, x.data(), x.size(), 1, 3);
        surrogate::TestSettings settings;
        settings.surrogates.count = 19;
        settings.alpha = 0.1;
        const surrogate::TestResult result = surrogate::surrogateTest(x.data(), x.size(), d2, settings);
        QCOMPARE(result.statistic, QStringLiteral("D2"));
        QVERIFY2(result.data > 1.0 && result.data < 1.4, qPrintable(QString::number(result.data)));
        QVERIFY2(result.above == 19, qPrintable(QStringLiteral("D2 %1, surrogates %2 .. %3").arg(result.data)
            .arg(*std::min_element(result.surrogates.begin(), result.surrogates.end()))
            .arg(*std::max_element(result.surrogates.begin(), result.surrogates.end()))));
        QVERIFY(result.rejected);
    }
};

QTEST_APPLESS_MAIN(TestSurrogates)
#include "tst_surrogates.moc"
