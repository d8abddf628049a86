/*
 * Builds a delay portrait from one column and keeps its own data for it. construct reads through
 * the document, estimates the delay from the raw samples and then takes the requested smoothing;
 * the query methods serve from the kept arrays afterwards. stands_ is set last, so a construction
 * that returns early leaves no portrait, while a refused one still has its estimates to show.
 */
#include "core/DelayPortrait.h"

#include "core/analysis/CubicSpline.h"

#include <algorithm>

DelayPortrait::Outcome DelayPortrait::construct(Document &document, const DelayPortraitChoice &choice)
{
    clear();
    choice_ = choice;
    if (!document.readColumn(choice.column))
        return Outcome::NoNumber;
    AnalysisState &state = document.state();
    cut_ = state.SampleCut;
    sampleValues_ = state.Samples;
    estimates_ = delay::estimateDelay(sampleValues_, sampleValues_.size(), choice.tau);
    using delay::DelayProblem;
    if (estimates_.problem != DelayProblem::None && estimates_.problem != DelayProblem::Constant)
        return Outcome::Refused;
    // The estimates leave tau at 1 for a constant column.
    switch (choice.smoothing) {
    case Smoothing::LeastSquares:
        document.smoothLeastSquares(choice.degree);
        values_ = state.LsmValues;
        max_ = state.LsmMax;
        entriesPerSample_ = 1;
        break;
    case Smoothing::Spline:
        document.smoothSpline();
        values_ = state.SplineValues;
        max_ = state.SplineMax;
        entriesPerSample_ = SplineSubSteps;
        break;
    case Smoothing::None:
        values_ = state.Samples;
        max_ = state.ColumnMax;
        entriesPerSample_ = 1;
        break;
    }
    stands_ = true;
    return Outcome::Built;
}

void DelayPortrait::clear()
{
    // The choice and the entries per sample keep their old values here; the query methods check
    // stands_ before they use the choice.
    stands_ = false;
    cut_ = {};
    values_ = TArray();
    sampleValues_ = TArray();
    max_ = 0.0;
    estimates_ = delay::DelayEstimates();
}

DelayPortraitPoints DelayPortrait::points() const
{
    // tau counts samples, but a spline series holds 50 entries for each, so the lag is converted
    // before the points index the series.
    return DelayPortraitPoints(values_, max_, delay::lagInEntries(tau(), entriesPerSample_),
                               stands_ ? choice_.dimension : 2);
}

delay::RecurrencePlot DelayPortrait::recurrence(double percent, QSize pixels) const
{
    if (!stands_)
        return {};
    delay::RecurrenceSettings settings;
    settings.tau = tau();
    settings.dimension = static_cast<std::size_t>(choice_.dimension);
    settings.percent = percent;
    settings.pixels = pixels;
    return delay::recurrencePlot(sampleValues_, sampleValues_.size(), settings);
}

TArray DelayPortrait::recurrenceSeries(bool smoothed) const
{
    if (!stands_)
        return {};
    if (!smoothed || entriesPerSample_ == 0)
        return sampleValues_;
    TArray series(sampleValues_.size());
    // Sample i of a spline stands at entry i * 50, so sample 3 is entry 150. The limit keeps the
    // last sample inside the array if the series ends before that entry.
    for (std::size_t i = 0; i < series.size(); ++i)
        series[i] = values_.empty() ? 0.0 : values_[std::min(i * entriesPerSample_, values_.size() - 1)];
    return series;
}
