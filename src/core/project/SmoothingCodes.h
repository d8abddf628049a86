#pragma once
// The numbers a smoothing is written as. Three numberings exist and stay apart:
// - a Graph record of the history and the project file: 1 none, 2 least squares, 3 spline;
// - a portrait record of the project file (and of the state record): 1 least squares, 2 spline;
// - the Redo memory of the state record: 1 least squares, 2 spline, 3 none.
// Everything else speaks of Smoothing.

#include "core/analysis/Smoothing.h"

#include <optional>

namespace SmoothingCodes {

int historyCode(Smoothing smoothing);
std::optional<Smoothing> fromHistoryCode(long long code);

// A portrait is smoothed by least squares or by the spline, never left raw.
int portraitCode(Smoothing smoothing);
std::optional<Smoothing> fromPortraitCode(long long code);

int redoCode(Smoothing smoothing);
std::optional<Smoothing> fromRedoCode(long long code);

} // namespace SmoothingCodes
