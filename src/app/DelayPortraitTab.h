#pragma once
// The delay portrait tab: a portrait tab whose curve is one column against itself a delay
// later, with the delay and dimension estimated beside it. Pause, Abort, the speed, the degree
// and the end of a run are the portrait tab's own.

#include "app/PortraitTab.h"
#include "core/DelayPortrait.h"

#include <memory>

class ColourRuns;
class DelayEstimatePlots;
class RecurrenceView;

class DelayPortraitTab : public PortraitTab
{
    Q_OBJECT
public:
    // Creates the tab on the window's delay portrait controls and wires them.
    static DelayPortraitTab *create(TForm1 &form, Document &document, RunLock &lock);
    ~DelayPortraitTab() override;

    DelayPortraitChoice delayChoice() const;
    void construct();
    void empty() override;
    void ended() override;

    const DelayPortrait &portrait() const { return portrait_; }
    const ColourRuns &colourRuns() const { return *runs_; }
    const RecurrenceView &recurrenceView() const { return *recurrence_; }
    // The recurrence plot in place of the curve, or the curve; the plot is computed anew.
    void showView();

    // What keeps a column from its delay portrait, in the window's language.
    static QString problemText(delay::DelayProblem problem, std::size_t tau, bool russian);
    // The note below the controls: tau and how it was chosen, the dimension, the sampling.
    static QString estimatesNote(const delay::DelayEstimates &estimates, bool russian);

private:
    DelayPortraitTab(TForm1 &form, Document &document, RunLock &lock, const Controls &controls, const Params &params);
    void wire();
    bool russian() const;
    void hold();
    void draw();
    void describeDelayReadout();
    void delayRangeFollowsColumns();

    TForm1 &form_;
    Document &document_;
    DelayPortrait portrait_;
    std::unique_ptr<ColourRuns> runs_;
    std::unique_ptr<DelayEstimatePlots> plots_;
    std::unique_ptr<RecurrenceView> recurrence_;
};
