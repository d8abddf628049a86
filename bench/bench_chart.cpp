// Drawing speed of the charts: the time graph's six curves of a million points at line width 2
// (also as the window sets it up: legend entries that tell the smoothing, the axes in the table's
// time and units or not), a curve constructed and painted, and a portrait of five million points.
#include "app/AxisValues.h"
#include "app/ChartSetup.h"
#include "app/VespralChart.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr int kGraphPoints = 1000000;
constexpr int kCurvePoints = 5000000;

std::unique_ptr<VespralChart> makeChart()
{
    auto chart = std::make_unique<VespralChart>();
    chart->resize(723, 554);
    chart->setHomeRange(QCPRange(0, 1), QCPRange(-1.01, 1.01));
    chart->setBackgroundGradient(QColor(0xE0, 0xF2, 0xFE));
    chart->legend->setVisible(true);
    chart->styleLegend(true, true);
    chart->show();
    return chart;
}

// A measured-looking series: a few waves with noise, within -1..1.
void measuredSeries(int slot, QVector<double> &x, QVector<double> &y)
{
    // The slot is the seed, so a slot gets the same noise on every run while the six slots differ
    // from each other.
    std::mt19937 random(slot);
    std::normal_distribution<double> noise(0.0, 0.03);
    x.resize(kGraphPoints);
    y.resize(kGraphPoints);
    for (int i = 0; i < kGraphPoints; ++i) {
        // Dividing by kGraphPoints - 1 makes x run from exactly 0 to exactly 1 in ascending order,
        // which spans the home range of makeChart.
        x[i] = double(i) / (kGraphPoints - 1);
        // Slot 0 has one slow wave and slot 5 has six. The two waves together reach at most 0.9,
        // which leaves 0.1, over three standard deviations, for the noise.
        y[i] = 0.6 * std::sin(2 * M_PI * (slot + 1) * x[i]) + 0.3 * std::sin(37 * x[i]) + noise(random);
    }
}

void sixGraphs(benchmark::State &state, bool view3D)
{
    auto chart = makeChart();
    const QColor colours[] = {QColor(0xFF, 0, 0), QColor(0xFF, 0x80, 0), QColor(0, 0x80, 0),
                              QColor(0, 0, 0), QColor(0, 0, 0xFF), QColor(0xFF, 0, 0xFF)};
    QVector<double> x, y;
    // The slot also indexes colours, so this bound must not go past its six entries.
    for (int slot = 0; slot < 6; ++slot) {
        FastGraph *graph = chart->addFastGraph();
        graph->setPen(QPen(colours[slot], 2));
        graph->setName(QStringLiteral("Series"));
        measuredSeries(slot, x, y);
        // The last argument says that the keys are already sorted, which holds because
        // measuredSeries fills x in ascending order.
        graph->addData(x, y, true);
    }
    chart->setView3D(view3D);
    // One replot before the loop keeps the work of a first drawing out of the timing. The
    // immediate refresh repaints the widget within the call; a queued one would wait for an event
    // loop that does not run here.
    chart->replot(QCustomPlot::rpImmediateRefresh);
    for (auto _ : state)
        chart->replot(QCustomPlot::rpImmediateRefresh);
}

// The window's time graph: its six series described for the legend, the axis values shown or not;
// the time column of a million rows, unevenly spaced, maps every tick.
void describedSixGraphs(benchmark::State &state, bool axisValues)
{
    auto chart = std::make_unique<VespralChart>();
    chart->resize(723, 554);
    ChartSetup::setUpTimeGraph(chart.get());
    const std::array<FastGraph *, 6> series = ChartSetup::addGraphSeries(chart.get());
    QVector<double> x, y;
    for (int slot = 0; slot < 6; ++slot) {
        series[std::size_t(slot)]->setName(QStringLiteral("Series"));
        // The readout only describes a fit: the points added below are still the raw ones of
        // measuredSeries. Odd slots are marked as derivatives, so the legend has both kinds to
        // tell.
        ChartReadout::GraphCurve readout;
        readout.smoothing = Smoothing::LeastSquares;
        readout.degree = 10;
        readout.derivative = slot % 2 == 1;
        readout.maximum = 12.5;
        series[std::size_t(slot)]->setReadout(readout);
        ChartSetup::setLineWidth(series[std::size_t(slot)], 2);
        measuredSeries(slot, x, y);
        series[std::size_t(slot)]->addData(x, y, true);
    }
    auto times = std::make_shared<TArray>(kGraphPoints);
    // The times start 0.1, 0.5, 1.0, 1.6, 2.0: they ascend, but with steps of 0.4, 0.5 and 0.6, so
    // no single factor turns a row into its time.
    for (int i = 0; i < kGraphPoints; ++i)
        (*times)[std::size_t(i)] = 0.5 * i + (i % 3 == 0 ? 0.1 : 0.0);
    VespralChart *plot = chart.get();
    // The provider shares ownership of times but holds a plain pointer to the chart, so it must
    // not be called once the chart is gone. It is set even when the values are hidden, which
    // leaves the shown flag as the one difference between the two benchmarks.
    AxisValues::of(plot)->setProvider([plot, times] { return AxisValues::graphScales(*plot, times); });
    AxisValues::of(plot)->setShown(axisValues);
    chart->show();
    chart->replot(QCustomPlot::rpImmediateRefresh);
    for (auto _ : state)
        chart->replot(QCustomPlot::rpImmediateRefresh);
}

