/*
 * Gives the time graph and the portraits their fixed appearance and creates their empty series.
 * Both set-up functions start with the same common settings and then add margins, ranges, grids
 * and legend. Things that depend on the chart's size, the centred axes and the position of the
 * axis names, are not set once but corrected by handlers that run after every layout. The series
 * are created separately, after which callers name, fill and restyle them.
 */
#include "app/ChartSetup.h"

#include "app/AxisValues.h"
#include "app/LegendPlacement.h"
#include "app/SeriesLegend.h"
#include "app/VespralChart.h"

#include <QLabel>

namespace ChartSetup {
namespace {

// Axes drawn at 50 % of the plot: an inward offset of half the axis rect, kept on every layout.
void keepAxesCentred(VespralChart *chart, bool centreLeftAxis)
{
    // The offset depends on the axis rect, so it is worked out again whenever the chart is laid
    // out, also for a picture or page of another size. A rect 301 pixels high gives -150, which
    // lifts the bottom axis to the middle. The line stays there whatever range is shown, so it
    // marks the value 0 only while the range is symmetric about 0.
    QObject::connect(chart, &QCustomPlot::afterLayout, chart, [chart, centreLeftAxis] {
        const QRect rect = chart->axisRect()->rect();
        chart->xAxis->setOffset(-rect.height() / 2);
        if (centreLeftAxis)
            chart->yAxis->setOffset(-rect.width() / 2);
    });
}

void commonSetUp(VespralChart *chart)
{
    chart->setNoAntialiasingOnDrag(true);
    // With automatic margins a layout would replace the fixed margins that the callers set next.
    chart->axisRect()->setAutoMargins(QCP::msNone);
    chart->xAxis2->setVisible(false);
    chart->yAxis2->setVisible(false);
    chart->xAxis->setTickLabels(false);
}

} // namespace

void setUpTimeGraph(VespralChart *chart)
{
    commonSetUp(chart);
    chart->setBackgroundGradient(QColor(0xE0, 0xF2, 0xFE));
    chart->styleLegend(true, true);
    // The layout rule lets the chart reach below the tab's edge; keep the plot clear of that strip.
    chart->axisRect()->setMargins(QMargins(44, 12, 14, 30));
    // The value range reaches just past -1 and 1, so a curve touching either value stays inside
    // the plot.
    chart->setHomeRange(QCPRange(0, 1), QCPRange(-1.01, 1.010000000000001));
    chart->setZoomSteps(100);
    // Width 0 is a cosmetic pen: one pixel wide at any scale.
    QPen gridPen(QColor(0x90, 0x90, 0x90), 0, Qt::DotLine);
    chart->yAxis->grid()->setPen(gridPen);
    chart->xAxis->grid()->setPen(gridPen);
    chart->xAxis->grid()->setVisible(false);
    QFont italic(QStringLiteral("Liberation Sans"));
    italic.setPixelSize(11);
    italic.setItalic(true);
    chart->yAxis->setTickLabelFont(italic);
    chart->legend->setVisible(true);
    // Only the bottom axis is centred; the left one keeps its place at the edge with its tick
    // labels.
    keepAxesCentred(chart, false);
    LegendPlacement::attach(chart);
    AxisValues::attach(chart, AxisValues::Kind::TimeGraph);
}

std::array<FastGraph *, 6> addGraphSeries(VespralChart *chart)
{
    // The order is by slot, not by number: slot 1 is Series7. The table needs one entry for each
    // element of the returned array.
    const struct
    {
        const char *name;
        QColor colour;
    } seriesSlots[] = {
        {"Series1", QColor(0xFF, 0x00, 0x00)}, {"Series7", QColor(0xFF, 0x80, 0x00)},
        {"Series2", QColor(0x00, 0x80, 0x00)}, {"Series3", QColor(0x00, 0x00, 0x00)},
        {"Series4", QColor(0x00, 0x00, 0xFF)}, {"Series5", QColor(0xFF, 0x00, 0xFF)},
    };
    std::array<FastGraph *, 6> series{};
    for (std::size_t slot = 0; slot < series.size(); ++slot) {
        // The graph registers itself with the chart of its axes, which then owns it; callers must
        // not delete the returned pointers.
        auto *graph = new FastGraph(chart->xAxis, chart->yAxis);
        graph->setObjectName(QString::fromLatin1(seriesSlots[slot].name));
        graph->setName(QStringLiteral(" "));
        graph->setPen(QPen(seriesSlots[slot].colour, 1));
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setScatterStyle(QCPScatterStyle::ssNone);
        SeriesLegendItem::describe(graph);
        series[slot] = graph;
    }
    return series;
}

FastCurve *addPortraitCurve(VespralChart *chart, const char *objectName)
{
    auto *curve = new FastCurve(chart->xAxis, chart->yAxis);
    curve->setObjectName(QString::fromLatin1(objectName));
    curve->setName(QStringLiteral(" "));
    curve->setPen(QPen(QColor(0x40, 0x00, 0x00), 1));
    curve->setScatterStyle(QCPScatterStyle::ssNone);
    SeriesLegendItem::describe(curve);
    return curve;
}

void setLineWidth(QCPAbstractPlottable *series, int width)
{
    // Changing a copy of the current pen keeps the series' colour and line style.
    QPen pen = series->pen();
    pen.setWidth(width);
    series->setPen(pen);
}

void setUpPortrait(VespralChart *chart)
{
    commonSetUp(chart);
    chart->setBackgroundGradient(QColor(0xDE, 0xF2, 0xFC));
    chart->styleLegend(false, false);
    chart->axisRect()->setMargins(QMargins(12, 12, 12, 30));
    chart->setHomeRange(QCPRange(-1.01, 1.01), QCPRange(-1.01, 1.01));
    chart->setZoomSteps(10);
    chart->yAxis->setTickLabels(false);
    chart->yAxis->grid()->setVisible(false);
    chart->xAxis->grid()->setVisible(true);
    chart->xAxis->grid()->setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0, Qt::SolidLine));
    chart->legend->setVisible(false);
    // Shown at the top, without swatches, when the options turn it on; at the right, clear of the
    // vertical axis name over the middle.
    chart->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    keepAxesCentred(chart, true);
    LegendPlacement::attach(chart);
    // The provider holds a bare pointer to the chart and must not be called once the chart is
    // gone.
    AxisValues::attach(chart, AxisValues::Kind::Portrait)->setProvider([chart] { return AxisValues::portraitScales(*chart); });
}

