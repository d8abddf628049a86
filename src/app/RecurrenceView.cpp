/*
 * Shows a recurrence image and its rate as two items on an existing chart, kept to a centred
 * square. The items are placed in fractions of the axis rectangle, and those fractions are worked
 * out again after each layout of the chart. Showing or hiding therefore only changes content and
 * visibility and queues a replot, during which the placing happens.
 */
#include "app/RecurrenceView.h"

#include "app/Localisation.h"

#include <qcustomplot.h>

#include <algorithm>

// Both items register with the chart, which owns and deletes them; the view only keeps pointers.
RecurrenceView::RecurrenceView(QCustomPlot *chart)
    : chart_(chart), image_(new QCPItemPixmap(chart)), rate_(new QCPItemText(chart))
{
    image_->setObjectName(QStringLiteral("RecurrenceImage"));
    image_->topLeft->setType(QCPItemPosition::ptAxisRectRatio);
    image_->bottomRight->setType(QCPItemPosition::ptAxisRectRatio);
    image_->topLeft->setCoords(0.0, 0.0);
    image_->bottomRight->setCoords(1.0, 1.0);
    // Fast transformation does not blend neighbouring pixels, so recurrence points keep hard edges
    // when scaled.
    image_->setScaled(true, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image_->setVisible(false);
    rate_->setObjectName(QStringLiteral("RecurrenceRate"));
    rate_->position->setType(QCPItemPosition::ptAxisRectRatio);
    rate_->position->setCoords(0.01, 0.01);
    rate_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    rate_->setTextAlignment(Qt::AlignLeft);
    rate_->setBrush(QBrush(QColor(255, 255, 255, 220)));
    rate_->setPadding(QMargins(4, 2, 4, 2));
    rate_->setVisible(false);
    // The signal comes after the layout step and before drawing, so the new coordinates count in
    // the same replot. The lambda uses this view, which must exist whenever the chart replots.
    QObject::connect(chart_, &QCustomPlot::afterLayout, chart_, [this] { place(); });
}

QRect RecurrenceView::plotRect() const
{
    const QRect area = chart_->axisRect()->rect();
    const int side = std::min(area.width(), area.height());
    // An area 400 by 300 at (50, 10) gives side 300 at (100, 10).
    return {area.left() + (area.width() - side) / 2, area.top() + (area.height() - side) / 2, side, side};
}

QSize RecurrenceView::pixels() const
{
    // The area at the chart's size now: its layout follows a resize only at the next replot.
    const QMargins outer = chart_->plotLayout()->margins();
    const QMargins inner = chart_->axisRect()->margins();
    const int width = chart_->width() - outer.left() - outer.right() - inner.left() - inner.right();
    const int height = chart_->height() - outer.top() - outer.bottom() - inner.top() - inner.bottom();
    // A chart smaller than its margins gives size 0 rather than a negative one.
    const int side = std::max(0, std::min(width, height));
    return {side, side};
}

void RecurrenceView::place()
{
    const QRect area = chart_->axisRect()->rect();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const QRect square = plotRect();
    auto ratioX = [&area](int x) { return double(x - area.left()) / area.width(); };
    auto ratioY = [&area](int y) { return double(y - area.top()) / area.height(); };
    image_->topLeft->setCoords(ratioX(square.left()), ratioY(square.top()));
    // The far edge is left + width, as QRect::right() is one pixel less. For an area 400 wide at
    // 50 and a square 300 wide at 100, the ratios are 0.125 and 0.875.
    image_->bottomRight->setCoords(ratioX(square.left() + square.width()), ratioY(square.top() + square.height()));
    rate_->position->setCoords(ratioX(square.left()) + 0.01, ratioY(square.top()) + 0.01);
}

QString RecurrenceView::caption(const delay::RecurrencePlot &plot, bool russian)
{
    QString text = Localisation::translated("Recurrence rate: %1 %", russian).arg(QString::number(plot.rate * 100.0, 'f', 2));
    if (plot.limited)
        text += Localisation::translated("\nOn the first 20,000 points", russian);
    return text;
}

void RecurrenceView::show(const delay::RecurrencePlot &plot, bool russian)
{
    const bool drawn = !plot.image.isNull();
    // Without an image the count is 0 and both items are hidden.
    points_ = drawn ? plot.points : 0;
    if (drawn)
        image_->setPixmap(QPixmap::fromImage(plot.image));
    rate_->setText(caption(plot, russian));
    image_->setVisible(drawn);
    rate_->setVisible(drawn);
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

void RecurrenceView::hide()
{
    image_->setVisible(false);
    rate_->setVisible(false);
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

bool RecurrenceView::shown() const { return image_->visible(); }
