/*
 * Runs the phase and the pseudo-phase portrait tabs with one class. Two factory functions build
 * the widgets into a Controls record and put the differences into Params; a pointer left null
 * marks a control the tab lacks. construct() reads the user's choice, takes the hold, lets the
 * document compute, and passes on to draw(), which either fills the curve in one go or starts a
 * timed animation. A replayed project step joins that path at hold() without computing. Each hold
 * of the run lock needs a matching release, made by draw(), giveBack() or ended().
 */
#include "app/PortraitTab.h"

#include "app/ChartSetup.h"
#include "app/ColumnNote.h"
#include "app/RunGroup.h"
#include "app/RunLock.h"
#include "app/SeriesStorage.h"
#include "app/SmoothingButtons.h"
#include "app/UpDown.h"
#include "app/VespralChart.h"
#include "app/WidgetFactory.h"
#include "core/base/AppError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

// Below the run controls at their tallest: what a column with empty cells gives.
QLabel *columnNoteLabel(QWidget *tab, const char *name)
{
    // The pseudo-phase run group starts at 87 and grows to a height of 138, so it ends at 225 and
    // a note at 232 stays clear of it.
    QLabel *note = WidgetFactory::label(tab, name, 3, 232, QString(), 135);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->resize(note->width(), 120);
    note->setStyleSheet(QStringLiteral("color: #A04000;"));
    return note;
}

// A portrait's chart, with the two labels over it that name its axes.
VespralChart *portraitChart(QWidget *tab, const char *name, const char *topName, QLabel *&top, const char *leftName,
                            QLabel *&left)
{
    auto *chart = WidgetFactory::place<VespralChart>(tab, name, 141, 0, 785, 591);
    // Both labels are children of the chart, so their positions count from its corner and they
    // move with it. The axes are centred, so the label at the top names the vertical axis and the
    // one at the left the horizontal axis.
    top = WidgetFactory::label(chart, topName, 386, 26, QString(), 200);
    left = WidgetFactory::label(chart, leftName, 34, 291, QString(), 200);
    ChartSetup::setUpPortrait(chart);
    ChartSetup::keepAxisNamesClear(chart, top, left);
    // With this policy Qt emits customContextMenuRequested on a right click and leaves the menu to
    // whoever connects to it.
    chart->setContextMenuPolicy(Qt::CustomContextMenu);
    return chart;
}

// The sheet owns the timer and deletes it. It is set up here but not started.
QTimer *runTimer(QWidget *sheet, const char *name, int interval)
{
    auto *timer = new QTimer(sheet);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    return timer;
}

} // namespace

void PortraitTab::takeRunGroup(Controls &c, QWidget *box, const RunGroup::Plan &plan)
{
    // Some names change sides here: in Controls, degree is the up-down that holds the value and
    // degreeText the label showing it, just as speed is the slider and speedText its label. The
    // group's stop button becomes pause.
    const RunGroup::Controls group = RunGroup::build(box, plan);
    c.construct = group.construct;
    c.abort = group.abort;
    c.pause = group.stop;
    c.degreeName = group.degreeCaption;
    c.degreeText = group.degree;
    c.degree = group.upDown;
    c.animate = group.animate;
    c.speedText = group.speed;
    c.speed = group.track;
    c.progress = group.progress;
    c.group = box;
}

FastCurve *PortraitTab::portraitCurve(VespralChart *chart, const char *name)
{
    return ChartSetup::addPortraitCurve(chart, name);
}

