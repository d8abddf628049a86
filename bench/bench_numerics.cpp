// Smoothing of long columns: degree-10 least squares on a million samples, the spline
// through a hundred thousand (about five million points).
#include "core/analysis/CubicSpline.h"
#include "core/analysis/LeastSquares.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

TArray noisySignal(std::size_t n)
{
    TArray samples(n);
    unsigned state = 12345u;
    for (std::size_t k = 0; k < n; ++k) {
        state = state * 1103515245u + 12345u;
        const double noise = static_cast<double>(state >> 16) / 65536.0 - 0.5;
        samples[k] = std::sin(static_cast<double>(k) * 1e-4) * 100.0 + noise;
    }
    return samples;
}

void BM_LeastSquaresDegree10(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const TArray samples = noisySignal(n);
    for (auto _ : state) {
        LeastSquaresFit fit = fitLeastSquares(samples, n, 10);
        benchmark::DoNotOptimize(fit.values.data());
        benchmark::DoNotOptimize(fit.derivatives.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_LeastSquaresDegree10)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Spline(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const TArray samples = noisySignal(n);
    for (auto _ : state) {
        SplineResult result = spline(samples, n);
        benchmark::DoNotOptimize(result.values.data());
        benchmark::DoNotOptimize(result.derivatives.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * SplineSubSteps * (n - 1)));
}
BENCHMARK(BM_Spline)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
