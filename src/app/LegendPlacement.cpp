#include "app/LegendPlacement.h"

#include "app/SettingsStore.h"

#include <QMouseEvent>
#include <qcustomplot.h>

#include <algorithm>

namespace {

// The legend's place in the inset layout of the plotting area.
int insetIndex(QCustomPlot *chart)
{
    QCPLayoutInset *insets = chart->axisRect()->insetLayout();
    for (int i = 0; i < insets->elementCount(); ++i)
        if (insets->elementAt(i) == chart->legend)
            return i;
    return -1;
}

// The area the legend's place is a share of: the plotting area within the insets' margins.
QRect insetArea(QCustomPlot *chart) { return chart->axisRect()->insetLayout()->rect(); }

// "0.6123 0.02": the two shares in the C locale, so the value reads the same under any locale.
QString placeText(const QPointF &share)
{
    return QString::number(share.x(), 'g', 6) + QLatin1Char(' ') + QString::number(share.y(), 'g', 6);
}

std::optional<QPointF> placeOf(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    bool xOk = false;
    bool yOk = false;
    const double x = parts[0].toDouble(&xOk);
    const double y = parts[1].toDouble(&yOk);
    if (!xOk || !yOk || !(x >= 0.0 && x <= 1.0) || !(y >= 0.0 && y <= 1.0))
        return std::nullopt;
    return QPointF(x, y);
}

} // namespace

LegendPlacement::LegendPlacement(QCustomPlot *chart) : QObject(chart), chart_(chart)
{
    setObjectName(QStringLiteral("LegendPlacement"));
    chart->installEventFilter(this);
}

LegendPlacement *LegendPlacement::attach(QCustomPlot *chart)
{
    if (LegendPlacement *existing = of(chart))
        return existing;
    auto *placement = new LegendPlacement(chart);
    const std::unique_ptr<QSettings> settings = SettingsStore::open();
    if (SettingsStore::exists(*settings)) {
        if (const std::optional<QPointF> stored = placeOf(SettingsStore::readText(*settings, settingName(chart))))
            placement->setPlace(*stored);
    }
    return placement;
}

LegendPlacement *LegendPlacement::of(const QCustomPlot *chart)
{
    return chart->findChild<LegendPlacement *>(QStringLiteral("LegendPlacement"), Qt::FindDirectChildrenOnly);
}

QString LegendPlacement::settingName(const QCustomPlot *chart)
{
    return chart->objectName() + QStringLiteral("LegendPlace");
}

void LegendPlacement::setPlace(const QPointF &share)
{
    const int index = insetIndex(chart_);
    if (index < 0)
        return;
    // Inside the plotting area as it is laid out now: the legend's whole box stays visible.
    const QRect area = insetArea(chart_);
    const QSize legend = chart_->legend->outerRect().size();
    const double maxX = area.width() > 0 ? std::max(0.0, 1.0 - double(legend.width()) / area.width()) : 1.0;
    const double maxY = area.height() > 0 ? std::max(0.0, 1.0 - double(legend.height()) / area.height()) : 1.0;
    place_ = QPointF(std::clamp(share.x(), 0.0, maxX), std::clamp(share.y(), 0.0, maxY));
    QCPLayoutInset *insets = chart_->axisRect()->insetLayout();
    insets->setInsetPlacement(index, QCPLayoutInset::ipFree);
    // Of no size: the legend takes the size its entries need.
    insets->setInsetRect(index, QRectF(*place_, QSizeF(0, 0)));
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

bool LegendPlacement::onLegend(const QPoint &pos) const
{
    const QCPLegend *legend = chart_->legend;
    return legend && legend->realVisibility() && legend->itemCount() > 0 && legend->outerRect().contains(pos);
}

void LegendPlacement::store() const
{
    if (!place_)
        return;
    SettingsStore::Session session;
    QSettings &settings = session.settings();
    // Without a key the place lasts for the run, as the other options do.
    if (!SettingsStore::exists(settings))
        return;
    const QString name = settingName(chart_);
    SettingsStore::writeText(settings, name, placeText(*place_));
    SettingsStore::commit(settings, name);
}

bool LegendPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != chart_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        if (mouse->button() != Qt::LeftButton || !onLegend(pos))
            return false;
        dragging_ = true;
        grab_ = pos - chart_->legend->outerRect().topLeft();
        chart_->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        if (!dragging_) {
            // Over the legend the pointer says it can be moved.
            if (mouse->buttons() == Qt::NoButton) {
                if (onLegend(pos))
                    chart_->setCursor(Qt::OpenHandCursor);
                else
                    chart_->unsetCursor();
            }
            return false;
        }
        const QRect area = insetArea(chart_);
        if (area.width() > 0 && area.height() > 0) {
            const QPoint corner = pos - grab_ - area.topLeft();
            setPlace(QPointF(double(corner.x()) / area.width(), double(corner.y()) / area.height()));
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!dragging_ || mouse->button() != Qt::LeftButton)
            return false;
        dragging_ = false;
        chart_->setCursor(Qt::OpenHandCursor);
        store();
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        // A double click on the legend is two clicks on it, not a zoom of what lies under it.
        auto *mouse = static_cast<QMouseEvent *>(event);
        return mouse->button() == Qt::LeftButton && onLegend(mouse->position().toPoint());
    }
    default: return false;
    }
}
