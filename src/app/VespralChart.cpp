/*
 * Turns mouse input into changes of the two axis ranges, and paints series, depth walls, legend
 * shadow and read-out around them. A press records the kind of drag and its start, moves update
 * the band or the view, and the release decides between click, selection, zoom and return to the
 * full view. Setting the ranges paints nothing by itself, so a change of view is followed by
 * replot() or by the coalesced requestRepaint(). The series ask the chart for its depth while they
 * draw, and updateLayout renews margins and paint order before that. The overlay objects hold what
 * they show until their layer is replotted.
 */
#include "app/VespralChart.h"

#include "app/ChartDrawing.h"
#include "app/ColumnNote.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Localisation::Language noteLanguage(ChartReadout::Language language)
{
    return language == ChartReadout::Language::Russian ? Localisation::Language::Russian
                                                       : Localisation::Language::English;
}

void appendLine(QString &text, const QString &line)
{
    // An empty line adds not even the line break, so callers can append optional notes without
    // testing them first.
    if (!line.isEmpty())
        text += QLatin1Char('\n') + line;
}

// The table's row of a point, when the curve's samples skipped empty cells.
QString rowLine(const SampleRows &rows, ChartReadout::CurveSmoothing smoothing, std::int64_t point,
                ChartReadout::Language language)
{
    if (!rows || !smoothing)
        return {};
    // A smoothed curve has points between its samples; the sample at or before the point names the
    // row, so position 7.6 gives sample 7. The lower bound of 0 matters because converting a
    // negative double to an unsigned type is undefined.
    const auto sample = static_cast<std::size_t>(std::max(0.0, std::floor(ChartReadout::samplePosition(smoothing, point))));
    if (sample >= rows->size())
        return {};
    return Localisation::translated("Row %1 of the table", noteLanguage(language)).arg(ColumnNote::number((*rows)[sample]));
}

bool isVectorized(const QCPPainter *painter) { return painter->modes().testFlag(QCPPainter::pmVectorized); }

