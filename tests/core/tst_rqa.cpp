// Recurrence quantification against a plot worked by hand, against a plain count over the whole
// matrix in this file, and against closed forms for a sine and for white noise.
#include "core/analysis/Rqa.h"
#include "core/base/Parallel.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using rqa::Measures;
using rqa::Settings;

namespace {

using Histogram = std::vector<std::uint64_t>;

// The whole plot, held as a matrix, and its lines counted by walking it: the independent count.
struct MatrixCount
{
    std::uint64_t recurrences = 0, pairs = 0;
    Histogram diagonal, vertical;
};

MatrixCount countMatrix(const std::vector<double> &x, const Settings &s, double epsilon)
{
    const std::size_t N = rqa::pointCount(x.size(), s);
    const std::size_t w = s.window();
    std::vector<std::vector<bool>> R(N, std::vector<bool>(N, false));
    MatrixCount count;
    count.diagonal.assign(N + 1, 0);
    count.vertical.assign(N + 1, 0);
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) {
            const std::size_t gap = i > j ? i - j : j - i;
            if (gap < w)
                continue;
            ++count.pairs;
            double d = 0.0;
            for (std::size_t c = 0; c < s.dimension; ++c) {
                const double diff = x[i + c * s.tau] - x[j + c * s.tau];
                d = s.norm == rqa::Norm::Maximum ? std::max(d, std::fabs(diff)) : d + diff * diff;
            }
            if (s.norm == rqa::Norm::Euclidean)
                d = std::sqrt(d);
            R[i][j] = d <= epsilon;
            count.recurrences += R[i][j];
        }
    const auto line = [&](Histogram &into, std::size_t length, bool border) {
        if (length > 0 && (s.borderLines || !border))
            ++into[length];
    };
    // Diagonals i - j = k, both triangles; a line touching row or column 0 or N-1 is cut.
    for (std::size_t k = 1; k < N; ++k)
        for (int side = 0; side < 2; ++side) {
            std::size_t run = 0;
            bool startsAtEdge = false;
            for (std::size_t t = 0; t + k < N; ++t) {
                const bool r = side == 0 ? R[t][t + k] : R[t + k][t];
                if (r) {
                    if (run == 0)
                        startsAtEdge = t == 0;
                    ++run;
                } else {
                    line(count.diagonal, run, startsAtEdge);
                    run = 0;
                }
            }
            line(count.diagonal, run, true);
        }
    // Columns j, down i; the edges are rows 0 and N-1.
    for (std::size_t j = 0; j < N; ++j) {
        std::size_t run = 0;
        bool startsAtEdge = false;
        for (std::size_t i = 0; i < N; ++i) {
            if (R[i][j]) {
                if (run == 0)
                    startsAtEdge = i == 0;
                ++run;
            } else {
                line(count.vertical, run, startsAtEdge);
                run = 0;
            }
        }
        line(count.vertical, run, true);
    }
    return count;
}

Histogram trimmed(Histogram h)
{
    while (h.size() > 1 && h.back() == 0)
        h.pop_back();
    return h;
}

// x = 0 0 0 1 2 0 0 1 2 3 at epsilon 0, m = 1: cells recur where the values are equal.
const std::vector<double> handWorked{0, 0, 0, 1, 2, 0, 0, 1, 2, 3};

Settings oneDimension(std::size_t theiler, std::size_t lmin, std::size_t vmin, bool border)
{
    Settings s;
    s.dimension = 1;
    s.tau = 1;
    s.epsilon = 0.0;
    s.theiler = theiler;
    s.lmin = lmin;
    s.vmin = vmin;
    s.borderLines = border;
    return s;
}

std::vector<double> uniformNoise(std::size_t n, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> x(n);
    for (double &v : x)
        v = uniform(random);
    return x;
}

void compareMeasures(const Measures &a, const Measures &b)
{
    QCOMPARE(a.recurrences, b.recurrences);
    QCOMPARE(a.diagonal, b.diagonal);
    QCOMPARE(a.vertical, b.vertical);
    QCOMPARE(a.epsilon, b.epsilon);
}

} // namespace

Q_DECLARE_METATYPE(rqa::Settings)
Q_DECLARE_METATYPE(Histogram)

