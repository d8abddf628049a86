/*
 * Tests drive the animated drawing of a graph curve by calling Timer1Timer() themselves, so the
 * number of ticks is exact and does not depend on the timer's interval. A typical test builds a
 * GraphWindow from text columns, sets smoothing and animation through choose(), starts the curve
 * with construct() and then ticks part of the way or to the end. Several draw the same column a
 * second time without animation and use that curve as the reference. The others pause, abort, undo
 * or alter shared state in mid-run and check which controls, captions and State.History entries
 * are left.
 */
#include "AppTestMain.h"
#include "ChartPoints.h"
#include "GraphWindowFixture.h"
#include "TestSupport.h"

#include "app/Options.h"
#include "app/AnimationRun.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <cmath>

namespace {

// The amplitude grows with i: the value is 1 at i = 0, about -1.45 near i = 45 and about 1.9 near
// i = 90. In the 101-value column the extreme therefore comes late, and a scale taken from only
// the points drawn so far would not match the whole column's.
double wave(int i) { return std::cos(i * 0.07) * (1 + i * 0.01); }

// Ticks the Graph animation until it ends; returns the number of ticks.
int runToEnd(TForm1 *w, int limit = 100000)
{
    // The tick that finishes the run is counted too. The limit stops a run that never ends from
    // hanging the test; the count returned then fails the caller's comparison.
    int ticks = 0;
    while (w->graphAnimationActive() && ticks < limit) {
        w->Timer1Timer();
        ++ticks;
    }
    return ticks;
}

// Any smoothing other than 1 or 2 selects RadioButton3, which means no smoothing. The tests call
// this before construct(), so the run starts with these settings.
void choose(TForm1 *w, int smoothing, bool animate)
{
    (smoothing == 1 ? w->RadioButton1 : smoothing == 2 ? w->RadioButton2 : w->RadioButton3)->setChecked(true);
    w->CheckBox1->setChecked(animate);
}

} // namespace

