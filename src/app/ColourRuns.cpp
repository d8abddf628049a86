/*
 * Draws a line of changing colour as a set of curves, one for each colour level. append() sorts
 * points into pending lists by level, and flush() hands those to the curves, so nothing new is
 * drawn before a flush. setShown() also places or removes the colour scale beside the plot, while
 * setDrawn() only hides or reveals what is shown.
 */
#include "app/ColourRuns.h"

#include "app/VespralChart.h"

#include <algorithm>
#include <cmath>
#include <limits>

ColourRuns::ColourRuns(QCustomPlot *chart, QCPAxis *keyAxis, QCPAxis *valueAxis)
    : chart_(chart), scale_(new QCPColorScale(chart)), gradient_(QCPColorGradient::gpJet),
      pending_(Levels), nextKey_(Levels, 0.0)
{
    scale_->setObjectName(QStringLiteral("ColourScale"));
    scale_->setGradient(gradient_);
    scale_->setDataRange(QCPRange(-1.0, 1.0));
    scale_->setBarWidth(12);
    scale_->setVisible(false);
    for (int k = 0; k < Levels; ++k) {
        auto *curve = new FastCurve(keyAxis, valueAxis);
        curve->setObjectName(QStringLiteral("ColourRun%1").arg(k));
        curve->setPen(QPen(levelColour(k), 1));
        curve->setScatterStyle(QCPScatterStyle::ssNone);
        curve->setVisible(false);
        curve->removeFromLegend();
        curves_.push_back(curve);
    }
}

QColor ColourRuns::levelColour(int level)
{
    // The colour is taken at the middle of the level's band: with 10 levels, level 0 gives -0.9
    // and level 9 gives 0.9.
    const double middle = -1.0 + (2.0 * level + 1.0) / Levels;
    return QColor::fromRgb(gradient_.color(middle, QCPRange(-1.0, 1.0)));
}

void ColourRuns::setDimmed(bool dimmed, const QColor &colour)
{
    if (dimmed == dimmed_)
        return;
    dimmed_ = dimmed;
    for (int k = 0; k < Levels; ++k) {
        QPen pen = curves_[static_cast<std::size_t>(k)]->pen();
        pen.setColor(dimmed ? colour : levelColour(k));
        curves_[static_cast<std::size_t>(k)]->setPen(pen);
    }
}

int ColourRuns::level(double colour) const
{
    if (!std::isfinite(colour))
        return 0;
    // Maps -1..1 onto the levels: with 10 levels, 0.25 gives 6.25 and so level 6. The value 1
    // itself would give 10, which the clamp brings back to 9.
    const int k = static_cast<int>(std::floor((colour + 1.0) * 0.5 * Levels));
    return std::clamp(k, 0, Levels - 1);
}

void ColourRuns::clear()
{
    for (std::size_t k = 0; k < curves_.size(); ++k) {
        curves_[k]->data()->clear();
        pending_[k].clear();
        nextKey_[k] = 0.0;
    }
    lastLevel_ = -1;
}

// Keys count up separately in each curve, which keeps the points in drawing order and lets flush()
// declare them already sorted.
void ColourRuns::add(int level, double x, double y)
{
    const auto k = static_cast<std::size_t>(level);
    pending_[k].append(QCPCurveData(nextKey_[k], x, y));
    nextKey_[k] += 1.0;
}

void ColourRuns::append(double x, double y, double colour)
{
    const int k = level(colour);
    // Going from level 2 to 3, curve 2 gets a NaN point and curve 3 starts by repeating the last
    // point, so the line stays joined.
    if (lastLevel_ >= 0 && k != lastLevel_) {
        // The segment into this point takes its colour; the previous run ends in a gap.
        const double gap = std::numeric_limits<double>::quiet_NaN();
        add(lastLevel_, gap, gap);
        add(k, lastX_, lastY_);
    }
    add(k, x, y);
    lastLevel_ = k;
    lastX_ = x;
    lastY_ = y;
}

void ColourRuns::flush()
{
    for (std::size_t k = 0; k < curves_.size(); ++k) {
        if (pending_[k].isEmpty())
            continue;
        curves_[k]->data()->add(pending_[k], true);
        pending_[k].clear();
    }
}

void ColourRuns::setShown(bool shown)
{
    shown_ = shown;
    QCPLayoutGrid *layout = chart_->plotLayout();
    const bool placed = layout->hasElement(0, 1) && layout->element(0, 1) == scale_;
    if (shown && !placed)
        layout->addElement(0, 1, scale_);
    else if (!shown && placed) {
        // take() detaches the scale without deleting it, so it can be placed again; simplify()
        // then drops the emptied column.
        layout->take(scale_);
        layout->simplify();
    }
    setDrawn(shown);
}

void ColourRuns::setDrawn(bool drawn)
{
    for (FastCurve *curve : curves_)
        curve->setVisible(drawn && shown_);
    scale_->setVisible(drawn && shown_);
}
