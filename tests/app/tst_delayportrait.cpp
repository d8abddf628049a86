/*
 * Works the delay portrait tab of a real main window through its controls and compares what the
 * charts then hold with points and estimates computed here straight from the core functions. A
 * test loads the example or a table of awkward columns, picks a column, sets the options and
 * clicks Button9. The portrait is then drawn at once or, with CheckBox4 checked, point by point,
 * with the tests making the ticks themselves. The expected points are built from the window's
 * State after the click, so that they rest on the same column and smoothing as the drawing.
 */
#include "AppTestMain.h"
#include "ChartPoints.h"
#include "TestSupport.h"

#include "app/ColourRuns.h"
#include "app/DelayPortraitTab.h"
#include "app/Localisation.h"
#include "app/Main.h"
#include "app/UpDown.h"
#include "app/RunLock.h"
#include "app/Options.h"
#include "app/VespralChart.h"
#include "core/analysis/DelayEmbedding.h"
#include "core/analysis/DelayPortraitPoints.h"
#include "core/analysis/RecurrencePlot.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>

namespace {

const QString exampleBase = QStringLiteral(VESPRAL_SOURCE_DIR "/examples/convection.vdb");
// The column's place in the combo boxes, the same for ComboBox5 of this tab and ComboBox2 of the
// phase portrait.
constexpr int FlowColumn = 1;

using Points = QVector<QPointF>;

// Keeps the order of the points, so a comparison also checks the order in which they are drawn.
// QPointF compares with a small tolerance, so rounding in the last digits does not fail a test.
Points expectedPoints(const DelayPortraitPoints &points)
{
    Points result;
    for (std::size_t k = 0; k < points.count(); ++k)
        result.append(QPointF(points.x(k), points.y(k)));
    return result;
}

// Gives the cells of one column, the name first; count is the number of values without it.
QStringList column(const QString &name, int count, const std::function<double(int)> &value)
{
    QStringList cells{name};
    // Seventeen significant digits bring a double back exactly when the text is read again.
    for (int k = 0; k < count; ++k)
        cells << QString::number(value(k), 'g', 17);
    return cells;
}

// Columns of the bad-input fixture, by index.
enum BadColumn { Steady, Single, Short, Wave };

// The order must match BadColumn, whose names are used as combo box indices. The lengths matter
// too: 1, 9 and 300 values are what the refusals in badInput_data are worked out from.
QList<QStringList> badColumns()
{
    return {
        column(QStringLiteral("Steady"), 50, [](int) { return 4.0; }),
        {QStringLiteral("Single"), QStringLiteral("2.5")},
        column(QStringLiteral("Short"), 9, [](int k) { return std::sin(k * 1.3); }),
        column(QStringLiteral("Wave"), 300, [](int k) { return std::sin(k / 6.0); }),
    };
}

} // namespace

// Each test gets a new window from init, so settings and charts do not carry over from the test
// before.
class TestDelayPortrait : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> w;
    // Collects the messages shown, so that tests can read them. It is made before the window and
    // outlives it.
    std::unique_ptr<MessageRecorder> messages_;

    // The tab is reached through the window and goes with it, so the pointer is fetched anew each
    // time.
    DelayPortraitTab *tab() const { return w->delayPortraitTab(); }

    void openExample()
    {
        // The file comes first: the column can be chosen only once the combo box has been filled
        // from it.
        w->openStartFile(exampleBase);
        w->ComboBox5->setCurrentIndex(FlowColumn);
    }
    void openBadColumns()
    {
        // Puts a table into the window without a file, taking the steps of a load by hand. The
        // lines have to be there before LoadDataBaseText, and DbLoaded is set before the run lock
        // is refreshed, so that the refresh finds a loaded table.
        w->State.DbLines = dataBaseLines(badColumns());
        w->LoadDataBaseText();
        w->State.DbLines.clear();
        w->ZapolnenieComboboxov();
        w->State.DbLoaded = true;
        w->runLock().refresh();
    }
    // Ticks until the run ends; the number of ticks, or -1 if it does not end.
    int runToEnd(int limit = 100000) const
    {
        // Calls tick() directly instead of waiting for the timer, so the count is exact and the
        // test fast. The timer is looked at before each tick, so a run that ends with its last
        // allowed tick still gives -1.
        for (int ticks = 0; ticks < limit; ++ticks) {
            if (!w->Timer4->isActive())
                return ticks;
            tab()->tick();
        }
        return -1;
    }
    // Every point of the portrait lies in the run of its colour's level.
    void verifyColours(const DelayPortraitPoints &points) const
    {
        const ColourRuns &runs = tab()->colourRuns();
        QVERIFY(runs.shown());
        // Collects the points each level's curve holds, to be looked up by their exact coordinates
        // below. A point may be in other runs too; only its absence from its own level fails.
        std::vector<QSet<QPair<double, double>>> byLevel(ColourRuns::Levels);
        for (int level = 0; level < ColourRuns::Levels; ++level) {
            for (const QPointF &p : chartPoints(runs.curves()[std::size_t(level)]))
                byLevel[std::size_t(level)].insert({p.x(), p.y()});
        }
        QSet<int> levels;
        for (std::size_t k = 0; k < points.count(); ++k) {
            const int level = runs.level(points.colour(k));
            levels.insert(level);
            QVERIFY2(byLevel[std::size_t(level)].contains({points.x(k), points.y(k)}), qPrintable(QString::number(k)));
        }
        // Guards against a colouring that puts nearly all points into a few levels, which the
        // check above would let pass.
        QVERIFY(levels.size() > ColourRuns::Levels / 2);
    }

