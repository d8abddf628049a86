// Charts that say what they show: legend entries that tell each curve's smoothing, a legend box
// that can be dragged off the curves and stays where it was left, axes that read in the table's
// time and the columns' units, portraits whose pictures name their axes; in the window and in
// the pictures drawn without one.
#include "AppTestMain.h"
#include "GraphWindowFixture.h"

#include "app/AxisValues.h"
#include "app/ChartExport.h"
#include "app/ChartRenderer.h"
#include "app/GraphTab.h"
#include "app/LegendPlacement.h"
#include "app/Localisation.h"
#include "app/PortraitTab.h"
#include "app/SeriesLegend.h"
#include "app/Options.h"
#include "app/SettingsStore.h"

#include <QCheckBox>
#include <QRadioButton>
#include "app/VespralChart.h"

#include <QtTest>
#include <cmath>

Q_DECLARE_METATYPE(Smoothing)

namespace {

double wave(int i) { return std::sin(i * 0.21) + 0.3 * std::cos(i * 0.05); }

// Each tick's label read as a number, against what its coordinate should read.
void verifyTicks(QCPAxis *axis, const std::function<double(double)> &expected, const char *what)
{
    axis->parentPlot()->replot();
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    QVERIFY2(ticks.size() >= 3, what);
    for (int i = 0; i < ticks.size(); ++i) {
        bool ok = false;
        const double label = labels[i].toDouble(&ok);
        QVERIFY2(ok, qPrintable(labels[i]));
        const double want = expected(ticks[i]);
        QVERIFY2(std::abs(label - want) <= 1e-9 * std::max(1.0, std::abs(want)),
                 qPrintable(QStringLiteral("%1: %2 reads %3, not %4").arg(QLatin1String(what)).arg(ticks[i]).arg(labels[i]).arg(want)));
    }
}

double largestMagnitude(int count, double (*f)(int))
{
    double largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, std::abs(f(i)));
    return largest;
}

const SeriesLegendItem *entryOf(QCPAbstractPlottable *series)
{
    return qobject_cast<const SeriesLegendItem *>(series->parentPlot()->legend->itemWithPlottable(series));
}

} // namespace

