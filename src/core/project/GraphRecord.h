#pragma once
// One Graph construction in the history: four text lines (column index, smoothing code,
// derivative flag, degree caption). The history is these records one after another.

#include <QString>
#include <QStringList>
#include <cstdint>

struct GraphRecord
{
    // The history's smoothing codes (not those of the Redo parameters).
    enum Smoothing { None = 1, LeastSquares = 2, Spline = 3 };

    static constexpr qsizetype lineCount = 4;

    std::int64_t column = 0;
    Smoothing smoothing = None;
    bool derivative = false;
    QString degree; // the degree label's caption, written as it stands

    QStringList lines() const;

    // Appends the record's four lines.
    static void append(QStringList &history, const GraphRecord &record);
    // Removes the newest record: the last four lines (all of them when fewer remain).
    static void removeNewest(QStringList &history);
};
