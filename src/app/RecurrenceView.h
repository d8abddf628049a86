#pragma once
// The recurrence plot drawn into the delay portrait's chart in place of its curve, so that it is
// saved, exported and printed like the chart; its recurrence rate written in a corner.

#include "core/analysis/RecurrencePlot.h"

class QCPItemPixmap;
class QCPItemText;
class QCustomPlot;

class RecurrenceView
{
public:
    explicit RecurrenceView(QCustomPlot *chart);

    // The image at the chart's plotting area, and the rate; a null plot shows nothing.
    void show(const delay::RecurrencePlot &plot, bool russian);
    void hide();
    bool shown() const;
    // The embedded points the plot shown spans, point i at i / points of its width and height.
    std::size_t points() const { return points_; }
    // The plotting area's size in pixels: the image's size.
    QSize pixels() const;
    // The text beside the plot: the rate, and the sampling when it applied.
    static QString caption(const delay::RecurrencePlot &plot, bool russian);

private:
    QCustomPlot *chart_;
    QCPItemPixmap *image_;
    QCPItemText *rate_;
    std::size_t points_ = 0;
};
