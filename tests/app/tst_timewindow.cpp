// The time window as a user makes it: Shift+drag on the Graph and on a portrait, Esc, a click, a
// rebuilt portrait. The highlighted points are checked by index against the curve's own, and the
// rows a rectangle selects against a scan of the curve's points written here.
#include "OpenedWindow.h"

#include "app/ColourRuns.h"
#include "app/DelayPortraitTab.h"
#include "app/SpectrumTab.h"
#include "app/TimeWindowView.h"
#include "app/VespralChart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <cmath>

namespace {

constexpr int kRows = 200;

// Four turns of a loop: a rectangle on the portrait meets it once a turn.
QList<QStringList> loopTable()
{
    QStringList wave{QStringLiteral("wave")}, other{QStringLiteral("other")};
    for (int k = 0; k < kRows; ++k) {
        wave << QString::number(std::sin(2 * M_PI * k / 50.0), 'g', 17);
        other << QString::number(std::cos(2 * M_PI * k / 50.0), 'g', 17);
    }
    return {wave, other};
}

void shiftDrag(VespralChart *chart, QPoint from, QPoint to)
{
    QTest::mousePress(chart, Qt::LeftButton, Qt::ShiftModifier, from);
    QTest::mouseMove(chart, (from + to) / 2);
    QTest::mouseMove(chart, to);
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::ShiftModifier, to);
}

QPoint pixelOf(const VespralChart *chart, double x, double y)
{
    return QPoint(qRound(chart->xAxis->coordToPixel(x)), qRound(chart->yAxis->coordToPixel(y)));
}

// The points of the curve at the given indices, in order.
QList<QPointF> pointsAt(const QCPCurve *curve, const QList<int> &indices)
{
    QList<QPointF> points;
    for (int k : indices)
        points.append(QPointF(curve->data()->at(k)->key, curve->data()->at(k)->value));
    return points;
}

QList<QPointF> shownPoints(const QCPCurve *curve)
{
    QList<QPointF> points;
    for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it)
        if (!std::isnan(it->key))
            points.append(QPointF(it->key, it->value));
    return points;
}

struct Shown
{
    OpenedWindow opened{loopTable()};
    TForm1 &w = *opened.w;

    Shown()
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    void construct(bool spline)
    {
        w.ComboBox1->setCurrentIndex(0);
        w.RadioButton3->setChecked(true);
        w.consGraphClick();
        w.ComboBox2->setCurrentIndex(0);
        (spline ? w.RadioButton5 : w.RadioButton4)->setChecked(true);
        w.Button5Click();
    }
    void showTab(QWidget *sheet)
    {
        w.PageControl1->setCurrentWidget(sheet);
        QApplication::processEvents();
    }
    const QCPCurve *highlight() const { return w.timeWindowView()->highlightOf(w.Series6); }
};

} // namespace

class TestTimeWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    // Shift+drag on the Graph takes the rows whose time lies within the drag; the phase portrait
    // then draws exactly those rows' points over the rest (one point a row for LSM, 50 for the
    // spline, point k at sample (k + 1) / 50). Esc clears it and gives the curve its colour back.
    void graphDragMarksThePortrait_data()
    {
        QTest::addColumn<bool>("spline");
        QTest::addRow("LSM") << false;
        QTest::addRow("spline") << true;
    }
    void graphDragMarksThePortrait()
    {
        QFETCH(bool, spline);
        Shown s;
        s.construct(spline);
        const QPen pen = s.w.Series6->pen();
        s.showTab(s.w.TabSheet2);
        VespralChart *graph = s.w.Chart1;
        const QPoint from = pixelOf(graph, 0.3, 0), to = pixelOf(graph, 0.55, 0.5);
        shiftDrag(graph, from, to);

        const double x0 = graph->xAxis->pixelToCoord(from.x()), x1 = graph->xAxis->pixelToCoord(to.x());
        QList<int> rows;
        for (int r = 0; r < kRows; ++r)
            if (r / double(kRows - 1) >= x0 && r / double(kRows - 1) <= x1)
                rows.append(r);
        QVERIFY(rows.size() > 10);
        const TimeWindow &window = s.w.document().timeWindow();
        QCOMPARE(window.bands().size(), std::size_t(1));
        QCOMPARE(window.bands().front(), (timewindow::Band{rows.front(), rows.back() + 1}));
        // No zoom came of it.
        QVERIFY(!graph->isZoomed());

        QList<int> points;
        const int perRow = spline ? 50 : 1;
        for (int k = 0; k < s.w.Series6->dataCount(); ++k)
            if (rows.contains(spline ? (k + 1) / 50 : k))
                points.append(k);
        QCOMPARE(points.size(), rows.size() * perRow);
        QCOMPARE(shownPoints(s.highlight()), pointsAt(s.w.Series6, points));
        QVERIFY(s.highlight()->visible());
        QVERIFY(s.w.Series6->pen().color() != pen.color());

        QTest::keyClick(&s.w, Qt::Key_Escape);
        QVERIFY(window.empty());
        QVERIFY(!s.highlight()->visible());
        QCOMPARE(s.w.Series6->pen(), pen);
    }

    // Shift+drag along the Graph's time axis, below the plotting area, selects the rows of its
    // span as a drag over the curves does.
    void timeAxisDragSelectsRows()
    {
        Shown s;
        s.construct(false);
        VespralChart *graph = s.w.Chart1;
        graph->replot();
        const int below = graph->axisRect()->rect().bottom() + 8;
        const QPoint from(qRound(graph->xAxis->coordToPixel(0.2)), below), to(qRound(graph->xAxis->coordToPixel(0.4)), below);
        shiftDrag(graph, from, to);
        const double x0 = graph->xAxis->pixelToCoord(from.x()), x1 = graph->xAxis->pixelToCoord(to.x());
        QList<int> rows;
        for (int r = 0; r < kRows; ++r)
            if (r / double(kRows - 1) >= x0 && r / double(kRows - 1) <= x1)
                rows.append(r);
        const TimeWindow &window = s.w.document().timeWindow();
        QCOMPARE(window.bands().size(), std::size_t(1));
        QCOMPARE(window.bands().front(), (timewindow::Band{rows.front(), rows.back() + 1}));
        QVERIFY(!graph->isZoomed());
    }

    // The delay portrait in dimension 3, drawn by its coloured runs: the window's points (one a
    // row without smoothing) are drawn over them, which turn grey, and Esc gives the runs their
    // colours back.
    void theColouredDelayPortraitIsMarked()
    {
        Shown s;
        s.construct(false);
        s.w.ComboBox5->setCurrentIndex(0);
        s.w.RadioButton8->setChecked(true);
        s.w.ComboBox6->setCurrentIndex(1);
        s.w.Button9->click();
        const ColourRuns &runs = s.w.delayPortraitTab()->colourRuns();
        QVERIFY(runs.shown());
        QList<QColor> colours;
        for (const FastCurve *run : runs.curves())
            colours.append(run->pen().color());
        s.showTab(s.w.TabSheet5);
        s.w.document().timeWindow().setRows(40, 75);

        const QCPCurve *highlight = s.w.timeWindowView()->highlightOf(s.w.LineSeries2);
        QList<int> rows;
        for (int k = 40; k < std::min(75, s.w.LineSeries2->dataCount()); ++k)
            rows.append(k);
        QCOMPARE(shownPoints(highlight), pointsAt(s.w.LineSeries2, rows));
        QVERIFY(highlight->visible());
        for (const FastCurve *run : runs.curves())
            QCOMPARE(run->pen().color(), QColor(0xB8, 0xB8, 0xB8));

        QTest::keyClick(&s.w, Qt::Key_Escape);
        QVERIFY(!highlight->visible());
        QList<QColor> after;
        for (const FastCurve *run : runs.curves())
            after.append(run->pen().color());
        QCOMPARE(after, colours);
    }

    // A rectangle on the portrait selects exactly the rows with a point inside it, one band for
    // each pass of the loop (the smoothing bends the turns: at least two); the window stays through a new construction of the portrait, whose
    // marked points follow, and a plain click clears it.
    void portraitRectangleSelectsRows()
    {
        Shown s;
        s.construct(false);
        s.showTab(s.w.TabSheet3);
        VespralChart *chart = s.w.Chart2;
        chart->replot();
        const QPoint from = pixelOf(chart, 0.2, 0.9), to = pixelOf(chart, 0.95, 0.1);
        shiftDrag(chart, from, to);

        const QRectF rect(QPointF(chart->xAxis->pixelToCoord(from.x()), chart->yAxis->pixelToCoord(to.y())),
                          QPointF(chart->xAxis->pixelToCoord(to.x()), chart->yAxis->pixelToCoord(from.y())));
        QList<int> inside;
        for (int k = 0; k < s.w.Series6->dataCount(); ++k) {
            const QCPCurveData &p = *s.w.Series6->data()->at(k);
            if (p.key >= rect.left() && p.key <= rect.right() && p.value >= rect.top() && p.value <= rect.bottom())
                inside.append(k);
        }
        QVERIFY(!inside.isEmpty());
        QList<int> selected;
        const TimeWindow &window = s.w.document().timeWindow();
        for (const timewindow::Band &band : window.bands())
            for (std::int64_t r = band.first; r < band.end; ++r)
                selected.append(int(r));
        QCOMPARE(selected, inside);
        QVERIFY(window.bands().size() >= 2);
        QCOMPARE(shownPoints(s.highlight()), pointsAt(s.w.Series6, inside));

        s.w.Button5Click();
        QCOMPARE(selected.size(), int(window.rowCount()));
        chart->replot();
        QCOMPARE(shownPoints(s.highlight()), pointsAt(s.w.Series6, inside));

        QTest::mouseClick(chart, Qt::LeftButton, {}, pixelOf(chart, 0, 0));
        QVERIFY(window.empty());
    }

    // On the spectrogram, Shift+drag selects the rows whose time lies within the drag (the time
    // column's: 0.5 s a row here), and the window is drawn there as a band.
    void spectrogramDragSelectsByTime()
    {
        Shown s;
        QStringList time{QStringLiteral("t, s")};
        for (int k = 0; k < kRows; ++k)
            time << QString::number(10 + 0.5 * k, 'g', 17);
        s.w.document().adopt(Document::pastedTable(
            [&] {
                QStringList lines{QStringLiteral("t, s\twave")};
                for (int k = 0; k < kRows; ++k)
                    lines << time[k + 1] + QLatin1Char('\t') + QString::number(std::sin(k / 3.0), 'g', 17);
                return lines.join(QLatin1Char('\n'));
            }()));
        SpectrumTab &tab = *s.w.spectrumTab();
        tab.SpectrumColumn->setCurrentIndex(1);
        tab.SpectrumTimeUnits->setChecked(true);
        tab.SpectrumTimeColumn->setCurrentIndex(0);
        tab.SpectrumSegment->setCurrentIndex(tab.SpectrumSegment->findText(QStringLiteral("256")));
        tab.SpectrumGram->setChecked(true);
        QVERIFY(tab.construct());
        s.showTab(s.w.TabSheet8);
        VespralChart *chart = tab.chart();
        chart->replot();
        const QPoint from = pixelOf(chart, 30.0, 0.2), to = pixelOf(chart, 50.0, 0.4);
        shiftDrag(chart, from, to);
        const double t0 = chart->xAxis->pixelToCoord(from.x()), t1 = chart->xAxis->pixelToCoord(to.x());
        QList<int> rows;
        for (int r = 0; r < kRows; ++r)
            if (10 + 0.5 * r >= t0 && 10 + 0.5 * r <= t1)
                rows.append(r);
        const TimeWindow &window = s.w.document().timeWindow();
        QCOMPARE(window.bands().size(), std::size_t(1));
        QCOMPARE(window.bands().front(), (timewindow::Band{rows.front(), rows.back() + 1}));
        QVERIFY(chart->findChild<QCPLayerable *>(QStringLiteral("TimeWindowBands"))->visible());
    }

    // A new table clears the window.
    void aNewTableClearsIt()
    {
        Shown s;
        s.w.document().timeWindow().setRows(3, 9);
        s.w.document().adopt(Document::pastedTable(QStringLiteral("a\n1\n2\n")));
        QVERIFY(s.w.document().timeWindow().empty());
    }
};

QTEST_MAIN(TestTimeWindow)
#include "tst_timewindow.moc"
