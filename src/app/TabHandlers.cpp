// The handlers of the Graph tab and the two portrait tabs: each hands over to its tab.
#include "app/Main.h"

#include "app/AnimationRun.h"
#include "app/GraphTab.h"
#include "app/DelayPortraitTab.h"
#include "app/RecurrenceTab.h"
#include "app/Options.h"
#include "app/PortraitTab.h"
#include "app/SpectrumTab.h"
#include "app/TimeWindowView.h"
#include "app/RunLock.h"
#include "app/UpDown.h"
#include "core/analysis/CurvePoints.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

void TForm1::createTabs()
{
    RunLock::Controls locked;
    locked.graphConstruct = consGraph;
    locked.undo = UndoAction;
    locked.redo = RedoAction;
    locked.clear = ClearAction;
    locked.save = SaveProjectAction;
    locked.saveAs = SaveProjectasAction;
    locked.languageGroup = []() -> QWidget * { return Form4 ? Form4->GroupBox3 : nullptr; };
    runLock_ = new RunLock(document_, std::move(locked), this);

    graphTab_ = new GraphTab(*this, document_, *runLock_);

    PortraitTab::Controls phase;
    phase.column = ComboBox2;
    phase.leastSquares = RadioButton4;
    phase.spline = RadioButton5;
    phase.degree = UpDown3;
    phase.degreeName = Label3;
    phase.degreeText = Label13;
    phase.construct = Button5;
    phase.pause = Button3;
    phase.abort = Button4;
    phase.animate = CheckBox2;
    phase.speed = TrackBar2;
    phase.speedText = Label14;
    phase.progress = ProgressBar2;
    phase.timer = Timer2;
    phase.group = GroupBox1;
    phase.chart = Chart2;
    phase.curve = Series6;
    phase.verticalAxis = Label1;
    phase.horizontalAxis = Label2;
    phaseTab_ = new PortraitTab(*this, document_, *runLock_, phase, PortraitTab::Params{});

    PortraitTab::Controls pseudo;
    pseudo.column = ComboBox3;
    pseudo.columnY = ComboBox4;
    pseudo.leastSquares = RadioButton6;
    pseudo.spline = RadioButton7;
    pseudo.degree = UpDown1;
    pseudo.degreeName = Label8;
    pseudo.degreeText = Label15;
    pseudo.construct = Button6;
    pseudo.pause = Button8;
    pseudo.abort = Button7;
    pseudo.animate = CheckBox3;
    pseudo.speed = TrackBar3;
    pseudo.speedText = Label16;
    pseudo.progress = ProgressBar3;
    pseudo.timer = Timer3;
    pseudo.group = GroupBox4;
    pseudo.chart = Chart3;
    pseudo.curve = LineSeries1;
    PortraitTab::Params pseudoParams;
    pseudoParams.kind = PortraitKind::PseudoPhase;
    pseudoParams.progressRule = AnimationRun::Progress::PerTick;
    pseudoParams.collapsedHeight = 93;
    pseudoParams.expandedHeight = 138;
    pseudoParams.speedAtOnce = false;
    pseudoPhaseTab_ = new PortraitTab(*this, document_, *runLock_, pseudo, pseudoParams);
    delayPortraitTab_ = DelayPortraitTab::create(*this, document_, *runLock_);
    recurrenceTab_ = new RecurrenceTab(*this, *delayPortraitTab_);
    spectrumTab_->useRunLock(*runLock_);
    timeWindowView_ = new TimeWindowView(*this, document_.timeWindow());
}

// ---- Graph ----

void TForm1::consGraphClick() { graphTab_->construct(); }

void TForm1::postroenie(const TArray &mass, double obmax, std::int64_t i, std::int64_t n)
{
    if (i < 0 || i >= static_cast<std::int64_t>(mass.size()))
        return;
    graphSeries(State.SeriesCount)->addData(curveKey(i, n), Normir(mass, static_cast<std::size_t>(i), obmax));
    Chart1->requestRepaint();
}

void TForm1::RadioButton1Click()
{
    CheckBox5->setEnabled(true);
    UpDown2->setEnabled(true);
    QPalette palette = Label11->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    Label11->setPalette(palette);
}

void TForm1::RadioButton2Click()
{
    CheckBox5->setEnabled(true);
    UpDown2->setEnabled(false);
    QPalette palette = Label11->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 128, 128));
    Label11->setPalette(palette);
}

void TForm1::RadioButton3Click()
{
    CheckBox5->setChecked(false);
    CheckBox5->setEnabled(false);
    UpDown2->setEnabled(false);
    QPalette palette = Label11->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 128, 128));
    Label11->setPalette(palette);
}

void TForm1::UpDown2MouseDown() { Label11->setText(QString::number(UpDown2->position())); }

void TForm1::Chart1Zoom()
{
    Chart1->xAxis->setVisible(false);
    Chart1->requestRepaint();
}

void TForm1::Chart1UndoZoom()
{
    Chart1->xAxis->setVisible(true);
    Chart1->requestRepaint();
}

AnimationRun *TForm1::graphAnimation() { return graphTab_->animation(); }
bool TForm1::graphAnimationActive() const { return graphTab_ && graphTab_->animationActive(); }

void TForm1::abortAllAnimations()
{
    if (graphAnimationActive())
        AbortActionExecute();
    // A portrait run is under way while its Abort button is enabled (paused runs included).
    if (Timer2->isActive() || Button4->isEnabled())
        Button4Click();
    if (Timer3->isActive() || Button7->isEnabled())
        Button7Click();
    if (delayPortraitAnimationActive())
        delayPortraitTab_->abort();
}

void TForm1::Timer1Timer() { graphTab_->tick(); }
void TForm1::timerend() { graphTab_->runEnded(); }
void TForm1::SSActionExecute() { graphAnimation()->togglePause(); }
void TForm1::AbortActionExecute() { graphTab_->abort(); }
void TForm1::ClearActionExecute() { graphTab_->clear(); }

void TForm1::TrackBar1Change()
{
    graphAnimation()->applySpeed();
    Label12->setText(AnimationRun::speedCaption(TrackBar1->value()));
}

void TForm1::CheckBox1Click() { graphAnimation()->setExpanded(CheckBox1->isChecked()); }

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
void TForm1::Chart2Zoom() { phaseTab_->showAxes(false); }
void TForm1::Chart2UndoZoom() { phaseTab_->showAxes(true); }

void TForm1::ClearC2C3()
{
    phaseTab_->empty();
    pseudoPhaseTab_->empty();
    delayPortraitTab_->empty();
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
void TForm1::timerend2() { pseudoPhaseTab_->ended(); }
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
