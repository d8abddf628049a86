/*
 * Finds the nearest neighbour of a delay vector, or all those within a radius, with a k-d tree
 * whose nodes carry tight bounding boxes. The constructor copies the vectors out of the series,
 * splits them recursively and then lays the points out in tree order; after that the queries only
 * read the tree and write to their own results. Inside, distances are compared as measures,
 * squared for the Euclidean norm, and the root is taken only where a real distance is needed.
 * Vectors at distance 0 or inside the time window never count as neighbours, and ties for the
 * nearest go to the smallest index.
 */
#include "core/analysis/NeighbourTree.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace delay {

namespace {
// Larger nodes are halved unless their points are all equal, so a leaf made by a split of 13
// points holds 6 or 7.
constexpr std::size_t LeafSize = 12;
}

// Keeps two copies of the coordinates: coordinates_ by vector index, for queries and building, and
// points_ in the final order_, so that a leaf scan reads consecutive memory. points_ can therefore
// be filled only after build has finished permuting order_.
NeighbourTree::NeighbourTree(const double *x, std::size_t count, std::size_t tau, std::size_t d, Norm norm)
    : count_(count), d_(d), norm_(norm), order_(count), coordinates_(count * d)
{
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 0; k < d; ++k)
            coordinates_[i * d + k] = x[i + k * tau];
    std::iota(order_.begin(), order_.end(), std::size_t(0));
    // A starting estimate, not a limit: 1200 distinct points reserve 202 nodes but make 128 leaves
    // and 255 nodes in all.
    nodes_.reserve(2 * count / LeafSize + 2);
    splitKeys_.resize(count);
    if (count > 0)
        build(0, count);
    splitKeys_ = {};
    points_.resize(count * d);
    for (std::size_t p = 0; p < count; ++p)
        std::copy_n(&coordinates_[order_[p] * d], d, &points_[p * d]);
}

// Splits at the median of the widest coordinate; bounds are those of the node's own points.
std::size_t NeighbourTree::build(std::size_t first, std::size_t last)
{
    const std::size_t index = nodes_.size();
    // Children of 0 mark a leaf. This is unambiguous because node 0 is the root and so nobody's
    // child.
    nodes_.push_back({first, last, None, 0, 0, bounds_.size()});
    bounds_.resize(bounds_.size() + 2 * d_);
    // These pointers are valid only until the recursion below enlarges bounds_, so all use of them
    // must come before it.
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
    const auto begin = order_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = order_.begin() + static_cast<std::ptrdiff_t>(last);
    if (!(high[widest] > low[widest])) {
        // Equal points in index order: the first outside a Theiler window stands for them all.
        nodes_[index].same = true;
        std::sort(begin, end);
        return index;
    }
    if (last - first <= LeafSize)
        return index;
    // Halving by position, not by value, leaves both sides non-empty even when many points share
    // the median value; such points may then lie in both children.
    const std::size_t middle = first + (last - first) / 2;
    // The split coordinate beside each index, so that the selection reads them in a row; ties
    // go by index.
    std::vector<std::pair<double, std::size_t>> &keys = splitKeys_;
    for (std::size_t p = first; p < last; ++p)
        keys[p] = {coordinates_[order_[p] * d_ + widest], order_[p]};
    std::nth_element(keys.begin() + static_cast<std::ptrdiff_t>(first), keys.begin() + static_cast<std::ptrdiff_t>(middle),
                     keys.begin() + static_cast<std::ptrdiff_t>(last));
    for (std::size_t p = first; p < last; ++p)
        order_[p] = keys[p].second;
    // The children's numbers go through locals and nodes_ is indexed afresh afterwards, since
    // building them can move its storage.
    const std::size_t lowChild = build(first, middle);
    const std::size_t highChild = build(middle, last);
    nodes_[index].low = lowChild;
    nodes_[index].high = highChild;
    return index;
}