// Leaves columnY unset, which is how the other methods recognise a portrait made from a single
// column, and takes the default Params.
PortraitTab *PortraitTab::phase(const TabContext &context)
{
    using namespace WidgetFactory;
    Controls c;
    c.caption = QStringLiteral("Phase portrait");
    c.sheet = tabSheet(context.window, "TabSheet3");
    QWidget *tab = c.sheet;
    c.column = chooser(tab, "ComboBox2", 2, 3, 137, 21);
    QGroupBox *smoothing = groupBox(tab, "GroupBox6", 1, 26, 137, 35, QStringLiteral("Smoothing"));
    c.leastSquares = place<QRadioButton>(smoothing, "RadioButton4", 8, 13, 38, 17, QStringLiteral("LSM"));
    c.leastSquares->setChecked(true);
    c.spline = place<QRadioButton>(smoothing, "RadioButton5", 70, 13, 53, 17, QStringLiteral("Spline"));

    QGroupBox *box = groupBox(tab, "GroupBox1", 1, 67, 137, 94);
    makeWhite(box);
    takeRunGroup(c, box,
                 {{"Button5", 3, 3, 132, 21}, {"Button4", 3, 28, 65, 21}, {"Button3", 69, 28, 65, 21},
                  {"Label3", 3, 55, 95}, {"Label13", 100, 56, 14}, {"UpDown3", 117, 52, 17, 21},
                  {"CheckBox2", 3, 74, 76, 17}, "Animate:", {"Label14", 87, 75, 46},
                  {"TrackBar2", 3, 97, 131, 21}, {"ProgressBar2", 4, 120, 130, 17}});
    c.chart = portraitChart(tab, "Chart2", "Label1", c.verticalAxis, "Label2", c.horizontalAxis);
    c.curve = portraitCurve(c.chart, "Series6");
    c.columnNote = columnNoteLabel(tab, "PhaseColumnNote");
    // The 1000 ms are a starting value; hold() replaces them with the speed slider's value before
    // each construction on this tab.
    c.timer = runTimer(c.sheet, "Timer2", 1000);
    return new PortraitTab(context, c, Params{});
}

PortraitTab *PortraitTab::pseudoPhase(const TabContext &context)
{
    using namespace WidgetFactory;
    Controls c;
    c.caption = QStringLiteral("Pseudo-phase portait");
    c.sheet = tabSheet(context.window, "TabSheet4");
    QWidget *tab = c.sheet;
    label(tab, "Label9", 3, 5, QStringLiteral("X - "));
    c.column = chooser(tab, "ComboBox3", 25, 3, 115, 21);
    label(tab, "Label10", 3, 32, QStringLiteral("Y - "));
    c.columnY = chooser(tab, "ComboBox4", 25, 30, 115, 21);
    QGroupBox *smoothing = groupBox(tab, "GroupBox7", 1, 51, 137, 35, QStringLiteral("Smoothing"));
    c.leastSquares = place<QRadioButton>(smoothing, "RadioButton6", 8, 13, 53, 17, QStringLiteral("LSM"));
    c.leastSquares->setChecked(true);
    c.spline = place<QRadioButton>(smoothing, "RadioButton7", 70, 13, 48, 17, QStringLiteral("Spline"));

    QGroupBox *box = groupBox(tab, "GroupBox4", 1, 87, 137, 93);
    takeRunGroup(c, box,
                 {{"Button6", 3, 3, 131, 21}, {"Button7", 3, 28, 65, 21}, {"Button8", 69, 28, 65, 21},
                  {"Label8", 3, 55, 95}, {"Label15", 101, 55, 14}, {"UpDown1", 117, 50, 17, 21},
                  {"CheckBox3", 3, 74, 76, 17}, "Animate", {"Label16", 85, 75, 46},
                  {"TrackBar3", 3, 94, 131, 25}, {"ProgressBar3", 3, 116, 131, 17}});
    // The axis names over this chart stay empty: the curve's legend names both columns.
    QLabel *top = nullptr;
    // These two pointers stay local and are not copied into the controls, so every later step that
    // writes, moves or hides an axis name skips this tab.
    QLabel *left = nullptr;
    c.chart = portraitChart(tab, "Chart3", "Label6", top, "Label7", left);
    c.curve = portraitCurve(c.chart, "LineSeries1");
    c.columnNote = columnNoteLabel(tab, "PseudoPhaseColumnNote");
    c.timer = runTimer(c.sheet, "Timer3", 1);
    Params p;
    p.kind = PortraitKind::PseudoPhase;
    p.progressRule = AnimationRun::Progress::PerTick;
    // Collapsed, the group ends at 93, just above the speed slider at 94. Expanded to 138 it also
    // takes in the progress bar, which ends at 116 + 17 = 133.
    p.collapsedHeight = 93;
    p.expandedHeight = 138;
    // Moving the slider on this tab updates its caption and leaves a running animation's speed
    // alone; see speedChanged().
    p.speedAtOnce = false;
    return new PortraitTab(context, c, p);
}

