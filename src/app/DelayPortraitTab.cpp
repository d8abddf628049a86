/*
 * Runs the tab that draws the delay portrait of a column in two or three dimensions, with its
 * delay estimates beside it and a recurrence plot on the same chart. create() places the controls
 * and wire() connects them. construct() then leads: it reads the choice, holds the controls, lets
 * portrait_ compute, shows the estimates and passes on to draw(), which fills the curve at once or
 * starts an animation. A run without animation is closed by ended(), which enables again what
 * hold() disabled. showView() and showNote() work from the portrait last constructed, so changed
 * fields count only after the next construct().
 */
#include "app/DelayPortraitTab.h"

#include "app/ColourRuns.h"
#include "app/DelayEstimatePlots.h"
#include "app/Localisation.h"
#include "app/RecurrenceView.h"
#include "app/ChartSetup.h"
#include "app/ColumnNote.h"
#include "app/MessageBoxes.h"
#include "app/WidgetFactory.h"
#include "app/SeriesStorage.h"
#include "app/SettingsStore.h"
#include "app/SmoothingButtons.h"
#include "app/UpDown.h"
#include "app/VespralChart.h"
#include "core/analysis/DelayEmbedding.h"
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
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

// The width of the estimate plots beside the portrait.
constexpr int kEstimatesWidth = ChartLayout::kEstimatesWidth;

} // namespace

