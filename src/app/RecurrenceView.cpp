#include "app/RecurrenceView.h"

#include "app/Localisation.h"

#include <qcustomplot.h>

RecurrenceView::RecurrenceView(QCustomPlot *chart)
    : chart_(chart), image_(new QCPItemPixmap(chart)), rate_(new QCPItemText(chart))
{
    image_->setObjectName(QStringLiteral("RecurrenceImage"));
    image_->topLeft->setType(QCPItemPosition::ptAxisRectRatio);
    image_->bottomRight->setType(QCPItemPosition::ptAxisRectRatio);
    image_->topLeft->setCoords(0.0, 0.0);
    image_->bottomRight->setCoords(1.0, 1.0);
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
}

QSize RecurrenceView::pixels() const { return chart_->axisRect()->rect().size(); }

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
