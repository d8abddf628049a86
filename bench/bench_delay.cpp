// Delay embedding at the sizes the tab meets: the mutual information for delays 1 .. 200 of a
// million samples (target 150 ms), Cao's E1 and E2 on 20,000 (1 s), the recurrence plot of
// 10,000 embedded points at 800 x 800 pixels (300 ms). A measured-looking series: the Lorenz
// x with 1 % noise.
#include "core/analysis/CaoEmbedding.h"
#include "core/analysis/MutualInformation.h"
#include "core/analysis/RecurrencePlot.h"

#include "Attractors.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

TArray measuredLorenz(std::size_t n)
{
    TArray x = lorenz(n, 0.01);
    std::mt19937 random(17);
    std::normal_distribution<double> noise(0.0, 0.4); // 1 % of the range of x, about 40
    for (double &v : x)
        v += noise(random);
    return x;
}

void BM_MutualInformation(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const TArray x = measuredLorenz(n);
    for (auto _ : state) {
        const delay::MutualInformation information = delay::averageMutualInformation(x, n);
        benchmark::DoNotOptimize(information.values.data());
    }
}
BENCHMARK(BM_MutualInformation)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cao(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const TArray x = measuredLorenz(n);
    for (auto _ : state) {
        const delay::CaoEstimates cao = delay::caoEstimates(x, n, 12);
        benchmark::DoNotOptimize(cao.E1.data());
    }
}
BENCHMARK(BM_Cao)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecurrencePlot(benchmark::State &state)
{
    const auto points = static_cast<std::size_t>(state.range(0));
    const std::size_t tau = 12;
    const TArray x = measuredLorenz(points + 2 * tau);
    for (auto _ : state) {
        const delay::RecurrencePlot plot = delay::recurrencePlot(x, x.size(), {tau, 3, 10.0, QSize(800, 800)});
        benchmark::DoNotOptimize(plot.image.constBits());
    }
}
BENCHMARK(BM_RecurrencePlot)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
