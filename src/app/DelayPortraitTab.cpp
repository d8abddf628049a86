#include "app/DelayPortraitTab.h"

#include "app/ColourRuns.h"
#include "app/DelayEstimatePlots.h"
#include "app/RecurrenceView.h"
#include "app/Main.h"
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

DelayPortraitTab *DelayPortraitTab::create(TForm1 &form, Document &document, RunLock &lock)
{
    Controls c;
    c.column = form.ComboBox5;
    c.leastSquares = form.RadioButton9;
    c.spline = form.RadioButton10;
    c.degree = form.UpDown4;
    c.degreeName = form.Label17;
    c.degreeText = form.Label18;
    c.construct = form.Button9;
    c.pause = form.Button10;
    c.abort = form.Button11;
    c.animate = form.CheckBox4;
    c.speed = form.TrackBar4;
    c.speedText = form.Label19;
    c.progress = form.ProgressBar4;
    c.timer = form.Timer4;
    c.group = form.GroupBox9;
    c.chart = form.Chart4;
    c.curve = form.LineSeries2;
    Params p;
    p.kind = PortraitKind::PseudoPhase; // no axis names, a run that holds every Construct
    p.progressRule = AnimationRun::Progress::FollowIndex;
    p.collapsedHeight = 140;
    p.expandedHeight = 184;
    auto *tab = new DelayPortraitTab(form, document, lock, c, p);
    tab->wire();
    return tab;
}

DelayPortraitTab::DelayPortraitTab(TForm1 &form, Document &document, RunLock &lock, const Controls &controls,
                                   const Params &params)
    : PortraitTab(form, document, lock, controls, params), form_(form), document_(document),
      runs_(std::make_unique<ColourRuns>(controls.chart, controls.chart->xAxis, controls.chart->yAxis)),
      plots_(std::make_unique<DelayEstimatePlots>(form.Chart5, form.Chart6)),
      recurrence_(std::make_unique<RecurrenceView>(controls.chart))
{
}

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
    for (QRadioButton *smoothing : {form_.RadioButton8, form_.RadioButton9, form_.RadioButton10}) {
        connect(smoothing, &QRadioButton::toggled, this, [this, smoothing](bool checked) {
            if (checked)
                runGuarded([this, smoothing] { showDegreeChoice(smoothing == form_.RadioButton9); });
        });
    }
    connect(form_.CheckBox6, &QCheckBox::toggled, this, [this](bool automatic) { form_.SpinEdit1->setEnabled(!automatic); });
    connect(c.column, &QComboBox::currentIndexChanged, this, [this] { delayRangeFollowsColumns(); });
    connect(form_.RadioButton12, &QRadioButton::toggled, this, guarded([](DelayPortraitTab *tab) { tab->showView(); }));
    connect(form_.SpinEdit2, &QSpinBox::valueChanged, this, guarded([](DelayPortraitTab *tab) {
                if (tab->form_.RadioButton12->isChecked())
                    tab->showView();
            }));
}

void DelayPortraitTab::showView()
{
    const Controls &c = controls();
    const bool recurrence = form_.RadioButton12->isChecked() && portrait_.stands();
    c.curve->setVisible(!recurrence);
    runs_->setDrawn(!recurrence);
    c.chart->xAxis->setVisible(!recurrence);
    c.chart->yAxis->setVisible(!recurrence);
    if (recurrence)
        recurrence_->show(portrait_.recurrence(form_.SpinEdit2->value(), recurrence_->pixels()), russian());
    else
        recurrence_->hide();
    c.chart->requestRepaint();
}

// The delay may reach a third of the longest column: the rows below the names.
void DelayPortraitTab::delayRangeFollowsColumns()
{
    const std::int64_t rows = std::max<std::int64_t>(form_.State.DbRowCount - 1, 0);
    form_.SpinEdit1->setMaximum(static_cast<int>(std::clamp<std::int64_t>(rows / 3, 1, INT_MAX)));
}

