#include "RealFft.h"

#include "core/base/LargeBuffer.h"
#include "core/base/Parallel.h"

#include <kissfft/kissfft.hh>

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using Complex = std::complex<double>;

// kissfft transforms lengths with a prime factor above 5 through a scratch buffer of the plan
// itself, so such plans serve one transform at a time.
bool needsScratch(std::size_t n)
{
    for (std::size_t p : {2u, 3u, 5u})
        while (n > 1 && n % p == 0)
            n /= p;
    return n > 1;
}

// Complex half lengths from which a transform is split by default: below it one plan's work fits
// the caches and a single transform is as quick.
constexpr std::size_t SplitFrom = std::size_t(1) << 16;

// Transforms of a block handled together, so that gathering a column and scattering a row touch
// whole cache lines.
constexpr std::size_t Block = 8;

// Products written out: the same rounding whatever the compiler's treatment of complex
// infinities.
inline Complex times(Complex a, Complex b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// exp(-2 pi i a / modulus), 0 <= a < modulus, as the product of two entries of tables of about
// sqrt(modulus) roots each, every entry rounded once from long double: within a few units in the
// last place, without a table of the whole length.
class UnitRoots
{
public:
    explicit UnitRoots(std::size_t modulus)
        : shift_(static_cast<unsigned>(std::bit_width(static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(modulus)))))))
        , fine_(std::size_t(1) << shift_)
        , coarse_((modulus >> shift_) + 1)
    {
        const long double turn = -2.0L * std::acos(-1.0L) / static_cast<long double>(modulus);
        const auto root = [turn](std::size_t a) {
            const long double angle = turn * static_cast<long double>(a);
            return Complex(static_cast<double>(std::cos(angle)), static_cast<double>(std::sin(angle)));
        };
        for (std::size_t l = 0; l < fine_.size(); ++l)
            fine_[l] = root(l);
        for (std::size_t h = 0; h < coarse_.size(); ++h)
            coarse_[h] = root(h << shift_);
    }

    Complex operator()(std::size_t a) const
    {
        return times(coarse_[a >> shift_], fine_[a & (fine_.size() - 1)]);
    }

private:
    unsigned shift_;
    std::vector<Complex> fine_, coarse_;
};

} // namespace

// Even lengths go through complex transforms of half the length both ways (kissfft's real
// transform forward; backward, the even and odd samples packed as one complex series); odd
// lengths through full-length complex transforms. The plans of the whole half length are made
// when first needed: a split forward transform does without them.
struct RealFft::Plans
{
    explicit Plans(std::size_t n) : n(n), shared(needsScratch(n % 2 == 0 ? n / 2 : n)) {}

    const kissfft<double> &half() const
    {
        std::call_once(halfMade, [this] { halfPlan.emplace(n / 2, false); });
        return *halfPlan;
    }
    const kissfft<double> &full() const
    {
        std::call_once(fullMade, [this] {
            fullPlan.emplace(n, false);
            backwardPlan.emplace(n, true);
        });
        return *fullPlan;
    }
    const kissfft<double> &backward() const
    {
        full();
        return *backwardPlan;
    }
    const kissfft<double> &halfBackward() const
    {
        std::call_once(halfBackwardMade, [this] {
            halfBackwardPlan.emplace(n / 2, true);
            const double pi = std::acos(-1.0);
            twiddles.resize(n / 2);
            for (std::size_t k = 0; k < n / 2; ++k)
                twiddles[k] = std::polar(1.0, 2 * pi * static_cast<double>(k) / static_cast<double>(n));
        });
        return *halfBackwardPlan;
    }

    const std::size_t n;
    mutable std::vector<std::complex<double>> twiddles; // exp(2 pi i k / n), k < n/2, with halfBackward
    const bool shared;
    mutable std::mutex lock;

    // Held around a transform when the plans keep scratch space.
    std::optional<std::lock_guard<std::mutex>> turn() const
    {
        if (!shared)
            return std::nullopt;
        return std::optional<std::lock_guard<std::mutex>>(std::in_place, lock);
    }

private:
    mutable std::once_flag halfMade, fullMade, halfBackwardMade;
    mutable std::optional<kissfft<double>> halfPlan, fullPlan, backwardPlan, halfBackwardPlan;
};

