// The real transform against the defining sum, evaluated in long double.
#include "core/analysis/RealFft.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <complex>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

std::vector<std::complex<long double>> definingSum(const std::vector<double> &x)
{
    const std::size_t n = x.size();
    const long double pi = std::acos(-1.0L);
    std::vector<std::complex<long double>> bins(n / 2 + 1);
    for (std::size_t k = 0; k < bins.size(); ++k) {
        std::complex<long double> sum = 0;
        for (std::size_t t = 0; t < n; ++t) {
            const long double angle = -2 * pi * static_cast<long double>((k * t) % n) / n;
            sum += static_cast<long double>(x[t]) * std::complex<long double>(std::cos(angle), std::sin(angle));
        }
        bins[k] = sum;
    }
    return bins;
}

} // namespace

class TestRealFft : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheDefiningSum_data()
    {
        QTest::addColumn<int>("n");
        for (int n : {1, 2, 3, 7, 8, 12, 97, 360, 1024, 1000})
            QTest::addRow("n=%d", n) << n;
    }
    // Forward bins as the sum defines them, and the inverse gives n times the values back.
    void matchesTheDefiningSum()
    {
        QFETCH(int, n);
        std::mt19937_64 random(n);
        std::normal_distribution<double> normal;
        std::vector<double> x(n);
        for (double &v : x)
            v = normal(random);

        RealFft fft(n);
        QCOMPARE(fft.binCount(), std::size_t(n / 2 + 1));
        std::vector<std::complex<double>> bins(fft.binCount());
        fft.forward(x.data(), bins.data());
        const auto expected = definingSum(x);
        double scale = 0;
        for (double v : x)
            scale += std::abs(v);
        for (std::size_t k = 0; k < bins.size(); ++k) {
            QVERIFY2(std::abs(std::complex<long double>(bins[k]) - expected[k]) <= 1e-13L * scale,
                     qPrintable(QStringLiteral("bin %1").arg(k)));
        }

        std::vector<double> back(n);
        fft.inverse(bins.data(), back.data());
        for (int t = 0; t < n; ++t)
            QVERIFY2(std::abs(back[t] / n - x[t]) <= 1e-13 * scale, qPrintable(QStringLiteral("value %1").arg(t)));
    }

    // Split into rows and columns (the four-step method), the bins are still the defining sum's:
    // half lengths with rows and columns that are not whole blocks of work, odd ones, and one
    // of two rows.
    void splitMatchesTheDefiningSum_data()
    {
        QTest::addColumn<int>("n");
        for (int n : {12, 90, 450, 800, 2160})
            QTest::addRow("n=%d", n) << n;
    }
    void splitMatchesTheDefiningSum()
    {
        QFETCH(int, n);
        std::mt19937_64 random(n);
        std::normal_distribution<double> normal;
        std::vector<double> x(n);
        for (double &v : x)
            v = normal(random);
        const RealFft fft(n, 3, RealFft::Layout::RowsAndColumns);
        QVERIFY(fft.split());
        std::vector<std::complex<double>> bins(fft.binCount());
        fft.forward(x.data(), bins.data());
        const auto expected = definingSum(x);
        double scale = 0;
        for (double v : x)
            scale += std::abs(v);
        for (std::size_t k = 0; k < bins.size(); ++k)
            QVERIFY2(std::abs(std::complex<long double>(bins[k]) - expected[k]) <= 1e-13L * scale,
                     qPrintable(QStringLiteral("bin %1").arg(k)));
    }

    // A long transform is split by itself; it agrees with one plan of the whole length to
    // rounding, and its bins are the same to the last bit on one thread and on several. A
    // length with a factor above 5 in its half stays whole.
    void longTransformSplits()
    {
        const std::size_t n = 1200000; // half: 2^6 3 5^5
        std::mt19937_64 random(11);
        std::normal_distribution<double> normal;
        std::vector<double> x(n);
        for (std::size_t t = 0; t < n; ++t)
            x[t] = std::sin(0.001 * static_cast<double>(t)) + normal(random);
        const RealFft one(n, 1), several(n, 6), whole(n, 1, RealFft::Layout::OnePlan);
        QVERIFY(one.split());
        QVERIFY(!whole.split());
        QVERIFY(!RealFft(2 * 7 * 65536, 4).split());
        std::vector<std::complex<double>> a(one.binCount()), b(a.size()), c(a.size());
        one.forward(x.data(), a.data());
        several.forward(x.data(), b.data());
        whole.forward(x.data(), c.data());
        QVERIFY(std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
        double largest = 0, apart = 0;
        for (std::size_t k = 0; k < a.size(); ++k) {
            largest = std::max(largest, std::abs(c[k]));
            apart = std::max(apart, std::abs(a[k] - c[k]));
        }
        QVERIFY2(apart <= 1e-12 * largest, qPrintable(QString::number(apart / largest)));
    }

    // One object serves several threads at once, also for lengths whose factors kissfft handles
    // with scratch space of its own (7 and 11 here).
    void oneObjectOnSeveralThreads_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("2*7*11") << 154;
        QTest::newRow("7*11") << 77;
        QTest::newRow("1024") << 1024;
    }
    void oneObjectOnSeveralThreads()
    {
        QFETCH(int, n);
        RealFft fft(n);
        constexpr int kThreads = 8;
        std::vector<std::vector<double>> inputs(kThreads, std::vector<double>(n));
        std::vector<std::vector<std::complex<double>>> expected(kThreads), got(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            for (int i = 0; i < n; ++i)
                inputs[t][i] = std::sin(0.37 * i * (t + 1)) + t;
            expected[t].resize(fft.binCount());
            fft.forward(inputs[t].data(), expected[t].data());
        }
        std::vector<std::thread> threads;
        std::atomic<bool> same{true};
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                std::vector<std::complex<double>> bins(fft.binCount());
                std::vector<double> back(n);
                for (int round = 0; round < 200; ++round) {
                    fft.forward(inputs[t].data(), bins.data());
                    fft.inverse(bins.data(), back.data());
                    if (bins != expected[t])
                        same = false;
                }
            });
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY(same);
    }
};

QTEST_APPLESS_MAIN(TestRealFft)
#include "tst_realfft.moc"
