// The real transform against the defining sum, evaluated in long double.
#include "core/analysis/RealFft.h"

#include <QTest>

#include <cmath>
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