// The complex transform of the half length M = rows * columns by the four-step method: value
// m = columns r + c; a transform over r for every column c, each bin k1 turned by
// exp(-2 pi i c k1 / M), then a transform over c for every k1 gives bin k1 + rows k2. Every
// output is made by the same operations whichever thread makes it. Plans of at most 5 as
// their largest prime factor keep no scratch space: threads share them freely.
struct RealFft::Split
{
    Split(std::size_t n, std::size_t rows, int threads)
        : half(n / 2)
        , rows(rows)
        , columns(half / rows)
        , threads(threads)
        , rowPlan(rows, false)
        , columnPlan(columns, false)
        , halfRoots(half)
        , fullRoots(n)
    {
    }

    // The largest divisor of the half length not above its square root, when the half length
    // has no prime factor above 5 and it is at least 2; else 0.
    static std::size_t rowsFor(std::size_t n)
    {
        if (n % 2 != 0 || needsScratch(n / 2))
            return 0;
        const std::size_t half = n / 2;
        for (auto rows = static_cast<std::size_t>(std::sqrt(static_cast<double>(half))) + 1; rows >= 2; --rows)
            if (rows * rows <= half && half % rows == 0)
                return rows;
        return 0;
    }

    void forward(const double *in, Complex *out) const
    {
        // z_m = x_2m + i x_2m+1, the value order of kissfft's own real transform.
        const auto value = [in](std::size_t m) { return Complex(in[2 * m], in[2 * m + 1]); };
        const LargeBuffer turned(half * sizeof(Complex));
        Complex *between = turned.as<Complex>(); // bin k1 of column c at k1 columns + c
        const int used = threads > 0 ? threads : static_cast<int>(workerCount());

        const std::size_t columnBlocks = (columns + Block - 1) / Block;
        parallelFor(columnBlocks, used, [&](std::size_t block) {
            thread_local std::vector<Complex> gathered, bins;
            gathered.resize(Block * rows);
            bins.resize(Block * rows);
            const std::size_t c0 = block * Block, width = std::min(Block, columns - c0);
            for (std::size_t r = 0; r < rows; ++r)
                for (std::size_t b = 0; b < width; ++b)
                    gathered[b * rows + r] = value(columns * r + c0 + b);
            for (std::size_t b = 0; b < width; ++b)
                rowPlan.transform(&gathered[b * rows], &bins[b * rows]);
            for (std::size_t k1 = 0; k1 < rows; ++k1)
                for (std::size_t b = 0; b < width; ++b)
                    between[k1 * columns + c0 + b] = times(bins[b * rows + k1], halfRoots((c0 + b) * k1));
        });

        const std::size_t rowBlocks = (rows + Block - 1) / Block;
        parallelFor(rowBlocks, used, [&](std::size_t block) {
            thread_local std::vector<Complex> bins;
            bins.resize(Block * columns);
            const std::size_t k0 = block * Block, height = std::min(Block, rows - k0);
            for (std::size_t b = 0; b < height; ++b)
                columnPlan.transform(&between[(k0 + b) * columns], &bins[b * columns]);
            for (std::size_t k2 = 0; k2 < columns; ++k2)
                for (std::size_t b = 0; b < height; ++b)
                    out[k0 + b + rows * k2] = bins[b * columns + k2];
        });

        // From the transform Z of z to the real series' bins, pair (k, M - k) at a time:
        // X_k = E_k + exp(-2 pi i k / n) O_k, E and O the transforms of the even and odd values.
        const Complex z0 = out[0];
        constexpr std::size_t PairsPerPiece = 1 << 14;
        const std::size_t pairs = (half + 1) / 2; // k = 1 .. ceil(M / 2) - 1
        parallelFor((pairs + PairsPerPiece - 1) / PairsPerPiece, used, [&](std::size_t piece) {
            const std::size_t first = std::max<std::size_t>(1, piece * PairsPerPiece);
            const std::size_t last = std::min(pairs, (piece + 1) * PairsPerPiece);
            for (std::size_t k = first; k < last; ++k) {
                const Complex a = out[k], b = out[half - k];
                const Complex even = 0.5 * Complex(a.real() + b.real(), a.imag() - b.imag());
                const Complex odd = 0.5 * Complex(a.imag() + b.imag(), b.real() - a.real());
                const Complex turnedOdd = times(fullRoots(k), odd);
                out[k] = even + turnedOdd;
                out[half - k] = std::conj(even - turnedOdd);
            }
        });
        if (half % 2 == 0)
            out[half / 2] = std::conj(out[half / 2]);
        out[0] = Complex(z0.real() + z0.imag(), 0.0);
        out[half] = Complex(z0.real() - z0.imag(), 0.0);
    }