DelayPortraitTab *DelayPortraitTab::create(const TabContext &context)
{
    using namespace WidgetFactory;
    Controls c;
    DelayControls d;
    c.caption = QStringLiteral("Delay portrait");
    c.sheet = tabSheet(context.window, "TabSheet5");
    QWidget *tab = c.sheet;

    c.column = chooser(tab, "ComboBox5", 2, 3, 137, 21);
    QGroupBox *smoothing = groupBox(tab, "GroupBox8", 1, 27, 137, 35, QStringLiteral("Smoothing"));
    d.noSmoothing = place<QRadioButton>(smoothing, "RadioButton8", 4, 13, 40, 17, QStringLiteral("No"));
    // A delay portrait is usually of the measured values themselves.
    d.noSmoothing->setChecked(true);
    c.leastSquares = place<QRadioButton>(smoothing, "RadioButton9", 44, 13, 45, 17, QStringLiteral("LSM"));
    c.spline = place<QRadioButton>(smoothing, "RadioButton10", 89, 13, 47, 17, QStringLiteral("Spline"));

    QGroupBox *box = groupBox(tab, "GroupBox9", 1, 63, 137, 140);
    label(box, "Label20", 3, 6, QStringLiteral("Delay:"), 46);
    d.autoDelay = place<QCheckBox>(box, "CheckBox6", 48, 4, 44, 17, QStringLiteral("Auto"));
    d.autoDelay->setChecked(true);
    d.delay = place<QSpinBox>(box, "SpinEdit1", 92, 2, 42, 20);
    // A placeholder range; delayRangeFollowsColumns() and construct() raise the maximum once the
    // length is known. The field starts disabled because Auto starts checked.
    d.delay->setRange(1, 1);
    d.delay->setEnabled(false);
    label(box, "Label21", 3, 29, QStringLiteral("Dimension:"), 75);
    d.dimension = place<QComboBox>(box, "ComboBox6", 92, 26, 42, 20);
    // The order matters: delayChoice() reads index 1 as dimension 3 and anything else as 2.
    d.dimension->addItems({QStringLiteral("2"), QStringLiteral("3")});
    takeRunGroup(c, box,
                 {{"Button9", 3, 50, 131, 21}, {"Button11", 3, 74, 65, 21}, {"Button10", 69, 74, 65, 21},
                  {"Label17", 3, 101, 95}, {"Label18", 101, 101, 14}, {"UpDown4", 117, 96, 17, 21},
                  {"CheckBox4", 3, 120, 76, 17}, "Animate", {"Label19", 85, 121, 46},
                  {"TrackBar4", 3, 140, 131, 21}, {"ProgressBar4", 3, 163, 131, 17}});
    QGroupBox *view = groupBox(tab, "GroupBox10", 1, 206, 137, 62);
    place<QRadioButton>(view, "RadioButton11", 4, 5, 130, 17, QStringLiteral("Portrait"))->setChecked(true);
    // Only this button is kept. Radio buttons with the same parent exclude each other, so
    // unchecked here means the portrait.
    d.recurrence = place<QRadioButton>(view, "RadioButton12", 4, 22, 130, 17, QStringLiteral("Recurrence plot"));
    label(view, "Label23", 4, 43, QStringLiteral("ε, % ="), 60);
    d.epsilon = place<QSpinBox>(view, "SpinEdit2", 70, 40, 64, 20);
    d.epsilon->setRange(1, 100);
    d.epsilon->setValue(10);
    d.note = label(tab, "Label22", 3, 272, QString(), 135);
    d.note->setWordWrap(true);
    d.note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    d.note->resize(135, 80);

    c.timer = new QTimer(c.sheet);
    c.timer->setObjectName(QStringLiteral("Timer4"));
    c.timer->setInterval(50);

    // The portrait gives up the width of the estimates: it starts at 141 and ends at 141 + 785 -
    // kEstimatesWidth, which is 926 - kEstimatesWidth, where the two plots begin. Their heights,
    // 295 and 296, add up to its 591.
    c.chart = place<VespralChart>(tab, "Chart4", 141, 0, 785 - kEstimatesWidth, 591);
    ChartSetup::setUpPortrait(c.chart);
    c.chart->setContextMenuPolicy(Qt::CustomContextMenu);
    c.curve = portraitCurve(c.chart, "LineSeries2");
    d.information = place<QCustomPlot>(tab, "Chart5", 926 - kEstimatesWidth, 0, kEstimatesWidth, 295);
    d.cao = place<QCustomPlot>(tab, "Chart6", 926 - kEstimatesWidth, 295, kEstimatesWidth, 296);

    Params p;
    p.kind = PortraitKind::PseudoPhase; // no axis names, a run that holds every Construct
    p.progressRule = AnimationRun::Progress::FollowIndex;
    // At 140 the box ends where the track bar begins, so the animation's controls are cut off. 184
    // takes in the progress bar, whose lower edge is at 163 + 17 = 180.
    p.collapsedHeight = 140;
    p.expandedHeight = 184;
    // wire() comes last, so the starting values set above reach no handler and the handlers find a
    // fully built tab.
    auto *delayTab = new DelayPortraitTab(context, c, p, d);
    delayTab->wire();
    return delayTab;
}

// The runs, the plots and the recurrence view are built on widgets that create() has already
// placed, so both sets of controls must be filled before this is called.
DelayPortraitTab::DelayPortraitTab(const TabContext &context, const Controls &controls, const Params &params,
                                   const DelayControls &delay)
    : PortraitTab(context, controls, params), document_(context.document), d_(delay),
      runs_(std::make_unique<ColourRuns>(controls.chart, controls.chart->xAxis, controls.chart->yAxis)),
      plots_(std::make_unique<DelayEstimatePlots>(delay.information, delay.cao)),
      recurrence_(std::make_unique<RecurrenceView>(controls.chart))
{
    // The estimates' note and the note on the column's empty cells follow the language.
    connect(&Localisation::Switch::instance(), &Localisation::Switch::languageChanged, this, [this] { showNote(); });
}

void DelayPortraitTab::fitTo(const WindowSize &size)
{
    // The portrait shares its width with the estimates' plots on its right.
    const Controls &c = controls();
    c.chart->resize(size.charts.delayPortrait);
    // The lower plot gets what is left after the halving, so an odd height loses no pixel: 591 is
    // split into 295 and 296.
    const int height = c.chart->height();
    d_.information->setGeometry(c.chart->x() + c.chart->width(), 0, kEstimatesWidth, height / 2);
    d_.cao->setGeometry(d_.information->x(), height / 2, kEstimatesWidth, height - height / 2);
}