PortraitTab::PortraitTab(const TabContext &context, const Controls &controls, const Params &params)
    : WindowTab(context.window), doc_(context.document), lock_(context.lock), c_(controls), p_(params)
{
    // Registers the Construct button and a test for a running animation with the lock. The
    // returned run_ identifies this tab in each later hold and release.
    run_ = lock_.addRun(RunLock::Reach::Portrait, c_.construct, [this] { return animationActive(); });
    if (c_.columnNote) {
        connect(&doc_, &Document::portraitsChanged, this, &PortraitTab::showColumnNote);
        // The note is composed in the current language, so it has to be rebuilt when the language
        // changes, not just when a portrait does.
        connect(&Localisation::Switch::instance(), &Localisation::Switch::languageChanged, this, [this] { showColumnNote(); });
    }
}

void PortraitTab::showColumnNote()
{
    const Localisation::Language language = Localisation::current();
    // Stays empty when the document has no portrait of this kind, which clears a note left from an
    // earlier one.
    QString note;
    if (!c_.columnNote)
        return;
    if (doc_.portrait(p_.kind)) {
        // A phase portrait has one column cut; a pseudo-phase portrait has two, 0 for X and 1 for
        // Y. Their names come from noteNames_, saved when the curve was drawn, because the
        // choosers may show other columns by now.
        note = p_.kind == PortraitKind::Phase
                   ? ColumnNote::text(doc_.portraitCut(p_.kind), language)
                   : ColumnNote::text(doc_.portraitCut(p_.kind, 0), noteNames_.first, doc_.portraitCut(p_.kind, 1),
                                      noteNames_.second, language);
    }
    c_.columnNote->setText(note);
}

QWidget *PortraitTab::sheet() const { return c_.sheet; }

QString PortraitTab::caption() const { return c_.caption; }

void PortraitTab::addColumns(const QStringList &names)
{
    // The second chooser is null on the phase tab. addItems() appends, so forgetColumns() has to
    // run before the columns of another data base are added.
    for (QComboBox *combo : {c_.column, c_.columnY}) {
        if (!combo)
            continue;
        combo->addItems(names);
        combo->setCurrentIndex(WindowTab::firstChoice(names));
    }
}

void PortraitTab::forgetColumns()
{
    for (QComboBox *combo : {c_.column, c_.columnY}) {
        if (combo)
            combo->clear();
    }
}

void PortraitTab::fitTo(const WindowSize &size)
{
    // Each name moves along one direction and keeps its other coordinate. In a frame 1000 wide and
    // 600 high, the vertical axis name goes to x = 440 and the horizontal one to y = 240.
    if (c_.verticalAxis)
        c_.verticalAxis->move(size.frame.width() / 2 - 60, c_.verticalAxis->y());
    if (c_.horizontalAxis)
        c_.horizontalAxis->move(c_.horizontalAxis->x(), size.frame.height() / 2 - 60);
    c_.chart->resize(size.charts.portrait);
}

void PortraitTab::abortRun() { abort(); }

QString PortraitTab::chosenItemText(const QComboBox *combo)
{
    // An empty chooser reports index -1, so this throws "List index out of bounds (-1)" where
    // itemText() would quietly return an empty string.
    const int index = combo->currentIndex();
    if (index < 0 || index >= combo->count())
        throw AppError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return combo->itemText(index);
}

PortraitChoice PortraitTab::choice() const
{
    // Takes the chooser indexes as they are, so an empty chooser gives -1 here without an error.
    // The null passed to SmoothingButtons stands for a button these tabs do not have. The degree
    // is read for the spline too.
    PortraitChoice choice;
    choice.column = c_.column->currentIndex();
    if (c_.columnY)
        choice.columnY = c_.columnY->currentIndex();
    choice.smoothing = SmoothingButtons{nullptr, c_.leastSquares, c_.spline}.chosen();
    choice.degree = c_.degree->position();
    return choice;
}

void PortraitTab::showChoice(const PortraitChoice &choice)
{
    c_.column->setCurrentIndex(static_cast<int>(choice.column));
    if (c_.columnY)
        c_.columnY->setCurrentIndex(static_cast<int>(choice.columnY));
    SmoothingButtons{nullptr, c_.leastSquares, c_.spline}.show(choice.smoothing);
    // A spline choice leaves the up-down and its label at the last degree used, so that degree is
    // still there when the user returns to LSM.
    if (choice.smoothing == Smoothing::LeastSquares) {
        c_.degree->setPosition(choice.degree);
        c_.degreeText->setText(QString::number(choice.degree));
    }
}

