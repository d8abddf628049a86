#pragma once
// Refilling a series' points in place. A cleared QCustomPlot container keeps its vector's
// capacity (Qt 6 lists keep it on clear), so a curve of millions of points drawn where such a
// curve was before writes into memory that is already mapped instead of fresh pages.

#include "core/numlib/LargeArray.h"

#include <qcustomplot.h>

#include <cstddef>

template <class DataType>
class SeriesStorage : private QCPDataContainer<DataType>
{
public:
    // The container's own vector, emptied, with room for n points. The caller appends the
    // points in the container's sort order (keys of a graph, t of a curve).
    static QVector<DataType> &refill(QCPDataContainer<DataType> &container, std::size_t n)
    {
        container.clear();
        // The vector is a protected member; a pointer to it taken here reads it in any container.
        QVector<DataType> &data = container.*(&SeriesStorage::mData);
        if (static_cast<std::size_t>(data.capacity()) < n)
            data = reservedLarge<QVector<DataType>>(n);
        return data;
    }
};
