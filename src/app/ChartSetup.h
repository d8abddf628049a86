#pragma once
// The fixed look of the three charts: ranges, axes through the middle, grids, legends, gradients.

#include <array>

class FastCurve;
class FastGraph;
class VespralChart;
class QCPAbstractPlottable;
class QCPLegend;
class QLabel;

namespace ChartSetup {

// Time graph: left axis -1.01..1.01 with a dotted grey grid and italic labels; bottom axis
// 0..1 without labels, drawn through the value 0; legend with 30-pixel swatches.
void setUpTimeGraph(VespralChart *chart);

// The time graph's six line series in slot order: Series1, Series7, Series2, Series3, Series4,
// Series5, each with its colour, a blank legend title and a thin line.
std::array<FastGraph *, 6> addGraphSeries(VespralChart *chart);

// Portraits: both axes -1.01..1.01 without labels, crossing in the middle; legend hidden.
void setUpPortrait(VespralChart *chart);

// A portrait's one curve: dark red, thin, a blank legend title.
FastCurve *addPortraitCurve(VespralChart *chart, const char *objectName);

// The line width the options choose (1 thin, 2 fat).
void setLineWidth(QCPAbstractPlottable *series, int width);

// The names of a portrait's axes, placed by the window's layout rule, are moved off the axis
// line wherever that rule puts them onto it (it does for the horizontal axis's name when the
// tool bar is hidden): the vertical axis's name to the right of its line, the horizontal
// axis's name below its line.
void keepAxisNamesClear(VespralChart *chart, QLabel *verticalName, QLabel *horizontalName);

} // namespace ChartSetup
