/*
 * Tests the phase and pseudo-phase portrait tabs of TForm1, both drawn at once and animated.
 * Before each case init() builds a new form on a small fixture data base, and Tab maps the same
 * actions onto the controls of either tab. Button and timer handlers are called directly, so an
 * animation advances one tick per call and does not depend on the clock. The cases then compare
 * the curve, the recorded State and the enabled controls, including the locks that a portrait run
 * shares with a Graph run.
 */
#include "AppTestMain.h"
#include "ChartPoints.h"
#include "TestSupport.h"

#include "app/Main.h"
#include "app/RunLock.h"
#include "app/Options.h"
#include "app/UpDown.h"
#include "core/analysis/PortraitPoints.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>

namespace {

// Columns of the fixture data base, by index.
enum Column { Name, Wave, Echo, Hat, NoNumber, Short, Single, Twin };

// Builds one column as the form reads it: the name first, then the values. Seventeen significant
// digits let a double survive the trip through text unchanged.
QStringList column(const QString &name, int count, const std::function<double(int)> &value)
{
    QStringList cells{name};
    for (int k = 0; k < count; ++k)
        cells << QString::number(value(k), 'g', 17);
    return cells;
}

// The order must follow the Column enum, since its values are used as combo box indexes and as
// expected State columns. The lengths matter as well: 101 values in Wave and Echo, 40 in Short,
// three in Hat and Twin, one in Single and none in Text. Expected point counts in the tests are
// derived from them.
QList<QStringList> fixtureColumns()
{
    return {
        {QStringLiteral("t")},
        column(QStringLiteral("Wave"), 101, [](int k) { return std::sin(k / 8.0) + 0.01 * k; }),
        column(QStringLiteral("Echo"), 101, [](int k) { return std::cos(k / 11.0) * (1 + k / 50.0); }),
        {QStringLiteral("Hat"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")},
        {QStringLiteral("Text")},
        column(QStringLiteral("Short"), 40, [](int k) { return k * k - 3.0 * k; }),
        {QStringLiteral("Single"), QStringLiteral("2.5")},
        {QStringLiteral("Twin"), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("2")},
    };
}

using Points = QList<QPointF>;

// The controls of one portrait tab, so that both tabs run through the same cases.
struct Tab
{
    // Borrowed from the fixture, so a Tab must not be kept past cleanup().
    TForm1 *w;
    bool pseudo;

    // The phase tab plots a single column, so x is ignored there and y selects it.
    void choose(int x, int y) const
    {
        if (pseudo) {
            w->ComboBox3->setCurrentIndex(x);
            w->ComboBox4->setCurrentIndex(y);
        } else {
            w->ComboBox2->setCurrentIndex(y);
        }
    }
    void smoothing(bool lsm) const { (lsm ? (pseudo ? w->RadioButton6 : w->RadioButton4) : (pseudo ? w->RadioButton7 : w->RadioButton5))->setChecked(true); }
    QCheckBox *animate() const { return pseudo ? w->CheckBox3 : w->CheckBox2; }
    // Calls the handler, not QPushButton::click(), so it runs even while the button is disabled.
    void construct() const { pseudo ? w->Button6Click() : w->Button5Click(); }
    void tick() const { pseudo ? w->Timer3Timer() : w->Timer2Timer(); }
    QTimer *timer() const { return pseudo ? w->Timer3 : w->Timer2; }
    QPushButton *construct_button() const { return pseudo ? w->Button6 : w->Button5; }
    QPushButton *pauseButton() const { return pseudo ? w->Button8 : w->Button3; }
    QPushButton *abortButton() const { return pseudo ? w->Button7 : w->Button4; }
    void pause() const { pseudo ? w->Button8Click() : w->Button3Click(); }
    void abort() const { pseudo ? w->Button7Click() : w->Button4Click(); }
    FastCurve *curve() const { return pseudo ? w->LineSeries1 : w->Series6; }
    VespralChart *chart() const { return pseudo ? w->Chart3 : w->Chart2; }
    QProgressBar *progress() const { return pseudo ? w->ProgressBar3 : w->ProgressBar2; }
    QRadioButton *lsmButton() const { return pseudo ? w->RadioButton6 : w->RadioButton4; }

    // Ticks until the run ends; the number of ticks, or -1 if it does not end.
    int runToEnd(int limit = 100000) const
    {
        for (int ticks = 0; ticks < limit; ++ticks) {
            if (!timer()->isActive())
                return ticks;
            tick();
        }
        return -1;
    }
};

// The Language group sits on the global Form4, not on the form under test, so its state has to be
// read there.
bool languageEnabled() { return Form4->GroupBox3->isEnabled(); }

} // namespace

class TestPortraits : public QObject
{
    Q_OBJECT

    TForm1 *w = nullptr;
    // Created before the form and released after it, so the recorder covers the whole life of the
    // form.
    std::unique_ptr<MessageRecorder> messages_;

    Tab tab(bool pseudo) const { return Tab{w, pseudo}; }

private Q_SLOTS:
    // Qt Test calls this before every data row, so no row sees curves, locks or settings left by
    // another. The data base is loaded from lines in memory instead of a file; DbLoaded is
    // therefore set by hand, and the run lock is refreshed after that.
    void init()
    {
        messages_ = std::make_unique<MessageRecorder>();
        w = new TForm1;
        w->State.DbLines = dataBaseLines(fixtureColumns());
        w->LoadDataBaseText();
        w->State.DbLines.clear();
        w->ZapolnenieComboboxov();
        w->State.DbLoaded = true;
        w->runLock().refresh();
    }
    void cleanup()
    {
        delete w;
        w = nullptr;
        messages_.reset();
    }

    void pointsFollowTheShorterArray()
    {
        // Three x values and two y values leave two points. Asking from index 1 up to 10 gives
        // only the second: x is -2 divided by the size of -4, so -0.5 with its sign kept, and y is
        // 6 / 6 = 1.
        const PortraitPoints points({1, -2, 4}, -4, {3, 6}, 6);
        QCOMPARE(points.count(), std::size_t(2));
        QVector<double> xs, ys;
        points.appendTo(1, 10, xs, ys);
        QCOMPARE(xs, QVector<double>({-0.5}));
        QCOMPARE(ys, QVector<double>({1.0}));
    }

    // Least squares gives one point per sample and per tick, so 101 values need 101 ticks. A
    // spline gives 50 points per interval: the three values of Hat make two intervals, 100 points
    // at once, and two ticks of 49 points when animated. One value has no interval, so its run
    // ends at the first tick with nothing drawn.
    void animatedRunMatchesDrawingAtOnce_data()
    {
        QTest::addColumn<bool>("pseudo");
        QTest::addColumn<bool>("lsm");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("atOnce");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("animated");
        QTest::newRow("phase LSM") << false << true << int(Wave) << 101 << 101 << 101;
        QTest::newRow("pseudo-phase LSM") << true << true << int(Wave) << 101 << 101 << 101;
        QTest::newRow("phase spline") << false << false << int(Hat) << 100 << 2 << 98;
        QTest::newRow("pseudo-phase spline") << true << false << int(Hat) << 100 << 2 << 98;
        QTest::newRow("phase spline of one value") << false << false << int(Single) << 0 << 1 << 0;
        QTest::newRow("pseudo-phase spline of one value") << true << false << int(Single) << 0 << 1 << 0;
    }
    void animatedRunMatchesDrawingAtOnce()
    {
        QFETCH(bool, pseudo);
        QFETCH(bool, lsm);
        QFETCH(int, column);
        QFETCH(int, atOnce);
        QFETCH(int, ticks);
        QFETCH(int, animated);
        const Tab t = tab(pseudo);
        // For the pseudo-phase tab X is the long Echo column, so the shorter or equal Y column
        // decides the number of points.
        t.choose(pseudo ? Echo : column, column);
        t.smoothing(lsm);
        t.construct();
        // The curve drawn at once is copied here because the animated run below clears and refills
        // the same series.
        const Points whole = chartPoints(t.curve());
        QCOMPARE(whole.size(), atOnce);
        QVERIFY(languageEnabled());

        t.animate()->setChecked(true);
        t.construct();
        QVERIFY(t.timer()->isActive());
        QVERIFY(t.curve()->data()->isEmpty());
        // During a run the Construct buttons of all three tabs are held, not only the one that
        // started it.
        for (QWidget *held : std::initializer_list<QWidget *>{w->consGraph, w->Button5, w->Button6, t.animate()})
            QVERIFY2(!held->isEnabled(), qPrintable(held->objectName()));
        QVERIFY(!languageEnabled());
        QCOMPARE(t.runToEnd(), ticks);

        // The run draws the same points, without those at the samples themselves for a spline.
        Points expected;
        for (int k = 0; k < whole.size(); ++k) {
            // Drops the last point of each interval: of indexes 0 to 99, 49 and 99 go, which
            // leaves 98.
            if (lsm || k % 50 != 49)
                expected.append(whole.at(k));
        }
        QCOMPARE(chartPoints(t.curve()), expected);
        QCOMPARE(expected.size(), animated);
        QCOMPARE(t.progress()->value(), 0);
        for (QWidget *freed : std::initializer_list<QWidget *>{w->consGraph, w->Button5, w->Button6, t.animate()})
            QVERIFY2(freed->isEnabled(), qPrintable(freed->objectName()));
        QVERIFY(!t.abortButton()->isEnabled());
        QVERIFY(languageEnabled());
        if (!lsm)
            QCOMPARE(w->State.PointCount, w->State.SplineCount);
    }

    // Crosses both tabs with the English and Russian captions of the pause button.
    void pauseThenAbortResetsTheRun_data()
    {
        QTest::addColumn<bool>("pseudo");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("paused");
        for (bool pseudo : {false, true}) {
            const char *name = pseudo ? "pseudo-phase" : "phase";
            QTest::addRow("%s English", name) << pseudo << QStringLiteral("Stop") << QStringLiteral("Start");
            QTest::addRow("%s Russian", name) << pseudo << QStringLiteral("Пауза") << QStringLiteral("Возобн.");
        }
    }
    void pauseThenAbortResetsTheRun()
    {
        QFETCH(bool, pseudo);
        QFETCH(QString, running);
        QFETCH(QString, paused);
        const Tab t = tab(pseudo);
        // Setting the caption stands in for switching the language. Pausing must show the matching
        // word of the same language, and both resuming and aborting must bring this one back.
        t.pauseButton()->setText(running);
        t.choose(Echo, Wave);
        t.animate()->setChecked(true);
        t.construct();
        t.tick();
        t.tick();
        QCOMPARE(t.curve()->dataCount(), 2);

        t.pause();
        QVERIFY(!t.timer()->isActive());
        QCOMPARE(t.pauseButton()->text(), paused);
        t.pause();
        QVERIFY(t.timer()->isActive());
        QCOMPARE(t.pauseButton()->text(), running);
        // Pauses once more so that the abort starts from a paused run and has to restore the
        // caption too.
        t.pause();

        t.abort();
        QVERIFY(!t.timer()->isActive());
        QCOMPARE(t.pauseButton()->text(), running);
        QCOMPARE(t.curve()->dataCount(), 0);
        // An emptied curve is named with one space, not with an empty string.
        QCOMPARE(t.curve()->name(), QStringLiteral(" "));
        QCOMPARE(w->Label1->text(), QString());
        QCOMPARE(w->Label2->text(), QString());
        // The portrait still counts as built after an abort, although its curve is empty.
        QVERIFY(pseudo ? w->State.PseudoPhaseBuilt : w->State.PhaseBuilt);
        for (QWidget *freed : std::initializer_list<QWidget *>{w->consGraph, w->Button5, w->Button6, t.animate(),
                                                               t.lsmButton()})
            QVERIFY2(freed->isEnabled(), qPrintable(freed->objectName()));
        QVERIFY(!t.pauseButton()->isEnabled());
        QVERIFY(!t.abortButton()->isEnabled());
        QVERIFY(languageEnabled());

        // Aborting again, with no run, changes nothing: opening a file calls it to end a run.
        t.animate()->setChecked(false);
        // Draws at once, so no run is active when abort() is called and the 101 points must stay.
        t.construct();
        t.abort();
        QCOMPARE(t.curve()->dataCount(), 101);
        QVERIFY(t.construct_button()->isEnabled());
    }

    // With the same column on both axes, both coordinates come from the same values and the same
    // scale, so they must agree at every point.
    void oneColumnAsBothAxesLiesOnTheDiagonal()
    {
        const Tab t = tab(true);
        t.choose(Wave, Wave);
        t.construct();
        const Points points = chartPoints(t.curve());
        QCOMPARE(points.size(), 101);
        for (const QPointF &p : points)
            QCOMPARE(p.y(), p.x());
    }

    // The shorter column sets the count whichever axis it is on. For the spline row Hat's two
    // intervals give 100 points, although Wave has a hundred intervals.
    void columnsOfDifferentLengths_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("lsm");
        QTest::addColumn<int>("count");
        QTest::newRow("X shorter, LSM") << int(Short) << int(Wave) << true << 40;
        QTest::newRow("Y shorter, LSM") << int(Wave) << int(Short) << true << 40;
        QTest::newRow("X shorter, spline") << int(Hat) << int(Wave) << false << 100;
    }
    void columnsOfDifferentLengths()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, lsm);
        QFETCH(int, count);
        const Tab t = tab(true);
        t.choose(x, y);
        t.smoothing(lsm);
        t.construct();
        QCOMPARE(t.curve()->dataCount(), count);

