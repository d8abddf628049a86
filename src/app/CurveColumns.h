#pragma once
// The line a time-graph series draws for a compact curve: the points QCPGraph's adaptive
// sampling would take from the full curve, found by pixel column from the curve's extremes
// instead of by a walk over every point. Same points, so the same picture to the pixel.

#include <qcustomplot.h>

#include <QVector>

class CurvePrefix;
class DrawnCurve;

namespace CurveColumns {

// The visible stretch of the curve (with one point beyond either edge, as QCPGraph takes it)
// reduced as QCPGraph::getOptimizedLineData reduces it: every pixel column of two or more points
// as its first value (when the column before was not a cluster), minimum, maximum and last value
// (when the next point lies beyond the next column), every lone point as it is.
// Curve is a DrawnCurve or the CurvePrefix an animation has drawn of one.
template <class Curve>
QVector<QCPGraphData> lineData(const Curve &curve, const QCPAxis *keyAxis, bool adaptiveSampling);

extern template QVector<QCPGraphData> lineData(const DrawnCurve &, const QCPAxis *, bool);
extern template QVector<QCPGraphData> lineData(const CurvePrefix &, const QCPAxis *, bool);

} // namespace CurveColumns
