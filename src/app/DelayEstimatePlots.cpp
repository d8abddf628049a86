/*
 * Draws the delay estimates on two charts it is given. The constructor adds the graphs and hidden
 * marks once; show refills those graphs, sets the axis ranges and moves the marks, while clear
 * empties the data and hides the marks but keeps every item for the next show.
 */
#include "app/DelayEstimatePlots.h"

#include <qcustomplot.h>

#include <cmath>

namespace {

QCPItemStraightLine *verticalMark(QCustomPlot *chart)
{
    // The chart takes ownership of the item, so nothing here deletes it.
    auto *mark = new QCPItemStraightLine(chart);
    mark->setPen(QPen(QColor(0xC0, 0x00, 0x00), 1, Qt::DashLine));
    mark->setVisible(false);
    return mark;
}

void placeMark(QCPItemStraightLine *mark, double at)
{
    // The item is an endless line through its two points: equal x makes it vertical over the full
    // height, and the two y values only have to differ.
    mark->point1->setCoords(at, 0.0);
    mark->point2->setCoords(at, 1.0);
    mark->setVisible(true);
}

void setUp(QCustomPlot *chart, const QString &xName)
{
    chart->setBackground(Qt::white);
    QFont font = chart->font();
    font.setPixelSize(10);
    chart->xAxis->setTickLabelFont(font);
    chart->yAxis->setTickLabelFont(font);
    chart->xAxis->setLabelFont(font);
    chart->xAxis->setLabel(xName);
    chart->legend->setFont(font);
}

// Points with a defined value only: Cao's ratios are NaN where too few vectors leave them open.
void fill(QCPGraph *graph, const std::vector<double> &values, std::size_t first)
{
    QVector<double> keys;
    QVector<double> ys;
    for (std::size_t k = first; k < values.size(); ++k) {
        if (std::isfinite(values[k])) {
            keys.append(static_cast<double>(k));
            ys.append(values[k]);
        }
    }
    // The keys rise with k, so the data is passed as already sorted. A skipped value leaves no
    // gap: with 3 undefined, the line runs from 2 straight to 4.
    graph->setData(keys, ys, true);
}

} // namespace

DelayEstimatePlots::DelayEstimatePlots(QCustomPlot *information, QCustomPlot *cao)
    : informationChart_(information), caoChart_(cao), information_(information->addGraph()), e1_(cao->addGraph()),
      e2_(cao->addGraph()), delayMark_(verticalMark(information)), dimensionMark_(verticalMark(cao))
{
    setUp(information, QStringLiteral("τ"));
    setUp(cao, QStringLiteral("d"));
    information_->setName(QStringLiteral("I(τ)"));
    information_->setPen(QPen(QColor(0x00, 0x00, 0x80), 1));
    e1_->setName(QStringLiteral("E1(d)"));
    e1_->setPen(QPen(QColor(0x00, 0x00, 0x80), 1));
    e1_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
    e2_->setName(QStringLiteral("E2(d)"));
    e2_->setPen(QPen(QColor(0x00, 0x80, 0x00), 1));
    e2_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, 4));
    information->legend->setVisible(true);
    cao->legend->setVisible(true);
    // Inset 0 is the legend, which QCustomPlot puts at the top right by default.
    cao->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignRight);
    clear();
}

void DelayEstimatePlots::show(const delay::DelayEstimates &estimates)
{
    // I(0), the entropy of the bins, would dwarf the curve.
    fill(information_, estimates.information.values, 1);
    information_->rescaleAxes();
    // Replaces only the x range, so the y range fitted by rescaleAxes stays. The axis reaches at
    // least 2, even when the largest delay is 1.
    informationChart_->xAxis->setRange(0.0, std::max<double>(2.0, static_cast<double>(estimates.information.largest)));
    placeMark(delayMark_, static_cast<double>(estimates.choice.tau));
    fill(e1_, estimates.cao.E1, 1);
    fill(e2_, estimates.cao.E2, 1);
    caoChart_->xAxis->setRange(0.5, delay::CaoLargestDimension + 0.5);
    bool found = false;
    const QCPRange e1 = e1_->getValueRange(found);
    const QCPRange e2 = e2_->getValueRange(found);
    // The axis always starts at 0 and reaches at least 1.2; a highest ratio of 2 raises it to 2.1.
    caoChart_->yAxis->setRange(0.0, std::max({1.2, e1.upper * 1.05, e2.upper * 1.05}));
    // With no suggestion, a mark left by an earlier show has to be hidden.
    if (estimates.cao.suggested > 0)
        placeMark(dimensionMark_, estimates.cao.suggested);
    else
        dimensionMark_->setVisible(false);
    informationChart_->replot(QCustomPlot::rpQueuedReplot);
    caoChart_->replot(QCustomPlot::rpQueuedReplot);
}

void DelayEstimatePlots::clear()
{
    for (QCPGraph *graph : {information_, e1_, e2_})
        graph->data()->clear();
    delayMark_->setVisible(false);
    dimensionMark_->setVisible(false);
    informationChart_->replot(QCustomPlot::rpQueuedReplot);
    caoChart_->replot(QCustomPlot::rpQueuedReplot);
}
