/*
 * Strokes, fills and reduces polylines in which non-finite points mark gaps. The two painting
 * functions split the points into finite runs and the runs into short chunks, and leave the
 * painter's pen and antialiasing as they found them. PixelPolyline works before painting: points
 * go in one by one, are clipped and thinned, and finish() hands out runs separated by NaN points,
 * the form that the painting functions accept.
 */
#include "app/ChartDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ChartDrawing {
namespace {

bool isGap(const QPointF &p) { return !std::isfinite(p.x()) || !std::isfinite(p.y()); }

// Calls run(first, count) for every stretch of finite points.
template <typename Run>
void forEachRun(const QPointF *points, int count, Run run)
{
    int i = 0;
    while (i < count) {
        while (i < count && isGap(points[i]))
            ++i;
        const int start = i;
        while (i < count && !isGap(points[i]))
            ++i;
        if (i > start)
            run(points + start, i - start);
    }
}

double cross(QPointF a, QPointF b) { return a.x() * b.y() - a.y() * b.x(); }

} // namespace

bool isDenseColumns(const QPointF *points, int count)
{
    // Only the first and last x count. A full chunk of 17 points has 16 steps, so it is dense when
    // it spans less than 12 pixels.
    return count > 1 && std::abs(points[count - 1].x() - points[0].x()) < kDenseStep * (count - 1);
}

void strokePolyline(QPainter *painter, const QPointF *points, int count, bool vectorized, QPointF offset,
                    Columns columns)
{
    if (painter->pen().style() == Qt::NoPen)
        return;
    const QPen original = painter->pen();
    if (!vectorized && qFuzzyCompare(original.widthF(), 1.0)) {
        QPen cosmetic = original;
        cosmetic.setWidth(0);
        painter->setPen(cosmetic);
    }
    // Read after the pen change above: a pen turned cosmetic has width 0 and is drawn in one
    // piece.
    const bool chunked = painter->pen().widthF() > 1.0;
    const bool shifted = !offset.isNull();
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    if (shifted) {
        painter->save();
        painter->translate(offset);
    }
    forEachRun(points, count, [&](const QPointF *run, int n) {
        if (!chunked) {
            painter->drawPolyline(run, n);
            return;
        }
        // Consecutive chunks share their end point, so the line stays joined.
        for (int s = 0; s < n - 1; s += kStrokeChunk) {
            // A run of 40 points gives the chunks 0 to 16, 16 to 32 and 32 to 39.
            const int m = std::min(kStrokeChunk + 1, n - s);
            if (antialiased && columns == Columns::Aliased)
                painter->setRenderHint(QPainter::Antialiasing, !isDenseColumns(run + s, m));
            painter->drawPolyline(run + s, m);
        }
        // The chunk loop needs two points, so a lone point is drawn here.
        if (n == 1)
            painter->drawPolyline(run, 1);
    });
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
    if (shifted)
        painter->restore();
    // Must come last: the state was saved with the cosmetic pen already set, and restore() brings
    // that pen back.
    painter->setPen(original);
}

