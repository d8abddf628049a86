#pragma once
// One Graph construction in the history: four text lines (column index, smoothing code,
// derivative flag, degree). The history is these records one after another.

#include "core/analysis/Smoothing.h"

#include <QString>
#include <QStringList>
#include <cstdint>

struct GraphRecord
{
    static constexpr qsizetype lineCount = 4;

    std::int64_t column = 0;
    Smoothing smoothing = Smoothing::None;
    bool derivative = false;
    int degree = 7;

    QStringList lines() const;

    // Appends the record's four lines.
    static void append(QStringList &history, const GraphRecord &record);
    // Removes the newest record: the last four lines (all of them when fewer remain).
    static void removeNewest(QStringList &history);
};