void keepAxisNamesClear(VespralChart *chart, QLabel *verticalName, QLabel *horizontalName)
{
    // Room kept between a name and the line, in pixels.
    constexpr int clearance = 3;
    // The labels are held as bare pointers, so they must last as long as the chart is laid out.
    // Their geometry is compared with the axis rect directly, which needs a parent with the same
    // origin as the chart.
    QObject::connect(chart, &QCustomPlot::afterLayout, chart, [chart, verticalName, horizontalName] {
        const QRect r = chart->axisRect()->rect();
        // Where keepAxesCentred draws the lines.
        const int lineX = r.left() + r.width() / 2;
        const int lineY = r.bottom() - r.height() / 2;
        // With the line at 162, a name spanning 150 to 180 is widened to 147 to 183, covers the
        // line and moves to 166. Its widened left edge is then 163, so the next layout leaves it
        // alone.
        const QRect vertical = verticalName->geometry().adjusted(-clearance, 0, clearance, 0);
        if (vertical.left() <= lineX && lineX <= vertical.right())
            verticalName->move(lineX + clearance + 1, verticalName->y());
        const QRect horizontal = horizontalName->geometry().adjusted(0, -clearance, 0, clearance);
        if (horizontal.top() <= lineY && lineY <= horizontal.bottom())
            horizontalName->move(horizontalName->x(), lineY + clearance + 1);
    });
}

} // namespace ChartSetup
