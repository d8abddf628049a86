#pragma once
// The fixed look of the three charts: ranges, axes through the middle, grids, legends, gradients.

class VespralChart;
class QCPLegend;

namespace ChartSetup {

// Time graph: left axis -1.01..1.01 with a dotted grey grid and italic labels; bottom axis
// 0..1 without labels, drawn through the value 0; legend with 30-pixel swatches.
void setUpTimeGraph(VespralChart *chart);

// Portraits: both axes -1.01..1.01 without labels, crossing in the middle; legend hidden.
void setUpPortrait(VespralChart *chart);

} // namespace ChartSetup
