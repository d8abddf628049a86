#pragma once
// The delay portrait of one column: the column read and smoothed (or not) through the document,
// its delay and dimension estimated from the raw samples, and the smoothed series kept here, so
// that the points stay valid whatever the other tabs construct. Not part of a project: the
// project format has no line left for it.

#include "core/Document.h"
#include "core/analysis/DelayEstimates.h"
#include "core/analysis/DelayPortraitPoints.h"
#include "core/analysis/RecurrencePlot.h"

#include <cstddef>
#include <cstdint>

struct DelayPortraitChoice
{
    std::int64_t column = 0;
    Smoothing smoothing = Smoothing::LeastSquares;
    int degree = 7;
    std::size_t tau = 0; // 0: chosen from the mutual information
    int dimension = 2;   // 2 or 3
};

class DelayPortrait
{
public:
    enum class Outcome {
        NoNumber, // the column holds no number (the document has said so)
        Refused,  // the estimates name a problem that leaves no portrait
        Built,
    };

    // Reads and smooths the column through the document, estimates the delay and dimension and
    // keeps the series. A constant column gets its portrait (one point) at tau 1.
    Outcome construct(Document &document, const DelayPortraitChoice &choice);
    void clear();

    bool stands() const { return stands_; }
    const DelayPortraitChoice &choice() const { return choice_; }
    // What of its column the portrait drew.
    const ColumnCut &cut() const { return cut_; }
    // Of the last construction, also when it was refused.
    const delay::DelayEstimates &estimates() const { return estimates_; }
    std::size_t tau() const { return estimates_.choice.tau; }
    std::size_t samples() const { return sampleValues_.size(); }
    // Entries of the series per sample: 50 for the spline, else 1.
    std::size_t entriesPerSample() const { return entriesPerSample_; }
    // What every coordinate was divided by.
    double maximum() const { return max_; }
    // Valid while the portrait stands, until the next construction.
    DelayPortraitPoints points() const;
    // The recurrence plot of the column's samples at the portrait's delay and dimension; a null
    // image when no portrait stands.
    delay::RecurrencePlot recurrence(double percent, QSize pixels) const;
    // The series recurrence quantification reads: the samples as read (as the recurrence plot
    // and the estimates use them), or smoothed as the portrait is, one value a sample. Empty
    // when no portrait stands.
    TArray recurrenceSeries(bool smoothed) const;

private:
    DelayPortraitChoice choice_;
    ColumnCut cut_;
    delay::DelayEstimates estimates_;
    TArray sampleValues_;
    TArray values_;
    double max_ = 0.0;
    std::size_t entriesPerSample_ = 1;
    bool stands_ = false;
};
