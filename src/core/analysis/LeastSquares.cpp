#include "core/analysis/LeastSquares.h"

#include "core/base/Parallel.h"
#include "core/numlib/LargeArray.h"

#include <Eigen/Core>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

// The raw-index normal equations are singular to working precision at high degrees, so the
// fit works in the monic Gram polynomials of the equally spaced abscissae mapped onto
// t = (2k - (n-1)) / (n-1) in [-1, 1]. They are orthogonal over exactly these points, so
// each coefficient is a projection, <y, p_j> / <p_j, p_j> (refined once by projecting the
// residual), and both the fit and its evaluation take O(n * degree) with no matrix at all.
//
// p_0 = 1, p_1 = t, p_(j+1) = t p_j - beta_j p_(j-1),
// beta_j = j^2 (n^2 - j^2) / ((4 j^2 - 1) (n-1)^2), <p_j, p_j> = n * beta_1 * ... * beta_j.

namespace {

// Partial sums are kept in double over one block and added up in extended precision, so
// rounding does not grow with the length of the column.
constexpr std::size_t BlockSize = 512;
constexpr std::size_t BlocksPerTask = 64;

struct GramBasis
{
    std::size_t n = 0;
    int degree = 0;
    double span = 0.0;             // n - 1
    std::vector<double> beta;      // beta[j], j = 1 .. degree - 1 used by the recurrence
    std::vector<long double> norm; // <p_j, p_j>, j = 0 .. degree

    GramBasis(std::size_t count, int fitDegree) : n(count), degree(fitDegree), span(static_cast<double>(count - 1))
    {
        const long double nn = static_cast<long double>(n);
        const long double span2 = (nn - 1.0L) * (nn - 1.0L);
        beta.assign(static_cast<std::size_t>(degree) + 1, 0.0);
        norm.assign(static_cast<std::size_t>(degree) + 1, 0.0L);
        norm[0] = nn;
        for (int j = 1; j <= degree; ++j) {
            const long double jj = static_cast<long double>(j) * j;
            const long double b = jj * (nn * nn - jj) / ((4.0L * jj - 1.0L) * span2);
            beta[j] = static_cast<double>(b);
            norm[j] = norm[j - 1] * b;
        }
    }

