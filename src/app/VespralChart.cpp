#include "app/VespralChart.h"

#include "app/ChartDrawing.h"

#include <algorithm>
#include <cmath>

namespace {

bool isVectorized(const QCPPainter *painter) { return painter->modes().testFlag(QCPPainter::pmVectorized); }

// Linear coordinate-to-pixel map of one axis: pixel = a + b * coord.
struct AxisMap
{
    explicit AxisMap(const QCPAxis *axis)
    {
        const QCPRange r = axis->range();
        const double p0 = axis->coordToPixel(r.lower), p1 = axis->coordToPixel(r.upper);
        b = (p1 - p0) / r.size();
        a = p0 - b * r.lower;
    }
    double operator()(double coord) const { return a + b * coord; }
    double a, b;
};

} // namespace

// The dotted rectangle shown while a zoom is dragged; drawn on the buffered overlay layer, so
// moving it repaints that layer only.
class ZoomBand : public QCPLayerable
{
public:
    explicit ZoomBand(QCustomPlot *plot) : QCPLayerable(plot, QStringLiteral("overlay"))
    {
        setVisible(false);
    }
    void setRect(const QRect &rect) { rect_ = rect; }

protected:
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override
    {
        applyAntialiasingHint(painter, false, QCP::aeOther);
    }
    void draw(QCPPainter *painter) override
    {
        painter->setPen(QPen(Qt::black, 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect_);
    }

private:
    QRect rect_;
};

// The grey shadow behind the legend, on a layer just below it.
class LegendShadow : public QCPLayerable
{
public:
    static constexpr int kOffset = 5;
    LegendShadow(QCustomPlot *plot, const QString &layer) : QCPLayerable(plot, layer) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override
    {
        applyAntialiasingHint(painter, false, QCP::aeOther);
    }
    void draw(QCPPainter *painter) override
    {
        const QCPLegend *legend = mParentPlot->legend;
        if (!legend || !legend->realVisibility() || legend->itemCount() == 0)
            return;
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x8F, 0x8F, 0x8F));
        painter->drawRect(legend->outerRect().translated(kOffset, kOffset));
    }
};

// The walls of the 3D box: left wall and floor joining the axis rect (the front) to the back
// wall, drawn under the grid and the series.
class DepthFrame : public QCPLayerable
{
public:
    explicit DepthFrame(VespralChart *chart) : QCPLayerable(chart, QStringLiteral("background")), chart_(chart) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override
    {
        applyAntialiasingHint(painter, false, QCP::aeOther);
    }
    void draw(QCPPainter *painter) override
    {
        if (!chart_->view3D())
            return;
        const QRectF r = chart_->axisRect()->rect();
        const QPointF d = chart_->depthOffset();
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
        painter->setBrush(QColor(0xC0, 0xC0, 0xC0, 0x50));
        const QPointF leftWall[] = {r.topLeft(), r.topLeft() + d, r.bottomLeft() + d, r.bottomLeft()};
        painter->drawPolygon(leftWall, 4);
        const QPointF floor[] = {r.bottomLeft(), r.bottomLeft() + d, r.bottomRight() + d, r.bottomRight()};
        painter->drawPolygon(floor, 4);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r.translated(d));
        painter->drawRect(r);
    }

private:
    VespralChart *chart_;
};

FastGraph::FastGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis)
{
    setAdaptiveSampling(true);
}

const VespralChart *FastGraph::chart() const { return qobject_cast<const VespralChart *>(mParentPlot); }

QRect FastGraph::clipRect() const
{
    QRect r = QCPGraph::clipRect();
    const VespralChart *c = chart();
    if (c && c->view3D()) {
        const QPointF d = c->depthOffset();
        r.adjust(0, int(std::floor(d.y())), int(std::ceil(d.x())), 0);
    }
    return r;
}

