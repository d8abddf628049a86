#include "app/Main.h"

#include "app/Options.h"
#include "app/UpDown.h"
#include "core/base/NumberText.h"
#include "app/AnimationRun.h"
#include "core/numlib/LargeArray.h"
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

// Reads one column and smooths it into the state; false when it holds no number (the message
// has been shown). The smoothed values stay where the smoothing put them: they are not copied.
bool readSmoothed(TForm1 &form, const QComboBox *chooser, bool lsm)
{
    form.State.ColumnError = false;
    form.CM(chooser->currentIndex());
    if (form.State.ColumnError)
        return false;
    if (lsm)
        form.mnk(form.UpDown1->position());
    else
        form.spline();
    return true;
}

TArray &smoothedValues(AnalysisState &state, bool lsm) { return lsm ? state.LsmValues : state.SplineValues; }

// The X column's smoothing is handed to PseudoX without a copy while the Y column is read,
// and PseudoX's old storage goes to the smoothing to be refilled. Unless the Y column's
// smoothing replaces it, the X values are copied back, so that a failed Y column leaves the
// state as if X's values had been copied.
class LentSmoothing
{
public:
    LentSmoothing(TArray &smoothing, TArray &pseudoX) : smoothing_(smoothing), pseudoX_(pseudoX)
    {
        pseudoX_.swap(smoothing_);
    }
    ~LentSmoothing()
    {
        if (!replaced_)
            assignLarge(smoothing_, pseudoX_);
    }
    LentSmoothing(const LentSmoothing &) = delete;
    LentSmoothing &operator=(const LentSmoothing &) = delete;

    void replaced() { replaced_ = true; }

private:
    TArray &smoothing_;
    TArray &pseudoX_;
    bool replaced_ = false;
};

} // namespace

AnimationRun *TForm1::pseudoPhaseAnimation()
{
    if (!pseudoPhaseAnimation_) {
        AnimationRun::Controls controls =
            PortraitTab::runControls(Timer3, TrackBar3, ProgressBar3, AnimationRun::Progress::PerTick, Button8,
                                     Chart3, LineSeries1, GroupBox4, 93, 138);
        controls.onFinished = [this] { timerend2(); };
        pseudoPhaseAnimation_ = new AnimationRun(std::move(controls), this);
    }
    return pseudoPhaseAnimation_;
}

bool TForm1::pseudoPhaseAnimationActive() const { return pseudoPhaseAnimation_ && pseudoPhaseAnimation_->isActive(); }

void TForm1::Button6Click()
{
    // Only code can press Construct during the tab's own run; it must not start a second one.
    if (pseudoPhaseAnimationActive())
        return;
    LineSeries1->setName(PortraitTab::chosenItemText(ComboBox4) + QStringLiteral(" (")
                         + PortraitTab::chosenItemText(ComboBox3) + QStringLiteral(")"));
    for (QWidget *control : std::initializer_list<QWidget *>{RadioButton6, RadioButton7, UpDown1, Button5, Button6,
                                                             consGraph, CheckBox3})
        control->setEnabled(false);
    LineSeries1->data()->clear();
    Chart3->requestRepaint();
    Chart3->undoZoom();

    const bool lsm = RadioButton6->isChecked();
    if (!readSmoothed(*this, ComboBox3, lsm)) {
        timerend2();
        return;
    }
    const std::int64_t xSamples = State.PointCount;
    bool yRead = false;
    {
        LentSmoothing lent(smoothedValues(State, lsm), State.PseudoX);
        State.PseudoMaxX = Maxa(State.PseudoX, State.PseudoX.size());
        yRead = readSmoothed(*this, ComboBox4, lsm);
        if (yRead)
            lent.replaced();
    }
    if (!yRead) {
        timerend2();
        return;
    }
    assignLarge(State.PseudoY, smoothedValues(State, lsm));
    State.PseudoMaxY = Maxa(State.PseudoY, State.PseudoY.size());
    const std::int64_t ySamples = State.PointCount;
    // As many points as both columns give: the progress counts the shorter column's samples.
    ProgressBar3->setMaximum(static_cast<int>(std::min<std::int64_t>(std::min(xSamples, ySamples), INT_MAX)));

    const PortraitPoints points = PortraitPoints::over(State.PseudoX, State.PseudoMaxX, State.PseudoY, State.PseudoMaxY);
    if (CheckBox3->isChecked()) {
        if (!lsm)
            State.PointCount = State.SplineCount;
        Button7->setEnabled(true);
        Button8->setEnabled(true);
        State.PointIndex = 0;
        Chart3->requestRepaint();
        PortraitTab::animate(pseudoPhaseAnimation(), points, !lsm);
    } else {
        PortraitTab::drawAll(Chart3, LineSeries1, points);
        State.PointIndex = static_cast<std::int64_t>(points.count());
        timerend2();
    }

    State.PseudoPhaseBuilt = true;
    State.PseudoColumnX = ComboBox3->currentIndex();
    State.PseudoColumnY = ComboBox4->currentIndex();
    State.PseudoSmoothing = lsm ? 1 : 2;
    State.PseudoDegree = static_cast<int>(NumberText::toInteger(Label15->text()));
    SaveProjectAction->setEnabled(true);
}

void TForm1::Timer3Timer()
{
    AnimationRun *run = pseudoPhaseAnimation();
    if (!run->isActive())
        return;
    run->tick();
    State.PointIndex = run->nextIndex();
}

void TForm1::timerend2()
{
    pseudoPhaseAnimation()->stop();
    if (RadioButton6->isChecked())
        UpDown1->setEnabled(true);
    CheckBox3->setEnabled(true);
    Button7->setEnabled(false);
    Button8->setEnabled(false);
    ProgressBar3->setValue(0);
    RadioButton6->setEnabled(true);
    RadioButton7->setEnabled(true);
    // Construct buttons and the Language group, as far as no other run holds them.
    ConstructLocks::release(*this, Run::PseudoPhase);
}

void TForm1::Button8Click() { pseudoPhaseAnimation()->togglePause(); }

void TForm1::Button7Click()
{
    // Opening a file calls it to end a run; with none there is nothing to abort.
    if (!pseudoPhaseAnimationActive())
        return;
    pseudoPhaseAnimation()->abort();
    PortraitTab::empty(Chart3, LineSeries1);
    timerend2();
}

void TForm1::CheckBox3Click() { pseudoPhaseAnimation()->setExpanded(CheckBox3->isChecked()); }

// The new speed takes effect when the next tick sets the interval.
void TForm1::TrackBar3Change() { Label16->setText(AnimationRun::speedCaption(TrackBar3->value())); }

void TForm1::UpDown1MouseDown() { Label15->setText(QString::number(UpDown1->position())); }

void TForm1::RadioButton6Click() { PortraitTab::showDegreeChoice(true, Label8, Label15, UpDown1); }
void TForm1::RadioButton7Click() { PortraitTab::showDegreeChoice(false, Label8, Label15, UpDown1); }

void TForm1::Chart3Zoom() { PortraitTab::showAxes(Chart3, false); }
void TForm1::Chart3UndoZoom() { PortraitTab::showAxes(Chart3, true); }
