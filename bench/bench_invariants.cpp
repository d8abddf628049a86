// The invariants at the sizes the tab meets: Rosenstein's S(k) for k = 0..100 on 100,000 points
// in m = 3 (target 0.5 s), the correlation sums of 50,000 samples for m = 1..10 at 48 radii
// (2 s), and a fit over a dragged range of a curve of 1,000 points (16 ms). The Lorenz x at
// h = 0.01, as in the suites; bench/invariants_peer.py times the same work with scipy.
#include "core/analysis/CorrelationSums.h"
#include "core/analysis/Invariants.h"
#include "core/analysis/Lyapunov.h"

#include "Attractors.h"

#include <benchmark/benchmark.h>

namespace {

void BM_RosensteinDivergence(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const TArray x = lorenz(n + 2 * 16 + 100, 0.01);
    delay::DivergenceSettings settings;
    settings.tau = 16;
    settings.dimension = 3;
    settings.window = 50;
    settings.steps = 100;
    for (auto _ : state) {
        const delay::DivergenceCurve curve = delay::divergenceCurve(x.data(), x.size(), settings);
        benchmark::DoNotOptimize(curve.S.data());
    }
}
BENCHMARK(BM_RosensteinDivergence)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CorrelationSums(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const TArray x = lorenz(n, 0.01);
    delay::CorrelationSettings settings;
    settings.tau = 16;
    settings.largestDimension = 10;
    settings.window = 50;
    settings.radiusCount = 48;
    for (auto _ : state) {
        const delay::CorrelationSums sums = delay::correlationSums(x.data(), x.size(), settings);
        benchmark::DoNotOptimize(sums.C.data());
    }
}
BENCHMARK(BM_CorrelationSums)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a drag of a fit range's end costs: the fits and the verdicts, over curves computed once.
void BM_FitWhileDragging(benchmark::State &state)
{
    const TArray x = lorenz(20000, 0.01);
    delay::DivergenceSettings divergence;
    divergence.tau = 16;
    divergence.dimension = 3;
    divergence.window = 50;
    divergence.steps = 1000;
    const delay::DivergenceCurve curve = delay::divergenceCurve(x.data(), x.size(), divergence);
    delay::CorrelationSettings correlation;
    correlation.tau = 16;
    correlation.window = 50;
    const delay::CorrelationSums sums = delay::correlationSums(x.data(), 5000, correlation);
    std::size_t end = 100;
    for (auto _ : state) {
        end = end >= 900 ? 100 : end + 1;
        const delay::LyapunovEstimate lyapunov = delay::estimateLyapunov(curve, {20, end}, 0.01);
        const delay::DimensionEstimate dimension = delay::estimateDimension(sums, {10, 10 + end % 30});
        benchmark::DoNotOptimize(lyapunov.perTime);
        benchmark::DoNotOptimize(dimension.D2);
    }
}
BENCHMARK(BM_FitWhileDragging)->Unit(benchmark::kMicrosecond);

} // namespace
