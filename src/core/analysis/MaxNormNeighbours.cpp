/*
 * Builds a k-d tree over delay vectors and answers, for one of them, which other vector lies
 * nearest in the maximum norm without coinciding with it. The constructor copies the vectors out
 * of the series, lets build order their indices and record a bounding box per node, and then lays
 * the coordinates out again in tree order. A query descends from node 0 with an empty best that
 * tightens as leaves are scanned. Queries change nothing in the tree and keep their state in a
 * local Best.
 */
#include "core/analysis/MaxNormNeighbours.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace delay {

namespace {
constexpr std::size_t LeafSize = 12;
}

MaxNormNeighbours::MaxNormNeighbours(const double *x, std::size_t count, std::size_t tau, std::size_t d)
    : d_(d), order_(count), coordinates_(count * d)
{
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 0; k < d; ++k)
            coordinates_[i * d + k] = x[i + k * tau];
    std::iota(order_.begin(), order_.end(), std::size_t(0));
    nodes_.reserve(2 * count / LeafSize + 2);
    if (count > 0)
        build(0, count);
    // A second copy in tree order lets a leaf scan read consecutive memory; coordinates_ stays in
    // index order because queries look vectors up by i.
    points_.resize(count * d);
    for (std::size_t p = 0; p < count; ++p)
        std::copy_n(&coordinates_[order_[p] * d], d, &points_[p * d]);
}

// Splits at the median of the widest coordinate; bounds are those of the node's own points.
std::size_t MaxNormNeighbours::build(std::size_t first, std::size_t last)
{
    const std::size_t index = nodes_.size();
    // Children start at 0, which marks a leaf: node 0 is the root and so can never be a child.
    nodes_.push_back({first, last, None, 0, 0, bounds_.size()});
    bounds_.resize(bounds_.size() + 2 * d_);
    // These pointers hold only until the recursive calls below, which grow bounds_ and may move
    // it. Nodes are reached through index for the same reason.
    double *low = &bounds_[nodes_[index].box];
    double *high = low + d_;
    std::fill_n(low, d_, std::numeric_limits<double>::infinity());
    std::fill_n(high, d_, -std::numeric_limits<double>::infinity());
    std::size_t smallest = None;
    for (std::size_t p = first; p < last; ++p) {
        const double *y = &coordinates_[order_[p] * d_];
        for (std::size_t k = 0; k < d_; ++k) {
            low[k] = std::min(low[k], y[k]);
            high[k] = std::max(high[k], y[k]);
        }
        smallest = std::min(smallest, order_[p]);
    }
    nodes_[index].smallest = smallest;
    std::size_t widest = 0;
    for (std::size_t k = 1; k < d_; ++k)
        if (high[k] - low[k] > high[widest] - low[widest])
            widest = k;
    nodes_[index].same = !(high[widest] > low[widest]);
    if (last - first <= LeafSize || nodes_[index].same)
        return index;
    const std::size_t middle = first + (last - first) / 2;
    // Ties go by index, so the split is the same however many values repeat. With 13 points middle
    // is 6, giving leaves of 6 and 7.
    std::nth_element(order_.begin() + static_cast<std::ptrdiff_t>(first),
                     order_.begin() + static_cast<std::ptrdiff_t>(middle),
                     order_.begin() + static_cast<std::ptrdiff_t>(last), [&](std::size_t a, std::size_t b) {
                         const double ya = coordinates_[a * d_ + widest], yb = coordinates_[b * d_ + widest];
                         return ya < yb || (ya == yb && a < b);
                     });
    const std::size_t lowChild = build(first, middle);
    const std::size_t highChild = build(middle, last);
    nodes_[index].low = lowChild;
    nodes_[index].high = highChild;
    return index;
}

// No point of the node is nearer than this.
double MaxNormNeighbours::lowerBound(const Node &node, const double *query) const
{
    const double *low = &bounds_[node.box];
    const double *high = low + d_;
    double bound = 0.0;
    // For a side from 2 to 5, a query at 7 gives max(0, 2 - 7, 7 - 5) = 2, and one at 4 gives 0.
    for (std::size_t k = 0; k < d_; ++k)
        bound = std::max({bound, low[k] - query[k], query[k] - high[k]});
    return bound;
}

// Whether every point of the node coincides with the query.
bool MaxNormNeighbours::whollyAt(const Node &node, const double *query) const
{
    const double *low = &bounds_[node.box];
    const double *high = low + d_;
    for (std::size_t k = 0; k < d_; ++k)
        if (low[k] != query[k] || high[k] != query[k])
            return false;
    return true;
}

void MaxNormNeighbours::search(std::size_t index, const double *query, Best &best) const
{
    const Node &node = nodes_[index];
    if (node.same) {
        // Every point at the same distance: only the smallest index can win.
        const double distance = lowerBound(node, query);
        if (distance > 0 && (distance < best.distance || (distance == best.distance && node.smallest < best.index))) {
            best.distance = distance;
            best.index = node.smallest;
        }
        return;
    }
    if (node.low == 0) {
        for (std::size_t p = node.first; p < node.last; ++p) {
            const std::size_t j = order_[p];
            const double *y = &points_[p * d_];
            double distance = 0.0;
            // Stopping early is harmless: the partial maximum already exceeds the best and fails
            // the test below. Ties run to the end, since a smaller index may still win.
            for (std::size_t k = 0; k < d_ && distance <= best.distance; ++k)
                distance = std::max(distance, std::fabs(y[k] - query[k]));
            if (distance > 0 && (distance < best.distance || (distance == best.distance && j < best.index))) {
                best.distance = distance;
                best.index = j;
            }
        }
        return;
    }
    // The nearer child first; between equally near ones, the one with the smaller index.
    std::size_t children[2] = {node.low, node.high};
    double bounds[2] = {lowerBound(nodes_[node.low], query), lowerBound(nodes_[node.high], query)};
    if (bounds[1] < bounds[0] || (bounds[1] == bounds[0] && nodes_[node.high].smallest < nodes_[node.low].smallest)) {
        std::swap(children[0], children[1]);
        std::swap(bounds[0], bounds[1]);
    }
    for (int c = 0; c < 2; ++c) {
        const Node &child = nodes_[children[c]];
        // Tested inside the loop, so the second child is judged against what the first one found.
        if (bounds[c] > best.distance || (bounds[c] == best.distance && child.smallest >= best.index))
            continue;
        // A bound of 0 only says that the query lies within the box; points at a positive distance
        // may still be inside.
        if (bounds[c] == 0 && whollyAt(child, query))
            continue;
        search(children[c], query, best);
    }
}

std::size_t MaxNormNeighbours::nearest(std::size_t i, double &distance) const
{
    Best best;
    if (!nodes_.empty())
        search(0, &coordinates_[i * d_], best);
    distance = best.distance;
    return best.index;
}

} // namespace delay
