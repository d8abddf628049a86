#pragma once
// "Show axis values": a chart's axes read in the values the curves stand for, on axes of their
// own at the plotting area's bottom and left edges (the charts' own axes stay as they are drawn
// through the middle). The time graph's bottom axis reads the table's time or sample numbers and
// its left axis the column's own units while one curve is shown; a portrait's axes read its
// coordinates before normalisation. A portrait also names its axes inside the chart, so that its
// pictures carry the names the window shows beside it.

#include "core/analysis/AxisScale.h"

#include <QObject>
#include <QSharedPointer>
#include <functional>
#include <memory>
#include <optional>

class Document;
class QCPAxis;
class QCPAxisTicker;
class QCustomPlot;
class VespralChart;

class AxisValues : public QObject
{
    Q_OBJECT
public:
    enum class Kind { TimeGraph, Portrait };
    struct Scales
    {
        std::optional<AxisScale> horizontal; // none: no values along it
        std::optional<AxisScale> vertical;
    };
    // What the axes show now, asked before every replot while the values are shown.
    using Provider = std::function<Scales()>;

    static AxisValues *attach(VespralChart *chart, Kind kind);
    static AxisValues *of(const QCustomPlot *chart);

    void setProvider(Provider provider);
    // The time graph's values from the document: its first curve's rows in the table's time
    // column, read once per table and column.
    void followDocument(const Document &document);
    // Another table: its time column is read anew.
    void forgetTimes();
    // The window names the axes beside the chart: the chart names them in pictures only.
    void setNamesBeside(bool beside);
    void setShown(bool shown);
    bool shown() const { return shown_; }
    bool namesBeside() const { return namesBeside_; }
    // Brings the axes in line with the provider now (a picture is drawn without a replot).
    void update();

    // The axes that carry the values.
    QCPAxis *bottomAxis() const { return bottom_; }
    QCPAxis *leftAxis() const { return left_; }

    // Whether the chart is being drawn as a picture (set while it is), for what only pictures show.
    static constexpr const char *kPicture = "vespralPicture";

    // The time graph's scales: the rows of its first curve in the table's time (times: the time
    // column's values, may be null) or sample numbers, and the column's units when one curve is
    // shown.
    static Scales graphScales(QCustomPlot &chart, std::shared_ptr<const TArray> times);
    // A portrait's: each coordinate before normalisation, from its curve's read-out.
    static Scales portraitScales(QCustomPlot &chart);

private:
    AxisValues(VespralChart *chart, Kind kind);

    VespralChart *chart_;
    Kind kind_;
    bool shown_ = false;
    Provider provider_;
    QCPAxis *bottom_ = nullptr;
    QCPAxis *left_ = nullptr;
    QSharedPointer<QCPAxisTicker> plainTicker_; // the time graph's left axis, normalised
    bool namesBeside_ = false;
    std::int64_t timesColumn_ = -2; // the curve column the times were read for; -2: none read
    std::shared_ptr<const TArray> times_;
};
