// A Graph curve drawn from its compact source gives the picture of the same curve drawn from
// every one of its points, pixel for pixel, at any size, zoom and pan.
#include "AppTestMain.h"
#include "app/VespralChart.h"
#include "core/analysis/DrawnCurve.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <random>

namespace {

// Names what the graph shows: the values themselves, the spline through them, or the slopes of
// that spline. The test tables carry it as int, and the tests cast it back.
enum class Kind { Raw, Spline, SplineSlopes };

// A random walk with a few spikes: many columns hold both extremes away from their ends.
TArray walk(std::size_t n, unsigned seed)
{
    // The fixed seed gives the same walk at every run. Both charts of a test are made from one
    // array, so the exact numbers do not matter to the comparison.
    std::mt19937_64 random(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    TArray values(n);
    double v = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        v += step(random);
        // The spike goes into the stored value and not into v, so the walk continues from its old
        // level. For 4000 values the spikes are at 13, 1010, 2007 and 3004.
        values[i] = (i % 997 == 13) ? v + 40.0 : v;
    }
    return values;
}

// The arrays are filled before the source is made over them, and both then go into one DrawnCurve.
// Moving the unique_ptr leaves the arrays at their address, so nothing that points into them is
// disturbed.
std::shared_ptr<DrawnCurve> makeCurve(Kind kind, std::size_t samples)
{
    auto arrays = std::make_unique<CurveArrays>();
    const TArray values = walk(samples, 7);
    CurveSource source;
    if (kind == Kind::Raw) {
        arrays->values = values;
        source = CurveSource::ofArray(arrays->values, Maxa(values, values.size()), std::int64_t(samples));
    } else {
        SplineResult spline;
        splinePiecesOnly(values, samples, spline);
        // Only the coefficients are moved out of the result; its maxima and count are still read
        // below.
        arrays->pieces = std::move(spline.coefficients);
        const bool slopes = kind == Kind::SplineSlopes;
        // The slopes come with their own maximum, not that of the values. The count is the
        // spline's, as it has many more points than there are samples.
        source = CurveSource::ofSpline(SplinePieces::of(arrays->pieces), slopes,
                                       slopes ? spline.derivativesMax : spline.valuesMax, std::int64_t(spline.count));
    }
    return std::make_shared<DrawnCurve>(source, std::move(arrays));
}

// The graph pointers own nothing and hold only as long as the charts. Returning or moving a Charts
// keeps them good, since the charts themselves stay where they are on the heap.
struct Charts
{
    std::unique_ptr<VespralChart> compact, full;
    FastGraph *compactGraph = nullptr;
    FastGraph *fullGraph = nullptr;
};

// The size is set directly because the charts are never shown. The white background matters to the
// count of coloured pixels: white has full green, so it is not taken for the red curve.
std::unique_ptr<VespralChart> makeChart(QSize size)
{
    auto chart = std::make_unique<VespralChart>();
    chart->resize(size);
    chart->setBackground(Qt::white);
    return chart;
}

FastGraph *addGraph(VespralChart *chart, double width)
{
    FastGraph *graph = chart->addFastGraph();
    // Pure red at full strength, which the pixel count in compactDrawingEqualsEveryPoint looks
    // for.
    graph->setPen(QPen(QColor(0xFF, 0x00, 0x00), width));
    graph->setLineStyle(QCPGraph::lsLine);
    return graph;
}

// The same curve in two charts: from the compact source, and from every point in the container
// as the point-by-point path gives them.
Charts makeCharts(Kind kind, std::size_t samples, QSize size, double width)
{
    Charts c;
    c.compact = makeChart(size);
    c.full = makeChart(size);
    c.compactGraph = addGraph(c.compact.get(), width);
    c.fullGraph = addGraph(c.full.get(), width);
    // One curve serves both graphs, so a difference in the pictures can come only from the way
    // they are drawn.
    const std::shared_ptr<DrawnCurve> curve = makeCurve(kind, samples);
    QVector<QCPGraphData> points;
    points.reserve(int(curve->size()));
    curve->source().eachPoint([&points](double key, double value) { points.append(QCPGraphData(key, value)); });
    // The flag tells the container that the points are already sorted, so it does not sort them.
    // This relies on eachPoint giving the keys in ascending order.
    c.fullGraph->data()->set(points, true);
    c.compactGraph->setCurve(curve);
    return c;
}

// The same in part, as an animation shows it: the points before end, with or without those at
// the samples (every 50th from index 49); the container holds the chosen points only.
Charts makePartCharts(Kind kind, std::size_t samples, std::int64_t end, bool skipSamples)
{
    // Starts from the pair with the whole curve; the container is then replaced by the chosen
    // points, while the compact graph is limited by showFirst.
    Charts c = makeCharts(kind, samples, QSize(640, 480), 1.0);
    QVector<QCPGraphData> points;
    std::int64_t index = 0;
    // The source still goes through the whole curve, so the choice is made here by index. With end
    // 5025 and the samples skipped, 49, 99, ... 4999 drop out, 100 indices, and 4925 points
    // remain.
    c.compactGraph->curve()->source().eachPoint([&](double key, double value) {
        if (index < end && !(skipSamples && index % 50 == 49))
            points.append(QCPGraphData(key, value));
        // Points left out are counted too, because end and the sample positions are indices into
        // the whole curve.
        ++index;
    });
    c.fullGraph->data()->set(points, true);
    c.compactGraph->showFirst(end, skipSamples);
    return c;
}

// Gives both charts the same view. The pictures are rendered afterwards by toPixmap, so this has
// to come first.
void setView(Charts &c, QCPRange x, QCPRange y, bool view3D)
{
    for (VespralChart *chart : {c.compact.get(), c.full.get()}) {
        chart->xAxis->setRange(x);
        chart->yAxis->setRange(y);
        chart->setView3D(view3D);
    }
}

} // namespace

