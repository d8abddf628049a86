#pragma once
// The fixed look of the three charts: ranges, axes through the middle, grids, legends, gradients.

class VespralChart;
class QCPLegend;
class QLabel;

namespace ChartSetup {

// Time graph: left axis -1.01..1.01 with a dotted grey grid and italic labels; bottom axis
// 0..1 without labels, drawn through the value 0; legend with 30-pixel swatches.
void setUpTimeGraph(VespralChart *chart);

// Portraits: both axes -1.01..1.01 without labels, crossing in the middle; legend hidden.
void setUpPortrait(VespralChart *chart);

// The names of a portrait's axes, placed by the window's layout rule, are moved off the axis
// line wherever that rule puts them onto it (it does for the horizontal axis's name when the
// tool bar is hidden): the vertical axis's name to the right of its line, the horizontal
// axis's name below its line.
void keepAxisNamesClear(VespralChart *chart, QLabel *verticalName, QLabel *horizontalName);

} // namespace ChartSetup