void FastGraph::drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const
{
    if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0)
        return;
    applyDefaultAntialiasingHint(painter);
    const VespralChart *c = chart();
    if (!c || !c->view3D()) {
        ChartDrawing::strokePolyline(painter, lines.constData(), int(lines.size()), isVectorized(painter), {},
                                     ChartDrawing::Columns::Aliased);
        return;
    }
    // Slot 0 stands in front; each slot takes an equal share of the depth.
    const int slotCount = std::max(1, c->depthSlotCount());
    const int slot = std::max(0, c->depthSlot(this));
    const QPointF depth = c->depthOffset();
    const QPointF front = depth * (double(slot) / slotCount);
    const QPointF back = depth * (double(slot + 1) / slotCount);

    const QPen pen = painter->pen();
    painter->setPen(Qt::NoPen);
    painter->setBrush(ChartDrawing::ribbonShade(pen.color()));
    ChartDrawing::fillRibbon(painter, lines.constData(), int(lines.size()), front, back,
                             ChartDrawing::Columns::Aliased);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen);
    const bool vectorized = isVectorized(painter);
    for (QPointF edge : {back, front})
        ChartDrawing::strokePolyline(painter, lines.constData(), int(lines.size()), vectorized, edge,
                                     ChartDrawing::Columns::Aliased);
}

FastCurve::FastCurve(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPCurve(keyAxis, valueAxis) {}

bool FastCurve::drawsFast() const
{
    return lineStyle() == lsLine && scatterStyle().isNone() && brush().style() == Qt::NoBrush
        && selection().isEmpty() && keyAxis()->scaleType() == QCPAxis::stLinear
        && valueAxis()->scaleType() == QCPAxis::stLinear;
}

void FastCurve::draw(QCPPainter *painter)
{
    if (mDataContainer->isEmpty() || !keyAxis() || !valueAxis())
        return;
    if (!drawsFast()) {
        QCPCurve::draw(painter);
        return;
    }
    const AxisMap keyMap(keyAxis()), valueMap(valueAxis());
    const bool keyHorizontal = keyAxis()->orientation() == Qt::Horizontal;
    const double margin = mPen.widthF() + 2.0;
    ChartDrawing::PixelPolyline polyline(QRectF(clipRect()).adjusted(-margin, -margin, margin, margin));
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it) {
        const double k = keyMap(it->key), v = valueMap(it->value);
        polyline.add(keyHorizontal ? QPointF(k, v) : QPointF(v, k));
    }
    const QPolygonF &pixels = polyline.finish();
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    applyDefaultAntialiasingHint(painter);
    ChartDrawing::strokePolyline(painter, pixels.constData(), int(pixels.size()), isVectorized(painter));
}

VespralChart::VespralChart(QWidget *parent) : QCustomPlot(parent)
{
    // Our own margins make room for the 3D depth; see updateLayout.
    plotLayout()->setAutoMargins(QCP::msNone);
    plotLayout()->setMargins(QMargins());
    xAxis->setRange(homeX_);
    yAxis->setRange(homeY_);

    band_ = new ZoomBand(this);
    new DepthFrame(this);
    addLayer(QStringLiteral("legendShadow"), layer(QStringLiteral("legend")), limBelow);
    legendShadow_ = new LegendShadow(this, QStringLiteral("legendShadow"));
    legendShadow_->setVisible(false);

    zoomTimer_.setTimerType(Qt::PreciseTimer);
    connect(&zoomTimer_, &QTimer::timeout, this, &VespralChart::zoomAnimationTick);
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(kRepaintIntervalMs);
    connect(&repaintTimer_, &QTimer::timeout, this, [this] { replot(); });
}

FastGraph *VespralChart::addFastGraph() { return new FastGraph(xAxis, yAxis); }
FastCurve *VespralChart::addFastCurve() { return new FastCurve(xAxis, yAxis); }

