#pragma once
// The legend box of a chart can be dragged with the mouse off the curves it covers. Where it was
// left is kept per chart in the settings, as the top left corner's share of the plotting area,
// and used again by the window at its next start and by the pictures drawn without a window.

#include <QObject>
#include <QPointF>
#include <optional>

class QCustomPlot;

class LegendPlacement : public QObject
{
    Q_OBJECT
public:
    // Lets the chart's legend be dragged and puts it where the settings keep it for the chart's
    // object name; without a stored place it stays where the chart's set-up put it.
    static LegendPlacement *attach(QCustomPlot *chart);
    // The chart's placement, if attached.
    static LegendPlacement *of(const QCustomPlot *chart);

    // The legend's top left corner as shares (0..1) of the plotting area (within the margins the
    // legend keeps from its edges); none while it stands where the set-up put it.
    std::optional<QPointF> place() const { return place_; }
    // Puts the legend there, kept inside the plotting area.
    void setPlace(const QPointF &share);

    // The name of the stored value for a chart: "<object name>LegendPlace".
    static QString settingName(const QCustomPlot *chart);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LegendPlacement(QCustomPlot *chart);
    void store() const;
    bool onLegend(const QPoint &pos) const;

    QCustomPlot *chart_;
    std::optional<QPointF> place_;
    bool dragging_ = false;
    QPoint grab_; // the pointer's offset from the legend's top left corner
};
