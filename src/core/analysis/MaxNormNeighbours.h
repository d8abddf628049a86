#pragma once
// Exact nearest neighbours of delay vectors in the maximum norm, by a k-d tree.
//
// The neighbour of vector i is the nearest other vector at a distance above 0, and among
// equally near ones the one of smallest index. Besides the usual pruning by distance, a
// subtree is passed over when it lies wholly at distance 0 from the query, or when it can
// only tie with the best found and holds no smaller index: so repeated and quantised values,
// where ties are everywhere, stay as quick as distinct ones.

#include <cstddef>
#include <limits>
#include <vector>

namespace delay {

class MaxNormNeighbours
{
public:
    static constexpr std::size_t None = std::numeric_limits<std::size_t>::max();

    // The vectors y_i = (x_i, x_(i+tau), ..., x_(i+(d-1)tau)), i = 0 .. count-1; x must hold
    // count + (d-1) tau values and outlive the search.
    MaxNormNeighbours(const double *x, std::size_t count, std::size_t tau, std::size_t d);

    // The neighbour of vector i and its distance; None when all others coincide with it.
    // Safe to call from several threads at once.
    std::size_t nearest(std::size_t i, double &distance) const;

private:
    struct Node
    {
        std::size_t first, last;  // positions of its points in order_
        std::size_t smallest;     // smallest index among them
        std::size_t low, high;    // children, or 0 for a leaf
        std::size_t box;          // offset of its bounds: d lows, then d highs, in bounds_
        bool same = false;        // a leaf of equal points: one stands for all, the smallest index
    };
    struct Best
    {
        double distance = std::numeric_limits<double>::infinity();
        std::size_t index = None;
    };

    std::size_t build(std::size_t first, std::size_t last);
    double lowerBound(const Node &node, const double *query) const;
    bool whollyAt(const Node &node, const double *query) const;
    void search(std::size_t node, const double *query, Best &best) const;

    std::size_t d_;
    std::vector<std::size_t> order_; // point indices, grouped by node
    std::vector<double> points_;     // coordinates of order_[p] at p * d
    std::vector<Node> nodes_;
    std::vector<double> bounds_;
    std::vector<double> coordinates_; // of point i at i * d, for queries
};

} // namespace delay
