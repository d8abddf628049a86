// The delay portrait in dimension 3: a million points split into colour runs and painted.
#include "app/ColourRuns.h"
#include "app/VespralChart.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kPoints = 1000000;

void BM_ColourRunsOfAMillion(benchmark::State &state)
{
    auto chart = std::make_unique<VespralChart>();
    chart->resize(545, 554);
    chart->setHomeRange(QCPRange(-1.01, 1.01), QCPRange(-1.01, 1.01));
    chart->show();
    ColourRuns runs(chart.get(), chart->xAxis, chart->yAxis);
    runs.setShown(true);
    // A delay embedding of a slowly drifting two-tone wave, lag 7.
    auto x = [](int k) { return 0.6 * std::sin(k * 0.013) + 0.35 * std::sin(k * 0.0371); };
    for (auto _ : state) {
        runs.clear();
        for (int k = 0; k < kPoints; ++k)
            runs.append(x(k), x(k + 7), x(k + 14));
        runs.flush();
        chart->replot(QCustomPlot::rpImmediateRefresh);
    }
}

} // namespace

BENCHMARK(BM_ColourRunsOfAMillion)->Unit(benchmark::kMillisecond)->UseRealTime();
