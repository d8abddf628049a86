// The time window on a portrait of 10 million points: marking a million of them (the overlay of
// the window's points and the dimmed rest, target 50 ms) and the rows a rectangle selects, and the
// replot of the portrait with its window drawn.
#include "app/Main.h"
#include "app/TimeWindowView.h"
#include "app/VespralChart.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

constexpr int kPoints = 10000000;

struct PortraitWindow
{
    std::unique_ptr<TForm1> w = std::make_unique<TForm1>();

    PortraitWindow()
    {
        QVector<QCPCurveData> points;
        points.reserve(kPoints);
        for (int k = 0; k < kPoints; ++k) {
            const double t = 0.001 * k, r = 1 - 0.5 * k / double(kPoints);
            points.append(QCPCurveData(k, r * std::cos(t), r * std::sin(t)));
        }
        w->Series6->data()->set(points, true);
        w->Chart2->resize(800, 600);
    }
};

PortraitWindow &portraitWindow()
{
    static PortraitWindow window;
    return window;
}

void BM_MarkWindow(benchmark::State &state)
{
    PortraitWindow &p = portraitWindow();
    TimeWindow &window = p.w->document().timeWindow();
    const std::int64_t rows = state.range(0);
    std::int64_t shift = 0;
    for (auto _ : state) {
        // A different million each time, so the window changes.
        shift = (shift + 1) % 1000;
        window.setRows(4000000 + shift, 4000000 + shift + rows);
        benchmark::DoNotOptimize(p.w->timeWindowView()->highlightOf(p.w->Series6));
    }
    window.clear();
}
BENCHMARK(BM_MarkWindow)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectRectangle(benchmark::State &state)
{
    PortraitWindow &p = portraitWindow();
    for (auto _ : state) {
        const auto bands = p.w->timeWindowView()->rowsInRectangle(p.w->Series6, QCPRange(0.2, 0.9), QCPRange(-0.1, 0.35));
        benchmark::DoNotOptimize(bands.data());
    }
}
BENCHMARK(BM_SelectRectangle)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReplotWithWindow(benchmark::State &state)
{
    PortraitWindow &p = portraitWindow();
    TimeWindow &window = p.w->document().timeWindow();
    // Without the window (0) and with a million rows of it (1): what the overlay adds.
    if (state.range(0))
        window.setRows(4000000, 5000000);
    for (auto _ : state)
        p.w->Chart2->replot(QCustomPlot::rpImmediateRefresh);
    window.clear();
}
BENCHMARK(BM_ReplotWithWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
