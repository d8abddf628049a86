#pragma once
// Discrete Fourier transforms of real series in double precision, on kissfft.

#include <complex>
#include <cstddef>
#include <memory>

class RealFft
{
public:
    // A transform of n values, n >= 1. Any n works; lengths whose prime factors are small are fast.
    // A long even transform whose half length has no prime factor above 5 is split into rows and
    // columns of short transforms (the four-step method), which `threads` threads share (0: the
    // worker count); the split depends on n alone, so the bins do not depend on the threads.
    enum class Layout {
        BySize,         // split when long: from 2^17 values on
        OnePlan,        // one transform of the whole length
        RowsAndColumns, // split wherever the length allows it
    };
    explicit RealFft(std::size_t n, int threads = 1, Layout layout = Layout::BySize);
    ~RealFft();
    RealFft(const RealFft &) = delete;
    RealFft &operator=(const RealFft &) = delete;

    std::size_t size() const { return n_; }
    // Bins the forward transform gives: 0 .. n/2.
    std::size_t binCount() const { return n_ / 2 + 1; }
    // Whether the forward transform is split into rows and columns.
    bool split() const;

    // out[k] = sum_t in[t] exp(-2 pi i k t / n) for k = 0 .. n/2, unnormalised.
    // Safe to call from several threads at once on one object.
    void forward(const double *in, std::complex<double> *out) const;

    // out[t] = sum_k X[k] exp(2 pi i k t / n) over the Hermitian spectrum whose bins 0 .. n/2 are given
    // (the imaginary parts of bin 0 and, for even n, of bin n/2 are ignored): n times the inverse.
    void inverse(const std::complex<double> *in, double *out) const;

private:
    struct Plans;
    struct Split;
    std::size_t n_;
    std::unique_ptr<Plans> plans_;
    std::unique_ptr<Split> split_;
};
