// Animations on a clock the test sets: the Graph run makes up the ticks its timer delivered
// late, and a zoom animation ends where it was going when a pan interrupts it.
#include "AppTestMain.h"
#include "ChartPoints.h"
#include "OpenedWindow.h"

#include "app/AnimationRun.h"
#include "app/VespralChart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>

namespace {

// Delivers one timeout of a running timer, as the event loop does when it fires, without
// letting the real timer fire in between.
void fire(QTimer *timer)
{
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
}

} // namespace

class TestAnimations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void graphRunMakesUpLateTicks()
    {
        QStringList ramp{QStringLiteral("Ramp")};
        for (int k = 0; k <= 100; ++k)
            ramp << QString::number(k);
        OpenedWindow g({QStringList{"t", "0"}, ramp});
        g.w->ComboBox1->setCurrentIndex(1);
        g.w->CheckBox1->click();
        g.w->TrackBar1->setValue(10);
        std::int64_t now = 1000;
        g.w->graphAnimation()->setClock([&now] { return now; });
        g.w->consGraph->click();
        QVERIFY(g.w->Timer1->isActive());
        QCOMPARE(g.w->Timer1->interval(), 10);

        fire(g.w->Timer1); // on time
        QCOMPARE(g.w->Series1->dataCount(), 1);
        now += 35; // three intervals gone by: the ticks of 10, 20 and 30 ms are made up
        fire(g.w->Timer1);
        QCOMPARE(g.w->Series1->dataCount(), 3);
        fire(g.w->Timer1); // no time passed: one tick, nothing to make up
        QCOMPARE(g.w->Series1->dataCount(), 4);
        now += 2000; // far behind: at most 64 ticks are made up in one event
        fire(g.w->Timer1);
        QCOMPARE(g.w->Series1->dataCount(), 4 + 1 + 64);
        fire(g.w->Timer1); // the clock started afresh after giving up on the backlog
        QCOMPARE(g.w->Series1->dataCount(), 4 + 1 + 64 + 1);

        for (int events = 0; g.w->Timer1->isActive() && events < 10; ++events) {
            now += 1000;
            fire(g.w->Timer1);
        }
        QVERIFY(!g.w->Timer1->isActive());
        QVERIFY(g.w->consGraph->isEnabled());
        QVector<QPointF> expected;
        for (int k = 0; k <= 100; ++k)
            expected << QPointF(k / 100.0, k / 100.0);
        QCOMPARE(chartPoints(g.w->Series1), expected);
    }

    // A pause of any length is not made up: right after Start the run draws one point per tick,
    // and m intervals later it has drawn m points, as after the start of a run.
    void paceAfterALongPause()
    {
        QStringList ramp{QStringLiteral("Ramp")};
        for (int k = 0; k <= 100; ++k)
            ramp << QString::number(k);
        OpenedWindow g({QStringList{"t", "0"}, ramp});
        g.w->ComboBox1->setCurrentIndex(1);
        g.w->CheckBox1->click();
        g.w->TrackBar1->setValue(10);
        std::int64_t now = 1000;
        g.w->graphAnimation()->setClock([&now] { return now; });
        g.w->consGraph->click();
        fire(g.w->Timer1);
        now += 20;
        fire(g.w->Timer1);
        QCOMPARE(g.w->Series1->dataCount(), 2);

        g.w->executeAction(g.w->SSAction);
        QVERIFY(!g.w->Timer1->isActive());
        QCOMPARE(g.w->SSAction->text(), QStringLiteral("Start"));
        now += 60000;
        g.w->executeAction(g.w->SSAction);
        QVERIFY(g.w->Timer1->isActive());
        for (int tick = 1; tick <= 3; ++tick) {
            fire(g.w->Timer1);
            QCOMPARE(g.w->Series1->dataCount(), 2 + tick);
        }
        now += 5 * 10;
        fire(g.w->Timer1);
        QCOMPARE(g.w->Series1->dataCount(), 2 + 5);
        QCOMPARE(g.w->ProgressBar1->value(), 2 + 5);
        // The points are the curve's, in order, none skipped.
        const QVector<QPointF> drawn = chartPoints(g.w->Series1);
        for (int k = 0; k < drawn.size(); ++k)
            QCOMPARE(drawn[k], QPointF(k / 100.0, k / 100.0));
    }

    // A middle-button press during a zoom animation ends the zoom at its target, says so, and
    // pans from there.
    void panDuringAZoomAnimationFinishesTheZoom()
    {
        VespralChart chart;
        chart.resize(723, 554);
        chart.setHomeRange(QCPRange(0, 1), QCPRange(-1.01, 1.01));
        chart.setZoomSteps(10);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
        QSignalSpy zoomed(&chart, &VespralChart::zoomed);
        const QPoint from = chart.axisRect()->topLeft() + QPoint(100, 80);
        const QPoint to = from + QPoint(200, 150);
        const QCPRange targetX(chart.xAxis->pixelToCoord(from.x()), chart.xAxis->pixelToCoord(to.x()));
        const QCPRange targetY(chart.yAxis->pixelToCoord(to.y()), chart.yAxis->pixelToCoord(from.y()));

        QTest::mousePress(&chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(&chart, to);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
        QVERIFY(chart.isZoomAnimating());
        QCOMPARE(zoomed.count(), 0);

        QTest::mousePress(&chart, Qt::MiddleButton, {}, QPoint(300, 300));
        QVERIFY(!chart.isZoomAnimating());
        QCOMPARE(zoomed.count(), 1);
        QVERIFY(std::abs(chart.xAxis->range().lower - targetX.lower) < 1e-9);
        QVERIFY(std::abs(chart.xAxis->range().upper - targetX.upper) < 1e-9);
        QVERIFY(std::abs(chart.yAxis->range().lower - targetY.lower) < 1e-9);
        QVERIFY(std::abs(chart.yAxis->range().upper - targetY.upper) < 1e-9);

        // The pan moves the zoomed view by what the pointer moved in it.
        const double perPixel = targetX.size() / chart.axisRect()->width();
        QTest::mouseMove(&chart, QPoint(340, 300));
        QTest::mouseRelease(&chart, Qt::MiddleButton, {}, QPoint(340, 300));
        QVERIFY(std::abs(chart.xAxis->range().lower - (targetX.lower - 40 * perPixel)) < 1e-6);
        QCOMPARE(zoomed.count(), 1);
        QVERIFY(chart.isZoomed());
    }
};

VESPRAL_APP_TEST_MAIN(TestAnimations)
#include "tst_animations.moc"
