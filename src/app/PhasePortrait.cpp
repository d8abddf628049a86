/*
 * Constructs and draws the phase portrait on the main window. Button5Click reads the column,
 * smooths it by least squares or spline into State, and then either draws the curve at once or
 * hands its points to an AnimationRun. Timer2 drives that run, and State.PointIndex follows its
 * position. A finished run and an aborted one both give the controls back through restoreAfterRun.
 */
#include "app/Main.h"

#include "app/Options.h"
#include "app/UpDown.h"
#include "core/base/NumberText.h"
#include "app/AnimationRun.h"
#include "app/ConstructLocks.h"
#include "app/PortraitTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <climits>

using ConstructLocks::Run;

namespace {

// The smoothed column against its own derivative, read in place.
PortraitPoints phasePoints(const AnalysisState &state, bool lsm)
{
    // Each smoothing has its own arrays and maxima in State, so the flag must name the one just
    // computed; the other set may be left from an earlier construction.
    if (lsm)
        return PortraitPoints::over(state.LsmValues, state.LsmMax, state.LsmDerivValues, state.LsmDerivMax);
    return PortraitPoints::over(state.SplineValues, state.SplineMax, state.SplineDerivValues, state.SplineDerivMax);
}

// What the end of a run and its abort give back.
void restoreAfterRun(TForm1 &w)
{
    w.Button3->setEnabled(false);
    w.Button4->setEnabled(false);
    // The degree matters to least squares alone, so its up-down stays disabled when the spline is
    // chosen.
    if (w.RadioButton4->isChecked())
        w.UpDown3->setEnabled(true);
    w.ProgressBar2->setValue(0);
    w.CheckBox2->setEnabled(true);
    w.RadioButton4->setEnabled(true);
    w.RadioButton5->setEnabled(true);
    // Button5, Button6 and the Language group were disabled for the run but are not enabled above:
    // other runs can hold them too, so ConstructLocks decides.
    ConstructLocks::release(w, Run::Phase);
}

} // namespace

AnimationRun *TForm1::phaseAnimation()
{
    // Created on first use and then kept. The form is its Qt parent, so the this captured by
    // onFinished outlives the run.
    if (!phaseAnimation_) {
        AnimationRun::Controls controls =
            PortraitTab::runControls(Timer2, TrackBar2, ProgressBar2, AnimationRun::Progress::FollowIndex, Button3,
                                     Chart2, Series6, GroupBox1, 94, 142);
        controls.onFinished = [this] { restoreAfterRun(*this); };
        phaseAnimation_ = new AnimationRun(std::move(controls), this);
    }
    return phaseAnimation_;
}

// Tests the pointer first, so asking does not create the run.
bool TForm1::phaseAnimationActive() const { return phaseAnimation_ && phaseAnimation_->isActive(); }

