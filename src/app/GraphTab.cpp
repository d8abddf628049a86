#include "app/GraphTab.h"

#include "app/AnimationRun.h"
#include "app/RunLock.h"
#include "app/Main.h"
#include "app/Options.h"
#include "app/SeriesStorage.h"
#include "app/SmoothingButtons.h"
#include "app/UpDown.h"
#include "core/base/AppError.h"
#include "core/base/NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <limits>

GraphTab::GraphTab(TForm1 &form, Document &document, RunLock &lock)
    : QObject(&form), w_(form), doc_(document), lock_(lock)
{
    run_ = lock.addRun(RunLock::Reach::Graph, nullptr, [this] { return animationActive_(); });
}

namespace {

SmoothingButtons smoothingButtons(const TForm1 &w) { return {w.RadioButton3, w.RadioButton1, w.RadioButton2}; }

} // namespace

GraphChoice GraphTab::choice() const
{
    GraphChoice choice;
    choice.column = w_.ComboBox1->currentIndex();
    choice.smoothing = smoothingButtons(w_).chosen();
    choice.degree = w_.UpDown2->position();
    choice.derivative = w_.CheckBox5->isChecked();
    choice.name = w_.ComboBox1->itemText(w_.ComboBox1->currentIndex());
    return choice;
}

void GraphTab::showChoice(const GraphChoice &choice)
{
    smoothingButtons(w_).show(choice.smoothing);
    w_.CheckBox5->setChecked(choice.derivative);
    w_.ComboBox1->setCurrentIndex(static_cast<int>(choice.column));
    w_.UpDown2->setPosition(choice.degree);
    w_.Label11->setText(QString::number(choice.degree));
}

AnimationRun *GraphTab::animation()
{
    if (!animation_) {
        AnimationRun::Controls controls;
        controls.timer = w_.Timer1;
        controls.speed = w_.TrackBar1;
        controls.progress = w_.ProgressBar1;
        controls.progressRule = AnimationRun::Progress::PerTick;
        controls.pauseCaption = AnimationRun::CaptionOf(w_.SSAction);
        controls.chart = w_.Chart1;
        controls.group = w_.GroupBox2;
        controls.collapsedHeight = 102;
        controls.expandedHeight = 149;
        controls.below = w_.GroupBox3;
        controls.belowShift = 48;
        controls.onFinished = [this] {
            doc_.commitGraph(Document::Drawn::Animated);
            runEnded();
        };
        controls.tickHandler = [this] { w_.Timer1Timer(); };
        animation_ = new AnimationRun(std::move(controls), &w_);
    }
    return animation_;
}

bool GraphTab::animationActive_() const { return animation_ && animation_->isActive(); }

// Undo and Redo are refused while a Graph curve is being animated, running or paused: the
// run would go on drawing into the slot they change.
bool GraphTab::runUnderWay() const
{
    return animationActive_() || w_.Timer1->isActive() || w_.SSAction->isEnabled();
}

void GraphTab::hold()
{
    w_.Chart1->undoZoom();
    w_.Timer1->setInterval(w_.TrackBar1->value());
    lock_.hold(run_);
    for (QWidget *control : {static_cast<QWidget *>(w_.UpDown2), static_cast<QWidget *>(w_.RadioButton1),
                             static_cast<QWidget *>(w_.RadioButton2), static_cast<QWidget *>(w_.RadioButton3),
                             static_cast<QWidget *>(w_.CheckBox5)})
        control->setEnabled(false);
}

void GraphTab::giveBack()
{
    // A construction that drew nothing leaves Clear enabled.
    lock_.offerClear(true);
    lock_.release(run_);
    w_.RadioButton1->setEnabled(true);
    w_.RadioButton2->setEnabled(true);
    w_.RadioButton3->setEnabled(true);
    w_.UpDown2->setEnabled(w_.RadioButton1->isChecked());
    w_.CheckBox5->setEnabled(!w_.RadioButton3->isChecked());
}