void PortraitTab::flipLegend()
{
    c_.chart->legend->setVisible(!c_.chart->legend->visible());
    c_.chart->requestRepaint();
}

void PortraitTab::setLineWidth(int width)
{
    ChartSetup::setLineWidth(c_.curve, width);
    c_.chart->requestRepaint();
}

// With the box clear, draw() takes the branch that fills the whole curve at once, so a replayed
// step is fully drawn when showReplayed() returns.
void PortraitTab::prepareReplay() { c_.animate->setChecked(false); }

void PortraitTab::showNoPortrait()
{
    c_.column->setCurrentIndex(1);
    if (c_.columnY)
        c_.columnY->setCurrentIndex(1);
}

AnimationRun *PortraitTab::animation()
{
    // Created on first use, owned by this tab and kept for later runs. The first call need not
    // come from an animation: ended() also passes through here after a plain drawing.
    if (!animation_) {
        AnimationRun::Controls controls;
        controls.timer = c_.timer;
        controls.speed = c_.speed;
        controls.progress = c_.progress;
        controls.progressRule = p_.progressRule;
        controls.pauseCaption = AnimationRun::CaptionOf(c_.pause);
        controls.sink = AnimationRun::PointSink::curve(c_.curve);
        controls.chart = c_.chart;
        controls.group = c_.group;
        controls.collapsedHeight = p_.collapsedHeight;
        controls.expandedHeight = p_.expandedHeight;
        // A run that reaches its last point restores the controls through the same ended() that an
        // aborted run uses.
        controls.onFinished = [this] { ended(); };
        animation_ = new AnimationRun(std::move(controls), this);
    }
    return animation_;
}

QString PortraitTab::seriesName() const
{
    // The phase curve bears its column's name. The pseudo-phase curve puts Y first: with X = A and
    // Y = B it is called "B (A)".
    if (!c_.columnY)
        return chosenItemText(c_.column);
    return chosenItemText(c_.columnY) + QStringLiteral(" (") + chosenItemText(c_.column) + QStringLiteral(")");
}

// The phase tab holds only the Language group while it reads its column (a chooser may still
// change); the pseudo-phase tab names its curve first and holds its choice and every Construct.
void PortraitTab::hold()
{
    if (p_.kind == PortraitKind::Phase) {
        c_.chart->undoZoom();
        c_.timer->setInterval(c_.speed->value());
    } else {
        // seriesName() throws when a chooser has no selection. Coming first, it does so before any
        // control is disabled or the run is held, so nothing needs undoing; construct() calls
        // hold() outside its try block.
        c_.curve->setName(seriesName());
        for (QWidget *control : std::initializer_list<QWidget *>{c_.leastSquares, c_.spline, c_.degree, c_.animate})
            control->setEnabled(false);
        c_.curve->data()->clear();
        c_.chart->requestRepaint();
        c_.chart->undoZoom();
    }
    lock_.hold(run_);
}

void PortraitTab::giveBack()
{
    // hold() disables no controls on the phase tab, so releasing the lock is enough. The
    // pseudo-phase tab had its smoothing, degree and animation controls disabled and needs the
    // full ended(), which also releases the lock.
    if (p_.kind == PortraitKind::Phase)
        lock_.release(run_);
    else
        ended();
}

void PortraitTab::construct()
{
    // Only code can press Construct during the tab's own run; it must not start a second one.
    if (animationActive())
        return;
    const PortraitChoice chosen = choice();
    hold();
    bool computed = false;
    try {
        computed = doc_.constructPortrait(p_.kind, chosen);
    } catch (const AppError &) {
        // Whatever stopped the construction, the choice is given back at once.
        giveBack();
        throw;
    }
    // The document can decline without an exception. By then hold() has already emptied the
    // pseudo-phase curve, whereas the phase tab keeps its previous curve until draw().
    if (!computed) {
        giveBack();
        return;
    }
    draw(chosen.smoothing == Smoothing::LeastSquares);
}

void PortraitTab::showReplayed(const ReplayReport::Step &step)
{
    // The stored choice goes into the controls first, because hold() and draw() read the column
    // names and the degree from them. Nothing is computed here: draw() takes the points the
    // document already has.
    showChoice(step.portrait);
    hold();
    if (!step.constructed) {
        giveBack();
        return;
    }
    draw(step.portrait.smoothing == Smoothing::LeastSquares);
}

