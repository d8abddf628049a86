// Power spectra against closed forms, Parseval's theorem, a direct DFT written out here, and the
// statistics of white noise.
#include "core/analysis/Spectrum.h"
#include "core/base/Parallel.h"

#include <QTest>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace spectrum;

namespace {

constexpr double Pi = std::numbers::pi;

struct Sine
{
    double frequency; // cycles per value
    double amplitude;
    double phase;
};

std::vector<double> sines(std::size_t n, const std::vector<Sine> &parts, double offset = 0, double slope = 0)
{
    std::vector<double> x(n);
    for (std::size_t t = 0; t < n; ++t) {
        long double v = offset + slope * static_cast<double>(t);
        for (const Sine &s : parts)
            v += s.amplitude * std::sin(2 * std::acos(-1.0L) * s.frequency * t + s.phase);
        x[t] = static_cast<double>(v);
    }
    return x;
}

// |X_k|^2 of the defining sum, in long double.
long double directPower(const std::vector<long double> &x, std::size_t k)
{
    const std::size_t n = x.size();
    const long double pi = std::acos(-1.0L);
    long double re = 0, im = 0;
    for (std::size_t t = 0; t < n; ++t) {
        const long double angle = -2 * pi * static_cast<long double>((k * t) % n) / n;
        re += x[t] * std::cos(angle);
        im += x[t] * std::sin(angle);
    }
    return re * re + im * im;
}

double integral(const PowerSpectrum &s)
{
    long double sum = 0;
    for (double p : s.power)
        sum += p;
    return static_cast<double>(sum * s.binWidth());
}

double meanSquareAboutMean(const std::vector<double> &x)
{
    long double mean = 0;
    for (double v : x)
        mean += v;
    mean /= x.size();
    long double sum = 0;
    for (double v : x)
        sum += (v - mean) * (v - mean);
    return static_cast<double>(sum / x.size());
}

// The least even 2^a 3^b 5^c not below n, by trial division.
std::size_t smoothLengthBySearch(std::size_t n)
{
    for (std::size_t m = std::max<std::size_t>(n, 2);; ++m) {
        if (m % 2)
            continue;
        std::size_t r = m;
        for (std::size_t p : {2, 3, 5})
            while (r % p == 0)
                r /= p;
        if (r == 1)
            return m;
    }
}

} // namespace

