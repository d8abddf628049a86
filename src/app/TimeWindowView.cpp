/*
 * Marks one time window on five charts and turns drags on them into that window. Rows are the
 * common measure: a drag is converted to row numbers and handed to the shared TimeWindow, whose
 * changed signal runs showAll(); the select methods draw nothing themselves. Bands are half-open,
 * so a band's last row is end - 1, and each mark method converts them to its chart's coordinates,
 * shares or curve points. Before a replot the chart's own marks are checked again, so that they
 * follow a curve whose number of points has changed.
 */
#include "app/TimeWindowView.h"

#include "app/ColourRuns.h"
#include "app/DelayPortraitTab.h"
#include "app/Localisation.h"
#include "app/GraphTab.h"
#include "app/RecurrenceView.h"
#include "app/SpectrumTab.h"
#include "app/VespralChart.h"

#include <QShortcut>

#include <cmath>

// Bands across a chart's plotting area: spans of the horizontal axis drawn from bottom to top,
// and of the vertical axis from left to right, in the axes' coordinates or as shares of the area.
// One layerable for any number of bands: a trajectory that passes a region many times makes many.
class RowBands : public QCPLayerable
{
public:
    // The layer must exist by now, or the bands end up on none and are not drawn; bandsOn() sees
    // to that.
    explicit RowBands(QCustomPlot *chart) : QCPLayerable(chart, QStringLiteral("overlay"))
    {
        setObjectName(QStringLiteral("TimeWindowBands"));
        setVisible(false);
    }

    // Spans of the horizontal axis; ratio: shares 0 .. 1 of the area's width, else coordinates.
    void setColumns(std::vector<std::pair<double, double>> spans, bool ratio)
    {
        columns_ = std::move(spans);
        columnsRatio_ = ratio;
        // Visible as long as either list holds something, so emptying the columns does not hide
        // rows that are still set.
        setVisible(!columns_.empty() || !rows_.empty());
    }
    // Spans of the vertical axis as shares of the area's height from its bottom.
    void setRows(std::vector<std::pair<double, double>> spans)
    {
        rows_ = std::move(spans);
        setVisible(!columns_.empty() || !rows_.empty());
    }
    void clear()
    {
        columns_.clear();
        rows_.clear();
        setVisible(false);
    }

protected:
    // Must be overridden, being pure virtual in QCPLayerable; left empty, it keeps the painter's
    // setting as it is.
    void applyDefaultAntialiasingHint(QCPPainter *) const override {}
    // Coordinates may lie outside the visible range when the chart is zoomed in; the clip keeps
    // such bands off the axes and their labels.
    QRect clipRect() const override { return mParentPlot->axisRect()->rect(); }
    void draw(QCPPainter *painter) override
    {
        const QRect area = mParentPlot->axisRect()->rect();
        const QCPAxis *x = mParentPlot->xAxis;
        const QColor fill(255, 160, 0, 70);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        for (const auto &[from, to] : columns_) {
            // Shares are measured on the plotting area: with left 50 and width 400, a share of
            // 0.25 lies at pixel 150. Coordinates go through the axis instead, and so follow
            // zooming and panning.
            double left = columnsRatio_ ? area.left() + from * area.width() : x->coordToPixel(from);
            double right = columnsRatio_ ? area.left() + to * area.width() : x->coordToPixel(to);
            // On a reversed axis the larger coordinate lies further left.
            if (left > right)
                std::swap(left, right);
            // A band of one row stays visible however far the chart is zoomed out.
            if (right - left < 1)
                right = left + 1;
            painter->drawRect(QRectF(left, area.top(), right - left, area.height()));
        }
        for (const auto &[from, to] : rows_) {
            // Pixels count downwards while shares count from the bottom, so the larger share gives
            // the top edge. With bottom 300 and height 200, the span 0.25 .. 0.5 runs from pixel
            // 250 up to pixel 200.
            const double top = area.bottom() - to * area.height();
            const double bottom = area.bottom() - from * area.height();
            painter->drawRect(QRectF(area.left(), top, area.width(), std::max(1.0, bottom - top)));
        }
    }

private:
    std::vector<std::pair<double, double>> columns_;
    std::vector<std::pair<double, double>> rows_;
    bool columnsRatio_ = false;
};

namespace {

// The rest of a portrait, behind the window's points.
const QColor DimmedColour(0xB8, 0xB8, 0xB8);

// Changes the colour alone; width and style stay the curve's own.
QPen dimmedPen(const QPen &pen)
{
    QPen dimmed = pen;
    dimmed.setColor(DimmedColour);
    return dimmed;
}

// The chart becomes the parent of the bands and deletes them, so the view keeps plain pointers and
// frees nothing.
RowBands *bandsOn(VespralChart *chart)
{
    if (!chart->layer(QStringLiteral("overlay")))
        chart->addLayer(QStringLiteral("overlay"));
    return new RowBands(chart);
}

} // namespace