void VespralChart::setHomeRange(const QCPRange &x, const QCPRange &y)
{
    homeX_ = x;
    homeY_ = y;
    zoomTimer_.stop();
    zoomStack_.clear();
    zoomed_ = false;
    applyView({x, y});
}

void VespralChart::setZoomSteps(int steps) { zoomSteps_ = steps; }
bool VespralChart::isZoomed() const { return zoomed_; }

void VespralChart::undoZoom()
{
    zoomTimer_.stop();
    zoomStack_.clear();
    zoomed_ = false;
    applyView({homeX_, homeY_});
    requestRepaint();
    Q_EMIT unzoomed();
}

void VespralChart::setView3D(bool on)
{
    view3D_ = on;
    requestRepaint();
}

bool VespralChart::view3D() const { return view3D_; }

QPointF VespralChart::depthOffset() const
{
    return {viewport().width() * kDepthPercent / 100.0, -kDepthVerticalPixels};
}

int VespralChart::depthSlot(const QCPGraph *graph) const
{
    for (int i = 0; i < graphCount(); ++i)
        if (this->graph(i) == graph)
            return i;
    return -1;
}

void VespralChart::requestRepaint()
{
    if (!repaintTimer_.isActive())
        repaintTimer_.start();
}

void VespralChart::setBackgroundGradient(const QColor &end)
{
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, end);
    setBackground(QBrush(gradient));
    axisRect()->setBackground(Qt::NoBrush);
}

void VespralChart::styleLegend(bool swatches, bool shadow)
{
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(12);
    font.setBold(true);
    legend->setFont(font);
    legend->setSelectedFont(font);
    legend->setIconSize(swatches ? QSize(30, 14) : QSize(0, 0));
    legend->setIconTextPadding(swatches ? 7 : 0);
    legend->setBrush(Qt::white);
    legendShadow_->setVisible(shadow);
}

VespralChart::View VespralChart::currentView() const { return {xAxis->range(), yAxis->range()}; }

void VespralChart::applyView(const View &view)
{
    xAxis->setRange(view.x);
    yAxis->setRange(view.y);
}

void VespralChart::mousePressEvent(QMouseEvent *event)
{
    if (drag_ == Drag::None) {
        if (event->button() == Qt::LeftButton) {
            drag_ = Drag::Zoom;
            dragStart_ = event->pos();
        } else if (event->button() == Qt::MiddleButton) {
            if (zoomTimer_.isActive()) {
                zoomTimer_.stop();
                applyView(zoomTo_);
                Q_EMIT zoomed();
            }
            drag_ = Drag::Pan;
            dragStart_ = event->pos();
            panStartView_ = currentView();
        }
    }
    QCustomPlot::mousePressEvent(event);
}

void VespralChart::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    if (drag_ == Drag::Zoom) {
        band_->setRect(QRect(dragStart_, pos).normalized());
        const QPoint moved = pos - dragStart_;
        band_->setVisible(std::abs(moved.x()) >= kMinDragPixels || std::abs(moved.y()) >= kMinDragPixels);
        band_->layer()->replot();
    } else if (drag_ == Drag::Pan) {
        // Shift by what the pointer moved in the view as it was when the drag began.
        applyView(panStartView_);
        const double dx = xAxis->pixelToCoord(dragStart_.x()) - xAxis->pixelToCoord(pos.x());
        const double dy = yAxis->pixelToCoord(dragStart_.y()) - yAxis->pixelToCoord(pos.y());
        applyView({panStartView_.x + dx, panStartView_.y + dy});
        requestRepaint();
    }
    QCustomPlot::mouseMoveEvent(event);
}

void VespralChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (drag_ == Drag::Zoom && event->button() == Qt::LeftButton) {
        drag_ = Drag::None;
        finishDrag(event->pos());
    } else if (drag_ == Drag::Pan && event->button() == Qt::MiddleButton) {
        drag_ = Drag::None;
        requestRepaint();
    }
    QCustomPlot::mouseReleaseEvent(event);
}

