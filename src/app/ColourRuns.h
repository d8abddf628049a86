#pragma once
// A curve coloured by a third coordinate: consecutive points of one colour level form a run,
// and each level is one curve whose runs are separated by gaps. A fixed number of levels keeps
// the drawing as fast as one curve however many points there are.

#include <qcustomplot.h>

#include <QVector>
#include <vector>

class FastCurve;

class ColourRuns
{
public:
    static constexpr int Levels = 16;

    ColourRuns(QCustomPlot *chart, QCPAxis *keyAxis, QCPAxis *valueAxis);

    // Removes every run.
    void clear();
    // Appends a point whose colour coordinate lies within -1 .. 1.
    void append(double x, double y, double colour);
    // Hands the appended points to the curves.
    void flush();
    // Shows the curves and the colour scale beside the chart, or hides both.
    void setShown(bool shown);
    bool shown() const { return shown_; }
    // Hides the shown curves and scale for a while (another view of the chart) or brings them back.
    void setDrawn(bool drawn);
    int level(double colour) const;
    // Draws every run in one colour (behind a highlight of some of the points), or each in its
    // level's colour again.
    void setDimmed(bool dimmed, const QColor &colour);
    bool dimmed() const { return dimmed_; }

    const std::vector<FastCurve *> &curves() const { return curves_; }

private:
    void add(int level, double x, double y);
    QColor levelColour(int level);

    QCustomPlot *chart_;
    QCPColorScale *scale_;
    QCPColorGradient gradient_;
    std::vector<FastCurve *> curves_;
    std::vector<QVector<QCPCurveData>> pending_;
    std::vector<double> nextKey_;
    int lastLevel_ = -1;
    double lastX_ = 0.0;
    double lastY_ = 0.0;
    bool shown_ = false;
    bool dimmed_ = false;
};