bool DelayPortraitTab::russian() const { return form_.LanguageCode == QLatin1String(SettingsStore::russian); }

DelayPortraitChoice DelayPortraitTab::delayChoice() const
{
    DelayPortraitChoice choice;
    choice.column = controls().column->currentIndex();
    choice.smoothing = SmoothingButtons{form_.RadioButton8, controls().leastSquares, controls().spline}.chosen();
    choice.degree = controls().degree->position();
    choice.tau = form_.CheckBox6->isChecked() ? 0 : static_cast<std::size_t>(form_.SpinEdit1->value());
    choice.dimension = form_.ComboBox6->currentIndex() == 1 ? 3 : 2;
    return choice;
}

QString DelayPortraitTab::problemText(delay::DelayProblem problem, std::size_t tau, bool russian)
{
    using delay::DelayProblem;
    const QString shortest = QString::number(delay::shortestColumn(tau));
    switch (problem) {
    case DelayProblem::None: return {};
    case DelayProblem::NoValues:
        return russian ? QStringLiteral("В столбце нет чисел!") : QStringLiteral("There is no number in column!");
    case DelayProblem::OneValue:
        return russian ? QStringLiteral("В столбце одно значение: портрет с задержкой не построить.")
                       : QStringLiteral("The column holds one value: there is no delay portrait of it.");
    case DelayProblem::Constant:
        return russian ? QStringLiteral("Ряд постоянен: задержка 1, размерность не определена.")
                       : QStringLiteral("The series is constant: delay 1, no dimension.");
    case DelayProblem::DelayTooLarge:
        return russian ? QStringLiteral("Задержка %1 больше трети длины столбца.").arg(tau)
                       : QStringLiteral("The delay %1 is more than a third of the column's length.").arg(tau);
    case DelayProblem::TooShort:
        return russian ? QStringLiteral("Столбец слишком короткий для задержки %1: нужно не менее %2 значений.")
                             .arg(tau)
                             .arg(shortest)
                       : QStringLiteral("The column is too short for the delay %1: it needs at least %2 values.")
                             .arg(tau)
                             .arg(shortest);
    }
    return {};
}

QString DelayPortraitTab::estimatesNote(const delay::DelayEstimates &estimates, bool russian)
{
    using delay::DelayRule;
    if (estimates.problem == delay::DelayProblem::Constant)
        return problemText(estimates.problem, 1, russian);
    QString rule;
    if (estimates.given)
        rule = russian ? QStringLiteral("задана") : QStringLiteral("given");
    else if (estimates.choice.rule == DelayRule::FirstMinimum)
        rule = russian ? QStringLiteral("первый минимум AMI") : QStringLiteral("first AMI minimum");
    else if (estimates.choice.rule == DelayRule::Autocorrelation)
        rule = russian ? QStringLiteral("автокорреляция < 0") : QStringLiteral("autocorrelation < 0");
    else
        rule = russian ? QStringLiteral("нет минимума") : QStringLiteral("no minimum");
    QString note = QStringLiteral("τ = %1 (%2)").arg(estimates.choice.tau).arg(rule);
    if (estimates.cao.suggested > 0)
        note += (russian ? QStringLiteral("\nРазмерность (Као): %1") : QStringLiteral("\nDimension (Cao): %1"))
                    .arg(estimates.cao.suggested);
    if (estimates.sampled)
        note += russian ? QStringLiteral("\nОценка по первым 20 000 значениям")
                        : QStringLiteral("\nEstimated on the first 20,000 samples");
    return note;
}

// Like the pseudo-phase tab: the curve goes, and the choice and every Construct are held.
void DelayPortraitTab::hold()
{
    const Controls &c = controls();
    for (QWidget *control :
         std::initializer_list<QWidget *>{form_.RadioButton8, c.leastSquares, c.spline, c.degree, c.animate})
        control->setEnabled(false);
    empty();
    c.chart->undoZoom();
    holdRun();
}

