#pragma once
// Counts and cells of a data base (or project) from its lines.

#include "data/CellStore.h"

#include <QStringList>
#include <cstdint>

struct DataBaseCounts
{
    std::int64_t cols = 0;
    std::int64_t rows = 0;
};

DataBaseCounts loadDataBaseText(const QStringList &lines, CellStore &cells);
