#pragma once
// Our chart on top of QCustomPlot: zoom by dragging a rectangle (animated, with a zoom stack),
// zoomed/unzoomed signals, middle-button panning, the pseudo-3D view of the time graph,
// coalesced repaints, and series that draw millions of points fast.

#include "core/analysis/ChartReadout.h"
#include "core/analysis/NearestPoint.h"
#include "core/data/ColumnCut.h"

#include <qcustomplot.h>

#include <QElapsedTimer>
#include <QTimer>
#include <QVector>

#include <memory>

class CurvePrefix;
class DrawnCurve;
class VespralChart;

// A time-graph series: x ascending, adaptive sampling on, wide lines stroked in chunks.
// In the chart's 3D view it is drawn as a ribbon in its own depth slot.
class FastGraph : public QCPGraph
{
    Q_OBJECT
public:
    FastGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // How the curve was made, for the read-out under the pointer.
    void setReadout(const ChartReadout::GraphCurve &curve) { readout_ = curve; }
    const ChartReadout::GraphCurve &readout() const { return readout_; }
    // What of its column the curve holds, for the read-out's note on empty cells.
    void setColumnCut(const ColumnCut &cut, SampleRows rows = {})
    {
        cut_ = cut;
        rows_ = std::move(rows);
    }
    const ColumnCut &columnCut() const { return cut_; }
    const SampleRows &sampleRows() const { return rows_; }

    // A curve drawn from its compact source at the chart's resolution, in place of the data
    // container's points (which stay empty meanwhile); null to draw the container again.
    void setCurve(std::shared_ptr<const DrawnCurve> curve);
    const DrawnCurve *curve() const { return curve_.get(); }
    // Shows only the curve's points before end, as an animation draws them on; a spline run
    // leaves out the points at the samples. setCurve shows the whole curve again.
    void showFirst(std::int64_t end, bool skipSamples);
    // Removes the curve and the container's points.
    void clearPoints();
    // The points drawn, from the curve or the container: their count and point i.
    std::int64_t pointCount() const;
    QCPGraphData point(std::int64_t i) const;
    // The point whose key is nearest to key, the earlier on a tie; -1 when there is none.
    std::int64_t nearestPoint(double key) const;
    // The curve's own index of drawn point i: past the points that a spline run left out.
    std::int64_t curveIndex(std::int64_t i) const;

    // QCustomPlot's one-dimensional interface over the points drawn.
    int dataCount() const override;
    double dataMainKey(int index) const override;
    double dataSortKey(int index) const override;
    double dataMainValue(int index) const override;
    QCPRange dataValueRange(int index) const override;
    QPointF dataPixelPosition(int index) const override;
    int findBegin(double sortKey, bool expandedRange = true) const override;
    int findEnd(double sortKey, bool expandedRange = true) const override;

    QCPRange getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter *painter) override;
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override;
    // The ribbons reach into the depth above and right of the axis rect.
    QRect clipRect() const override;

private:
    const VespralChart *chart() const;

    ChartReadout::GraphCurve readout_;
    CurvePrefix shown() const;

    std::shared_ptr<const DrawnCurve> curve_;
    std::int64_t shownEnd_ = 0;
    bool skipSamples_ = false;
    ColumnCut cut_;
    SampleRows rows_;
};

// A portrait series: points in insertion order, points closer than half a pixel merged.
class FastCurve : public QCPCurve
{
    Q_OBJECT
public:
    FastCurve(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // How the portrait was made, for the read-out under the pointer.
    void setReadout(const ChartReadout::PortraitCurve &curve);
    const ChartReadout::PortraitCurve &readout() const { return readout_; }
    // What of their columns the x and y values are (a phase portrait: x only).
    void setColumnCuts(const ColumnCut &x, const ColumnCut &y = {}, SampleRows rows = {})
    {
        xCut_ = x;
        yCut_ = y;
        rows_ = std::move(rows);
    }
    const SampleRows &sampleRows() const { return rows_; }
    const ColumnCut &xColumnCut() const { return xCut_; }
    const ColumnCut &yColumnCut() const { return yCut_; }

    // The point nearest to (x, y) at the given pixels per unit. The index over the points is
    // built on first use and follows a curve that grows; a curve drawn anew is indexed anew.
    NearestPoint::Hit nearest(double x, double y, NearestPoint::Scale scale) const;

protected:
    void draw(QCPPainter *painter) override;

private:
    bool drawsFast() const;
    void syncIndex() const;

    ChartReadout::PortraitCurve readout_;
    ColumnCut xCut_;
    ColumnCut yCut_;
    SampleRows rows_;
    mutable NearestPoint::CurveIndex index_;
    // The first and the last indexed point, to tell a grown curve from a replaced one.
    mutable QPointF indexedFirst_, indexedLast_;
};

class VespralChart : public QCustomPlot
{
    Q_OBJECT
public:
    explicit VespralChart(QWidget *parent = nullptr);

