#pragma once
// The least-squares fit and the natural spline in quadruple precision (113-bit mantissa), as
// references for the double-precision smoothing at any length. Both follow the definitions
// directly; at 1e-34 their own rounding is far below any error worth finding.

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace reference {

using Quad = __float128;

inline Quad absolute(Quad v) { return v < 0 ? -v : v; }

// Runs work(slice, first, last) over [0, n) cut into a fixed number of slices, one thread
// each: soft-float quadruple arithmetic is slow, and sums added slice by slice stay the same.
// A caller keeps one partial result per slice.
constexpr std::size_t Slices = 32;

template<class Work>
void inSlices(std::size_t n, Work work)
{
    std::vector<std::thread> threads;
    for (std::size_t slice = 0; slice < Slices; ++slice)
        threads.emplace_back([=, &work] { work(slice, n * slice / Slices, n * (slice + 1) / Slices); });
    for (std::thread &thread : threads)
        thread.join();
}

// How far a computed curve lies from the exact one: the largest |computed - exact| over the
// largest |exact| (the range; 1 for a curve of zeros), for the values and the derivatives.
struct Errors
{
    double values = 0.0;
    double derivatives = 0.0;
};

// Compares point by point without storing the exact curve, which for a spline of millions of
// samples would take gigabytes: exactAt(k, value, slope) gives point k.
template<class ExactAt>
Errors measure(const std::vector<double> &values, const std::vector<double> &derivatives, std::size_t count,
               ExactAt exactAt)
{
    if (values.size() != count || derivatives.size() != count)
        return {1.0, 1.0};
    struct Slice
    {
        Quad valueRange = 0, slopeRange = 0, valueError = 0, slopeError = 0;
    };
    std::vector<Slice> slices(Slices);
    inSlices(count, [&](std::size_t index, std::size_t first, std::size_t last) {
        Slice &slice = slices[index];
        for (std::size_t k = first; k < last; ++k) {
            Quad value = 0, slope = 0;
            exactAt(k, value, slope);
            slice.valueRange = std::max(slice.valueRange, absolute(value));
            slice.slopeRange = std::max(slice.slopeRange, absolute(slope));
            slice.valueError = std::max(slice.valueError, absolute(values[k] - value));
            slice.slopeError = std::max(slice.slopeError, absolute(derivatives[k] - slope));
        }
    });
    Slice all;
    for (const Slice &slice : slices) {
        all.valueRange = std::max(all.valueRange, slice.valueRange);
        all.slopeRange = std::max(all.slopeRange, slice.slopeRange);
        all.valueError = std::max(all.valueError, slice.valueError);
        all.slopeError = std::max(all.slopeError, slice.slopeError);
    }
    return {static_cast<double>(all.valueError / (all.valueRange > 0 ? all.valueRange : 1)),
            static_cast<double>(all.slopeError / (all.slopeRange > 0 ? all.slopeRange : 1))};
}

// Values and derivatives against the least-squares polynomial of the given degree (at most
// n - 1) in the sample index, by its expansion in the Gram polynomials of the abscissae
// t = (2k - (n-1)) / (n-1), which are orthogonal over exactly these points.
inline Errors leastSquaresErrors(const std::vector<double> &y, int degree, const std::vector<double> &values,
                                 const std::vector<double> &derivatives)
{
    const std::size_t n = y.size();
    if (n < 2)
        return measure(values, derivatives, n, [&](std::size_t, Quad &value, Quad &slope) {
            value = y[0];
            slope = 0;
        });
    const int terms = std::min<int>(degree, static_cast<int>(n) - 1) + 1;
    const Quad nn = static_cast<Quad>(n), span = nn - 1;
    std::vector<Quad> beta(terms, 0), norm(terms, 0);
    norm[0] = nn;
    for (int j = 1; j < terms; ++j) {
        const Quad jj = static_cast<Quad>(j) * j;
        beta[j] = jj * (nn * nn - jj) / ((4 * jj - 1) * span * span);
        norm[j] = norm[j - 1] * beta[j];
    }
    auto abscissa = [&](std::size_t k) { return (2 * static_cast<Quad>(k) - span) / span; };
    std::vector<std::vector<Quad>> partial(Slices, std::vector<Quad>(terms, 0));
    inSlices(n, [&](std::size_t slice, std::size_t first, std::size_t last) {
        std::vector<Quad> &sums = partial[slice];
        for (std::size_t k = first; k < last; ++k) {
            const Quad t = abscissa(k);
            Quad previous = 1, current = t;
            sums[0] += y[k];
            for (int j = 1; j < terms; ++j) {
                sums[j] += y[k] * current;
                const Quad next = t * current - beta[j] * previous;
                previous = current;
                current = next;
            }
        }
    });
    std::vector<Quad> c(terms, 0);
    for (int j = 0; j < terms; ++j) {
        for (const std::vector<Quad> &sums : partial)
            c[j] += sums[j];
        c[j] /= norm[j];
    }
    return measure(values, derivatives, n, [&](std::size_t k, Quad &value, Quad &slope) {
        const Quad t = abscissa(k);
        Quad p0 = 1, p1 = t, d0 = 0, d1 = 1;
        value = c[0];
        slope = 0;
        for (int j = 1; j < terms; ++j) {
            value += c[j] * p1;
            slope += c[j] * d1;
            const Quad p2 = t * p1 - beta[j] * p0;
            const Quad d2 = p1 + t * d1 - beta[j] * d0;
            p0 = p1;
            p1 = p2;
            d0 = d1;
            d1 = d2;
        }
        slope = slope * 2 / span; // d/dk = d/dt * dt/dk
    });
}

// Resampled values and derivatives (per sample step) against the natural cubic spline through
// y at the abscissae 0 .. n-1, point 50 (i - 1) + s - 1 at (i - 1) + s/50, s = 1 .. 50, on
// every piece i = 1 .. n-1.
inline Errors naturalSplineErrors(const std::vector<double> &y, const std::vector<double> &values,
                                  const std::vector<double> &derivatives)
{
    const std::size_t n = y.size();
    constexpr std::size_t Steps = 50;
    if (n < 2)
        return measure(values, derivatives, 0, [](std::size_t, Quad &, Quad &) {});
    // m = half the second derivative: m[j-1] + 4 m[j] + m[j+1] = 3 (y[j-1] - 2 y[j] + y[j+1]),
    // m[0] = m[n-1] = 0; the system is diagonally dominant, elimination needs no pivoting.
    std::vector<Quad> m(n, 0), diagonal(n, 4), rhs(n, 0);
    for (std::size_t j = 1; j + 1 < n; ++j)
        rhs[j] = 3 * (static_cast<Quad>(y[j - 1]) - 2 * static_cast<Quad>(y[j]) + y[j + 1]);
    for (std::size_t j = 2; j + 1 < n; ++j) {
        diagonal[j] -= 1 / diagonal[j - 1];
        rhs[j] -= rhs[j - 1] / diagonal[j - 1];
    }
    for (std::size_t j = n - 2; j >= 1; --j)
        m[j] = (rhs[j] - m[j + 1]) / diagonal[j];
    return measure(values, derivatives, Steps * (n - 1), [&](std::size_t k, Quad &value, Quad &slope) {
        // About the right end i of the piece, t in [-1, 0]: y_i + c1 t + m_i t^2 + c3 t^3.
        const std::size_t piece = k / Steps + 1;
        const Quad t = (static_cast<Quad>(k % Steps + 1) - Steps) / Steps;
        const Quad yi = y[piece], c2 = m[piece];
        const Quad c3 = (m[piece] - m[piece - 1]) / 3;
        const Quad c1 = yi - static_cast<Quad>(y[piece - 1]) + m[piece - 1] / 3 + 2 * m[piece] / 3;
        value = ((c3 * t + c2) * t + c1) * t + yi;
        slope = (3 * c3 * t + 2 * c2) * t + c1;
    });
}

} // namespace reference
