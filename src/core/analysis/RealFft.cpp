#include "RealFft.h"

#include <kissfft/kissfft.hh>

#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// kissfft transforms lengths with a prime factor above 5 through a scratch buffer of the plan
// itself, so such plans serve one transform at a time.
bool needsScratch(std::size_t n)
{
    for (std::size_t p : {2u, 3u, 5u})
        while (n > 1 && n % p == 0)
            n /= p;
    return n > 1;
}

} // namespace

// Even lengths go through complex transforms of half the length both ways (kissfft's real
// transform forward; backward, the even and odd samples packed as one complex series); odd
// lengths through full-length complex transforms.
struct RealFft::Plans
{
    explicit Plans(std::size_t n)
        : half(n % 2 == 0 ? n / 2 : 1, false)
        , full(n % 2 == 0 ? 1 : n, false)
        , backward(n % 2 == 0 ? 1 : n, true)
        , halfBackward(n % 2 == 0 ? n / 2 : 1, true)
        , shared(needsScratch(n % 2 == 0 ? n / 2 : n))
    {
        if (n % 2 == 0) {
            const double pi = std::acos(-1.0);
            twiddles.resize(n / 2);
            for (std::size_t k = 0; k < n / 2; ++k)
                twiddles[k] = std::polar(1.0, 2 * pi * static_cast<double>(k) / static_cast<double>(n));
        }
    }
    kissfft<double> half;
    kissfft<double> full;
    kissfft<double> backward;
    kissfft<double> halfBackward;
    std::vector<std::complex<double>> twiddles; // exp(2 pi i k / n), k < n/2
    const bool shared;
    std::mutex lock;

    // Held around a transform when the plans keep scratch space.
    std::optional<std::lock_guard<std::mutex>> turn()
    {
        if (!shared)
            return std::nullopt;
        return std::optional<std::lock_guard<std::mutex>>(std::in_place, lock);
    }
};

RealFft::RealFft(std::size_t n)
    : n_(n)
    , plans_(std::make_unique<Plans>(n))
{
}

RealFft::~RealFft() = default;

void RealFft::forward(const double *in, std::complex<double> *out) const
{
    using Complex = std::complex<double>;
    if (n_ == 1) {
        out[0] = Complex(in[0], 0.0);
        return;
    }
    if (n_ % 2 == 0) {
        const std::size_t m = n_ / 2;
        // transform_real writes m bins with bin m packed into bin 0's imaginary part.
        {
            const auto turn = plans_->turn();
            plans_->half.transform_real(in, out);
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
        plans_->full.transform(values.data(), spectrum.data());
    }
    for (std::size_t k = 0; k < binCount(); ++k)
        out[k] = spectrum[k];
}

void RealFft::inverse(const std::complex<double> *in, double *out) const
{
    using Complex = std::complex<double>;
    if (n_ == 1) {
        out[0] = in[0].real();
        return;
    }
    if (n_ % 2 == 0) {
        // x(2t) = sum_k E_k w^(kt), x(2t+1) = sum_k O_k w^(kt) over k < m, w = exp(2 pi i / m), with
        // E_k = X_k + conj X_(m-k) and O_k = (X_k - conj X_(m-k)) exp(2 pi i k / n): one transform
        // of E + i O gives both.
        const std::size_t m = n_ / 2;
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
            plans_->halfBackward.transform(packed.data(), values.data());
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
        const auto turn = plans_->turn();
        plans_->backward.transform(spectrum.data(), values.data());
    }
    for (std::size_t t = 0; t < n_; ++t)
        out[t] = values[t].real();
}
