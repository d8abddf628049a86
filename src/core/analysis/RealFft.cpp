#include "RealFft.h"

#include <kissfft/kissfft.hh>

#include <vector>

// Even lengths go through kissfft's real transform, a complex transform of half the length; odd
// lengths and the inverse through full-length complex transforms.
struct RealFft::Plans
{
    explicit Plans(std::size_t n)
        : half(n % 2 == 0 ? n / 2 : 1, false)
        , full(n, false)
        , backward(n, true)
    {
    }
    kissfft<double> half;
    kissfft<double> full;
    kissfft<double> backward;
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
        plans_->half.transform_real(in, out);
        const double dc = out[0].real();
        const double nyquist = out[0].imag();
        out[0] = Complex(dc, 0.0);
        out[m] = Complex(nyquist, 0.0);
        return;
    }
    std::vector<Complex> values(n_), spectrum(n_);
    for (std::size_t t = 0; t < n_; ++t)
        values[t] = Complex(in[t], 0.0);
    plans_->full.transform(values.data(), spectrum.data());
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
    std::vector<Complex> spectrum(n_), values(n_);
    spectrum[0] = Complex(in[0].real(), 0.0);
    for (std::size_t k = 1; k < binCount(); ++k) {
        spectrum[k] = in[k];
        spectrum[n_ - k] = std::conj(in[k]);
    }
    if (n_ % 2 == 0)
        spectrum[n_ / 2] = Complex(in[n_ / 2].real(), 0.0);
    plans_->backward.transform(spectrum.data(), values.data());
    for (std::size_t t = 0; t < n_; ++t)
        out[t] = values[t].real();
}
