// The tabs of the window, and the handlers of the Graph tab and the two portrait tabs: each hands
// over to its tab.
#include "app/Main.h"

#include "app/AnimationRun.h"
#include "app/GraphTab.h"
#include "app/DelayPortraitTab.h"
#include "app/InvariantsTab.h"
#include "app/RecurrenceTab.h"
#include "app/Options.h"
#include "app/PortraitTab.h"
#include "app/SpectrumTab.h"
#include "app/TimeWindowView.h"
#include "app/RunLock.h"
#include "app/UpDown.h"
#include "app/WidgetFactory.h"
#include "app/WindowTab.h"
#include "core/analysis/CurvePoints.h"
#include "app/StringGrid.h"
#include "core/base/AppError.h"
#include "core/data/ColumnExtraction.h"
#include "core/data/ShownText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

// Both steps belong together: the page control shows the sheet, while tabs_ is the list that
// abortAllAnimations, ZapolnenieComboboxov and clearChoosers walk. A page put into PageControl1
// without this method would get no column names and would not be told to stop its run. Pages stand
// in the order of the calls.
void TForm1::addTab(WindowTab *tab)
{
    tabs_.append(tab);
    PageControl1->addTab(tab->sheet(), tab->caption());
}

namespace {

// The window's name for a control of a tab: the control of that object name on the tab's sheet.
template <class Control>
void refer(Control *&member, const QWidget *sheet, const char *name)
{
    // findChild searches the sheet's whole tree for an object that matches both the name and the
    // type of the member, so a renamed control or a changed member type gives null.
    member = sheet->findChild<Control *>(QString::fromLatin1(name));
    // Qt compiles this check out of release builds; there a failed lookup leaves the member null
    // until something uses it.
    Q_ASSERT_X(member, "TForm1", name);
}

} // namespace

// The member's own spelling becomes the object name, so the two cannot drift apart. The macro
// reads a local variable called sheet, which must already point at the right tab.
#define VESPRAL_REFER(member) refer(member, sheet, #member)

