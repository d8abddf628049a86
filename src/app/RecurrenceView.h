#pragma once
// The recurrence plot drawn into the delay portrait's chart in place of its curve, so that it is
// saved, exported and printed like the chart; its recurrence rate written in a corner. The plot
// is square, as its two axes are the same time, and centred in the plotting area.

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
    // The square the plot takes, in the chart's pixels: the largest the plotting area holds,
    // centred in it.
    QRect plotRect() const;
    // Its size at the chart's size now: the image's size.
    QSize pixels() const;
    // The text beside the plot: the rate, and the sampling when it applied.
    static QString caption(const delay::RecurrencePlot &plot, bool russian);

private:
    // Keeps the image on the square of the plotting area as laid out now.
    void place();

    QCustomPlot *chart_;
    QCPItemPixmap *image_;
    QCPItemText *rate_;
    std::size_t points_ = 0;
};
