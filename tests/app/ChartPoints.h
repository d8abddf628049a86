#pragma once
// The points that a chart's series holds, in the series' own order: by key for the Graph's
// line series, in insertion order for the portraits' curves.

#include "app/VespralChart.h"

#include <qcustomplot.h>

#include <QPointF>
#include <QVector>

template <class Series>
QVector<QPointF> chartPoints(const Series *series)
{
    QVector<QPointF> result;
    result.reserve(series->data()->size());
    for (auto it = series->data()->constBegin(); it != series->data()->constEnd(); ++it)
        result.append({it->key, it->value});
    return result;
}

// A time-graph series' points, from its compact curve or its container.
inline QVector<QPointF> chartPoints(const FastGraph *series)
{
    QVector<QPointF> result;
    result.reserve(series->pointCount());
    for (std::int64_t i = 0; i < series->pointCount(); ++i) {
        const QCPGraphData d = series->point(i);
        result.append({d.key, d.value});
    }
    return result;
}
