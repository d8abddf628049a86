/*
 * Gives a chart bottom and left axes that keep the chart's own coordinate range but are labelled
 * in the values those coordinates stand for. A provider returns up to two scales, and update()
 * wraps each in a ticker that picks round values and places them back at coordinates. update()
 * runs before every replot and whenever the provider or the shown state is set. A portrait gets a
 * left axis of its own and names drawn inside the chart, while the time graph borrows the chart's
 * y axis and gets its plain ticker back when there is no vertical scale.
 */
#include "app/AxisValues.h"

#include "app/VespralChart.h"
#include "core/Document.h"
#include "core/base/NumberText.h"

#include <qcustomplot.h>

#include <cmath>

namespace {

// Ticks at round values of what the axis shows, placed at their coordinates.
class ScaledTicker : public QCPAxisTicker
{
public:
    explicit ScaledTicker(const AxisScale &scale) : scale_(scale) {}

    // The range arrives in coordinates, so it is converted first and the base class picks ticks
    // and labels among the shown values. Only then are the ticks moved back to coordinates; doing
    // it earlier would label them with coordinates. If coordinates 0 to 1 stand for 0 to 50, the
    // tick at 10 is labelled 10 and placed at 0.2.
    void generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision,
                  QVector<double> &ticks, QVector<double> *subTicks, QVector<QString> *tickLabels) override
    {
        QCPRange shown(scale_.shown(range.lower), scale_.shown(range.upper));
        shown.normalize();
        QCPAxisTicker::generate(shown, locale, formatChar, precision, ticks, subTicks, tickLabels);
        for (double &tick : ticks)
            tick = scale_.coordinate(tick);
        if (subTicks)
            for (double &tick : *subTicks)
                tick = scale_.coordinate(tick);
    }

protected:
    // The program's number format: the user's decimal separator, "1E20".
    QString getTickLabel(double tick, const QLocale &, QChar, int) override
    {
        // A tick at a round value computed as 0.30000000000000004 reads 0.3.
        const double magnitude = std::abs(tick);
        // A tick meant to be zero can come out as a tiny remainder such as 1E-15. Anything below
        // 1e-12 of the larger end of the scale is labelled 0: with ends 0 and 50 the limit is
        // 5e-11.
        if (magnitude > 0 && magnitude < 1e-12 * std::max(std::abs(scale_.shown(0)), std::abs(scale_.shown(1))))
            tick = 0;
        return NumberText::formatGeneral(tick);
    }

private:
    AxisScale scale_;
};

QFont valueFont()
{
    QFont italic(QStringLiteral("Liberation Sans"));
    italic.setPixelSize(11);
    italic.setItalic(true);
    return italic;
}

// The first plottable, in the chart's order, that is a visible curve with points and not marked
// kNoReadout; null when there is none, which callers must check.
const FastCurve *shownCurve(QCustomPlot &chart)
{
    for (int i = 0; i < chart.plottableCount(); ++i) {
        const auto *curve = qobject_cast<const FastCurve *>(chart.plottable(i));
        if (curve && curve->visible() && curve->dataCount() > 0 && !curve->property(VespralChart::kNoReadout).toBool())
            return curve;
    }
    return nullptr;
}

} // namespace

// The names of a portrait's axes inside the chart: the vertical axis's at its top, right of its
// line, the horizontal axis's at its left end, below its line, where the window's labels stand.
class AxisNames : public QCPLayerable
{
public:
    AxisNames(QCustomPlot *chart, const AxisValues *values)
        : QCPLayerable(chart, QStringLiteral("legend")), values_(values)
    {
    }

protected:
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override
    {
        applyAntialiasingHint(painter, true, QCP::aeOther);
    }
    void draw(QCPPainter *painter) override
    {
        const bool picture = mParentPlot->property(AxisValues::kPicture).toBool();
        // A picture names the axes whatever the window's settings; on screen the names appear only
        // while values are shown and the window does not name the axes itself.
        if (!picture && (values_->namesBeside() || !values_->shown()))
            return;
        const FastCurve *curve = shownCurve(*mParentPlot);
        if (!curve || !mParentPlot->xAxis->visible())
            return;
        const ChartReadout::PortraitCurve &readout = curve->readout();
        const QRect area = mParentPlot->axisRect()->rect();
        const int lineX = area.left() + area.width() / 2;
        const int lineY = area.bottom() - area.height() / 2;
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(12);
        painter->setFont(font);
        painter->setPen(Qt::black);
        // Both names start 6 pixels inside their half of the area, so taking 8 off ends them 2
        // pixels short of its far edge: an area 600 wide gives 292.
        const int room = area.width() / 2 - 8;
        painter->drawText(QRect(lineX + 6, area.top() + 4, room, 20), Qt::AlignLeft | Qt::AlignTop, readout.yName);
        painter->drawText(QRect(area.left() + 6, lineY + 4, room, 20), Qt::AlignLeft | Qt::AlignTop, readout.xName);
    }

private:
    const AxisValues *values_;
};