// The charts, tabs and window are held by pointer or reference and must outlive this object. The
// portraits are all in their vector before any signal is connected, since the handlers look them
// up there.
TimeWindowView::TimeWindowView(const Charts &charts, TimeWindow &window, QWidget *parent)
    : QObject(parent), c_(charts), graphChart_(charts.graph.chart()), spectrumChart_(charts.spectrum.chart()), window_(window)
{
    graphBands_ = bandsOn(graphChart_);
    recurrenceBands_ = bandsOn(c_.delayChart);
    spectrogramBands_ = bandsOn(spectrumChart_);
    for (const auto &[chart, curve] : {std::pair{c_.phase, c_.phaseCurve}, std::pair{c_.pseudoPhase, c_.pseudoPhaseCurve},
                                       std::pair{c_.delayChart, c_.delayCurve}}) {
        Portrait portrait;
        portrait.chart = chart;
        portrait.curve = curve;
        // Uses the chart's own axes, so that points copied from the curve land exactly on it.
        portrait.highlight = new FastCurve(chart->xAxis, chart->yAxis);
        portrait.highlight->setObjectName(curve->objectName() + QStringLiteral("Window"));
        portrait.highlight->setProperty(VespralChart::kNoReadout, true);
        portrait.highlight->setPen(QPen(QColor(0xFF, 0x60, 0x00), 2));
        portrait.highlight->setScatterStyle(QCPScatterStyle::ssNone);
        portrait.highlight->setVisible(false);
        portrait.highlight->removeFromLegend();
        portraits_.push_back(portrait);
    }

    connect(graphChart_, &VespralChart::selected, this, [this](const QCPRange &x, const QCPRange &) {
        runGuarded([&] { selectOnGraph(x); });
    });
    // The index is captured by value, and the portrait is looked up when the drag comes.
    for (std::size_t i = 0; i < portraits_.size(); ++i)
        connect(portraits_[i].chart, &VespralChart::selected, this, [this, i](const QCPRange &x, const QCPRange &y) {
            runGuarded([&] { selectOnPortrait(portraits_[i], x, y); });
        });
    connect(spectrumChart_, &VespralChart::selected, this, [this](const QCPRange &x, const QCPRange &) {
        runGuarded([&] { selectOnSpectrogram(x); });
    });
    for (VespralChart *chart : {graphChart_, c_.phase, c_.pseudoPhase, c_.delayChart, spectrumChart_}) {
        // The signal comes before the drawing starts, so marks changed in the handler below show
        // in the same replot; the handler itself requests no other.
        connect(chart, &VespralChart::clicked, &window_, &TimeWindow::clear);
        // A curve drawn anew (a construction, Undo, an animation's points) is marked anew.
        connect(chart, &QCustomPlot::beforeReplot, this, [this, chart] {
            for (Portrait &portrait : portraits_) {
                if (portrait.chart != chart)
                    continue;
                // Copying the points is the costly part, so it is done only when their number
                // differs from the one last marked. markedSize starts at -1, which no curve has,
                // so the first replot marks.
                if (portrait.markedSize != portrait.curve->dataCount())
                    markPortrait(portrait);
                // The recurrence plot in the curve's place hides its window too.
                portrait.highlight->setVisible(!window_.empty() && portrait.curve->visible()
                                               && !portrait.highlight->data()->isEmpty());
            }
            if (chart == graphChart_ && graphRowsMarked_ != graphRows())
                markGraph();
            // No size is kept for the recurrence plot and the spectrogram: their bands are worked
            // out before each replot of their chart, which also catches a switch to or from such a
            // plot.
            if (chart == c_.delayChart)
                markRecurrence();
            if (chart == spectrumChart_)
                markSpectrogram();
        });
    }
    // With the default context, the shortcut works anywhere in the parent's window, whichever
    // chart has the focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), parent);
    escape->setObjectName(QStringLiteral("TimeWindowClear"));
    connect(escape, &QShortcut::activated, &window_, &TimeWindow::clear);
    connect(&window_, &TimeWindow::changed, this, &TimeWindowView::showAll);
}

TimeWindowView::~TimeWindowView() = default;

// Answers null for a curve that is none of the three portraits.
const FastCurve *TimeWindowView::highlightOf(const FastCurve *curve) const
{
    for (const Portrait &portrait : portraits_)
        if (portrait.curve == curve)
            return portrait.highlight;
    return nullptr;
}

