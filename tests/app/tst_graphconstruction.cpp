/*
 * Checks curves that are drawn at once, from the text in the grid to the points, labels, history
 * and enabled controls left afterwards. Each window test fills a GraphWindow with text columns,
 * sets the smoothing controls and calls construct() with a column index; the resulting points are
 * then compared with values computed independently in the test. Raw curves are checked by plain
 * arithmetic, smoothed ones against an exact fit and a reference natural spline. Drawn values are
 * divided by the largest magnitude of their own curve, so references have to be scaled the same
 * way before comparing. The other tests cover the limit of six curves, clearing, zooming and a
 * column without numbers.
 */
#include "AppTestMain.h"
#include "ChartPoints.h"
#include "ExactArithmetic.h"
#include "ReferenceSpline.h"
#include "GraphWindowFixture.h"
#include "TestSupport.h"

#include "app/Options.h"
#include "app/UpDown.h"
#include "core/analysis/CubicSpline.h"
#include "core/analysis/CurvePoints.h"
#include "core/base/NumberText.h"
#include "core/data/ColumnExtraction.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>
#include <cmath>

namespace {

// Runs between about -4.25 and 1.75. Over 100 or 101 values the extreme is the negative one, near
// i = 47, so a scale that took the largest signed value instead of the largest magnitude would be
// noticed.
double wave(int i) { return 3.0 * std::sin(i * 0.1) - 1.25; }

} // namespace

