/*
 * Exercises a chart widget as a user would, by sending it synthetic mouse and wheel events and
 * then checking its axis ranges, signals, read-out text and rendered pixels. The helpers at the
 * top build a shown chart, play the gestures, fill graphs and convert axis coordinates to pixels,
 * so the tests can state what they expect in axis units. Tests that need a chart build their own,
 * so no zoom or data carries over from one to the next. Expected positions come from the live
 * axes, so they have to be taken while the axes are in the state they describe: before a gesture
 * for its target, after a layout change for a pixel.
 */
#include "AppTestMain.h"
#include "app/ChartDrawing.h"
#include "app/VespralChart.h"

#include <QContextMenuEvent>

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A chart of the time graph's size with the axes the program gives its charts.
std::unique_ptr<VespralChart> makeChart(int zoomSteps)
{
    // The step count decides how a rectangle zoom behaves in the tests: with 1 it is complete when
    // the mouse release returns, with more it is still running then and needs the event loop to
    // finish.
    auto chart = std::make_unique<VespralChart>();
    chart->resize(723, 554);
    chart->setBackground(Qt::white);
    chart->setHomeRange(QCPRange(0, 1), QCPRange(-1.01, 1.01));
    chart->setZoomSteps(zoomSteps);
    chart->show();
    // A window that is not exposed in time gives a warning and no failure here, so the test goes
    // on and its own checks decide.
    if (!QTest::qWaitForWindowExposed(chart.get()))
        qWarning("chart window not exposed");
    // Lays the chart out at its final size, since the callers convert between pixels and
    // coordinates before anything else would draw it.
    chart->replot();
    return chart;
}

// Plays a whole gesture in the widget's own coordinates: press, a move to the midpoint, a move to
// the end, release. The halfway move gives the chart a position under way, as a real drag does.
// Nothing here waits, so a caller sees the state the chart is in directly after the release.
void drag(QWidget *w, Qt::MouseButton button, QPoint from, QPoint to)
{
    QTest::mousePress(w, button, {}, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, button, {}, to);
}

// Compares channel by channel, so a colour must be close in red, green and blue alike. The default
// of 40 leaves room for antialiased line edges: (255, 40, 40) still counts as red, (255, 41, 0)
// does not.
bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// True when a pixel of the colour lies within radius of p.
bool colourNear(const QImage &image, QPointF p, QColor colour, int radius = 1)
{
    // Searches a square of 2 * radius + 1 pixels a side: 3 by 3 by default, 7 by 7 for the tests
    // that want a wider area free of the colour.
    for (int dx = -radius; dx <= radius; ++dx)
        for (int dy = -radius; dy <= radius; ++dy) {
            // Rounds to the nearest pixel, where a cast alone would shift positions toward zero.
            // Points beyond the image are skipped before they are read, so a position outside it
            // counts as not found.
            const QPoint q(int(std::lround(p.x())) + dx, int(std::lround(p.y())) + dy);
            if (image.rect().contains(q) && near(image.pixelColor(q), colour))
                return true;
        }
    return false;
}

// Holds for the ranges and layout of the moment, so a result is stale once the chart zooms, pans
// or changes its layout. It matches positions in toPixmap() images as they are rendered at the
// widget's own size.
QPointF toPixel(const QCustomPlot *chart, double x, double y)
{
    return {chart->xAxis->coordToPixel(x), chart->yAxis->coordToPixel(y)};
}