// The first slot with points decides, and later ones are not looked at. Both selectOnGraph() and
// markGraph() scale by this count, so a drag and its band agree.
std::int64_t TimeWindowView::graphRows() const
{
    for (int slot = 0; slot < Document::SlotCount; ++slot) {
        const FastGraph *graph = c_.graph.series(slot);
        if (!graph || graph->dataCount() == 0)
            continue;
        // A spline's points are turned back into samples: at 50 per sample, 5000 points give 5000
        // / 50 + 1 = 101 rows.
        const std::int64_t points = graph->dataCount();
        // A spline's points lie at k / (50 (n - 1)).
        if (graph->readout().smoothing == Smoothing::Spline)
            return points / ChartReadout::kSplinePointsPerSample + 1;
        return points;
    }
    return 0;
}

// Gives the points per sample and the offset added to a point's index. For a spline, point 49 is
// sample (49 + 1) / 50 = 1; without one, point k is simply row k. For the delay curve the tab's
// portrait is asked, and its answer replaces the curve's read-out.
timewindow::RowMapping TimeWindowView::mappingOf(const FastCurve *curve) const
{
    bool spline = curve->readout().smoothing == Smoothing::Spline;
    if (curve == c_.delayCurve)
        spline = c_.delay.portrait().entriesPerSample() > 1;
    // A spline's point k stands at sample (k + 1) / 50, as the read-out says.
    return spline ? timewindow::RowMapping{ChartReadout::kSplinePointsPerSample, 1} : timewindow::RowMapping{1, 0};
}

// Needs a curve with at least one point, because the first is dereferenced to get at the array;
// selectOnPortrait() checks this before calling.
std::vector<timewindow::Band> TimeWindowView::rowsInRectangle(const FastCurve *curve, const QCPRange &x,
                                                               const QCPRange &y) const
{
    const auto data = curve->data();
    const QCPCurveData *points = &*data->constBegin();
    return timewindow::rowsWithPointsIn(
        data->size(), [points](std::int64_t k) { return QPointF(points[k].key, points[k].value); },
        QRectF(QPointF(x.lower, y.lower), QPointF(x.upper, y.upper)), mappingOf(curve));
}

void TimeWindowView::selectOnGraph(const QCPRange &x)
{
    const std::int64_t rows = graphRows();
    if (rows <= 0)
        return;
    // Row r lies at r / (rows - 1): the rows whose time falls within the drag.
    const double scale = rows > 1 ? static_cast<double>(rows - 1) : 1.0;
    const QCPRange span = QCPRange(std::min(x.lower, x.upper), std::max(x.lower, x.upper));
    // Rounded inwards, so that only rows inside the drag count. With 101 rows, a drag over 0.123
    // .. 0.456 gives 12.3 and 45.6, thus rows 13 to 45, set as 13 and 46.
    const std::int64_t first = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(span.lower * scale)));
    const std::int64_t last = std::min<std::int64_t>(rows - 1, static_cast<std::int64_t>(std::floor(span.upper * scale)));
    // A drag that falls between two neighbouring rows, or wholly outside 0 .. 1, holds no row and
    // clears the window.
    if (last < first)
        window_.clear();
    else
        window_.setRows(first, last + 1);
}

// A hidden curve is passed over: the delay chart may be showing the recurrence plot in its place,
// where the rectangle says nothing about the curve's points.
void TimeWindowView::selectOnPortrait(Portrait &portrait, const QCPRange &x, const QCPRange &y)
{
    if (portrait.curve->dataCount() == 0 || !portrait.curve->visible())
        return;
    window_.setBands(rowsInRectangle(portrait.curve, x, y));
}

void TimeWindowView::selectOnSpectrogram(const QCPRange &x)
{
    SpectrumTab &tab = c_.spectrum;
    if (!tab.showsSpectrogram())
        return;
    // The tab converts times to fractional rows, which are rounded inwards as on the Graph: 10.2
    // and 20.7 set 11 and 21, that is rows 11 to 20. A drag wholly before row 0 gives 0 for both
    // ends.
    const double a = tab.rowOfTime(std::min(x.lower, x.upper));
    const double b = tab.rowOfTime(std::max(x.lower, x.upper));
    window_.setRows(std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(a))),
                    std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(b)) + 1));
}

// All marks and notes are renewed before any repaint is requested. markGraph() and markPortrait()
// note the sizes they worked from, so the check before the replot finds them current and does not
// repeat the work.
void TimeWindowView::showAll()
{
    markGraph();
    for (Portrait &portrait : portraits_)
        markPortrait(portrait);
    markRecurrence();
    markSpectrogram();
    showReadoutNotes();
    for (VespralChart *chart : {graphChart_, c_.phase, c_.pseudoPhase, c_.delayChart, spectrumChart_})
        chart->requestRepaint();
}