class TestGraphConstruction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rawCurveGeometryAndLabels_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("period");
        // The period is half the last sample's index with the fraction dropped: 100 / 2 = 50, 99 /
        // 2 = 49.5 shown as 49, and 0 for a single value.
        QTest::newRow("101 values") << 101 << "T= 50 s.";
        QTest::newRow("100 values") << 100 << "T= 49 s.";
        QTest::newRow("one value") << 1 << "T= 0 s.";
    }
    void rawCurveGeometryAndLabels()
    {
        QFETCH(int, n);
        QFETCH(QString, period);
        const QStringList values = numberTexts(n, wave);
        GraphWindow g({{"t", {"1"}}, {"Pressure", values}});
        g.construct(1);

        const QVector<QPointF> drawn = chartPoints(g.w->Series1);
        QCOMPARE(drawn.size(), n);
        double largest = 0;
        // The scale is read back from the texts and not from wave(), because the texts are what
        // the grid holds and they may have been rounded.
        for (const QString &v : values)
            largest = std::max(largest, std::abs(v.toDouble()));
        for (int i = 0; i < n; ++i) {
            // Keys spread the samples evenly over 0 to 1, so sample 50 of 101 lies at 0.5. A
            // single value has no spread and sits at 0, which also avoids dividing by zero.
            QCOMPARE(drawn[i].x(), n == 1 ? 0.0 : i / double(n - 1));
            QCOMPARE(drawn[i].y(), values[i].toDouble() / largest);
        }
        QCOMPARE(g.w->Label5->text(), period);
        QVERIFY(g.w->Label4->text().startsWith(QStringLiteral("Pressure max= ")));
        QCOMPARE(g.w->Series1->name(), QStringLiteral("Pressure"));
        QCOMPARE(g.w->State.SeriesCount, 1);
        // The entries are column, smoothing code, derivative flag and degree. The code does not
        // follow the radio buttons' numbers: raw is 1 here though its button is RadioButton3, LSM
        // is 2 and spline is 3.
        QCOMPARE(g.w->State.History, QStringList({"1", "1", "0", "7"}));
        QVERIFY(g.w->ClearAction->isEnabled());
        QVERIFY(g.w->UndoAction->isEnabled());
        QVERIFY(g.w->SaveProjectAction->isEnabled());
        QVERIFY(Form4->GroupBox3->isEnabled());
        QVERIFY(g.w->RadioButton1->isEnabled());
        QVERIFY(!g.w->CheckBox5->isEnabled());
    }

    void maximumLabelInGeneralFormat_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("label");
        // The label gives the value of largest magnitude with its sign, so -2.25 wins over 2. In
        // the German row both "1,5" and "2.75" are read as numbers, and the result is written with
        // the locale's comma.
        QTest::newRow("point") << "en_US" << QStringList{"1.5", "-2.25", "2"} << "col max= -2.25";
        QTest::newRow("comma locale") << "de_DE" << QStringList{"1,5", "2.75"} << "col max= 2,75";
        QTest::newRow("exponent") << "en_US" << QStringList{"1e20", "3"} << "col max= 1E20";
    }
    void maximumLabelInGeneralFormat()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, values);
        QFETCH(QString, label);
        QLocale::setDefault(QLocale(locale));
        GraphWindow g({{"a", {"0"}}, {"col", values}});
        g.construct(1);
        // The default locale is global to the process. It is put back before the comparison
        // because a failing QCOMPARE returns at once and would leave the row's locale to later
        // tests.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(g.w->Label4->text(), label);
    }

    void sixCurvesThenClear()
    {
        GraphWindow g({{"a", {"1", "2"}}, {"b", numberTexts(20, wave)}});
        // Columns 0 and 1 take turns. Six curves fill all the slots and leave 6 * 4 = 24 history
        // entries.
        for (int i = 0; i < 6; ++i) {
            QVERIFY(g.w->consGraph->isEnabled());
            g.construct(i % 2);
        }
        QVERIFY(!g.w->consGraph->isEnabled());
        QCOMPARE(g.w->State.SeriesCount, 6);
        QCOMPARE(g.w->State.History.size(), 24);
        // Pressed from code with six curves standing: there is no seventh slot.
        g.w->consGraphClick();
        QCOMPARE(g.w->State.SeriesCount, 6);
        QCOMPARE(g.w->State.History.size(), 24);
        for (int slot = 0; slot < 6; ++slot)
            QVERIFY(g.w->graphSeries(slot)->pointCount() > 0);

        g.w->executeAction(g.w->ClearAction);
        for (int slot = 0; slot < 6; ++slot) {
            QCOMPARE(g.w->graphSeries(slot)->pointCount(), 0);
            // An unused slot is named with a single space, not with an empty string.
            QCOMPARE(g.w->graphSeries(slot)->name(), QStringLiteral(" "));
        }
        QVERIFY(g.w->consGraph->isEnabled());
        QVERIFY(!g.w->ClearAction->isEnabled());
        QVERIFY(!g.w->SaveProjectAction->isEnabled());
        QVERIFY(g.w->UndoAction->isEnabled()); // the Clear can be taken back
        QVERIFY(!g.w->RedoAction->isEnabled());
        QVERIFY(g.w->State.History.isEmpty());
        QVERIFY(g.w->Label4->text().isEmpty());

        // After Clear, drawing starts over at slot 0, and Series1 has its red pen again.
        g.construct(1);
        QCOMPARE(g.w->Series1->dataCount(), 20);
        QCOMPARE(g.w->Series1->pen().color(), QColor(Qt::red));
    }

    void smoothingChoiceEnablesItsControls()
    {
        GraphWindow g(QList<GraphColumn>{{"a", {"1"}}});
        const QColor grey(128, 128, 128);
        g.w->RadioButton1->setChecked(true);
        QVERIFY(g.w->CheckBox5->isEnabled());
        QVERIFY(g.w->UpDown2->isEnabled());
        QCOMPARE(g.w->Label11->palette().color(QPalette::WindowText), QColor(Qt::black));
        // Checked here to show that the derivative choice survives the change from LSM to spline
        // but is dropped once no smoothing is selected.
        g.w->CheckBox5->setChecked(true);

        g.w->RadioButton2->setChecked(true);
        QVERIFY(g.w->CheckBox5->isEnabled());
        QVERIFY(g.w->CheckBox5->isChecked());
        // The degree applies to LSM alone. Its label turns grey along with the control, which the
        // test reads from the palette.
        QVERIFY(!g.w->UpDown2->isEnabled());
        QCOMPARE(g.w->Label11->palette().color(QPalette::WindowText), grey);

        g.w->RadioButton3->setChecked(true);
        QVERIFY(!g.w->CheckBox5->isEnabled());
        QVERIFY(!g.w->CheckBox5->isChecked());
        QVERIFY(!g.w->UpDown2->isEnabled());
        QCOMPARE(g.w->Label11->palette().color(QPalette::WindowText), grey);
    }

    void degreeLabelFollowsUpDownAndGoesIntoHistory()
    {
        GraphWindow g({{"a", {"1"}}, {"b", {"1", "2", "3"}}});
        g.w->UpDown2->setPosition(4);
        // The mouse handler is called directly after the position is set, in place of a click on
        // the control; the label is then expected to show the new degree.
        g.w->UpDown2MouseDown();
        QCOMPARE(g.w->Label11->text(), QStringLiteral("4"));
        g.construct(1);
        // The degree is recorded although this curve is raw and makes no use of it.
        QCOMPARE(g.w->State.History.last(), QStringLiteral("4"));
        QCOMPARE(g.w->State.RedoDegree, 4);
        // RedoSmoothing is 3 for a raw curve, while the history string for the same curve carries
        // code 1. The two numberings must not be mixed.
        QCOMPARE(g.w->State.RedoSmoothing, 3);
        QCOMPARE(g.w->State.RedoColumn, 1);
    }

    void smoothedAndDerivativeCurves_data()
    {
        QTest::addColumn<int>("smoothing"); // radio button: 1 LSM, 2 Spline
        QTest::addColumn<bool>("derivative");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("code");
        // LSM gives one point per sample, 11 here. The spline gives 50 per interval, so 11 samples
        // make 10 * 50 = 500 points.
        QTest::newRow("LSM") << 1 << false << 11 << "2";
        QTest::newRow("LSM derivative") << 1 << true << 11 << "2";
        QTest::newRow("spline") << 2 << false << 500 << "3";
        QTest::newRow("spline derivative") << 2 << true << 500 << "3";
    }
    void smoothedAndDerivativeCurves()
    {
        QFETCH(int, smoothing);
        QFETCH(bool, derivative);
        QFETCH(int, count);
        QFETCH(QString, code);
        GraphWindow g({{"a", {"1"}}, {"Flow", numberTexts(11, wave)}});
        (smoothing == 1 ? g.w->RadioButton1 : g.w->RadioButton2)->setChecked(true);
        g.w->CheckBox5->setChecked(derivative);
        g.construct(1);

        const QVector<QPointF> drawn = chartPoints(g.w->Series1);
        QCOMPARE(drawn.size(), count);
        QCOMPARE(g.w->Series1->name(), QStringLiteral("Flow"));
        // The raw column's maximum, whatever is drawn.
        double rawMax = 0;
        // Magnitudes are compared but the signed value is kept. It is a close call in this column:
        // it starts at -1.25 and ends at about 1.274, so the last sample wins.
        for (int i = 0; i < 11; ++i)
            if (std::abs(wave(i)) > std::abs(rawMax))
                rawMax = wave(i);
        QCOMPARE(g.w->Label4->text(), QStringLiteral("Flow max= ") + NumberText::formatGeneral(rawMax));
        QCOMPARE(drawn.first().x(), 0.0);
        // Spline keys stop short of 1: the last of 500 points lies at 499 / 500. LSM keys are
        // spread like those of raw samples and reach 1.
        if (smoothing == 2)
            QCOMPARE(drawn.last().x(), 499.0 / 500.0);
        else
            QCOMPARE(drawn.last().x(), 1.0);
        double largest = 0;
        for (const QPointF &p : drawn)
            largest = std::max(largest, std::abs(p.y()));
        QVERIFY(std::abs(largest - 1.0) < 1e-12);
        if (smoothing == 2) {
            // Drawn from the coefficients, the chart holds exactly the resampled spline's points.
            const TArray samples = readColumnValues(g.w->StringGrid1->cells(), 1).values;
            // The spline is computed again from the grid's own values and compared without
            // tolerance, since the same functions on the same input give the same bits. Mismatches
            // are counted and checked once after the loop.
            const SplineResult r = spline(samples, samples.size());
            const TArray &resampled = derivative ? r.derivatives : r.values;
            const double max = derivative ? r.derivativesMax : r.valuesMax;
            int differing = 0;
            for (int k = 0; k < drawn.size(); ++k)
                differing += drawn[k].x() != splineKey(k, count) || drawn[k].y() != Normir(resampled, std::size_t(k), max);
            QCOMPARE(differing, 0);
        }
        // The values against references: the exact fit of the samples (scaled to integers, which
        // normalising undoes) and the textbook natural spline.
        std::vector<long double> expected;
        if (smoothing == 1) {
            std::vector<long long> scaled;
            // Multiplying by 2^40 and rounding gives integers of up to about 1.4e12, which fit in
            // long long. The rounding changes a value by less than 1e-12, far below the 1e-9
            // allowed further down.
            for (int i = 0; i < 11; ++i)
                scaled.push_back(std::llround(std::ldexp(wave(i), 40)));
            // Degree 7 is what a new window starts with, as the last history entry checked below
            // confirms.
            const ExactFit fit = exactFit(scaled, 7);
            expected = derivative ? fit.derivatives : fit.values;
        } else {
            std::vector<long double> samples;
            for (int i = 0; i < 11; ++i)
                samples.push_back(wave(i));
            const NaturalSpline reference(samples);
            expected = derivative ? reference.slopes : reference.values;
        }
        // The reference is divided by its own largest magnitude, as the drawn curve was. That
        // cancels the factor 2^40 and lets values and derivatives share one comparison.
        long double expectedLargest = 0;
        for (long double v : expected)
            expectedLargest = std::max(expectedLargest, std::fabs(v));
        for (int i = 0; i < count; ++i)
            QVERIFY2(std::abs(drawn[i].y() - double(expected[i] / expectedLargest)) < 1e-9,
                     qPrintable(QStringLiteral("point %1: %2 instead of %3")
                                    .arg(i)
                                    .arg(drawn[i].y(), 0, 'g', 15)
                                    .arg(double(expected[i] / expectedLargest), 0, 'g', 15)));
        QCOMPARE(g.w->State.History, QStringList({"1", code, derivative ? "1" : "0", "7"}));
        QCOMPARE(g.w->UpDown2->isEnabled(), smoothing == 1);
        QVERIFY(g.w->CheckBox5->isEnabled());
    }

    // A single value has no interval to resample, so nothing is drawn. The curve still takes a
    // slot, and the controls have to be usable again afterwards.
    void splineOfOneValueDrawsNothingAndFinishes()
    {
        GraphWindow g({{"a", {"1"}}, {"b", {"5"}}});
        g.w->RadioButton2->setChecked(true);
        g.construct(1);
        QCOMPARE(g.w->Series1->dataCount(), 0);
        QCOMPARE(g.w->State.SeriesCount, 1);
        QVERIFY(g.w->ClearAction->isEnabled());
        QVERIFY(Form4->GroupBox3->isEnabled());
        QVERIFY(g.w->RadioButton1->isEnabled());
    }

    void zoomHidesBottomAxisConstructRestoresIt()
    {
        GraphWindow g({{"a", {"1"}}, {"b", {"1", "2"}}});
        // The signal is emitted directly in place of a zoom with the mouse. The window answers by
        // hiding the bottom axis, and the next construct() has to show it again.
        Q_EMIT g.w->Chart1->zoomed();
        QVERIFY(!g.w->Chart1->xAxis->visible());
        g.construct(1);
        QVERIFY(g.w->Chart1->xAxis->visible());
        QVERIFY(!g.w->Chart1->isZoomed());
    }

    // A column without numbers ends the construction early: the message appears, no slot or
    // history entry is used and RedoSmoothing keeps its 0. The controls must come back all the
    // same, including the degree control, since LSM stays selected.
    void columnWithoutNumberDrawsNothing()
    {
        MessageRecorder messages;
        GraphWindow g({{"a", {"1"}}, {"empty", {}}});
        g.w->RadioButton1->setChecked(true);
        g.construct(1);
        QCOMPARE(messages.last(), QStringLiteral("There is no number in column!"));
        QCOMPARE(g.w->Series1->dataCount(), 0);
        QCOMPARE(g.w->Series1->name(), QStringLiteral(" "));
        QCOMPARE(g.w->State.SeriesCount, 0);
        QVERIFY(g.w->State.History.isEmpty());
        QVERIFY(g.w->Label4->text().isEmpty());
        QVERIFY(g.w->Label5->text().isEmpty());
        QCOMPARE(g.w->State.RedoSmoothing, 0);
        QVERIFY(g.w->ClearAction->isEnabled());
        QVERIFY(Form4->GroupBox3->isEnabled());
        QVERIFY(!g.w->UndoAction->isEnabled());
        QVERIFY(g.w->RadioButton2->isEnabled());
        QVERIFY(g.w->UpDown2->isEnabled());
    }
};

VESPRAL_APP_TEST_MAIN(TestGraphConstruction)
#include "tst_graphconstruction.moc"