// No point of the node is nearer than this.
template <bool Euclidean>
double NeighbourTree::lowerBound(const Node &node, const double *query) const
{
    // The result is in the units of measure: a query at 7 against a side 2 .. 5 has a gap of 2 and
    // adds 4 in the Euclidean case. For a node of equal points the box is a single point, so the
    // bound is their exact measure.
    const double *low = &bounds_[node.box];
    const double *high = low + d_;
    double bound = 0.0;
    if constexpr (Euclidean) {
        for (std::size_t k = 0; k < d_; ++k) {
            const double gap = std::max(0.0, std::max(low[k] - query[k], query[k] - high[k]));
            bound += gap * gap;
        }
    } else {
        // Negative gaps (inside the box) never win over 0: one maximum over both sides.
        for (std::size_t k = 0; k < d_; ++k)
            bound = std::max(bound, std::max(low[k] - query[k], query[k] - high[k]));
    }
    return bound;
}

// Leaves out the Euclidean root, which would not change which of two vectors is nearer; toDistance
// applies it at the end.
template <bool Euclidean>
double NeighbourTree::measure(const double *a, const double *b) const
{
    double sum = 0.0;
    for (std::size_t k = 0; k < d_; ++k) {
        const double gap = a[k] - b[k];
        if constexpr (Euclidean)
            sum += gap * gap;
        else
            sum = std::max(sum, std::fabs(gap));
    }
    return sum;
}

double NeighbourTree::toDistance(double measure) const
{
    return norm_ == Norm::Euclidean ? std::sqrt(measure) : measure;
}

// Whether every point of the node coincides with the query.
bool NeighbourTree::whollyAt(const Node &node, const double *query) const
{
    // A lower bound of 0 says only that the query lies within the box; here the box must also have
    // no extent.
    const double *low = &bounds_[node.box];
    const double *high = low + d_;
    for (std::size_t k = 0; k < d_; ++k)
        if (low[k] != query[k] || high[k] != query[k])
            return false;
    return true;
}

// Vector j as a candidate found outside the tree (a hint).
void NeighbourTree::offer(const Query &query, std::size_t j, Best &best) const
{
    // Candidates computed by adding to an index can run past the last vector, so the range is
    // checked before any coordinates are read.
    if (j >= count_ || !outside(query, j))
        return;
    const double m = norm_ == Norm::Euclidean ? measure<true>(&coordinates_[j * d_], query.point)
                                              : measure<false>(&coordinates_[j * d_], query.point);
    // The same rule as in the leaf scan of search, so a candidate offered early speeds the search
    // up without changing its answer.
    if (m > 0 && (m < best.measure || (m == best.measure && j < best.index))) {
        best.measure = m;
        best.index = j;
    }
}

template <bool Euclidean>
void NeighbourTree::search(std::size_t index, const Query &query, Best &best) const
{
    const Node &node = nodes_[index];
    if (node.same) {
        // Every point at the same distance: only the smallest index outside the window can win.
        const double m = lowerBound<Euclidean>(node, query.point);
        if (!(m > 0) || m > best.measure)
            return;
        for (std::size_t p = node.first; p < node.last; ++p) {
            const std::size_t j = order_[p];
            // Indices ascend here, so once a tie fails on its index all later ones fail too.
            if (m == best.measure && j >= best.index)
                return;
            if (outside(query, j)) {
                best.measure = m;
                best.index = j;
                return;
            }
        }
        return;
    }
    if (node.low == 0) {
        for (std::size_t p = node.first; p < node.last; ++p) {
            const std::size_t j = order_[p];
            const double *y = &points_[p * d_];
            const double m = measure<Euclidean>(y, query.point);
            if (m > 0 && (m < best.measure || (m == best.measure && j < best.index)) && outside(query, j)) {
                best.measure = m;
                best.index = j;
            }
        }
        return;
    }
    // The nearer child first; between equally near ones, the one with the smaller index.
    std::size_t children[2] = {node.low, node.high};
    double bounds[2] = {lowerBound<Euclidean>(nodes_[node.low], query.point),
                        lowerBound<Euclidean>(nodes_[node.high], query.point)};
    if (bounds[1] < bounds[0] || (bounds[1] == bounds[0] && nodes_[node.high].smallest < nodes_[node.low].smallest)) {
        std::swap(children[0], children[1]);
        std::swap(bounds[0], bounds[1]);
    }
    for (int c = 0; c < 2; ++c) {
        const Node &child = nodes_[children[c]];
        // Tested again for the second child, as the first may have improved best. With best at 0.5
        // and index 17, a child bounded by 0.5 is skipped if its smallest index is 30 but searched
        // if it is 4. That smallest index ignores the window, so a visit may be in vain but no
        // winner is missed.
        if (bounds[c] > best.measure || (bounds[c] == best.measure && child.smallest >= best.index))
            continue;
        if (bounds[c] == 0 && whollyAt(child, query.point))
            continue;
        search<Euclidean>(children[c], query, best);
    }
}