void GraphTab::construct()
{
    // Slot 6 does not exist, and a second curve must not start while one is being animated.
    if (doc_.curveCount() >= Document::SlotCount || animationActive_())
        return;
    const GraphChoice chosen = choice();
    hold();
    std::optional<GraphDrawing> drawing;
    try {
        drawing = doc_.constructGraph(chosen);
    } catch (const AppError &) {
        // Whatever stopped the construction, the choice is given back at once.
        giveBack();
        throw;
    }
    if (!drawing) {
        giveBack();
        return;
    }
    draw(*drawing, doc_.curveCount(), chosen);
}

void GraphTab::showReplayed(const ReplayReport::Step &step, GraphDrawing *drawing)
{
    w_.CheckBox5->setChecked(false);
    showChoice(step.graph);
    if (step.slot < 0 || step.slot >= Document::SlotCount)
        return;
    hold();
    if (!drawing) {
        giveBack();
        return;
    }
    draw(*drawing, step.slot, step.graph);
}

void GraphTab::draw(GraphDrawing &drawing, int slot, const GraphChoice &chosen)
{
    const std::int64_t n = drawing.samples;
    w_.ProgressBar1->setMaximum(static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max())));
    w_.Label5->setText(QStringLiteral("T= ") + NumberText::formatGeneral(static_cast<double>((n - 1) / 2)) +
                       QStringLiteral(" s."));
    w_.Label4->setText(chosen.name + QStringLiteral(" max= ") + NumberText::formatGeneral(drawing.columnMax));

    FastGraph *series = w_.graphSeries(slot);
    describe(series, chosen, drawing);
    const bool animated = w_.CheckBox1->isChecked() && slot == doc_.curveCount();
    if (animated) {
        QVector<double> keys;
        QVector<double> values;
        drawing.source.appendTo(keys, values);
        const bool splineRun = chosen.smoothing == Smoothing::Spline;
        doc_.startDrawing(splineRun);
        w_.SSAction->setEnabled(true);
        w_.AbortAction->setEnabled(true);
        w_.CheckBox1->setEnabled(false);
        animation()->setSink(AnimationRun::PointSink::graph(series));
        animation()->start(std::move(keys), std::move(values),
                           splineRun ? AnimationRun::Pace::SplineSegments : AnimationRun::Pace::OnePoint,
                           doc_.state().PointCount);
    } else {
        fill(series, drawing);
        doc_.pointsDrawn(series->dataCount());
        w_.Chart1->requestRepaint();
        // A replayed curve already counts; one constructed here counts once it is drawn.
        if (slot == doc_.curveCount())
            doc_.commitGraph();
        drawn();
    }
    lock_.offerSave(true);
    // A run that started goes on holding what the construction held.
    lock_.release(run_);
}

void GraphTab::describe(FastGraph *series, const GraphChoice &chosen, const GraphDrawing &drawing)
{
    series->setName(chosen.name);
    ChartReadout::GraphCurve readout;
    readout.name = chosen.name;
    readout.smoothing = chosen.smoothing;
    readout.degree = chosen.smoothing == Smoothing::LeastSquares ? chosen.degree : 0;
    readout.derivative = chosen.derivative;
    readout.maximum = drawing.source.obmax;
    series->setReadout(readout);
}

void GraphTab::drawn()
{
    w_.RadioButton1->setEnabled(true);
    w_.RadioButton2->setEnabled(true);
    w_.RadioButton3->setEnabled(true);
    if (w_.RadioButton1->isChecked())
        w_.UpDown2->setEnabled(true);
    if (!w_.RadioButton3->isChecked())
        w_.CheckBox5->setEnabled(true);
}

void GraphTab::fill(QCPGraph *series, GraphDrawing &drawing)
{
    // Keys ascend by construction, so the container needs no sorting.
    QVector<QCPGraphData> &data =
        SeriesStorage<QCPGraphData>::refill(*series->data(), static_cast<std::size_t>(drawing.source.pointCount()));
    drawing.drain([&data](double key, double value) { data.append(QCPGraphData(key, value)); });
}

