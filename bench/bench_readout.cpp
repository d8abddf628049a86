// The read-out under the pointer: what one mouse move costs over six curves of a million points
// and over a portrait of ten million, and what indexing such a portrait costs once.
#include "app/VespralChart.h"
#include "core/analysis/NearestPoint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kGraphPoints = 1000000;
constexpr int kCurvePoints = 10000000;

std::unique_ptr<VespralChart> makeChart(const QCPRange &x)
{
    auto chart = std::make_unique<VespralChart>();
    chart->resize(785, 591);
    chart->setHomeRange(x, QCPRange(-1.01, 1.01));
    chart->show();
    chart->replot(QCustomPlot::rpImmediateRefresh);
    return chart;
}

// A spiral that winds in and out, as a long spline portrait does.
QPointF portraitPoint(int k)
{
    const double t = k * 2e-5;
    const double r = 0.2 + 0.75 * std::abs(std::sin(t * 0.01));
    return {r * std::cos(t), r * std::sin(1.3 * t)};
}

void fillPortrait(FastCurve *curve)
{
    QVector<QCPCurveData> data;
    data.reserve(kCurvePoints);
    for (int k = 0; k < kCurvePoints; ++k) {
        const QPointF p = portraitPoint(k);
        data.append(QCPCurveData(k, p.x(), p.y()));
    }
    curve->data()->set(data, true);
}

// Pointer positions over the plot, visited in turn.
QPoint pointer(int step) { return {60 + (step * 37) % 660, 40 + (step * 53) % 500}; }

void BM_ReadoutMoveOverSixGraphsOfAMillion(benchmark::State &state)
{
    auto chart = makeChart(QCPRange(0, 1));
    QVector<double> x(kGraphPoints), y(kGraphPoints);
    for (int slot = 0; slot < 6; ++slot) {
        for (int i = 0; i < kGraphPoints; ++i) {
            x[i] = double(i) / (kGraphPoints - 1);
            y[i] = 0.8 * std::sin(2 * M_PI * (slot + 1) * x[i]);
        }
        chart->addFastGraph()->addData(x, y, true);
    }
    int step = 0;
    for (auto _ : state)
        chart->showReadoutAt(pointer(step++));
}

void BM_ReadoutMoveOverAPortraitOfTenMillion(benchmark::State &state)
{
    auto chart = makeChart(QCPRange(-1.01, 1.01));
    FastCurve *curve = chart->addFastCurve();
    fillPortrait(curve);
    chart->showReadoutAt(pointer(0)); // the index is built on the first move
    int step = 1;
    for (auto _ : state)
        chart->showReadoutAt(pointer(step++));
}

void BM_IndexAPortraitOfTenMillion(benchmark::State &state)
{
    std::vector<QPointF> points(kCurvePoints);
    for (int k = 0; k < kCurvePoints; ++k)
        points[k] = portraitPoint(k);
    for (auto _ : state) {
        NearestPoint::CurveIndex index;
        index.extend(points.size(), [&points](std::size_t i) { return points[i]; });
        benchmark::DoNotOptimize(index.size());
    }
}

} // namespace

BENCHMARK(BM_ReadoutMoveOverSixGraphsOfAMillion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadoutMoveOverAPortraitOfTenMillion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexAPortraitOfTenMillion)->Unit(benchmark::kMillisecond)->Iterations(3);
