#pragma once
// A legend entry that tells how its curve was made: the series' title (its name(), which
// projects and callers rely on) and after it, in a lighter face, the smoothing and derivative
// the curve's read-out knows: "SUNACTIVITY · LSM 10 · d/dt", "· spline", "· raw".

#include <qcustomplot.h>

class SeriesLegendItem : public QCPPlottableLegendItem
{
    Q_OBJECT
public:
    SeriesLegendItem(QCPLegend *legend, QCPAbstractPlottable *plottable);

    // Gives the plottable this entry in place of the plain one (the chart's legend).
    static void describe(QCPAbstractPlottable *plottable);

    // What follows the title ("LSM 10 · d/dt"), in the chart's language; empty for a curve not
    // described or a blank title.
    QString note() const;
    // The whole entry as it reads: "SUNACTIVITY · LSM 10 · d/dt".
    QString text() const;

    // The separator between the title and the note.
    static constexpr const char *kSeparator = " \u00B7 ";

protected:
    void draw(QCPPainter *painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    QFont noteFont() const;
    QColor noteColor() const;
    // The title's width as the plain entry measures it.
    int titleWidth() const;
};