void TForm1::Button5Click()
{
    // Only code can press Construct during the tab's own run; it must not start a second one.
    if (phaseAnimationActive())
        return;
    Chart2->undoZoom();
    Timer2->setInterval(TrackBar2->value());

    // CM reports failure through this flag, so it is cleared first; a value left from an earlier
    // column would stop a good one.
    State.ColumnError = false;
    CM(ComboBox2->currentIndex());
    if (State.ColumnError) {
        ConstructLocks::releaseLanguage(*this, Run::Phase);
        return;
    }

    // Disabling a radio button leaves its checked state alone, so the choice can still be read
    // below.
    RadioButton4->setEnabled(false);
    RadioButton5->setEnabled(false);
    const bool lsm = RadioButton4->isChecked();
    if (lsm)
        mnk(UpDown3->position());
    else
        spline();
    // The counts are 64-bit but the bar takes an int: 3000000000 samples give a maximum of
    // 2147483647 instead of overflowing.
    ProgressBar2->setMaximum(static_cast<int>(std::min<std::int64_t>(lsm ? State.PointCount : State.SplineCount, INT_MAX)));

    Series6->data()->clear();
    // The name is set before the labels, which are built from it: an item "Speed" gives "d(Speed)"
    // and "Speed".
    Series6->setName(PortraitTab::chosenItemText(ComboBox2));
    Label1->setText(QStringLiteral("d(") + Series6->name() + QStringLiteral(")"));
    Label2->setText(Series6->name());

    const PortraitPoints points = phasePoints(State, lsm);
    if (CheckBox2->isChecked()) {
        State.PointIndex = 0;
        Form4->GroupBox3->setEnabled(false);
        consGraph->setEnabled(false);
        Button3->setEnabled(true);
        Button4->setEnabled(true);
        for (QWidget *control : std::initializer_list<QWidget *>{UpDown3, Button5, Button6, CheckBox2})
            control->setEnabled(false);
        // During a spline run PointCount holds the number of spline samples, so later readers of
        // State see that count.
        if (!lsm)
            State.PointCount = State.SplineCount;
        Chart2->requestRepaint();
        PortraitTab::animate(phaseAnimation(), points, !lsm);
    } else {
        PortraitTab::drawAll(Chart2, Series6, points);
        // The same position a run has after its last point.
        State.PointIndex = static_cast<std::int64_t>(points.count());
        ConstructLocks::releaseLanguage(*this, Run::Phase);
        RadioButton4->setEnabled(true);
        RadioButton5->setEnabled(true);
    }

    // Recorded as soon as the portrait is computed, even if its animation has only begun.
    // Smoothing is stored as 1 for least squares and 2 for the spline.
    State.PhaseBuilt = true;
    State.PhaseColumn = ComboBox2->currentIndex();
    State.PhaseSmoothing = lsm ? 1 : 2;
    State.PhaseDegree = static_cast<int>(NumberText::toInteger(Label13->text()));
    SaveProjectAction->setEnabled(true);
}

void TForm1::Timer2Timer()
{
    AnimationRun *run = phaseAnimation();
    // A tick without an active run is dropped, which leaves PointIndex where it was.
    if (!run->isActive())
        return;
    run->tick();
    State.PointIndex = run->nextIndex();
}

void TForm1::Button3Click() { phaseAnimation()->togglePause(); }

void TForm1::Button4Click()
{
    // Opening a file calls it to end a run; with none there is nothing to abort.
    if (!phaseAnimationActive())
        return;
    // The run ends before the series is emptied, so no later tick adds points to the cleared
    // chart.
    phaseAnimation()->abort();
    PortraitTab::empty(Chart2, Series6);
    Label1->clear();
    Label2->clear();
    restoreAfterRun(*this);
}

void TForm1::CheckBox2Click() { phaseAnimation()->setExpanded(CheckBox2->isChecked()); }

// A running animation takes the new speed at once.
void TForm1::TrackBar2Change()
{
    // Moving the slider before any construction creates the run object but starts nothing.
    phaseAnimation()->applySpeed();
    Label14->setText(AnimationRun::speedCaption(TrackBar2->value()));
}

void TForm1::UpDown3MouseDown() { Label13->setText(QString::number(UpDown3->position())); }

void TForm1::RadioButton4Click() { PortraitTab::showDegreeChoice(true, Label3, Label13, UpDown3); }
void TForm1::RadioButton5Click() { PortraitTab::showDegreeChoice(false, Label3, Label13, UpDown3); }

void TForm1::Chart2Zoom() { PortraitTab::showAxes(Chart2, false, Label1, Label2); }
void TForm1::Chart2UndoZoom() { PortraitTab::showAxes(Chart2, true, Label1, Label2); }

// Empties the curves of both Chart2 and Chart3; the two labels cleared are the axis names of
// Chart2.
void TForm1::ClearC2C3()
{
    PortraitTab::empty(Chart2, Series6);
    PortraitTab::empty(Chart3, LineSeries1);
    Label1->clear();
    Label2->clear();
}