// Sends a vertical wheel turn straight to the widget, and the chart has handled it when this
// returns. A delta of 120 is one notch of an ordinary mouse wheel, positive when turned away from
// the user.
void wheel(QWidget *w, QPoint at, int delta)
{
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// A flat line of 101 points at the given level, x = 0, 0.01, ..., 1.
FastGraph *flatGraph(VespralChart *chart, double level, const QString &name)
{
    // The chart made the graph and the tests never delete it; the pointer is for use while the
    // chart lives.
    FastGraph *graph = chart->addFastGraph();
    graph->setName(name);
    QVector<double> x(101), y(101, level);
    for (int i = 0; i <= 100; ++i)
        x[i] = i / 100.0;
    // The last argument says the keys are already in ascending order, which the loop above
    // guarantees; unsorted keys must not be passed this way.
    graph->addData(x, y, true);
    return graph;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named with _data supplies the rows for the
// one it is named after. As the class with Q_OBJECT is defined in a .cpp file, the moc output has
// to be included at the end.
class TestChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dragDownRightZoomsIntoRectangle_data()
    {
        // One step takes the path without animation, the other two the animated one, with ten
        // times as many steps in the last row to show that duration does not grow with them.
        QTest::addColumn<int>("steps");
        QTest::newRow("at once") << 1;
        QTest::newRow("portraits") << 10;
        QTest::newRow("graph") << 100;
    }
    void dragDownRightZoomsIntoRectangle()
    {
        QFETCH(int, steps);
        auto chart = makeChart(steps);
        const QPoint from(200, 150), to(420, 330);
        // Taken before the drag, because the zoom changes the very axes that do the conversion.
        const QCPRange wantX(chart->xAxis->pixelToCoord(from.x()), chart->xAxis->pixelToCoord(to.x()));
        // Pixel rows count downward while the axis counts upward, so the end of the drag at row
        // 330 gives the lower bound and its start at row 150 the upper.
        const QCPRange wantY(chart->yAxis->pixelToCoord(to.y()), chart->yAxis->pixelToCoord(from.y()));
        QSignalSpy zoomed(chart.get(), &VespralChart::zoomed);
        QSignalSpy unzoomed(chart.get(), &VespralChart::unzoomed);
        QSignalSpy replots(chart.get(), &QCustomPlot::afterReplot);
        QElapsedTimer clock;
        clock.start();

        drag(chart.get(), Qt::LeftButton, from, to);
        // The chart counts as zoomed from the release on, even while the view is still moving to
        // the rectangle.
        QVERIFY(chart->isZoomed());
        if (steps > 1) {
            // The signal marks the end of the animation, so none may have come by now. It also
            // means the wait below cannot miss it.
            QCOMPARE(zoomed.count(), 0);
            QVERIFY(zoomed.wait(3000));
            // At 100 steps this leaves less than 15 ms a step, so a fixed, longer delay for each
            // step would fail the last row.
            QVERIFY2(clock.elapsed() < 1500, "the animation lasts about the same whatever its steps");
            QVERIFY2(replots.count() >= 3, "the zoom is animated through intermediate views");
        }
        QCOMPARE(zoomed.count(), 1);
        QCOMPARE(unzoomed.count(), 0);
        QCOMPARE(chart->zoomDepth(), 1);
        QVERIFY(qFuzzyCompare(chart->xAxis->range().lower, wantX.lower));
        QVERIFY(qFuzzyCompare(chart->xAxis->range().upper, wantX.upper));
        QVERIFY(qFuzzyCompare(chart->yAxis->range().lower, wantY.lower));
        QVERIFY(qFuzzyCompare(chart->yAxis->range().upper, wantY.upper));
    }

    void otherDragsUndoOrIgnore_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("undoes");
        // Both undoing rows end above their start, one to the left and one to the right. The click
        // moves 2 pixels across and 1 down, which is down and right like a zoom but too small to
        // be one.
        QTest::newRow("toward upper left") << QPoint(400, 300) << QPoint(250, 180) << true;
        QTest::newRow("toward upper right") << QPoint(250, 300) << QPoint(400, 180) << true;
        QTest::newRow("a click") << QPoint(300, 300) << QPoint(302, 301) << false;
    }
    void otherDragsUndoOrIgnore()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(bool, undoes);
        auto chart = makeChart(1);
        // Two zooms are stacked so that undoing can be told from stepping back: an undo has to
        // reach depth 0, not 1. With one zoom step the ranges are final after each drag.
        drag(chart.get(), Qt::LeftButton, QPoint(150, 120), QPoint(350, 260));
        drag(chart.get(), Qt::LeftButton, QPoint(150, 120), QPoint(350, 260));
        QCOMPARE(chart->zoomDepth(), 2);
        const QCPRange zoomedX = chart->xAxis->range();
        QSignalSpy zoomed(chart.get(), &VespralChart::zoomed);
        QSignalSpy unzoomed(chart.get(), &VespralChart::unzoomed);

        drag(chart.get(), Qt::LeftButton, from, to);
        QCOMPARE(zoomed.count(), 0);
        QCOMPARE(unzoomed.count(), undoes ? 1 : 0);
        QCOMPARE(chart->isZoomed(), !undoes);
        if (undoes) {
            QCOMPARE(chart->zoomDepth(), 0);
            QCOMPARE(chart->xAxis->range(), QCPRange(0, 1));
            QCOMPARE(chart->yAxis->range(), QCPRange(-1.01, 1.01));
        } else {
            // QCPRange compares its bounds exactly, so a click may not shift the view even
            // slightly.
            QCOMPARE(chart->xAxis->range(), zoomedX);
        }
    }

    void undoZoomRestoresHomeAndAlwaysSignals()
    {
        auto chart = makeChart(10);
        QSignalSpy unzoomed(chart.get(), &VespralChart::unzoomed);
        // The chart is at home already, and the signal still has to come once, so receivers can
        // rely on an answer to each undo.
        chart->undoZoom();
        QCOMPARE(unzoomed.count(), 1);

        // Also in the middle of an animation and after panning.
        drag(chart.get(), Qt::MiddleButton, QPoint(300, 300), QPoint(360, 240));
        drag(chart.get(), Qt::LeftButton, QPoint(150, 120), QPoint(350, 260));
        // Guards the test itself: if the animation were over by now, the undo below would not show
        // that it can interrupt one.
        QVERIFY(chart->isZoomAnimating());
        QSignalSpy zoomed(chart.get(), &VespralChart::zoomed);
        chart->undoZoom();
        QCOMPARE(unzoomed.count(), 2);
        QVERIFY(!chart->isZoomed());
        QVERIFY(!chart->isZoomAnimating());
        // The comparison with 0.0 is relative and leaves no tolerance at zero, so the home range
        // has to be restored as it was set, not approached by calculating back.
        QCOMPARE(chart->xAxis->range().lower, 0.0);
        QCOMPARE(chart->xAxis->range().upper, 1.0);
        QCOMPARE(chart->yAxis->range().lower, -1.01);
        QCOMPARE(chart->yAxis->range().upper, 1.01);
        // Waits past the time the interrupted animation would have ended. A step still pending
        // would move the axes again or send a late zoomed signal, and the two checks below would
        // catch it.
        QTest::qWait(VespralChart::kZoomAnimationMs + 100);
        QCOMPARE(zoomed.count(), 0);
        QCOMPARE(chart->xAxis->range(), QCPRange(0, 1));
    }

    void middleDragPansBothAxes()
    {
        auto chart = makeChart(10);
        // Pixels per axis unit: the plot's width covers 1 unit in x and its height 2.02 units,
        // from -1.01 to 1.01.
        const double pxPerX = chart->axisRect()->width() / 1.0;
        const double pxPerY = chart->axisRect()->height() / 2.02;
        QSignalSpy zoomed(chart.get(), &VespralChart::zoomed);
        QSignalSpy unzoomed(chart.get(), &VespralChart::unzoomed);

        // The pointer goes 50 pixels right and 60 up. For the content to follow, both bounds of
        // each axis drop by that distance in axis units, so the view keeps its size.
        drag(chart.get(), Qt::MiddleButton, QPoint(300, 300), QPoint(350, 240));
        // The content follows the pointer: right and up.
        QVERIFY(std::abs(chart->xAxis->range().lower - (0 - 50 / pxPerX)) < 1e-9);
        QVERIFY(std::abs(chart->xAxis->range().upper - (1 - 50 / pxPerX)) < 1e-9);
        QVERIFY(std::abs(chart->yAxis->range().lower - (-1.01 - 60 / pxPerY)) < 1e-9);
        QVERIFY(std::abs(chart->yAxis->range().upper - (1.01 - 60 / pxPerY)) < 1e-9);
        // Panning is no zoom and must not be reported as one, nor as an undo.
        QCOMPARE(zoomed.count(), 0);
        QCOMPARE(unzoomed.count(), 0);
    }

    void readoutNamesTheNearestPointOfTheNearestCurve()
    {
        auto chart = makeChart(1);
        // The two graphs differ in more than level: the upper one is given a description for its
        // read-out, the lower one just a name, so both forms of the text are covered.
        FastGraph *upper = flatGraph(chart.get(), 0.5, QStringLiteral("Upper"));
        flatGraph(chart.get(), -0.5, QStringLiteral("Lower"));
        upper->setReadout({QStringLiteral("Upper"), Smoothing::LeastSquares, 3, false, 2.0});

        // The height 0.3 is 0.2 from the upper line and 0.8 from the lower. Points are 0.01 apart,
        // so 0.402 is nearest to point 40. In the expected text sample 40 falls at 20 s, half a
        // second a sample, and 0.5 was 1 before normalisation.
        chart->showReadoutAt(toPixel(chart.get(), 0.402, 0.3).toPoint());
        QCOMPARE(chart->readoutText(),
                 QStringLiteral("Upper — LSM 3\nSample 40, t = 20 s\nValue 0.5 (before normalisation 1)"));
        // The height -0.2 is 0.3 from the lower line and 0.7 from the upper, and 0.698 is nearest
        // to point 70 at 0.70. Without a description the text falls back to the name, the point's
        // index and its value.
        chart->showReadoutAt(toPixel(chart.get(), 0.698, -0.2).toPoint());
        QCOMPARE(chart->readoutText(), QStringLiteral("Lower\nPoint 70\nValue -0.5"));
        // Off the plot, nothing.
        chart->showReadoutAt(QPoint(2, 2));
        QCOMPARE(chart->readoutText(), QString());
    }

    void readoutOnAPortraitFollowsTheCurveAsItGrows()
    {
        auto chart = makeChart(1);
        FastCurve *curve = chart->addFastCurve();
        curve->setReadout({QStringLiteral("Flow"), Smoothing::LeastSquares, 7, QStringLiteral("Flow"),
                           QStringLiteral("d(Flow)"), 4.0, 2.0});
        // Gives point k at an angle of k / 100 radians. The height is doubled because the y axis
        // spans about twice the x axis, so the curve is well spread over the plot.
        auto circle = [](int k, double radius) {
            return QPointF(0.5 + radius * std::cos(k * 0.01), radius * 2 * std::sin(k * 0.01));
        };
        auto hover = [&chart](QPointF p) { chart->showReadoutAt(toPixel(chart.get(), p.x(), p.y()).toPoint()); };
        for (int k = 0; k < 300; ++k)
            curve->addData(k, circle(k, 0.4).x(), circle(k, 0.4).y());
        // Index 150 gives t = 75 s, two samples a second. This first hover also matters for the
        // rest: it makes the chart search the curve before more points are added.
        hover(circle(150, 0.4));
        QVERIFY2(chart->readoutText().startsWith(QStringLiteral("Flow — LSM 7\nSample 150, t = 75 s\nFlow = ")),
                 qPrintable(chart->readoutText()));
        // Drawn on, as an animation does: the new points are found.
        for (int k = 300; k < 600; ++k)
            curve->addData(k, circle(k, 0.4).x(), circle(k, 0.4).y());
        // Index 500 did not exist at the first hover. All 600 points span less than 6 radians,
        // short of a full turn, so no earlier point lies at the same place.
        hover(circle(500, 0.4));
        QVERIFY2(chart->readoutText().contains(QStringLiteral("Sample 500,")), qPrintable(chart->readoutText()));
        // Drawn anew with as many points elsewhere: the old places are forgotten.
        curve->data()->clear();
        for (int k = 0; k < 600; ++k)
            curve->addData(k, circle(k + 300, 0.2).x(), circle(k + 300, 0.2).y());
        // Point k now lies at the angle of k + 300, so the place of 320 belongs to sample 20. The
        // count is 600 as before, so a search that noticed changes by the number of points alone
        // would answer from the old circle.
        hover(circle(320, 0.2));
        QVERIFY2(chart->readoutText().contains(QStringLiteral("Sample 20,")), qPrintable(chart->readoutText()));
    }

    void readoutOnAnEmptyChartOrASinglePoint()
    {
        auto chart = makeChart(1);
        chart->addFastGraph();
        chart->addFastCurve();
        // Two plottables without data must give no text, rather than an index into nothing.
        chart->showReadoutAt(QPoint(300, 300));
        QCOMPARE(chart->readoutText(), QString());

        // A curve of a single point is found from anywhere on the plot.
        FastGraph *single = chart->addFastGraph();
        single->setName(QStringLiteral("One"));
        single->addData(0.0, 0.25);
        // The pointer is far from the point at (0, 0.25), which shows that the read-out sets no
        // limit on distance within the plot.
        chart->showReadoutAt(QPoint(600, 100));
        QCOMPARE(chart->readoutText(), QStringLiteral("One\nPoint 0\nValue 0.25"));
    }

    // Hovering shows the read-out; pressing any button puts it away, and zooming, panning and
    // the context menu work as without it.
    void readoutStaysOutOfTheWay()
    {
        auto chart = makeChart(1);
        flatGraph(chart.get(), 0.5, QStringLiteral("Upper"));
        // Without this policy Qt does not turn a context menu event into the signal that the spy
        // counts.
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        QSignalSpy menu(chart.get(), &QWidget::customContextMenuRequested);
        QTest::mouseMove(chart.get(), QPoint(300, 200));
        // Polls while the event loop runs, since the read-out need not appear within the mouse
        // move itself.
        QTRY_VERIFY(!chart->readoutText().isEmpty());

        drag(chart.get(), Qt::LeftButton, QPoint(150, 120), QPoint(350, 260));
        QCOMPARE(chart->zoomDepth(), 1);
        QCOMPARE(chart->readoutText(), QString());

        // Shown again before each further gesture; otherwise the checks that it goes away would
        // pass with nothing to put away.
        chart->showReadoutAt(QPoint(300, 200));
        QVERIFY(!chart->readoutText().isEmpty());
        const QCPRange before = chart->xAxis->range();
        drag(chart.get(), Qt::MiddleButton, QPoint(300, 300), QPoint(350, 300));
        // A drag to the right brings smaller x values into view, so the lower bound falls. The
        // depth stays 1 because a pan adds no zoom level.
        QVERIFY(chart->xAxis->range().lower < before.lower);
        QCOMPARE(chart->zoomDepth(), 1);

        chart->showReadoutAt(QPoint(300, 200));
        // The press, then the menu request the platform makes of it.
        QTest::mouseClick(chart.get(), Qt::RightButton, {}, QPoint(300, 200));
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(300, 200), chart->mapToGlobal(QPoint(300, 200)));
        QApplication::sendEvent(chart.get(), &request);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(chart->readoutText(), QString());

        chart->showReadoutAt(QPoint(300, 200));
        // The pointer leaving the widget puts the read-out away too, without a button.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(chart.get(), &leave);
        QCOMPARE(chart->readoutText(), QString());
    }

    void wheelZoomsAroundThePointerOntoTheZoomStack()
    {
        auto chart = makeChart(100);
        const QPoint at(250, 180);
        // The coordinates under the pointer at full view, kept to check that both notches leave
        // them in place.
        const double x = chart->xAxis->pixelToCoord(at.x()), y = chart->yAxis->pixelToCoord(at.y());
        QSignalSpy zoomed(chart.get(), &VespralChart::zoomed);
        QSignalSpy unzoomed(chart.get(), &VespralChart::unzoomed);

        // Out of the full view there is nothing further out.
        wheel(chart.get(), at, -120);
        QCOMPARE(zoomed.count() + unzoomed.count(), 0);
        QCOMPARE(chart->xAxis->range(), QCPRange(0, 1));

        wheel(chart.get(), at, 120);
        wheel(chart.get(), at, 120);
        // Both signals are there without waiting although the chart is set to 100 steps: wheel
        // zooms are not animated.
        QCOMPARE(zoomed.count(), 2);
        QCOMPARE(chart->zoomDepth(), 2);
        QVERIFY(chart->isZoomed());
        // Each notch divides the range by 1.25, and 1.25 * 1.25 = 1.5625, so two leave 0.64 of the
        // x range and 1.2928 of the 2.02 in y.
        QVERIFY(std::abs(chart->xAxis->range().size() - 1.0 / 1.5625) < 1e-12);
        QVERIFY(std::abs(chart->yAxis->range().size() - 2.02 / 1.5625) < 1e-12);
        // The point under the pointer stays under it.
        QVERIFY(std::abs(chart->xAxis->pixelToCoord(at.x()) - x) < 1e-9);
        QVERIFY(std::abs(chart->yAxis->pixelToCoord(at.y()) - y) < 1e-9);

        // Back out as far as the full view: the zoom is undone, as a rectangle dragged back does.
        wheel(chart.get(), at, -120);
        // Two notches in take two out: after the first the chart is still zoomed and has sent no
        // unzoomed signal.
        QVERIFY(chart->isZoomed());
        wheel(chart.get(), at, -120);
        QCOMPARE(unzoomed.count(), 1);
        QVERIFY(!chart->isZoomed());
        QCOMPARE(chart->zoomDepth(), 0);
        QCOMPARE(chart->xAxis->range(), QCPRange(0, 1));
        QCOMPARE(chart->yAxis->range(), QCPRange(-1.01, 1.01));

        // On top of a rectangle zoom, even while it is animated; undo returns to the full view.
        drag(chart.get(), Qt::LeftButton, QPoint(150, 120), QPoint(350, 260));
        QVERIFY(chart->isZoomAnimating());
        // A delta of 240 is two notches in one event and adds a single level, so the depth becomes
        // 2 with the rectangle's. The wheel also ends the running animation instead of waiting for
        // it.
        wheel(chart.get(), QPoint(250, 190), 240);
        QVERIFY(!chart->isZoomAnimating());
        QCOMPARE(chart->zoomDepth(), 2);
        chart->undoZoom();
        QCOMPARE(chart->xAxis->range(), QCPRange(0, 1));
        // The count includes the one from wheeling out above. Undo drops both levels at once and
        // reports it once.
        QCOMPARE(unzoomed.count(), 2);
    }

    void requestRepaintCoalesces()
    {
        auto chart = makeChart(10);
        QSignalSpy replots(chart.get(), &QCustomPlot::afterReplot);
        for (int i = 0; i < 1000; ++i)
            chart->requestRepaint();
        // No repaint happens inside a request; a thousand of them leave one pending for the event
        // loop to carry out.
        QCOMPARE(replots.count(), 0);
        QTRY_COMPARE(replots.count(), 1);

        // An animation ticking every millisecond for 300 ms.
        replots.clear();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300) {
            chart->requestRepaint();
            // Timers need a running event loop to fire, so each turn gives it up to a millisecond
            // before the next request.
            QEventLoop().processEvents(QEventLoop::AllEvents, 1);
        }
        // The lower bound matters as much as the upper: if each request put the repaint off anew,
        // steady requests would starve it and the chart would freeze during an animation.
        QVERIFY2(replots.count() >= 3, qPrintable(QString::number(replots.count())));
        // At most one repaint an interval, with 3 to spare for the ends of the period and uneven
        // timing.
        QVERIFY2(replots.count() <= 300 / VespralChart::kRepaintIntervalMs + 3, qPrintable(QString::number(replots.count())));
    }

    void fastCurveKeepsInsertionOrderAndDraws()
    {
        auto chart = makeChart(10);
        FastCurve *curve = chart->addFastCurve();
        curve->setPen(QPen(Qt::red, 2));
        // A loop that goes back on itself in x, with many points closer than a pixel.
        const int n = 20000;
        QVector<double> x(n), y(n);
        for (int i = 0; i < n; ++i) {
            // Dividing by n - 1 puts the last point at a full turn, so the loop closes on its
            // start.
            const double t = 2 * M_PI * i / (n - 1);
            x[i] = 0.5 + 0.4 * std::cos(t);
            y[i] = 0.8 * std::sin(2 * t);
        }
        curve->addData(x, y);
        QCOMPARE(curve->dataCount(), n);
        // The first point has the largest x of all, 0.9, and x falls from there. Sorting by x, as
        // a graph does, would move it to the end and fail these checks.
        for (int i : {0, 1, n / 3, n / 2, n - 1}) {
            QCOMPARE(curve->data()->at(i)->key, x[i]);
            QCOMPARE(curve->data()->at(i)->value, y[i]);
        }

        const QImage image = chart->toPixmap().toImage();
        // Steps of 500 points give 40 places around the loop.
        for (int i = 0; i < n; i += n / 40)
            QVERIFY2(colourNear(image, toPixel(chart.get(), x[i], y[i]), Qt::red), qPrintable(QString::number(i)));
        // The loop reaches 0.8 at its highest, so a spot at 0.95 must be free of red. This catches
        // stray strokes that the checks along the curve would not.
        QVERIFY(!colourNear(image, toPixel(chart.get(), 0.5, 0.95), Qt::red, 3));
    }

    void fastCurveClipsLinesThatLeaveTheView()
    {
        auto chart = makeChart(1);
        FastCurve *curve = chart->addFastCurve();
        curve->setPen(QPen(Qt::red, 2));
        // One long segment through the view from far outside, then back outside.
        curve->addData({-1e9, 1e9, 1e9}, {-1e9, 1e9, -1e9});
        const QImage image = chart->toPixmap().toImage();
        // y = x across the view; the return leg lies outside it.
        for (double t : {0.1, 0.5, 0.9})
            QVERIFY(colourNear(image, toPixel(chart.get(), t, t), Qt::red));
        QVERIFY(!colourNear(image, toPixel(chart.get(), 0.9, -0.5), Qt::red, 3));
    }

    void pixelPolylineMergesSubpixelSteps()
    {
        // The run goes from 10 to 20 in steps of a hundredth of a pixel, then jumps to 60, all
        // within the rectangle.
        ChartDrawing::PixelPolyline line(QRectF(0, 0, 100, 100));
        for (int i = 0; i <= 1000; ++i)
            line.add(QPointF(10 + i * 0.01, 50));
        line.add(QPointF(60, 50));
        const QPolygonF out = line.finish();
        // Every 0.5 px at most one point; the run's end kept exactly; a NaN closes the run.
        QVERIFY(out.size() <= 10 / 0.5 + 4);
        QVERIFY(out.size() >= 10 / 0.5);
        QCOMPARE(out.first(), QPointF(10, 50));
        QCOMPARE(out.at(out.size() - 2), QPointF(60, 50));
        QVERIFY(std::isnan(out.last().x()));
        // Stops before the last two entries. The run's end is kept wherever it falls, so the
        // spacing is not asked of it, and a comparison with the NaN would be false.
        for (int i = 1; i + 2 < out.size(); ++i)
            QVERIFY(out.at(i).x() - out.at(i - 1).x() >= 0.5);
    }

    void wideGraphLineHasNoGapsBetweenChunks_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("waves");
        // With 100 points a segment is several pixels long, and its straight line stays within a
        // fraction of a pixel of the sine. With 100000 points more than a hundred share each pixel
        // column.
        QTest::newRow("sparse, long segments") << 100 << 1.0;
        QTest::newRow("dense, sampled columns") << 100000 << 20.0;
    }
    void wideGraphLineHasNoGapsBetweenChunks()
    {
        QFETCH(int, points);
        QFETCH(double, waves);
        auto chart = makeChart(10);
        FastGraph *graph = chart->addFastGraph();
        graph->setPen(QPen(Qt::blue, 2));
        auto curve = [waves](double key) { return 0.9 * std::sin(2 * M_PI * waves * key); };
        QVector<double> x(points), y(points);
        for (int i = 0; i < points; ++i) {
            x[i] = double(i) / (points - 1);
            y[i] = curve(x[i]);
        }
        graph->addData(x, y, true);
        const QImage image = chart->toPixmap().toImage();
        const QRect r = chart->axisRect()->rect();
        // Every pixel column of the plot shows the line within two rows of where it passes.
        for (int px = r.left() + 2; px < r.right() - 2; ++px) {
            const double row = chart->yAxis->coordToPixel(curve(chart->xAxis->pixelToCoord(px)));
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                found = near(image.pixelColor(px, int(std::lround(row)) + dy), Qt::blue);
            QVERIFY2(found, qPrintable(QString::number(px)));
        }
    }

    void view3DDrawsEachSeriesAsRibbonInItsSlot()
    {
        auto chart = makeChart(10);
        const QColor colours[] = {Qt::red, Qt::blue};
        const double levels[] = {0.5, -0.5};
        for (int s = 0; s < 2; ++s) {
            FastGraph *graph = chart->addFastGraph();
            graph->setPen(QPen(colours[s], 2));
            graph->addData({0.0, 1.0}, {levels[s], levels[s]}, true);
        }
        // Kept as the reference for the last check of this test.
        const QImage flat = chart->toPixmap().toImage();
        chart->setView3D(true);
        const QImage deep = chart->toPixmap().toImage();
        QVERIFY(flat != deep);
        QCOMPARE(deep.size(), chart->size());

        const QPointF depth = chart->depthOffset();
        // The depth goes 5 % of the width to the right, 36.15 pixels here, and 14 pixels up,
        // negative because rows count downward.
        QCOMPARE(depth, QPointF(723 * 0.05, -14));
        // The plot has to give up room at its right for the depth to fit, so it may reach no
        // further than 686.85.
        QVERIFY(chart->axisRect()->rect().right() <= chart->width() - depth.x());
        for (int s = 0; s < 2; ++s) {
            // Asked after the 3D rendering, as the narrower plot moves the pixel of a given
            // coordinate.
            const QPointF onLine = toPixel(chart.get(), 0.5, levels[s]);
            // Two series share the depth, half each. Series 0 runs from 0 to 0.5 of it and series
            // 1 from 0.5 to 1, so the second starts 18.075 pixels right and 7 up of its flat
            // place.
            const QPointF front = onLine + depth * (s / 2.0);
            const QPointF middle = onLine + depth * ((s + 0.5) / 2.0);
            const QPointF back = onLine + depth * ((s + 1) / 2.0);
            QVERIFY2(colourNear(deep, front, colours[s]), qPrintable(QString::number(s)));
            QVERIFY2(colourNear(deep, back, colours[s]), qPrintable(QString::number(s)));
            // The ribbon's edges carry the pen's colour and the face between them its shade. One
            // pixel is read here, with a tolerance of 12 so that the pen's colour is less easily
            // taken for the shade.
            QVERIFY2(near(deep.pixelColor(middle.toPoint()), ChartDrawing::ribbonShade(colours[s]), 12),
                     qPrintable(QString::number(s)));
        }
        // The back wall's edge stands beside the front one.
        const QRect r = chart->axisRect()->rect();
        // Looks 14 pixels above the middle of the plot's top edge, where the wall's upper edge is
        // drawn in mid grey.
        QVERIFY(colourNear(deep, QPointF(r.center().x(), r.top() + depth.y()), QColor(0x80, 0x80, 0x80)));

        chart->setView3D(false);
        // Pixel for pixel the same as before, so switching back must restore the layout as well as
        // the drawing.
        QCOMPARE(chart->toPixmap().toImage(), flat);
    }
};

VESPRAL_APP_TEST_MAIN(TestChart)
#include "tst_chart.moc"
