#pragma once
// Drawing primitives of our chart series: chunked strokes, 3D ribbons and the pixel polyline
// reduction of long parametric curves.

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <cmath>

class QPainter;

namespace ChartDrawing {

// QPainter joins every vertex of a wide polyline and rasterizes a long stroke's outline in many
// passes, so its time grows far faster than the length; short strokes keep it linear (measured
// on the time graph: 8 to 16 points per stroke are fastest, 256 take 3 times as long).
constexpr int kStrokeChunk = 16;

// A stretch of a time graph whose points advance less than this many pixels each is the
// adaptive sampling's min/max columns of dense data: a solid band, where antialiasing shows
// nothing but costs most of the drawing time.
constexpr double kDenseStep = 0.75;
enum class Columns { Antialiased, Aliased };
bool isDenseColumns(const QPointF *points, int count);

// Strokes the polyline with the painter's pen, shifted by offset; NaN points break it.
// A pen of width 1 becomes cosmetic unless vectorized (same look, much faster). With
// Columns::Aliased, dense column stretches are drawn without antialiasing.
void strokePolyline(QPainter *painter, const QPointF *points, int count, bool vectorized,
                    QPointF offset = {}, Columns columns = Columns::Antialiased);

// Fills the band swept by the polyline between the two offsets with the painter's brush;
// NaN points break it. Every segment's quad winds the same way, so folds leave no holes.
void fillRibbon(QPainter *painter, const QPointF *points, int count, QPointF front, QPointF back,
                Columns columns = Columns::Antialiased);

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
    void add(QPointF p)
    {
        // Most points continue a run inside the rectangle (NaN fails these tests too).
        if (inRun_ && prevCode_ == 0 && p.x() >= clip_.left() && p.x() <= clip_.right() && p.y() >= clip_.top()
            && p.y() <= clip_.bottom()) {
            append(p);
            prev_ = p;
            return;
        }
        addSlow(p);
    }
    // Ends the polyline and returns it.
    const QPolygonF &finish();

private:
    void addSlow(QPointF p);
    int outcode(QPointF p) const;
    bool clipSegment(QPointF &a, QPointF &b) const;
    void startRun(QPointF p);
    void append(QPointF p)
    {
        if (std::abs(p.x() - lastKept_.x()) < 0.5 && std::abs(p.y() - lastKept_.y()) < 0.5) {
            pending_ = p;
            hasPending_ = true;
            return;
        }
        out_ << p;
        lastKept_ = p;
        hasPending_ = false;
    }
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
