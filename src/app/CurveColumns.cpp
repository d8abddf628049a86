/*
 * Turns a compact curve into the points needed to draw its visible stretch. lineData() looks up
 * the visible indices by key, returns every point when there are few, and otherwise jumps from
 * pixel column to pixel column, asking the curve for the extremes of each. The keys must be in
 * ascending order, since both the visible range and the column ends are found by bounds on the
 * key.
 */
#include "app/CurveColumns.h"

#include "core/analysis/DrawnCurve.h"

#include <cmath>
#include <limits>

namespace CurveColumns {

template <class Curve>
QVector<QCPGraphData> lineData(const Curve &curve, const QCPAxis *keyAxis, bool adaptiveSampling)
{
    QVector<QCPGraphData> out;
    const std::int64_t n = curve.size();
    if (!keyAxis || n == 0)
        return out;
    // The visible points and one beyond each edge.
    std::int64_t begin = curve.lowerBound(keyAxis->range().lower, 0, n);
    if (begin > 0)
        --begin;
    std::int64_t end = curve.upperBound(keyAxis->range().upper, 0, n);
    if (end < n)
        ++end;
    if (begin >= end)
        return out;

    const std::int64_t count = end - begin;
    std::int64_t maxCount = std::numeric_limits<int>::max();
    if (adaptiveSampling) {
        // The limit is two points per pixel plus two: a stretch 600 pixels wide gives 1202, so
        // 1000 points are returned as they are. The comparison in double comes before the cast,
        // which would overflow int for a huge span.
        const double span = std::abs(keyAxis->coordToPixel(curve.key(begin)) - keyAxis->coordToPixel(curve.key(end - 1)));
        if (2 * span + 2 < static_cast<double>(std::numeric_limits<int>::max()))
            maxCount = static_cast<std::int64_t>(int(2 * span + 2));
    }
    if (!adaptiveSampling || count < maxCount) {
        out.reserve(static_cast<int>(count));
        for (std::int64_t i = begin; i < end; ++i)
            out.append(QCPGraphData(curve.key(i), curve.value(i)));
        return out;
    }

    const int reversedFactor = keyAxis->pixelOrientation();
    // Where pixels run against the keys, one is added before the cut to int, so that the start is
    // still the column's lower key: pixel 100.6 becomes 101, not 100.
    const int reversedRound = reversedFactor == -1 ? 1 : 0;
    const auto columnStart = [&](double key) {
        return keyAxis->pixelToCoord(int(keyAxis->coordToPixel(key) + reversedRound));
    };
    const auto columnWidth = [&](double start) {
        return std::abs(start - keyAxis->pixelToCoord(keyAxis->coordToPixel(start) + 1.0 * reversedFactor));
    };
    // On a logarithmic axis a pixel covers a different key width at each place, so the width is
    // measured again for each column.
    const bool widthVaries = keyAxis->scaleType() == QCPAxis::stLogarithmic;

    std::int64_t first = begin;
    double start = columnStart(curve.key(first));
    double lastColumnEnd = start;
    double epsilon = columnWidth(start);
    for (;;) {
        // The column holds the points from first up to the first key at or past its end.
        const std::int64_t next = curve.lowerBound(start + epsilon, first + 1, end);
        const std::int64_t points = next - first;
        if (points >= 2) {
            const DrawnCurve::Extremes e = curve.extremes(first, next);
            if (lastColumnEnd < start - epsilon)
                out.append(QCPGraphData(start + epsilon * 0.2, curve.value(first)));
            // The offsets 0.2, 0.25, 0.75 and 0.8 keep the points of one column in ascending key
            // order.
            out.append(QCPGraphData(start + epsilon * 0.25, e.min));
            out.append(QCPGraphData(start + epsilon * 0.75, e.max));
            if (next < end && curve.key(next) > start + epsilon * 2)
                out.append(QCPGraphData(start + epsilon * 0.8, curve.value(next - 1)));
        } else {
            out.append(QCPGraphData(curve.key(first), curve.value(first)));
        }
        if (next >= end)
            break;
        lastColumnEnd = curve.key(next - 1);
        first = next;
        start = columnStart(curve.key(first));
        if (widthVaries)
            epsilon = columnWidth(start);
    }
    return out;
}

// The template's body is in this source file, so each curve type needs its instantiation here and
// its extern line in the header.
template QVector<QCPGraphData> lineData(const DrawnCurve &, const QCPAxis *, bool);
template QVector<QCPGraphData> lineData(const CurvePrefix &, const QCPAxis *, bool);

} // namespace CurveColumns
