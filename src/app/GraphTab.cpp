/*
 * Runs the Graph tab: builds its controls and chart and turns a column with its smoothing into a
 * curve in one of the chart's slots. Constructing, redoing and replaying a curve each hold the
 * controls, obtain a GraphDrawing and pass it to draw, which shows the curve at once or starts an
 * animation. An animated run ends in runEnded, whether it finishes or is aborted. The document
 * counts the curves, and its curveCount() is also the slot of the next one. A hold has to be
 * answered by giveBack or draw, or the controls stay disabled.
 */
#include "app/AxisValues.h"
#include "app/GraphTab.h"

#include "app/ActionBinding.h"
#include "app/AnimationRun.h"
#include "app/ChartSetup.h"
#include "app/ColumnNote.h"
#include "app/LabelColumn.h"
#include "app/RunLock.h"
#include "app/SmoothingButtons.h"
#include "app/UpDown.h"
#include "app/VespralChart.h"
#include "app/WidgetFactory.h"
#include "core/analysis/DrawnCurve.h"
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

#include <algorithm>
#include <array>
#include <limits>

using WidgetFactory::place;

GraphTab::GraphTab(const TabContext &context, const Actions &actions)
    : WindowTab(context.window), doc_(context.document), lock_(context.lock), pauseAction_(actions.pause),
      abortAction_(actions.abort)
{
    // Comes first: the lines below use chart_ and construct_, which build creates.
    build(context.window, actions);
    AxisValues::of(chart_)->followDocument(doc_);
    // The note on a column's empty cells follows the language.
    connect(&Localisation::Switch::instance(), &Localisation::Switch::languageChanged, this, [this] { showColumnNote(); });
    // The lambda is asked later, possibly before a run was ever made; animationActive_ allows for
    // a null animation_.
    run_ = lock_.addRun(RunLock::Reach::Graph, construct_, [this] { return animationActive_(); });
}

void GraphTab::build(QWidget *window, const Actions &actions)
{
    using namespace WidgetFactory;
    sheet_ = tabSheet(window, "TabSheet2");
    QWidget *tab = sheet_;

    column_ = chooser(tab, "ComboBox1", 3, 5, 137, 21);
    QGroupBox *smoothing = groupBox(tab, "GroupBox5", 3, 32, 137, 35, QStringLiteral("Smoothing"));
    noSmoothing_ = place<QRadioButton>(smoothing, "RadioButton3", 3, 13, 38, 17, QStringLiteral("No"));
    // The tab starts as noSmoothingChosen leaves it: derivative and degree disabled, the degree's
    // text grey.
    noSmoothing_->setChecked(true);
    leastSquares_ = place<QRadioButton>(smoothing, "RadioButton1", 40, 13, 40, 17, QStringLiteral("LSM"));
    spline_ = place<QRadioButton>(smoothing, "RadioButton2", 82, 13, 52, 17, QStringLiteral("Spline"));

    runGroup_ = groupBox(tab, "GroupBox2", 3, 71, 137, 102);
    makeWhite(runGroup_);
    construct_ = place<QPushButton>(runGroup_, "consGraph", 3, 3, 65, 21, QStringLiteral("Construct"));
    construct_->setCursor(Qt::PointingHandCursor);
    auto *clearButton = place<QPushButton>(runGroup_, "BClear", 69, 3, 65, 21);
    clearButton->setCursor(Qt::PointingHandCursor);
    ActionBinding::bindButton(clearButton, actions.clear);
    ActionBinding::bindButton(place<QPushButton>(runGroup_, "Button1", 3, 30, 65, 21), actions.abort);
    ActionBinding::bindButton(place<QPushButton>(runGroup_, "BStartStop", 69, 30, 65, 21), actions.pause);
    derivative_ = place<QCheckBox>(runGroup_, "CheckBox5", 3, 57, 82, 17, QStringLiteral("Derivative"));
    derivative_->setEnabled(false);
    degreeText_ = label(runGroup_, "Label11", 100, 58, QStringLiteral("7"), 14);
    showDegreeShade(false);
    degree_ = upDown(runGroup_, "UpDown2", 115, 54, 17, 21);
    degree_->setEnabled(false);
    animate_ = place<QCheckBox>(runGroup_, "CheckBox1", 3, 80, 74, 17, QStringLiteral("Animate:"));
    speedText_ = label(runGroup_, "Label12", 90, 81, QStringLiteral("50 ms/p"), 46);
    speed_ = trackBar(runGroup_, "TrackBar1", 2, 103, 132, 23);
    progress_ = progressBar(runGroup_, "ProgressBar1", 3, 127, 131, 17);

    info_ = groupBox(tab, "GroupBox3", 3, 175, 137, 53, QStringLiteral("Graph info"));
    makeWhite(info_);
    columnInfo_ = label(info_, "Label4", 3, 14, QString(), 132);
    timeInfo_ = label(info_, "Label5", 3, 33, QString(), 132);
    // Empty, it takes no room: the box keeps its size until a column has something to tell.
    columnNote_ = label(info_, "GraphColumnNote", 3, 52, QString(), 132);
    columnNote_->resize(columnNote_->width(), 0);
    columnNote_->setStyleSheet(QStringLiteral("color: #A04000;"));
    LabelColumn::install(info_, {columnInfo_, timeInfo_, columnNote_});

    chart_ = place<VespralChart>(tab, "Chart1", 143, 0, 723, 554);
    ChartSetup::setUpTimeGraph(chart_);
    // Each slot gets its series here. Constructing, undoing and clearing then fill or empty these
    // series instead of adding or removing them.
    const std::array<FastGraph *, Document::SlotCount> series = ChartSetup::addGraphSeries(chart_);
    std::copy(series.begin(), series.end(), series_);
    chart_->setContextMenuPolicy(Qt::CustomContextMenu);

    timer_ = new QTimer(sheet_);
    timer_->setObjectName(QStringLiteral("Timer1"));
    // Holds until the first construction, when hold takes the interval from the speed slider.
    timer_->setInterval(0);
}