void GraphTab::undo()
{
    if (runUnderWay())
        return;
    const HistoryChange change = doc_.undo();
    if (change.kind == HistoryChange::Kind::CurveRemoved) {
        FastGraph *series = w_.graphSeries(change.slot);
        series->data()->clear();
        series->setName(QStringLiteral(" "));
    } else if (change.kind == HistoryChange::Kind::CurvesRestored) {
        redrawStanding();
        // The curves back are work to save.
        lock_.offerSave(true);
    }
    w_.Chart1->requestRepaint();
}

void GraphTab::redrawStanding()
{
    for (int slot = 0; slot < doc_.curveCount(); ++slot) {
        std::optional<GraphDrawing> drawing = doc_.recompute(slot);
        if (!drawing)
            continue;
        FastGraph *series = w_.graphSeries(slot);
        describe(series, doc_.curve(slot)->choice, *drawing);
        fill(series, *drawing);
    }
}

void GraphTab::redo()
{
    if (runUnderWay())
        return;
    switch (doc_.nextRedo()) {
    case Document::RedoStep::Nothing: return;
    case Document::RedoStep::Clear:
        eraseCurves();
        doc_.redo();
        cleared();
        return;
    case Document::RedoStep::Construction: break;
    }
    // The construction is shown in the controls, then made again at once.
    w_.CheckBox1->setChecked(false);
    showChoice(doc_.redoChoice(choice()));
    hold();
    HistoryChange change;
    try {
        change = doc_.redo();
    } catch (const AppError &) {
        giveBack();
        throw;
    }
    const GraphCurve *standing = doc_.curve(change.slot);
    if (change.kind != HistoryChange::Kind::CurveAdded || !change.drawing || !standing) {
        giveBack();
        return;
    }
    draw(*change.drawing, change.slot, standing->choice);
}

void GraphTab::eraseCurves()
{
    for (int slot = doc_.curveCount() - 1; slot >= 0; --slot) {
        FastGraph *series = w_.graphSeries(slot);
        series->data()->clear();
        series->setName(QStringLiteral(" "));
    }
}

void GraphTab::clear()
{
    eraseCurves();
    doc_.clear();
    cleared();
}

void GraphTab::cleared()
{
    w_.Label4->clear();
    w_.Label5->clear();
    w_.Chart1->requestRepaint();
}

void GraphTab::tick()
{
    AnimationRun *run = animation();
    if (!run->isActive())
        return;
    const std::int64_t index = run->nextIndex();
    const std::int64_t seconds = run->pace() == AnimationRun::Pace::SplineSegments ? index / 100 : index / 2;
    w_.Label5->setText(QStringLiteral("T= ") + NumberText::formatGeneral(static_cast<double>(seconds)) +
                       QStringLiteral(" s."));
    run->tick();
    doc_.pointsDrawn(run->nextIndex());
}

void GraphTab::runEnded()
{
    animation()->stop();
    w_.CheckBox1->setEnabled(true);
    w_.SSAction->setEnabled(false);
    if (w_.RadioButton1->isChecked())
        w_.UpDown2->setEnabled(true);
    w_.AbortAction->setEnabled(false);
    w_.RadioButton1->setEnabled(true);
    w_.RadioButton2->setEnabled(true);
    w_.RadioButton3->setEnabled(true);
    w_.CheckBox5->setEnabled(!w_.RadioButton3->isChecked());
    // The end of a run, finished or aborted, offers its curve again unless six stand (the
    // document's Redo); a portrait run that started meanwhile still holds what it holds.
    lock_.release(run_);
}

void GraphTab::abort()
{
    runEnded();
    // Only this tab's labels and chart: the portraits' axis names stay.
    w_.Label4->clear();
    w_.Label5->clear();
    if (FastGraph *series = w_.graphSeries(doc_.curveCount())) {
        series->data()->clear();
        series->setName(QStringLiteral(" "));
    }
    doc_.abandonGraph();
    animation()->abort();
    lock_.refresh();
    w_.Chart1->requestRepaint();
}
