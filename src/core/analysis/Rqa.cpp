/*
 * Measures how the embedded points of a series recur, and the diagonal and vertical lines they
 * form, without storing the matrix of pairs. measure works at one threshold: distances become
 * bits, LineScanner turns the bits into histograms of line lengths, and fillMeasures derives the
 * ratios from the merged histograms. sweep covers many thresholds in a single pass by giving each
 * distance a level and counting changes from level to level. windows calls measure on overlapping
 * pieces of the series. Both scans rely on the symmetry of the distances, and both leave out the
 * band of pairs closer in time than the Theiler window.
 */
#include "core/analysis/Rqa.h"

#include "core/analysis/PairSweep.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <mutex>
#include <cmath>
#include <cstring>

namespace rqa {

using pairs::Space;

namespace {

// Lines of one run of cells along a diagonal or a row: the length histogram, and whether the
// run's ends are the plot's border.
struct LineCount
{
    // The index is the exact length of a line. Lines reach close with at least one cell, so
    // lengths[0] stays 0.
    std::vector<std::uint64_t> lengths; // lengths[l] += 1 per line
    // Includes the cells of lines cut by the border even when those are left out of lengths, so it
    // can exceed the cells the histogram accounts for.
    std::uint64_t cells = 0;            // recurrent cells seen

    // One entry more than the longest line, so that a line over a whole diagonal of N cells has an
    // index.
    explicit LineCount(std::size_t longest) : lengths(longest + 1, 0) {}
};

// Feeds the recurrence bits of a segment, 64 at a time, and counts its lines. A line is cut by
// the border when it begins at the segment's first cell and that is on the border, or ends at
// its last and that is.
class LineScanner
{
public:
    LineScanner(LineCount &count, bool startBorder, bool endBorder, bool borderLines)
        : count_(count), startBorder_(startBorder), endBorder_(endBorder), borderLines_(borderLines)
    {
    }

    // Reads the word from its lowest bit up, alternating between skipping zeros and counting ones.
    // The word 01110 with 5 bits skips one cell, opens a line, counts 3 cells and closes it at the
    // zero. A run that reaches the end of the word stays open and goes on in the next call, so
    // words must arrive in order and without gaps.
    void feed(std::uint64_t word, int bits)
    {
        int b = 0;
        while (b < bits) {
            const std::uint64_t rest = word >> b;
            if (inLine_) {
                // The minimum keeps set bits beyond the valid cells out of the length. It is 0
                // when the next word begins with a zero; the line then closes here without using
                // up a cell.
                const int ones = std::min(std::countr_one(rest), bits - b);
                length_ += static_cast<std::size_t>(ones);
                b += ones;
                if (b < bits)
                    close(false);
                continue;
            }
            if (rest == 0)
                break;
            b += std::countr_zero(rest);
            if (b >= bits)
                break;
            inLine_ = true;
            // position_ counts the cells of the words before this one, so the sum is 0 only at the
            // segment's first cell.
            startsAtBorder_ = startBorder_ && position_ + static_cast<std::size_t>(b) == 0;
            length_ = 0;
        }
        position_ += static_cast<std::size_t>(bits);
    }

    // Call once after the last word. A line still open here reaches the segment's last cell, which
    // is why endBorder_ decides whether it is cut.
    void finish()
    {
        if (inLine_)
            close(endBorder_);
    }

private:
    void close(bool endsAtBorder)
    {
        inLine_ = false;
        // Added before the border test, so that the recurrence rate keeps cells whose line is left
        // out of the histogram.
        count_.cells += length_;
        if (borderLines_ || !(startsAtBorder_ || endsAtBorder))
            ++count_.lengths[length_];
    }

