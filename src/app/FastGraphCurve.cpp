// A time-graph series drawing a compact curve: the line QCPGraph would draw from every point,
// made from the curve's per-column extremes, then filled and stroked as QCPGraph::draw does.

#include "app/CurveColumns.h"
#include "app/VespralChart.h"

#include "core/analysis/DrawnCurve.h"

#include <algorithm>
#include <limits>

// Hands the series a compact curve. While curve_ is set, the overrides below answer from it; with
// null they fall back to QCPGraph and its container. The whole curve is shown at first, so
// showFirst has to come after this call: setCurve resets the prefix.
void FastGraph::setCurve(std::shared_ptr<const DrawnCurve> curve)
{
    // Points left here would show again as soon as curve_ became null.
    data()->clear();
    curve_ = std::move(curve);
    shownEnd_ = curve_ ? curve_->size() : 0;
    skipSamples_ = false;
}

void FastGraph::showFirst(std::int64_t end, bool skipSamples)
{
    shownEnd_ = end;
    skipSamples_ = skipSamples;
}

// A fresh view on each call, so a new prefix takes effect at once. It dereferences curve_, so
// callers test curve_ first.
CurvePrefix FastGraph::shown() const { return CurvePrefix(*curve_, shownEnd_, skipSamples_); }

void FastGraph::clearPoints()
{
    curve_.reset();
    data()->clear();
}

std::int64_t FastGraph::pointCount() const { return curve_ ? shown().size() : mDataContainer->size(); }

// i is not checked: it must lie in 0 .. pointCount() - 1. The point is returned by value, because
// a curve holds no QCPGraphData to refer to.
QCPGraphData FastGraph::point(std::int64_t i) const
{
    if (curve_)
        return QCPGraphData(shown().key(i), shown().value(i));
    return *(mDataContainer->constBegin() + i);
}

std::int64_t FastGraph::nearestPoint(double key) const
{
    if (curve_)
        return shown().nearest(key);
    return NearestPoint::nearestKey(mDataContainer->constBegin(), mDataContainer->constEnd(), key,
                                    [](const QCPGraphData &d) { return d.key; });
}

// Turns an index among the shown points into one in the curve itself; the two can differ when
// samples are skipped.
std::int64_t FastGraph::curveIndex(std::int64_t i) const { return curve_ ? shown().at(i) : i; }

int FastGraph::dataCount() const
{
    if (!curve_)
        return QCPGraph::dataCount();
    // QCustomPlot counts in int, so 3,000,000,000 points are reported as 2,147,483,647; pointCount
    // gives the full number.
    return int(std::min<std::int64_t>(shown().size(), std::numeric_limits<int>::max()));
}

double FastGraph::dataMainKey(int index) const { return curve_ ? shown().key(index) : QCPGraph::dataMainKey(index); }

double FastGraph::dataSortKey(int index) const { return dataMainKey(index); }

double FastGraph::dataMainValue(int index) const
{
    return curve_ ? shown().value(index) : QCPGraph::dataMainValue(index);
}

QCPRange FastGraph::dataValueRange(int index) const
{
    if (!curve_)
        return QCPGraph::dataValueRange(index);
    const double v = shown().value(index);
    return QCPRange(v, v);
}

QPointF FastGraph::dataPixelPosition(int index) const
{
    if (!curve_)
        return QCPGraph::dataPixelPosition(index);
    return coordsToPixels(shown().key(index), shown().value(index));
}

// With keys 0, 0.25, 0.5, 0.75, 1 and sortKey 0.3 the lower bound is 2; expanded it is 1, so the
// line entering from the left of the range is kept.
int FastGraph::findBegin(double sortKey, bool expandedRange) const
{
    if (!curve_)
        return QCPGraph::findBegin(sortKey, expandedRange);
    std::int64_t at = shown().lowerBound(sortKey, 0, shown().size());
    if (expandedRange && at > 0)
        --at;
    return int(std::min<std::int64_t>(at, dataCount()));
}