void BM_ReplotSixGraphsOfAMillion(benchmark::State &state) { sixGraphs(state, false); }
void BM_ReplotSixDescribedGraphs(benchmark::State &state) { describedSixGraphs(state, false); }
void BM_ReplotSixDescribedGraphsWithAxisValues(benchmark::State &state) { describedSixGraphs(state, true); }
void BM_ReplotSixGraphsOfAMillion3D(benchmark::State &state) { sixGraphs(state, true); }

// Times adding a graph, handing it the data and the replot together. The graph is removed with the
// clock paused; otherwise graphs would pile up and the tenth iteration would paint ten of them.
void BM_ConstructAndPaintGraphOfAMillion(benchmark::State &state)
{
    auto chart = makeChart();
    QVector<double> x, y;
    measuredSeries(0, x, y);
    chart->replot(QCustomPlot::rpImmediateRefresh);
    for (auto _ : state) {
        FastGraph *graph = chart->addFastGraph();
        graph->setPen(QPen(Qt::red, 2));
        graph->addData(x, y, true);
        chart->replot(QCustomPlot::rpImmediateRefresh);
        state.PauseTiming();
        chart->removeGraph(graph);
        state.ResumeTiming();
    }
}

// The same points, pen and chart serve either curve type, so the two timings differ by the type
// alone. Curve needs a constructor from two axes, setPen and addData of x and y.
template <typename Curve>
void portrait(benchmark::State &state)
{
    auto chart = makeChart();
    // There is no delete because a QCustomPlot plottable registers with the plot of its axes,
    // which then owns it.
    auto *curve = new Curve(chart->xAxis, chart->yAxis);
    curve->setPen(QPen(QColor(0x40, 0, 0), 2));
    QVector<double> x(kCurvePoints), y(kCurvePoints);
    for (int i = 0; i < kCurvePoints; ++i) {
        // t covers seven turns, from 0 to just under 14 pi. The sin(3t) and cos(2t) terms repeat
        // each turn; the slow cos(0.05t) factor changes the width, passing zero at t = 10 pi, so
        // the turns do not all retrace one path.
        const double t = 2 * M_PI * 7 * double(i) / kCurvePoints;
        x[i] = std::sin(3 * t) * std::cos(0.05 * t);
        y[i] = std::cos(2 * t);
    }
    curve->addData(x, y);
    chart->replot(QCustomPlot::rpImmediateRefresh);
    for (auto _ : state)
        chart->replot(QCustomPlot::rpImmediateRefresh);
}

void BM_ReplotFastCurveOfFiveMillion(benchmark::State &state) { portrait<FastCurve>(state); }
// QCustomPlot's own curve, for comparison.
void BM_ReplotPlainCurveOfFiveMillion(benchmark::State &state) { portrait<QCPCurve>(state); }

} // namespace

BENCHMARK(BM_ReplotSixGraphsOfAMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplotSixGraphsOfAMillion3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplotSixDescribedGraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplotSixDescribedGraphsWithAxisValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstructAndPaintGraphOfAMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplotFastCurveOfFiveMillion)->Unit(benchmark::kMillisecond);
// The count is fixed at two timed replots here, while the library chooses it for the benchmarks
// above.
BENCHMARK(BM_ReplotPlainCurveOfFiveMillion)->Unit(benchmark::kMillisecond)->Iterations(2);