QWidget *GraphTab::sheet() const { return sheet_; }

QString GraphTab::caption() const { return QStringLiteral("Graph"); }

void GraphTab::addColumns(const QStringList &names)
{
    AxisValues::of(chart_)->forgetTimes();
    column_->addItems(names);
    column_->setCurrentIndex(WindowTab::firstChoice(names));
}

void GraphTab::forgetColumns() { column_->clear(); }

void GraphTab::fitTo(const WindowSize &size) { chart_->resize(size.charts.graph); }

// abort does not check for a run itself; without one it would still clear the labels and have the
// document abandon a graph.
void GraphTab::abortRun()
{
    if (animationActive_())
        abort();
}

// Null for a slot outside the array, as curveCount() is when the slots are full.
FastGraph *GraphTab::series(int slot) const
{
    return slot >= 0 && slot < Document::SlotCount ? series_[slot] : nullptr;
}

// With animation off, draw shows a curve at once instead of starting a run.
void GraphTab::prepareReplay()
{
    animate_->setChecked(false);
    derivative_->setChecked(false);
}

void GraphTab::markSpan(double from, double to)
{
    // The mark is created on the first call and then moved, so there is one at most.
    if (!spanMark_) {
        spanMark_ = new QCPItemRect(chart_);
        spanMark_->setObjectName(QStringLiteral("RqaWindowMark"));
        spanMark_->setPen(QPen(QColor(0x40, 0x60, 0xC0), 1));
        spanMark_->setBrush(QColor(0x40, 0x60, 0xC0, 40));
        // Only the y type changes. x keeps QCustomPlot's default, plot coordinates, so the mark
        // stays on its keys under zoom while 0 to 1 spans the height of the axis rect.
        spanMark_->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
        spanMark_->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    spanMark_->topLeft->setCoords(from, 0.0);
    spanMark_->bottomRight->setCoords(to, 1.0);
    spanMark_->setVisible(true);
    chart_->replot();
}

void GraphTab::flipView3D() { chart_->setView3D(!chart_->view3D()); }

void GraphTab::flipLegend()
{
    chart_->legend->setVisible(!chart_->legend->visible());
    chart_->requestRepaint();
}

void GraphTab::setLineWidth(int width)
{
    for (FastGraph *series : series_)
        ChartSetup::setLineWidth(series, width);
    chart_->requestRepaint();
}

void GraphTab::togglePause() { animation()->togglePause(); }

void GraphTab::speedChanged()
{
    animation()->applySpeed();
    speedText_->setText(AnimationRun::speedCaption(speed_->value()));
}

void GraphTab::setExpanded() { animation()->setExpanded(animate_->isChecked()); }

void GraphTab::showDegreeShade(bool leastSquares)
{
    QPalette palette = degreeText_->palette();
    palette.setColor(QPalette::WindowText, leastSquares ? QColor(Qt::black) : QColor(128, 128, 128));
    degreeText_->setPalette(palette);
}

void GraphTab::leastSquaresChosen()
{
    derivative_->setEnabled(true);
    degree_->setEnabled(true);
    showDegreeShade(true);
}

void GraphTab::splineChosen()
{
    derivative_->setEnabled(true);
    degree_->setEnabled(false);
    showDegreeShade(false);
}

void GraphTab::noSmoothingChosen()
{
    // Unchecked as well as disabled, because choice reads the box whether or not it is enabled.
    derivative_->setChecked(false);
    derivative_->setEnabled(false);
    degree_->setEnabled(false);
    showDegreeShade(false);
}

void GraphTab::degreeStepped() { degreeText_->setText(QString::number(degree_->position())); }

void GraphTab::showTimeAxis(bool shown)
{
    chart_->xAxis->setVisible(shown);
    chart_->requestRepaint();
}

SmoothingButtons GraphTab::smoothingButtons() const { return {noSmoothing_, leastSquares_, spline_}; }

// A snapshot of the controls. The degree is copied whatever the smoothing, and describe drops it
// where it does not apply. With no column selected, the index is -1 and the name empty.
GraphChoice GraphTab::choice() const
{
    GraphChoice choice;
    choice.column = column_->currentIndex();
    choice.smoothing = smoothingButtons().chosen();
    choice.degree = degree_->position();
    choice.derivative = derivative_->isChecked();
    choice.name = column_->itemText(column_->currentIndex());
    return choice;
}

void GraphTab::showChoice(const GraphChoice &choice)
{
    smoothingButtons().show(choice.smoothing);
    derivative_->setChecked(choice.derivative);
    column_->setCurrentIndex(static_cast<int>(choice.column));
    degree_->setPosition(choice.degree);
    degreeText_->setText(QString::number(choice.degree));
}

// Made on first use, after build has created the widgets it is given, and owned by the tab. Later
// calls return the same run, so its controls are set once.
AnimationRun *GraphTab::animation()
{
    if (!animation_) {
        AnimationRun::Controls controls;
        controls.timer = timer_;
        controls.speed = speed_;
        controls.progress = progress_;
        controls.progressRule = AnimationRun::Progress::PerTick;
        controls.pauseCaption = AnimationRun::CaptionOf(pauseAction_);
        controls.chart = chart_;
        controls.group = runGroup_;
        // Has to agree with the height build gives runGroup_.
        controls.collapsedHeight = 102;
        controls.expandedHeight = 149;
        controls.below = info_;
        controls.belowShift = 48;
        controls.onFinished = [this] {
            // Committed before runEnded, so that the lock released there already finds the curve
            // counted.
            doc_.commitGraph(Document::Drawn::Animated);
            runEnded();
        };
        controls.tickHandler = [this] { tick(); };
        animation_ = new AnimationRun(std::move(controls), this);
    }
    return animation_;
}

// Reads animation_ directly, so that asking does not create a run.
bool GraphTab::animationActive_() const { return animation_ && animation_->isActive(); }

// Undo and Redo are refused while a Graph curve is being animated, running or paused: the
// run would go on drawing into the slot they change.
bool GraphTab::runUnderWay() const
{
    // The pause action is a sign of a run too: draw enables it at the start and runEnded disables
    // it, so it covers a paused run whose timer stands still.
    return animationActive_() || timer_->isActive() || pauseAction_->isEnabled();
}

// Readies the tab for a drawing: full zoom, the timer at the slider's speed, and the smoothing
// controls disabled so that they cannot change under it. giveBack undoes the hold when nothing is
// drawn; after a drawing, drawn or runEnded enables the controls.
void GraphTab::hold()
{
    chart_->undoZoom();
    timer_->setInterval(speed_->value());
    lock_.hold(run_);
    for (QWidget *control : {static_cast<QWidget *>(degree_), static_cast<QWidget *>(leastSquares_),
                             static_cast<QWidget *>(spline_), static_cast<QWidget *>(noSmoothing_),
                             static_cast<QWidget *>(derivative_)})
        control->setEnabled(false);
}

void GraphTab::giveBack()
{
    // A construction that drew nothing leaves Clear enabled.
    lock_.offerClear(true);
    lock_.release(run_);
    leastSquares_->setEnabled(true);
    spline_->setEnabled(true);
    noSmoothing_->setEnabled(true);
    // The degree belongs to least squares, and a derivative needs some smoothing, so these two
    // follow the buttons instead of being simply enabled.
    degree_->setEnabled(leastSquares_->isChecked());
    derivative_->setEnabled(!noSmoothing_->isChecked());
}

void GraphTab::construct()
{
    // Slot 6 does not exist, and a second curve must not start while one is being animated.
    if (doc_.curveCount() >= Document::SlotCount || animationActive_())
        return;
    // Taken before the hold and used to the end, so the calculation, the labels and the readout
    // describe the same choice.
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
    // No drawing and no error: nothing was constructed, and the slot stays free.
    if (!drawing) {
        giveBack();
        return;
    }
    // The slot is curveCount() because the document has not counted this curve yet; draw
    // recognises a new curve by that.
    draw(*drawing, doc_.curveCount(), chosen);
}

// Shows one step of a replayed history. The controls take the step's choice even when its slot is
// out of range; a null drawing leaves the chart as it is and gives the controls back.
void GraphTab::showReplayed(const ReplayReport::Step &step, GraphDrawing *drawing)
{
    derivative_->setChecked(false);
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
    // The progress bar takes an int, so a longer column is capped at the largest one.
    progress_->setMaximum(static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max())));
    // Two samples make a second, and the division is between integers: 1000 samples give 999 / 2,
    // shown as 499.
    timeInfo_->setText(QStringLiteral("T= ") + NumberText::formatGeneral(static_cast<double>((n - 1) / 2)) +
                       QStringLiteral(" s."));
    columnInfo_->setText(chosen.name + QStringLiteral(" max= ") + NumberText::formatGeneral(drawing.columnMax));
    noteCut_ = drawing.cut;
    showColumnNote();

    FastGraph *series = this->series(slot);
    describe(series, chosen, drawing);
    // Only a curve in the next free slot is animated. With three curves standing, slot 3 is new
    // and may be animated, while a replayed slot 1 is drawn at once.
    const bool animated = animate_->isChecked() && slot == doc_.curveCount();
    if (animated) {
        const bool splineRun = chosen.smoothing == Smoothing::Spline;
        // Comes before the run starts, because start is given PointCount from the document's state
        // as this call leaves it.
        doc_.startDrawing(splineRun);
        pauseAction_->setEnabled(true);
        abortAction_->setEnabled(true);
        animate_->setEnabled(false);
        // The series holds the compact curve and shows the points drawn so far.
        fill(series, drawing);
        // Has to follow fill: setCurve shows the whole curve, which would stand there before the
        // first tick.
        series->showFirst(0, splineRun);
        animation()->setSink(AnimationRun::PointSink::prefix(series, splineRun));
        animation()->start(series->curve()->size(),
                           splineRun ? AnimationRun::Pace::SplineSegments : AnimationRun::Pace::OnePoint,
                           doc_.state().PointCount);
    } else {
        fill(series, drawing);
        doc_.pointsDrawn(series->pointCount());
        chart_->requestRepaint();
        // A replayed curve already counts; one constructed here counts once it is drawn.
        if (slot == doc_.curveCount())
            doc_.commitGraph();
        // Only here: an animated curve keeps the smoothing controls disabled until runEnded.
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
    // The degree means something for least squares alone; the other smoothings report 0.
    readout.degree = chosen.smoothing == Smoothing::LeastSquares ? chosen.degree : 0;
    readout.derivative = chosen.derivative;
    // The maximum belonging to the values drawn, which with smoothing or a derivative may differ
    // from the columnMax shown in columnInfo_.
    readout.maximum = drawing.source.obmax;
    series->setReadout(readout);
    series->setColumnCut(drawing.cut, drawing.rows);
}