// The order matters: the run lock comes first because the tab context refers to it, then the tabs,
// which make their controls, and only then the lookups that point the window's members at those
// controls. The one-line handlers below use the tab pointers unchecked, so they may run only after
// this.
void TForm1::createTabs()
{
    RunLock::Controls locked;
    locked.undo = UndoAction;
    locked.redo = RedoAction;
    locked.clear = ClearAction;
    locked.save = SaveProjectAction;
    locked.saveAs = SaveProjectasAction;
    // A function instead of a pointer, so that Form4 is looked at on each call; while it is null
    // the answer is null.
    locked.languageGroup = []() -> QWidget * { return Form4 ? Form4->GroupBox3 : nullptr; };
    runLock_ = new RunLock(document_, std::move(locked), this);

    // The tabs in their order in the tab control; a new tab is one more line here.
    const TabContext context{this, document_, *runLock_};
    graphTab_ = new GraphTab(context, {ClearAction, AbortAction, SSAction});
    addTab(graphTab_);
    phaseTab_ = PortraitTab::phase(context);
    addTab(phaseTab_);
    pseudoPhaseTab_ = PortraitTab::pseudoPhase(context);
    addTab(pseudoPhaseTab_);
    delayPortraitTab_ = DelayPortraitTab::create(context);
    addTab(delayPortraitTab_);

    // Reassigned before each block of lookups, since a name is searched only under the current
    // sheet. A control moved to another tab needs its line moved to that tab's block.
    const QWidget *sheet = graphTab_->sheet();
    TabSheet2 = graphTab_->sheet();
    VESPRAL_REFER(ComboBox1);
    VESPRAL_REFER(GroupBox5);
    VESPRAL_REFER(RadioButton3);
    VESPRAL_REFER(RadioButton1);
    VESPRAL_REFER(RadioButton2);
    VESPRAL_REFER(GroupBox2);
    VESPRAL_REFER(consGraph);
    VESPRAL_REFER(BClear);
    VESPRAL_REFER(Button1);
    VESPRAL_REFER(BStartStop);
    VESPRAL_REFER(CheckBox5);
    VESPRAL_REFER(Label11);
    VESPRAL_REFER(UpDown2);
    VESPRAL_REFER(CheckBox1);
    VESPRAL_REFER(Label12);
    VESPRAL_REFER(TrackBar1);
    VESPRAL_REFER(ProgressBar1);
    VESPRAL_REFER(GroupBox3);
    VESPRAL_REFER(Label4);
    VESPRAL_REFER(Label5);
    VESPRAL_REFER(Timer1);
    // The chart and its series come from the tab's accessors, not from a search by name.
    Chart1 = graphTab_->chart();
    Series1 = graphTab_->series(0);
    // Slot and series numbers differ: slot 1 is Series7, while slots 2 to 5 are Series2 to
    // Series5. Code that calls graphSeries must count in slots.
    Series7 = graphTab_->series(1);
    Series2 = graphTab_->series(2);
    Series3 = graphTab_->series(3);
    Series4 = graphTab_->series(4);
    Series5 = graphTab_->series(5);

    sheet = TabSheet3 = phaseTab_->sheet();
    VESPRAL_REFER(ComboBox2);
    VESPRAL_REFER(GroupBox6);
    VESPRAL_REFER(RadioButton4);
    VESPRAL_REFER(RadioButton5);
    VESPRAL_REFER(GroupBox1);
    VESPRAL_REFER(Button5);
    VESPRAL_REFER(Button4);
    VESPRAL_REFER(Button3);
    VESPRAL_REFER(Label3);
    VESPRAL_REFER(Label13);
    VESPRAL_REFER(UpDown3);
    VESPRAL_REFER(CheckBox2);
    VESPRAL_REFER(Label14);
    VESPRAL_REFER(TrackBar2);
    VESPRAL_REFER(ProgressBar2);
    VESPRAL_REFER(Chart2);
    VESPRAL_REFER(Label1);
    VESPRAL_REFER(Label2);
    VESPRAL_REFER(Series6);
    VESPRAL_REFER(Timer2);

    sheet = TabSheet4 = pseudoPhaseTab_->sheet();
    VESPRAL_REFER(Label9);
    VESPRAL_REFER(ComboBox3);
    VESPRAL_REFER(Label10);
    VESPRAL_REFER(ComboBox4);
    VESPRAL_REFER(GroupBox7);
    VESPRAL_REFER(RadioButton6);
    VESPRAL_REFER(RadioButton7);
    VESPRAL_REFER(GroupBox4);
    VESPRAL_REFER(Button6);
    VESPRAL_REFER(Button7);
    VESPRAL_REFER(Button8);
    VESPRAL_REFER(Label8);
    VESPRAL_REFER(Label15);
    VESPRAL_REFER(UpDown1);
    VESPRAL_REFER(CheckBox3);
    VESPRAL_REFER(Label16);
    VESPRAL_REFER(TrackBar3);
    VESPRAL_REFER(ProgressBar3);
    VESPRAL_REFER(Chart3);
    VESPRAL_REFER(Label6);
    VESPRAL_REFER(Label7);
    VESPRAL_REFER(LineSeries1);
    VESPRAL_REFER(Timer3);

    sheet = TabSheet5 = delayPortraitTab_->sheet();
    VESPRAL_REFER(ComboBox5);
    VESPRAL_REFER(GroupBox8);
    VESPRAL_REFER(RadioButton8);
    VESPRAL_REFER(RadioButton9);
    VESPRAL_REFER(RadioButton10);
    VESPRAL_REFER(GroupBox9);
    VESPRAL_REFER(Label20);
    VESPRAL_REFER(CheckBox6);
    VESPRAL_REFER(SpinEdit1);
    VESPRAL_REFER(Label21);
    VESPRAL_REFER(ComboBox6);
    VESPRAL_REFER(Button9);
    VESPRAL_REFER(Button10);
    VESPRAL_REFER(Button11);
    VESPRAL_REFER(Label17);
    VESPRAL_REFER(Label18);
    VESPRAL_REFER(UpDown4);
    VESPRAL_REFER(CheckBox4);
    VESPRAL_REFER(Label19);
    VESPRAL_REFER(TrackBar4);
    VESPRAL_REFER(ProgressBar4);
    VESPRAL_REFER(Timer4);
    VESPRAL_REFER(Label22);
    VESPRAL_REFER(GroupBox10);
    VESPRAL_REFER(RadioButton11);
    VESPRAL_REFER(RadioButton12);
    VESPRAL_REFER(Label23);
    VESPRAL_REFER(SpinEdit2);
    VESPRAL_REFER(Chart5);
    VESPRAL_REFER(Chart6);
    VESPRAL_REFER(Chart4);
    VESPRAL_REFER(LineSeries2);

    // The recurrence quantification of the delay portrait's column adds its own page.
    recurrenceTab_ = new RecurrenceTab(*this, *delayPortraitTab_);
    // The spectrum of a column follows, the last of the pages.
    TabSheet8 = WidgetFactory::tabSheet(this, "TabSheet8");
    // The sheet has to exist before the tab, whose constructor builds its controls on it.
    spectrumTab_ = new SpectrumTab(TabSheet8, document_, this);
    spectrumTab_->useRunLock(*runLock_);
    addTab(spectrumTab_);
    timeWindowView_ = new TimeWindowView(*this, document_.timeWindow());
}

