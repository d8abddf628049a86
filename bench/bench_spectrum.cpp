// Spectra at the sizes the Spectrum tab meets: Welch's method on 10 million values with
// segments of 4096 (target 0.3 s), the spectrogram of 10 million values (1 s), and the plain
// periodogram of 10 million (one transform of the whole series, split into rows and columns on
// all cores; at least as fast as scipy.signal.periodogram, bench/peer_spectrum.py).
#include "core/analysis/Spectrum.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<double> noisySines(std::size_t n)
{
    std::mt19937_64 random(3);
    std::normal_distribution<double> noise(0.0, 0.3);
    std::vector<double> x(n);
    for (std::size_t t = 0; t < n; ++t)
        x[t] = std::sin(0.0123 * static_cast<double>(t)) + 0.5 * std::sin(0.4 * static_cast<double>(t)) + noise(random);
    return x;
}

void BM_Welch(benchmark::State &state)
{
    const std::vector<double> x = noisySines(static_cast<std::size_t>(state.range(0)));
    spectrum::SpectrumChoice choice;
    choice.segmentLength = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        const spectrum::PowerSpectrum s = spectrum::powerSpectrum(x, choice);
        benchmark::DoNotOptimize(s.power.data());
    }
}
BENCHMARK(BM_Welch)->Args({10000000, 4096})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Periodogram(benchmark::State &state)
{
    const std::vector<double> x = noisySines(static_cast<std::size_t>(state.range(0)));
    spectrum::SpectrumChoice choice;
    choice.method = spectrum::Method::Periodogram;
    for (auto _ : state) {
        const spectrum::PowerSpectrum s = spectrum::powerSpectrum(x, choice);
        benchmark::DoNotOptimize(s.power.data());
    }
}
BENCHMARK(BM_Periodogram)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Segments of 1024 at a step of 512 (19,530 of them), averaged into the 2048 columns the tab draws.
void BM_Spectrogram(benchmark::State &state)
{
    const std::vector<double> x = noisySines(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const spectrum::Spectrogram g = spectrum::spectrogram(x, 1024, spectrum::Detrend::Mean, 1.0, 2048);
        benchmark::DoNotOptimize(g.power.data());
    }
}
BENCHMARK(BM_Spectrogram)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
