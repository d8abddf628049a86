/*
 * Draws the band as a QCPItemRect and turns a press near one of its ends into a drag. The press
 * keeps the end in dragged_, moves emit bandDragged and the release clears it; events not taken go
 * on to VespralChart. The drag does not move the band itself: whoever receives bandDragged has to
 * call setBand.
 */
#include "app/FitRangeChart.h"

#include <cmath>

FitRangeChart::FitRangeChart(QWidget *parent) : VespralChart(parent), band_(new QCPItemRect(this))
{
    // Keys in the plot's coordinates, the full height of the axis rect.
    for (QCPItemPosition *corner : {band_->topLeft, band_->bottomRight}) {
        corner->setTypeX(QCPItemPosition::ptPlotCoords);
        corner->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    band_->setPen(QPen(QColor(0x30, 0x60, 0xC0, 160), 1));
    band_->setBrush(QColor(0x30, 0x60, 0xC0, 40));
    band_->setLayer(QStringLiteral("background"));
    band_->setClipToAxisRect(true);
    band_->setVisible(false);
    // Without tracking, moves arrive only with a button down, and the cursor could not change on
    // hovering.
    setMouseTracking(true);
}

void FitRangeChart::setBand(double low, double high)
{
    // The keys may come in either order: 0.8 and 0.2 are stored as 0.2 and 0.8.
    low_ = std::min(low, high);
    high_ = std::max(low, high);
    band_->topLeft->setCoords(low_, 0);
    band_->bottomRight->setCoords(high_, 1);
    band_->setVisible(true);
}

void FitRangeChart::hideBand() { band_->setVisible(false); }

bool FitRangeChart::bandShown() const { return band_->visible(); }

int FitRangeChart::endNear(double x) const
{
    if (!bandShown())
        return -1;
    // Measured in pixels, so the grab width is the same at each zoom. With ends at 100 and 108, a
    // press at 105 is 5 and 3 pixels away and takes the high end; a tie takes the low one.
    const double lowPixel = xAxis->coordToPixel(low_), highPixel = xAxis->coordToPixel(high_);
    const double toLow = std::fabs(x - lowPixel), toHigh = std::fabs(x - highPixel);
    if (std::min(toLow, toHigh) > kGrabPixels)
        return -1;
    return toLow <= toHigh ? 0 : 1;
}

void FitRangeChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragged_ = endNear(event->position().x());
        if (dragged_ >= 0) {
            event->accept();
            return;
        }
    }
    VespralChart::mousePressEvent(event);
}

void FitRangeChart::mouseMoveEvent(QMouseEvent *event)
{
    if (dragged_ >= 0) {
        emit bandDragged(dragged_ == 0, xAxis->pixelToCoord(event->position().x()));
        event->accept();
        return;
    }
    setCursor(endNear(event->position().x()) >= 0 ? Qt::SizeHorCursor : Qt::ArrowCursor);
    VespralChart::mouseMoveEvent(event);
}

void FitRangeChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (dragged_ >= 0) {
        dragged_ = -1;
        event->accept();
        return;
    }
    VespralChart::mouseReleaseEvent(event);
}
