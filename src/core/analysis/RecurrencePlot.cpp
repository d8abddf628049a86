/*
 * Draws which pairs of delay vectors lie closer than epsilon as a greyscale image, and measures
 * their share among all pairs. Epsilon is a percentage of the diameter of the vectors, and cellsOf
 * maps each pixel to the cells it covers. Pixel rows are computed in parallel; each writes only
 * its own image line and its own element of rowCounts, so no lock is needed, and the counts are
 * added up afterwards.
 */
#include "core/analysis/RecurrencePlot.h"

#include "core/analysis/DelayEmbedding.h"
#include "core/base/Parallel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace delay {

namespace {

// The cells of pixel p when N cells share `pixels` pixels: those that overlap
// [p N / pixels, (p + 1) N / pixels).
struct CellRange
{
    std::size_t first, last;
};

CellRange cellsOf(std::size_t p, std::size_t pixels, std::size_t cells)
{
    // The start is rounded down and the end up, so neighbours may share a cell: 10 cells on 4
    // pixels give pixel 0 cells 0 to 2 and pixel 1 cells 2 to 4. With fewer cells than pixels,
    // several pixels show the same cell.
    const std::size_t first = p * cells / pixels;
    const std::size_t last = std::max(first + 1, ((p + 1) * cells + pixels - 1) / pixels);
    return {first, std::min(last, cells)};
}

// The diameter in the maximum norm: the widest range of one coordinate.
double diameterOf(const double *x, std::size_t points, std::size_t tau, std::size_t dimension)
{
    double diameter = 0.0;
    for (std::size_t k = 0; k < dimension; ++k) {
        const auto [low, high] = std::minmax_element(x + k * tau, x + k * tau + points);
        diameter = std::max(diameter, *high - *low);
    }
    return diameter;
}

} // namespace

RecurrencePlot recurrencePlot(const TArray &samples, std::size_t n, const RecurrenceSettings &settings)
{
    RecurrencePlot plot;
    n = std::min(n, samples.size());
    const std::size_t tau = std::max<std::size_t>(settings.tau, 1);
    const std::size_t dimension = std::max<std::size_t>(settings.dimension, 1);
    const std::size_t embedded = vectorCount(n, tau, dimension);
    // Every vector is compared with every other, so the work grows with the square of N; beyond
    // the limit only the first vectors are used.
    const std::size_t N = std::min(embedded, SampleLimit);
    plot.points = N;
    plot.limited = embedded > N;
    const int width = settings.pixels.width(), height = settings.pixels.height();
    if (N == 0 || width <= 0 || height <= 0)
        return plot;
    const double *x = samples.data();
    plot.diameter = diameterOf(x, N, tau, dimension);
    plot.epsilon = std::max(0.0, settings.percent) / 100.0 * plot.diameter;
    const double epsilon = plot.epsilon;

    plot.image = QImage(width, height, QImage::Format_Grayscale8);
    const auto columns = static_cast<std::size_t>(width), rows = static_cast<std::size_t>(height);
    // A non-const bits() may detach the shared image data, so it is called once before the tasks
    // start.
    uchar *const bits = plot.image.bits();
    const auto stride = static_cast<std::size_t>(plot.image.bytesPerLine());
    std::vector<std::uint64_t> rowCounts(rows, 0);
    // One pixel row per task. Cell row j is counted by the pixel row its start falls in, so
    // rows shared by two pixels count once.
    parallelChunks(rows, 1, [&](std::size_t first, std::size_t last) {
        std::vector<std::uint8_t> recurs(N);
        std::vector<std::uint8_t> line(columns);
        for (std::size_t q = first; q < last; ++q) {
            std::fill(line.begin(), line.end(), std::uint8_t(0));
            const CellRange js = cellsOf(q, rows, N);
            for (std::size_t j = js.first; j < js.last; ++j) {
                std::uint64_t count = 0;
                for (std::size_t i = 0; i < N; ++i) {
                    const bool near = maxNormDistance(x, i, j, tau, dimension) < epsilon;
                    recurs[i] = near;
                    count += near;
                }
                // With 10 cells on 4 rows, cell row 2 is drawn by pixel rows 0 and 1, but 2 · 4 /
                // 10 = 0 assigns its count to row 0.
                if (j * rows / N == q)
                    rowCounts[q] += count;
                for (std::size_t p = 0; p < columns; ++p) {
                    // One recurring cell is enough to blacken a pixel, so later cell rows need not
                    // look at it again.
                    if (line[p])
                        continue;
                    const CellRange is = cellsOf(p, columns, N);
                    line[p] = std::any_of(recurs.begin() + static_cast<std::ptrdiff_t>(is.first),
                                          recurs.begin() + static_cast<std::ptrdiff_t>(is.last),
                                          [](std::uint8_t v) { return v != 0; });
                }
            }
            // Row 0 of the image is the top: j grows upwards.
            uchar *pixels = bits + (rows - 1 - q) * stride;
            for (std::size_t p = 0; p < columns; ++p)
                pixels[p] = line[p] ? 0 : 255;
        }
    });
    std::uint64_t total = 0;
    for (std::uint64_t count : rowCounts)
        total += count;
    plot.rate = static_cast<double>(total) / (static_cast<double>(N) * static_cast<double>(N));
    return plot;
}

} // namespace delay