// The end is exclusive. With the same keys and sortKey 0.6 the upper bound is 3; expanded it is 4,
// which takes in the point at 0.75.
int FastGraph::findEnd(double sortKey, bool expandedRange) const
{
    if (!curve_)
        return QCPGraph::findEnd(sortKey, expandedRange);
    std::int64_t at = shown().upperBound(sortKey, 0, shown().size());
    if (expandedRange && at < shown().size())
        ++at;
    return int(std::min<std::int64_t>(at, dataCount()));
}

QCPRange FastGraph::getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain) const
{
    if (!curve_)
        return QCPGraph::getKeyRange(foundRange, inSignDomain);
    foundRange = shown().size() > 0;
    if (!foundRange)
        return {};
    // Keys ascend, so the first and last points bound them.
    QCPRange range(shown().key(0), shown().key(shown().size() - 1));
    // Keys are 0 .. 1: a sign domain leaves them or nothing.
    if ((inSignDomain == QCP::sdNegative && range.lower >= 0) || (inSignDomain == QCP::sdPositive && range.upper <= 0))
        foundRange = false;
    return range;
}

QCPRange FastGraph::getValueRange(bool &foundRange, QCP::SignDomain inSignDomain, const QCPRange &inKeyRange) const
{
    if (!curve_)
        return QCPGraph::getValueRange(foundRange, inSignDomain, inKeyRange);
    const std::int64_t n = shown().size();
    std::int64_t first = 0, last = n;
    // A default QCPRange means no restriction. The upper search starts at first, so last cannot
    // fall below it; a key range lying between two neighbouring points gives first == last and
    // nothing found.
    if (inKeyRange != QCPRange()) {
        first = shown().lowerBound(inKeyRange.lower, 0, n);
        last = shown().upperBound(inKeyRange.upper, first, n);
    }
    foundRange = first < last;
    if (!foundRange)
        return {};
    const DrawnCurve::Extremes e = shown().extremes(first, last);
    QCPRange range(e.min, e.max);
    // Only the extremes are known: a sign domain clips them to its side.
    if (inSignDomain == QCP::sdPositive) {
        foundRange = range.upper > 0;
        range.lower = std::max(range.lower, 0.0);
    } else if (inSignDomain == QCP::sdNegative) {
        foundRange = range.lower < 0;
        range.upper = std::min(range.upper, 0.0);
    }
    return range;
}

void FastGraph::draw(QCPPainter *painter)
{
    if (!curve_) {
        QCPGraph::draw(painter);
        return;
    }
    const QCPAxis *keys = mKeyAxis.data();
    if (!keys || !mValueAxis || keys->range().size() <= 0 || shown().size() == 0 || mLineStyle == lsNone)
        return;
    QVector<QCPGraphData> data = CurveColumns::lineData(shown(), keys, mAdaptiveSampling);
    // The dataTo... helpers expect key pixels in ascending order. On a vertical axis pixels run
    // downwards, so a plain vertical axis or a reversed horizontal one needs the points turned
    // round.
    if (keys->rangeReversed() != (keys->orientation() == Qt::Vertical))
        std::reverse(data.begin(), data.end());
    QVector<QPointF> lines;
    switch (mLineStyle) {
    case lsNone: break;
    case lsLine: lines = dataToLines(data); break;
    case lsStepLeft: lines = dataToStepLeftLines(data); break;
    case lsStepRight: lines = dataToStepRightLines(data); break;
    case lsStepCenter: lines = dataToStepCenterLines(data); break;
    case lsImpulse: lines = dataToImpulseLines(data); break;
    }
    painter->setBrush(mBrush);
    painter->setPen(Qt::NoPen);
    // Filled first and without a pen, so that the line is stroked on top of the fill.
    drawFill(painter, &lines);
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    // Impulse lines are pairs of points, each its own segment; drawLinePlot would join them into
    // one line.
    if (mLineStyle == lsImpulse)
        drawImpulsePlot(painter, lines);
    else
        drawLinePlot(painter, lines);
}