// Defined here because the unique_ptr members need the complete types of what they delete, and
// this file includes them.
DelayPortraitTab::~DelayPortraitTab() = default;

void DelayPortraitTab::wire()
{
    const Controls &c = controls();
    // Each handler runs inside the window's guard.
    auto guarded = [this](auto handler) { return [this, handler] { runGuarded([this, handler] { handler(this); }); }; };
    connect(c.construct, &QPushButton::clicked, this, guarded([](DelayPortraitTab *tab) { tab->construct(); }));
    connect(c.pause, &QPushButton::clicked, this, guarded([](DelayPortraitTab *tab) { tab->togglePause(); }));
    connect(c.abort, &QPushButton::clicked, this, guarded([](DelayPortraitTab *tab) { tab->abort(); }));
    connect(c.animate, &QCheckBox::toggled, this, guarded([](DelayPortraitTab *tab) { tab->setExpanded(); }));
    connect(c.speed, &QSlider::valueChanged, this, guarded([](DelayPortraitTab *tab) { tab->speedChanged(); }));
    connect(c.degree, &UpDown::mouseDown, this, guarded([](DelayPortraitTab *tab) { tab->degreeStepped(); }));
    connect(c.timer, &QTimer::timeout, this, guarded([](DelayPortraitTab *tab) { tab->tick(); }));
    connect(c.chart, &VespralChart::zoomed, this, guarded([](DelayPortraitTab *tab) { tab->showAxes(false); }));
    connect(c.chart, &VespralChart::unzoomed, this, guarded([](DelayPortraitTab *tab) { tab->showAxes(true); }));
    // A change of choice toggles two buttons, the one going off and the one coming on. The test of
    // checked lets only the second act.
    for (QRadioButton *smoothing : {d_.noSmoothing, c.leastSquares, c.spline}) {
        connect(smoothing, &QRadioButton::toggled, this, [this, smoothing](bool checked) {
            if (checked)
                runGuarded([this, smoothing] { showDegreeChoice(smoothing == controls().leastSquares); });
        });
    }
    // Connecting does not report the present state, so the degree choice is brought into line once
    // by hand.
    showDegreeChoice(c.leastSquares->isChecked());
    connect(d_.autoDelay, &QCheckBox::toggled, this, [this](bool automatic) { d_.delay->setEnabled(!automatic); });
    connect(c.column, &QComboBox::currentIndexChanged, this, [this] { delayRangeFollowsColumns(); });
    connect(d_.recurrence, &QRadioButton::toggled, this, guarded([](DelayPortraitTab *tab) { tab->showView(); }));
    // The threshold matters to the recurrence plot alone, so the portrait is not redrawn for it.
    connect(d_.epsilon, &QSpinBox::valueChanged, this, guarded([](DelayPortraitTab *tab) {
                if (tab->d_.recurrence->isChecked())
                    tab->showView();
            }));
}

// Switches the one chart between its two pictures by hiding one and showing the other. The
// recurrence plot needs a portrait that stands; without one the portrait view stays, even with the
// button checked. The plot is asked for anew on each call, for the present threshold and the
// pixels of the view. draw() calls this too, so a new portrait appears in the chosen view.
void DelayPortraitTab::showView()
{
    const Controls &c = controls();
    const bool recurrence = d_.recurrence->isChecked() && portrait_.stands();
    c.curve->setVisible(!recurrence);
    runs_->setDrawn(!recurrence);
    c.chart->xAxis->setVisible(!recurrence);
    c.chart->yAxis->setVisible(!recurrence);
    if (recurrence)
        recurrence_->show(portrait_.recurrence(d_.epsilon->value(), recurrence_->pixels()), russian());
    else
        recurrence_->hide();
    c.chart->requestRepaint();
}