// Reads the kept noteCut_, so a change of language can write the note again without a new drawing.
void GraphTab::showColumnNote() { columnNote_->setText(ColumnNote::text(noteCut_, Localisation::current())); }

void GraphTab::drawn()
{
    leastSquares_->setEnabled(true);
    spline_->setEnabled(true);
    noSmoothing_->setEnabled(true);
    if (leastSquares_->isChecked())
        degree_->setEnabled(true);
    if (!noSmoothing_->isChecked())
        derivative_->setEnabled(true);
}

// Moves the arrays out of the drawing, so a drawing can fill a series once; read what is needed
// from its arrays before.
void GraphTab::fill(FastGraph *series, GraphDrawing &drawing)
{
    // The chart draws from the curve's own arrays, taken over; no array of its points is made.
    series->setCurve(std::make_shared<DrawnCurve>(drawing.source, std::move(drawing.arrays)));
}

void GraphTab::undo()
{
    if (runUnderWay())
        return;
    // The document decides what is undone: either the last curve goes, and its series is emptied,
    // or the curves of an undone clear come back and are drawn again.
    const HistoryChange change = doc_.undo();
    if (change.kind == HistoryChange::Kind::CurveRemoved) {
        FastGraph *series = this->series(change.slot);
        series->clearPoints();
        series->setName(QStringLiteral(" "));
    } else if (change.kind == HistoryChange::Kind::CurvesRestored) {
        redrawStanding();
        // The curves back are work to save.
        lock_.offerSave(true);
    }
    chart_->requestRepaint();
}

