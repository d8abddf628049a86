#pragma once
// How a curve is smoothed before it is drawn: the one type from the controls to the charts.
// The numeric codes of the project file and of the Redo memory are kept apart, in
// project/SmoothingCodes.h, where those are read and written.

enum class Smoothing { None, LeastSquares, Spline };