    // Series on the bottom and left axes.
    FastGraph *addFastGraph();
    FastCurve *addFastCurve();

    // The full view, to which undoZoom() returns.
    void setHomeRange(const QCPRange &x, const QCPRange &y);
    QCPRange homeRangeX() const { return homeX_; }
    QCPRange homeRangeY() const { return homeY_; }
    // Steps of the animated zoom; the animation lasts
    // kZoomAnimationMs whatever the steps, 1 or less zooms at once.
    void setZoomSteps(int steps);
    int zoomSteps() const { return zoomSteps_; }
    bool isZoomed() const;
    // Zooms done since the last return to the full view.
    int zoomDepth() const { return int(zoomStack_.size()); }
    bool isZoomAnimating() const { return zoomTimer_.isActive(); }
    // Returns to the full view and always emits unzoomed().
    void undoZoom();

    // Pseudo-3D view: each graph a ribbon in its own depth slot.
    void setView3D(bool on);
    bool view3D() const;
    // The whole 3D depth as a pixel offset (right and up) for the current viewport.
    QPointF depthOffset() const;
    // Depth slot of a graph (its index among the chart's graphs) and the number of slots.
    int depthSlot(const QCPGraph *graph) const;
    int depthSlotCount() const { return graphCount(); }

    // The read-out under the pointer: a thin crosshair and, for the nearest point of the
    // nearest curve, what it stands for. Its text, empty while none is shown.
    QString readoutText() const;
    void setReadoutLanguage(ChartReadout::Language language) { readoutLanguage_ = language; }
    ChartReadout::Language readoutLanguage() const { return readoutLanguage_; }
    // Shows the read-out for the pointer at pos (widget pixels), as a mouse move does.
    void showReadoutAt(const QPoint &pos);
    void hideReadout();

    // Zooms by factor (above 1 in, below 1 out) around the pixel, as the mouse wheel does: onto
    // the zoom stack of the rectangle zoom; zooming out to the full view undoes the zoom.
    void zoomAround(const QPointF &pixel, double factor);
    // Each notch of the wheel zooms by this factor.
    static constexpr double kWheelZoomFactor = 1.25;

    // Repaint soon, at most at the screen's refresh rate; many calls give one repaint.
    void requestRepaint();

    // Vertical gradient of the whole chart from white at the top to end at the bottom.
    void setBackgroundGradient(const QColor &end);
    // Legend font (Verdana, else Liberation Sans, 12 px bold), colour swatches 30 px wide or
    // none, and optionally a grey 5 x 5 px shadow.
    void styleLegend(bool swatches, bool shadow);

    static constexpr int kZoomAnimationMs = 300;
    static constexpr int kRepaintIntervalMs = 16;
    static constexpr double kDepthPercent = 5.0;
    static constexpr double kDepthVerticalPixels = 14.0;
    // A drag shorter than this in both directions is a click.
    static constexpr int kMinDragPixels = 4;

    // A plottable with this property set true is left out of the read-out (an overlay that
    // repeats points of another).
    static constexpr const char *kNoReadout = "vespralNoReadout";
    // A line appended to the read-out's text (what the time window holds); empty for none.
    void setReadoutNote(const QString &note) { readoutNote_ = note; }

Q_SIGNALS:
    void zoomed();
    void unzoomed();
    // Shift+drag: the rectangle dragged, in the bottom and left axes' coordinates.
    void selected(const QCPRange &x, const QCPRange &y);
    // A click of the left button that dragged nothing.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void updateLayout() override;

private:
    struct View
    {
        QCPRange x, y;
    };
    enum class Drag { None, Zoom, Pan, Select };

    View currentView() const;
    void applyView(const View &view);
    void finishDrag(const QPoint &end);
    void zoomToPixels(const QRect &rect);
    void startZoomAnimation(const View &target);
    void finishZoomAnimation();
    void zoomAnimationTick();
    void orderGraphsForDepth();

    QCPRange homeX_{0, 1};
    QCPRange homeY_{-1, 1};
    int zoomSteps_ = 10;
    bool zoomed_ = false;
    bool view3D_ = false;
    QVector<View> zoomStack_;

    Drag drag_ = Drag::None;
    QPoint dragStart_;
    View panStartView_;
    class ZoomBand *band_ = nullptr;
    class LegendShadow *legendShadow_ = nullptr;
    class ReadoutOverlay *readout_ = nullptr;
    ChartReadout::Language readoutLanguage_ = ChartReadout::Language::English;
    QString readoutNote_;

    QTimer zoomTimer_;
    QElapsedTimer zoomClock_;
    View zoomFrom_, zoomTo_;
    int zoomStepShown_ = 0;

    QTimer repaintTimer_;
};
