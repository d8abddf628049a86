#pragma once
// A chart with a fit range: a shaded band across the plot between two keys, whose ends the user
// drags. Dragging elsewhere zooms as on the other charts.

#include "app/VespralChart.h"

class FitRangeChart : public VespralChart
{
    Q_OBJECT
public:
    explicit FitRangeChart(QWidget *parent = nullptr);

    // The band between the keys low and high; hidden until set.
    void setBand(double low, double high);
    void hideBand();
    bool bandShown() const;
    double bandLow() const { return low_; }
    double bandHigh() const { return high_; }

    // Pixels from an end within which a press takes the end.
    static constexpr int kGrabPixels = 6;

Q_SIGNALS:
    // While an end is dragged: the key under the pointer, for the low end or the high one.
    void bandDragged(bool lowEnd, double key);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // 0 for the low end, 1 for the high one, -1 for none near x.
    int endNear(double x) const;

    QCPItemRect *band_;
    double low_ = 0, high_ = 0;
    int dragged_ = -1;
};
