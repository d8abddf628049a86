// The real transform against the defining sum, evaluated in long double.
#include "core/analysis/RealFft.h"

#include <QTest>

#include <cmath>
#include <complex>
#include <random>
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
};

QTEST_APPLESS_MAIN(TestRealFft)
#include "tst_realfft.moc"
