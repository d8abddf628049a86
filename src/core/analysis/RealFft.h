#pragma once
// Discrete Fourier transforms of real series in double precision, on kissfft.

#include <complex>
#include <cstddef>
#include <memory>

class RealFft
{
public:
    // A transform of n values, n >= 1. Any n works; lengths whose prime factors are small are fast.
    explicit RealFft(std::size_t n);
    ~RealFft();
    RealFft(const RealFft &) = delete;
    RealFft &operator=(const RealFft &) = delete;

    std::size_t size() const { return n_; }
    // Bins the forward transform gives: 0 .. n/2.
    std::size_t binCount() const { return n_ / 2 + 1; }

    // out[k] = sum_t in[t] exp(-2 pi i k t / n) for k = 0 .. n/2, unnormalised.
    // Safe to call from several threads at once on one object.
    void forward(const double *in, std::complex<double> *out) const;

    // out[t] = sum_k X[k] exp(2 pi i k t / n) over the Hermitian spectrum whose bins 0 .. n/2 are given
    // (the imaginary parts of bin 0 and, for even n, of bin n/2 are ignored): n times the inverse.
    void inverse(const std::complex<double> *in, double *out) const;

private:
    struct Plans;
    std::size_t n_;
    std::unique_ptr<Plans> plans_;
};