void GraphTab::redrawStanding()
{
    for (int slot = 0; slot < doc_.curveCount(); ++slot) {
        // The curves' points were released when they were cleared, so each is calculated again
        // from the choice the document kept.
        std::optional<GraphDrawing> drawing = doc_.recompute(slot);
        if (!drawing)
            continue;
        FastGraph *series = this->series(slot);
        describe(series, doc_.curve(slot)->choice, *drawing);
        fill(series, *drawing);
    }
}

void GraphTab::redo()
{
    if (runUnderWay())
        return;
    // Looks at the next step without taking it, since a clear and a construction need different
    // preparation before doc_.redo().
    switch (doc_.nextRedo()) {
    case Document::RedoStep::Nothing: return;
    case Document::RedoStep::Clear:
        // Before doc_.redo(): eraseCurves goes by curveCount(), which the redone clear changes.
        eraseCurves();
        doc_.redo();
        cleared();
        return;
    case Document::RedoStep::Construction: break;
    }
    // The construction is shown in the controls, then made again at once.
    animate_->setChecked(false);
    showChoice(doc_.redoChoice(choice()));
    hold();
    HistoryChange change;
    try {
        change = doc_.redo();
    } catch (const AppError &) {
        giveBack();
        throw;
    }
    // The document has already added the redone curve, so its slot lies below curveCount() and
    // draw does not commit it a second time.
    const GraphCurve *standing = doc_.curve(change.slot);
    // A step that brought no curve or no drawing has nothing to show, but the hold still has to be
    // undone.
    if (change.kind != HistoryChange::Kind::CurveAdded || !change.drawing || !standing) {
        giveBack();
        return;
    }
    draw(*change.drawing, change.slot, standing->choice);
}

