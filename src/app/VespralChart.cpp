#include "app/VespralChart.h"

FastGraph::FastGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis)
{
    setAdaptiveSampling(true);
}

void FastGraph::drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const
{
    QCPGraph::drawLinePlot(painter, lines);
}

FastCurve::FastCurve(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPCurve(keyAxis, valueAxis) {}

void FastCurve::draw(QCPPainter *painter) { QCPCurve::draw(painter); }

VespralChart::VespralChart(QWidget *parent) : QCustomPlot(parent) {}

void VespralChart::setHomeRange(const QCPRange &x, const QCPRange &y)
{
    homeX_ = x;
    homeY_ = y;
    xAxis->setRange(x);
    yAxis->setRange(y);
}

void VespralChart::setZoomSteps(int steps) { zoomSteps_ = steps; }
bool VespralChart::isZoomed() const { return zoomed_; }

void VespralChart::undoZoom()
{
    zoomed_ = false;
    xAxis->setRange(homeX_);
    yAxis->setRange(homeY_);
    requestRepaint();
    Q_EMIT unzoomed();
}

void VespralChart::setView3D(bool on)
{
    view3D_ = on;
    requestRepaint();
}

bool VespralChart::view3D() const { return view3D_; }

void VespralChart::requestRepaint() { replot(QCustomPlot::rpQueuedReplot); }

void VespralChart::mousePressEvent(QMouseEvent *event) { QCustomPlot::mousePressEvent(event); }
void VespralChart::mouseMoveEvent(QMouseEvent *event) { QCustomPlot::mouseMoveEvent(event); }
void VespralChart::mouseReleaseEvent(QMouseEvent *event) { QCustomPlot::mouseReleaseEvent(event); }
