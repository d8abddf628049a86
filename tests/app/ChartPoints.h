#pragma once
// The points that a chart's series holds, in the series' own order: by key for the Graph's
// line series, in insertion order for the portraits' curves.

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
