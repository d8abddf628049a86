#pragma once
// Series of two chaotic systems whose embedding dimension is known, for the suites and the
// benchmarks of the delay embedding.

#include "core/numlib/Numlib.h"

#include <cstddef>

// The x of the Henon map (1.4, 0.3) after 1,000 steps of warming up.
inline TArray henon(std::size_t n)
{
    TArray x(n);
    double a = 0.1, b = 0.1;
    for (int warmUp = 0; warmUp < 1000; ++warmUp) {
        const double next = 1 - 1.4 * a * a + b;
        b = 0.3 * a;
        a = next;
    }
    for (std::size_t t = 0; t < n; ++t) {
        x[t] = a;
        const double next = 1 - 1.4 * a * a + b;
        b = 0.3 * a;
        a = next;
    }
    return x;
}

// The Lorenz system (10, 28, 8/3) by fourth-order Runge-Kutta, x sampled every `step`.
inline TArray lorenz(std::size_t n, double step)
{
    auto f = [](const double *s, double *ds) {
        ds[0] = 10 * (s[1] - s[0]);
        ds[1] = s[0] * (28 - s[2]) - s[1];
        ds[2] = s[0] * s[1] - 8.0 / 3 * s[2];
    };
    double s[3] = {1, 1, 20};
    auto advance = [&] {
        double k1[3], k2[3], k3[3], k4[3], t[3];
        f(s, k1);
        for (int i = 0; i < 3; ++i)
            t[i] = s[i] + step / 2 * k1[i];
        f(t, k2);
        for (int i = 0; i < 3; ++i)
            t[i] = s[i] + step / 2 * k2[i];
        f(t, k3);
        for (int i = 0; i < 3; ++i)
            t[i] = s[i] + step * k3[i];
        f(t, k4);
        for (int i = 0; i < 3; ++i)
            s[i] += step / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    };
    for (int warmUp = 0; warmUp < 2000; ++warmUp)
        advance();
    TArray x(n);
    for (std::size_t t = 0; t < n; ++t) {
        x[t] = s[0];
        advance();
    }
    return x;
}