void DelayPortraitTab::construct()
{
    if (animationActive())
        return;
    // No column chosen: the platform's index error, before anything is held.
    chosenItemText(controls().column);
    const DelayPortraitChoice chosen = delayChoice();
    hold();
    DelayPortrait::Outcome outcome = DelayPortrait::Outcome::NoNumber;
    try {
        outcome = portrait_.construct(document_, chosen);
    } catch (const AppError &) {
        ended();
        throw;
    }
    const delay::DelayEstimates &estimates = portrait_.estimates();
    if (outcome != DelayPortrait::Outcome::Built) {
        plots_->clear();
        form_.Label22->clear();
        ended();
        if (outcome == DelayPortrait::Outcome::Refused)
            Messages::show(Messages::Kind::Error, problemText(estimates.problem, estimates.choice.tau, russian()));
        return;
    }
    form_.Label22->setText(estimatesNote(estimates, russian()));
    plots_->show(estimates);
    if (form_.CheckBox6->isChecked()) {
        form_.SpinEdit1->setMaximum(static_cast<int>(std::clamp<std::size_t>(portrait_.samples() / 3, 1, INT_MAX)));
        form_.SpinEdit1->setValue(static_cast<int>(std::min<std::size_t>(portrait_.tau(), INT_MAX)));
    }
    draw();
}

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
        points.appendTo(0, n, xs, ys, coloured ? &colours : nullptr);
        AnimationRun::PointSink sink = AnimationRun::PointSink::curve(c.curve);
        if (coloured) {
            // Points arrive in order: the run's own counter finds each one's colour.
            auto next = std::make_shared<qsizetype>(0);
            sink.append = [curve = sink.append, runs = runs_.get(), colours, next](const double *keys,
                                                                                  const double *values, int count) {
                curve(keys, values, count);
                for (int k = 0; k < count; ++k, ++*next)
                    runs->append(keys[k], values[k], colours.value(*next));
                runs->flush();
            };
        }
        animation()->setSink(std::move(sink));
        c.pause->setEnabled(true);
        c.abort->setEnabled(true);
        c.chart->requestRepaint();
        const bool spline = portrait_.entriesPerSample() > 1;
        animation()->start(std::move(xs), std::move(ys),
                           spline ? AnimationRun::Pace::SplineSegments : AnimationRun::Pace::OnePoint,
                           static_cast<std::int64_t>(n));
        releaseRun();
        return;
    }
    QVector<QCPCurveData> &data = SeriesStorage<QCPCurveData>::refill(*c.curve->data(), n);
    for (std::size_t k = 0; k < n; ++k)
        data.append(QCPCurveData(static_cast<double>(k), points.x(k), points.y(k)));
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
    auto *curve = dynamic_cast<FastCurve *>(controls().curve);
    if (!curve)
        return;
    const DelayPortraitChoice &chosen = portrait_.choice();
    ChartReadout::PortraitCurve readout;
    readout.name = curve->name();
    readout.smoothing = chosen.smoothing;
    readout.degree = chosen.smoothing == Smoothing::LeastSquares ? chosen.degree : 0;
    readout.xName = readout.name;
    readout.yName = readout.name + QStringLiteral(" (t+%1)").arg(portrait_.tau());
    readout.xMaximum = portrait_.maximum();
    readout.yMaximum = portrait_.maximum();
    curve->setReadout(readout);
}

void DelayPortraitTab::ended()
{
    PortraitTab::ended();
    form_.RadioButton8->setEnabled(true);
}

void DelayPortraitTab::empty()
{
    PortraitTab::empty();
    runs_->clear();
    // The estimates and the recurrence plot go with the curve they belong to.
    portrait_.clear();
    plots_->clear();
    recurrence_->hide();
    form_.Label22->clear();
}