void GraphTab::eraseCurves()
{
    for (int slot = doc_.curveCount() - 1; slot >= 0; --slot) {
        FastGraph *series = this->series(slot);
        series->clearPoints();
        series->setName(QStringLiteral(" "));
    }
}

void GraphTab::clear()
{
    // The series go first, while the document still knows how many curves stand.
    eraseCurves();
    doc_.clear();
    cleared();
}

void GraphTab::cleared()
{
    columnInfo_->clear();
    timeInfo_->clear();
    // Reset along with the text; otherwise the next change of language would bring the old note
    // back.
    noteCut_ = {};
    showColumnNote();
    chart_->requestRepaint();
}

void GraphTab::tick()
{
    AnimationRun *run = animation();
    // A tick that arrives after the run has ended must not draw or change the labels.
    if (!run->isActive())
        return;
    const std::int64_t index = run->nextIndex();
    // A spline run counts 100 points to the second, the others two: index 250 reads as 2 s on a
    // spline and 125 s on samples.
    const std::int64_t seconds = run->pace() == AnimationRun::Pace::SplineSegments ? index / 100 : index / 2;
    timeInfo_->setText(QStringLiteral("T= ") + NumberText::formatGeneral(static_cast<double>(seconds)) +
                       QStringLiteral(" s."));
    run->tick();
    // Read again after the tick, which moves the index on, so the document learns how far the
    // curve is drawn.
    doc_.pointsDrawn(run->nextIndex());
}

// The common end of a finished and an aborted run: stops it and gives the controls back. It
// neither commits nor discards the curve; onFinished commits before calling it, and abort discards
// afterwards.
void GraphTab::runEnded()
{
    animation()->stop();
    animate_->setEnabled(true);
    pauseAction_->setEnabled(false);
    if (leastSquares_->isChecked())
        degree_->setEnabled(true);
    abortAction_->setEnabled(false);
    leastSquares_->setEnabled(true);
    spline_->setEnabled(true);
    noSmoothing_->setEnabled(true);
    derivative_->setEnabled(!noSmoothing_->isChecked());
    // The end of a run, finished or aborted, offers its curve again unless six stand (the
    // document's Redo); a portrait run that started meanwhile still holds what it holds.
    lock_.release(run_);
}

void GraphTab::abort()
{
    runEnded();
    // Only this tab's labels and chart: the portraits' axis names stay.
    columnInfo_->clear();
    timeInfo_->clear();
    // The unfinished curve was never counted, so it stands in slot curveCount(), past the finished
    // ones.
    if (FastGraph *series = this->series(doc_.curveCount())) {
        series->clearPoints();
        series->setName(QStringLiteral(" "));
    }
    doc_.abandonGraph();
    animation()->abort();
    // runEnded released the lock before the document abandoned the curve, so the lock is refreshed
    // for the state that is left.
    lock_.refresh();
    chart_->requestRepaint();
}