void fillRibbon(QPainter *painter, const QPointF *points, int count, QPointF front, QPointF back, Columns columns)
{
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    const QPointF depth = back - front;
    QPolygonF poly;
    // A full chunk takes 5 points for each of 16 quads, 1 for the end and 15 for the walk back:
    // 96, within the 98 reserved.
    poly.reserve(6 * kStrokeChunk + 2);
    forEachRun(points, count, [&](const QPointF *run, int n) {
        for (int s = 0; s < n - 1; s += kStrokeChunk) {
            const int e = std::min(s + kStrokeChunk, n - 1);
            // Each quad starts and ends at its front point; the walk back along the front line
            // at the end cancels the edges that join the quads.
            poly.clear();
            for (int i = s; i < e; ++i) {
                const QPointF a = run[i] + front, b = run[i + 1] + front;
                poly << a;
                // The sign tells on which side of the segment the depth lies. Reversing the corner
                // order for a negative sign gives all quads one direction, so where they overlap
                // under WindingFill the windings add up instead of cancelling.
                if (cross(b - a, depth) >= 0)
                    poly << b << b + depth << a + depth;
                else
                    poly << a + depth << b + depth << b;
                poly << a;
            }
            poly << run[e] + front;
            // Stops at s + 1, since the polygon closes itself to its first point.
            for (int i = e - 1; i > s; --i)
                poly << run[i] + front;
            if (antialiased && columns == Columns::Aliased)
                painter->setRenderHint(QPainter::Antialiasing, !isDenseColumns(run + s, e - s + 1));
            painter->drawPolygon(poly, Qt::WindingFill);
        }
    });
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

QColor ribbonShade(const QColor &lineColor)
{
    const QColor c = lineColor.toRgb();
    // Moves a channel 55 percent of the way to 255 in whole numbers: 0 becomes 140, 100 becomes
    // 185 and 255 stays.
    auto toward = [](int v) { return v + (255 - v) * 55 / 100; };
    return QColor(toward(c.red()), toward(c.green()), toward(c.blue()), c.alpha());
}

PixelPolyline::PixelPolyline(const QRectF &clip) : clip_(clip.normalized()) {}

// One bit for each side crossed, 0 when inside or on the border; left of and above the rectangle
// gives 5. Two points sharing a bit lie beyond the same side. NaN would also give 0, so gaps must
// be sorted out beforehand.
int PixelPolyline::outcode(QPointF p) const
{
    int code = 0;
    if (p.x() < clip_.left())
        code |= 1;
    else if (p.x() > clip_.right())
        code |= 2;
    if (p.y() < clip_.top())
        code |= 4;
    else if (p.y() > clip_.bottom())
        code |= 8;
    return code;
}

// Liang-Barsky clipping of a to b against the clip rectangle.
bool PixelPolyline::clipSegment(QPointF &a, QPointF &b) const
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - clip_.left(), clip_.right() - a.x(), a.y() - clip_.top(), clip_.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side: it is either wholly outside it or not limited by
        // it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        // Negative p means the segment enters across this side and raises t0, positive means it
        // leaves and lowers t1. From x = -50 to 50 with the left side at 0, t0 becomes 0.5 and the
        // clipped start lies at x = 0.
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both results are measured from the original start, which the next line overwrites.
    const QPointF start = a;
    a = start + QPointF(dx * t0, dy * t0);
    b = start + QPointF(dx * t1, dy * t1);
    return true;
}

void PixelPolyline::startRun(QPointF p)
{
    inRun_ = true;
    hasPending_ = false;
    out_ << p;
    lastKept_ = p;
}

void PixelPolyline::endRun()
{
    if (!inRun_)
        return;
    // The last merged point is written out after all, so the run ends where the curve does and not
    // up to half a pixel short.
    if (hasPending_)
        out_ << pending_;
    out_ << QPointF(qQNaN(), qQNaN());
    inRun_ = false;
    hasPending_ = false;
}

void PixelPolyline::addSlow(QPointF p)
{
    if (isGap(p)) {
        endRun();
        hasPrev_ = false;
        return;
    }
    const int code = outcode(p);
    // A first point outside draws nothing yet; it only serves as the start of the next segment.
    if (!hasPrev_) {
        if (code == 0)
            startRun(p);
    } else if ((prevCode_ | code) == 0) {
        append(p);
    } else if ((prevCode_ & code) == 0) {
        QPointF a = prev_, b = p;
        if (!clipSegment(a, b)) {
            endRun();
        } else {
            // Coming from outside, the line reappears at the entry point a, which begins a new
            // run. If p is outside too, the run is closed again below and holds just the part that
            // crosses the rectangle.
            if (prevCode_ != 0) {
                endRun();
                startRun(a);
            }
            append(b);
            if (code != 0)
                endRun();
        }
    }
    // Both ends beyond the same side: nothing of the segment shows.
    else {
        endRun();
    }
    // Keeps the unclipped point, so the next segment is clipped along its true direction.
    prev_ = p;
    prevCode_ = code;
    hasPrev_ = true;
}

// The reference points into this object, which must outlive its use.
const QPolygonF &PixelPolyline::finish()
{
    endRun();
    return out_;
}

} // namespace ChartDrawing