class TestRqa : public QObject
{
    Q_OBJECT

private slots:
    void handWorkedPlot_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<Histogram>("diagonal");
        QTest::addColumn<Histogram>("vertical");
        QTest::addColumn<QList<double>>("expected"); // RR DET L Lmax ENTR LAM TT Vmax
        const double ln2 = std::log(2.0), ln3 = std::log(3.0);
        // Upper triangle by diagonal: k=1 lines 2 (from the edge) and 1, k=2 1 (edge), k=3 1,
        // k=4 4, k=5 2 (edge), k=6 1 (edge); the lower triangle mirrors them. 24 of 90 cells recur.
        // Columns: j=0 2,2; j=1 1 (edge),1,2; j=2 2 (edge),2; j=3 1; j=4 1; j=5 3 (edge),1;
        // j=6 3 (edge),1; j=7 1; j=8 1.
        QTest::newRow("w=1 lmin=2") << oneDimension(1, 2, 2, true) << Histogram{0, 8, 4, 0, 2} << Histogram{0, 8, 5, 2}
                                    << QList<double>{24.0 / 90, 16.0 / 24, 16.0 / 6, 4, ln3 - 2 * ln2 / 3, 16.0 / 24,
                                                     16.0 / 7, 3};
        const double p1 = 8.0 / 14, p2 = 4.0 / 14, p4 = 2.0 / 14;
        QTest::newRow("w=1 lmin=1") << oneDimension(1, 1, 1, true) << Histogram{0, 8, 4, 0, 2} << Histogram{0, 8, 5, 2}
                                    << QList<double>{24.0 / 90, 1, 24.0 / 14, 4,
                                                     -(p1 * std::log(p1) + p2 * std::log(p2) + p4 * std::log(p4)), 1,
                                                     24.0 / 15, 3};
        // Without the lines from the edges: diagonals 1, 1, 4 twice; columns lose j=1's 1,
        // j=2's 2 and both 3s.
        QTest::newRow("w=1 lmin=2 no border") << oneDimension(1, 2, 2, false) << Histogram{0, 4, 0, 0, 2}
                                              << Histogram{0, 7, 4}
                                              << QList<double>{24.0 / 90, 8.0 / 12, 4, 4, 0, 8.0 / 15, 2, 2};
        // Theiler window 2: the k=1 lines go; 18 of 72 cells. Columns: j=0 1,2; j=1 2;
        // j=2 1 (edge),2; j=3 1; j=4 1; j=5 3 (edge); j=6 3 (edge); j=7 1; j=8 1.
        QTest::newRow("w=2 lmin=2") << oneDimension(2, 2, 2, true) << Histogram{0, 6, 2, 0, 2} << Histogram{0, 6, 3, 2}
                                    << QList<double>{18.0 / 72, 12.0 / 18, 3, 4, ln2, 12.0 / 18, 12.0 / 5, 3};
    }
    // A 10 x 10 plot worked by hand: line histograms and every measure as an exact fraction.
    void handWorkedPlot()
    {
        QFETCH(Settings, settings);
        QFETCH(Histogram, diagonal);
        QFETCH(Histogram, vertical);
        QFETCH(QList<double>, expected);
        const Measures m = rqa::measure(handWorked.data(), handWorked.size(), settings);
        QCOMPARE(m.points, std::size_t(10));
        QCOMPARE(m.diagonal, diagonal);
        QCOMPARE(m.vertical, vertical);
        QCOMPARE(m.RR, expected[0]);
        QCOMPARE(m.DET, expected[1]);
        QCOMPARE(m.L, expected[2]);
        QCOMPARE(double(m.Lmax), expected[3]);
        QCOMPARE(m.DIV, 1.0 / expected[3]);
        QVERIFY2(std::fabs(m.ENTR - expected[4]) < 1e-15, qPrintable(QString::number(m.ENTR, 'g', 17)));
        QCOMPARE(m.LAM, expected[5]);
        QCOMPARE(m.TT, expected[6]);
        QCOMPARE(double(m.Vmax), expected[7]);
    }

    // No line long enough: the measures that divide by the lines are undefined, not 0 or inf.
    void undefinedMeasures()
    {
        const std::vector<double> x{0, 1, 0, 2, 3, 4};
        Settings s = oneDimension(1, 2, 2, true);
        const Measures m = rqa::measure(x.data(), x.size(), s);
        QCOMPARE(m.recurrences, std::uint64_t(2));
        QCOMPARE(m.DET, 0.0);
        QVERIFY(std::isnan(m.L) && std::isnan(m.DIV) && std::isnan(m.ENTR) && std::isnan(m.TT));
        QCOMPARE(m.Lmax, std::size_t(0));
        const std::vector<double> one{5};
        QVERIFY(std::isnan(rqa::measure(one.data(), 1, s).RR));
    }

    void againstTheWholeMatrix_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<double>("epsilon");
        Settings s;
        s.dimension = 3;
        s.tau = 2;
        s.theiler = 1;
        QTest::newRow("max norm") << s << 0.3;
        s.norm = rqa::Norm::Euclidean;
        QTest::newRow("euclidean") << s << 0.45;
        s.theiler = 5;
        s.lmin = 3;
        s.vmin = 3;
        QTest::newRow("euclidean w=5 lmin=3") << s << 0.45;
        s.norm = rqa::Norm::Maximum;
        s.borderLines = false;
        QTest::newRow("max w=5 no border") << s << 0.35;
        s.dimension = 1;
        s.theiler = 0;
        QTest::newRow("m=1 w=0") << s << 0.05;
    }
    // Random data on a grid of a few levels, so that long lines and ties occur: the sweep of
    // rows and diagonals against walking the whole matrix. The sweep at those thresholds gives
    // the same RR, DET and LAM as the measures one at a time.
    void againstTheWholeMatrix()
    {
        QFETCH(Settings, settings);
        QFETCH(double, epsilon);
        std::vector<double> x = uniformNoise(300, 7);
        for (std::size_t t = 0; t < x.size(); ++t)
            x[t] = std::round(4 * (0.5 + 0.5 * std::sin(t * 0.37) * x[t])) / 4;
        settings.epsilon = epsilon;
        const MatrixCount whole = countMatrix(x, settings, epsilon);
        const Measures m = rqa::measure(x.data(), x.size(), settings);
        QCOMPARE(m.pairs, whole.pairs);
        QCOMPARE(m.recurrences, whole.recurrences);
        QCOMPARE(m.diagonal, trimmed(whole.diagonal));
        QCOMPARE(m.vertical, trimmed(whole.vertical));
        QVERIFY(m.recurrences > 0);

        const std::vector<double> thresholds{epsilon / 4, epsilon / 2, epsilon, 2 * epsilon};
        const rqa::Sweep sweep = rqa::sweep(x.data(), x.size(), settings, thresholds);
        for (std::size_t k = 0; k < thresholds.size(); ++k) {
            Settings at = settings;
            at.epsilon = thresholds[k];
            const Measures one = rqa::measure(x.data(), x.size(), at);
            QCOMPARE(sweep.RR[k], one.RR);
            if (std::isnan(one.DET))
                QVERIFY(std::isnan(sweep.DET[k]));
            else
                QCOMPARE(sweep.DET[k], one.DET);
            if (std::isnan(one.LAM))
                QVERIFY(std::isnan(sweep.LAM[k]));
            else
                QCOMPARE(sweep.LAM[k], one.LAM);
        }
    }

    // The same counts on one thread as on all of them.
    void anyThreadCount()
    {
        const std::vector<double> x = uniformNoise(3000, 3);
        Settings s;
        s.threshold = rqa::ThresholdKind::Rate;
        s.rate = 0.05;
        const Measures all = rqa::measure(x.data(), x.size(), s);
        const rqa::Sweep allSweep = rqa::sweep(x.data(), x.size(), s, rqa::sweepThresholds(0.5, 48));
        setWorkerLimit(1);
        const Measures one = rqa::measure(x.data(), x.size(), s);
        const rqa::Sweep oneSweep = rqa::sweep(x.data(), x.size(), s, rqa::sweepThresholds(0.5, 48));
        setWorkerLimit(0);
        compareMeasures(all, one);
        QCOMPARE(allSweep.DET, oneSweep.DET);
        QCOMPARE(allSweep.LAM, oneSweep.LAM);
    }

    void fixedRate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("theiler");
        for (double rate : {0.001, 0.03, 0.5, 1.0})
            for (int w : {1, 10})
                QTest::addRow("rate %g w %d", rate, w) << rate << w;
    }
    // Epsilon for a rate is the ceil(rate * pairs)-th smallest distance outside the window.
    void fixedRate()
    {
        QFETCH(double, rate);
        QFETCH(int, theiler);
        const std::vector<double> x = uniformNoise(700, 11);
        Settings s;
        s.dimension = 2;
        s.tau = 3;
        s.theiler = std::size_t(theiler);
        s.threshold = rqa::ThresholdKind::Rate;
        s.rate = rate;
        const std::size_t N = rqa::pointCount(x.size(), s);
        std::vector<double> distances;
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = i + s.window(); j < N; ++j)
                distances.push_back(std::max(std::fabs(x[i] - x[j]), std::fabs(x[i + 3] - x[j + 3])));
        std::sort(distances.begin(), distances.end());
        const auto wanted = std::size_t(std::ceil(rate * double(distances.size())));
        const Measures m = rqa::measure(x.data(), x.size(), s);
        QCOMPARE(m.epsilon, distances[wanted - 1]);
        QCOMPARE(m.recurrences, 2 * std::uint64_t(std::upper_bound(distances.begin(), distances.end(), m.epsilon) -
                                                   distances.begin()));
    }

    // A sine at 20 samples a period recurs only a whole number of periods apart: every line is
    // a whole diagonal k = 20, 40, ..., so DET = 1 and the lengths are N - k.
    void periodicSine()
    {
        const double pi = std::acos(-1.0);
        std::vector<double> x(205);
        for (std::size_t t = 0; t < x.size(); ++t)
            x[t] = std::sin(2 * pi * double(t % 20) / 20);
        Settings s;
        s.dimension = 2;
        s.tau = 5;
        s.epsilon = 0.05;
        const Measures m = rqa::measure(x.data(), x.size(), s);
        QCOMPARE(m.points, std::size_t(200));
        QCOMPARE(m.DET, 1.0);
        Histogram expected(181, 0);
        for (std::size_t k = 20; k < 200; k += 20)
            expected[200 - k] = 2;
        QCOMPARE(m.diagonal, expected);
        QCOMPARE(m.Lmax, std::size_t(180));
        QCOMPARE(m.RR, 2.0 * (180 + 160 + 140 + 120 + 100 + 80 + 60 + 40 + 20) / (200.0 * 199));
    }

    // White noise, m = 1: cells along a diagonal recur independently with probability p (RR), so
    // a recurrent cell lies in a line of two or more when a neighbour recurs: DET is
    // sum over diagonals of (n - 2) p (1 - (1 - p)^2) + 2 p^2 over sum of n p.
    void whiteNoise()
    {
        const std::vector<double> x = uniformNoise(3000, 5);
        Settings s;
        s.dimension = 1;
        s.threshold = rqa::ThresholdKind::Rate;
        s.rate = 0.05;
        const Measures m = rqa::measure(x.data(), x.size(), s);
        const double p = m.RR;
        double inLines = 0, cells = 0;
        for (std::size_t k = 1; k < m.points; ++k) {
            const double n = double(m.points - k);
            inLines += n >= 2 ? (n - 2) * p * (1 - (1 - p) * (1 - p)) + 2 * p * p : 0;
            cells += n * p;
        }
        const double expected = inLines / cells;
        // About 450,000 recurrent cells: the standard error of DET is near 0.0005.
        QVERIFY2(std::fabs(m.DET - expected) < 0.003,
                 qPrintable(QStringLiteral("DET %1, expected %2").arg(m.DET).arg(expected)));
        QVERIFY(std::fabs(m.RR - 0.05) < 1e-4);
    }

    // Windows of 100 points 50 apart: each is the measure of its own stretch of the series.
    void slidingWindows()
    {
        const std::vector<double> x = uniformNoise(502, 9);
        Settings s;
        s.dimension = 2;
        s.tau = 2;
        s.epsilon = 0.1;
        const std::vector<rqa::Window> windows = rqa::windows(x.data(), x.size(), s, 100, 50);
        QCOMPARE(windows.size(), std::size_t(9)); // 500 points: starts 0, 50, ..., 400
        for (const rqa::Window &w : windows) {
            QCOMPARE(w.samples, std::size_t(102));
            QCOMPARE(w.middle, double(w.first) + 50.5);
            compareMeasures(w.measures, rqa::measure(x.data() + w.first, 102, s));
        }
        QCOMPARE(windows.back().first, std::size_t(400));
    }

    // A set cancel flag stops the sweep with LoadCancelled.
    void cancels()
    {
        const std::vector<double> x = uniformNoise(2000, 1);
        std::atomic<bool> cancel{true};
        LoadControl control;
        control.cancel = &cancel;
        Settings s;
        s.epsilon = 0.1;
        QVERIFY_THROWS_EXCEPTION(LoadCancelled, rqa::measure(x.data(), x.size(), s, control));
    }
};

QTEST_APPLESS_MAIN(TestRqa)
#include "tst_rqa.moc"
