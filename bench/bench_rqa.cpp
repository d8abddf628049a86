// Recurrence quantification and surrogates at the sizes the issue names: the measures of
// 100,000 embedded points (m = 3, RR about 3 %, target 10 s), the sweep of 48 thresholds on 20,000
// (2 s), 39 IAAFT surrogates of 100,000 values at 100 iterations (3 s). The series is the Lorenz
// x with 1 % noise, sampled as a measurement would be. The 20,000 and 5,000 point cases match
// what bench/peer_rqa.py times with numpy, for the ratio.
#include "core/analysis/Rqa.h"
#include "core/analysis/Surrogates.h"

#include "Attractors.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

TArray measuredLorenz(std::size_t n)
{
    TArray x = lorenz(n, 0.01);
    std::mt19937 random(17);
    std::normal_distribution<double> noise(0.0, 0.4);
    for (double &v : x)
        v += noise(random);
    return x;
}

rqa::Settings embedding()
{
    rqa::Settings s;
    s.dimension = 3;
    s.tau = 15; // the first minimum of the mutual information at this sampling
    s.theiler = 1;
    return s;
}

// Epsilon given (chosen beforehand for RR near 3 %), and the rate given (epsilon found first).
void BM_RqaMeasures(benchmark::State &state)
{
    const std::size_t points = static_cast<std::size_t>(state.range(0));
    rqa::Settings s = embedding();
    const TArray x = measuredLorenz(points + 2 * s.tau);
    s.threshold = rqa::ThresholdKind::Rate;
    s.rate = 0.03;
    if (state.range(1) == 0) {
        s.epsilon = rqa::epsilonForRate(x.data(), x.size(), s);
        s.threshold = rqa::ThresholdKind::Distance;
    }
    rqa::Measures m;
    for (auto _ : state) {
        m = rqa::measure(x.data(), x.size(), s);
        benchmark::DoNotOptimize(m.DET);
    }
    state.counters["RR"] = m.RR;
    state.counters["DET"] = m.DET;
}
BENCHMARK(BM_RqaMeasures)->Args({20000, 0})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_RqaSweep(benchmark::State &state)
{
    const std::size_t points = static_cast<std::size_t>(state.range(0));
    const rqa::Settings s = embedding();
    const TArray x = measuredLorenz(points + 2 * s.tau);
    const std::vector<double> thresholds = rqa::sweepThresholds(0.25 * rqa::diameter(x.data(), x.size(), s), 48);
    for (auto _ : state) {
        const rqa::Sweep sweep = rqa::sweep(x.data(), x.size(), s, thresholds);
        benchmark::DoNotOptimize(sweep.DET.data());
    }
}
BENCHMARK(BM_RqaSweep)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Iaaft(benchmark::State &state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const TArray x = measuredLorenz(n);
    surrogate::IaaftSettings settings;
    settings.count = 39;
    settings.iterations = 100;
    std::size_t iterations = 0;
    for (auto _ : state) {
        const auto surrogates = surrogate::iaaft(x.data(), x.size(), settings);
        iterations = 0;
        for (const auto &s : surrogates)
            iterations += s.iterations;
        benchmark::DoNotOptimize(surrogates.data());
    }
    state.counters["iterations"] = double(iterations) / 39;
}
BENCHMARK(BM_Iaaft)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