#undef VESPRAL_REFER

FastGraph *TForm1::graphSeries(int slot) const { return graphTab_->series(slot); }

// ---- Graph ----

void TForm1::consGraphClick() { graphTab_->construct(); }

// Adds one point to the curve in the slot State.SeriesCount names at the time of the call:
// curveKey places sample i of n along the axis and Normir gives its value from obmax. Callers draw
// a curve by calling it once per index.
void TForm1::postroenie(const TArray &mass, double obmax, std::int64_t i, std::int64_t n)
{
    // With 3 values, i = 2 is drawn and i = 3 or -1 is skipped; an empty array draws nothing. The
    // size is cast to signed so the comparison stays signed, and ruling out negatives here keeps
    // the cast to size_t below from making a huge index.
    if (i < 0 || i >= static_cast<std::int64_t>(mass.size()))
        return;
    graphSeries(State.SeriesCount)->addData(curveKey(i, n), Normir(mass, static_cast<std::size_t>(i), obmax));
    Chart1->requestRepaint();
}

void TForm1::RadioButton1Click() { graphTab_->leastSquaresChosen(); }
void TForm1::RadioButton2Click() { graphTab_->splineChosen(); }
void TForm1::RadioButton3Click() { graphTab_->noSmoothingChosen(); }
void TForm1::UpDown2MouseDown() { graphTab_->degreeStepped(); }
void TForm1::Chart1Zoom() { graphTab_->showTimeAxis(false); }
void TForm1::Chart1UndoZoom() { graphTab_->showTimeAxis(true); }

AnimationRun *TForm1::graphAnimation() { return graphTab_->animation(); }
// The pointer is tested first, so a tab not yet made counts as not running.
bool TForm1::graphAnimationActive() const { return graphTab_ && graphTab_->animationActive(); }

void TForm1::abortAllAnimations()
{
    // as_const keeps the loop from detaching the shared Qt list, which would copy it; the tabs
    // themselves stay modifiable.
    for (WindowTab *tab : std::as_const(tabs_))
        tab->abortRun();
}

void TForm1::Timer1Timer() { graphTab_->tick(); }
void TForm1::timerend() { graphTab_->runEnded(); }
void TForm1::SSActionExecute() { graphTab_->togglePause(); }
void TForm1::AbortActionExecute() { graphTab_->abort(); }
void TForm1::ClearActionExecute() { graphTab_->clear(); }

void TForm1::TrackBar1Change() { graphTab_->speedChanged(); }
void TForm1::CheckBox1Click() { graphTab_->setExpanded(); }

// Undo and redo go to the Graph tab whichever page is in front.
void TForm1::UndoActionExecute() { graphTab_->undo(); }
void TForm1::RedoActionExecute() { graphTab_->redo(); }

// ---- Phase portrait ----

