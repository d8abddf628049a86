/*
 * Averages, for each step k, the logarithm of how far apart pairs of neighbouring delay vectors
 * lie k samples later. A tree over the searched vectors supplies the pairs, and the distances at
 * later steps are read from the series itself. Chunks of reference vectors run in parallel, each
 * adding into its own row of partial sums, and the rows are merged serially after the parallel
 * part.
 */
#include "core/analysis/Lyapunov.h"

#include "core/analysis/DelayEmbedding.h"
#include "core/base/Parallel.h"

#include <cmath>
#include <limits>

namespace delay {

namespace {

// Reference vectors per chunk: fixed, so that the chunks' sums, added in chunk order, are the
// same on any number of threads.
constexpr std::size_t Grain = 512;

// Works from the series rather than the tree: divergenceCurve asks for vectors up to count - 1 +
// K, which lie past those the tree holds but still inside x.
double between(const double *x, std::size_t i, std::size_t j, std::size_t tau, std::size_t m, Norm norm)
{
    if (norm == Norm::Maximum)
        return maxNormDistance(x, i, j, tau, m);
    double sum = 0.0;
    for (std::size_t k = 0; k < m; ++k) {
        const double gap = x[i + k * tau] - x[j + k * tau];
        sum += gap * gap;
    }
    return std::sqrt(sum);
}

} // namespace

// K vectors are held back at the end so that each pair can be followed: n = 1000, tau = 5, m = 3
// and K = 20 leave 1000 - 10 - 20 = 970. The comparison guards the unsigned subtraction.
std::size_t divergenceVectors(std::size_t n, const DivergenceSettings &settings)
{
    if (settings.tau == 0 || settings.dimension == 0)
        return 0;
    const std::size_t count = vectorCount(n, settings.tau, settings.dimension);
    return count > settings.steps ? count - settings.steps : 0;
}

DivergenceCurve divergenceCurve(const double *x, std::size_t n, const DivergenceSettings &settings,
                                const LoadControl &control)
{
    const std::size_t K = settings.steps;
    const std::size_t tau = settings.tau, m = settings.dimension;
    DivergenceCurve curve;
    curve.S.assign(K + 1, std::numeric_limits<double>::quiet_NaN());
    curve.terms.assign(K + 1, 0);
    const std::size_t count = divergenceVectors(n, settings);
    curve.vectors = count;
    // A single vector has no neighbour, so S stays NaN and the terms stay 0.
    if (count < 2)
        return curve;
    const NeighbourTree tree(x, count, tau, m, settings.norm);
    const bool kantz = settings.method == DivergenceMethod::Kantz;

    const std::size_t chunks = (count + Grain - 1) / Grain;
    std::vector<long double> sums(chunks * (K + 1), 0.0L);
    std::vector<std::size_t> terms(chunks * (K + 1), 0), references(chunks, 0);
    parallelChunks(count, Grain, control, [&](std::size_t first, std::size_t last) {
        // Relies on first being a multiple of Grain. With K = 20, step 3 of chunk 2 is entry 2 *
        // 21 + 3 = 45.
        const std::size_t chunk = first / Grain;
        long double *sum = &sums[chunk * (K + 1)];
        std::size_t *term = &terms[chunk * (K + 1)];
        std::vector<std::size_t> near;
        std::size_t hint = NeighbourTree::None;
        for (std::size_t i = first; i < last; ++i) {
            if (kantz) {
                near.clear();
                tree.within(i, settings.radius, settings.window, near);
                if (near.empty())
                    continue;
                for (std::size_t k = 0; k <= K; ++k) {
                    long double total = 0.0L;
                    for (std::size_t j : near)
                        total += between(x, i + k, j + k, tau, m, settings.norm);
                    // Pairs that coincide at this step still count in near.size(). The term is
                    // dropped only when all of them do, since ln 0 would turn the whole sum into
                    // minus infinity.
                    if (total > 0) {
                        sum[k] += std::log(total / static_cast<long double>(near.size()));
                        ++term[k];
                    }
                }
            } else {
                double distance = 0.0;
                // The neighbour of i - 1, one step on, is a likely neighbour of i.
                const std::size_t j = tree.nearest(i, distance, settings.window, hint);
                // None is passed on unstepped. A hint past the last vector does no harm, as the
                // tree's offer rejects it.
                hint = j == NeighbourTree::None ? j : j + 1;
                if (j == NeighbourTree::None)
                    continue;
                for (std::size_t k = 0; k <= K; ++k) {
                    const double d = k == 0 ? distance : between(x, i + k, j + k, tau, m, settings.norm);
                    if (d > 0) {
                        sum[k] += std::log(static_cast<long double>(d));
                        ++term[k];
                    }
                }
            }
            ++references[chunk];
        }
    });
    for (std::size_t k = 0; k <= K; ++k) {
        long double total = 0.0L;
        std::size_t count = 0;
        for (std::size_t c = 0; c < chunks; ++c) {
            total += sums[c * (K + 1) + k];
            count += terms[c * (K + 1) + k];
        }
        curve.terms[k] = count;
        if (count > 0)
            curve.S[k] = static_cast<double>(total / static_cast<long double>(count));
    }
    for (std::size_t c = 0; c < chunks; ++c)
        curve.references += references[c];
    return curve;
}

} // namespace delay
