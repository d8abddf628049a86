#pragma once
// The two small plots beside the delay portrait: the average mutual information I(tau) with the
// chosen delay marked, and Cao's E1(d), E2(d) with the suggested dimension marked.

#include "core/analysis/DelayEstimates.h"

class QCPGraph;
class QCPItemStraightLine;
class QCustomPlot;

class DelayEstimatePlots
{
public:
    DelayEstimatePlots(QCustomPlot *information, QCustomPlot *cao);

    void show(const delay::DelayEstimates &estimates);
    void clear();

private:
    QCustomPlot *informationChart_;
    QCustomPlot *caoChart_;
    QCPGraph *information_;
    QCPGraph *e1_;
    QCPGraph *e2_;
    QCPItemStraightLine *delayMark_;
    QCPItemStraightLine *dimensionMark_;
};