// The delay may reach a third of the longest column: the rows below the names.
void DelayPortraitTab::delayRangeFollowsColumns()
{
    // One row goes to the names: 301 rows leave 300 values and a largest delay of 100. The lower
    // limit of 1 keeps the range valid for a short or empty table.
    const std::int64_t rows = std::max<std::int64_t>(document_.state().DbRowCount - 1, 0);
    d_.delay->setMaximum(static_cast<int>(std::clamp<std::int64_t>(rows / 3, 1, INT_MAX)));
}

// Builds the note afresh from the stored estimates, which lets a change of language translate it
// without computing again. Without a portrait the label is left as it is.
void DelayPortraitTab::showNote()
{
    if (!portrait_.stands())
        return;
    QString note = estimatesNote(portrait_.estimates(), russian());
    const QString cut = ColumnNote::text(portrait_.cut(), Localisation::current());
    if (!cut.isEmpty())
        note += QLatin1Char('\n') + cut;
    d_.note->setText(note);
}

bool DelayPortraitTab::russian() const { return Localisation::current() == Localisation::Language::Russian; }

QAbstractItemModel *DelayPortraitTab::columnModel() const { return controls().column->model(); }

DelayPortraitChoice DelayPortraitTab::delayChoice() const
{
    DelayPortraitChoice choice;
    choice.column = controls().column->currentIndex();
    choice.smoothing = SmoothingButtons{d_.noSmoothing, controls().leastSquares, controls().spline}.chosen();
    choice.degree = controls().degree->position();
    // 0 stands for the automatic delay. The field cannot yield it, since its range starts at 1.
    choice.tau = d_.autoDelay->isChecked() ? 0 : static_cast<std::size_t>(d_.delay->value());
    choice.dimension = d_.dimension->currentIndex() == 1 ? 3 : 2;
    return choice;
}

QString DelayPortraitTab::problemText(delay::DelayProblem problem, std::size_t tau, bool russian)
{
    using delay::DelayProblem;
    const QString shortest = QString::number(delay::shortestColumn(tau));
    // There is no default case, so a compiler can warn when a new problem is given no text here;
    // such a value would fall through to the empty text below.
    switch (problem) {
    case DelayProblem::None: return {};
    case DelayProblem::NoValues:
        return Localisation::translated("There is no number in column!", russian);
    case DelayProblem::OneValue:
        return Localisation::translated("The column holds one value: there is no delay portrait of it.", russian);
    case DelayProblem::Constant:
        return Localisation::translated("The series is constant: delay 1, no dimension.", russian);
    case DelayProblem::DelayTooLarge:
        return Localisation::translated("The delay %1 is more than a third of the column's length.", russian).arg(tau);
    case DelayProblem::TooShort:
        return Localisation::translated("The column is too short for the delay %1: it needs at least %2 values.", russian)
            .arg(tau)
            .arg(shortest);
    }
    return {};
}

QString DelayPortraitTab::estimatesNote(const delay::DelayEstimates &estimates, bool russian)
{
    using delay::DelayRule;
    // A constant series gets this sentence in place of the whole note, without a rule or a
    // dimension.
    if (estimates.problem == delay::DelayProblem::Constant)
        return problemText(estimates.problem, 1, russian);
    QString rule;
    // A delay set by the user comes before the rule stored with the choice. With an automatic
    // delay of 7 the note may begin "τ = 7 (first AMI minimum)".
    if (estimates.given)
        rule = Localisation::translated("given", russian);
    else if (estimates.choice.rule == DelayRule::FirstMinimum)
        rule = Localisation::translated("first AMI minimum", russian);
    else if (estimates.choice.rule == DelayRule::Autocorrelation)
        rule = Localisation::translated("autocorrelation < 0", russian);
    else
        rule = Localisation::translated("no minimum", russian);
    QString note = QStringLiteral("τ = %1 (%2)").arg(estimates.choice.tau).arg(rule);
    // A suggestion of 0 or less means there is no dimension to name, so the line is left out.
    if (estimates.cao.suggested > 0)
        note += Localisation::translated("\nDimension (Cao): %1", russian).arg(estimates.cao.suggested);
    if (estimates.sampled)
        note += Localisation::translated("\nEstimated on the first 20,000 samples", russian);
    return note;
}