void PortraitTab::draw(bool lsm)
{
    if (p_.kind == PortraitKind::Phase) {
        c_.leastSquares->setEnabled(false);
        c_.spline->setEnabled(false);
    }
    // The progress bar counts in int, the document in 64 bits: 3,000,000,000 samples would be
    // capped at 2,147,483,647 instead of wrapping to a negative maximum.
    c_.progress->setMaximum(static_cast<int>(std::min<std::int64_t>(doc_.portraitSamples(), INT_MAX)));
    // The pseudo-phase curve was cleared and named in hold(). The phase curve has to get its name
    // here, before the axis names below are derived from it: column T gives "T" and "d(T)".
    if (p_.kind == PortraitKind::Phase) {
        c_.curve->data()->clear();
        c_.curve->setName(seriesName());
    }
    if (c_.verticalAxis)
        c_.verticalAxis->setText(QStringLiteral("d(") + c_.curve->name() + QStringLiteral(")"));
    if (c_.horizontalAxis)
        c_.horizontalAxis->setText(c_.curve->name());

    const PortraitPoints points = doc_.portraitPoints(p_.kind);
    describeForReadout(lsm, points);
    // Has to precede showColumnNote(), which would otherwise label the new cuts with the columns
    // of the previous portrait.
    if (c_.columnY)
        noteNames_ = {chosenItemText(c_.column), chosenItemText(c_.columnY)};
    showColumnNote();
    if (c_.animate->isChecked()) {
        doc_.startDrawing(!lsm);
        if (p_.kind == PortraitKind::Phase) {
            c_.degree->setEnabled(false);
            c_.animate->setEnabled(false);
        }
        c_.pause->setEnabled(true);
        c_.abort->setEnabled(true);
        c_.chart->requestRepaint();
        QVector<double> xs;
        QVector<double> ys;
        // The animation gets copies of all the points, which it owns from then on, so it does not
        // depend on the local points object after draw() returns.
        points.appendTo(0, points.count(), xs, ys);
        // LSM advances by single points and the spline by segments. The run is started before the
        // release that follows, so the activity test given to the lock can already see it.
        animation()->start(std::move(xs), std::move(ys),
                           lsm ? AnimationRun::Pace::OnePoint : AnimationRun::Pace::SplineSegments,
                           static_cast<std::int64_t>(points.count()));
        // The run goes on holding what the construction held.
        lock_.release(run_);
    } else {
        fill(c_.curve, points);
        c_.chart->requestRepaint();
        doc_.pointsDrawn(static_cast<std::int64_t>(points.count()));
        // Undoes exactly what this tab disabled: the phase tab its two smoothing buttons, the
        // pseudo-phase tab everything from hold(), by way of ended().
        if (p_.kind == PortraitKind::Phase) {
            lock_.release(run_);
            c_.leastSquares->setEnabled(true);
            c_.spline->setEnabled(true);
        } else {
            ended();
        }
    }
    // Reached after both branches; with an animation it does not wait for the last point.
    lock_.offerSave(true);
}

void PortraitTab::describeForReadout(bool lsm, const PortraitPoints &points)
{
    // The readout and the column cuts exist on FastCurve, not on the base curve type, so a curve
    // of another type is left without them.
    auto *curve = dynamic_cast<FastCurve *>(c_.curve);
    if (!curve)
        return;
    ChartReadout::PortraitCurve readout;
    readout.name = c_.curve->name();
    readout.smoothing = lsm ? Smoothing::LeastSquares : Smoothing::Spline;
    // A spline has no degree, so 0 is stored whatever the up-down shows.
    readout.degree = lsm ? c_.degree->position() : 0;
    if (c_.columnY) {
        readout.xName = chosenItemText(c_.column);
        readout.yName = chosenItemText(c_.columnY);
    } else {
        // A phase portrait plots a column against its derivative, so one name serves both axes: T
        // across and d(T) upwards.
        readout.xName = readout.name;
        readout.yName = QStringLiteral("d(") + readout.name + QStringLiteral(")");
    }
    readout.xMaximum = points.xMaximum();
    readout.yMaximum = points.yMaximum();
    curve->setReadout(readout);
    // The phase tab passes an empty second cut, as it has no Y column.
    curve->setColumnCuts(doc_.portraitCut(p_.kind, 0), c_.columnY ? doc_.portraitCut(p_.kind, 1) : ColumnCut{});
}

