#pragma once
// The time window shared by every chart: a set of row ranges of the table (the same rows for
// the curves of every column). The Graph selects one range; a region of a portrait selects the
// rows whose points fall in it, which may be several ranges where the trajectory passes more
// than once. Any tab may set it and watch it.

#include "core/base/Parallel.h"

#include <QObject>
#include <QString>
#include <QRectF>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace timewindow {

// Rows [first, end) of the values (row 0 is the first value, under the column's name).
struct Band
{
    std::int64_t first = 0;
    std::int64_t end = 0;

    std::int64_t size() const { return end - first; }
    bool operator==(const Band &) const = default;
};

// Sorts the bands and merges those that overlap or touch; empty ones go.
std::vector<Band> normalised(std::vector<Band> bands);

// How the points of a curve stand for rows: point k is of row (k + offset) / pointsPerRow.
// A curve of the values has one point per row; a spline's has 50, its point k at sample (k + 1) / 50.
struct RowMapping
{
    std::int64_t pointsPerRow = 1;
    std::int64_t offset = 0;

    std::int64_t rowOf(std::int64_t point) const { return (point + offset) / pointsPerRow; }
    // The points [first, end) of the rows of a band, within a curve of count points.
    std::pair<std::int64_t, std::int64_t> pointsOf(const Band &band, std::int64_t count) const
    {
        const std::int64_t first = std::clamp<std::int64_t>(band.first * pointsPerRow - offset, 0, count);
        const std::int64_t end = std::clamp<std::int64_t>(band.end * pointsPerRow - offset, first, count);
        return {first, end};
    }
};

// The points of a curve of count points that stand for the rows of the bands, as ranges in order.
std::vector<std::pair<std::int64_t, std::int64_t>> pointRanges(const std::vector<Band> &bands, RowMapping mapping,
                                                                std::int64_t count);

// The rows that have a point within the rectangle (edges included), as bands in order. pointAt(k)
// gives point k as a QPointF; it is called from several threads at once.
template <class PointAt>
std::vector<Band> rowsWithPointsIn(std::int64_t count, PointAt pointAt, const QRectF &rectangle, RowMapping mapping)
{
    const QRectF r = rectangle.normalized();
    constexpr std::int64_t Grain = 1 << 16;
    const std::int64_t chunks = (count + Grain - 1) / Grain;
    std::vector<std::vector<Band>> found(static_cast<std::size_t>(std::max<std::int64_t>(chunks, 0)));
    parallelFor(static_cast<std::size_t>(found.size()), static_cast<int>(workerCount()), [&](std::size_t chunk) {
        std::vector<Band> &bands = found[chunk];
        const std::int64_t first = static_cast<std::int64_t>(chunk) * Grain;
        const std::int64_t end = std::min(count, first + Grain);
        for (std::int64_t k = first; k < end; ++k) {
            const QPointF p = pointAt(k);
            if (p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom()) {
                const std::int64_t row = mapping.rowOf(k);
                if (!bands.empty() && bands.back().end >= row)
                    bands.back().end = std::max(bands.back().end, row + 1);
                else
                    bands.push_back({row, row + 1});
            }
        }
    });
    std::vector<Band> all;
    for (const std::vector<Band> &bands : found)
        all.insert(all.end(), bands.begin(), bands.end());
    return normalised(std::move(all));
}

} // namespace timewindow

class TimeWindow : public QObject
{
    Q_OBJECT
public:
    using Band = timewindow::Band;

    explicit TimeWindow(QObject *parent = nullptr) : QObject(parent) {}

    const std::vector<Band> &bands() const { return bands_; }
    bool empty() const { return bands_.empty(); }
    bool contains(std::int64_t row) const;
    // The rows from the first band's first to the last band's end.
    Band span() const { return empty() ? Band{} : Band{bands_.front().first, bands_.back().end}; }
    std::int64_t rowCount() const;

    // Rows [first, end), in either order.
    void setRows(std::int64_t first, std::int64_t end);
    void setBands(std::vector<Band> bands);
    void clear();

    // "rows 12–340" or "rows 12–40, 77–90 (3 bands, 412 rows)", counted from 1 as in the grid.
    QString describe(bool russian) const;

Q_SIGNALS:
    void changed();

private:
    std::vector<Band> bands_;
};
