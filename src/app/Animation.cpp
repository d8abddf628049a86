/*
 * Draws a curve on Chart1 step by step through one AnimationRun and keeps the form's controls in
 * line with it. A timer tick goes through Timer1Timer to the run; at the end the finish handler
 * counts the curve and timerend gives the controls back. An abort also goes through timerend, then
 * removes the unfinished curve. State.SeriesCount holds the number of finished curves and so,
 * during a run, the slot of the one being drawn.
 */
#include "app/Main.h"

#include "app/ConstructLocks.h"

#include "app/Options.h"
#include "app/UpDown.h"
#include "core/base/NumberText.h"
#include "app/AnimationRun.h"
#include "core/project/GraphRecord.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

// Makes the run at the first call and returns the same one afterwards; the form is its parent.
AnimationRun *TForm1::graphAnimation()
{
    if (!graphAnimation_) {
        AnimationRun::Controls controls;
        controls.timer = Timer1;
        controls.speed = TrackBar1;
        controls.progress = ProgressBar1;
        controls.progressRule = AnimationRun::Progress::PerTick;
        controls.pauseCaption = AnimationRun::CaptionOf(SSAction);
        controls.chart = Chart1;
        controls.group = GroupBox2;
        controls.collapsedHeight = 102;
        controls.expandedHeight = 149;
        controls.below = GroupBox3;
        controls.belowShift = 48;
        controls.onFinished = [this] {
            // Counted before timerend, which sets Undo and Redo from the number of curves.
            ++State.SeriesCount;
            timerend();
            if (State.SeriesCount == 6)
                consGraph->setEnabled(false);
        };
        controls.tickHandler = [this] { Timer1Timer(); };
        graphAnimation_ = new AnimationRun(std::move(controls), this);
    }
    return graphAnimation_;
}

// Tests the pointer itself, so that merely asking does not create a run.
bool TForm1::graphAnimationActive() const { return graphAnimation_ && graphAnimation_->isActive(); }

void TForm1::abortAllAnimations()
{
    // The check matters: aborting without a run would drop the newest history record, which then
    // belongs to a finished curve.
    if (graphAnimationActive())
        AbortActionExecute();
    // A portrait run is under way while its Abort button is enabled (paused runs included).
    if (Timer2->isActive() || Button4->isEnabled())
        Button4Click();
    if (Timer3->isActive() || Button7->isEnabled())
        Button7Click();
}

void TForm1::Timer1Timer()
{
    AnimationRun *run = graphAnimation();
    if (!run->isActive())
        return;
    // Read before the tick moves the run on, so the label shows the time of the point now due. The
    // divisions drop fractions: index 250 reads 2 s with spline segments and 125 s otherwise.
    const std::int64_t index = run->nextIndex();
    const std::int64_t seconds = run->pace() == AnimationRun::Pace::SplineSegments ? index / 100 : index / 2;
    Label5->setText(QStringLiteral("T= ") + NumberText::formatGeneral(static_cast<double>(seconds)) +
                    QStringLiteral(" s."));
    run->tick();
    State.PointIndex = run->nextIndex();
}

// The common end of a finished and an aborted run. It switches Clear and perhaps Undo on for the
// finished case; AbortActionExecute corrects them afterwards.
void TForm1::timerend()
{
    graphAnimation()->stop();
    CheckBox1->setEnabled(true);
    SSAction->setEnabled(false);
    // A portrait run that started meanwhile still holds its Construct buttons and the Language group.
    ConstructLocks::release(*this, ConstructLocks::Run::Graph);
    ClearAction->setEnabled(true);
    if (RadioButton1->isChecked())
        UpDown2->setEnabled(true);
    AbortAction->setEnabled(false);
    RadioButton1->setEnabled(true);
    RadioButton2->setEnabled(true);
    RadioButton3->setEnabled(true);
    CheckBox5->setEnabled(!RadioButton3->isChecked());
    // Undo was refused during the run; Abort corrects it when no curve remains.
    UndoAction->setEnabled(State.SeriesCount > 0);
    // Slots 0 to 5 are full at six curves, which leaves nothing to redo into.
    RedoAction->setEnabled(State.SeriesCount != 6);
}

void TForm1::SSActionExecute() { graphAnimation()->togglePause(); }

void TForm1::AbortActionExecute()
{
    // Comes first, so that the run is stopped before its curve is emptied.
    timerend();
    Label4->clear();
    Label5->clear();
    // An unfinished curve was not counted yet, so the count itself is its slot: with two finished
    // curves it is slot 2.
    if (FastGraph *series = graphSeries(State.SeriesCount)) {
        series->data()->clear();
        series->setName(QStringLiteral(" "));
    }
    // Takes out the aborted curve's record, so that the history again matches the finished curves.
    GraphRecord::removeNewest(State.History);
    Label1->clear();
    Label2->clear();
    graphAnimation()->abort();
    if (State.SeriesCount == 0) {
        ClearAction->setEnabled(false);
        UndoAction->setEnabled(false);
    } else {
        UndoAction->setEnabled(true);
    }
    Chart1->requestRepaint();
}

void TForm1::ClearActionExecute()
{
    // Empties the counted slots only; the count may be reset only after this loop, which depends
    // on it.
    for (int slot = State.SeriesCount - 1; slot >= 0; --slot) {
        FastGraph *series = graphSeries(slot);
        series->data()->clear();
        series->setName(QStringLiteral(" "));
    }
    State.SeriesCount = 0;
    // The finish handler switched this off at the sixth curve; with the slots empty, building is
    // possible again.
    consGraph->setEnabled(true);
    ClearAction->setEnabled(false);
    State.History.clear();
    Label4->clear();
    Label5->clear();
    SaveProjectAction->setEnabled(false);
    UndoAction->setEnabled(false);
    RedoAction->setEnabled(false);
    Chart1->requestRepaint();
}

void TForm1::TrackBar1Change()
{
    // Also works before the first curve, as the run is made here if there is none yet.
    graphAnimation()->applySpeed();
    Label12->setText(AnimationRun::speedCaption(TrackBar1->value()));
}

void TForm1::CheckBox1Click() { graphAnimation()->setExpanded(CheckBox1->isChecked()); }
