#pragma once
// Exact nearest neighbours of delay vectors, by a k-d tree, in the maximum norm (or the
// Euclidean one).
//
// The neighbour of vector i is the nearest other vector at a distance above 0 whose index lies
// more than `window` away from i (the Theiler window; 0 excludes only i itself), and among
// equally near ones the one of smallest index. Besides the usual pruning by distance, a subtree
// is passed over when it lies wholly at distance 0 from the query, or when it can only tie with
// the best found and holds no smaller index: so repeated and quantised values, where ties are
// everywhere, stay as quick as distinct ones.

#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace delay {

enum class Norm {
    Maximum,   // the largest coordinate difference
    Euclidean, // the square root of the sum of their squares
};

class NeighbourTree
{
public:
    static constexpr std::size_t None = std::numeric_limits<std::size_t>::max();

    // The vectors y_i = (x_i, x_(i+tau), ..., x_(i+(d-1)tau)), i = 0 .. count-1; x must hold
    // count + (d-1) tau values.
    NeighbourTree(const double *x, std::size_t count, std::size_t tau, std::size_t d, Norm norm = Norm::Maximum);

    std::size_t size() const { return count_; }
    std::size_t dimension() const { return d_; }

    // The neighbour of vector i and its distance; None when no vector qualifies. `hint` is any
    // vector likely to lie near (the neighbour of i - 1, plus one, say): it only makes the
    // search quicker. Safe to call from several threads at once.
    std::size_t nearest(std::size_t i, double &distance, std::size_t window = 0, std::size_t hint = None) const;

    // Every vector j at a distance above 0 and below radius from vector i, with |i - j| > window,
    // appended to found in no particular order.
    void within(std::size_t i, double radius, std::size_t window, std::vector<std::size_t> &found) const;

    // The distance between vectors i and j.
    double distance(std::size_t i, std::size_t j) const;

private:
    struct Node
    {
        std::size_t first, last;  // positions of its points in order_
        std::size_t smallest;     // smallest index among them
        std::size_t low, high;    // children, or 0 for a leaf
        std::size_t box;          // offset of its bounds: d lows, then d highs, in bounds_
        bool same = false;        // a leaf of equal points, kept in index order
    };
    // Distances are compared as measures: the distance itself in the maximum norm, its square
    // in the Euclidean one.
    struct Best
    {
        double measure = std::numeric_limits<double>::infinity();
        std::size_t index = None;
    };
    struct Query
    {
        const double *point;
        std::size_t i;
        std::size_t window;
    };

    std::size_t build(std::size_t first, std::size_t last);
    bool outside(const Query &query, std::size_t j) const
    {
        return j > query.i ? j - query.i > query.window : query.i - j > query.window;
    }
    template <bool Euclidean>
    double lowerBound(const Node &node, const double *query) const;
    template <bool Euclidean>
    double measure(const double *a, const double *b) const;
    bool whollyAt(const Node &node, const double *query) const;
    void offer(const Query &query, std::size_t j, Best &best) const;
    template <bool Euclidean>
    void search(std::size_t node, const Query &query, Best &best) const;
    template <bool Euclidean>
    void collect(std::size_t node, const Query &query, double radius, std::vector<std::size_t> &found) const;
    double toDistance(double measure) const;

    std::size_t count_;
    std::size_t d_;
    Norm norm_;
    std::vector<std::size_t> order_; // point indices, grouped by node
    std::vector<double> points_;     // coordinates of order_[p] at p * d
    std::vector<Node> nodes_;
    std::vector<double> bounds_;
    std::vector<double> coordinates_; // of point i at i * d, for queries
    std::vector<std::pair<double, std::size_t>> splitKeys_; // while building
};

} // namespace delay