void TimeWindowView::markGraph()
{
    const std::int64_t rows = graphRows();
    // Noted even when there are no rows; otherwise the check before each replot would keep calling
    // this method.
    graphRowsMarked_ = rows;
    std::vector<std::pair<double, double>> spans;
    if (rows > 0) {
        const double scale = rows > 1 ? static_cast<double>(rows - 1) : 1.0;
        // The band ends at its last row, end - 1: of 101 rows, 13 to 45 are drawn from 0.13 to
        // 0.45. A single row has equal edges here, and draw() widens it to one pixel.
        for (const timewindow::Band &band : window_.bands())
            spans.emplace_back(band.first / scale, (band.end - 1) / scale);
    }
    graphBands_->setColumns(std::move(spans), false);
}

void TimeWindowView::markPortrait(Portrait &portrait)
{
    FastCurve *curve = portrait.curve;
    // Noted before the early return below, so a curve without a window also counts as marked.
    portrait.markedSize = curve->dataCount();
    const bool marked = !window_.empty() && curve->dataCount() > 0;
    // The pen is saved only on the step from plain to dimmed. On a second call with the window
    // still set, curve->pen() is already the grey one, and saving that would lose the curve's own
    // colour.
    if (marked && !portrait.dimmed) {
        portrait.pen = curve->pen();
        curve->setPen(dimmedPen(portrait.pen));
        portrait.dimmed = true;
    } else if (!marked && portrait.dimmed) {
        curve->setPen(portrait.pen);
        portrait.dimmed = false;
    }
    // In dimension 3 the coloured runs draw the delay portrait: they turn grey as its curve does.
    if (curve == c_.delayCurve)
        c_.delay.colourRuns().setDimmed(marked, DimmedColour);
    if (!marked) {
        portrait.highlight->data()->clear();
        portrait.highlight->setVisible(false);
        return;
    }
    // The window's points in their order, a gap between two bands.
    const auto ranges = timewindow::pointRanges(window_.bands(), mappingOf(curve), curve->dataCount());
    QVector<QCPCurveData> points;
    // One place more than its points is counted for each range, which covers the gaps: ranges of 3
    // and 2 points reserve 7 and use 3 + 1 + 2 = 6.
    std::int64_t total = 0;
    for (const auto &[first, end] : ranges)
        total += end - first + 1;
    points.reserve(static_cast<qsizetype>(total));
    const QCPCurveData *all = &*curve->data()->constBegin();
    // A running number is the sort key of the copied points and of the gaps between them. As it
    // only rises, set() can be told below that the data is already sorted.
    double t = 0;
    for (const auto &[first, end] : ranges) {
        // Without the NaN point, the line would run from the last point of one band straight to
        // the first of the next.
        if (!points.isEmpty())
            points.append(QCPCurveData(t++, qQNaN(), qQNaN()));
        for (std::int64_t k = first; k < end; ++k)
            points.append(QCPCurveData(t++, all[k].key, all[k].value));
    }
    portrait.highlight->data()->set(points, true);
    portrait.highlight->setVisible(curve->visible());
}

void TimeWindowView::markRecurrence()
{
    const RecurrenceView &view = c_.delay.recurrenceView();
    // Held as a double so that the divisions below give fractions.
    const double points = static_cast<double>(view.points());
    if (window_.empty() || !view.shown() || points <= 0) {
        recurrenceBands_->clear();
        return;
    }
    // Embedded point i is row i; it spans i / N .. (i + 1) / N of the plot both ways.
    std::vector<std::pair<double, double>> spans;
    // The window may reach past the last embedded point. With 90 points, a band 80 .. 100 is cut
    // to 80 / 90 .. 1, and one starting at row 95 is left out.
    for (const timewindow::Band &band : window_.bands())
        if (band.first < points)
            spans.emplace_back(band.first / points, std::min<double>(band.end, points) / points);
    // The same spans go both ways, which makes the cross; they are copied here because setRows()
    // needs them too.
    recurrenceBands_->setColumns(spans, true);
    recurrenceBands_->setRows(spans);
}

void TimeWindowView::markSpectrogram()
{
    SpectrumTab &tab = c_.spectrum;
    if (window_.empty() || !tab.showsSpectrogram()) {
        spectrogramBands_->clear();
        return;
    }
    std::vector<std::pair<double, double>> spans;
    // Drawn up to the time of row end, not of end - 1 as on the Graph, so a single row spans the
    // step to the next one.
    for (const timewindow::Band &band : window_.bands())
        spans.emplace_back(tab.timeOfRow(static_cast<double>(band.first)), tab.timeOfRow(static_cast<double>(band.end)));
    spectrogramBands_->setColumns(std::move(spans), false);
}

void TimeWindowView::showReadoutNotes()
{
    // The language is asked at each call, so the note follows the one current when the window
    // changes.
    const QString note = window_.describe(Localisation::current() == Localisation::Language::Russian);
    for (VespralChart *chart : {graphChart_, c_.phase, c_.pseudoPhase, c_.delayChart, spectrumChart_})
        chart->setReadoutNote(note);
}
