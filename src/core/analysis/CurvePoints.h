#pragma once
// The points of one Graph curve: the first count values of an array, normalised by its maximum.
// Spline points are spaced by the resampling, the others by the samples. Plain values, no chart:
// the window, a picture export and a curve export draw the same points.

#include "core/numlib/Numlib.h"

#include <QVector>
#include <algorithm>
#include <cstdint>

// Point i of a curve of n values lies at i / (n - 1); a single value stands at 0.
inline double curveKey(std::int64_t i, std::int64_t n)
{
    if (n <= 1)
        return 0.0;
    return static_cast<double>(static_cast<long double>(i) / static_cast<long double>(n - 1));
}

// Resampled spline point k of count lies at k / count.
inline double splineKey(std::int64_t k, std::int64_t count)
{
    return static_cast<double>(static_cast<long double>(k) / static_cast<long double>(count));
}

// Reads the array in place: it must outlive the source.
struct CurveSource
{
    const TArray *mass = nullptr;
    double obmax = 0.0;
    std::int64_t count = 0;
    bool spline = false;

    // A count beyond the array draws only what the array holds.
    std::int64_t pointCount() const
    {
        if (!mass)
            return 0;
        return std::max<std::int64_t>(0, std::min<std::int64_t>(count, std::int64_t(mass->size())));
    }

    double key(std::int64_t i, std::int64_t n) const { return spline ? splineKey(i, n) : curveKey(i, n); }
    // The value before normalisation and after it.
    double raw(std::int64_t i) const { return (*mass)[static_cast<std::size_t>(i)]; }
    double value(std::int64_t i) const { return Normir(*mass, static_cast<std::size_t>(i), obmax); }

    // Calls take(key, value) for every point, in order.
    template <class Take>
    void eachPoint(Take take) const
    {
        const std::int64_t n = pointCount();
        for (std::int64_t i = 0; i < n; ++i)
            take(key(i, n), value(i));
    }

    // The points as an animation takes them.
    void appendTo(QVector<double> &keys, QVector<double> &values) const
    {
        const std::int64_t n = pointCount();
        keys.reserve(keys.size() + n);
        values.reserve(values.size() + n);
        eachPoint([&](double k, double v) {
            keys.append(k);
            values.append(v);
        });
    }
};
