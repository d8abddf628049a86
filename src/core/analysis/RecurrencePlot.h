#pragma once
// The recurrence plot of a delay embedding: R(i, j) = 1 where |y_i - y_j| < epsilon in the
// maximum norm, epsilon a percentage of the embedded attractor's diameter. Drawn straight into
// an image of the requested size, never held as a matrix of points.

#include "core/numlib/Numlib.h"

#include <QImage>
#include <QSize>
#include <cstddef>

namespace delay {

struct RecurrenceSettings
{
    std::size_t tau = 1;
    std::size_t dimension = 2;
    double percent = 10.0; // epsilon as a percentage of the diameter
    QSize pixels;          // the image's size
};

struct RecurrencePlot
{
    // Pixel (p, q) is black when any cell (i, j) it covers recurs: i runs left to right,
    // j bottom to top; white elsewhere. Null when there are no points or no pixels.
    QImage image;
    double rate = 0.0;           // recurring pairs (i, j), i = j included, over all N^2 pairs
    double epsilon = 0.0;        // in the samples' units
    double diameter = 0.0;       // largest distance between two embedded points
    std::size_t points = 0;      // N, at most 20,000: the first embedded points
    bool limited = false;        // the embedding had more points than were used
};

// The recurrence plot of samples[0 .. n-1], on all cores; the result does not depend on their
// number. Memory: the image, and a row of N flags for each pixel row being drawn.
RecurrencePlot recurrencePlot(const TArray &samples, std::size_t n, const RecurrenceSettings &settings);

} // namespace delay
