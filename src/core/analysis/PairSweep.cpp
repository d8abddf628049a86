#include "core/analysis/PairSweep.h"

#include <bit>
#include <cstring>

namespace rqa::pairs {

namespace {

// The bits of a distance, >= 0: ordered as the distances are.
inline std::uint64_t keyOf(double d)
{
    return std::bit_cast<std::uint64_t>(d);
}

// A selection with this few candidates left collects them and picks the wanted one directly.
constexpr std::uint64_t CollectLimit = std::uint64_t(1) << 22;

} // namespace

// Radix selection on the distances' bits, 16 at a time from the top: each pass counts the
// digits of the distances that share the digits chosen so far.
double selectDistance(const Space &space, std::size_t window, std::uint64_t wanted, const LoadControl &control)
{
    const std::size_t N = space.N;
    const std::size_t chunks = chunksOf(N - window, DiagonalGrain);
    const auto cost = [&](std::size_t chunk) { return diagonalChunkCost(N, window, chunk); };
    const auto forEachKey = [&](std::size_t chunk, std::vector<double> &buffer, auto use) {
        const std::size_t first = window + chunk * DiagonalGrain;
        const std::size_t last = std::min(N, first + DiagonalGrain);
        for (std::size_t k = first; k < last; ++k)
            for (std::size_t start = 0; start < N - k; start += Block) {
                const std::size_t n = std::min(Block, N - k - start);
                space.diagonal(start, start + k, n, buffer.data());
                for (std::size_t t = 0; t < n; ++t)
                    use(keyOf(buffer[t]));
            }
    };

    std::uint64_t prefix = 0;
    std::uint64_t remaining = 0; // candidates sharing the prefix
    int pass = 0;
    for (int shift = 48; shift >= 0; shift -= 16, ++pass) {
        const LoadControl stage = control.stage(std::min(pass, 2), 3);
        if (pass > 0 && remaining <= CollectLimit) {
            std::vector<std::vector<double>> collected = perThread(
                chunks, std::vector<double>(), stage, cost,
                [&](std::size_t chunk, std::vector<double> &into, std::vector<double> &buffer) {
                    forEachKey(chunk, buffer, [&](std::uint64_t key) {
                        if ((key >> (shift + 16)) == prefix)
                            into.push_back(std::bit_cast<double>(key));
                    });
                });
            std::vector<double> all;
            all.reserve(remaining);
            for (const auto &part : collected)
                all.insert(all.end(), part.begin(), part.end());
            const auto nth = all.begin() + static_cast<std::ptrdiff_t>(wanted - 1);
            std::nth_element(all.begin(), nth, all.end());
            return *nth;
        }
        const bool everything = pass == 0;
        std::vector<std::vector<std::uint64_t>> counts = perThread(
            chunks, std::vector<std::uint64_t>(65536, 0), stage, cost,
            [&](std::size_t chunk, std::vector<std::uint64_t> &count, std::vector<double> &buffer) {
                forEachKey(chunk, buffer, [&](std::uint64_t key) {
                    if (everything || (key >> (shift + 16)) == prefix)
                        ++count[(key >> shift) & 0xFFFF];
                });
            });
        std::uint64_t below = 0;
        for (std::size_t digit = 0; digit < 65536; ++digit) {
            std::uint64_t inDigit = 0;
            for (const auto &count : counts)
                inDigit += count[digit];
            if (below + inDigit >= wanted) {
                wanted -= below;
                remaining = inDigit;
                prefix = (prefix << 16) | digit;
                break;
            }
            below += inDigit;
        }
    }
    return std::bit_cast<double>(prefix);
}

} // namespace rqa::pairs