AxisValues::AxisValues(VespralChart *chart, Kind kind)
    : QObject(chart), chart_(chart), kind_(kind)
{
    // of() finds the object by this name, so the two strings must match or attach() would add a
    // second set of axes.
    setObjectName(QStringLiteral("AxisValues"));
    QCPAxisRect *rect = chart->axisRect();
    bottom_ = rect->addAxis(QCPAxis::atBottom);
    bottom_->setObjectName(QStringLiteral("BottomValues"));
    if (kind == Kind::Portrait) {
        left_ = rect->addAxis(QCPAxis::atLeft);
        left_->setObjectName(QStringLiteral("LeftValues"));
        new AxisNames(chart, this);
    } else {
        left_ = chart->yAxis;
        plainTicker_ = chart->yAxis->ticker();
    }
    for (QCPAxis *axis : {bottom_, left_}) {
        if (axis == chart->yAxis)
            continue;
        axis->setTickLabelFont(valueFont());
        axis->setBasePen(QPen(QColor(0x90, 0x90, 0x90), 0));
        axis->setTickPen(QPen(QColor(0x60, 0x60, 0x60), 0));
        axis->setSubTickPen(QPen(QColor(0x90, 0x90, 0x90), 0));
        axis->grid()->setVisible(false);
        axis->setVisible(false);
    }
    // The value axes follow the chart's own through zooming and panning.
    connect(chart->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), bottom_,
            qOverload<const QCPRange &>(&QCPAxis::setRange));
    bottom_->setRange(chart->xAxis->range());
    if (left_ != chart->yAxis) {
        connect(chart->yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), left_,
                qOverload<const QCPRange &>(&QCPAxis::setRange));
        left_->setRange(chart->yAxis->range());
    }
    connect(chart, &QCustomPlot::beforeReplot, this, [this] { update(); });
}

// One object per chart: a second call returns the first one, whatever kind it asks for.
AxisValues *AxisValues::attach(VespralChart *chart, Kind kind)
{
    if (AxisValues *existing = of(chart))
        return existing;
    return new AxisValues(chart, kind);
}

void AxisValues::setNamesBeside(bool beside) { namesBeside_ = beside; }

void AxisValues::followDocument(const Document &document)
{
    // The lambda keeps a reference, so the document must outlive this provider. It runs before
    // every replot while values are shown, so the times are read only when the first curve's
    // column differs from the last one read.
    setProvider([this, &document] {
        const GraphCurve *first = document.curveCount() > 0 ? document.curve(0) : nullptr;
        const std::int64_t column = first ? first->choice.column : -1;
        if (first && column != timesColumn_) {
            TArray times = timeColumnValues(document.cells(), column);
            // An empty column becomes null, which makes the scale count samples instead.
            times_ = times.empty() ? nullptr : std::make_shared<const TArray>(std::move(times));
            timesColumn_ = column;
        }
        return graphScales(*chart_, times_);
    });
}

void AxisValues::forgetTimes()
{
    // -2 differs even from the -1 that stands for no curve, so the next provider call with a curve
    // reads again; nothing is redrawn here.
    timesColumn_ = -2;
    times_.reset();
}

AxisValues *AxisValues::of(const QCustomPlot *chart)
{
    return chart->findChild<AxisValues *>(QStringLiteral("AxisValues"), Qt::FindDirectChildrenOnly);
}

void AxisValues::setProvider(Provider provider)
{
    provider_ = std::move(provider);
    update();
}

void AxisValues::setShown(bool shown)
{
    shown_ = shown;
    update();
    chart_->requestRepaint();
}

void AxisValues::update()
{
    const Scales scales = shown_ && provider_ ? provider_() : Scales{};
    bottom_->setVisible(scales.horizontal.has_value());
    if (scales.horizontal)
        bottom_->setTicker(QSharedPointer<QCPAxisTicker>(new ScaledTicker(*scales.horizontal)));
    if (kind_ == Kind::TimeGraph) {
        left_->setTicker(scales.vertical ? QSharedPointer<QCPAxisTicker>(new ScaledTicker(*scales.vertical))
                                         : plainTicker_);
    } else {
        left_->setVisible(scales.vertical.has_value());
        if (scales.vertical)
            left_->setTicker(QSharedPointer<QCPAxisTicker>(new ScaledTicker(*scales.vertical)));
        // Room for the values at the left edge while they are shown.
        QMargins margins = chart_->axisRect()->margins();
        const int left = scales.vertical ? 56 : 12;
        if (margins.left() != left) {
            margins.setLeft(left);
            chart_->axisRect()->setMargins(margins);
        }
    }
}

// Graphs without points are skipped, and the first of the others alone decides the rows. The
// vertical scale needs exactly one such graph, since several curves could each need other units on
// the one axis.
AxisValues::Scales AxisValues::graphScales(QCustomPlot &chart, std::shared_ptr<const TArray> times)
{
    Scales scales;
    const FastGraph *first = nullptr;
    int curves = 0;
    for (int i = 0; i < chart.graphCount(); ++i) {
        const auto *graph = qobject_cast<const FastGraph *>(chart.graph(i));
        if (!graph || graph->dataCount() == 0)
            continue;
        ++curves;
        if (!first)
            first = graph;
    }
    if (!first)
        return scales;
    // A spline's points lie at k / (50 (n - 1)): its rows are n, as the time window counts them.
    const std::int64_t points = first->dataCount();
    // With 50 spline points per sample, 200 or 201 points both give 5 rows, because the integer
    // division drops the remainder.
    const std::int64_t rows = first->readout().smoothing == Smoothing::Spline
                                  ? points / ChartReadout::kSplinePointsPerSample + 1
                                  : points;
    scales.horizontal = AxisScale::rows(rows, std::move(times));
    if (curves == 1 && first->readout().maximum)
        scales.vertical = AxisScale::linear(0.0, std::abs(*first->readout().maximum));
    return scales;
}

AxisValues::Scales AxisValues::portraitScales(QCustomPlot &chart)
{
    Scales scales;
    const FastCurve *curve = shownCurve(chart);
    if (!curve)
        return scales;
    const ChartReadout::PortraitCurve &readout = curve->readout();
    if (readout.xMaximum)
        scales.horizontal = AxisScale::linear(0.0, std::abs(*readout.xMaximum));
    if (readout.yMaximum)
        scales.vertical = AxisScale::linear(0.0, std::abs(*readout.yMaximum));
    return scales;
}