class TestReadableCharts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void legendEntryTellsTheSmoothing_data()
    {
        QTest::addColumn<Smoothing>("smoothing");
        QTest::addColumn<int>("degree");
        QTest::addColumn<bool>("derivative");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("russian");
        QTest::newRow("raw") << Smoothing::None << 7 << false << QStringLiteral("SUNACTIVITY · raw")
                             << QStringLiteral("SUNACTIVITY · исходные");
        QTest::newRow("LSM 10, derivative") << Smoothing::LeastSquares << 10 << true
                                            << QStringLiteral("SUNACTIVITY · LSM 10 · d/dt")
                                            << QStringLiteral("SUNACTIVITY · МНК 10 · d/dt");
        QTest::newRow("LSM 3") << Smoothing::LeastSquares << 3 << false << QStringLiteral("SUNACTIVITY · LSM 3")
                               << QStringLiteral("SUNACTIVITY · МНК 3");
        QTest::newRow("spline") << Smoothing::Spline << 7 << false << QStringLiteral("SUNACTIVITY · spline")
                                << QStringLiteral("SUNACTIVITY · сплайн");
        QTest::newRow("spline, derivative") << Smoothing::Spline << 7 << true
                                            << QStringLiteral("SUNACTIVITY · spline · d/dt")
                                            << QStringLiteral("SUNACTIVITY · сплайн · d/dt");
    }
    // The title stays the series' name; the entry adds how the curve was made, in the window's
    // language, and a picture drawn without a window reads the same.
    void legendEntryTellsTheSmoothing()
    {
        QFETCH(Smoothing, smoothing);
        QFETCH(int, degree);
        QFETCH(bool, derivative);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        GraphWindow g({{"YEAR", numberTexts(60, [](int i) { return 1700.0 + i; })},
                       {"SUNACTIVITY", numberTexts(60, wave)}});
        GraphTab *tab = g.w->graphTab();
        GraphChoice choice{1, smoothing, degree, derivative, QStringLiteral("SUNACTIVITY")};
        tab->showChoice(choice);
        tab->construct();
        FastGraph *series = tab->series(0);
        QCOMPARE(series->name(), QStringLiteral("SUNACTIVITY"));
        QVERIFY(entryOf(series));
        QCOMPARE(entryOf(series)->text(), english);
        // The slots still empty read as before: a blank title, no note.
        QCOMPARE(entryOf(tab->series(1))->text(), QStringLiteral(" "));

        tab->chart()->setReadoutLanguage(ChartReadout::Language::Russian);
        QCOMPARE(entryOf(series)->text(), russian);

        const ChartRenderer renderer(g.w->document(), ChartRenderer::Look{});
        VespralChart *picture = renderer.charts().at(0);
        QCOMPARE(picture->graph(0)->name(), QStringLiteral("SUNACTIVITY"));
        QCOMPARE(entryOf(picture->graph(0))->text(), english);
    }

    // The portraits' entries too, in the window and without it.
    void portraitEntriesTellTheSmoothing()
    {
        GraphWindow g({{"YEAR", numberTexts(60, [](int i) { return 1700.0 + i; })},
                       {"SUNACTIVITY", numberTexts(60, wave)}});
        g.w->ComboBox2->setCurrentIndex(1);
        g.w->Button5Click();
        QCOMPARE(entryOf(g.w->Series6)->text(), QStringLiteral("SUNACTIVITY · LSM 7"));
        g.w->ComboBox3->setCurrentIndex(0);
        g.w->ComboBox4->setCurrentIndex(1);
        g.w->RadioButton7->setChecked(true);
        g.w->Button6Click();
        QCOMPARE(entryOf(g.w->LineSeries1)->text(), QStringLiteral("SUNACTIVITY (YEAR) · spline"));

        const ChartRenderer renderer(g.w->document(), ChartRenderer::Look{});
        QCOMPARE(entryOf(renderer.charts().at(1)->plottable(0))->text(), QStringLiteral("SUNACTIVITY · LSM 7"));
        QCOMPARE(entryOf(renderer.charts().at(2)->plottable(0))->text(),
                 QStringLiteral("SUNACTIVITY (YEAR) · spline"));
    }

    // The note is drawn after the title, in a lighter face than the title's black.
    void noteIsDrawnLighterAfterTheTitle()
    {
        GraphWindow g({{"YEAR", numberTexts(60, [](int i) { return 1700.0 + i; })},
                       {"SUNACTIVITY", numberTexts(60, wave)}});
        GraphTab *tab = g.w->graphTab();
        tab->showChoice(GraphChoice{1, Smoothing::LeastSquares, 10, true, QStringLiteral("SUNACTIVITY")});
        tab->construct();
        VespralChart *chart = tab->chart();
        chart->resize(784, 607);
        const QImage image = ChartExport::image(*chart);
        const SeriesLegendItem *entry = entryOf(tab->series(0));
        const QRect rect = entry->rect();
        QVERIFY(rect.width() > 0);
        const QCPLegend *legend = chart->legend;
        const int titleEnd = rect.left() + legend->iconSize().width() + legend->iconTextPadding()
            + QFontMetrics(legend->font()).horizontalAdvance(QStringLiteral("SUNACTIVITY"));
        auto darkest = [&image](int from, int to, int top, int bottom) {
            int least = 255;
            for (int x = from; x < to; ++x)
                for (int y = top; y < bottom; ++y)
                    least = std::min(least, qGray(image.pixel(x, y)));
            return least;
        };
        const int title = darkest(titleEnd - 40, titleEnd, rect.top(), rect.bottom());
        const int note = darkest(titleEnd + 2, rect.right(), rect.top(), rect.bottom());
        QVERIFY2(title < 0x40, qPrintable(QString::number(title)));
        // Drawn (not white) and lighter than black text.
        QVERIFY2(note > 0x60 && note < 0xD0, qPrintable(QString::number(note)));
    }
    // Dragged by the mouse, the legend moves with it (nothing is zoomed), its place is stored for
    // its chart and used by the next window and by the pictures drawn without one.
    void legendDraggedStaysWhereItWasLeft()
    {
        GraphWindow g({{"YEAR", numberTexts(60, [](int i) { return 1700.0 + i; })},
                       {"SUNACTIVITY", numberTexts(60, wave)}});
        QVERIFY(SettingsStore::createWithDefaults(*SettingsStore::open()));
        g.w->show();
        g.w->PageControl1->setCurrentWidget(g.w->TabSheet2);
        g.construct(1);
        VespralChart *chart = g.w->Chart1;
        chart->replot();
        const QRect before = chart->legend->outerRect();
        QVERIFY(before.width() > 0);
        const QPoint from = before.center();
        const QPoint to = from + QPoint(-300, 250);
        QTest::mousePress(chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(chart, from + QPoint(-150, 120));
        QTest::mouseMove(chart, to);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
        chart->replot();
        QVERIFY(!chart->isZoomed());
        QCOMPARE(chart->legend->outerRect().topLeft(), before.topLeft() + (to - from));

        // Shares of the area the legend keeps within, a margin inside the plotting area.
        const QRect area = chart->axisRect()->insetLayout()->rect();
        QVERIFY(chart->axisRect()->rect().contains(area));
        const QPointF share(double(before.left() - 300 - area.left()) / area.width(),
                            double(before.top() + 250 - area.top()) / area.height());
        const QString stored =
            SettingsStore::readText(*SettingsStore::open(), QStringLiteral("Chart1LegendPlace"));
        const QStringList parts = stored.split(QLatin1Char(' '));
        QCOMPARE(parts.size(), 2);
        QVERIFY(std::abs(parts[0].toDouble() - share.x()) < 1e-5);
        QVERIFY(std::abs(parts[1].toDouble() - share.y()) < 1e-5);

        // A picture drawn without a window, at another size, has it at the same share.
        const ChartRenderer renderer(g.w->document(), ChartRenderer::Look{});
        VespralChart *picture = renderer.charts().at(0);
        ChartExport::image(*picture, QSize(1200, 900));
        const QRect pictureArea = picture->axisRect()->insetLayout()->rect();
        const QPoint corner = picture->legend->outerRect().topLeft();
        QVERIFY(std::abs(corner.x() - (pictureArea.left() + share.x() * pictureArea.width())) <= 1.0);
        QVERIFY(std::abs(corner.y() - (pictureArea.top() + share.y() * pictureArea.height())) <= 1.0);
        // Other charts keep theirs.
        QVERIFY(!LegendPlacement::of(renderer.charts().at(1))->place());

        // The next start.
        g.w.reset();
        TForm1 next;
        QVERIFY(LegendPlacement::of(next.Chart1)->place());
        QCOMPARE(*LegendPlacement::of(next.Chart1)->place(), QPointF(parts[0].toDouble(), parts[1].toDouble()));
    }

    // Dragged past the chart's edge, it stops at the edge: the whole box stays in sight.
    void legendStaysInsideThePlottingArea()
    {
        GraphWindow g({{"YEAR", numberTexts(60, [](int i) { return 1700.0 + i; })},
                       {"SUNACTIVITY", numberTexts(60, wave)}});
        g.w->show();
        g.w->PageControl1->setCurrentWidget(g.w->TabSheet2);
        g.construct(1);
        VespralChart *chart = g.w->Chart1;
        chart->replot();
        const QPoint from = chart->legend->outerRect().center();
        QTest::mousePress(chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(chart, QPoint(5000, 5000));
        QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(5000, 5000));
        chart->replot();
        const QRect area = chart->axisRect()->insetLayout()->rect();
        const QRect legend = chart->legend->outerRect();
        QVERIFY(chart->axisRect()->rect().contains(legend));
        QVERIFY(area.contains(legend.topLeft()));
        QVERIFY(std::abs(legend.right() - area.right()) <= 1 && std::abs(legend.bottom() - area.bottom()) <= 1);
    }

    // The Graph's axes read the table's time (a column named for it, unevenly spaced here) and,
    // with one curve, the column's units; with two curves the vertical axis is normalised again,
    // and without the option the chart is as before.
    void graphAxesReadTimeAndUnits()
    {
        auto years = [](int i) { return 1700.0 + i + (i > 30 ? 0.5 * (i - 30) : 0.0); };
        GraphWindow g({{"Time, years", numberTexts(60, years)}, {"SUNACTIVITY", numberTexts(60, wave)},
                       {"Other", numberTexts(60, [](int i) { return 3.0 * std::cos(i * 0.1); })}});
        g.w->RadioButton3->setChecked(true);
        g.construct(1);
        VespralChart *chart = g.w->Chart1;
        AxisValues *values = AxisValues::of(chart);
        QVERIFY(!values->bottomAxis()->visible());
        verifyTicks(chart->yAxis, [](double c) { return c; }, "normalised");

        Form4->AxisValuesBox->setChecked(true);
        QVERIFY(values->bottomAxis()->visible());
        // Row r at r / 59; between two rows the time goes straight from one to the next.
        auto timeAt = [&years](double c) {
            const double row = c * 59;
            const int r = std::clamp(int(std::floor(row)), 0, 58);
            return years(r) + (years(r + 1) - years(r)) * (row - r);
        };
        verifyTicks(values->bottomAxis(), timeAt, "time");
        const double maximum = largestMagnitude(60, wave);
        verifyTicks(chart->yAxis, [maximum](double c) { return c * maximum; }, "units");

        g.construct(2);
        verifyTicks(chart->yAxis, [](double c) { return c; }, "two curves");
        verifyTicks(values->bottomAxis(), timeAt, "time, two curves");

        Form4->AxisValuesBox->setChecked(false);
        chart->replot();
        QVERIFY(!values->bottomAxis()->visible());
    }

    // Without a time column the Graph's bottom axis counts samples; a spline's points do too.
    void graphAxisCountsSamplesWithoutTime()
    {
        GraphWindow g({{"a", numberTexts(40, [](int i) { return i * 0.5; })}, {"b", numberTexts(40, wave)}});
        g.w->RadioButton2->setChecked(true);
        g.construct(1);
        AxisValues *values = AxisValues::of(g.w->Chart1);
        values->setShown(true);
        verifyTicks(values->bottomAxis(), [](double c) { return c * 39; }, "samples");
    }

    // A portrait's axes read its coordinates before normalisation; its pictures name the axes
    // (the window's labels beside the chart are not part of them).
    void portraitAxesReadValuesAndPicturesNameThem()
    {
        GraphWindow g({{"t", numberTexts(300, [](int i) { return i * 0.5; })}, {"flow", numberTexts(300, wave)}});
        g.w->show();
        g.w->PageControl1->setCurrentWidget(g.w->TabSheet5);
        g.w->ComboBox5->setCurrentIndex(1);
        g.w->RadioButton8->setChecked(true);
        g.w->Button9->click();
        QVERIFY(g.w->LineSeries2->dataCount() > 0);
        VespralChart *chart = g.w->Chart4;
        AxisValues *values = AxisValues::of(chart);
        values->setShown(true);
        const double maximum = largestMagnitude(300, wave);
        verifyTicks(values->bottomAxis(), [maximum](double c) { return c * maximum; }, "x(t)");
        verifyTicks(values->leftAxis(), [maximum](double c) { return c * maximum; }, "x(t+tau)");
        values->setShown(false);

        // The phase portrait: its picture has ink where the names stand, its screen drawing not.
        g.w->PageControl1->setCurrentWidget(g.w->TabSheet3);
        g.w->ComboBox2->setCurrentIndex(1);
        g.w->Button5Click();
        VespralChart *phase = g.w->Chart2;
        const QSize size = phase->size();
        const QImage picture = ChartExport::image(*phase, size);
        QImage screen(size, QImage::Format_RGB32);
        screen.fill(Qt::white);
        {
            QCPPainter painter(&screen);
            phase->toPainter(&painter, size.width(), size.height());
        }
        const QRect area = phase->axisRect()->rect();
        const QRect verticalName(area.left() + area.width() / 2 + 6, area.top() + 4, 60, 14);
        auto ink = [](const QImage &image, const QRect &rect) {
            int dark = 0;
            for (int x = rect.left(); x <= rect.right(); ++x)
                for (int y = rect.top(); y <= rect.bottom(); ++y)
                    dark += qGray(image.pixel(x, y)) < 0x60;
            return dark;
        };
        QVERIFY(ink(picture, verticalName) > 20);
        QVERIFY(ink(screen, verticalName) < ink(picture, verticalName) / 4);
    }

    // The option is kept between runs and the pictures drawn without a window follow it.
    void axisValuesOptionIsStored()
    {
        GraphWindow g({{"a", numberTexts(40, [](int i) { return i * 0.5; })}, {"b", numberTexts(40, wave)}});
        g.w->show();
        Form4->AxisValuesBox->setChecked(true);
        g.w->close();
        QVERIFY(SettingsStore::readBool(*SettingsStore::open(), QStringLiteral("AxisValues"), false));
        QVERIFY(ChartRenderer::storedLook().axisValues);
        {
            TForm1 next;
            next.show();
            QVERIFY(Form4->AxisValuesBox->isChecked());
            for (VespralChart *chart : {next.Chart1, next.Chart2, next.Chart3, next.Chart4})
                QVERIFY(AxisValues::of(chart)->shown());
        }
        g.construct(1);
        ChartRenderer::Look look;
        look.axisValues = true;
        const ChartRenderer renderer(g.w->document(), look);
        QVERIFY(AxisValues::of(renderer.charts().at(0))->bottomAxis()->visible());
        verifyTicks(AxisValues::of(renderer.charts().at(0))->bottomAxis(), [](double c) { return c * 39; }, "picture");
    }
};

VESPRAL_APP_TEST_MAIN(TestReadableCharts)
#include "tst_readablecharts.moc"