class TestSpectrum : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { setWorkerLimit(0); }

    // Sines on whole bins: the periodogram's peaks are those bins exactly, each holds A^2 / 2 of
    // power, and the spectrum integrates to the series' mean square.
    void periodogramOfSinesOnBins_data()
    {
        QTest::addColumn<double>("spacing");
        QTest::addRow("per sample") << 1.0;
        QTest::addRow("time step 0.25 s") << 0.25;
    }
    void periodogramOfSinesOnBins()
    {
        QFETCH(double, spacing);
        const std::size_t n = 1000;
        const std::vector<Sine> parts{{50.0 / n, 3.0, 0.3}, {120.0 / n, 1.5, 1.1}, {333.0 / n, 0.5, 2.0}};
        const std::vector<double> x = sines(n, parts);
        SpectrumChoice choice;
        choice.method = Method::Periodogram;
        choice.detrend = Detrend::None;
        choice.spacing = spacing;
        const PowerSpectrum s = powerSpectrum(x, choice);
        QCOMPARE(s.transformLength, n);
        QCOMPARE(s.power.size(), n / 2 + 1);
        QCOMPARE(s.frequencies[50], 50.0 / (n * spacing));

        const std::vector<Peak> peaks = dominantPeaks(s, 3);
        QCOMPARE(peaks.size(), std::size_t(3));
        const std::size_t bins[] = {50, 120, 333};
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(peaks[i].bin, bins[i]);
            QCOMPARE(peaks[i].period, n * spacing / bins[i]);
            const double power = s.power[bins[i]] * s.binWidth();
            const double expected = parts[i].amplitude * parts[i].amplitude / 2;
            QVERIFY2(std::abs(power - expected) <= 1e-12 * expected, qPrintable(QString::number(power - expected)));
        }
        const double total = (9.0 + 2.25 + 0.25) / 2;
        QVERIFY(std::abs(integral(s) - total) <= 1e-12 * total);
        QVERIFY(std::abs(integral(s) - meanSquareAboutMean(x)) <= 1e-12 * total);
    }

    // Off-bin sines in a series of awkward length (zero-padded) and by Welch: every peak within
    // one bin of its frequency, and the spectrum integrates to what Parseval's theorem gives in
    // the time domain (the padded periodogram to the detrended mean square, Welch to the mean of
    // the segments' windowed squares over the window's squares).
    void peaksOfOffBinSines_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("n");
        QTest::addRow("periodogram, prime length") << int(Method::Periodogram) << 10007;
        QTest::addRow("periodogram, 5-smooth length") << int(Method::Periodogram) << 10800;
        QTest::addRow("welch") << int(Method::Welch) << 100003;
    }
    void peaksOfOffBinSines()
    {
        QFETCH(int, method);
        QFETCH(int, n);
        const std::vector<Sine> parts{{0.0123, 2.0, 0.1}, {0.0871, 1.0, 0.7}, {0.3219, 0.7, 1.9}};
        const std::vector<double> x = sines(n, parts, 5.0);
        SpectrumChoice choice;
        choice.method = Method(method);
        choice.segmentLength = 1024;
        choice.detrend = Detrend::Mean;
        const PowerSpectrum s = powerSpectrum(x, choice);
        if (choice.method == Method::Periodogram)
            QCOMPARE(s.transformLength, smoothLengthBySearch(n));

        const std::vector<Peak> peaks = dominantPeaks(s, 3);
        QCOMPARE(peaks.size(), std::size_t(3));
        for (std::size_t i = 0; i < 3; ++i)
            QVERIFY2(std::abs(peaks[i].frequency - parts[i].frequency) <= s.binWidth(),
                     qPrintable(QStringLiteral("peak %1 at %2").arg(i).arg(peaks[i].frequency)));

        double expected = 0;
        if (choice.method == Method::Periodogram) {
            expected = meanSquareAboutMean(x);
        } else {
            const std::size_t length = s.segmentLength;
            QCOMPARE(length, std::size_t(1024));
            QCOMPARE(s.segments, std::size_t((n - 1024) / 512 + 1));
            long double windowSquares = 0;
            for (std::size_t t = 0; t < length; ++t) {
                const long double w = 0.5L - 0.5L * std::cos(2 * std::acos(-1.0L) * t / length);
                windowSquares += w * w;
            }
            long double sum = 0;
            for (std::size_t seg = 0; seg < s.segments; ++seg) {
                long double mean = 0;
                for (std::size_t t = 0; t < length; ++t)
                    mean += x[seg * 512 + t];
                mean /= length;
                for (std::size_t t = 0; t < length; ++t) {
                    const long double w = 0.5L - 0.5L * std::cos(2 * std::acos(-1.0L) * t / length);
                    const long double v = w * (x[seg * 512 + t] - mean);
                    sum += v * v;
                }
            }
            expected = static_cast<double>(sum / windowSquares / s.segments);
        }
        QVERIFY2(std::abs(integral(s) - expected) <= 1e-12 * expected,
                 qPrintable(QStringLiteral("%1 against %2").arg(integral(s), 0, 'g', 17).arg(expected, 0, 'g', 17)));
    }

    // Welch on a short series worked by hand: 10 values, segments of 4 at a step of 2 give four
    // segments, the periodic Hann window of 4 is 0, 1/2, 1, 1/2 (squares summing to 3/2), and each
    // bin is the mean of the segments' |X_k|^2 of the defining sum, doubled but at 0 and Nyquist.
    void welchByHand_data()
    {
        QTest::addColumn<int>("n");
        QTest::addRow("10 values") << 10;
        QTest::addRow("11 values: the last one left out") << 11;
    }
    void welchByHand()
    {
        QFETCH(int, n);
        const std::vector<double> x{3, -1, 4, 1, -5, 9, 2, -6, 5, 3, 100};
        const std::vector<double> series(x.begin(), x.begin() + n);
        QCOMPARE(welchSegmentCount(series.size(), 4), std::size_t(4));
        const std::vector<double> window = hannWindow(4);
        const double hann[] = {0.0, 0.5, 1.0, 0.5};
        QCOMPARE(window.size(), std::size_t(4));
        for (std::size_t t = 0; t < 4; ++t)
            QVERIFY(std::abs(window[t] - hann[t]) <= 2.3e-16);

        SpectrumChoice choice;
        choice.segmentLength = 4;
        choice.detrend = Detrend::Mean;
        choice.spacing = 0.5;
        const PowerSpectrum s = powerSpectrum(series, choice);
        QCOMPARE(s.segments, std::size_t(4));
        QCOMPARE(s.frequencies, (std::vector<double>{0.0, 0.5, 1.0}));
        for (std::size_t k = 0; k < 3; ++k) {
            long double sum = 0;
            for (std::size_t seg = 0; seg < 4; ++seg) {
                const long double mean = (series[2 * seg] + series[2 * seg + 1] + series[2 * seg + 2] + series[2 * seg + 3]) / 4.0L;
                std::vector<long double> windowed(4);
                for (std::size_t t = 0; t < 4; ++t)
                    windowed[t] = window[t] * (series[2 * seg + t] - mean);
                sum += directPower(windowed, k);
            }
            const long double expected = (k == 1 ? 2 : 1) * sum / 4 * 0.5L / 1.5L;
            QVERIFY2(std::abs(s.power[k] - expected) <= 1e-14 * (1 + std::abs(expected)),
                     qPrintable(QStringLiteral("bin %1: %2 against %3").arg(k).arg(s.power[k]).arg(double(expected))));
        }
    }

    // Gaussian white noise of variance v: every bin's Welch estimate near 2 v within its spread
    // (with K segments of a Hann window at 50 % overlap the relative deviation of a bin is about
    // sqrt(1.056 / K)), and their mean closer still.
    void whiteNoiseIsFlat()
    {
        const std::size_t n = std::size_t(1) << 20;
        const double sigma = 1.7;
        std::mt19937_64 random(29);
        std::normal_distribution<double> normal(0.0, sigma);
        std::vector<double> x(n);
        for (double &v : x)
            v = normal(random);
        SpectrumChoice choice;
        choice.segmentLength = 256;
        const PowerSpectrum s = powerSpectrum(x, choice);
        QCOMPARE(s.segments, std::size_t(8191));
        const double level = 2 * sigma * sigma;
        const double spread = std::sqrt(1.056 / s.segments);
        double mean = 0;
        for (std::size_t k = 2; k + 1 < s.power.size(); ++k) {
            QVERIFY2(std::abs(s.power[k] / level - 1) < 5 * spread, qPrintable(QStringLiteral("bin %1").arg(k)));
            mean += s.power[k];
        }
        mean /= static_cast<double>(s.power.size() - 3);
        QVERIFY(std::abs(mean / level - 1) < 5 * spread / std::sqrt(60.0));
    }

    // The mean and the least-squares line over the index, against the line's normal equations
    // solved here in long double.
    void detrending_data()
    {
        QTest::addColumn<int>("how");
        QTest::addRow("none") << int(Detrend::None);
        QTest::addRow("mean") << int(Detrend::Mean);
        QTest::addRow("linear") << int(Detrend::Linear);
    }
    void detrending()
    {
        QFETCH(int, how);
        const std::size_t n = 1000;
        std::vector<double> x(n);
        for (std::size_t t = 0; t < n; ++t)
            x[t] = 7.0 + 0.003 * static_cast<double>(t) + (t % 3 ? 0.5 : -0.25);
        std::vector<double> y = x;
        detrend(y.data(), n, Detrend(how));
        long double st = 0, sy = 0, stt = 0, sty = 0;
        for (std::size_t t = 0; t < n; ++t) {
            st += t;
            sy += x[t];
            stt += static_cast<long double>(t) * t;
            sty += static_cast<long double>(t) * x[t];
        }
        const long double slope = (n * sty - st * sy) / (n * stt - st * st);
        const long double intercept = (sy - slope * st) / n;
        for (std::size_t t = 0; t < n; ++t) {
            long double expected = x[t];
            if (Detrend(how) == Detrend::Mean)
                expected -= sy / n;
            else if (Detrend(how) == Detrend::Linear)
                expected -= intercept + slope * t;
            QVERIFY2(std::abs(y[t] - expected) <= 1e-12, qPrintable(QStringLiteral("value %1").arg(t)));
        }
    }

    void periodogramLengths_data()
    {
        QTest::addColumn<int>("n");
        for (int n : {2, 3, 7, 97, 1000, 1001, 4097, 65537, 1000003})
            QTest::addRow("%d", n) << n;
    }
    void periodogramLengths()
    {
        QFETCH(int, n);
        QCOMPARE(periodogramLength(n), smoothLengthBySearch(n));
    }

    // Segments of a power of two; a series shorter than the segment uses the largest power of
    // two it holds, as one segment.
    void segmentLengthFitsTheSeries()
    {
        std::vector<double> x = sines(300, {{0.1, 1.0, 0.0}});
        SpectrumChoice choice;
        choice.segmentLength = 4096;
        const PowerSpectrum s = powerSpectrum(x, choice);
        QCOMPARE(s.segmentLength, std::size_t(256));
        QCOMPARE(s.segments, std::size_t(1));
        QCOMPARE(powerSpectrum(std::vector<double>{1.0}, choice).empty(), true);
    }

    // The spectrogram's columns: segments at a step of half a segment, averaged into at most the
    // columns asked for; each column is Welch's spectrum of the rows it covers.
    void spectrogramColumns()
    {
        const std::size_t n = 100;
        std::vector<double> x = sines(n, {{0.05, 1.0, 0.0}, {0.25, 0.5, 0.3}}, 1.0, 0.01);
        const Spectrogram g = spectrogram(x, 8, Detrend::Linear, 2.0, 5);
        // (100 - 8) / 4 + 1 = 24 segments, 5 per column: 5 columns, the last of 4.
        QCOMPARE(g.columns, std::size_t(5));
        QCOMPARE(g.bins, std::size_t(5));
        QCOMPARE(g.segmentsPerColumn, std::size_t(5));
        QCOMPARE(g.firstRow, (std::vector<std::size_t>{0, 20, 40, 60, 80}));
        QCOMPARE(g.endRow, (std::vector<std::size_t>{24, 44, 64, 84, 100}));
        for (std::size_t c = 0; c < g.columns; ++c) {
            const std::vector<double> stretch(x.begin() + g.firstRow[c], x.begin() + g.endRow[c]);
            SpectrumChoice choice;
            choice.segmentLength = 8;
            choice.detrend = Detrend::Linear;
            choice.spacing = 2.0;
            const PowerSpectrum s = powerSpectrum(stretch, choice);
            for (std::size_t k = 0; k < g.bins; ++k)
                QVERIFY(std::abs(g.at(c, k) - s.power[k]) <= 1e-14 * (1 + s.power[k]));
        }
    }

    // The same numbers to the last bit on one thread and on all.
    void sameOnAnyThreadCount()
    {
        std::mt19937_64 random(7);
        std::normal_distribution<double> normal;
        std::vector<double> x(300000);
        for (double &v : x)
            v = normal(random);
        SpectrumChoice choice;
        choice.segmentLength = 512;
        // A periodogram this long is transformed in rows and columns.
        SpectrumChoice whole;
        whole.method = Method::Periodogram;
        whole.detrend = Detrend::Linear;
        setWorkerLimit(1);
        const PowerSpectrum one = powerSpectrum(x, choice);
        const PowerSpectrum wholeOne = powerSpectrum(x, whole);
        const Spectrogram gridOne = spectrogram(x, 256, Detrend::Mean, 1.0, 100);
        setWorkerLimit(0);
        const PowerSpectrum all = powerSpectrum(x, choice);
        const PowerSpectrum wholeAll = powerSpectrum(x, whole);
        const Spectrogram gridAll = spectrogram(x, 256, Detrend::Mean, 1.0, 100);
        QCOMPARE(one.power, all.power);
        QCOMPARE(wholeOne.power, wholeAll.power);
        QCOMPARE(gridOne.power, gridAll.power);
    }

    void cancelledThrows()
    {
        std::vector<double> x(1 << 18, 1.0);
        std::atomic<bool> cancel{true};
        LoadControl control;
        control.cancel = &cancel;
        QVERIFY_THROWS_EXCEPTION(LoadCancelled, powerSpectrum(x, SpectrumChoice{}, control));
        QVERIFY_THROWS_EXCEPTION(LoadCancelled, spectrogram(x, 256, Detrend::Mean, 1.0, 100, control));
    }
};

QTEST_APPLESS_MAIN(TestSpectrum)
#include "tst_spectrum.moc"
