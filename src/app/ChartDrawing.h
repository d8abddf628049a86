#pragma once
// Drawing primitives of our chart series: chunked strokes, 3D ribbons and the pixel polyline
// reduction of long parametric curves.

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

class QPainter;

namespace ChartDrawing {

// QPainter joins every vertex of a wide polyline, which grows far worse than linearly with its
// length; strokes of this many points keep it fast.
constexpr int kStrokeChunk = 256;

// Strokes the polyline with the painter's pen, shifted by offset; NaN points break it.
// A pen of width 1 becomes cosmetic unless vectorized (same look, much faster).
void strokePolyline(QPainter *painter, const QPointF *points, int count, bool vectorized,
                    QPointF offset = {});

// Fills the band swept by the polyline between the two offsets with the painter's brush;
// NaN points break it. Every segment's quad winds the same way, so folds leave no holes.
void fillRibbon(QPainter *painter, const QPointF *points, int count, QPointF front, QPointF back);

// The colour of a ribbon's face: the series colour moved toward white.
QColor ribbonShade(const QColor &lineColor);

// Builds the pixel polyline of a curve from its points in drawing order: segments outside the
// clip rectangle are dropped or clipped, and a point closer than half a pixel to the last kept
// one is merged into it (the final point of every run is kept). Runs are separated by NaN points.
class PixelPolyline
{
public:
    explicit PixelPolyline(const QRectF &clip);
    void reserve(int count) { out_.reserve(count); }
    void add(QPointF p);
    // Ends the polyline and returns it.
    const QPolygonF &finish();

private:
    int outcode(QPointF p) const;
    bool clipSegment(QPointF &a, QPointF &b) const;
    void startRun(QPointF p);
    void append(QPointF p);
    void endRun();

    QRectF clip_;
    QPolygonF out_;
    QPointF prev_;
    int prevCode_ = 0;
    bool hasPrev_ = false;
    bool inRun_ = false;
    QPointF lastKept_;
    QPointF pending_;
    bool hasPending_ = false;
};

} // namespace ChartDrawing
