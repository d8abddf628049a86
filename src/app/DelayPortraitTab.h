#pragma once
// The delay portrait tab: a portrait tab whose curve is one column against itself a delay
// later, with the delay and dimension estimated beside it. Pause, Abort, the speed, the degree
// and the end of a run are the portrait tab's own.

#include "app/PortraitTab.h"
#include "core/DelayPortrait.h"

#include <memory>

class ColourRuns;
class DelayEstimatePlots;
class QCustomPlot;
class QSpinBox;
class RecurrenceView;

class QAbstractItemModel;

class DelayPortraitTab : public PortraitTab
{
    Q_OBJECT
public:
    // The estimates' note, and what of its column the portrait holds, in the window's language.
    void showNote();
    // Builds the tab (TabSheet5) and wires its controls.
    static DelayPortraitTab *create(const TabContext &context);
    ~DelayPortraitTab() override;

    void fitTo(const WindowSize &size) override;

    DelayPortraitChoice delayChoice() const;
    // The column chooser's list, which the analysis tabs of the delay portrait's column share.
    QAbstractItemModel *columnModel() const;
    void construct();
    void empty() override;
    void ended() override;

    const DelayPortrait &portrait() const { return portrait_; }
    const ColourRuns &colourRuns() const { return *runs_; }
    ColourRuns &colourRuns() { return *runs_; }
    const RecurrenceView &recurrenceView() const { return *recurrence_; }
    // The recurrence plot in place of the curve, or the curve; the plot is computed anew.
    void showView();

    // What keeps a column from its delay portrait, in the window's language.
    static QString problemText(delay::DelayProblem problem, std::size_t tau, bool russian);
    // The note below the controls: tau and how it was chosen, the dimension, the sampling.
    static QString estimatesNote(const delay::DelayEstimates &estimates, bool russian);

private:
    // The controls beside the portrait tab's own: the delay, the dimension, the view, the
    // estimates' note and plots.
    struct DelayControls
    {
        QRadioButton *noSmoothing = nullptr; // RadioButton8
        QCheckBox *autoDelay = nullptr;      // CheckBox6
        QSpinBox *delay = nullptr;           // SpinEdit1
        QComboBox *dimension = nullptr;      // ComboBox6
        QRadioButton *recurrence = nullptr;  // RadioButton12
        QSpinBox *epsilon = nullptr;         // SpinEdit2, % of the attractor's diameter
        QLabel *note = nullptr;              // Label22
        QCustomPlot *information = nullptr;  // Chart5, mutual information
        QCustomPlot *cao = nullptr;          // Chart6, Cao's E1, E2
    };
    DelayPortraitTab(const TabContext &context, const Controls &controls, const Params &params,
                     const DelayControls &delay);
    void wire();
    bool russian() const;

    void hold();
    void draw();
    void describeDelayReadout();
    void delayRangeFollowsColumns();

    Document &document_;
    DelayControls d_;
    DelayPortrait portrait_;
    std::unique_ptr<ColourRuns> runs_;
    std::unique_ptr<DelayEstimatePlots> plots_;
    std::unique_ptr<RecurrenceView> recurrence_;
};