void PortraitTab::fill(QCPCurve *curve, const PortraitPoints &points)
{
    // Built in one pass as the curve stores it: point k has the parameter t = k, so the
    // points stay in insertion order.
    const std::size_t n = points.count();
    QVector<QCPCurveData> &data = SeriesStorage<QCPCurveData>::refill(*curve->data(), n);
    for (std::size_t k = 0; k < n; ++k)
        data.append(QCPCurveData(static_cast<double>(k), points.x(k), points.y(k)));
}

void PortraitTab::tick()
{
    AnimationRun *run = animation();
    // A timer event that comes when no run is active must not report points to the document.
    if (!run->isActive())
        return;
    run->tick();
    // If this tick was the last, ended() may already have run inside run->tick(). It stops the run
    // without deleting it, so the object can still be asked for its position.
    doc_.pointsDrawn(run->nextIndex());
}

void PortraitTab::togglePause() { animation()->togglePause(); }

void PortraitTab::ended()
{
    // Shared ending for finished, aborted and given-back runs. It is also called when no animation
    // was started, so the stop may meet an idle run.
    animation()->stop();
    c_.pause->setEnabled(false);
    c_.abort->setEnabled(false);
    // The degree belongs to LSM, so with the spline chosen its up-down stays disabled, in keeping
    // with showDegreeChoice().
    if (c_.leastSquares->isChecked())
        c_.degree->setEnabled(true);
    c_.progress->setValue(0);
    c_.animate->setEnabled(true);
    c_.leastSquares->setEnabled(true);
    c_.spline->setEnabled(true);
    // Construct buttons and the Language group, as far as no other run holds them.
    lock_.release(run_);
}

void PortraitTab::abort()
{
    // Opening a file calls it to end a run; with none there is nothing to abort.
    if (!animationActive())
        return;
    // The run is halted before the curve is emptied, so no further point lands in it. A partly
    // drawn curve is removed, not kept, and ended() then frees the controls and the lock.
    animation()->abort();
    empty();
    ended();
}

void PortraitTab::empty()
{
    // Points, name and axis names go together, because draw() makes the axis names from the
    // curve's name.
    c_.curve->data()->clear();
    c_.curve->setName(QStringLiteral(" "));
    c_.chart->requestRepaint();
    if (c_.verticalAxis)
        c_.verticalAxis->clear();
    if (c_.horizontalAxis)
        c_.horizontalAxis->clear();
}

// Ticking Animate makes room for the speed slider and progress bar; clearing it folds the group
// again.
void PortraitTab::setExpanded() { animation()->setExpanded(c_.animate->isChecked()); }

void PortraitTab::speedChanged()
{
    // The caption follows the slider on both tabs, but the new speed reaches the animation at once
    // just where Params asks for it.
    if (p_.speedAtOnce)
        animation()->applySpeed();
    c_.speedText->setText(AnimationRun::speedCaption(c_.speed->value()));
}

void PortraitTab::degreeStepped() { c_.degreeText->setText(QString::number(c_.degree->position())); }

// Smoothing choice: the degree's labels black and its up-down enabled for LSM, grey and disabled
// for the spline.
void PortraitTab::showDegreeChoice(bool lsm)
{
    const QColor colour = lsm ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80);
    for (QLabel *label : {c_.degreeName, c_.degreeText}) {
        // Changes a copy of the label's own palette, so its other colours are kept.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    c_.degree->setEnabled(lsm);
}

// Zoom: a zoomed view hides the centred axes (and any axis names), which no longer fit it.
void PortraitTab::showAxes(bool shown)
{
    c_.chart->yAxis->setVisible(shown);
    c_.chart->xAxis->setVisible(shown);
    for (QLabel *label : {c_.verticalAxis, c_.horizontalAxis}) {
        if (label)
            label->setVisible(shown);
    }
    c_.chart->requestRepaint();
}

// Holds the tab's run without the zoom, naming and control changes of hold(). Each call needs a
// matching releaseRun().
void PortraitTab::holdRun() { lock_.hold(run_); }

void PortraitTab::releaseRun() { lock_.release(run_); }