AnimationRun *TForm1::phaseAnimation() { return phaseTab_->animation(); }
bool TForm1::phaseAnimationActive() const { return phaseTab_ && phaseTab_->animationActive(); }
void TForm1::Button5Click() { phaseTab_->construct(); }
void TForm1::Timer2Timer() { phaseTab_->tick(); }
void TForm1::Button3Click() { phaseTab_->togglePause(); }
void TForm1::Button4Click() { phaseTab_->abort(); }
void TForm1::CheckBox2Click() { phaseTab_->setExpanded(); }
// A running animation takes the new speed at once.
void TForm1::TrackBar2Change() { phaseTab_->speedChanged(); }
void TForm1::UpDown3MouseDown() { phaseTab_->degreeStepped(); }
void TForm1::RadioButton4Click() { phaseTab_->showDegreeChoice(true); }
void TForm1::RadioButton5Click() { phaseTab_->showDegreeChoice(false); }
// Zooming in passes false and undoing the zoom passes true, as on the other charts.
void TForm1::Chart2Zoom() { phaseTab_->showAxes(false); }
void TForm1::Chart2UndoZoom() { phaseTab_->showAxes(true); }

// Reaches further than the two portraits: the delay portrait and the invariants are emptied too,
// while the Graph and Spectrum tabs are left alone. All four tabs must exist.
void TForm1::ClearC2C3()
{
    phaseTab_->empty();
    pseudoPhaseTab_->empty();
    delayPortraitTab_->empty();
    invariantsTab_->clear();
}

// ---- Pseudo-phase portrait ----

AnimationRun *TForm1::pseudoPhaseAnimation() { return pseudoPhaseTab_->animation(); }
bool TForm1::delayPortraitAnimationActive() const
{
    return delayPortraitTab_ && delayPortraitTab_->animationActive();
}
bool TForm1::pseudoPhaseAnimationActive() const { return pseudoPhaseTab_ && pseudoPhaseTab_->animationActive(); }
void TForm1::Button6Click() { pseudoPhaseTab_->construct(); }
void TForm1::Timer3Timer() { pseudoPhaseTab_->tick(); }
void TForm1::Button8Click() { pseudoPhaseTab_->togglePause(); }
void TForm1::Button7Click() { pseudoPhaseTab_->abort(); }
void TForm1::CheckBox3Click() { pseudoPhaseTab_->setExpanded(); }
// The new speed takes effect when the next tick sets the interval.
void TForm1::TrackBar3Change() { pseudoPhaseTab_->speedChanged(); }
void TForm1::UpDown1MouseDown() { pseudoPhaseTab_->degreeStepped(); }
void TForm1::RadioButton6Click() { pseudoPhaseTab_->showDegreeChoice(true); }
void TForm1::RadioButton7Click() { pseudoPhaseTab_->showDegreeChoice(false); }
void TForm1::Chart3Zoom() { pseudoPhaseTab_->showAxes(false); }
void TForm1::Chart3UndoZoom() { pseudoPhaseTab_->showAxes(true); }

// ---- Columns: the choosers are filled here; reading and smoothing a column is the document's ----

void TForm1::ZapolnenieComboboxov()
{
    QStringList names;
    // The reservation is capped at 1,048,576 entries, so a huge declared column count does not
    // claim memory up front. The cap limits no names: with 3,000,000 columns the list grows past
    // it as they are appended.
    names.reserve(static_cast<qsizetype>(std::min<std::int64_t>(State.DbColCount, 1 << 20)));
    // Row 0 holds the names. An empty name is appended as well, so position c in the list remains
    // column c.
    for (std::int64_t c = 0; c < State.DbColCount; ++c)
        names.append(ShownText::cell(StringGrid1->cells(), c, 0));
    for (WindowTab *tab : std::as_const(tabs_))
        tab->addColumns(names);
}

void TForm1::clearChoosers()
{
    for (WindowTab *tab : std::as_const(tabs_))
        tab->forgetColumns();
}

void TForm1::CM(std::int64_t Combo)
{
    // The hold is taken before the read begins, so it is already in force while the document
    // reads.
    runLock_->holdLanguageForRead();
    document_.readColumn(Combo);
}

// Only the degree is passed; which data is smoothed depends on what the document holds at that
// moment.
void TForm1::mnk(int m) { document_.smoothLeastSquares(m); }

void TForm1::spline() { document_.smoothSpline(); }
