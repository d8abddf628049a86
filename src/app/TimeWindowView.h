#pragma once
// Shows the document's time window on every chart and lets each chart set it: Shift+drag on the
// Graph selects rows by time and draws them as bands; the phase, pseudo-phase and delay portraits
// draw the window's points over the dimmed rest, and Shift+drag a rectangle there selects the
// rows whose points fall in it; the recurrence plot shows the rows as a cross-band, the
// spectrogram as a band. A click or Esc clears it. The marks follow a curve drawn anew.

#include "core/TimeWindow.h"

#include <QObject>
#include <QPen>
#include <QVector>
#include <vector>

class FastCurve;
class QCPRange;
class RowBands;
class DelayPortraitTab;
class GraphTab;
class SpectrumTab;
class VespralChart;
class QWidget;

class TimeWindowView : public QObject
{
    Q_OBJECT
public:
    // The charts the window is shown on, and the tabs that say what their curves are.
    struct Charts
    {
        GraphTab &graph;
        VespralChart *phase;
        FastCurve *phaseCurve;
        VespralChart *pseudoPhase;
        FastCurve *pseudoPhaseCurve;
        DelayPortraitTab &delay; // its coloured runs are dimmed with the curve
        VespralChart *delayChart;
        FastCurve *delayCurve;
        SpectrumTab &spectrum;
    };

    TimeWindowView(const Charts &charts, TimeWindow &window, QWidget *parent);
    ~TimeWindowView() override;

    // The overlay of a portrait that holds the window's points, or null.
    const FastCurve *highlightOf(const FastCurve *curve) const;

    // Rows of the Graph's time axis: the first standing curve's samples (its x runs 0 .. 1 over
    // them); 0 when no curve stands.
    std::int64_t graphRows() const;

    // What the window selects on a portrait for the rectangle, in its axes' coordinates.
    std::vector<timewindow::Band> rowsInRectangle(const FastCurve *curve, const QCPRange &x, const QCPRange &y) const;

private:
    struct Portrait
    {
        VespralChart *chart = nullptr;
        FastCurve *curve = nullptr;
        FastCurve *highlight = nullptr;
        QPen pen; // the curve's own, given back when the window is cleared
        bool dimmed = false;
        int markedSize = -1; // points of the curve when it was marked
    };

    void connectChart(VespralChart *chart);
    void selectOnGraph(const QCPRange &x);
    void selectOnPortrait(Portrait &portrait, const QCPRange &x, const QCPRange &y);
    void selectOnSpectrogram(const QCPRange &x);
    timewindow::RowMapping mappingOf(const FastCurve *curve) const;
    void showAll();
    void markGraph();
    void markPortrait(Portrait &portrait);
    void markRecurrence();
    void markSpectrogram();
    void showReadoutNotes();

    Charts c_;
    VespralChart *graphChart_;
    VespralChart *spectrumChart_;
    TimeWindow &window_;
    std::vector<Portrait> portraits_;
    RowBands *graphBands_ = nullptr;
    RowBands *recurrenceBands_ = nullptr;
    RowBands *spectrogramBands_ = nullptr;
    std::int64_t graphRowsMarked_ = -1;
};