    double abscissa(std::size_t k) const { return (2.0 * static_cast<double>(k) - span) / span; }
};

// The column's mean, taken out before projecting. The computed p_j are orthogonal to the
// constant only up to rounding, so a large offset (10^6 + signal) projected with the signal
// leaks its rounding into every coefficient; the samples less their mean are of the signal's
// size. Columns near the limit of double keep offset 0, where the difference could overflow.
double projectionOffset(const double *y, std::size_t n)
{
    long double sum = 0.0L;
    double largest = 0.0;
    for (std::size_t first = 0; first < n; first += BlockSize) {
        const std::size_t last = std::min(first + BlockSize, n);
        double partial = 0.0;
        for (std::size_t k = first; k < last; ++k) {
            partial += y[k];
            largest = std::max(largest, std::fabs(y[k]));
        }
        sum += partial;
    }
    if (!(largest < std::numeric_limits<double>::max() / 4))
        return 0.0;
    return static_cast<double>(sum / static_cast<long double>(n));
}

// Two samples at a time (one SSE register each); Terms known at compile time keeps the
// whole recurrence in registers.
using Pair = Eigen::Array2d;

// Sums over samples first .. last-1 of (y_k - offset - fit_k) p_j(t_k) for every j, where fit is
// the expansion in the given coefficients (all zero on the first pass, when the sums are the
// plain projections). The second pass projects what the first one left: the computed p_j are
// orthogonal only to rounding, so projecting the whole column lets the large low-order terms
// leak about 1e-16 of themselves into the high-order ones, whose derivatives grow with j^2 at
// the ends of the column; the residual is small, and so is what it leaks.
template<int Terms>
void projectBlock(const double *y, double offset, const std::array<double, Terms> &fit, std::size_t first,
                  std::size_t last, const GramBasis &basis, double *partial)
{
    std::array<double, Terms> beta;
    std::copy_n(basis.beta.begin(), Terms, beta.begin());
    std::array<Pair, Terms> sums;
    for (Pair &sum : sums)
        sum.setZero();
    std::size_t k = first;
    for (; k + 2 <= last; k += 2) {
        const Pair t(basis.abscissa(k), basis.abscissa(k + 1));
        std::array<Pair, Terms> p;
        p[0] = Pair::Ones();
        if (Terms > 1)
            p[1] = t;
#pragma GCC unroll 16
        for (int j = 1; j + 1 < Terms; ++j)
            p[j + 1] = t * p[j] - beta[j] * p[j - 1];
        Pair fitted = Pair::Zero();
#pragma GCC unroll 16
        for (int j = Terms - 1; j >= 0; --j)
            fitted += fit[j] * p[j];
        const Pair residual = (Pair(y[k], y[k + 1]) - offset) - fitted;
#pragma GCC unroll 16
        for (int j = 0; j < Terms; ++j)
            sums[j] += residual * p[j];
    }
    for (int j = 0; j < Terms; ++j)
        partial[j] = sums[j].sum();
    for (; k < last; ++k) {
        const double t = basis.abscissa(k);
        std::array<double, Terms> p;
        p[0] = 1.0;
        if (Terms > 1)
            p[1] = t;
        for (int j = 1; j + 1 < Terms; ++j)
            p[j + 1] = t * p[j] - beta[j] * p[j - 1];
        double fitted = 0.0;
        for (int j = Terms - 1; j >= 0; --j)
            fitted += fit[j] * p[j];
        const double residual = (y[k] - offset) - fitted;
        for (int j = 0; j < Terms; ++j)
            partial[j] += residual * p[j];
    }
}

// Value and slope in t of the expansion at two abscissae. The constant term comes last, so a
// large offset is rounded into the value once instead of at every term.
template<int Terms>
inline void expansionAt(const Pair &t, const std::array<double, Terms> &c, const std::array<double, Terms> &beta,
                        Pair &value, Pair &slope)
{
    Pair p0 = Pair::Ones(), p1 = t;            // p_(j-1), p_j
    Pair d0 = Pair::Zero(), d1 = Pair::Ones(); // their derivatives in t
    Pair v = Pair::Zero();
    Pair d = Pair::Zero();
#pragma GCC unroll 16
    for (int j = 1; j < Terms; ++j) {
        v += c[j] * p1;
        d += c[j] * d1;
        const Pair p2 = t * p1 - beta[j] * p0;
        const Pair d2 = p1 + t * d1 - beta[j] * d0;
        p0 = p1;
        p1 = p2;
        d0 = d1;
        d1 = d2;
    }
    value = v + c[0];
    slope = d;
}

template<int Terms>
void evaluateRange(const TArray &coefficients, const GramBasis &basis, std::size_t first, std::size_t last,
                   TArray &values, TArray &derivatives)
{
    std::array<double, Terms> c, beta;
    std::copy_n(coefficients.begin(), Terms, c.begin());
    std::copy_n(basis.beta.begin(), Terms, beta.begin());
    // d/dk = dp/dt * dt/dk.
    const double stepScale = 2.0 / basis.span;
    double *value = values.data();
    double *slope = derivatives.data();
    Pair v, d;
    std::size_t k = first;
    for (; k + 2 <= last; k += 2) {
        expansionAt<Terms>(Pair(basis.abscissa(k), basis.abscissa(k + 1)), c, beta, v, d);
        d *= stepScale;
        value[k] = v[0];
        value[k + 1] = v[1];
        slope[k] = d[0];
        slope[k + 1] = d[1];
    }
    if (k < last) {
        expansionAt<Terms>(Pair::Constant(basis.abscissa(k)), c, beta, v, d);
        value[k] = v[0];
        slope[k] = d[0] * stepScale;
    }
}

template<int Terms>
TArray fitTerms(const TArray &samples, const GramBasis &basis, TArray &values, TArray &derivatives)
{
    const double offset = projectionOffset(samples.data(), basis.n);
    // Coefficients of the column less its offset, then corrected by the projection of what
    // they leave.
    // Blocks are projected on all cores and their sums added in block order: the same bits on
    // any number of threads.
    std::array<long double, Terms> coefficients{};
    std::array<double, Terms> fit{};
    const std::size_t blocks = (basis.n + BlockSize - 1) / BlockSize;
    std::vector<std::array<double, Terms>> partials(blocks);
    for (int pass = 0; pass < 2; ++pass) {
        parallelChunks(blocks, BlocksPerTask, [&](std::size_t firstBlock, std::size_t lastBlock) {
            for (std::size_t b = firstBlock; b < lastBlock; ++b)
                projectBlock<Terms>(samples.data(), offset, fit, b * BlockSize,
                                    std::min((b + 1) * BlockSize, basis.n), basis, partials[b].data());
        });
        std::array<long double, Terms> sums{};
        for (const std::array<double, Terms> &partial : partials)
            for (int j = 0; j < Terms; ++j)
                sums[j] += partial[j];
        for (int j = 0; j < Terms; ++j) {
            coefficients[j] += sums[j] / basis.norm[j];
            fit[j] = static_cast<double>(coefficients[j]);
        }
    }
    TArray c(fit.begin(), fit.end());
    // The offset is the constant p_0 = 1 times itself: it belongs to c_0 alone.
    c[0] = static_cast<double>(static_cast<long double>(offset) + coefficients[0]);
    parallelChunks(blocks, BlocksPerTask, [&](std::size_t firstBlock, std::size_t lastBlock) {
        evaluateRange<Terms>(c, basis, firstBlock * BlockSize, std::min(lastBlock * BlockSize, basis.n), values,
                             derivatives);
    });
    return c;
}

// One instance of the kernel per degree, picked at run time.
using FitKernel = TArray (*)(const TArray &, const GramBasis &, TArray &, TArray &);

template<int... Degrees>
constexpr std::array<FitKernel, sizeof...(Degrees)> fitKernels(std::integer_sequence<int, Degrees...>)
{
    return {&fitTerms<Degrees + 1>...};
}

constexpr auto FitKernels = fitKernels(std::make_integer_sequence<int, LeastSquaresMaxDegree + 1>());

// Coefficients of k^l for compatibility: the Gram expansion written out in t, then
// t = sigma * k - 1 substituted.
void rawCoefficients(const TArray &c, const GramBasis &basis, TArray &raw)
{
    const auto terms = static_cast<std::size_t>(basis.degree) + 1;
    std::vector<long double> inT(terms, 0.0L);
    std::vector<long double> previous(terms, 0.0L), current(terms, 0.0L), next(terms, 0.0L);
    current[0] = 1.0L;
    for (std::size_t j = 0; j < terms; ++j) {
        for (std::size_t l = 0; l <= j; ++l)
            inT[l] += static_cast<long double>(c[j]) * current[l];
        if (j + 1 == terms)
            break;
        const long double beta = j == 0 ? 0.0L : static_cast<long double>(basis.beta[j]);
        for (std::size_t l = 0; l <= j + 1; ++l)
            next[l] = (l > 0 ? current[l - 1] : 0.0L) - beta * previous[l];
        previous.swap(current);
        current.swap(next);
    }
    const long double sigma = 2.0L / static_cast<long double>(basis.n - 1);
    std::vector<long double> power(terms, 0.0L), inK(terms, 0.0L); // (sigma k - 1)^l
    power[0] = 1.0L;
    for (std::size_t l = 0; l < terms; ++l) {
        for (std::size_t r = 0; r <= l; ++r)
            inK[r] += inT[l] * power[r];
        if (l + 1 == terms)
            break;
        for (std::size_t r = l + 1; r > 0; --r)
            power[r] = sigma * power[r - 1] - power[r];
        power[0] = -power[0];
    }
    for (std::size_t r = 0; r < terms; ++r)
        raw[r] = static_cast<double>(inK[r]);
}

} // namespace

LeastSquaresFit fitLeastSquares(const TArray &samples, std::size_t n, int degree)
{
    n = std::min(n, samples.size());
    degree = std::clamp(degree, 0, LeastSquaresMaxDegree);
    LeastSquaresFit fit;
    fit.coefficients.assign(static_cast<std::size_t>(degree) + 1, 0.0);
    resizeLarge(fit.values, n);
    resizeLarge(fit.derivatives, n);
    if (n == 0)
        return fit;
    if (n == 1) {
        fit.coefficients[0] = samples[0];
        fit.values[0] = samples[0];
        fit.derivatives[0] = 0.0;
    } else {
        // n values determine a polynomial of degree n - 1 at most.
        const int fitDegree = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(degree), n - 1));
        const GramBasis basis(n, fitDegree);
        const TArray c = FitKernels[static_cast<std::size_t>(fitDegree)](samples, basis, fit.values, fit.derivatives);
        rawCoefficients(c, basis, fit.coefficients);
    }
    fit.valuesMax = Maxa(fit.values, n);
    fit.derivativesMax = Maxa(fit.derivatives, n);
    return fit;
}