    LineCount &count_;
    bool startBorder_, endBorder_, borderLines_;
    bool inLine_ = false, startsAtBorder_ = false;
    std::size_t length_ = 0, position_ = 0;
};

// Scans the cells [0, count) of a segment whose distances come block by block from `fill`.
template <class Fill>
void scanSegment(std::size_t count, double epsilon, LineScanner &scanner, std::vector<double> &buffer, Fill fill)
{
    // buffer must have room for pairs::Block distances. Full blocks are fed as whole 64-bit words
    // and only the segment's end may be shorter: a remainder of 70 cells goes in as 64 and then 6
    // bits. A line therefore runs on across block limits.
    for (std::size_t start = 0; start < count; start += pairs::Block) {
        const std::size_t n = std::min(pairs::Block, count - start);
        fill(start, n, buffer.data());
        std::uint64_t words[pairs::Block / 64];
        pairs::packWithin(buffer.data(), n, epsilon, words);
        for (std::size_t w = 0; w < n; w += 64)
            scanner.feed(words[w / 64], static_cast<int>(std::min<std::size_t>(64, n - w)));
    }
    scanner.finish();
}

std::uint64_t pairsOutside(std::size_t N, std::size_t window)
{
    // 2 * sum_{k=window}^{N-1} (N - k)
    if (window >= N)
        return 0;
    // For N = 5 and window = 2 the diagonals 2, 3 and 4 hold 3 + 2 + 1 = 6 cells on one side; m =
    // 3 gives 3 * 4 = 12 for both. The product is even, so halving it for one triangle is exact.
    const std::uint64_t m = N - window; // diagonals kept on one side
    return m * (m + 1);
}

void mergeInto(std::vector<std::uint64_t> &into, const std::vector<std::uint64_t> &from, std::uint64_t weight)
{
    // Grows the target when needed, since measure starts its totals with a single entry.
    if (into.size() < from.size())
        into.resize(from.size(), 0);
    for (std::size_t l = 0; l < from.size(); ++l)
        into[l] += weight * from[l];
}

void trimZeros(std::vector<std::uint64_t> &histogram)
{
    // Keeps at least one entry, so the histogram does not become empty.
    while (histogram.size() > 1 && histogram.back() == 0)
        histogram.pop_back();
}

} // namespace

std::size_t pointCount(std::size_t samples, const Settings &settings)
{
    // A dimension or tau of 0 counts as 1. Dimension 3 and tau 5 span 10 samples, so 100 samples
    // give 90 points; the comparison below keeps short series from wrapping around to a huge
    // count.
    const std::size_t span = (std::max<std::size_t>(settings.dimension, 1) - 1) * std::max<std::size_t>(settings.tau, 1);
    return samples > span ? samples - span : 0;
}

double distance(const double *x, std::size_t i, std::size_t j, const Settings &settings)
{
    return Space(x, 0, settings).distance(i, j);
}

double diameter(const double *x, std::size_t samples, const Settings &settings)
{
    const std::size_t N = pointCount(samples, settings);
    if (N == 0)
        return 0.0;
    const std::size_t tau = std::max<std::size_t>(settings.tau, 1);
    double widest = 0.0, squares = 0.0;
    // Coordinate c of the points runs over the N samples from c * tau on. In the maximum norm the
    // widest range is exactly the largest distance. Otherwise the result is the diagonal of the
    // box around the points, which no distance exceeds: ranges 3 and 4 give 4 or 5.
    for (std::size_t c = 0; c < std::max<std::size_t>(settings.dimension, 1); ++c) {
        const auto [low, high] = std::minmax_element(x + c * tau, x + c * tau + N);
        const double range = *high - *low;
        widest = std::max(widest, range);
        squares += range * range;
    }
    return settings.norm == Norm::Maximum ? widest : std::sqrt(squares);
}

void fillMeasures(Measures &m, std::size_t lmin, std::size_t vmin)
{
    lmin = std::max<std::size_t>(lmin, 1);
    vmin = std::max<std::size_t>(vmin, 1);
    m.RR = m.pairs > 0 ? static_cast<double>(m.recurrences) / static_cast<double>(m.pairs) : Undefined;

    struct Sums
    {
        std::uint64_t allCells = 0, cells = 0, lines = 0;
        std::size_t longest = 0;
    };
    const auto sums = [](const std::vector<std::uint64_t> &histogram, std::size_t shortest) {
        Sums s;
        for (std::size_t l = 1; l < histogram.size(); ++l) {
            s.allCells += l * histogram[l];
            if (l >= shortest && histogram[l] > 0) {
                s.cells += l * histogram[l];
                s.lines += histogram[l];
                s.longest = l;
            }
        }
        return s;
    };
    const auto ratio = [](std::uint64_t a, std::uint64_t b) {
        return b > 0 ? static_cast<double>(a) / static_cast<double>(b) : Undefined;
    };
    const Sums d = sums(m.diagonal, lmin);
    m.DET = ratio(d.cells, d.allCells);
    m.L = ratio(d.cells, d.lines);
    m.Lmax = d.longest;
    m.DIV = d.longest > 0 ? 1.0 / static_cast<double>(d.longest) : Undefined;
    if (d.lines > 0) {
        // Shannon entropy, in natural logarithms, of the lengths from lmin on. A single length
        // gives 0 and two equally frequent ones give ln 2, about 0.693. Empty lengths are skipped
        // because 0 times log 0 would be NaN.
        long double entropy = 0.0L;
        for (std::size_t l = lmin; l < m.diagonal.size(); ++l) {
            if (m.diagonal[l] == 0)
                continue;
            const long double p = static_cast<long double>(m.diagonal[l]) / static_cast<long double>(d.lines);
            entropy -= p * std::log(p);
        }
        m.ENTR = static_cast<double>(entropy);
    } else {
        m.ENTR = Undefined;
    }
    const Sums v = sums(m.vertical, vmin);
    m.LAM = ratio(v.cells, v.allCells);
    m.TT = ratio(v.cells, v.lines);
    m.Vmax = v.longest;
}

// Turns the rate into a number of pairs in the upper triangle and selects the distance that
// belongs to that rank. Without pairs outside the window there is nothing to select, and the
// result is 0.
double epsilonForRate(const double *x, std::size_t samples, const Settings &settings, const LoadControl &control)
{
    const Space space(x, pointCount(samples, settings), settings);
    const std::size_t window = settings.window();
    const std::uint64_t upper = pairsOutside(space.N, window) / 2;
    if (upper == 0)
        return 0.0;
    const double rate = std::clamp(settings.rate, 0.0, 1.0);
    // Rounds up: a rate of 0.4 of 6 pairs asks for 3. The bounds keep the rank between 1, also at
    // a rate of 0, and the number of pairs, should the conversion to double round upwards.
    const auto wanted = std::max<std::uint64_t>(
        1, std::min<std::uint64_t>(upper, static_cast<std::uint64_t>(std::ceil(rate * static_cast<double>(upper)))));
    return pairs::selectDistance(space, window, wanted, control);
}

Measures measure(const double *x, std::size_t samples, const Settings &settings, const LoadControl &control)
{
    Measures result;
    const Space space(x, pointCount(samples, settings), settings);
    const std::size_t N = space.N;
    const std::size_t window = settings.window();
    result.points = N;
    result.pairs = pairsOutside(N, window);
    const bool byRate = settings.threshold == ThresholdKind::Rate;
    const int stages = byRate ? 3 : 2;
    // Has to be known before the scans, as both compare against it. The search takes stage 0 of 3;
    // counting the later stages from the end places the scans correctly with and without it.
    result.epsilon = byRate ? epsilonForRate(x, samples, settings, control.stage(0, stages)) : settings.epsilon;
    const double epsilon = result.epsilon;
    // Pairs exist only when window < N, so the subtraction below cannot wrap around.
    if (result.pairs > 0) {
        const bool border = settings.borderLines;
        // Diagonals k = window .. N-1 of the upper triangle; the lower one mirrors them.
        const std::size_t diagonals = N - window;
        // Diagonal k has N - k cells, so chunks with equally many diagonals differ in work; the
        // cost function tells perThread how much. Each chunk adds to the count it is handed, and
        // the counts are merged after the scan.
        auto diagonal = pairs::perThread(
            pairs::chunksOf(diagonals, pairs::DiagonalGrain), LineCount(N), control.stage(stages - 2, stages),
            [&](std::size_t chunk) { return pairs::diagonalChunkCost(N, window, chunk); },
            [&](std::size_t chunk, LineCount &count, std::vector<double> &buffer) {
                const std::size_t first = window + chunk * pairs::DiagonalGrain;
                const std::size_t last = std::min(N, first + pairs::DiagonalGrain);
                for (std::size_t k = first; k < last; ++k) {
                    // A diagonal runs from one edge of the plot to another, so both of its ends
                    // are border.
                    LineScanner scanner(count, true, true, border);
                    scanSegment(N - k, epsilon, scanner, buffer, [&](std::size_t start, std::size_t n, double *out) {
                        space.diagonal(start, start + k, n, out);
                    });
                }
            });
        // Row j gives the vertical lines of column j: the plot is symmetric. The Theiler window
        // cuts it in two; only the plot's edges are its border.
        auto vertical = pairs::perThread(
            pairs::chunksOf(N, pairs::RowGrain), LineCount(N), control.stage(stages - 1, stages),
            [&](std::size_t chunk) { return pairs::rowChunkCost(N, chunk); },
            [&](std::size_t chunk, LineCount &count, std::vector<double> &buffer) {
                const std::size_t first = chunk * pairs::RowGrain;
                const std::size_t last = std::min(N, first + pairs::RowGrain);
                for (std::size_t j = first; j < last; ++j) {
                    // The part of row j before the Theiler window holds the cells 0 .. j - window.
                    // For N = 10, window = 2 and j = 5 these are 0 .. 3, and the part after it is
                    // 7 .. 9. This part ends at the window and not at the plot's edge, hence no
                    // end border.
                    if (j >= window) {
                        LineScanner below(count, true, false, border);
                        scanSegment(j - window + 1, epsilon, below, buffer,
                                    [&](std::size_t start, std::size_t n, double *out) { space.row(start, j, n, out); });
                    }
                    // Compared as a sum, because N - j - window would wrap around for rows near
                    // the end.
                    if (j + window < N) {
                        LineScanner above(count, false, true, border);
                        scanSegment(N - j - window, epsilon, above, buffer, [&](std::size_t start, std::size_t n, double *out) {
                            space.row(j + window + start, j, n, out);
                        });
                    }
                }
            });
        result.diagonal.assign(1, 0);
        result.vertical.assign(1, 0);
        std::uint64_t upperCells = 0;
        for (const LineCount &count : diagonal) {
            // Weight 2 stands for the mirrored lower triangle. The rows below cover both triangles
            // already, so they are merged with weight 1.
            mergeInto(result.diagonal, count.lengths, 2);
            upperCells += count.cells;
        }
        for (const LineCount &count : vertical)
            mergeInto(result.vertical, count.lengths, 1);
        trimZeros(result.diagonal);
        trimZeros(result.vertical);
        result.recurrences = 2 * upperCells;
    }
    // Also runs without pairs, so that the ratios become Undefined instead of keeping their
    // initial values.
    fillMeasures(result, settings.lmin, settings.vmin);
    return result;
}

std::vector<double> sweepThresholds(double largest, std::size_t count)
{
    count = std::clamp<std::size_t>(count, 1, MaxSweepThresholds);
    std::vector<double> epsilon(count);
    // Starts at k + 1 so that no threshold is 0 for a positive range: largest 2 and count 4 give
    // 0.5, 1, 1.5 and 2.
    for (std::size_t k = 0; k < count; ++k)
        epsilon[k] = largest * static_cast<double>(k + 1) / static_cast<double>(count);
    return epsilon;
}

namespace {

// Per threshold level: differences whose running sums give the cells counted at each threshold.
struct LevelCount
{
    // A cell adds 1 at the level where it begins to count and subtracts 1 where it stops. The
    // extra last entry takes changes that lie beyond the largest threshold.
    std::vector<std::int64_t> recurrent, inLines, counted; // size levels + 1
    explicit LevelCount(std::size_t levels) : recurrent(levels + 1, 0), inLines(levels + 1, 0), counted(levels + 1, 0) {}
};

// For each cell t of levels q[0 .. n-1]: the level from which it lies in a line of at least
// `shortest` cells, min over windows of `shortest` cells holding t of their largest level.
void lineLevels(const std::uint8_t *q, std::size_t n, std::size_t shortest, std::uint8_t none, std::vector<std::uint8_t> &windowMax,
                std::vector<std::uint8_t> &out, std::vector<std::size_t> &deque)
{
    // A line of the wanted length exists at a level once all cells of some window of that length
    // have reached it. For levels 1, 3, 2, 5 and shortest 2 the window maxima are 3, 3, 5, and the
    // cells get 3, 3, 3, 5. Segments shorter than a line keep none throughout.
    out.assign(n, none);
    if (n < shortest)
        return;
    if (shortest == 1) {
        std::copy_n(q, n, out.begin());
        return;
    }
    const std::size_t starts = n - shortest + 1;
    windowMax.resize(starts);
    if (shortest <= 16) {
        // Short lines: shifted maxima and minima, loops over bytes that vectorise.
        std::copy_n(q, starts, windowMax.begin());
        for (std::size_t o = 1; o < shortest; ++o)
            for (std::size_t s = 0; s < starts; ++s)
                windowMax[s] = std::max(windowMax[s], q[s + o]);
        std::uint8_t *lines = out.data();
        // Each window offers its maximum to all its cells. The minimum works from the start
        // because out was filled with none, the highest level.
        for (std::size_t o = 0; o < shortest; ++o)
            for (std::size_t s = 0; s < starts; ++s)
                lines[s + o] = std::min(lines[s + o], windowMax[s]);
        return;
    }
    // Largest level of each window [s, s + shortest), by a deque of decreasing levels.
    std::size_t head = 0, tail = 0;
    // Each index is appended once and head and tail only move forward, so n entries suffice and
    // nothing has to wrap around.
    deque.resize(n);
    for (std::size_t t = 0; t < n; ++t) {
        // An earlier level that is no higher than the new one leaves the window sooner and can no
        // longer be its maximum. What remains decreases, so the maximum sits at head.
        while (tail > head && q[deque[tail - 1]] <= q[t])
            --tail;
        deque[tail++] = t;
        if (t + 1 >= shortest) {
            const std::size_t s = t + 1 - shortest;
            while (deque[head] < s)
                ++head;
            windowMax[s] = q[deque[head]];
        }
    }
    // Smallest of the windows s = max(0, t - shortest + 1) .. min(t, starts - 1).
    head = tail = 0;
    std::size_t added = 0;
    for (std::size_t t = 0; t < n; ++t) {
        const std::size_t last = std::min(t, starts - 1);
        // Adds windows as soon as they can hold cell t; past the last start nothing is added and
        // old windows just drop out. With n = 20 and shortest = 17 there are 4 starts, and cell 18
        // looks at windows 2 and 3.
        while (added <= last) {
            while (tail > head && windowMax[deque[tail - 1]] >= windowMax[added])
                --tail;
            deque[tail++] = added++;
        }
        const std::size_t first = t + 1 >= shortest ? t + 1 - shortest : 0;
        while (deque[head] < first)
            ++head;
        out[t] = windowMax[deque[head]];
    }
}

// Counts one segment of levels: cell t recurs from level q[t] on, lies in a line from
// lines[t] on, and is cut by the border from `cut` on (then it counts no more).
struct SegmentWork
{
    // Scratch memory reused from segment to segment to save allocations. levels is the input that
    // fillLevels prepares for countSegment, which rewrites lines and cut for each segment.
    std::vector<std::uint8_t> levels, lines, windowMax, cut;
    std::vector<std::size_t> deque;
    std::vector<double> buffer;
};

// Needs work.levels filled for n cells. A cell with level q and cut c adds 1 at q and subtracts 1
// at c, so after the running sum it counts at the levels q .. c - 1.
void countSegment(SegmentWork &work, std::size_t n, std::size_t shortest, std::uint8_t none, bool startBorder,
                  bool endBorder, bool borderLines, LevelCount &count)
{
    const std::uint8_t *q = work.levels.data();
    for (std::size_t t = 0; t < n; ++t)
        ++count.recurrent[q[t]];
    lineLevels(q, n, shortest, none, work.windowMax, work.lines, work.deque);
    work.cut.assign(n, none);
    if (!borderLines) {
        if (startBorder) {
            // The running maximum is the level from which all cells back to the segment's start
            // recur, which joins cell t to the border. Levels 1, 0, 3 give cuts 1, 1, 3: the
            // middle cell counts at level 0 only, the others at none.
            std::uint8_t running = 0;
            for (std::size_t t = 0; t < n; ++t)
                work.cut[t] = running = std::max(running, q[t]);
        }
        if (endBorder) {
            std::uint8_t running = 0;
            for (std::size_t t = n; t-- > 0;) {
                running = std::max(running, q[t]);
                // The line is cut as soon as it touches either border, so the lower of the two
                // levels holds.
                work.cut[t] = std::min(work.cut[t], running);
            }
        }
    }
    for (std::size_t t = 0; t < n; ++t) {
        const std::uint8_t cut = work.cut[t];
        if (q[t] < cut) {
            ++count.counted[q[t]];
            --count.counted[cut];
        }
        // A cell whose line is long enough only from the cut on counts at no level. This also
        // skips cells without such a line, whose level is none.
        if (work.lines[t] < cut) {
            ++count.inLines[work.lines[t]];
            --count.inLines[cut];
        }
    }
}

// Works on its own copy and replaces each entry by the sum up to it: 2, 0, -1 becomes 2, 2, 1.
std::vector<std::int64_t> runningSums(std::vector<std::int64_t> differences)
{
    std::int64_t sum = 0;
    for (std::int64_t &d : differences)
        d = sum += d;
    return differences;
}

} // namespace

Sweep sweep(const double *x, std::size_t samples, const Settings &settings, const std::vector<double> &epsilon,
            const LoadControl &control)
{
    Sweep result;
    result.epsilon = epsilon;
    // Levels are indices into ascending thresholds, so the results come back in sorted order,
    // whatever the order given. The cut to the maximum number comes after the sort and drops the
    // largest ones.
    std::sort(result.epsilon.begin(), result.epsilon.end());
    if (result.epsilon.size() > MaxSweepThresholds)
        result.epsilon.resize(MaxSweepThresholds);
    const std::size_t levels = result.epsilon.size();
    // Marks cells that recur at no threshold. It is stored in a byte, so MaxSweepThresholds must
    // not exceed 255.
    const auto none = static_cast<std::uint8_t>(levels);
    const Space space(x, pointCount(samples, settings), settings);
    const std::size_t N = space.N;
    const std::size_t window = settings.window();
    const std::uint64_t pairCount = pairsOutside(N, window);
    // Filled before the early return, so that the curves have one entry per threshold even when
    // there are no pairs.
    result.RR.assign(levels, Undefined);
    result.DET.assign(levels, Undefined);
    result.LAM.assign(levels, Undefined);
    if (pairCount == 0 || levels == 0)
        return result;
    const pairs::Levels levelOf(result.epsilon);
    const bool border = settings.borderLines;
    const std::size_t lmin = std::max<std::size_t>(settings.lmin, 1), vmin = std::max<std::size_t>(settings.vmin, 1);

    struct State
    {
        LevelCount count;
        SegmentWork work;
    };
    const State prototype{LevelCount(levels), {}};
    // Converts the distances block by block but keeps the levels of the whole segment, because
    // lineLevels and the border pass look at cells on both sides.
    const auto fillLevels = [&](SegmentWork &work, std::size_t n, auto distances) {
        work.levels.resize(n);
        work.buffer.resize(pairs::Block);
        for (std::size_t start = 0; start < n; start += pairs::Block) {
            const std::size_t m = std::min(pairs::Block, n - start);
            distances(start, m, work.buffer.data());
            levelOf(work.buffer.data(), m, work.levels.data() + start);
        }
    };
    auto diagonal = pairs::perThread(
        pairs::chunksOf(N - window, pairs::DiagonalGrain), prototype, control.stage(0, 2),
        [&](std::size_t chunk) { return pairs::diagonalChunkCost(N, window, chunk); },
        [&](std::size_t chunk, State &state, std::vector<double> &) {
            const std::size_t first = window + chunk * pairs::DiagonalGrain;
            const std::size_t last = std::min(N, first + pairs::DiagonalGrain);
            for (std::size_t k = first; k < last; ++k) {
                fillLevels(state.work, N - k, [&](std::size_t start, std::size_t n, double *out) {
                    space.diagonal(start, start + k, n, out);
                });
                // Diagonals use lmin and the rows below use vmin; the border flags match those in
                // measure, so both count the same lines.
                countSegment(state.work, N - k, lmin, none, true, true, border, state.count);
            }
        });
    auto vertical = pairs::perThread(
        pairs::chunksOf(N, pairs::RowGrain), prototype, control.stage(1, 2),
        [&](std::size_t chunk) { return pairs::rowChunkCost(N, chunk); },
        [&](std::size_t chunk, State &state, std::vector<double> &) {
            const std::size_t first = chunk * pairs::RowGrain;
            const std::size_t last = std::min(N, first + pairs::RowGrain);
            for (std::size_t j = first; j < last; ++j) {
                // Splits the row at the Theiler window as measure does, and each part is a segment
                // of its own: a line does not continue across the window.
                if (j >= window) {
                    fillLevels(state.work, j - window + 1,
                               [&](std::size_t start, std::size_t n, double *out) { space.row(start, j, n, out); });
                    countSegment(state.work, j - window + 1, vmin, none, true, false, border, state.count);
                }
                if (j + window < N) {
                    fillLevels(state.work, N - j - window, [&](std::size_t start, std::size_t n, double *out) {
                        space.row(j + window + start, j, n, out);
                    });
                    countSegment(state.work, N - j - window, vmin, none, false, true, border, state.count);
                }
            }
        });
    LevelCount diagonalTotal(levels), verticalTotal(levels);
    const auto add = [](LevelCount &into, const LevelCount &from) {
        for (std::size_t k = 0; k <= into.recurrent.size() - 1; ++k) {
            into.recurrent[k] += from.recurrent[k];
            into.inLines[k] += from.inLines[k];
            into.counted[k] += from.counted[k];
        }
    };
    for (const State &state : diagonal)
        add(diagonalTotal, state.count);
    for (const State &state : vertical)
        add(verticalTotal, state.count);
    const auto recurrent = runningSums(diagonalTotal.recurrent);
    const auto dLines = runningSums(diagonalTotal.inLines), dCounted = runningSums(diagonalTotal.counted);
    const auto vLines = runningSums(verticalTotal.inLines), vCounted = runningSums(verticalTotal.counted);
    const auto ratio = [](std::int64_t a, std::int64_t b) {
        return b > 0 ? static_cast<double>(a) / static_cast<double>(b) : Undefined;
    };
    // Stops before the extra entry, which includes cells that recur at no threshold. Differences
    // 4, 1, 0, 5 sum to 4, 5, 5, 10, of which the three thresholds read 4, 5, 5. RR doubles the
    // upper triangle to match pairCount; the ratios need no doubling, as both of their counts come
    // from the same scan.
    for (std::size_t k = 0; k < levels; ++k) {
        result.RR[k] = static_cast<double>(2 * static_cast<std::uint64_t>(recurrent[k])) / static_cast<double>(pairCount);
        result.DET[k] = ratio(dLines[k], dCounted[k]);
        result.LAM[k] = ratio(vLines[k], vCounted[k]);
    }
    return result;
}

std::vector<Window> windows(const double *x, std::size_t samples, const Settings &settings, std::size_t length,
                            std::size_t step, const LoadControl &control)
{
    std::vector<Window> result;
    const std::size_t N = pointCount(samples, settings);
    step = std::max<std::size_t>(step, 1);
    // length counts embedded points. A window of one point has no pairs, and one longer than the
    // embedding does not fit; both give an empty result.
    if (length < 2 || length > N)
        return result;
    // With N = 100, length 40 and step 25 there are 3 windows, at 0, 25 and 50. The last 10 points
    // stay outside, since only whole windows are taken.
    const std::size_t count = (N - length) / step + 1;
    const std::size_t span = samples - N; // (m - 1) tau
    result.resize(count);
    // Windows are independent: each runs on one thread, the windows spread over the cores.
    LoadControl single;
    single.cancel = control.cancel;
    single.threads = 1;
    std::atomic<std::int64_t> done{0};
    std::mutex reporting;
    // The result has its final size before the threads start and each task writes only its own
    // element, so the windows need no lock.
    parallelFor(count, static_cast<int>(workerCount()), [&](std::size_t w) {
        control.throwIfCancelled();
        Window &window = result[w];
        window.first = w * step;
        // Adds the samples the embedding consumes, so that measure finds exactly length points
        // again: 40 points with a span of 10 need 50 samples.
        window.samples = length + span;
        window.middle = static_cast<double>(window.first) + static_cast<double>(window.samples - 1) / 2.0;
        // With a rate as threshold, epsilon is chosen anew in each window and may differ between
        // them.
        window.measures = measure(x + window.first, window.samples, settings, single);
        const std::int64_t now = ++done;
        // Windows finish in any order, so progress goes by the number done. A thread that finds
        // another one reporting goes on without waiting, which means that some counts are not
        // reported.
        if (control.progress && reporting.try_lock()) {
            control.report(now, static_cast<std::int64_t>(count));
            reporting.unlock();
        }
    });
    return result;
}

} // namespace rqa