// No state is kept between tests: each builds its own pair of charts. A slot ending in _data fills
// the rows for the slot of the same name without that ending.
class TestCurveColumns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compactDrawingEqualsEveryPoint_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("samples");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("width");
        QTest::addColumn<QCPRange>("x");
        QTest::addColumn<QCPRange>("y"); // none: the values shown
        QTest::addColumn<bool>("view3D");
        // The band leaves a little room beyond -1 and 1, so the curve's extremes are not drawn on
        // the very edge.
        const QCPRange whole(0, 1), band(-1.05, 1.05);
        const int raw = int(Kind::Raw), spline = int(Kind::Spline), slopes = int(Kind::SplineSlopes);
        QTest::newRow("raw, whole") << raw << 200000 << QSize(723, 554) << 1.0 << whole << band << false;
        QTest::newRow("raw, odd size") << raw << 200000 << QSize(397, 211) << 1.0 << whole << band << false;
        // With the keys spread over 0 to 1, a width of 0.0037 holds about 740 of the 200000
        // points, near the number of pixels across.
        QTest::newRow("raw, zoomed to a few points per pixel") << raw << 200000 << QSize(723, 554) << 1.0
                                                               << QCPRange(0.3, 0.3037) << QCPRange() << false;
        // Here 0.0004 of the curve is about 80 points over some 700 pixels, so single line
        // segments span several columns.
        QTest::newRow("raw, zoomed below a point per pixel") << raw << 200000 << QSize(723, 554) << 1.0
                                                             << QCPRange(0.5, 0.5004) << band << false;
        QTest::newRow("raw, panned past the start") << raw << 200000 << QSize(640, 480) << 1.0
                                                    << QCPRange(-0.25, 0.35) << band << false;
        QTest::newRow("raw, panned past the end") << raw << 200000 << QSize(640, 480) << 1.0 << QCPRange(0.8, 1.3)
                                                  << QCPRange() << false;
        QTest::newRow("raw, wide pen") << raw << 200000 << QSize(723, 554) << 3.0 << whole << band << false;
        QTest::newRow("raw, 3D") << raw << 200000 << QSize(723, 554) << 1.0 << whole << band << true;
        QTest::newRow("spline, whole") << spline << 4000 << QSize(723, 554) << 1.0 << whole << band << false;
        // A width of 0.0013 covers about five of the 4000 pieces; the next row, with 0.00012,
        // covers about half of one.
        QTest::newRow("spline, zoomed into pieces") << spline << 4000 << QSize(900, 500) << 1.0
                                                    << QCPRange(0.41, 0.4113) << QCPRange() << false;
        QTest::newRow("spline, within one piece") << spline << 4000 << QSize(723, 554) << 1.0
                                                  << QCPRange(0.6, 0.60012) << band << false;
        QTest::newRow("spline slopes, whole") << slopes << 4000 << QSize(723, 554) << 2.0 << whole << band << false;
        QTest::newRow("spline slopes, zoomed") << slopes << 4000 << QSize(511, 377) << 1.0 << QCPRange(0.2, 0.23)
                                               << band << false;
    }
    void compactDrawingEqualsEveryPoint()
    {
        QFETCH(int, kind);
        QFETCH(int, samples);
        QFETCH(QSize, size);
        QFETCH(double, width);
        QFETCH(QCPRange, x);
        QFETCH(QCPRange, y);
        QFETCH(bool, view3D);
        Charts c = makeCharts(Kind(kind), std::size_t(samples), size, width);
        // A default QCPRange is 0 to 0, which no row would use as a real view, so it can mark a
        // missing one.
        if (y == QCPRange()) {
            // The values shown, from every point, with a margin.
            bool found = false;
            // The range is asked of the graph with every point, so the view does not depend on the
            // compact path being tested.
            y = c.fullGraph->getValueRange(found, QCP::sdBoth, x);
            QVERIFY(found);
            // The argument is worked out before y changes, so both margins come from the old size:
            // 0.2 to 0.4 becomes 0.18 to 0.42.
            y.expand(QCPRange(y.lower - 0.1 * y.size(), y.upper + 0.1 * y.size()));
        }
        setView(c, x, y, view3D);
        const QImage compact = c.compact->toPixmap().toImage();
        const QImage full = c.full->toPixmap().toImage();
        QCOMPARE(compact.size(), full.size());
        // A picture with nothing drawn would compare equal too.
        const QColor white(Qt::white);
        int coloured = 0;
        // Looks at every third pixel of every third row, which at 723 by 554 makes 241 * 185 =
        // 44585 looks. The thresholds pass strong red and leave out white and pale edge pixels.
        for (int yy = 0; yy < compact.height(); yy += 3)
            for (int xx = 0; xx < compact.width(); xx += 3)
                coloured += compact.pixelColor(xx, yy).red() > 200 && compact.pixelColor(xx, yy).green() < 80;
        QVERIFY(coloured > 20);
        QCOMPARE(compact, full);
    }

    // Zooming and panning one chart step by step keeps it equal to the other.
    void followsZoomAndPan()
    {
        // The same pair goes through all the steps, so anything a graph keeps from one drawing to
        // the next is put to the test as well.
        Charts c = makeCharts(Kind::Raw, 300000, QSize(723, 554), 1.0);
        QCPRange x(0, 1);
        for (int step = 0; step < 12; ++step) {
            // Every third step pans right by 37 % of the width; the others cut 20 % on the left
            // and 30 % on the right, halving it. The view goes from 0..1 to 0.2..0.7, then
            // 0.3..0.55, then pans to 0.3925..0.6425.
            x = step % 3 == 2 ? QCPRange(x.lower + x.size() * 0.37, x.upper + x.size() * 0.37)
                              : QCPRange(x.lower + x.size() * 0.2, x.upper - x.size() * 0.3);
            setView(c, x, QCPRange(-1.05, 1.05), false);
            QCOMPARE(c.compact->toPixmap().toImage(), c.full->toPixmap().toImage());
        }
    }

    void partShownEqualsThosePoints_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("skipSamples");
        QTest::addColumn<QCPRange>("x");
        const int raw = int(Kind::Raw), spline = int(Kind::Spline), slopes = int(Kind::SplineSlopes);
        QTest::newRow("raw, a third") << raw << 200000 << 66667 << false << QCPRange(0, 1);
        // The part drawn ends near key 66667 / 200000 = 0.3333, inside this view, so the last line
        // and the empty space after it are both in the picture.
        QTest::newRow("raw, zoomed at the end drawn") << raw << 200000 << 66667 << false << QCPRange(0.33, 0.3337);
        // The end is index 4999, itself a sample position, so the part stops just before that
        // sample. 99 samples are skipped and 4900 points remain.
        QTest::newRow("spline, whole intervals") << spline << 300 << 99 * 50 + 49 << true << QCPRange(0, 1);
        QTest::newRow("spline, zoomed on samples") << spline << 300 << 7449 << true << QCPRange(0.2, 0.23);
        // 5025 is 100 * 50 + 25, so the part ends halfway through an interval.
        QTest::newRow("spline slopes, in an interval") << slopes << 300 << 5025 << true << QCPRange(0, 1);
        QTest::newRow("nothing yet") << spline << 300 << 0 << true << QCPRange(0, 1);
    }
    void partShownEqualsThosePoints()
    {
        QFETCH(int, kind);
        QFETCH(int, samples);
        QFETCH(int, end);
        QFETCH(bool, skipSamples);
        QFETCH(QCPRange, x);
        Charts c = makePartCharts(Kind(kind), std::size_t(samples), end, skipSamples);
        QCOMPARE(c.compactGraph->pointCount(), std::int64_t(c.fullGraph->data()->size()));
        QCOMPARE(c.compactGraph->dataCount(), c.fullGraph->dataCount());
        // The compact graph must answer from its curve and not by filling its container behind the
        // scenes.
        QVERIFY(c.compactGraph->data()->isEmpty());
        bool found = false, fullFound = false;
        const QCPRange values = c.compactGraph->getValueRange(found, QCP::sdBoth, x);
        const QCPRange expected = c.fullGraph->getValueRange(fullFound, QCP::sdBoth, x);
        QCOMPARE(found, fullFound);
        // When no point is in view, both graphs must say so; the ranges then mean nothing and are
        // not compared.
        if (found) {
            QCOMPARE(values.lower, expected.lower);
            QCOMPARE(values.upper, expected.upper);
            QCOMPARE(c.compactGraph->getKeyRange(found).upper, c.fullGraph->getKeyRange(fullFound).upper);
        }
        // The keys lie before the curve, on it, beyond the part shown and past the end, where the
        // nearest point is the last one shown.
        for (double key : {-0.5, 0.0, 0.0199, 0.02, 0.123456, 0.33333, 0.5, 2.0}) {
            const std::int64_t at = c.compactGraph->nearestPoint(key);
            QCOMPARE(at, c.fullGraph->nearestPoint(key));
            // A negative index stands for no point, so point() is not asked for it.
            if (at >= 0)
                QCOMPARE(c.compactGraph->point(at).value, c.fullGraph->point(at).value);
        }
        setView(c, x, found ? QCPRange(expected.lower - 1, expected.upper + 1) : QCPRange(-1, 1), false);
        QCOMPARE(c.compact->toPixmap().toImage(), c.full->toPixmap().toImage());
    }

    void rangesAndReadoutFollowTheCurve()
    {
        Charts c = makeCharts(Kind::Spline, 300, QSize(400, 300), 1.0);
        bool found = false;
        const QCPRange values = c.compactGraph->getValueRange(found);
        QVERIFY(found);
        bool fullFound = false;
        const QCPRange expected = c.fullGraph->getValueRange(fullFound);
        QCOMPARE(values.lower, expected.lower);
        QCOMPARE(values.upper, expected.upper);
        const QCPRange keys = c.compactGraph->getKeyRange(found);
        QCOMPARE(keys.lower, c.fullGraph->getKeyRange(fullFound).lower);
        QCOMPARE(keys.upper, c.fullGraph->getKeyRange(fullFound).upper);
        QCOMPARE(c.compactGraph->dataCount(), c.fullGraph->dataCount());
        // With the whole curve shown, keys outside it must still find a point, so the index goes
        // to point() unchecked.
        for (double key : {-0.5, 0.0, 0.123456, 0.5, 0.77777, 1.0, 2.0}) {
            const std::int64_t at = c.compactGraph->nearestPoint(key);
            QCOMPARE(at, c.fullGraph->nearestPoint(key));
            QCOMPARE(c.compactGraph->point(at).value, c.fullGraph->point(at).value);
        }
    }
};

VESPRAL_APP_TEST_MAIN(TestCurveColumns)
#include "tst_curvecolumns.moc"
