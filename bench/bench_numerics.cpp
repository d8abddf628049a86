// Smoothing of long columns: degree-10 least squares on a million samples, the spline
// through a hundred thousand (about five million points). The precision cases time nothing:
// they run once and fail when the smoothing strays more than 1e-14 of its range from the
// quadruple-precision reference at sizes too long for a test.
#include "core/analysis/CubicSpline.h"
#include "core/base/Parallel.h"
#include "core/analysis/LeastSquares.h"

#include "ReferenceFits.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <QString>
#include <string>

namespace {

// The same n gives the same samples on every run, as the generator starts from a fixed state. One
// sine period takes about 62,832 samples, so 1,000 of them cover only a rise from 0 to about 10,
// while a million hold about 16 periods.
TArray noisySignal(std::size_t n)
{
    TArray samples(n);
    unsigned state = 12345u;
    for (std::size_t k = 0; k < n; ++k) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        state = state * 1103515245u + 12345u;
        // Only the upper 16 bits are used, since the low bits of such a generator repeat quickly.
        // The noise lies in -0.5 up to just under 0.5.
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
        // The fit is created and destroyed inside the loop, so its storage is part of the time.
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
BENCHMARK(BM_Spline)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same into a result whose arrays are already there (a curve drawn where one was before),
// on one thread (0) and on all (1): the arithmetic alone.
void BM_SplineInto(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const TArray samples = noisySignal(n);
    setWorkerLimit(state.range(1) ? 0 : 1);
    SplineResult result;
    spline(samples, n, result);
    for (auto _ : state) {
        spline(samples, n, result);
        benchmark::DoNotOptimize(result.values.data());
    }
    setWorkerLimit(0);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * SplineSubSteps * (n - 1)));
}
BENCHMARK(BM_SplineInto)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr double PrecisionBound = 1e-14;

void reportPrecision(benchmark::State &state, const reference::Errors &errors)
{
    state.counters["value_error"] = errors.values;
    state.counters["slope_error"] = errors.derivatives;
    // Written as a negated <= so that a NaN error fails too; a plain > would let it pass.
    // QString::number keeps tiny values readable, where std::to_string would print 0.000000.
    if (!(errors.values <= PrecisionBound && errors.derivatives <= PrecisionBound))
        state.SkipWithError(("farther than 1e-14 of the range from the exact curve: values "
                             + QString::number(errors.values).toStdString() + ", derivatives " + QString::number(errors.derivatives).toStdString())
                                .c_str());
}

// A signal on a large offset, 10^6 + signal.
void BM_LeastSquaresOffsetPrecision(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    TArray samples = noisySignal(n);
    for (double &v : samples)
        v += 1e6;
    // Declared outside the loop so that the last fit is still there for the comparison, which runs
    // after the timing ends.
    LeastSquaresFit fit;
    for (auto _ : state)
        fit = fitLeastSquares(samples, n, 10);
    reportPrecision(state, reference::leastSquaresErrors(samples, 10, fit.values, fit.derivatives));
}
// Five sizes, 1,000 to 10,000,000 in steps of ten.
BENCHMARK(BM_LeastSquaresOffsetPrecision)->RangeMultiplier(10)->Range(1000, 10000000)->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_SplinePrecision(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const TArray samples = noisySignal(n);
    SplineResult result;
    for (auto _ : state)
        spline(samples, n, result);
    reportPrecision(state, reference::naturalSplineErrors(samples, result.values, result.derivatives));
}
BENCHMARK(BM_SplinePrecision)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