// Like the pseudo-phase tab: the curve goes, and the choice and every Construct are held.
void DelayPortraitTab::hold()
{
    const Controls &c = controls();
    for (QWidget *control :
         std::initializer_list<QWidget *>{d_.noSmoothing, c.leastSquares, c.spline, c.degree, c.animate})
        control->setEnabled(false);
    // This clears portrait_ along with the curve, so the old portrait is gone even if the new
    // construction then fails.
    empty();
    c.chart->undoZoom();
    holdRun();
}

void DelayPortraitTab::construct()
{
    // A running or paused animation still owns the curve, so a further press is ignored.
    if (animationActive())
        return;
    // No column chosen: the platform's index error, before anything is held.
    chosenItemText(controls().column);
    // The fields are read into one value before anything is held, and the computation works from
    // that value.
    const DelayPortraitChoice chosen = delayChoice();
    hold();
    DelayPortrait::Outcome outcome = DelayPortrait::Outcome::NoNumber;
    try {
        outcome = portrait_.construct(document_, chosen);
    } catch (const AppError &) {
        // The controls must be released before the error travels on, or the tab would stay held
        // after the message.
        ended();
        throw;
    }
    const delay::DelayEstimates &estimates = portrait_.estimates();
    // Nothing was built, so what belongs to a portrait is cleared and the controls are released.
    // Only a refusal brings a message here, with the delay that was tried; NoNumber passes without
    // one.
    if (outcome != DelayPortrait::Outcome::Built) {
        plots_->clear();
        d_.note->clear();
        ended();
        if (outcome == DelayPortrait::Outcome::Refused)
            Messages::show(Messages::Kind::Error, problemText(estimates.problem, estimates.choice.tau, russian()));
        return;
    }
    showNote();
    plots_->show(estimates);
    // In automatic mode the disabled field shows the delay that was found. The maximum is set
    // first, because a spin box cuts a value above its range: 300 samples allow up to 100.
    if (d_.autoDelay->isChecked()) {
        d_.delay->setMaximum(static_cast<int>(std::clamp<std::size_t>(portrait_.samples() / 3, 1, INT_MAX)));
        d_.delay->setValue(static_cast<int>(std::min<std::size_t>(portrait_.tau(), INT_MAX)));
    }
    draw();
}