void VespralChart::finishDrag(const QPoint &end)
{
    if (band_->visible()) {
        band_->setVisible(false);
        band_->layer()->replot();
    }
    const QPoint moved = end - dragStart_;
    if (std::abs(moved.x()) < kMinDragPixels && std::abs(moved.y()) < kMinDragPixels)
        return;
    if (moved.x() > 0 && moved.y() > 0) {
        if (moved.x() >= kMinDragPixels && moved.y() >= kMinDragPixels)
            zoomToPixels(QRect(dragStart_, end));
        return;
    }
    // Dragged toward the upper left (or either way back): the full view again.
    undoZoom();
}

void VespralChart::zoomToPixels(const QRect &rect)
{
    const QRect r = rect.normalized() & axisRect()->rect();
    if (r.width() < 2 || r.height() < 2)
        return;
    if (zoomTimer_.isActive()) {
        zoomTimer_.stop();
        applyView(zoomTo_);
        Q_EMIT zoomed();
    }
    const View target{QCPRange(xAxis->pixelToCoord(r.left()), xAxis->pixelToCoord(r.right())),
                      QCPRange(yAxis->pixelToCoord(r.bottom()), yAxis->pixelToCoord(r.top()))};
    zoomStack_.push_back(target);
    zoomed_ = true;
    startZoomAnimation(target);
}

void VespralChart::startZoomAnimation(const View &target)
{
    zoomTo_ = target;
    if (zoomSteps_ <= 1) {
        applyView(target);
        replot();
        Q_EMIT zoomed();
        return;
    }
    zoomFrom_ = currentView();
    zoomStepShown_ = 0;
    zoomClock_.start();
    // More frames than the screen shows would only cost replots.
    zoomTimer_.start(std::max(kRepaintIntervalMs, kZoomAnimationMs / zoomSteps_));
}

void VespralChart::zoomAnimationTick()
{
    // The step follows the clock, so a slow replot shortens the animation, never lengthens it.
    const int step = std::min<qint64>(zoomSteps_, zoomClock_.elapsed() * zoomSteps_ / kZoomAnimationMs);
    if (step <= zoomStepShown_)
        return;
    zoomStepShown_ = step;
    if (step >= zoomSteps_) {
        zoomTimer_.stop();
        applyView(zoomTo_);
        replot();
        Q_EMIT zoomed();
        return;
    }
    const double f = double(step) / zoomSteps_;
    auto lerp = [f](const QCPRange &a, const QCPRange &b) {
        return QCPRange(a.lower + (b.lower - a.lower) * f, a.upper + (b.upper - a.upper) * f);
    };
    applyView({lerp(zoomFrom_.x, zoomTo_.x), lerp(zoomFrom_.y, zoomTo_.y)});
    replot();
}

void VespralChart::orderGraphsForDepth()
{
    // Later children of a layer paint over earlier ones: in 3D the front slot must come last.
    QVector<QCPGraph *> wanted;
    for (int i = 0; i < graphCount(); ++i)
        wanted.push_back(graph(i));
    if (view3D_)
        std::reverse(wanted.begin(), wanted.end());
    int last = -1;
    bool ordered = true;
    for (QCPGraph *g : wanted) {
        const int at = g->layer() ? int(g->layer()->children().indexOf(g)) : -1;
        if (at < last) {
            ordered = false;
            break;
        }
        last = at;
    }
    if (ordered)
        return;
    for (QCPGraph *g : wanted)
        g->setLayer(g->layer());
}

void VespralChart::updateLayout()
{
    if (view3D_) {
        const QPointF d = depthOffset();
        plotLayout()->setMargins(QMargins(0, int(std::ceil(-d.y())), int(std::ceil(d.x())), 0));
    } else {
        plotLayout()->setMargins(QMargins());
    }
    orderGraphsForDepth();
    QCustomPlot::updateLayout();
}
