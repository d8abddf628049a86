#pragma once
// The series the invariants are measured on: a column's samples as read (as the delay estimates
// take them), and the time between samples from the table's time column when it has one.

#include "core/data/CellStore.h"
#include "core/numlib/Numlib.h"

#include <QString>
#include <cstdint>

struct SamplingInterval
{
    double step = 1;             // time units per sample
    std::int64_t column = -1;    // the time column it was read from; -1: none, the step is 1
};

// The first column other than `except` whose name begins with "time", "t," "t " "t(" or
// "время" (any case) and whose values increase throughout: its mean step. Else a step of 1.
SamplingInterval samplingInterval(const CellStore &cells, std::int64_t except);

// Whether a column's name names time.
bool namesTime(const QString &name);

