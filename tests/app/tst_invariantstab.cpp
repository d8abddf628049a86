// The invariants tab as a user works it: the delay portrait's column and embedding taken over,
// Compute on a worker thread, the fit ranges' bands dragged by their ends with the result lines
// following, and the two plots among the exported charts.
#include "OpenedWindow.h"

#include "app/FitRangeChart.h"
#include "app/InvariantsTab.h"
#include "app/Main.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>
#include <cmath>

namespace {

// The Henon map's x after a transient, as a column, beside a time column in steps of 0.5.
QList<QStringList> henonColumns(int count)
{
    QStringList time{QStringLiteral("Time, s")}, x{QStringLiteral("x")};
    double a = 0.1, b = 0.1;
    for (int t = 0; t < 1000 + count; ++t) {
        if (t >= 1000) {
            time.append(QString::number(0.5 * (t - 1000)));
            x.append(QString::number(a, 'g', 17));
        }
        const double next = 1 - 1.4 * a * a + b;
        b = 0.3 * a;
        a = next;
    }
    return {time, x};
}

// Presses at the key on the chart's middle height, moves to the other key and lets go.
void dragKey(FitRangeChart *chart, double from, double to)
{
    const int y = chart->axisRect()->center().y();
    const QPoint start(int(std::lround(chart->xAxis->coordToPixel(from))), y);
    const QPoint end(int(std::lround(chart->xAxis->coordToPixel(to))), y);
    QTest::mousePress(chart, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(end), chart->mapToGlobal(QPointF(end)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(chart, &move);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, end);
}

} // namespace

class TestInvariantsTab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit())); }

    void tabFollowsTheDelayPortrait()
    {
        OpenedWindow opened(henonColumns(3000));
        TForm1 &w = *opened.w;
        QCOMPARE(w.PageControl1->indexOf(w.TabSheet6), w.PageControl1->indexOf(w.TabSheet5) + 1);
        QCOMPARE(w.TabSheet6->objectName(), QStringLiteral("TabSheet6"));
        w.ComboBox5->setCurrentIndex(1);
        w.CheckBox6->setChecked(false);
        w.SpinEdit1->setValue(1);
        w.PageControl1->setCurrentWidget(w.TabSheet6);
        auto *column = w.TabSheet6->findChild<QComboBox *>(QStringLiteral("ComboBox7"));
        QCOMPARE(column->currentText(), QStringLiteral("x"));
        QCOMPARE(w.TabSheet6->findChild<QSpinBox *>(QStringLiteral("SpinEdit3"))->value(), 1);
        QCOMPARE(w.TabSheet6->findChild<QSpinBox *>(QStringLiteral("SpinEdit4"))->value(), 2);
        // The time column gives the sampling interval.
        QCOMPARE(w.TabSheet6->findChild<QDoubleSpinBox *>(QStringLiteral("FloatEdit1"))->value(), 0.5);
    }

    void computeAndDragTheBands()
    {
        OpenedWindow opened(henonColumns(6000));
        TForm1 &w = *opened.w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ComboBox5->setCurrentIndex(1);
        w.CheckBox6->setChecked(false);
        w.SpinEdit1->setValue(1);
        w.PageControl1->setCurrentWidget(w.TabSheet6);
        InvariantsTab *tab = w.invariantsTab();
        tab->sheet()->findChild<QSpinBox *>(QStringLiteral("SpinEdit7"))->setValue(2);
        tab->sheet()->findChild<QPushButton *>(QStringLiteral("Button12"))->click();
        QVERIFY(tab->hasCurves());
        QCOMPARE(tab->lyapunov().verdict, delay::LyapunovEstimate::Verdict::Estimate);
        QVERIFY(std::fabs(tab->lyapunov().perSample - 0.42) < 0.04);
        // Per time unit: over the time column's 0.5.
        QVERIFY(std::fabs(tab->lyapunov().perTime - 2 * tab->lyapunov().perSample) < 1e-12);
        QVERIFY(tab->lyapunovText().contains(QStringLiteral("λ = ")));
        QVERIFY(tab->dimensionText().startsWith(QStringLiteral("D2 = ")));

        // The high end of S(k)'s band dragged onto the bend towards the level part: the slope
        // falls, the line says so.
        FitRangeChart *divergence = tab->divergenceChart();
        QVERIFY(divergence->bandShown());
        const delay::FitRange suggested = tab->lyapunov().range;
        const double suggestedSlope = tab->lyapunov().perSample;
        dragKey(divergence, double(suggested.last), 18);
        QCOMPARE(tab->lyapunov().range.first, suggested.first);
        QCOMPARE(tab->lyapunov().range.last, std::size_t(18));
        QVERIFY(tab->lyapunov().perSample < suggestedSlope - 0.01);
        QVERIFY(tab->lyapunovText().contains(QStringLiteral("k = %1…18").arg(suggested.first)));
        QCOMPARE(divergence->bandHigh(), 18.0);
        // The low end cannot pass the high one.
        dragKey(divergence, double(suggested.first), 40);
        QCOMPARE(tab->lyapunov().range.first, std::size_t(17));

        // The dimension's band: its low end to the smallest radius.
        FitRangeChart *dimension = tab->dimensionChart();
        const double smallest = std::log(tab->curves().sums.radii.front());
        dragKey(dimension, dimension->bandLow(), smallest);
        QCOMPARE(tab->dimension().range.first, std::size_t(0));

        QVERIFY(w.exportedCharts().contains(divergence));
        QVERIFY(w.exportedCharts().contains(dimension));
        QCOMPARE(w.chartStems().value(w.exportedCharts().indexOf(divergence)), QStringLiteral("-ly"));
        QCOMPARE(w.chartStems().value(w.exportedCharts().indexOf(dimension)), QStringLiteral("-d2"));
    }

    // A column without numbers says so and leaves the curves as they were.
    void noNumberChangesNothing()
    {
        QList<QStringList> columns = henonColumns(500);
        columns.append({QStringLiteral("notes"), QStringLiteral("a"), QStringLiteral("b")});
        OpenedWindow opened(columns);
        TForm1 &w = *opened.w;
        QStringList messages;
        Messages::setSink([&messages](Messages::Kind, const QString &text) { messages.append(text); });
        InvariantsTab *tab = w.invariantsTab();
        tab->sheet()->findChild<QComboBox *>(QStringLiteral("ComboBox7"))->setCurrentIndex(2);
        tab->sheet()->findChild<QPushButton *>(QStringLiteral("Button12"))->click();
        Messages::resetSink();
        QVERIFY(!tab->hasCurves());
        QVERIFY2(messages.join(QLatin1Char('\n')).contains(QStringLiteral("not a valid floating point value"))
                     || messages.join(QLatin1Char('\n')).contains(QStringLiteral("There is no number in column!")),
                 qPrintable(messages.join(QLatin1Char('\n'))));
    }

private:
    QTemporaryDir config_;
};

QTEST_MAIN(TestInvariantsTab)
#include "tst_invariantstab.moc"