        t.animate()->setChecked(true);
        t.construct();
        QVERIFY(t.runToEnd() > 0);
        // A spline run leaves out one point in 50, so 100 becomes 100 - 2 = 98; a least-squares
        // run keeps all 40.
        QCOMPARE(t.curve()->dataCount(), lsm ? count : count - count / 50);
    }

    // The first curve has 101 points and the second three, so any points left over would show in
    // the count. The pseudo-phase title puts the Y column first and X in brackets.
    void secondConstructionReplacesTheFirst()
    {
        w->ComboBox2->setCurrentIndex(Wave);
        w->Button5Click();
        w->ComboBox2->setCurrentIndex(Twin);
        w->Button5Click();
        QCOMPARE(w->Series6->dataCount(), 3);
        QCOMPARE(w->Series6->name(), QStringLiteral("Twin"));
        QCOMPARE(w->Label1->text(), QStringLiteral("d(Twin)"));
        QCOMPARE(w->Label2->text(), QStringLiteral("Twin"));

        w->ComboBox3->setCurrentIndex(Wave);
        w->ComboBox4->setCurrentIndex(Echo);
        w->Button6Click();
        w->ComboBox3->setCurrentIndex(Twin);
        w->ComboBox4->setCurrentIndex(Hat);
        w->Button6Click();
        QCOMPARE(w->LineSeries1->dataCount(), 3);
        QCOMPARE(w->LineSeries1->name(), QStringLiteral("Hat (Twin)"));
        QVERIFY(w->Label6->text().isEmpty());
    }

    void recordsTheConstruction()
    {
        // The position is set and the mouse handler then called by hand, as a click on the arrows
        // would do; the label takes its text from there.
        w->UpDown3->setPosition(3);
        w->UpDown3MouseDown();
        QCOMPARE(w->Label13->text(), QStringLiteral("3"));
        w->ComboBox2->setCurrentIndex(Echo);
        // Switches saving off first, so that the check after the click proves the construction
        // switched it on.
        w->runLock().offerSave(false);
        QVERIFY(!w->SaveProjectAction->isEnabled());
        w->Button5Click();
        QVERIFY(w->State.PhaseBuilt);
        QCOMPARE(w->State.PhaseColumn, std::int64_t(Echo));
        // Smoothing is recorded as 1 for least squares, and as 2 for the spline chosen on the
        // other tab below.
        QCOMPARE(w->State.PhaseSmoothing, 1);
        QCOMPARE(w->State.PhaseDegree, 3);
        QVERIFY(w->SaveProjectAction->isEnabled());

        w->UpDown1->setPosition(2);
        w->UpDown1MouseDown();
        w->RadioButton7->setChecked(true);
        w->ComboBox3->setCurrentIndex(Short);
        w->ComboBox4->setCurrentIndex(Twin);
        w->Button6Click();
        QVERIFY(w->State.PseudoPhaseBuilt);
        QCOMPARE(w->State.PseudoColumnX, std::int64_t(Short));
        QCOMPARE(w->State.PseudoColumnY, std::int64_t(Twin));
        QCOMPARE(w->State.PseudoSmoothing, 2);
        QCOMPARE(w->State.PseudoDegree, 2);
    }

    void zoomHidesAxesUntilConstruct_data()
    {
        QTest::addColumn<bool>("pseudo");
        QTest::newRow("phase") << false;
        QTest::newRow("pseudo-phase") << true;
    }
    void zoomHidesAxesUntilConstruct()
    {
        QFETCH(bool, pseudo);
        const Tab t = tab(pseudo);
        w->show();
        t.construct();
        // Emits the chart's signal directly, which stands for a zoom made with the mouse.
        Q_EMIT t.chart()->zoomed();
        QVERIFY(!t.chart()->xAxis->visible());
        QVERIFY(!t.chart()->yAxis->visible());
        // Label1 and Label2 are axis titles of the phase chart only, so zooming the other chart is
        // not expected to hide them.
        if (!pseudo) {
            QVERIFY(!w->Label1->isVisibleTo(w->Chart2));
            QVERIFY(!w->Label2->isVisibleTo(w->Chart2));
        }
        t.construct();
        QVERIFY(t.chart()->xAxis->visible());
        QVERIFY(t.chart()->yAxis->visible());
        QVERIFY(w->Label1->isVisibleTo(w->Chart2));
        QVERIFY(w->Label2->isVisibleTo(w->Chart2));
    }

    void columnWithoutNumbers()
    {
        MessageRecorder &messages = *messages_;
        w->ComboBox2->setCurrentIndex(Wave);
        w->Button5Click();
        w->ComboBox2->setCurrentIndex(NoNumber);
        // 99 is a marker outside the eight fixture columns. If it is still there after the failed
        // click, the click recorded no column.
        w->State.PhaseColumn = 99;
        w->Button5Click();
        QCOMPARE(messages.last(), QStringLiteral("There is no number in column!"));
        QCOMPARE(w->Series6->dataCount(), 101);
        QCOMPARE(w->Series6->name(), QStringLiteral("Wave"));
        QCOMPARE(w->State.PhaseColumn, std::int64_t(99));
        QVERIFY(languageEnabled());
        QVERIFY(w->RadioButton4->isEnabled());

        w->ComboBox3->setCurrentIndex(Wave);
        w->ComboBox4->setCurrentIndex(Echo);
        w->Button6Click();
        // The pseudo-phase tab fails differently from the phase tab: its curve is already emptied
        // and renamed when the Y column turns out to have no numbers, while the recorded Y column
        // stays at Echo.
        w->ComboBox4->setCurrentIndex(NoNumber);
        // Cleared so that the size check counts only the messages of the next click.
        messages.shown.clear();
        w->Button6Click();
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(w->LineSeries1->dataCount(), 0);
        QCOMPARE(w->LineSeries1->name(), QStringLiteral("Text (Wave)"));
        QCOMPARE(w->State.PseudoColumnY, std::int64_t(Echo));
        for (QWidget *freed : std::initializer_list<QWidget *>{w->consGraph, w->Button5, w->Button6, w->CheckBox3,
                                                               w->RadioButton6, w->UpDown1})
            QVERIFY2(freed->isEnabled(), qPrintable(freed->objectName()));
        QVERIFY(languageEnabled());
        // No chosen Y column: the title cannot be made, and nothing changes.
        w->ComboBox4->setCurrentIndex(-1);
        // The invalid index raises an error inside the handler; runGuarded turns it into a
        // recorded message, so the test can go on and check that the title and button are
        // unchanged.
        runGuarded([this] { w->Button6Click(); });
        QCOMPARE(messages.last(), QStringLiteral("List index out of bounds (-1)"));
        QCOMPARE(w->LineSeries1->name(), QStringLiteral("Text (Wave)"));
        QVERIFY(w->Button6->isEnabled());
    }

    // The X column's smoothing is handed to PseudoX while Y is read; a Y column without numbers
    // must leave both the smoothing and PseudoX holding X's values.
    void failedYColumnKeepsTheXSmoothing_data()
    {
        QTest::addColumn<bool>("lsm");
        QTest::newRow("LSM") << true;
        QTest::newRow("spline") << false;
    }
    void failedYColumnKeepsTheXSmoothing()
    {
        QFETCH(bool, lsm);
        // A reference, so the comparison at the end reads the values as the click left them;
        // expected below is a copy taken before it.
        const TArray &smoothing = lsm ? w->State.LsmValues : w->State.SplineValues;
        w->CM(Wave);
        // Uses the degree the form currently shows, so that the click smooths X with the same
        // setting and the arrays can be compared exactly.
        lsm ? w->mnk(w->UpDown1->position()) : w->spline();
        const TArray expected = smoothing;
        QVERIFY(!expected.empty());

        tab(true).smoothing(lsm);
        w->ComboBox3->setCurrentIndex(Wave);
        w->ComboBox4->setCurrentIndex(NoNumber);
        w->Button6Click();
        QCOMPARE(messages_->last(), QStringLiteral("There is no number in column!"));
        QVERIFY(w->State.PseudoX == expected);
        QVERIFY(smoothing == expected);
        // The maximum must belong to the X values too, since the failed read of Y could have left
        // its own.
        QCOMPARE(w->State.PseudoMaxX, Maxa(expected, expected.size()));
    }

    void tabControls_data()
    {
        QTest::addColumn<bool>("pseudo");
        QTest::addColumn<int>("tall");
        QTest::addColumn<int>("low");
        QTest::newRow("phase") << false << 142 << 94;
        QTest::newRow("pseudo-phase") << true << 138 << 93;
    }
    // Ticking the animation box makes the group box taller, and clearing it brings back the low
    // height: 142 and 94 on the phase tab, 138 and 93 on the other.
    void tabControls()
    {
        QFETCH(bool, pseudo);
        QFETCH(int, tall);
        QFETCH(int, low);
        QGroupBox *group = pseudo ? w->GroupBox4 : w->GroupBox1;
        QCheckBox *animate = pseudo ? w->CheckBox3 : w->CheckBox2;
        animate->setChecked(true);
        QCOMPARE(group->height(), tall);
        animate->setChecked(false);
        QCOMPARE(group->height(), low);

        QSlider *speed = pseudo ? w->TrackBar3 : w->TrackBar2;
        speed->setValue(10);
        QCOMPARE((pseudo ? w->Label16 : w->Label14)->text(), QStringLiteral("10 ms/p"));

        QLabel *degree = pseudo ? w->Label15 : w->Label13;
        QLabel *degreeName = pseudo ? w->Label8 : w->Label3;
        UpDown *upDown = pseudo ? w->UpDown1 : w->UpDown3;
        (pseudo ? w->RadioButton7 : w->RadioButton5)->setChecked(true);
        // The grey is set in the palette of the labels, so it is checked there and not through
        // their enabled state.
        QCOMPARE(degree->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
        QCOMPARE(degreeName->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
        QVERIFY(!upDown->isEnabled());

        // A spline run keeps the degree disabled when it ends.
        tab(pseudo).animate()->setChecked(true);
        // Hat keeps this run to two ticks. When it ends, the general unlocking must not enable the
        // degree, which a spline does not use.
        tab(pseudo).choose(Hat, Hat);
        tab(pseudo).construct();
        tab(pseudo).runToEnd();
        QVERIFY(!upDown->isEnabled());

        (pseudo ? w->RadioButton6 : w->RadioButton4)->setChecked(true);
        QCOMPARE(degree->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(upDown->isEnabled());
    }

    // Moving the slider must reach the timer of a run already started: the interval goes from 50
    // ms to 7 ms without another Construct.
    void speedChangesTheRunningPhaseAnimation()
    {
        w->CheckBox2->setChecked(true);
        w->Button5Click();
        QCOMPARE(w->Timer2->interval(), 50);
        w->TrackBar2->setValue(7);
        QCOMPARE(w->Timer2->interval(), 7);
    }

    // The same column is first drawn at once as the reference, then animated as a second series.
    // Halfway through, a phase portrait of another column is built, and the finished series must
    // still match the reference point by point.
    void constructingDuringAGraphRunLeavesTheGraphCurve()
    {
        w->ComboBox1->setCurrentIndex(Wave);
        w->RadioButton1->setChecked(true);
        w->consGraphClick();
        const FastGraph *reference = w->graphSeries(0);
        QCOMPARE(reference->dataCount(), 101);

        w->CheckBox1->setChecked(true);
        w->consGraphClick();
        // Ten ticks leave the Graph run well short of its 101 points, so most of the curve is
        // still to be drawn when the shared values change.
        for (int k = 0; k < 10; ++k)
            w->Timer1Timer();
        // A shorter column replaces the shared least-squares values during the run.
        w->ComboBox2->setCurrentIndex(Short);
        w->Button5Click();
        w->CheckBox2->setChecked(true);
        w->Button5Click();
        QVERIFY(w->Timer2->isActive());
        QCOMPARE(tab(false).runToEnd(), 40);
        // The Graph run still holds its Construct and the Language group.
        QVERIFY(!w->consGraph->isEnabled());
        QVERIFY(!languageEnabled());
        // The phase run has ended and released its own button, while the locks of the Graph run
        // stay.
        QVERIFY(w->Button5->isEnabled());

        // The limit makes a run that never ends fail the next check instead of hanging the test.
        for (int k = 0; k < 1000 && w->Timer1->isActive(); ++k)
            w->Timer1Timer();
        QVERIFY(!w->Timer1->isActive());
        const FastGraph *animated = w->graphSeries(1);
        QCOMPARE(animated->dataCount(), reference->dataCount());
        for (int k = 0; k < reference->dataCount(); ++k) {
            QCOMPARE(animated->point(k).key, reference->point(k).key);
            QCOMPARE(animated->point(k).value, reference->point(k).value);
        }
        QCOMPARE(w->Series6->dataCount(), 40);
    }

    // The reverse order of the case above: the Graph run ends first. Timer2Timer() is not called
    // until runToEnd(), so the phase run is sure to be active while Timer1 runs out.
    void aGraphRunEndingKeepsTheLocksOfARunningPortrait()
    {
        w->ComboBox1->setCurrentIndex(Wave);
        w->CheckBox1->setChecked(true);
        w->consGraphClick();
        w->ComboBox2->setCurrentIndex(Wave);
        w->CheckBox2->setChecked(true);
        w->Button5Click();
        QVERIFY(w->Timer2->isActive());
        for (int k = 0; k < 1000 && w->Timer1->isActive(); ++k)
            w->Timer1Timer();
        QVERIFY(!w->Timer1->isActive());
        // The phase run goes on and still holds every Construct button and the Language group.
        QVERIFY(w->Timer2->isActive());
        QVERIFY(!w->Button5->isEnabled());
        QVERIFY(!w->consGraph->isEnabled());
        QVERIFY(!w->Button6->isEnabled());
        QVERIFY(!languageEnabled());
        // Only when the last run ends may the three Construct buttons and the Language group be
        // freed.
        tab(false).runToEnd();
        QVERIFY(w->Button5->isEnabled() && w->consGraph->isEnabled() && w->Button6->isEnabled());
        QVERIFY(languageEnabled());
    }

    // Both charts are drawn first, so the zero counts show that one call to ClearC2C3() empties
    // the two curves, their names and the phase axis titles.
    void clearEmptiesBothPortraits()
    {
        w->Button5Click();
        w->Button6Click();
        w->ClearC2C3();
        QCOMPARE(w->Series6->dataCount(), 0);
        QCOMPARE(w->LineSeries1->dataCount(), 0);
        QCOMPARE(w->Series6->name(), QStringLiteral(" "));
        QCOMPARE(w->LineSeries1->name(), QStringLiteral(" "));
        QVERIFY(w->Label1->text().isEmpty());
        QVERIFY(w->Label2->text().isEmpty());
    }
};

VESPRAL_APP_TEST_MAIN(TestPortraits)
#include "tst_portraits.moc"
