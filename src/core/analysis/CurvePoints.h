#pragma once
// The points of one Graph curve: the first count values of an array (or of a spline's
// resampling), normalised by its maximum. Spline points are spaced by the resampling, the
// others by the samples. Plain values, no chart:
// the window, a picture export and a curve export draw the same points.

#include "core/analysis/CubicSpline.h"
#include "core/numlib/LargeArray.h"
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

// The points of an array, or of a spline straight from its pieces. Reads them in place: the
// array or the coefficient arrays must outlive the source.
struct CurveSource
{
    const TArray *mass = nullptr;
    double obmax = 0.0;
    std::int64_t count = 0;
    bool spline = false;
    // Without mass: the spline's resampled values, or with slopes set its derivative, computed
    // run by run as the points are taken, so that no array of its millions of points is made.
    SplinePieces pieces;
    bool slopes = false;

    static CurveSource ofArray(const TArray &mass, double obmax, std::int64_t count, bool spline = false)
    {
        CurveSource source;
        source.mass = &mass;
        source.obmax = obmax;
        source.count = count;
        source.spline = spline;
        return source;
    }
    static CurveSource ofSpline(const SplinePieces &pieces, bool slopes, double obmax, std::int64_t count)
    {
        CurveSource source;
        source.obmax = obmax;
        source.count = count;
        source.spline = true;
        source.pieces = pieces;
        source.slopes = slopes;
        return source;
    }

    // A count beyond the array (or the pieces' points) draws only what they hold.
    std::int64_t pointCount() const
    {
        const std::size_t available = mass ? mass->size() : pieces.count();
        return std::max<std::int64_t>(0, std::min<std::int64_t>(count, std::int64_t(available)));
    }

    double key(std::int64_t i, std::int64_t n) const { return spline ? splineKey(i, n) : curveKey(i, n); }

    // Calls take(key, value) for every point, in order; spent as for eachRawPoint.
    template <class Take, class Spent = void (*)(std::size_t)>
    void eachPoint(Take take, Spent spent = [](std::size_t) {}) const
    {
        eachRawPoint([&](double k, double raw) { take(k, normalised(raw, obmax)); }, spent);
    }

    // Calls take(key, value before normalisation) for every point, in order, and now and then
    // spent(entry): the arrays are not read again before that entry.
    template <class Take, class Spent = void (*)(std::size_t)>
    void eachRawPoint(Take take, Spent spent = [](std::size_t) {}) const
    {
        const std::int64_t n = pointCount();
        if (mass) {
            constexpr std::int64_t Run = 8192;
            for (std::int64_t first = 0; first < n; first += Run) {
                const std::int64_t end = std::min(n, first + Run);
                for (std::int64_t i = first; i < end; ++i)
                    take(key(i, n), (*mass)[static_cast<std::size_t>(i)]);
                spent(static_cast<std::size_t>(end));
            }
            return;
        }
        RawRuns<Take, Spent> runs(take, spent, n);
        resampleSpline(pieces, slopes ? SplineSeries::Slopes : SplineSeries::Values, runs);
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

private:
    // Resampled runs as points: the first n at their spline keys. A run ending at point k has
    // read the pieces up to k / 50, and coefficient entry i is piece i's.
    template <class Take, class Spent>
    class RawRuns final : public ResampledRuns
    {
    public:
        RawRuns(Take &take, Spent &spent, std::int64_t n) : take_(take), spent_(spent), n_(n) {}
        void take(std::size_t first, const double *values, const double *slopes, std::size_t count) override
        {
            const double *run = values ? values : slopes;
            const std::int64_t start = static_cast<std::int64_t>(first);
            const std::int64_t end = std::min<std::int64_t>(n_, start + static_cast<std::int64_t>(count));
            for (std::int64_t k = start; k < end; ++k)
                take_(splineKey(k, n_), run[k - start]);
            spent_((first + count) / SplineSubSteps + 1);
        }

    private:
        Take &take_;
        Spent &spent_;
        std::int64_t n_;
    };
};

// The arrays a curve's points are read from, owned by whoever draws it.
struct CurveArrays
{
    TArray values;             // an array curve's
    SplineCoefficients pieces; // a spline curve's
};

// Calls take(key, value) for every point of source, which reads arrays, in order. The pages of
// the arrays behind the points taken go back to the system on the way, so that a long curve is
// never held whole beside its arrays; they read as zeros afterwards, to be dropped.
template <class Take>
void drainPoints(const CurveSource &source, CurveArrays &arrays, Take take)
{
    SpentPages pages[] = {SpentPages(arrays.values), SpentPages(arrays.pieces.C0), SpentPages(arrays.pieces.C1),
                          SpentPages(arrays.pieces.C2), SpentPages(arrays.pieces.C3)};
    source.eachPoint(take, [&pages](std::size_t entry) {
        for (SpentPages &array : pages)
            array.spentBefore(entry);
    });
}
