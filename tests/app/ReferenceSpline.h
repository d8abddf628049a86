#pragma once
// The natural cubic spline through samples one step apart, in the textbook form by its second
// derivatives M (M_0 = M_(n-1) = 0, M_(i-1) + 4 M_i + M_(i+1) = 6 (y_(i-1) - 2 y_i + y_(i+1))),
// evaluated at the 50 points (k + 1) / 50 of each interval: a reference that shares nothing
// with the program's coefficient form.

#include <vector>

struct NaturalSpline
{
    std::vector<long double> samples;
    std::vector<long double> m;
    std::vector<long double> values, slopes;

    // With the second derivatives given (solved by hand), or solved here when left empty.
    explicit NaturalSpline(std::vector<long double> y, std::vector<long double> secondDerivatives = {})
        : samples(std::move(y)), m(std::move(secondDerivatives))
    {
        if (m.empty())
            m = solve(samples);
        for (std::size_t i = 1; i < samples.size(); ++i)
            for (int s = 1; s <= 50; ++s) {
                const long double t = s / 50.0L, u = 1 - t;
                const long double a = samples[i - 1] - m[i - 1] / 6, b = samples[i] - m[i] / 6;
                values.push_back(m[i - 1] * u * u * u / 6 + m[i] * t * t * t / 6 + a * u + b * t);
                slopes.push_back(-m[i - 1] * u * u / 2 + m[i] * t * t / 2 - a + b);
            }
    }

private:
    static std::vector<long double> solve(const std::vector<long double> &y)
    {
        const std::size_t n = y.size();
        std::vector<long double> m(n, 0);
        if (n < 3)
            return m;
        // Forward sweep over the rows 1 .. n-2 of the diagonally dominant system, then back.
        std::vector<long double> diagonal(n, 4), right(n, 0);
        for (std::size_t i = 1; i + 1 < n; ++i)
            right[i] = 6 * (y[i - 1] - 2 * y[i] + y[i + 1]);
        for (std::size_t i = 2; i + 1 < n; ++i) {
            const long double f = 1 / diagonal[i - 1];
            diagonal[i] -= f;
            right[i] -= f * right[i - 1];
        }
        for (std::size_t i = n - 2; i >= 1; --i)
            m[i] = (right[i] - (i + 2 < n ? m[i + 1] : 0)) / diagonal[i];
        return m;
    }
};
