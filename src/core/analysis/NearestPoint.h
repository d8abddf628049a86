#pragma once
// The point of a curve nearest to the pointer, found without scanning millions of points on
// every mouse move: curves with sorted keys by binary search, curves in insertion order (the
// portraits) through the bounding boxes of runs of consecutive points.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <queue>
#include <vector>

namespace NearestPoint {

// Pixels per unit along x and y, so that distances are those on the screen.
struct Scale
{
    double x = 1.0;
    double y = 1.0;
};

struct Hit
{
    std::int64_t index = -1;
    double distance = std::numeric_limits<double>::infinity(); // in pixels
    bool found() const { return index >= 0; }
};

// Index of the element whose key is nearest to key in [begin, end), sorted by key; -1 when the
// range is empty. O(log n).
template <class It, class KeyOf>
std::int64_t nearestKey(It begin, It end, double key, KeyOf keyOf)
{
    if (begin == end)
        return -1;
    It at = std::lower_bound(begin, end, key, [&keyOf](const auto &element, double k) { return keyOf(element) < k; });
    if (at == end)
        return static_cast<std::int64_t>(end - begin) - 1;
    if (at != begin && key - keyOf(*(at - 1)) <= keyOf(*at) - key)
        --at;
    return static_cast<std::int64_t>(at - begin);
}

// An index over a curve's points in insertion order: the bounding box of every run of kBlock
// consecutive points, and of every kGroup runs. A curve drawn point by point is indexed as it
// grows. A search visits the boxes nearest first and stops when no box can hold a nearer point,
// or after kBudget points: then the answer is one of many points that lie about equally near.
class CurveIndex
{
public:
    static constexpr std::size_t kBlock = 256;
    static constexpr std::size_t kGroup = 256;
    static constexpr std::size_t kBudget = std::size_t(1) << 18;

    void clear()
    {
        blocks_.clear();
        groups_.clear();
        count_ = 0;
    }
    std::size_t size() const { return count_; }

    // Takes in the points size() .. count - 1; at(i) returns point i with members x and y
    // (or x() and y()).
    template <class At>
    void extend(std::size_t count, At at)
    {
        while (count_ < count) {
            const std::size_t block = count_ / kBlock;
            if (block == blocks_.size())
                blocks_.emplace_back();
            if (block / kGroup == groups_.size())
                groups_.emplace_back();
            const std::size_t end = std::min(count, (block + 1) * kBlock);
            Box &box = blocks_[block];
            for (; count_ < end; ++count_) {
                const auto p = at(count_);
                box.add(xOf(p), yOf(p));
            }
            groups_[block / kGroup].add(box);
        }
    }

    // The indexed point nearest to (x, y) on the screen.
    template <class At>
    Hit nearest(double x, double y, Scale scale, At at) const
    {
        struct Entry
        {
            double d2;
            std::size_t id;
            bool group;
            bool operator>(const Entry &other) const { return d2 > other.d2; }
        };
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        for (std::size_t g = 0; g < groups_.size(); ++g)
            queue.push({groups_[g].distance2(x, y, scale), g, true});

        double best = std::numeric_limits<double>::infinity();
        std::int64_t bestIndex = -1;
        std::size_t examined = 0;
        while (!queue.empty() && examined < kBudget) {
            const Entry entry = queue.top();
            queue.pop();
            if (!(entry.d2 < best))
                break;
            if (entry.group) {
                const std::size_t last = std::min(blocks_.size(), (entry.id + 1) * kGroup);
                for (std::size_t b = entry.id * kGroup; b < last; ++b) {
                    const double d2 = blocks_[b].distance2(x, y, scale);
                    if (d2 < best)
                        queue.push({d2, b, false});
                }
                continue;
            }
            const std::size_t end = std::min(count_, (entry.id + 1) * kBlock);
            for (std::size_t i = entry.id * kBlock; i < end; ++i) {
                const auto p = at(i);
                const double dx = (xOf(p) - x) * scale.x;
                const double dy = (yOf(p) - y) * scale.y;
                const double d2 = dx * dx + dy * dy;
                if (d2 < best) {
                    best = d2;
                    bestIndex = static_cast<std::int64_t>(i);
                }
            }
            examined += end - entry.id * kBlock;
        }
        if (bestIndex < 0)
            return {};
        return {bestIndex, std::sqrt(best)};
    }

private:
    struct Box
    {
        double x0 = std::numeric_limits<double>::infinity();
        double x1 = -std::numeric_limits<double>::infinity();
        double y0 = std::numeric_limits<double>::infinity();
        double y1 = -std::numeric_limits<double>::infinity();

        // A point with a NaN coordinate is drawn as a gap and cannot be the nearest.
        void add(double x, double y)
        {
            if (std::isnan(x) || std::isnan(y))
                return;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        void add(const Box &other)
        {
            x0 = std::min(x0, other.x0);
            x1 = std::max(x1, other.x1);
            y0 = std::min(y0, other.y0);
            y1 = std::max(y1, other.y1);
        }
        // Squared screen distance from the point to the box; infinite for an empty box.
        double distance2(double x, double y, Scale scale) const
        {
            if (x0 > x1)
                return std::numeric_limits<double>::infinity();
            const double dx = (x < x0 ? x0 - x : x > x1 ? x - x1 : 0.0) * scale.x;
            const double dy = (y < y0 ? y0 - y : y > y1 ? y - y1 : 0.0) * scale.y;
            return dx * dx + dy * dy;
        }
    };

    template <class P>
    static double xOf(const P &p)
    {
        if constexpr (requires { p.x(); })
            return p.x();
        else
            return p.x;
    }
    template <class P>
    static double yOf(const P &p)
    {
        if constexpr (requires { p.y(); })
            return p.y();
        else
            return p.y;
    }

    std::vector<Box> blocks_;
    std::vector<Box> groups_;
    std::size_t count_ = 0;
};

} // namespace NearestPoint