// The index i must be below count. The caller has to test the result for None before using the
// distance.
std::size_t NeighbourTree::nearest(std::size_t i, double &distance, std::size_t window, std::size_t hint) const
{
    Best best;
    const Query query{&coordinates_[i * d_], i, window};
    if (!nodes_.empty()) {
        // The nearest in time outside the window often lies near in space as well: a tight
        // bound from the start.
        offer(query, hint, best);
        // Keeps the unsigned subtraction from wrapping: i = 10 with window 3 offers 6 and 14,
        // while i = 3 has nothing earlier to offer.
        if (i > window)
            offer(query, i - window - 1, best);
        offer(query, i + window + 1, best);
        if (norm_ == Norm::Euclidean)
            search<true>(0, query, best);
        else
            search<false>(0, query, best);
    }
    distance = toDistance(best.measure);
    return best.index;
}

template <bool Euclidean>
void NeighbourTree::collect(std::size_t index, const Query &query, double radius, std::vector<std::size_t> &found) const
{
    const Node &node = nodes_[index];
    // The root is taken here rather than the radius squared, so that membership agrees exactly
    // with the distance the caller would compute. The test is strict: gaps of 3 and 4 give 5,
    // which a radius of 5 excludes.
    const auto below = [radius](double m) {
        if constexpr (Euclidean)
            return std::sqrt(m) < radius;
        else
            return m < radius;
    };
    const double bound = lowerBound<Euclidean>(node, query.point);
    if (!below(bound))
        return;
    if (node.same) {
        // The bound is the exact measure of these points, so one test settles them all except for
        // the window.
        if (bound > 0)
            for (std::size_t p = node.first; p < node.last; ++p)
                if (outside(query, order_[p]))
                    found.push_back(order_[p]);
        return;
    }
    if (node.low == 0) {
        for (std::size_t p = node.first; p < node.last; ++p) {
            const double m = measure<Euclidean>(&points_[p * d_], query.point);
            if (m > 0 && below(m) && outside(query, order_[p]))
                found.push_back(order_[p]);
        }
        return;
    }
    collect<Euclidean>(node.low, query, radius, found);
    collect<Euclidean>(node.high, query, radius, found);
}

// Appends to found without clearing it, in tree order rather than by index or distance. A radius
// of 0, below 0 or NaN finds nothing.
void NeighbourTree::within(std::size_t i, double radius, std::size_t window, std::vector<std::size_t> &found) const
{
    if (nodes_.empty() || !(radius > 0))
        return;
    const Query query{&coordinates_[i * d_], i, window};
    if (norm_ == Norm::Euclidean)
        collect<true>(0, query, radius, found);
    else
        collect<false>(0, query, radius, found);
}

// Applies neither the window nor the rule against distance 0; both indices must be below count.
double NeighbourTree::distance(std::size_t i, std::size_t j) const
{
    const double m = norm_ == Norm::Euclidean ? measure<true>(&coordinates_[i * d_], &coordinates_[j * d_])
                                              : measure<false>(&coordinates_[i * d_], &coordinates_[j * d_]);
    return toDistance(m);
}

} // namespace delay