// Linear coordinate-to-pixel map of one axis: pixel = a + b * coord.
struct AxisMap
{
    explicit AxisMap(const QCPAxis *axis)
    {
        // Two calls of coordToPixel fix the line, and each point then costs one multiplication and
        // one addition. With range 0 to 10 on pixels 50 to 250, b is 20 and a is 50, so 3 maps to
        // 110. It holds for linear axes, and until the range or the axis rect changes.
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

// The read-out: a thin crosshair through the pointer over the plot, a ring on the point found
// and its text in a box beside the pointer. On the buffered overlay layer, like the zoom band,
// so following the mouse repaints that layer only.
class ReadoutOverlay : public QCPLayerable
{
public:
    explicit ReadoutOverlay(QCustomPlot *plot) : QCPLayerable(plot, QStringLiteral("overlay"))
    {
        setVisible(false);
    }
    void show(const QPoint &pointer, const QPointF &mark, const QString &text)
    {
        // Stores the state without painting it; the caller replots the overlay layer afterwards.
        pointer_ = pointer;
        mark_ = mark;
        text_ = text;
        setVisible(true);
    }
    const QString &text() const { return text_; }
    void clear()
    {
        text_.clear();
        setVisible(false);
    }

protected:
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override
    {
        applyAntialiasingHint(painter, false, QCP::aeOther);
    }
    void draw(QCPPainter *painter) override
    {
        const QRect plot = mParentPlot->axisRect()->rect();
        painter->setPen(QPen(QColor(0x40, 0x40, 0x40, 0x90), 0));
        painter->drawLine(QPoint(plot.left(), pointer_.y()), QPoint(plot.right(), pointer_.y()));
        painter->drawLine(QPoint(pointer_.x(), plot.top()), QPoint(pointer_.x(), plot.bottom()));
        // With no curve point found the text is empty, and the crosshair stands alone.
        if (text_.isEmpty())
            return;
        // In a zoomed view the nearest point can lie outside the plot, where a ring would land on
        // the labels or margins.
        if (plot.contains(mark_.toPoint())) {
            painter->setPen(QPen(Qt::black, 1.5));
            painter->setBrush(Qt::NoBrush);
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->drawEllipse(mark_, 4.0, 4.0);
            painter->setRenderHint(QPainter::Antialiasing, false);
        }
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(11);
        painter->setFont(font);
        const QFontMetrics metrics(font);
        // The huge rectangle keeps the limits from affecting the measured size of the text, which
        // may have several lines. The 10 and 8 pixels added to the box are the insets of 5 and 4
        // on both sides used when the text is drawn, so change them together.
        const QRect textRect = metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, text_);
        QRect box(QPoint(), textRect.size() + QSize(10, 8));
        // Beside the pointer, turned back inside the chart where it would leave it.
        const QRect room = mParentPlot->viewport();
        // In a chart 300 pixels wide, a pointer at x 250 with a box 130 wide would reach 394, so
        // the box moves to the left, at 106. If it fits on neither side, the lower bounds applied
        // last keep its left and top edges visible, at the cost of the other end.
        QPoint at = pointer_ + QPoint(14, 14);
        if (at.x() + box.width() > room.right())
            at.setX(pointer_.x() - 14 - box.width());
        if (at.y() + box.height() > room.bottom())
            at.setY(pointer_.y() - 14 - box.height());
        at.setX(std::max(room.left(), at.x()));
        at.setY(std::max(room.top(), at.y()));
        box.moveTopLeft(at);
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
        painter->setBrush(QColor(255, 255, 255, 0xE8));
        painter->drawRect(box);
        painter->setPen(Qt::black);
        painter->drawText(box.adjusted(5, 4, -5, -4), Qt::AlignLeft | Qt::AlignTop, text_);
    }

private:
    QPoint pointer_;
    QPointF mark_;
    QString text_;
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
        // A legend that is hidden, by itself or with its layer, or has no entries must not leave a
        // grey block behind.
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
        // The axis rect is the front face, and adding d, which points right and up, gives the
        // matching corner of the back wall. Both polygons run along a front edge and return along
        // its shifted copy.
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

// Null when the graph belongs to a plain QCustomPlot; the drawing methods then use the flat view.
const VespralChart *FastGraph::chart() const { return qobject_cast<const VespralChart *>(mParentPlot); }

QRect FastGraph::clipRect() const
{
    // Without the extra room the ribbons would be cut off at the axis rect. Rounding goes outward:
    // a depth of (40.5, -14) widens the clip by 41 pixels on the right and 14 at the top.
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

    // The fill is drawn without an outline, so the series' pen is put aside and restored for the
    // two edges. The back edge is stroked first, which lets the front one cover it where they
    // cross.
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

void FastCurve::setReadout(const ChartReadout::PortraitCurve &curve)
{
    readout_ = curve;
    // Told anew when the portrait is drawn anew.
    index_.clear();
}

namespace {

// Point i of a curve as the index sees it: (key, value).
auto pointReader(const QCPCurveDataContainer &data)
{
    // Keeps an iterator into the container, so a reader is good only until the container changes;
    // make a new one for each use instead of storing it.
    return [begin = data.constBegin()](std::size_t i) {
        const QCPCurveData &d = *(begin + static_cast<std::ptrdiff_t>(i));
        return QPointF(d.key, d.value);
    };
}

} // namespace

void FastCurve::syncIndex() const
{
    const std::size_t count = static_cast<std::size_t>(mDataContainer->size());
    const auto pointAt = pointReader(*mDataContainer);
    const std::size_t indexed = index_.size();
    // The count is compared first, so that pointAt is never asked for a point past the end. With
    // 1000 points indexed and 1500 present, unchanged points 0 and 999 mean a grown curve, and the
    // index is merely extended. A different curve that agrees in both points would pass as grown,
    // which is why setReadout clears the index itself.
    if (indexed > 0 && (count < indexed || pointAt(0) != indexedFirst_ || pointAt(indexed - 1) != indexedLast_))
        index_.clear();
    if (count == 0)
        return;
    index_.extend(count, pointAt);
    indexedFirst_ = pointAt(0);
    indexedLast_ = pointAt(count - 1);
}

NearestPoint::Hit FastCurve::nearest(double x, double y, NearestPoint::Scale scale) const
{
    // Brings the index up to date first, so points added since the last query are found too.
    // Although the method is const, it may change the mutable index.
    syncIndex();
    return index_.nearest(x, y, scale, pointReader(*mDataContainer));
}

bool FastCurve::drawsFast() const
{
    // The fast path strokes a plain line and nothing else: scatter points, fills and selected
    // parts need the base class. Both axes must be linear because AxisMap cannot follow a
    // logarithmic one.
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
    // The area given to the polyline reaches past the clip rect by the pen width plus 2, which is
    // 5 pixels for a pen of 3. A line running just outside still shows part of its width inside,
    // so it has to count as near.
    const double margin = mPen.widthF() + 2.0;
    ChartDrawing::PixelPolyline polyline(QRectF(clipRect()).adjusted(-margin, -margin, margin, margin));
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it) {
        const double k = keyMap(it->key), v = valueMap(it->value);
        // With a vertical key axis the key is the y pixel, hence the swap.
        polyline.add(keyHorizontal ? QPointF(k, v) : QPointF(v, k));
    }
    const QPolygonF &pixels = polyline.finish();
    // The plain pen is enough, since drawsFast has ruled out a selection.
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

    // The plot is the QObject parent of these items and deletes them, so DepthFrame below needs no
    // member. Items of one layer paint in the order of creation, which puts the read-out above the
    // band.
    band_ = new ZoomBand(this);
    readout_ = new ReadoutOverlay(this);
    // The read-out follows the pointer also while no button is held.
    setMouseTracking(true);
    new DepthFrame(this);
    // The layer has to exist before the shadow is constructed, because the shadow is placed on it
    // by name.
    addLayer(QStringLiteral("legendShadow"), layer(QStringLiteral("legend")), limBelow);
    legendShadow_ = new LegendShadow(this, QStringLiteral("legendShadow"));
    legendShadow_->setVisible(false);

    // A coarse timer may be off by 5 percent, which would make the animation's frames uneven.
    zoomTimer_.setTimerType(Qt::PreciseTimer);
    connect(&zoomTimer_, &QTimer::timeout, this, &VespralChart::zoomAnimationTick);
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(kRepaintIntervalMs);
    connect(&repaintTimer_, &QTimer::timeout, this, [this] { replot(); });
}

// The graph registers itself with the plot of its axes in its constructor, and the plot then owns
// it. Remove it through the plot.
FastGraph *VespralChart::addFastGraph() { return new FastGraph(xAxis, yAxis); }
FastCurve *VespralChart::addFastCurve() { return new FastCurve(xAxis, yAxis); }

void VespralChart::setHomeRange(const QCPRange &x, const QCPRange &y)
{
    homeX_ = x;
    homeY_ = y;
    // The timer stops first, or its next tick would move the view back toward the old zoom target.
    // No signal is emitted and no repaint requested here; a caller that needs them uses undoZoom
    // or repaints itself.
    zoomTimer_.stop();
    zoomStack_.clear();
    zoomed_ = false;
    applyView({x, y});
}

void VespralChart::setZoomSteps(int steps) { zoomSteps_ = steps; }
bool VespralChart::isZoomed() const { return zoomed_; }

void VespralChart::undoZoom()
{
    // An animation cut short here does not emit zoomed(). When unzoomed() goes out, the ranges are
    // already the full view, while the repaint is still pending.
    zoomTimer_.stop();
    zoomStack_.clear();
    zoomed_ = false;
    applyView({homeX_, homeY_});
    requestRepaint();
    Q_EMIT unzoomed();
}

void VespralChart::setView3D(bool on)
{
    // The margins for the depth and the paint order of the graphs follow in updateLayout, which
    // the repaint runs.
    view3D_ = on;
    requestRepaint();
}

bool VespralChart::view3D() const { return view3D_; }

QPointF VespralChart::depthOffset() const
{
    // A viewport 800 pixels wide gives (40, -14). The height is negative because pixel rows count
    // downward and the depth goes up.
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
    // A running timer is not restarted, so a steady stream of calls cannot put the repaint off: it
    // comes one interval after the first of them.
    if (!repaintTimer_.isActive())
        repaintTimer_.start();
}

void VespralChart::setBackgroundGradient(const QColor &end)
{
    QLinearGradient gradient(0, 0, 0, 1);
    // In this mode the gradient's 0 to 1 spans whatever is filled, so a resize needs no new
    // gradient. The axis rect's own brush is cleared below to let the gradient show through.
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
    // The same font for selected entries keeps the legend's look and size when one is selected.
    legend->setSelectedFont(font);
    // Without swatches the padding must go to 0 as well, or the text would stay indented.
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
    // Out of the way of zooming, panning and the context menu.
    hideReadout();
    // A second button pressed during a drag does not replace it, so dragStart_ keeps belonging to
    // the drag under way.
    if (drag_ == Drag::None) {
        if (event->button() == Qt::LeftButton) {
            drag_ = event->modifiers() & Qt::ShiftModifier ? Drag::Select : Drag::Zoom;
            dragStart_ = event->pos();
        } else if (event->button() == Qt::MiddleButton) {
            // A zoom still running would overwrite the panned ranges at its next tick, so it jumps
            // to its end before the starting view is recorded.
            finishZoomAnimation();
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
    if (drag_ == Drag::Zoom || drag_ == Drag::Select) {
        band_->setRect(QRect(dragStart_, pos).normalized());
        const QPoint moved = pos - dragStart_;
        // The band stays hidden until the pointer has moved 4 pixels in at least one direction,
        // the same limit by which the release tells a click from a drag.
        band_->setVisible(std::abs(moved.x()) >= kMinDragPixels || std::abs(moved.y()) >= kMinDragPixels);
        band_->layer()->replot();
    } else if (drag_ == Drag::Pan) {
        // Shift by what the pointer moved in the view as it was when the drag began.
        applyView(panStartView_);
        // The content follows the pointer: with 0 to 10 shown over 200 pixels, a move of 40 to the
        // right gives dx = -2 and the range -2 to 8. Starting from the recorded view each time
        // keeps rounding errors from adding up over many moves.
        const double dx = xAxis->pixelToCoord(dragStart_.x()) - xAxis->pixelToCoord(pos.x());
        const double dy = yAxis->pixelToCoord(dragStart_.y()) - yAxis->pixelToCoord(pos.y());
        applyView({panStartView_.x + dx, panStartView_.y + dy});
        requestRepaint();
    } else if (event->buttons() == Qt::NoButton) {
        showReadoutAt(pos);
    }
    QCustomPlot::mouseMoveEvent(event);
}

void VespralChart::mouseReleaseEvent(QMouseEvent *event)
{
    if ((drag_ == Drag::Zoom || drag_ == Drag::Select) && event->button() == Qt::LeftButton) {
        const bool select = drag_ == Drag::Select;
        // Ended before any signal goes out, so a slot already finds the chart without a drag.
        drag_ = Drag::None;
        const QPoint moved = event->pos() - dragStart_;
        if (std::abs(moved.x()) < kMinDragPixels && std::abs(moved.y()) < kMinDragPixels) {
            // Changes no view for so short a move; it hides a band left over when the pointer went
            // further out and came back.
            finishDrag(event->pos());
            Q_EMIT clicked();
        } else if (select) {
            band_->setVisible(false);
            band_->layer()->replot();
            // The pixel y grows downward, so the end of a downward drag is the lower value.
            // QCPRange swaps bounds given the wrong way round, so the direction of the drag does
            // not matter here, unlike for the zoom.
            Q_EMIT selected(QCPRange(xAxis->pixelToCoord(dragStart_.x()), xAxis->pixelToCoord(event->pos().x())),
                            QCPRange(yAxis->pixelToCoord(event->pos().y()), yAxis->pixelToCoord(dragStart_.y())));
        } else {
            finishDrag(event->pos());
        }
    } else if (drag_ == Drag::Pan && event->button() == Qt::MiddleButton) {
        // The last move has already set the view. Panning leaves zoomed_ and the zoom stack as
        // they were.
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
    // Only a drag to the right and down can zoom: a move of (50, 30) does, while (50, 2) is too
    // thin and changes nothing. Moves such as (-50, 30) or (50, -30) go on to undoZoom.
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
    // A drag may begin or end on the labels, so just the part over the axis rect counts. Less than
    // 2 pixels of it would give a range of almost no width.
    const QRect r = rect.normalized() & axisRect()->rect();
    if (r.width() < 2 || r.height() < 2)
        return;
    // Comes before the conversion below, which reads the current ranges; they must be those of a
    // finished zoom, not of a step in between.
    finishZoomAnimation();
    const View target{QCPRange(xAxis->pixelToCoord(r.left()), xAxis->pixelToCoord(r.right())),
                      QCPRange(yAxis->pixelToCoord(r.bottom()), yAxis->pixelToCoord(r.top()))};
    // The stack records the targets, and its size is the zoom depth. Single entries are not taken
    // off again: returning to the full view clears them all.
    zoomStack_.push_back(target);
    zoomed_ = true;
    startZoomAnimation(target);
}

void VespralChart::finishZoomAnimation()
{
    // Does nothing when no zoom is running. Otherwise it skips to the target and emits the
    // zoomed() which the last tick would have sent; the repaint is left to what the caller does
    // next.
    if (!zoomTimer_.isActive())
        return;
    zoomTimer_.stop();
    applyView(zoomTo_);
    Q_EMIT zoomed();
}

void VespralChart::wheelEvent(QWheelEvent *event)
{
    QCustomPlot::wheelEvent(event);
    // Qt reports 120 for one notch of a common wheel, and finer devices report parts of it. So 240
    // zooms by 1.5625, 60 by about 1.118 and -120 by 0.8. During a drag the wheel is ignored,
    // because the drag relies on the view it began in.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0.0 && drag_ == Drag::None)
        zoomAround(event->position(), std::pow(kWheelZoomFactor, notches));
    event->accept();
}

void VespralChart::zoomAround(const QPointF &pixel, double factor)
{
    // Written as a negation so that a NaN factor is turned away too.
    if (!(factor > 0.0) || factor == 1.0 || !axisRect()->rect().contains(pixel.toPoint()))
        return;
    finishZoomAnimation();
    const double cx = xAxis->pixelToCoord(pixel.x());
    const double cy = yAxis->pixelToCoord(pixel.y());
    auto around = [factor](const QCPRange &r, double c) {
        // Shrinks the distance from c to each bound, so c keeps its pixel. The range 0 to 10
        // zoomed by 1.25 around 2 becomes 0.4 to 8.4, and 2 still lies a fifth of the way along.
        return QCPRange(c + (r.lower - c) / factor, c + (r.upper - c) / factor);
    };
    const View target{around(xAxis->range(), cx), around(yAxis->range(), cy)};
    // Zooming in and out again by the same notches comes back to the full view, rounding aside.
    const double fullView = 1.0 - 1e-9;
    // One axis reaching its full size is enough. With a full width of 10, zooming 8 out by 0.8
    // gives 10 and ends in undoZoom. When nothing is zoomed, the call has no effect.
    if (factor < 1.0 && (target.x.size() >= homeX_.size() * fullView || target.y.size() >= homeY_.size() * fullView)) {
        // Out as far as the full view: that is the full view, as a rectangle dragged back gives it.
        if (zoomed_)
            undoZoom();
        return;
    }
    zoomStack_.push_back(target);
    zoomed_ = true;
    applyView(target);
    requestRepaint();
    Q_EMIT zoomed();
    // The ring was placed for the old ranges, and another point may now be nearest to the pointer.
    if (readout_->visible())
        showReadoutAt(pixel.toPoint());
}

void VespralChart::leaveEvent(QEvent *event)
{
    hideReadout();
    QCustomPlot::leaveEvent(event);
}

QString VespralChart::readoutText() const { return readout_->visible() ? readout_->text() : QString(); }

void VespralChart::hideReadout()
{
    // Presses and leaving the window call this each time; without the test they would replot the
    // overlay for nothing.
    if (!readout_->visible())
        return;
    readout_->clear();
    readout_->layer()->replot();
}

void VespralChart::showReadoutAt(const QPoint &pos)
{
    if (!axisRect()->rect().contains(pos)) {
        hideReadout();
        return;
    }
    // The nearest point of the nearest curve: a time-graph curve by its sorted keys, a portrait
    // through its index; never a scan of all points.
    double bestDistance = std::numeric_limits<double>::infinity();
    QPointF mark;
    QString text;
    for (int i = 0; i < plottableCount(); ++i) {
        QCPAbstractPlottable *p = plottable(i);
        // Hidden series and those marked with kNoReadout must not win over the curve they repeat
        // or stand in for.
        if (!p->visible() || !p->keyAxis() || !p->valueAxis() || p->property(kNoReadout).toBool())
            continue;
        const QCPAxis *keys = p->keyAxis();
        const QCPAxis *values = p->valueAxis();
        auto pixelOf = [keys, values](double key, double value) {
            return QPointF(keys->coordToPixel(key), values->coordToPixel(value));
        };
        if (auto *graph = qobject_cast<FastGraph *>(p)) {
            // Picks the point by key alone, so on a steep stretch another point may be closer on
            // the screen. The distance that competes with the other curves is still the full one
            // in pixels.
            const std::int64_t at = graph->nearestPoint(keys->pixelToCoord(pos.x()));
            if (at < 0)
                continue;
            const QCPGraphData d = graph->point(at);
            const QPointF pixel = pixelOf(d.key, d.value);
            const double distance = QLineF(pixel, pos).length();
            if (distance < bestDistance) {
                bestDistance = distance;
                mark = pixel;
                ChartReadout::GraphCurve curve = graph->readout();
                if (curve.name.isEmpty())
                    curve.name = graph->name();
                // The text and the row use the curve's own numbering, which differs from the drawn
                // one when a spline run has left points out.
                const std::int64_t point = graph->curveIndex(at);
                text = ChartReadout::graphText(curve, point, d.value, readoutLanguage_);
                appendLine(text, ColumnNote::text(graph->columnCut(), noteLanguage(readoutLanguage_)));
                appendLine(text, rowLine(graph->sampleRows(), curve.smoothing, point, readoutLanguage_));
            }
        } else if (auto *portrait = qobject_cast<FastCurve *>(p)) {
            // Pixels per unit on each axis, without sign because the y pixels run downward. They
            // make the portrait's distance comparable with the pixel distances of the graphs.
            const NearestPoint::Scale scale{std::abs(keys->coordToPixel(1.0) - keys->coordToPixel(0.0)),
                                            std::abs(values->coordToPixel(1.0) - values->coordToPixel(0.0))};
            const NearestPoint::Hit hit =
                portrait->nearest(keys->pixelToCoord(pos.x()), values->pixelToCoord(pos.y()), scale);
            // The strict comparison leaves a tie to the series met first.
            if (!hit.found() || !(hit.distance < bestDistance))
                continue;
            const QCPCurveData &d = *(portrait->data()->constBegin() + hit.index);
            bestDistance = hit.distance;
            mark = pixelOf(d.key, d.value);
            ChartReadout::PortraitCurve curve = portrait->readout();
            if (curve.name.isEmpty())
                curve.name = portrait->name();
            text = ChartReadout::portraitText(curve, hit.index, d.key, d.value, readoutLanguage_);
            appendLine(text, ColumnNote::text(portrait->xColumnCut(), curve.xName, portrait->yColumnCut(),
                                              curve.yName, noteLanguage(readoutLanguage_)));
            appendLine(text, rowLine(portrait->sampleRows(), curve.smoothing, hit.index, readoutLanguage_));
        }
    }
    // The note goes under a point's text and does not appear by itself. With no text the overlay
    // is still shown, for its crosshair.
    if (!text.isEmpty() && !readoutNote_.isEmpty())
        text += QLatin1Char('\n') + readoutNote_;
    readout_->show(pos, mark, text);
    readout_->layer()->replot();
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
    // Ten steps give a tick each 30 ms; sixty would give 5 ms and are held to 16.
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
    // The end sets the target itself, free of interpolation rounding. The timer is stopped first,
    // so slots of zoomed() see no animation running.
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
    // Graph 0 has the front slot, so three graphs have to be painted in the order 2, 1, 0.
    if (view3D_)
        std::reverse(wanted.begin(), wanted.end());
    int last = -1;
    bool ordered = true;
    for (QCPGraph *g : wanted) {
        const int at = g->layer() ? int(g->layer()->children().indexOf(g)) : -1;
        // Positions that already rise mean there is nothing to do, which spares the layers a
        // rebuild at each layout.
        if (at < last) {
            ordered = false;
            break;
        }
        last = at;
    }
    if (ordered)
        return;
    // Setting the layer a graph is already on takes it out and appends it at the end, so going
    // through the wanted order leaves the layer in that order.
    for (QCPGraph *g : wanted)
        g->setLayer(g->layer());
}

void VespralChart::updateLayout()
{
    if (view3D_) {
        const QPointF d = depthOffset();
        // Room above and to the right for the back wall, rounded up to whole pixels. The depth
        // depends on the viewport's width, so it is worked out anew here, before the base class
        // places the axis rect within these margins.
        plotLayout()->setMargins(QMargins(0, int(std::ceil(-d.y())), int(std::ceil(d.x())), 0));
    } else {
        plotLayout()->setMargins(QMargins());
    }
    orderGraphsForDepth();
    QCustomPlot::updateLayout();
}