private Q_SLOTS:
    void init()
    {
        messages_ = std::make_unique<MessageRecorder>();
        w = std::make_unique<TForm1>();
    }
    void cleanup()
    {
        // The window goes first, so that a message shown while it closes still finds the recorder.
        w.reset();
        messages_.reset();
    }

    void tabFollowsThePseudoPhaseTab()
    {
        QCOMPARE(w->PageControl1->indexOf(w->TabSheet5), w->PageControl1->indexOf(w->TabSheet4) + 1);
        QCOMPARE(w->PageControl1->tabText(w->PageControl1->indexOf(w->TabSheet5)), QStringLiteral("Delay portrait"));
        // With no table loaded there is nothing to draw, so the button is off. CheckBox6 stands
        // for the automatic delay: while it is checked, the delay cannot be typed in.
        QVERIFY(!w->Button9->isEnabled());
        QVERIFY(!w->SpinEdit1->isEnabled());
        w->CheckBox6->setChecked(false);
        QVERIFY(w->SpinEdit1->isEnabled());
    }

    // The tab starts with the measured values: no smoothing, the degree greyed out.
    void startsWithoutSmoothing()
    {
        QVERIFY(w->RadioButton8->isChecked());
        QVERIFY(!w->RadioButton9->isChecked());
        QVERIFY(!w->UpDown4->isEnabled());
        w->RadioButton9->setChecked(true);
        QVERIFY(w->UpDown4->isEnabled());
    }

    void autoDelayOnTheExample_data()
    {
        QTest::addColumn<QString>("smoothing");
        QTest::addColumn<std::size_t>("entriesPerSample");
        QTest::newRow("no smoothing") << "RadioButton8" << std::size_t(1);
        QTest::newRow("LSM") << "RadioButton9" << std::size_t(1);
        // The spline array has 50 entries for each sample, so a delay in samples must be
        // multiplied by 50 to become a shift in that array.
        QTest::newRow("spline") << "RadioButton10" << std::size_t(50);
    }
    void autoDelayOnTheExample()
    {
        QFETCH(QString, smoothing);
        QFETCH(std::size_t, entriesPerSample);
        openExample();
        QVERIFY(w->Button9->isEnabled());
        w->findChild<QRadioButton *>(smoothing)->setChecked(true);
        w->Button9->click();
        QVERIFY2(messages_->shown.isEmpty(), qPrintable(messages_->last()));
        // The delay is given in samples whatever the smoothing, so all three rows expect 7, and
        // the readout's name says t+7 for the spline as well.
        QCOMPARE(w->SpinEdit1->value(), 7);
        QVERIFY(w->Label22->text().contains(QStringLiteral("τ = 7 (first AMI minimum)")));
        QVERIFY(w->Label22->text().contains(QStringLiteral("Dimension (Cao): 3")));
        QCOMPARE(w->LineSeries2->name(), w->ComboBox5->itemText(FlowColumn));
        const ChartReadout::PortraitCurve &readout = w->LineSeries2->readout();
        QCOMPARE(readout.yName, w->ComboBox5->itemText(FlowColumn) + QStringLiteral(" (t+7)"));

        // Each smoothing leaves its result in an array of its own. It is read after the click,
        // which is what fills it.
        const TArray &values = smoothing == "RadioButton8"   ? w->State.Samples
                               : smoothing == "RadioButton9" ? w->State.LsmValues
                                                             : w->State.SplineValues;
        // The shift is counted in array entries: 7 without smoothing or with LSM, 7 * 50 = 350 for
        // the spline. In dimension 2 the last shift's worth of entries has no partner, hence the
        // count below.
        const DelayPortraitPoints points(values, Maxa(values, values.size()), 7 * entriesPerSample, 2);
        QCOMPARE(points.count(), values.size() - 7 * entriesPerSample);
        QCOMPARE(*readout.xMaximum, Maxa(values, values.size()));
        QCOMPARE(chartPoints(w->LineSeries2), expectedPoints(points));
        // Within -1 .. 1 like the other portraits.
        for (const QPointF &p : chartPoints(w->LineSeries2))
            QVERIFY(std::fabs(p.x()) <= 1.0 && std::fabs(p.y()) <= 1.0);
        // A drawing without animation must leave nothing held: the controls that a run disables
        // are free again when the click returns.
        for (QWidget *freed : std::initializer_list<QWidget *>{w->Button5, w->Button6, w->Button9, w->consGraph,
                                                               w->RadioButton8, w->RadioButton10, w->CheckBox4})
            QVERIFY2(freed->isEnabled(), qPrintable(freed->objectName()));
        QVERIFY(Form4->GroupBox3->isEnabled());
        QVERIFY(!tab()->colourRuns().shown());
    }

    void givenDelayIsUsed()
    {
        openExample();
        w->RadioButton8->setChecked(true);
        // Unchecking comes first, as it lets the delay be typed in. The value 12 differs from the
        // 7 found automatically, so a delay that was ignored would show.
        w->CheckBox6->setChecked(false);
        w->SpinEdit1->setValue(12);
        w->Button9->click();
        const DelayPortraitPoints points(w->State.Samples, w->State.ColumnMax, 12, 2);
        QCOMPARE(chartPoints(w->LineSeries2), expectedPoints(points));
        QVERIFY(w->Label22->text().startsWith(QStringLiteral("τ = 12 (given)")));
    }

    void dimensionThreeColoursTheCurve()
    {
        openExample();
        w->RadioButton8->setChecked(true);
        // The index is the dimension less two, so 1 chooses dimension 3.
        w->ComboBox6->setCurrentIndex(1);
        w->Button9->click();
        const DelayPortraitPoints points(w->State.Samples, w->State.ColumnMax, 7, 3);
        QCOMPARE(chartPoints(w->LineSeries2), expectedPoints(points));
        // The curve keeps all its points but is drawn without a pen; the coloured runs draw the
        // line in its place.
        QCOMPARE(w->LineSeries2->pen().style(), Qt::NoPen);
        verifyColours(points);

        // Back in dimension 2 the runs go and the curve is drawn again.
        w->ComboBox6->setCurrentIndex(0);
        // Drawn again in the same window, to show that the runs and the missing pen do not stay
        // behind from dimension 3.
        w->Button9->click();
        QVERIFY(!tab()->colourRuns().shown());
        QCOMPARE(w->LineSeries2->pen().style(), Qt::SolidLine);
    }

    void estimatesArePlottedBeside()
    {
        openExample();
        w->RadioButton8->setChecked(true);
        w->Button9->click();
        const delay::MutualInformation information =
            delay::averageMutualInformation(w->State.Samples, w->State.Samples.size());
        QCOMPARE(information.largest, std::size_t(200));
        QCPGraph *ami = w->Chart5->graph(0);
        QCOMPARE(ami->dataCount(), 200);
        for (int k = 0; k < ami->dataCount(); ++k) {
            // Delays start at 1 while the points of the graph start at 0, so point k stands for
            // delay k + 1 and takes the value at that index.
            QCOMPARE(ami->data()->at(k)->key, double(k + 1));
            QCOMPARE(ami->data()->at(k)->value, information.values[std::size_t(k + 1)]);
        }
        // Gives the key at which the chart's vertical mark stands, or -1 when it is absent or
        // hidden. Delays and dimensions start at 1, so -1 cannot be a real mark. The mark has to
        // be the chart's first item.
        auto marks = [](QCustomPlot *chart) {
            auto *mark = qobject_cast<QCPItemStraightLine *>(chart->item(0));
            return mark && mark->visible() ? mark->point1->coords().x() : -1.0;
        };
        QCOMPARE(marks(w->Chart5), 7.0);
        QCOMPARE(marks(w->Chart6), 3.0);
        // The estimates depend on the delay, so they are computed with the 7 that the automatic
        // choice found.
        const delay::CaoEstimates cao = delay::caoEstimates(w->State.Samples, w->State.Samples.size(), 7);
        for (int graph = 0; graph < 2; ++graph) {
            // Both lists are indexed by dimension from 1, so dimension d is found at point d - 1
            // of its graph.
            const std::vector<double> &expected = graph == 0 ? cao.E1 : cao.E2;
            QCPGraph *drawn = w->Chart6->graph(graph);
            QCOMPARE(drawn->dataCount(), 10);
            for (int d = 1; d <= 10; ++d)
                QCOMPARE(drawn->data()->at(d - 1)->value, expected[std::size_t(d)]);
        }

        // A refused column leaves no estimates of another one standing.
        w->CheckBox6->setChecked(false);
        // This delay needs 3 * 1333 + 2 = 4001 values, more than the column has, so the click is
        // refused after estimates have already been plotted.
        w->SpinEdit1->setValue(1333);
        w->Button9->click();
        QCOMPARE(messages_->last(), QStringLiteral("The column is too short for the delay 1333: it needs at least 4001 values."));
        QCOMPARE(w->Chart5->graph(0)->dataCount(), 0);
        QCOMPARE(marks(w->Chart5), -1.0);
    }

    void recurrencePlotInPlaceOfTheCurve()
    {
        // The window is shown with this tab in front so that the chart gets its real size, on
        // which the size of the image depends.
        w->show();
        w->PageControl1->setCurrentWidget(w->TabSheet5);
        openExample();
        w->RadioButton8->setChecked(true);
        w->ComboBox6->setCurrentIndex(1);
        w->Button9->click();
        auto *image = w->Chart4->findChild<QCPItemPixmap *>(QStringLiteral("RecurrenceImage"));
        auto *rate = w->Chart4->findChild<QCPItemText *>(QStringLiteral("RecurrenceRate"));
        // The items are looked up by object name, so a renamed one fails here and not at a null
        // pointer further down.
        QVERIFY(image && rate);
        QVERIFY(!image->visible());

        // Switching between plot and curve takes effect at once, with no new click on Button9.
        w->RadioButton12->setChecked(true);
        QVERIFY(image->visible() && rate->visible());
        QVERIFY(!w->LineSeries2->visible());
        auto *scale = w->Chart4->findChild<QCPColorScale *>(QStringLiteral("ColourScale"));
        QVERIFY(scale && !scale->visible());
        // Square, as both its axes are the same time: the largest the plotting area holds at the
        // chart's size, centred in it.
        const QMargins margins = w->Chart4->axisRect()->margins();
        // Worked out from the chart's size and margins and not from the axis rectangle, which is
        // brought up to date only by the replot further down.
        const int side = std::min(w->Chart4->width() - margins.left() - margins.right(),
                                  w->Chart4->height() - margins.top() - margins.bottom());
        const QSize pixels(side, side);
        QCOMPARE(image->pixmap().size(), pixels);
        // Lays the chart out again, so that the rectangle and the pixel positions read next belong
        // to what is now visible.
        w->Chart4->replot();
        const QRect area = w->Chart4->axisRect()->rect();
        // If the area were square by itself, the checks for a centred square would prove nothing.
        QVERIFY(area.width() != area.height());
        const int shown = std::min(area.width(), area.height());
        const QPointF topLeft = image->topLeft->pixelPosition();
        const QPointF bottomRight = image->bottomRight->pixelPosition();
        // One pixel of tolerance covers the rounding between coordinates and pixels and the
        // whole-number centre of a QRect.
        QVERIFY(std::abs(bottomRight.x() - topLeft.x() - shown) <= 1.0);
        QVERIFY(std::abs(bottomRight.y() - topLeft.y() - shown) <= 1.0);
        QVERIFY(std::abs((topLeft.x() + bottomRight.x()) / 2 - area.center().x()) <= 1.0);
        QVERIFY(std::abs((topLeft.y() + bottomRight.y()) / 2 - area.center().y()) <= 1.0);
        // Computes the plot afresh with the tab's delay 7 and dimension 3 and the same pixel size,
        // then words its rate as the label does, so 0.1 becomes 10.00 %.
        auto expectedRate = [&](double percent) {
            const delay::RecurrencePlot plot =
                delay::recurrencePlot(w->State.Samples, w->State.Samples.size(), {7, 3, percent, pixels});
            return QStringLiteral("Recurrence rate: %1 %").arg(QString::number(plot.rate * 100.0, 'f', 2));
        };
        // Expects 10 percent as the starting value of SpinEdit2, which has not been touched yet.
        QCOMPARE(rate->text(), expectedRate(10.0));
        w->SpinEdit2->setValue(25);
        QCOMPARE(rate->text(), expectedRate(25.0));
        // Makes sure that the two percentages give different texts; otherwise a label that never
        // changed would pass.
        QVERIFY(rate->text() != expectedRate(10.0));

        w->RadioButton11->setChecked(true);
        QVERIFY(!image->visible());
        QVERIFY(w->LineSeries2->visible());
        QVERIFY(scale->visible());
        QVERIFY(tab()->colourRuns().curves().front()->visible());
    }

    void animationEndsWithAllPoints_data()
    {
        QTest::addColumn<int>("dimension");
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
    }
    void animationEndsWithAllPoints()
    {
        QFETCH(int, dimension);
        openExample();
        w->RadioButton8->setChecked(true);
        w->ComboBox6->setCurrentIndex(dimension - 2);
        w->CheckBox4->setChecked(true);
        w->Button9->click();
        // The click only starts the run; the portrait is not complete until the ticks below have
        // been made.
        QVERIFY(w->Timer4->isActive());
        // While a run goes on, the controls that could start another drawing or change its input
        // are held, and only pausing and aborting are possible.
        for (QWidget *held : std::initializer_list<QWidget *>{w->Button5, w->Button6, w->Button9, w->consGraph,
                                                              w->RadioButton8, w->CheckBox4})
            QVERIFY2(!held->isEnabled(), qPrintable(held->objectName()));
        QVERIFY(w->Button10->isEnabled() && w->Button11->isEnabled());
        const DelayPortraitPoints points(w->State.Samples, w->State.ColumnMax, 7, dimension);
        // Each tick adds one point, so the ticks until the timer stops must equal the number of
        // points.
        QCOMPARE(runToEnd(), int(points.count()));
        QCOMPARE(chartPoints(w->LineSeries2), expectedPoints(points));
        if (dimension == 3)
            verifyColours(points);
        QVERIFY(!w->Button10->isEnabled() && !w->Button11->isEnabled());
        for (QWidget *freed : std::initializer_list<QWidget *>{w->Button5, w->Button6, w->Button9, w->RadioButton8})
            QVERIFY2(freed->isEnabled(), qPrintable(freed->objectName()));
        QVERIFY(Form4->GroupBox3->isEnabled());
    }

    void abortEmptiesOnlyItsOwnChart()
    {
        openExample();
        w->ComboBox2->setCurrentIndex(FlowColumn);
        // The phase portrait is drawn first, so that there is something in the other chart that an
        // abort could wrongly clear.
        w->Button5Click();
        const Points phase = chartPoints(w->Series6);
        QVERIFY(!phase.isEmpty());

        w->ComboBox6->setCurrentIndex(1);
        w->CheckBox4->setChecked(true);
        w->Button9->click();
        for (int k = 0; k < 10; ++k)
            tab()->tick();
        // Ten ticks give ten points, so the abort below has a half-drawn curve to empty.
        QCOMPARE(chartPoints(w->LineSeries2).size(), 10);
        w->Button10->click(); // paused runs abort too
        w->Button11->click();
        QVERIFY(!w->Timer4->isActive());
        QVERIFY(w->LineSeries2->data()->isEmpty());
        // In dimension 3 the coloured runs hold points of their own, so they must be emptied as
        // well as the curve.
        for (const FastCurve *run : tab()->colourRuns().curves())
            QVERIFY(run->data()->isEmpty());
        QCOMPARE(chartPoints(w->Series6), phase);
        QVERIFY(w->Button9->isEnabled());
        QVERIFY(Form4->GroupBox3->isEnabled());
    }

    void badInput_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("tau"); // 0: Auto
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("message");
        QTest::newRow("one value") << int(Single) << 0 << false
                                   << "The column holds one value: there is no delay portrait of it.";
        QTest::newRow("one value, Russian") << int(Single) << 0 << true
                                            << "В столбце одно значение: портрет с задержкой не построить.";
        // Nine values and a delay of 3: the delay is not more than a third, 9 / 3 = 3, but 3 * 3 +
        // 2 = 11 values are needed, so the message speaks of the length.
        QTest::newRow("shorter than 3 tau + 2") << int(Short) << 3 << false
                                                << "The column is too short for the delay 3: it needs at least 11 values.";
        // A third of 300 is 100, so 101 is just too large. The 305 values it would need are also
        // missing, yet the message about the third is the one expected.
        QTest::newRow("tau beyond n / 3") << int(Wave) << 101 << false
                                          << "The delay 101 is more than a third of the column's length.";
        QTest::newRow("tau beyond n / 3, Russian") << int(Wave) << 101 << true
                                                   << "Задержка 101 больше трети длины столбца.";
    }
    void badInput()
    {
        QFETCH(int, col);
        QFETCH(int, tau);
        QFETCH(bool, russian);
        QFETCH(QString, message);
        openBadColumns();
        // The language is set before the click, so that the message is put together in it.
        if (russian)
            Localisation::applyLanguage(Localisation::Language::Russian);
        w->ComboBox5->setCurrentIndex(col);
        w->CheckBox6->setChecked(tau == 0);
        // A spin box cuts a value down to its maximum, so the maximum is raised before the delay
        // is set.
        w->SpinEdit1->setMaximum(1000);
        w->SpinEdit1->setValue(tau);
        w->Button9->click();
        QCOMPARE(messages_->last(), message);
        // A refusal must leave an empty chart and label and free controls, so that another column
        // can be tried right away.
        QVERIFY(w->LineSeries2->data()->isEmpty());
        QVERIFY(w->Label22->text().isEmpty());
        QVERIFY(w->Button9->isEnabled());
        QVERIFY(w->RadioButton8->isEnabled());
    }

    void noColumnChosenHoldsNothing()
    {
        openBadColumns();
        // With no column chosen the drawing fails early. What matters is that the controls held
        // for a run are given back on that path too.
        w->ComboBox5->setCurrentIndex(-1);
        w->Button9->click();
        QCOMPARE(messages_->last(), QStringLiteral("List index out of bounds (-1)"));
        for (QWidget *free : std::initializer_list<QWidget *>{w->Button9, w->RadioButton8, w->CheckBox4})
            QVERIFY2(free->isEnabled(), qPrintable(free->objectName()));
        QVERIFY(Form4->GroupBox3->isEnabled());
    }

    void constantColumnIsOnePointAtDelayOne()
    {
        openBadColumns();
        w->ComboBox5->setCurrentIndex(Steady);
        w->Button9->click();
        QVERIFY(messages_->shown.isEmpty());
        // A constant series has no minimum to find, so the delay falls back to 1 and the label
        // says so instead of naming a dimension.
        QCOMPARE(w->SpinEdit1->value(), 1);
        QCOMPARE(w->Label22->text(), QStringLiteral("The series is constant: delay 1, no dimension."));
        const Points drawn = chartPoints(w->LineSeries2);
        // Fifty values at delay 1 make 49 pairs, all at the same place.
        QCOMPARE(drawn.size(), 49);
        for (const QPointF &p : drawn)
            QCOMPARE(p, drawn.first());
    }
};

// The class is declared in a .cpp file, so the output of moc has to be included below it for
// Q_OBJECT to link.
VESPRAL_APP_TEST_MAIN(TestDelayPortrait)
#include "tst_delayportrait.moc"
