#pragma once
// Our chart on top of QCustomPlot: zoom by dragging a rectangle (animated, with a zoom stack),
// zoomed/unzoomed signals, middle-button panning, the pseudo-3D view of the time graph,
// coalesced repaints, and series that draw millions of points fast.

#include <qcustomplot.h>

// A time-graph series: x ascending, adaptive sampling on, wide lines stroked in chunks.
class FastGraph : public QCPGraph
{
    Q_OBJECT
public:
    FastGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

protected:
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override;
};

// A portrait series: points in insertion order, points closer than half a pixel merged.
class FastCurve : public QCPCurve
{
    Q_OBJECT
public:
    FastCurve(QCPAxis *keyAxis, QCPAxis *valueAxis);

protected:
    void draw(QCPPainter *painter) override;
};

class VespralChart : public QCustomPlot
{
    Q_OBJECT
public:
    explicit VespralChart(QWidget *parent = nullptr);

    // The full view, to which undoZoom() returns.
    void setHomeRange(const QCPRange &x, const QCPRange &y);
    // Steps of the animated zoom (TeeChart's AnimatedZoomSteps).
    void setZoomSteps(int steps);
    bool isZoomed() const;
    // Returns to the full view and always emits unzoomed().
    void undoZoom();

    // Pseudo-3D view: each graph a ribbon in its own depth slot.
    void setView3D(bool on);
    bool view3D() const;

    // Repaint soon, at most at the screen's refresh rate; many calls give one repaint.
    void requestRepaint();

Q_SIGNALS:
    void zoomed();
    void unzoomed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCPRange homeX_{0, 1};
    QCPRange homeY_{-1, 1};
    int zoomSteps_ = 10;
    bool zoomed_ = false;
    bool view3D_ = false;
};
