// Charts that say what they show: legend entries that tell each curve's smoothing, a legend box
// that can be dragged off the curves and stays where it was left, in the window and in the
// pictures drawn without one.
#include "AppTestMain.h"
#include "GraphWindowFixture.h"

#include "app/ChartExport.h"
#include "app/ChartRenderer.h"
#include "app/GraphTab.h"
#include "app/LegendPlacement.h"
#include "app/Localisation.h"
#include "app/PortraitTab.h"
#include "app/SeriesLegend.h"
#include "app/SettingsStore.h"
#include "app/VespralChart.h"

#include <QtTest>
#include <cmath>

Q_DECLARE_METATYPE(Smoothing)

namespace {

double wave(int i) { return std::sin(i * 0.21) + 0.3 * std::cos(i * 0.05); }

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
};

VESPRAL_APP_TEST_MAIN(TestReadableCharts)
#include "tst_readablecharts.moc"