// Expects a built portrait and the controls held by construct(). Both ways of drawing use the same
// points; they differ in whether these arrive at once or through the animation's sink.
void DelayPortraitTab::draw()
{
    const Controls &c = controls();
    const DelayPortraitPoints points = portrait_.points();
    const bool coloured = points.dimension() >= 3;
    c.curve->setName(chosenItemText(c.column));
    describeDelayReadout();
    // In dimension 3 the coloured runs draw the curve; the curve keeps the points for the
    // read-out and the exports.
    c.curve->setPen(coloured ? QPen(Qt::NoPen) : QPen(QColor(0x40, 0x00, 0x00), 1));
    runs_->setShown(coloured);
    showView();
    const std::size_t n = points.count();
    c.progress->setMaximum(static_cast<int>(std::min<std::size_t>(n, INT_MAX)));
    if (c.animate->isChecked()) {
        QVector<double> xs;
        QVector<double> ys;
        QVector<double> colours;
        // The animation gets its own copy of the points. Colours are collected in dimension 3
        // only.
        points.appendTo(0, n, xs, ys, coloured ? &colours : nullptr);
        AnimationRun::PointSink sink = AnimationRun::PointSink::curve(c.curve);
        if (coloured) {
            // Points arrive in order: the run's own counter finds each one's colour.
            auto next = std::make_shared<qsizetype>(0);
            // The old append is captured by value before it is replaced, so the new one can still
            // feed the curve without calling itself. The counter is shared, so copies of this
            // function go on counting together instead of each starting from 0. Each batch ends
            // with a flush of the runs.
            sink.append = [curve = sink.append, runs = runs_.get(), colours, next](const double *keys,
                                                                                  const double *values, int count) {
                curve(keys, values, count);
                for (int k = 0; k < count; ++k, ++*next)
                    runs->append(keys[k], values[k], colours.value(*next));
                runs->flush();
            };
        }
        // The sink must be in place before start(), since the points go through it.
        animation()->setSink(std::move(sink));
        c.pause->setEnabled(true);
        c.abort->setEnabled(true);
        c.chart->requestRepaint();
        // More than one entry per sample means that the spline has put points between the samples,
        // so the run takes the pace for segments.
        const bool spline = portrait_.entriesPerSample() > 1;
        animation()->start(std::move(xs), std::move(ys),
                           spline ? AnimationRun::Pace::SplineSegments : AnimationRun::Pace::OnePoint,
                           static_cast<std::int64_t>(n));
        // ended() is not called on this path: the animation goes on after this method returns.
        releaseRun();
        return;
    }
    // The running number k serves as the curve's parameter. QCPCurve orders its points by it, so
    // the line follows time and not the x values.
    QVector<QCPCurveData> &data = SeriesStorage<QCPCurveData>::refill(*c.curve->data(), n);
    for (std::size_t k = 0; k < n; ++k)
        data.append(QCPCurveData(static_cast<double>(k), points.x(k), points.y(k)));
    // The runs were emptied by hold(), so these points start a fresh picture; flush() completes it
    // after the last one.
    if (coloured) {
        for (std::size_t k = 0; k < n; ++k)
            runs_->append(points.x(k), points.y(k), points.colour(k));
        runs_->flush();
    }
    c.chart->requestRepaint();
    ended();
}

// The read-out names the coordinates x(t) and x(t+tau) after the column.
void DelayPortraitTab::describeDelayReadout()
{
    // The read-out needs a FastCurve; any other curve is drawn without one.
    auto *curve = dynamic_cast<FastCurve *>(controls().curve);
    if (!curve)
        return;
    // Taken from the portrait and not from the fields, which may have been changed since it was
    // constructed.
    const DelayPortraitChoice &chosen = portrait_.choice();
    ChartReadout::PortraitCurve readout;
    readout.name = curve->name();
    readout.smoothing = chosen.smoothing;
    // The degree has a meaning for least squares only, so 0 is stored for the other kinds of
    // smoothing.
    readout.degree = chosen.smoothing == Smoothing::LeastSquares ? chosen.degree : 0;
    readout.xName = readout.name;
    // For a column named "x" and a delay of 7 this reads "x (t+7)". Both axes carry the same
    // series, which is why they share one maximum.
    readout.yName = readout.name + QStringLiteral(" (t+%1)").arg(portrait_.tau());
    readout.xMaximum = portrait_.maximum();
    readout.yMaximum = portrait_.maximum();
    curve->setReadout(readout);
    curve->setColumnCuts(portrait_.cut());
}

void DelayPortraitTab::ended()
{
    PortraitTab::ended();
    // This button belongs to the delay controls, which the base class is not given, so what hold()
    // disabled is enabled here.
    d_.noSmoothing->setEnabled(true);
}

void DelayPortraitTab::empty()
{
    PortraitTab::empty();
    runs_->clear();
    // The estimates and the recurrence plot go with the curve they belong to.
    portrait_.clear();
    plots_->clear();
    recurrence_->hide();
    // Cleared directly, because showNote() returns early without a portrait and would leave the
    // old text standing.
    d_.note->clear();
}
