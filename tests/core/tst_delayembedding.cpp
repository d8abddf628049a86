// The delay embedding: mutual information and the delay chosen from it, Cao's estimate of the
// dimension, the recurrence plot and the portrait's points.
#include "core/analysis/CaoEmbedding.h"
#include "core/analysis/DelayEmbedding.h"
#include "core/analysis/DelayEstimates.h"
#include "core/analysis/DelayPortraitPoints.h"
#include "core/analysis/NeighbourTree.h"
#include "core/analysis/MutualInformation.h"
#include "core/analysis/RecurrencePlot.h"
#include "core/base/Parallel.h"
#include "core/data/CellStore.h"
#include "core/data/ColumnExtraction.h"
#include "core/data/DataBaseText.h"

#include "Attractors.h"

#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>

using namespace delay;

namespace {

// Cycles through the period and cuts it off at n, so the last cycle may be partial. An empty
// period would make the modulo divide by zero.
TArray repeated(const TArray &period, std::size_t n)
{
    TArray x(n);
    for (std::size_t t = 0; t < n; ++t)
        x[t] = period[t % period.size()];
    return x;
}

// Starts at phase 0. The period may be fractional: with 1000.5 samples per period the same phases
// come round only after 2001 samples.
TArray sine(std::size_t n, double samplesPerPeriod)
{
    TArray x(n);
    for (std::size_t t = 0; t < n; ++t)
        x[t] = std::sin(2 * M_PI * static_cast<double>(t) / samplesPerPeriod);
    return x;
}

// Compares bytes rather than values, so identical NaNs count as equal and 0.0 differs from -0.0.
// The sizes are compared first, since memcmp reads a.size() doubles from both.
bool sameBits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

// Qt Test runs each slot once per row of the matching _data slot, or once if there is none.
// Expected values come from hand calculation, a brute-force search or known properties of the
// series. The QCOMPARE and QVERIFY macros return from the slot on failure, so a size check placed
// first protects the indexing after it.
class TestDelayEmbedding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows follow sqrt(n / 5) held between 8 and 64: 20 samples would give 2 and are raised to
    // 8, a million would give 447 and are cut to 64. The middle rows are exact squares, so they do
    // not depend on how the root is rounded.
    void binCount_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("bins");
        QTest::newRow("short: at least 8") << 20 << 8;
        QTest::newRow("500: sqrt(100)") << 500 << 10;
        QTest::newRow("1805: sqrt(361)") << 1805 << 19;
        QTest::newRow("2000: sqrt(400)") << 2000 << 20;
        QTest::newRow("long: at most 64") << 1000000 << 64;
    }
    void binCount()
    {
        QFETCH(int, n);
        QFETCH(int, bins);
        QCOMPARE(mutualInformationBins(static_cast<std::size_t>(n)), bins);
    }

    // 20 samples, 8 bins over [0, 1]: the sums of I written out by hand.
    void mutualInformationByHand_data()
    {
        QTest::addColumn<TArray>("period");
        QTest::addColumn<std::vector<double>>("expected"); // I(0), I(1), I(2)
        // Natural logarithms over the 19 pairs that 20 samples leave at delay 1. Each bin of x(t)
        // leads to one bin of x(t + 1), so a term p log(p / (p p)) reduces to p log(1 / p). The
        // second row reaches the same sum by another way: its terms with column 10 add up to 10/19
        // log(19/10), those with row 9 to 9/19 log(19/9).
        const double mixed = 10.0 / 19 * std::log(19.0 / 10) + 9.0 / 19 * std::log(19.0 / 9);
        // Pairs at delay 1: (0,1) ten times, (1,0) nine times; at delay 2: (0,0), (1,1) nine each.
        QTest::newRow("0, 1 alternating") << TArray{0, 1} << std::vector<double>{std::log(2.0), mixed, std::log(2.0)};
        // 0.25 and 0.3 share bin 2: the bins repeat 0, 2, 7, 2. Delay 1: (0,2), (2,7), (7,2)
        // five times, (2,0) four; rows 5, 9, 5 and columns 4, 10, 5 of 19.
        // Delay 2: (0,7) five times, (2,2) nine, (7,0) four; rows 5, 9, 4 and columns 4, 9, 5 of 18.
        const double delay2 = 5.0 / 18 * std::log(18.0 / 5) + 9.0 / 18 * std::log(2.0) + 4.0 / 18 * std::log(18.0 / 4);
        // At delay 0 the series is paired with itself, so I(0) is the entropy of the bins: 0 and 7
        // hold 5 of the 20 samples each, bin 2 holds 10, which comes to 1.5 log 2.
        const double entropy = -(0.25 * std::log(0.25) * 2 + 0.5 * std::log(0.5));
        QTest::newRow("two values in one bin") << TArray{0, 0.25, 1, 0.3}
                                               << std::vector<double>{entropy, mixed, delay2};
    }
    void mutualInformationByHand()
    {
        QFETCH(TArray, period);
        QFETCH(std::vector<double>, expected);
        const TArray x = repeated(period, 20);
        const MutualInformation information = averageMutualInformation(x, x.size());
        QCOMPARE(information.bins, 8);
        // The largest delay depends on the length: 2 for 20 samples here, 0 for the nine values in
        // shortColumns, 200 for 4000 and for 25000 samples.
        QCOMPARE(information.largest, std::size_t(2));
        QCOMPARE(information.values.size(), expected.size());
        // The sizes have been found equal by now, so values[tau] stays within range.
        for (std::size_t tau = 0; tau < expected.size(); ++tau)
            QVERIFY2(std::fabs(information.values[tau] - expected[tau]) < 1e-15,
                     qPrintable(QStringLiteral("I(%1) = %2, not %3").arg(tau).arg(information.values[tau], 0, 'g', 17)
                                    .arg(expected[tau], 0, 'g', 17)));
        QVERIFY(!information.constant);
    }

    // The information curves are invented and do not belong to the samples beside them. That lets
    // each row steer the choice: the curve decides whether there is a minimum, the samples decide
    // whether the autocorrelation can step in.
    void delayRules_data()
    {
        QTest::addColumn<std::vector<double>>("information");
        QTest::addColumn<TArray>("samples");
        QTest::addColumn<int>("tau");
        QTest::addColumn<int>("rule");
        // A steady trend stays positively correlated over delays this short against 200 samples,
        // so the ramp never offers a delay by autocorrelation.
        const TArray ramp = [] {
            TArray x(200);
            for (std::size_t t = 0; t < x.size(); ++t)
                x[t] = static_cast<double>(t);
            return x;
        }();
        // The dip to 4 at delay 2 wins although the curve falls lower, to 2, at delay 4: the first
        // minimum counts, not the deepest.
        QTest::newRow("first minimum") << std::vector<double>{9, 5, 4, 6, 2, 3} << ramp << 2
                                       << int(DelayRule::FirstMinimum);
        // Of the two equal values at delays 2 and 3 the earlier is taken.
        QTest::newRow("a level after a fall is a minimum") << std::vector<double>{9, 5, 4, 4, 2, 3} << ramp << 2
                                                           << int(DelayRule::FirstMinimum);
        // The value 3 at delay 3 has no successor to show a rise. The sine's autocorrelation
        // happens to give 3 as well, so only the rule column tells the two ways apart.
        QTest::newRow("a minimum at the last delay cannot be seen") << std::vector<double>{9, 5, 4, 3}
                                                                    << sine(200, 8) << 3
                                                                    << int(DelayRule::Autocorrelation);
        // Falling throughout: the sine of period 8 first correlates negatively at delay 3.
        QTest::newRow("autocorrelation") << std::vector<double>{9, 5, 4, 3, 2, 1} << sine(200, 8) << 3
                                         << int(DelayRule::Autocorrelation);
        // With neither a minimum nor a negative correlation the delay falls back to 1.
        QTest::newRow("neither") << std::vector<double>{9, 5, 4, 3, 2, 1} << ramp << 1 << int(DelayRule::Fallback);
    }
    void delayRules()
    {
        QFETCH(std::vector<double>, information);
        QFETCH(TArray, samples);
        QFETCH(int, tau);
        QFETCH(int, rule);
        MutualInformation given;
        given.values = information;
        // The values are indexed by delay from 0, so the last index is the largest delay. An empty
        // curve would wrap around here, as the size is unsigned.
        given.largest = information.size() - 1;
        const DelayChoice choice = chooseDelay(samples, samples.size(), given);
        // The table holds plain int, and QCOMPARE wants the same type on both sides.
        QCOMPARE(int(choice.tau), tau);
        QCOMPARE(int(choice.rule), rule);
    }

    // A pure sine's information is flat between its turns, up to the bins; a measured one, with
    // some noise, dips where x(t) and x(t + tau) are least alike.
    void sineHasItsFirstMinimumNearAQuarterPeriod()
    {
        // A quarter of the 40 samples per period is 10, the centre of the range from 8 to 12
        // accepted at the end.
        TArray x = sine(4000, 40);
        unsigned state = 7u;
        for (double &v : x) {
            // A linear congruential step that wraps modulo 2^32, with a fixed seed so that each
            // run sees the same noise. The low 8 bits, the least random ones, are dropped; the
            // other 24 divided by 2^24 lie in [0, 1), which makes the noise at most 0.05 against
            // an amplitude of 1.
            state = state * 1664525u + 1013904223u;
            v += 0.1 * ((state >> 8) / 16777216.0 - 0.5);
        }
        const MutualInformation information = averageMutualInformation(x, x.size());
        QCOMPARE(information.largest, std::size_t(200));
        const DelayChoice choice = chooseDelay(x, x.size(), information);
        QCOMPARE(int(choice.rule), int(DelayRule::FirstMinimum));
        QVERIFY2(choice.tau >= 8 && choice.tau <= 12, qPrintable(QString::number(choice.tau)));
    }

    // A handful of points, every neighbour and ratio written out. Delay 1.
    void caoByHand_data()
    {
        // E is the mean ratio of the distance to the nearest neighbour in d + 1 dimensions to that
        // in d, in the maximum norm; Estar is the mean gap between the next coordinates. In the
        // first row vector 0 has neighbour 1 at distance 2 and next gap |2 - 3| = 1, so its ratio
        // is max(2, 1) / 2 = 1. With delay 1, n samples give n - d vectors, since the next
        // coordinate has to exist too.
        QTest::addColumn<TArray>("x");
        QTest::addColumn<int>("d");
        QTest::addColumn<double>("E");
        QTest::addColumn<double>("Estar");
        // d = 1 over 0, 2, 3, 7, 4: neighbours 1, 2, 1 (3 ties with 4 at distance 1: the smaller
        // index), 4, 2; ratios 2/2, 4/1, 4/1, 3/3, 6/1; next gaps 1, 4, 4, 3, 6.
        QTest::newRow("distinct, d = 1") << TArray{0, 2, 3, 7, 4, 1} << 1 << 16.0 / 5 << 18.0 / 5;
        // d = 2 over (0,2), (2,3), (3,7), (7,4): neighbours 1, 0, 1 (tie with 3 at 4), 2 at
        // distances 2, 2, 4, 4; next gaps 4, 4, 3, 3.
        QTest::newRow("distinct, d = 2") << TArray{0, 2, 3, 7, 4, 1} << 2 << 6.0 / 4 << 14.0 / 4;
        // d = 1 over 1, 5, 1, 5, 2: the equal values are passed over; neighbours 4, 4, 4, 4, 0
        // at distances 1, 3, 1, 3, 1; next gaps 5, 1, 5, 2, 5.
        QTest::newRow("repeated values") << TArray{1, 5, 1, 5, 2, 0} << 1 << 17.0 / 5 << 18.0 / 5;
    }
    void caoByHand()
    {
        QFETCH(TArray, x);
        QFETCH(int, d);
        QFETCH(double, E);
        QFETCH(double, Estar);
        const CaoEstimates cao = caoEstimates(x, x.size(), 1);
        // The arrays are indexed by the dimension itself: the estimate for d = 1 is at index 1,
        // not 0.
        QVERIFY(std::fabs(cao.E[d] - E) < 1e-15);
        QVERIFY(std::fabs(cao.Estar[d] - Estar) < 1e-15);
        // A column below SampleLimit is used whole.
        QCOMPARE(cao.samplesUsed, x.size());
        QVERIFY(!cao.constant);
    }

    // The tree against every pair, on values with many ties and repeats: the nearest at a
    // distance above 0 outside the Theiler window, the smallest index among equals; and every
    // vector below a radius.
    void neighboursAreExact_data()
    {
        // Few levels produce many ties and coinciding vectors: two values in six dimensions allow
        // only 64 different vectors among 700. The continuous rows cover the opposite case, where
        // ties hardly occur.
        QTest::addColumn<int>("levels"); // distinct values the samples take; 0: continuous
        QTest::addColumn<int>("d");
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("euclidean");
        QTest::newRow("two values, d = 1") << 2 << 1 << 0 << false;
        QTest::newRow("two values, d = 6") << 2 << 6 << 0 << false;
        QTest::newRow("five values, d = 3") << 5 << 3 << 0 << false;
        QTest::newRow("continuous, d = 2") << 0 << 2 << 0 << false;
        QTest::newRow("continuous, d = 11") << 0 << 11 << 0 << false;
        QTest::newRow("two values, d = 2, window 40") << 2 << 2 << 40 << false;
        QTest::newRow("five values, d = 3, window 7") << 5 << 3 << 7 << false;
        QTest::newRow("continuous, d = 3, window 25") << 0 << 3 << 25 << false;
        QTest::newRow("Euclidean, five values, d = 3, window 7") << 5 << 3 << 7 << true;
        QTest::newRow("Euclidean, continuous, d = 4") << 0 << 4 << 0 << true;
    }
    void neighboursAreExact()
    {
        QFETCH(int, levels);
        QFETCH(int, d);
        QFETCH(int, window);
        QFETCH(bool, euclidean);
        const std::size_t tau = 3, count = 700;
        // The last of the count vectors reaches (d - 1) tau samples further, so d = 11 needs 730
        // samples for 700 vectors.
        TArray x(count + (d - 1) * tau);
        unsigned state = 5u;
        for (double &v : x) {
            state = state * 1664525u + 1013904223u;
            v = levels ? static_cast<double>((state >> 16) % levels) : (state >> 8) / 16777216.0;
        }
        const auto w = static_cast<std::size_t>(window);
        // Subtracts the smaller index from the larger because the type is unsigned. With w = 0
        // only the vector itself is excluded.
        const auto apart = [w](std::size_t i, std::size_t j) { return (i > j ? i - j : j - i) > w; };
        // The reference distance, taken straight from the samples. The Euclidean sum runs in long
        // double and is rounded once at the end, which keeps its own rounding error small.
        const auto between = [&](std::size_t i, std::size_t j) {
            if (!euclidean)
                return maxNormDistance(x.data(), i, j, tau, d);
            long double sum = 0;
            for (int k = 0; k < d; ++k) {
                const long double gap = x[i + k * tau] - x[j + k * tau];
                sum += gap * gap;
            }
            return static_cast<double>(std::sqrt(sum));
        };
        const NeighbourTree tree(x.data(), count, tau, d, euclidean ? Norm::Euclidean : Norm::Maximum);
        // With whole-number samples the distances near 1.5 are 1 and 2, or the roots of 2 (1.41)
        // and 3 (1.73) in the Euclidean case. None sits on the radius, so rounding cannot decide
        // who is inside.
        const double radius = levels ? 1.5 : 0.3;
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < count; ++i) {
            // If no vector qualifies, best stays None, and the tree has to return None as well.
            double bestDistance = std::numeric_limits<double>::infinity();
            std::size_t best = NeighbourTree::None;
            std::vector<std::size_t> near;
            for (std::size_t j = 0; j < count; ++j) {
                const double distance = between(i, j);
                // The strict comparison keeps the first j among equal distances, which is the
                // smallest index the tree must also return.
                if (distance > 0 && apart(i, j) && distance < bestDistance) {
                    bestDistance = distance;
                    best = j;
                }
                if (distance > 0 && apart(i, j) && distance < radius)
                    near.push_back(j);
            }
            // Filled in by nearest() and compared only when a neighbour exists.
            double distance = 0;
            // A hint, good or bad, changes nothing.
            const std::size_t found1 = tree.nearest(i, distance, w, (i * 7919) % count);
            // The index must match exactly, while the distance may differ by rounding.
            if (found1 != best || (best != NeighbourTree::None && std::fabs(distance - bestDistance) > 1e-15))
                QFAIL(qPrintable(QStringLiteral("vector %1: %2 instead of %3").arg(i).arg(found1).arg(best)));
            // The vector is reused for each i, so the previous matches have to go first.
            found.clear();
            tree.within(i, radius, w, found);
            // The brute-force list is in ascending order by construction; sorting makes the
            // comparison independent of the order in which the tree finds its vectors.
            std::sort(found.begin(), found.end());
            if (found != near)
                QFAIL(qPrintable(QStringLiteral("vector %1: %2 within the radius instead of %3")
                                     .arg(i).arg(found.size()).arg(near.size())));
        }
    }

    void caoRatios()
    {
        // The series of the first two rows of caoByHand. E1 and E2 divide the value at d + 1 by
        // the one at d: E(2) / E(1) = 1.5 / 3.2 and Estar(2) / Estar(1) = 3.5 / 3.6.
        const CaoEstimates cao = caoEstimates(TArray{0, 2, 3, 7, 4, 1}, 6, 1);
        QVERIFY(std::fabs(cao.E1[1] - 1.5 / 3.2) < 1e-15);
        QVERIFY(std::fabs(cao.E2[1] - 3.5 / 3.6) < 1e-15);
        // Six samples give no vectors beyond dimension 5: the rest stays undefined.
        QVERIFY(std::isnan(cao.E[6]));
        // A ratio without vectors behind it is NaN too, not 0 or infinity.
        QVERIFY(std::isnan(cao.E1[10]));
    }

    void knownSystemsSuggestTheirDimension_data()
    {
        QTest::addColumn<TArray>("x");
        QTest::addColumn<int>("tau"); // 0: chosen from the mutual information
        QTest::addColumn<int>("dimension");
        // A map's own step is its delay.
        QTest::newRow("Henon map") << henon(5000) << 1 << 2;
        QTest::newRow("Lorenz x") << lorenz(10000, 0.02) << 0 << 3;
    }
    void knownSystemsSuggestTheirDimension()
    {
        QFETCH(TArray, x);
        QFETCH(int, tau);
        QFETCH(int, dimension);
        // The rule given along with a fixed delay only fills the field: caoEstimates() receives
        // nothing but tau.
        const DelayChoice choice = tau > 0 ? DelayChoice{static_cast<std::size_t>(tau), DelayRule::Fallback}
                                           : chooseDelay(x, x.size(), averageMutualInformation(x, x.size()));
        const CaoEstimates cao = caoEstimates(x, x.size(), choice.tau);
        // The whole E1 curve goes into the failure message, since it shows where the ratios level
        // off.
        QString e1;
        for (int d = 1; d <= CaoLargestDimension; ++d)
            e1 += QString::number(cao.E1[d], 'f', 3) + QLatin1Char(' ');
        QVERIFY2(cao.suggested == dimension,
                 qPrintable(QStringLiteral("tau %1, d %2, E1: %3").arg(choice.tau).arg(cao.suggested).arg(e1)));
    }

    // sin(2 pi t / 20) at delay 5 lies on a circle: at 10 % of the diameter 2, only points of the
    // same phase recur (neighbouring phases are 0.22 apart in the maximum norm).
    void recurrenceRateOfAPeriodicSeries()
    {
        const TArray x = sine(2000, 20);
        // The braces hold the delay, the dimension, the threshold in percent of the diameter and
        // the image size.
        const RecurrencePlot plot = recurrencePlot(x, x.size(), {5, 2, 10.0, QSize(100, 80)});
        const std::size_t N = 1995; // 15 phases occur 100 times, 5 phases 99 times
        QCOMPARE(plot.points, N);
        QVERIFY(!plot.limited);
        QVERIFY(std::fabs(plot.diameter - 2) < 1e-12);
        QVERIFY(std::fabs(plot.epsilon - 0.2) < 1e-12);
        // A phase that occurs c times contributes c * c ordered pairs, each point with itself
        // included: 150000 + 49005 of 1995 * 1995, about 5 %.
        QCOMPARE(plot.rate, (15.0 * 100 * 100 + 5.0 * 99 * 99) / (static_cast<double>(N) * N));
        QCOMPARE(plot.image.size(), QSize(100, 80));
    }

    // 40 points on 10 x 10 pixels: four cells a pixel each way; cells recur when i - j is a
    // multiple of 20, so a pixel is set when p - q is 0 or +-5. The image's top row is q = 9.
    void pixelsSetWhenAnyOfTheirCellsIs()
    {
        const TArray x = sine(45, 20);
        // 45 samples at delay 5 leave the 40 points.
        const RecurrencePlot plot = recurrencePlot(x, x.size(), {5, 2, 10.0, QSize(10, 10)});
        QCOMPARE(plot.points, std::size_t(40));
        for (int p = 0; p < 10; ++p)
            for (int q = 0; q < 10; ++q) {
                // Black means recurrent. Image rows count from the top while q counts from the
                // bottom, hence 9 - q.
                const bool set = qGray(plot.image.pixel(p, 9 - q)) == 0;
                // Pixel (p, q) covers the differences 4 (p - q) - 3 to 4 (p - q) + 3. A gap of 5
                // spans 17 to 23 and contains 20; gaps of 4 and 6 span 13 to 19 and 21 to 27 and
                // miss it.
                const int gap = std::abs(p - q);
                QVERIFY2(set == (gap == 0 || gap == 5), qPrintable(QStringLiteral("pixel %1, %2").arg(p).arg(q)));
            }
    }

    // More pixels than points: each cell covers whole pixels, and the rate counts each pair once.
    void fewPointsOnManyPixels()
    {
        const TArray x{0, 1, 0, 1, 0.5};
        const RecurrencePlot plot = recurrencePlot(x, x.size(), {1, 2, 10.0, QSize(8, 8)});
        // Points (0,1), (1,0), (0,1), (1,0.5): 0 and 2 recur, and each with itself.
        QCOMPARE(plot.points, std::size_t(4));
        // Four points with themselves plus the pairs (0, 2) and (2, 0), of 16. Counting pixels
        // instead would weigh each cell four times, as a cell covers 2 x 2 of them.
        QCOMPARE(plot.rate, 6.0 / 16);
        QCOMPARE(qGray(plot.image.pixel(0, 7)), 0);   // cell (0, 0)
        QCOMPARE(qGray(plot.image.pixel(4, 7)), 0);   // cell (2, 0)
        QCOMPARE(qGray(plot.image.pixel(2, 7)), 255); // cell (1, 0)
        QCOMPARE(qGray(plot.image.pixel(7, 0)), 0);   // cell (3, 3)
    }

    void resultsDoNotDependOnTheThreads()
    {
        // Floating-point sums depend on the order of addition, so work divided differently among
        // threads could change the last bits. The estimates are therefore compared bit by bit.
        const TArray x = lorenz(8000, 0.01);
        auto run = [&](unsigned threads) {
            setWorkerLimit(threads);
            const MutualInformation information = averageMutualInformation(x, x.size());
            const CaoEstimates cao = caoEstimates(x, x.size(), 12);
            const RecurrencePlot plot = recurrencePlot(x, x.size(), {12, 3, 7.5, QSize(64, 48)});
            // The limit outlives the call, so it is reset to 0 before returning; otherwise the
            // tests that follow would inherit it.
            setWorkerLimit(0);
            return std::make_tuple(information.values, cao.E, cao.Estar, plot.rate, plot.image);
        };
        const auto one = run(1), all = run(0);
        QVERIFY(sameBits(std::get<0>(one), std::get<0>(all)));
        QVERIFY(sameBits(std::get<1>(one), std::get<1>(all)));
        QVERIFY(sameBits(std::get<2>(one), std::get<2>(all)));
        // QCOMPARE on doubles allows a small relative difference, so the rate is held to a looser
        // standard than the vectors above.
        QCOMPARE(std::get<3>(one), std::get<3>(all));
        QCOMPARE(std::get<4>(one), std::get<4>(all));
    }

    void constantColumn()
    {
        // Round brackets make 500 copies; braces would make a series of the two values 500 and
        // 3.25.
        const TArray x(500, 3.25);
        // All pairs fall into one bin, so knowing x(t) tells nothing about x(t + tau) and the
        // information is 0 at each delay.
        const MutualInformation information = averageMutualInformation(x, x.size());
        QVERIFY(information.constant);
        for (double v : information.values)
            QCOMPARE(v, 0.0);
        const DelayChoice choice = chooseDelay(x, x.size(), information);
        QCOMPARE(choice.tau, std::size_t(1));
        QCOMPARE(int(choice.rule), int(DelayRule::Fallback));
        const CaoEstimates cao = caoEstimates(x, x.size(), 1);
        QVERIFY(cao.constant);
        // 0 stands for no suggestion, as real dimensions start at 1.
        QCOMPARE(cao.suggested, 0);
        const RecurrencePlot plot = recurrencePlot(x, x.size(), {1, 2, 10.0, QSize(20, 20)});
        QCOMPARE(plot.diameter, 0.0);
        // The points all coincide, yet the rate is 0 and not 1: with a diameter of 0 there is no
        // scale to measure a threshold by.
        QCOMPARE(plot.rate, 0.0);
    }

    void shortColumns_data()
    {
        QTest::addColumn<TArray>("x");
        QTest::newRow("none") << TArray{};
        QTest::newRow("one value") << TArray{4};
        QTest::newRow("two values") << TArray{4, -1};
        QTest::newRow("nine values") << TArray{1, 4, 2, 8, 5, 7, 0, 3, 6};
    }
    void shortColumns()
    {
        QFETCH(TArray, x);
        const MutualInformation information = averageMutualInformation(x, x.size());
        QCOMPARE(information.largest, std::size_t(0));
        QCOMPARE(chooseDelay(x, x.size(), information).tau, std::size_t(1));
        const CaoEstimates cao = caoEstimates(x, x.size(), 1);
        // Too few vectors may leave a ratio undefined, but a division by zero must not show up as
        // infinity.
        for (double e1 : cao.E1)
            QVERIFY(std::isnan(e1) || std::isfinite(e1));
        const RecurrencePlot plot = recurrencePlot(x, x.size(), {1, 3, 10.0, QSize(20, 20)});
        // Three dimensions at delay 1 cost two samples, so nine values give seven points. The
        // condition keeps the unsigned subtraction from wrapping for empty and one-value columns.
        QCOMPARE(plot.points, x.size() > 2 ? x.size() - 2 : 0);
        QVERIFY(plot.image.isNull() == (plot.points == 0));
        // An implication: if a delay of 1 fits, the column has at least three values.
        QVERIFY(!delayFits(x.size(), 1) || x.size() >= 3);
        const DelayPortraitPoints points(x, Maxa(x, x.size()), 1, 3);
        // The portrait and the recurrence plot must agree on how many vectors a column gives.
        QCOMPARE(points.count(), plot.points);
    }

    // What keeps a column from the estimates, and the delay each case ends with.
    void estimatesOfAColumn_data()
    {
        QTest::addColumn<TArray>("x");
        QTest::addColumn<int>("requested"); // 0: Auto
        QTest::addColumn<int>("problem");
        QTest::addColumn<int>("tau");
        QTest::newRow("no values") << TArray{} << 0 << int(DelayProblem::NoValues) << 1;
        QTest::newRow("one value") << TArray{2.5} << 0 << int(DelayProblem::OneValue) << 1;
        QTest::newRow("constant") << TArray(300, -1.0) << 0 << int(DelayProblem::Constant) << 1;
        // A constant column overrides the request: the delay ends as 1, not 7.
        QTest::newRow("constant, a delay given") << TArray(300, -1.0) << 7 << int(DelayProblem::Constant) << 1;
        // 30 samples allow delays up to 10. The rejected delay is still reported as asked for.
        QTest::newRow("delay beyond n / 3") << sine(30, 9) << 11 << int(DelayProblem::DelayTooLarge) << 11;
        // Delay 3 passes the limit of n / 3 but needs 3 * 3 + 2 = 11 samples, one more than there
        // are.
        QTest::newRow("shorter than 3 tau + 2") << sine(10, 5) << 3 << int(DelayProblem::TooShort) << 3;
        QTest::newRow("a delay given") << sine(300, 9) << 4 << int(DelayProblem::None) << 4;
        QTest::newRow("auto") << lorenz(3000, 0.02) << 0 << int(DelayProblem::None) << 0;
    }
    // tau 0 in the table: chosen by the first minimum.
    void estimatesOfAColumn()
    {
        QFETCH(TArray, x);
        QFETCH(int, requested);
        QFETCH(int, problem);
        QFETCH(int, tau);
        const DelayEstimates estimates = estimateDelay(x, x.size(), static_cast<std::size_t>(requested));
        QCOMPARE(int(estimates.problem), problem);
        if (tau > 0)
            QCOMPARE(int(estimates.choice.tau), tau);
        else
            QCOMPARE(int(estimates.choice.rule), int(DelayRule::FirstMinimum));
        // Any problem leaves the Cao arrays empty, so callers have to look at the problem before
        // indexing them.
        QCOMPARE(estimates.cao.E1.empty(), problem != int(DelayProblem::None));
        if (problem == int(DelayProblem::None))
            QVERIFY(estimates.cao.suggested >= 1);
        // The longest row has 3000 values, well below the limit for sampling.
        QVERIFY(!estimates.sampled);
    }

    void longColumnsAreSampledForCao()
    {
        const TArray x = lorenz(25000, 0.02);
        const DelayEstimates estimates = estimateDelay(x, x.size(), 0);
        QCOMPARE(int(estimates.problem), int(DelayProblem::None));
        QVERIFY(estimates.sampled);
        // Only the estimate of the dimension is cut to the limit; the flag above tells the caller
        // so.
        QCOMPARE(estimates.cao.samplesUsed, SampleLimit);
        QCOMPARE(estimates.information.largest, std::size_t(200));
    }

    // A delay beyond the column gives no vectors instead of reading past its end.
    void delayBeyondTheColumn()
    {
        const TArray x = sine(30, 7);
        // Delays from 1 to n / 3 fit, here 1 to 10.
        QVERIFY(delayFits(30, 10));
        QVERIFY(!delayFits(30, 11));
        QVERIFY(!delayFits(30, 0));
        // 30 - 40 in unsigned arithmetic would wrap to a huge number of vectors, so the length has
        // to be compared with the delay before subtracting.
        const CaoEstimates cao = caoEstimates(x, x.size(), 40);
        QVERIFY(std::isnan(cao.E[1]));
        QCOMPARE(cao.suggested, 0);
        QCOMPARE(recurrencePlot(x, x.size(), {40, 2, 10.0, QSize(10, 10)}).points, std::size_t(0));
        QCOMPARE(DelayPortraitPoints(x, 1.0, 40, 2).count(), std::size_t(0));
    }

    // Ten million values: Cao's estimate and the recurrence plot take the first 20,000.
    void hugeColumnIsSampled()
    {
        const TArray x = sine(10000000, 1000.5);
        const CaoEstimates cao = caoEstimates(x, x.size(), 250);
        QCOMPARE(cao.samplesUsed, SampleLimit);
        const RecurrencePlot plot = recurrencePlot(x, x.size(), {250, 2, 10.0, QSize(50, 50)});
        // The limit applies to points here, not samples: the column goes on beyond it, so the
        // delay of 250 costs none of them.
        QCOMPARE(plot.points, SampleLimit);
        QVERIFY(plot.limited);
    }

    // The example made for the delay portrait: the loop flow unfolds in three dimensions.
    void exampleShowsItsAttractor()
    {
        CellStore cells;
        readDataBaseFile(QStringLiteral(VESPRAL_SOURCE_DIR "/examples/convection.vdb"), cells);
        const TArray flow = readColumnValues(cells, 1).values;
        // Checked before any estimate, so a file that is absent or altered fails here and not as a
        // wrong dimension.
        QCOMPARE(flow.size(), std::size_t(4000));
        const DelayChoice choice = chooseDelay(flow, flow.size(), averageMutualInformation(flow, flow.size()));
        QCOMPARE(int(choice.rule), int(DelayRule::FirstMinimum));
        QCOMPARE(caoEstimates(flow, flow.size(), choice.tau).suggested, 3);
    }

    void portraitPoints_data()
    {
        QTest::addColumn<int>("dimension");
        QTest::newRow("2: x(t) against x(t + tau)") << 2;
        QTest::newRow("3: x(t + 2 tau) as colour") << 3;
    }
    void portraitPoints()
    {
        QFETCH(int, dimension);
        // The largest magnitude is 4, and coordinates are divided by it: 2, -4, 1, 3 become 0.5,
        // -1, 0.25, 0.75.
        const TArray x{2, -4, 1, 3, -2, 0};
        const DelayPortraitPoints points(x, Maxa(x, x.size()), 2, dimension);
        // Each dimension after the first costs one delay of 2 samples: 6 - 2 = 4 points, or 6 - 4
        // = 2.
        QCOMPARE(points.count(), std::size_t(dimension == 2 ? 4 : 2));
        QVector<double> xs, ys, colours;
        // The range asked for, up to 100, runs past the points there are and has to be cut to
        // them.
        points.appendTo(0, 100, xs, ys, &colours);
        // The expected values are listed for two dimensions; mid() shortens them to the two points
        // that three dimensions leave.
        QCOMPARE(xs, (QVector<double>{0.5, -1, 0.25, 0.75}.mid(0, xs.size())));
        QCOMPARE(ys, (QVector<double>{0.25, 0.75, -0.5, 0}.mid(0, ys.size())));
        if (dimension == 3)
            QCOMPARE(colours, (QVector<double>{-0.5, 0}));
        else
            QVERIFY(colours.isEmpty());
    }
};

// Runs without an application object, as nothing here needs an event loop. The .moc file is
// included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_APPLESS_MAIN(TestDelayEmbedding)
#include "tst_delayembedding.moc"