// Tests that need a window build their own GraphWindow, so curves and history do not carry over
// from one test to the next. Form4 is reached as a global instead.
class TestGraphAnimation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void animatedCurveEqualsCurveDrawnAtOnce_data()
    {
        QTest::addColumn<int>("smoothing"); // 1 LSM, 2 Spline, 3 No
        QTest::addColumn<bool>("derivative");
        QTest::addColumn<int>("values");
        QTest::addColumn<int>("ticks");
        // A raw or LSM run draws one point per tick, and the tick that draws the last point also
        // ends the run: 101 values take 101 ticks, not 102, and a single value takes one.
        QTest::newRow("raw") << 3 << false << 101 << 101;
        QTest::newRow("LSM") << 1 << false << 101 << 101;
        QTest::newRow("LSM derivative") << 1 << true << 101 << 101;
        QTest::newRow("raw, one value") << 3 << false << 1 << 1;
    }
    void animatedCurveEqualsCurveDrawnAtOnce()
    {
        QFETCH(int, smoothing);
        QFETCH(bool, derivative);
        QFETCH(int, values);
        QFETCH(int, ticks);
        const QList<GraphColumn> columns{{"a", {"1"}}, {"b", numberTexts(values, wave)}};

        GraphWindow once(columns);
        choose(once.w.get(), smoothing, false);
        // Set after choose(), because selecting RadioButton3 unchecks and disables this box.
        once.w->CheckBox5->setChecked(derivative);
        once.construct(1);
        QCOMPARE(once.w->Series1->dataCount(), values);

        GraphWindow animated(columns);
        choose(animated.w.get(), smoothing, true);
        animated.w->CheckBox5->setChecked(derivative);
        animated.construct(1);
        QVERIFY(animated.w->Timer1->isActive());
        QCOMPARE(animated.w->Timer1->interval(), 50);
        QCOMPARE(animated.w->Timer1->timerType(), Qt::PreciseTimer);
        // Each curve adds four strings to the history: column, smoothing code, derivative flag and
        // degree. They are there before the first tick, which is why an abort has to take them out
        // again.
        QCOMPARE(animated.w->State.History.size(), 4); // written when the run starts
        QCOMPARE(animated.w->Series1->name(), QStringLiteral("b"));

        QCOMPARE(runToEnd(animated.w.get()), ticks);
        QCOMPARE(chartPoints(animated.w->Series1), chartPoints(once.w->Series1));
        // From here on the idle state is checked. The last tick has to stop the timer, empty the
        // progress bar, disable pause and abort, and give back the controls that were locked for
        // the run.
        QCOMPARE(animated.w->State.SeriesCount, 1);
        QVERIFY(!animated.w->Timer1->isActive());
        QCOMPARE(animated.w->ProgressBar1->value(), 0);
        QVERIFY(animated.w->consGraph->isEnabled());
        QVERIFY(animated.w->CheckBox1->isEnabled());
        QVERIFY(!animated.w->SSAction->isEnabled());
        QVERIFY(!animated.w->AbortAction->isEnabled());
        QVERIFY(animated.w->UndoAction->isEnabled());
        QVERIFY(animated.w->RedoAction->isEnabled());
        QVERIFY(Form4->GroupBox3->isEnabled());
    }

    void progressAndTimeLabelDuringRun()
    {
        GraphWindow g({{"a", {"1"}}, {"b", numberTexts(101, wave)}});
        choose(g.w.get(), 3, true);
        g.construct(1);
        QCOMPARE(g.w->ProgressBar1->maximum(), 101);
        // Seven ticks draw samples 0 to 6. The label counts half a second per sample, so sample 6
        // reads 3 s, in line with 50 s for a complete column of 101 values.
        for (int t = 0; t < 7; ++t)
            g.w->Timer1Timer();
        QCOMPARE(g.w->ProgressBar1->value(), 7);
        QCOMPARE(g.w->Label5->text(), QStringLiteral("T= 3 s.")); // tick 6
        QCOMPARE(g.w->Series1->dataCount(), 7);
    }

    // Three values have two intervals of 50 resampled points, 100 in all. One tick passes over a
    // whole interval but shows only 49 of its points, so the run takes two ticks and ends with 98
    // points.
    void splineRunDrawsFortyNineOfEveryFifty()
    {
        const QList<GraphColumn> columns{{"a", {"1"}}, {"b", {"0", "1", "0"}}};
        GraphWindow once(columns);
        choose(once.w.get(), 2, false);
        once.construct(1);
        const QVector<QPointF> all = chartPoints(once.w->Series1);
        QCOMPARE(all.size(), 100);

        GraphWindow animated(columns);
        choose(animated.w.get(), 2, true);
        animated.construct(1);
        animated.w->Timer1Timer();
        QCOMPARE(animated.w->Series1->dataCount(), 49);
        animated.w->Timer1Timer();
        QVERIFY(!animated.w->graphAnimationActive());
        QVector<QPointF> expected;
        // The points left out are the last of each interval, here k = 49 and k = 99. The curve
        // drawn at once keeps them.
        for (int k = 0; k < 100; ++k)
            if (k % 50 != 49)
                expected.append(all[k]);
        QCOMPARE(chartPoints(animated.w->Series1), expected);
        QCOMPARE(animated.w->State.PointCount, 100); // SplineCount stays the end bound
    }

    // The run shows more and more of the curve the series holds; no point is copied into the
    // series' container on the way.
    void animatedCurveHoldsNoCopyOfItsPoints_data()
    {
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<int>("perTick");
        // Thirty values leave room for the five ticks below in both rows: 5 of 30 raw points, or
        // 245 shown out of 29 * 50 = 1450 spline points.
        QTest::newRow("raw") << 3 << 1;
        QTest::newRow("spline") << 2 << 49;
    }
    void animatedCurveHoldsNoCopyOfItsPoints()
    {
        QFETCH(int, smoothing);
        QFETCH(int, perTick);
        const QList<GraphColumn> columns{{"a", {"1"}}, {"b", numberTexts(30, wave)}};
        GraphWindow once(columns);
        choose(once.w.get(), smoothing, false);
        once.construct(1);
        const QVector<QPointF> all = chartPoints(once.w->Series1);

        GraphWindow animated(columns);
        choose(animated.w.get(), smoothing, true);
        animated.construct(1);
        for (int t = 1; t <= 5; ++t) {
            animated.w->Timer1Timer();
            // The container stays empty while pointCount() grows, so code that wants the visible
            // points has to ask the series for them and cannot read data().
            QVERIFY(animated.w->Series1->data()->isEmpty());
            QCOMPARE(animated.w->Series1->pointCount(), std::int64_t(t * perTick));
        }
        // Shown point j is the curve's point j, past the samples left out on the way.
        const QVector<QPointF> shown = chartPoints(animated.w->Series1);
        // One curve point is skipped after every 49 shown, which j / 49 adds back: j = 48 stays
        // 48, j = 49 becomes 50 and the last one, j = 244, becomes 248.
        for (int j = 0; j < shown.size(); ++j)
            QCOMPARE(shown[j], all[perTick == 1 ? j : j + j / 49]);
        bool found = false;
        // The key range has to end at the last point shown so far, although the series already
        // holds the curve beyond it.
        const QCPRange range = animated.w->Series1->getKeyRange(found);
        QVERIFY(found);
        QCOMPARE(range.upper, shown.last().x());
    }

    // Past the samples a spline run leaves out, the read-out still names the curve's own point.
    void readoutOfAnAnimatedSplineNamesItsSample()
    {
        GraphWindow g({{"a", {"1"}}, {"b", {"0", "1", "0"}}});
        choose(g.w.get(), 2, true);
        g.construct(1);
        runToEnd(g.w.get());
        // Drawn point 49 is resampled point 50: sample (50 + 1) / 50.
        const QCPGraphData d = g.w->Series1->point(49);
        // The replot brings axis ranges and layout up to date, which the conversion from
        // coordinates to pixels below depends on.
        g.w->Chart1->replot();
        const QPoint at(qRound(g.w->Series1->keyAxis()->coordToPixel(d.key)),
                        qRound(g.w->Series1->valueAxis()->coordToPixel(d.value)));
        g.w->Chart1->showReadoutAt(at);
        // The expected text is 51 / 50 = 1.02. The comma is part of the match, so a longer number
        // such as 1.025 would not pass.
        QVERIFY2(g.w->Chart1->readoutText().contains(QStringLiteral("Sample 1.02,")), qPrintable(g.w->Chart1->readoutText()));
    }

    // One value has no interval and so no resampled points. The run still starts, ends on its
    // first tick and counts as a curve.
    void splineRunOfOneValueEndsOnFirstTick()
    {
        GraphWindow g({{"a", {"1"}}, {"b", {"4"}}});
        choose(g.w.get(), 2, true);
        g.construct(1);
        QCOMPARE(runToEnd(g.w.get()), 1);
        QCOMPARE(g.w->Series1->dataCount(), 0);
        QCOMPARE(g.w->State.SeriesCount, 1);
    }

    void pauseThenAbortResetsCaptionAndSlot_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("paused");
        // The caption of SSAction tells which state the run is in, so each row gives the pair of
        // texts that pausing and resuming swap.
        QTest::newRow("English") << "Stop" << "Start";
        QTest::newRow("Russian") << QStringLiteral("Пауза") << QStringLiteral("Возобн.");
    }
    void pauseThenAbortResetsCaptionAndSlot()
    {
        QFETCH(QString, running);
        QFETCH(QString, paused);
        GraphWindow g({{"a", numberTexts(10, wave)}, {"b", numberTexts(50, wave)}});
        // The caption is set before the run starts, because toggling picks the new text from the
        // present one. This is what makes the second row run with the Russian pair.
        g.w->SSAction->setText(running);
        g.construct(0); // slot 0, drawn at once
        choose(g.w.get(), 3, true);
        g.construct(1);
        for (int t = 0; t < 5; ++t)
            g.w->Timer1Timer();
        // Slots do not follow the numbers in the series' names: slot 1 is Series7. The history
        // holds 8 strings here, four from the finished curve in slot 0 and four from the run.
        QCOMPARE(g.w->Series7->dataCount(), 5);
        QCOMPARE(g.w->State.History.size(), 8);

        // Pause, resume, then pause again, so that the abort below starts from a paused run and
        // has to put the running caption back itself.
        g.w->executeAction(g.w->SSAction);
        QCOMPARE(g.w->SSAction->text(), paused);
        QCOMPARE(g.w->BStartStop->text(), paused);
        QVERIFY(!g.w->Timer1->isActive());
        g.w->executeAction(g.w->SSAction);
        QCOMPARE(g.w->SSAction->text(), running);
        QVERIFY(g.w->Timer1->isActive());
        g.w->executeAction(g.w->SSAction);

        g.w->executeAction(g.w->AbortAction);
        QCOMPARE(g.w->SSAction->text(), running);
        QVERIFY(!g.w->Timer1->isActive());
        QVERIFY(!g.w->graphAnimationActive());
        QCOMPARE(g.w->Series7->dataCount(), 0);
        QCOMPARE(g.w->Series7->name(), QStringLiteral(" "));
        // Only the aborted curve's four entries are gone. Those left belong to slot 0: column 0,
        // code 1 for a raw curve, no derivative, degree 7.
        QCOMPARE(g.w->State.History, QStringList({"0", "1", "0", "7"}));
        QCOMPARE(g.w->State.SeriesCount, 1);
        QVERIFY(g.w->Label4->text().isEmpty());
        QVERIFY(g.w->Label5->text().isEmpty());
        QVERIFY(g.w->UndoAction->isEnabled());
        QVERIFY(g.w->ClearAction->isEnabled());
        QVERIFY(g.w->RedoAction->isEnabled());
        // A stray tick after the abort draws nothing.
        g.w->Timer1Timer();
        QCOMPARE(g.w->Series7->dataCount(), 0);

        // The abort gave slot 1 back, so the next curve goes into Series7 again and the count
        // reaches 2, not 3.
        choose(g.w.get(), 3, false);
        g.construct(1);
        QCOMPARE(g.w->Series7->dataCount(), 50);
        QCOMPARE(g.w->State.SeriesCount, 2);
    }

    // With no earlier curve, the abort leaves an empty history, so Clear and Undo have nothing to
    // act on and must be off, while Construct comes back.
    void abortingFirstCurveDisablesClearAndUndo()
    {
        GraphWindow g({{"a", {"1"}}, {"b", numberTexts(30, wave)}});
        choose(g.w.get(), 3, true);
        g.construct(1);
        g.w->Timer1Timer();
        g.w->executeAction(g.w->AbortAction);
        QVERIFY(!g.w->ClearAction->isEnabled());
        QVERIFY(!g.w->UndoAction->isEnabled());
        QVERIFY(g.w->State.History.isEmpty());
        QCOMPARE(g.w->Series1->dataCount(), 0);
        QVERIFY(g.w->consGraph->isEnabled());
    }

    void undoAndRedoRefusedDuringRun()
    {
        GraphWindow g({{"a", {"1"}}, {"b", numberTexts(30, wave)}});
        choose(g.w.get(), 3, true);
        g.construct(1);
        runToEnd(g.w.get());
        QVERIFY(g.w->UndoAction->isEnabled());
        QVERIFY(g.w->RedoAction->isEnabled());

        g.construct(1);
        QVERIFY(g.w->graphAnimationActive());
        QVERIFY(!g.w->UndoAction->isEnabled());
        QVERIFY(!g.w->RedoAction->isEnabled());
        QVERIFY(!g.w->ClearAction->isEnabled());
        QVERIFY(!g.w->consGraph->isEnabled());
        g.w->executeAction(g.w->SSAction); // paused: still refused
        QVERIFY(!g.w->UndoAction->isEnabled());
        // Construct pressed from code during the run starts nothing.
        g.w->consGraphClick();
        // Two runs of four entries each make 8. Had the extra click started a curve, there would
        // be 12.
        QCOMPARE(g.w->State.History.size(), 8);
        g.w->executeAction(g.w->SSAction);
        runToEnd(g.w.get());
        QCOMPARE(g.w->State.SeriesCount, 2);
        QVERIFY(g.w->UndoAction->isEnabled());
        QVERIFY(g.w->RedoAction->isEnabled());
    }

    void sixthAnimatedCurveLeavesConstructAndRedoDisabled()
    {
        GraphWindow g({{"a", {"1", "2", "3"}}, {"b", numberTexts(12, wave)}});
        for (int i = 0; i < 5; ++i)
            g.construct(i % 2);
        choose(g.w.get(), 3, true);
        g.construct(1);
        QCOMPARE(runToEnd(g.w.get()), 12);
        QCOMPARE(g.w->State.SeriesCount, 6);
        // The sixth slot is Series5. Since it is the last one, the end of this run must leave
        // Construct disabled, unlike the end of an earlier curve's run.
        QCOMPARE(g.w->Series5->dataCount(), 12);
        QVERIFY(!g.w->consGraph->isEnabled());
        QVERIFY(!g.w->RedoAction->isEnabled());
        QVERIFY(g.w->UndoAction->isEnabled());
    }

    void runDrawsItsOwnCopyOfTheValues()
    {
        const QList<GraphColumn> columns{{"a", {"1"}}, {"b", numberTexts(40, wave)}};
        GraphWindow once(columns);
        // No choose() call here: a new window starts with no smoothing and no animation.
        once.construct(1);
        GraphWindow g(columns);
        choose(g.w.get(), 3, true);
        g.construct(1);
        g.w->Timer1Timer();
        // Another tab's construction replaces the shared column with a shorter one.
        g.w->State.Samples = {9, 9};
        g.w->State.PointCount = 2;
        g.w->State.PointIndex = 0;
        // One of the 40 ticks is already spent, so 39 remain. A run that read State on each tick
        // would see only the two replacement samples and could not match the reference curve.
        QCOMPARE(runToEnd(g.w.get()), 39);
        QCOMPARE(chartPoints(g.w->Series1), chartPoints(once.w->Series1));
    }

    void openingEndsEveryRunAsAbortWould()
    {
        GraphWindow g({{"a", {"1"}}, {"b", numberTexts(40, wave)}});
        choose(g.w.get(), 3, true);
        g.construct(1);
        g.w->Timer1Timer();
        g.w->executeAction(g.w->SSAction);
        // Called on a paused run, this has to leave the same result as the Abort action: caption
        // back to the running text, slot emptied and history entries removed.
        g.w->abortAllAnimations();
        QVERIFY(!g.w->graphAnimationActive());
        QVERIFY(!g.w->Timer1->isActive());
        QCOMPARE(g.w->SSAction->text(), QStringLiteral("Stop"));
        QCOMPARE(g.w->Series1->dataCount(), 0);
        QVERIFY(g.w->State.History.isEmpty());
        QVERIFY(g.w->consGraph->isEnabled());
    }

    void speedAndLayout()
    {
        GraphWindow g(QList<GraphColumn>{{"a", {"1"}}});
        // The slider's value is used directly as milliseconds per point, for the label as well as
        // for the timer interval.
        g.w->TrackBar1->setValue(10);
        QCOMPARE(g.w->Label12->text(), QStringLiteral("10 ms/p"));
        QCOMPARE(g.w->Timer1->interval(), 10);

        g.w->CheckBox1->setChecked(true);
        // Switching animation on makes GroupBox2 47 pixels taller (102 to 149) but moves GroupBox3
        // down by 48 (175 to 223), so neither figure can be worked out from the other.
        QCOMPARE(g.w->GroupBox2->height(), 149);
        QCOMPARE(g.w->GroupBox3->y(), 223);
        g.w->CheckBox1->setChecked(false);
        QCOMPARE(g.w->GroupBox2->height(), 102);
        QCOMPARE(g.w->GroupBox3->y(), 175);
    }

    void captionPairs()
    {
        // toggledCaption() swaps the two texts of a language, while runningCaption() turns a
        // paused text into its running one. A text outside the pairs comes back unchanged, as
        // "Abort" shows.
        QCOMPARE(AnimationRun::toggledCaption("Stop"), QStringLiteral("Start"));
        QCOMPARE(AnimationRun::toggledCaption(QStringLiteral("Возобн.")), QStringLiteral("Пауза"));
        QCOMPARE(AnimationRun::runningCaption(QStringLiteral("Возобн.")), QStringLiteral("Пауза"));
        QCOMPARE(AnimationRun::runningCaption("Start"), QStringLiteral("Stop"));
        QCOMPARE(AnimationRun::toggledCaption("Abort"), QStringLiteral("Abort"));
    }
};

VESPRAL_APP_TEST_MAIN(TestGraphAnimation)
#include "tst_graphanimation.moc"