    const std::size_t half, rows, columns;
    const int threads;
    const kissfft<double> rowPlan, columnPlan;
    const UnitRoots halfRoots; // exp(-2 pi i a / M)
    const UnitRoots fullRoots; // exp(-2 pi i a / n)
};

RealFft::RealFft(std::size_t n, int threads, Layout layout) : n_(n)
{
    const std::size_t rows = layout == Layout::OnePlan ? 0 : Split::rowsFor(n);
    if (rows > 0 && (layout == Layout::RowsAndColumns || n / 2 >= SplitFrom))
        split_ = std::make_unique<Split>(n, rows, threads);
    plans_ = std::make_unique<Plans>(n);
}

RealFft::~RealFft() = default;

bool RealFft::split() const { return split_ != nullptr; }

void RealFft::forward(const double *in, std::complex<double> *out) const
{
    if (n_ == 1) {
        out[0] = Complex(in[0], 0.0);
        return;
    }
    if (split_) {
        split_->forward(in, out);
        return;
    }
    if (n_ % 2 == 0) {
        const std::size_t m = n_ / 2;
        // transform_real writes m bins with bin m packed into bin 0's imaginary part.
        {
            const auto turn = plans_->turn();
            plans_->half().transform_real(in, out);
        }
        const double dc = out[0].real();
        const double nyquist = out[0].imag();
        out[0] = Complex(dc, 0.0);
        out[m] = Complex(nyquist, 0.0);
        return;
    }
    std::vector<Complex> values(n_), spectrum(n_);
    for (std::size_t t = 0; t < n_; ++t)
        values[t] = Complex(in[t], 0.0);
    {
        const auto turn = plans_->turn();
        plans_->full().transform(values.data(), spectrum.data());
    }
    for (std::size_t k = 0; k < binCount(); ++k)
        out[k] = spectrum[k];
}

void RealFft::inverse(const std::complex<double> *in, double *out) const
{
    if (n_ == 1) {
        out[0] = in[0].real();
        return;
    }
    if (n_ % 2 == 0) {
        // x(2t) = sum_k E_k w^(kt), x(2t+1) = sum_k O_k w^(kt) over k < m, w = exp(2 pi i / m), with
        // E_k = X_k + conj X_(m-k) and O_k = (X_k - conj X_(m-k)) exp(2 pi i k / n): one transform
        // of E + i O gives both.
        const std::size_t m = n_ / 2;
        const kissfft<double> &plan = plans_->halfBackward();
        thread_local std::vector<Complex> packed, values;
        packed.resize(m);
        values.resize(m);
        for (std::size_t k = 0; k < m; ++k) {
            const Complex a = k == 0 ? Complex(in[0].real(), 0.0) : in[k];
            const Complex b = k == 0 ? Complex(in[m].real(), 0.0) : std::conj(in[m - k]);
            packed[k] = (a + b) + Complex(0.0, 1.0) * ((a - b) * plans_->twiddles[k]);
        }
        {
            const auto turn = plans_->turn();
            plan.transform(packed.data(), values.data());
        }
        for (std::size_t t = 0; t < m; ++t) {
            out[2 * t] = values[t].real();
            out[2 * t + 1] = values[t].imag();
        }
        return;
    }
    std::vector<Complex> spectrum(n_), values(n_);
    spectrum[0] = Complex(in[0].real(), 0.0);
    for (std::size_t k = 1; k < binCount(); ++k) {
        spectrum[k] = in[k];
        spectrum[n_ - k] = std::conj(in[k]);
    }
    if (n_ % 2 == 0)
        spectrum[n_ / 2] = Complex(in[n_ / 2].real(), 0.0);
    {
        const kissfft<double> &plan = plans_->backward();
        const auto turn = plans_->turn();
        plan.transform(spectrum.data(), values.data());
    }
    for (std::size_t t = 0; t < n_; ++t)
        out[t] = values[t].real();
}
