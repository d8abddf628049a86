/*
 * Analyses the series behind the delay portrait: recurrence measures, a threshold sweep, sliding
 * windows and a surrogate test, shown as a table, three charts and a verdict. A run goes through
 * the same steps: series() fetches and checks the samples, request() turns the controls into a
 * request, a background task calls rqa::analyse, and the show methods draw the stored outcome.
 * result_ and test_ are kept apart, so one kind of run leaves the other's outcome in place. Clicks
 * on the sweep and window charts read result_, and build() must have filled the widget pointers
 * before anything else is called.
 */
#include "app/RecurrenceTab.h"

#include "app/BackgroundTask.h"
#include "app/DelayPortraitTab.h"
#include "app/GraphTab.h"
#include "app/Localisation.h"
#include "app/RecurrenceTexts.h"
#include "app/VespralChart.h"
#include "core/base/AppError.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <cmath>

namespace {

// Hands the same pointer back with its own type, so a widget can be created, named and stored in
// one expression.
template <class Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The range has to come before the value: setValue clamps to the current range, and a new QSpinBox
// ends at 99, so a start value of 1000 would become 99.
QSpinBox *spin(const char *name, int low, int high, int value)
{
    auto *box = named(new QSpinBox, name);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// Decimals come first, because the box rounds its range and value to them; the range then precedes
// the value so that the value is not clamped to the default limits.
QDoubleSpinBox *decimalSpin(const char *name, double low, double high, double value, int decimals)
{
    auto *box = named(new QDoubleSpinBox, name);
    box->setDecimals(decimals);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

QCustomPlot *chart(const char *name, const QString &xLabel)
{
    auto *plot = named(new QCustomPlot, name);
    plot->xAxis->setLabel(xLabel);
    plot->legend->setVisible(true);
    plot->legend->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    plot->setMinimumHeight(150);
    return plot;
}

// Graphs are numbered in the order they are added, and the show methods address them by that
// number, so the order of the calls to this function matters.
QCPGraph *curve(QCustomPlot *plot, const QString &name, const QColor &colour)
{
    QCPGraph *graph = plot->addGraph();
    graph->setName(name);
    graph->setPen(QPen(colour, 1.5));
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
    return graph;
}

// The plot owns the line. It stays hidden until placeVertical() gives it a position.
QCPItemStraightLine *verticalLine(QCustomPlot *plot, const QColor &colour)
{
    auto *line = new QCPItemStraightLine(plot);
    line->setPen(QPen(colour, 1, Qt::DashLine));
    line->setVisible(false);
    return line;
}

// A QCPItemStraightLine runs on without end through its two points, so 0 and 1 only make it
// vertical; they do not limit its height.
void placeVertical(QCPItemStraightLine *line, double x)
{
    line->point1->setCoords(x, 0);
    line->point2->setCoords(x, 1);
    line->setVisible(true);
}

// The key of the data point nearest to a click, along x.
std::optional<std::size_t> nearestKey(const QVector<double> &keys, QCustomPlot *plot, QMouseEvent *event)
{
    // Returns an index into keys, not the key itself, and nothing when there are no points to
    // choose from.
    if (keys.isEmpty())
        return std::nullopt;
    // The click is converted to axis units first, so distances are compared in the units of the
    // keys whatever the zoom.
    const double x = plot->xAxis->pixelToCoord(event->position().x());
    std::size_t best = 0;
    // The strict comparison keeps the earlier point on a tie: with keys 1, 2, 4 and a click at 3,
    // the distances are 2, 1, 1 and index 1 wins.
    for (qsizetype i = 1; i < keys.size(); ++i)
        if (std::fabs(keys[i] - x) < std::fabs(keys[qsizetype(best)] - x))
            best = std::size_t(i);
    return best;
}

// Adapts the task's progress object to the control that rqa::analyse takes. The callback keeps a
// reference to progress, so the returned control must not outlive it.
LoadControl controlOf(LoadProgress &progress)
{
    LoadControl control;
    control.cancel = progress.cancelFlag();
    control.progress = [&progress](std::int64_t done, std::int64_t total) {
        progress.setTotal(total);
        progress.setDone(done);
    };
    return control;
}

} // namespace

// build() runs before the connection is made, since retranslate() dereferences the widgets.
// Passing this as the context ends the connection when the tab is destroyed.
RecurrenceTab::RecurrenceTab(const TabContext &context, const DelayPortraitTab &delayTab)
    : WindowTab(context.window), window_(context.window), delayTab_(delayTab)
{
    build();
    connect(&Localisation::Switch::instance(), &Localisation::Switch::languageChanged, this, [this] { retranslate(); });
}

void RecurrenceTab::pageShown()
{
    retranslate();
    followDelayPortrait();
}

bool RecurrenceTab::russian() const { return Localisation::current() == Localisation::Language::Russian; }

// Changes texts in place and leaves the combo boxes' order and selection alone, because settings()
// and request() read those boxes by index. Of the statistics only item 3 is a phrase; the others
// are symbols that read the same in both languages.
void RecurrenceTab::retranslate()
{
    const bool r = russian();
    table_->setHorizontalHeaderLabels(QStringList{Localisation::translated("Measure", r), Localisation::translated("Value", r)});
    norm_->setItemText(0, Localisation::translated("maximum", r));
    norm_->setItemText(1, Localisation::translated("Euclidean", r));
    statistic_->setItemText(3, RecurrenceTexts::statisticName(QStringLiteral("time-reversal asymmetry"), r));
    testChart_->xAxis->setLabel(Localisation::translated("rank", r));
    testChart_->graph(0)->setName(Localisation::translated("surrogates", r));
    windowsChart_->xAxis->setLabel(Localisation::translated("middle of the window, samples", r));
}

// Creates the controls with their start values, then the result widgets, then the curves, and
// connects the signals last. Called once, from the constructor.
void RecurrenceTab::build()
{
    page_ = named(new QWidget, "TabSheet7");
    page_->setAutoFillBackground(true);

    // The settings, top to bottom in the order they act.
    auto *settings = new QWidget;
    auto *column = new QVBoxLayout(settings);
    column->setContentsMargins(4, 4, 4, 4);

    auto *seriesBox = named(new QGroupBox(QStringLiteral("Series")), "GroupBoxRqaSeries");
    auto *seriesForm = new QFormLayout(seriesBox);
    seriesLabel_ = named(new QLabel(QStringLiteral("Construct the delay portrait first.")), "LabelRqaSeries");
    seriesLabel_->setWordWrap(true);
    seriesForm->addRow(seriesLabel_);
    smoothed_ = named(new QCheckBox(QStringLiteral("Smoothed as the portrait")), "CheckBoxRqaSmoothed");
    seriesForm->addRow(smoothed_);
    tau_ = spin("SpinRqaTau", 1, 100000, 1);
    dimension_ = spin("SpinRqaDimension", 1, 20, 3);
    seriesForm->addRow(named(new QLabel(QStringLiteral("Delay τ:")), "LabelRqaTau"), tau_);
    seriesForm->addRow(named(new QLabel(QStringLiteral("Dimension m:")), "LabelRqaDimension"), dimension_);
    column->addWidget(seriesBox);

    auto *thresholdBox = named(new QGroupBox(QStringLiteral("Recurrence")), "GroupBoxRqaThreshold");
    auto *thresholdForm = new QFormLayout(thresholdBox);
    byRate_ = named(new QRadioButton(QStringLiteral("RR fixed, %:")), "RadioRqaRate");
    byEpsilon_ = named(new QRadioButton(QStringLiteral("ε:")), "RadioRqaEpsilon");
    // Both buttons end up with the group box as parent, which makes them exclusive: checking one
    // clears the other, and settings() needs to ask only this one.
    byRate_->setChecked(true);
    // Held in percent; settings() divides by 100, so the initial 5 becomes a rate of 0.05.
    rate_ = decimalSpin("SpinRqaRate", 0.01, 100, 5, 2);
    epsilon_ = decimalSpin("SpinRqaEpsilon", 0, 1e12, 0, 6);
    thresholdForm->addRow(byRate_, rate_);
    thresholdForm->addRow(byEpsilon_, epsilon_);
    norm_ = named(new QComboBox, "ComboRqaNorm");
    norm_->addItems({QStringLiteral("maximum"), QStringLiteral("Euclidean")});
    thresholdForm->addRow(named(new QLabel(QStringLiteral("Norm:")), "LabelRqaNorm"), norm_);
    theiler_ = spin("SpinRqaTheiler", 0, 100000, 1);
    thresholdForm->addRow(named(new QLabel(QStringLiteral("Theiler window:")), "LabelRqaTheiler"), theiler_);
    lmin_ = spin("SpinRqaLmin", 1, 1000, 2);
    vmin_ = spin("SpinRqaVmin", 1, 1000, 2);
    thresholdForm->addRow(QStringLiteral("lmin:"), lmin_);
    thresholdForm->addRow(QStringLiteral("vmin:"), vmin_);
    border_ = named(new QCheckBox(QStringLiteral("Count lines cut by the border")), "CheckBoxRqaBorder");
    border_->setChecked(true);
    thresholdForm->addRow(border_);
    column->addWidget(thresholdBox);

    auto *sweepBox = named(new QGroupBox(QStringLiteral("Sweep and windows")), "GroupBoxRqaSweep");
    auto *sweepForm = new QFormLayout(sweepBox);
    sweepCount_ = spin("SpinRqaSweepCount", 0, int(rqa::MaxSweepThresholds), 48);
    sweepPercent_ = decimalSpin("SpinRqaSweepLargest", 0.1, 100, 25, 1);
    sweepForm->addRow(named(new QLabel(QStringLiteral("Thresholds:")), "LabelRqaSweepCount"), sweepCount_);
    sweepForm->addRow(named(new QLabel(QStringLiteral("Largest, % of diameter:")), "LabelRqaSweepLargest"), sweepPercent_);
    windowsOn_ = named(new QCheckBox(QStringLiteral("Sliding windows")), "CheckBoxRqaWindows");
    sweepForm->addRow(windowsOn_);
    windowLength_ = spin("SpinRqaWindowLength", 10, 10000000, 1000);
    windowStep_ = spin("SpinRqaWindowStep", 1, 10000000, 500);
    sweepForm->addRow(named(new QLabel(QStringLiteral("Window:")), "LabelRqaWindowLength"), windowLength_);
    sweepForm->addRow(named(new QLabel(QStringLiteral("Step:")), "LabelRqaWindowStep"), windowStep_);
    computeButton_ = named(new QPushButton(QStringLiteral("Compute")), "ButtonRqaCompute");
    sweepForm->addRow(computeButton_);
    column->addWidget(sweepBox);

    auto *testBox = named(new QGroupBox(QStringLiteral("Surrogate test")), "GroupBoxRqaTest");
    auto *testForm = new QFormLayout(testBox);
    statistic_ = named(new QComboBox, "ComboRqaStatistic");
    // The order must match the enumerators of rqa::TestStatistic, because request() casts the
    // current index straight to that type. retranslate() also counts on the asymmetry being item
    // 3.
    statistic_->addItems({QStringLiteral("DET"), QStringLiteral("LAM"), QStringLiteral("RR"),
                          QStringLiteral("time-reversal asymmetry"), QStringLiteral("λ"), QStringLiteral("D2")});
    testForm->addRow(named(new QLabel(QStringLiteral("Statistic:")), "LabelRqaStatistic"), statistic_);
    surrogates_ = spin("SpinRqaSurrogates", 1, 9999, 39);
    seed_ = spin("SpinRqaSeed", 0, 2147483647, 1);
    iterations_ = spin("SpinRqaIterations", 1, 10000, 100);
    testForm->addRow(named(new QLabel(QStringLiteral("Surrogates:")), "LabelRqaSurrogates"), surrogates_);
    testForm->addRow(named(new QLabel(QStringLiteral("Seed:")), "LabelRqaSeed"), seed_);
    testForm->addRow(named(new QLabel(QStringLiteral("Iterations:")), "LabelRqaIterations"), iterations_);
    testButton_ = named(new QPushButton(QStringLiteral("Test")), "ButtonRqaTest");
    testForm->addRow(testButton_);
    column->addWidget(testBox);
    column->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setWidget(settings);
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(270);

    // The results: conventions and measures, then the curves.
    auto *results = new QWidget;
    auto *resultsColumn = new QVBoxLayout(results);
    conventions_ = named(new QLabel, "LabelRqaConventions");
    conventions_->setWordWrap(true);
    conventions_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultsColumn->addWidget(conventions_);
    auto *tableRow = new QHBoxLayout;
    // The nine rows are the nine measures that showMeasures() writes; the two counts must change
    // together.
    table_ = named(new QTableWidget(9, 2), "TableRqaMeasures");
    table_->setHorizontalHeaderLabels({QStringLiteral("Measure"), QStringLiteral("Value")});
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setDefaultSectionSize(20);
    // Nine rows of 20 pixels plus 26 more give 206, so the table does not take height from the
    // charts. The 20 repeats the section size set above.
    table_->setMaximumHeight(9 * 20 + 26);
    table_->setMinimumWidth(220);
    tableRow->addWidget(table_);
    auto *side = new QVBoxLayout;
    copyButton_ = named(new QPushButton(QStringLiteral("Copy")), "ButtonRqaCopy");
    side->addWidget(copyButton_);
    side->addStretch();
    tableRow->addLayout(side);
    testChart_ = chart("ChartRqaSurrogates", QStringLiteral("rank"));
    tableRow->addWidget(testChart_, 1);
    resultsColumn->addLayout(tableRow);
    verdict_ = named(new QLabel, "LabelRqaVerdict");
    verdict_->setWordWrap(true);
    verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultsColumn->addWidget(verdict_);
    auto *curves = new QSplitter(Qt::Vertical);
    sweepChart_ = chart("ChartRqaSweep", QStringLiteral("ε"));
    windowsChart_ = chart("ChartRqaWindows", QStringLiteral("middle of the window, samples"));
    curves->addWidget(sweepChart_);
    curves->addWidget(windowsChart_);
    resultsColumn->addWidget(curves, 1);

    auto *layout = new QHBoxLayout(page_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    layout->addWidget(results, 1);

    // RR, DET and LAM become graphs 0, 1 and 2 here and again in the windows chart; showSweep()
    // and showWindows() fill them by these numbers.
    curve(sweepChart_, QStringLiteral("RR"), QColor(0x00, 0x00, 0xFF));
    curve(sweepChart_, QStringLiteral("DET"), QColor(0xC0, 0x00, 0x00));
    curve(sweepChart_, QStringLiteral("LAM"), QColor(0x00, 0x80, 0x00));
    // RR, DET and LAM are fractions, so the axis is fixed once; later updates set only the x
    // range.
    sweepChart_->yAxis->setRange(0, 1);
    chosenEpsilon_ = verticalLine(sweepChart_, Qt::black);
    curve(windowsChart_, QStringLiteral("RR"), QColor(0x00, 0x00, 0xFF));
    curve(windowsChart_, QStringLiteral("DET"), QColor(0xC0, 0x00, 0x00));
    curve(windowsChart_, QStringLiteral("LAM"), QColor(0x00, 0x80, 0x00));
    windowsChart_->yAxis->setRange(0, 1);
    chosenWindow_ = verticalLine(windowsChart_, Qt::black);
    // Inset 0 is the legend. The surrogates are drawn in rising order, so their largest values lie
    // at the upper right, and the lower right corner keeps the legend off them.
    testChart_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignRight);
    // Graph 0 holds the surrogates as separate discs and graph 1 the data's value as a plain line;
    // showTest() relies on this order.
    QCPGraph *band = curve(testChart_, QStringLiteral("surrogates"), QColor(0x60, 0x60, 0x60));
    band->setLineStyle(QCPGraph::lsNone);
    QCPGraph *data = curve(testChart_, QStringLiteral("data"), QColor(0xC0, 0x00, 0x00));
    data->setLineStyle(QCPGraph::lsLine);
    data->setScatterStyle(QCPScatterStyle::ssNone);

    // The box starts unchecked and toggled fires only on a change, so the initial disabled state
    // has to be set by hand.
    windowLength_->setEnabled(false);
    windowStep_->setEnabled(false);
    connect(windowsOn_, &QCheckBox::toggled, windowLength_, &QWidget::setEnabled);
    connect(windowsOn_, &QCheckBox::toggled, windowStep_, &QWidget::setEnabled);
    connect(computeButton_, &QPushButton::clicked, this, [this] { runGuarded([this] { compute(); }); });
    connect(testButton_, &QPushButton::clicked, this, [this] { runGuarded([this] { testSurrogates(); }); });
    connect(copyButton_, &QPushButton::clicked, this, [this] { copyMeasures(); });
    connect(sweepChart_, &QCustomPlot::mousePress, this, [this](QMouseEvent *event) {
        // Before the first run, or after one without a sweep, there is no point to choose and the
        // click is ignored.
        if (!result_ || result_->sweep.epsilon.empty())
            return;
        const auto &eps = result_->sweep.epsilon;
        const auto k = nearestKey(QVector<double>(eps.begin(), eps.end()), sweepChart_, event);
        // The threshold is copied into the lambda, because compute() replaces result_, and eps
        // refers into it.
        if (k)
            runGuarded([this, e = eps[*k]] { chooseEpsilon(e); });
    });
    connect(windowsChart_, &QCustomPlot::mousePress, this, [this](QMouseEvent *event) {
        if (!result_ || result_->windows.empty())
            return;
        // Built in the order of result_->windows, so the position found is also the index that
        // chooseWindow() expects.
        QVector<double> middles;
        for (const rqa::Window &w : result_->windows)
            middles.append(w.middle);
        if (const auto w = nearestKey(middles, windowsChart_, event))
            chooseWindow(*w);
    });
    // Hooked to the signal rather than to the click, so a call to chooseWindow() from code marks
    // the Graph as well.
    connect(this, &RecurrenceTab::windowChosen, this, &RecurrenceTab::markWindowOnGraph);
}

// Runs on each showing of the page and before each analysis, yet writes to the controls only when
// the portrait differs from the one last followed. A user who changes τ from 7 to 9 therefore
// keeps 9 until another portrait is constructed.
void RecurrenceTab::followDelayPortrait()
{
    const DelayPortrait &portrait = delayTab_.portrait();
    // followed_ is left as it is, so if the same portrait stands again later, the user's own τ and
    // m are not overwritten.
    if (!portrait.stands())
        return;
    // The values must follow the member order of Followed: tau and samples have the same type, so
    // the compiler would not notice a swap.
    const Followed now{portrait.choice().column, portrait.tau(), portrait.samples(), portrait.choice().dimension};
    if (now == followed_)
        return;
    followed_ = now;
    tau_->setValue(int(portrait.tau()));
    dimension_->setValue(portrait.choice().dimension);
}

rqa::Settings RecurrenceTab::settings() const
{
    rqa::Settings s;
    s.tau = std::size_t(tau_->value());
    s.dimension = std::size_t(dimension_->value());
    // Index 1 is Euclidean, as filled in build(); any other index, including -1 for no selection,
    // gives the maximum norm.
    s.norm = norm_->currentIndex() == 1 ? rqa::Norm::Euclidean : rqa::Norm::Maximum;
    // Both the rate and the distance are passed on below; this field tells which of them is the
    // chosen threshold.
    s.threshold = byRate_->isChecked() ? rqa::ThresholdKind::Rate : rqa::ThresholdKind::Distance;
    s.rate = rate_->value() / 100.0;
    s.epsilon = epsilon_->value();
    s.theiler = std::size_t(theiler_->value());
    s.lmin = std::size_t(lmin_->value());
    s.vmin = std::size_t(vmin_->value());
    s.borderLines = border_->isChecked();
    return s;
}

// Fills both arguments and returns true only when the series can be analysed. When there are too
// few samples they are already filled, so callers must go by the return value.
bool RecurrenceTab::series(TArray &values, QString &description)
{
    // Has to come before settings() is read below, so that the point count is checked with the τ
    // and m of a newly constructed portrait.
    followDelayPortrait();
    const DelayPortrait &portrait = delayTab_.portrait();
    if (!portrait.stands()) {
        Messages::show(Messages::Kind::Warning,
                       Localisation::translated("Construct the delay portrait first: its column is the one analysed.", russian()));
        return false;
    }
    values = portrait.recurrenceSeries(smoothed_->isChecked());
    const bool r = russian();
    // Columns are counted from 0 inside the program and from 1 for the user, so column 0 is shown
    // as 1.
    description = Localisation::translated("Column %1, %2 samples, %3", r)
                      .arg(portrait.choice().column + 1)
                      .arg(values.size())
                      .arg(Localisation::translated(smoothed_->isChecked() ? "smoothed as the portrait" : "samples as read", r));
    // Recurrence compares pairs of points, so at least two are needed. One delay vector spans (m −
    // 1)·τ + 1 samples: with m = 3 and τ = 50 that is 101, and a series of 100 samples yields
    // none.
    if (rqa::pointCount(values.size(), settings()) < 2) {
        Messages::show(Messages::Kind::Warning, Localisation::translated("Too few samples for this m and τ.", r));
        return false;
    }
    return true;
}

// Builds either kind of request from the same controls. With test set, the measures, the sweep and
// the windows are switched off, so the test does not repeat that work. sweepLargest is not set
// here because it depends on the data; compute() adds it.
rqa::AnalysisRequest RecurrenceTab::request(bool test) const
{
    rqa::AnalysisRequest r;
    r.settings = settings();
    r.measures = !test;
    r.sweepCount = test ? 0 : std::size_t(sweepCount_->value());
    // A length of 0 stands for no windows, so the step below may be filled in regardless.
    r.windowLength = !test && windowsOn_->isChecked() ? std::size_t(windowLength_->value()) : 0;
    r.windowStep = std::size_t(windowStep_->value());
    r.test = test;
    r.statistic = static_cast<rqa::TestStatistic>(statistic_->currentIndex());
    r.testSettings.surrogates.count = std::size_t(surrogates_->value());
    r.testSettings.surrogates.seed = std::uint64_t(seed_->value());
    r.testSettings.surrogates.iterations = std::size_t(iterations_->value());
    return r;
}

// Stores the run's outcome only after it has finished, then redraws the table and both charts from
// it.
bool RecurrenceTab::compute()
{
    TArray x;
    QString description;
    if (!series(x, description))
        return false;
    rqa::AnalysisRequest r = request(false);
    // The control gives a percentage of the diameter, which depends on the series, norm, τ and m.
    // With 25 % and a diameter of 8 the sweep reaches up to 2.
    r.sweepLargest = sweepPercent_->value() / 100.0 * rqa::diameter(x.data(), x.size(), r.settings);
    // The lambda uses x and r by reference, so both must stay alive and unchanged while the task
    // runs.
    const auto done = BackgroundTask::compute<rqa::AnalysisResult>(
        window_, Localisation::translated("Recurrence quantification…", russian()),
        [&](LoadProgress &progress) { return rqa::analyse(x.data(), x.size(), r, controlOf(progress)); },
        Localisation::translated("Cancel", russian()));
    // None of the stored results has been touched yet, so the previous numbers and curves stay on
    // screen and remain clickable.
    if (!done)
        return false;
    retranslate();
    // The settings, description and sample count are saved with the result, so the table and the
    // click handlers describe this run even after the controls have been changed.
    result_ = *done;
    resultSettings_ = r.settings;
    resultSeries_ = description;
    seriesSamples_ = x.size();
    seriesLabel_->setText(description);
    showMeasures();
    showSweep();
    showWindows();
    return true;
}

// Leaves result_ and seriesSamples_ alone: the sample count belongs to the windows of the last
// compute() and is needed to scale them.
bool RecurrenceTab::testSurrogates()
{
    TArray x;
    QString description;
    if (!series(x, description))
        return false;
    const rqa::AnalysisRequest r = request(true);
    const auto done = BackgroundTask::compute<rqa::AnalysisResult>(
        window_, Localisation::translated("Surrogate test…", russian()),
        [&](LoadProgress &progress) { return rqa::analyse(x.data(), x.size(), r, controlOf(progress)); },
        Localisation::translated("Cancel", russian()));
    // An empty test inside a finished result is treated like a cancelled run, since showTest()
    // dereferences test_.
    if (!done || !done->test)
        return false;
    test_ = done->test;
    retranslate();
    seriesLabel_->setText(description);
    showTest();
    return true;
}

// Checking the ε button clears the rate button, so settings() sends a distance. The box keeps six
// decimals, so 0.12345678 is computed as 0.123457. If the run is cancelled, the controls keep the
// new threshold while the old result stays.
void RecurrenceTab::chooseEpsilon(double epsilon)
{
    byEpsilon_->setChecked(true);
    epsilon_->setValue(epsilon);
    compute();
}

// An index outside the last run's windows is ignored, as is a call made before any run.
void RecurrenceTab::chooseWindow(std::size_t index)
{
    if (!result_ || index >= result_->windows.size())
        return;
    const rqa::Window &w = result_->windows[index];
    placeVertical(chosenWindow_, w.middle);
    windowsChart_->replot();
    // The last sample is inclusive, hence the −1: a window starting at 500 with 1000 samples is
    // reported as 500 to 1499.
    emit windowChosen(w.first, w.first + w.samples - 1);
}

void RecurrenceTab::markWindowOnGraph(std::size_t first, std::size_t last)
{
    // The Graph's keys run from 0 to 1 over the column's samples.
    const double span = seriesSamples_ > 1 ? double(seriesSamples_ - 1) : 1.0;
    // Dividing by the count less one puts the last sample at exactly 1. With 1001 samples, the
    // window 500 to 999 becomes 0.5 to 0.999. For a series of one sample or none the divisor is 1,
    // which avoids a division by zero.
    emit spanChosen(double(first) / span, double(last) / span);
}

// Reads what the table shows, so the numbers have the same language and rounding as on screen.
// Name and value are parted by a tab, which spreadsheets split into two cells.
QString RecurrenceTab::measuresText() const
{
    QString text = conventions_->text() + QLatin1Char('\n');
    for (int row = 0; row < table_->rowCount(); ++row) {
        // Cells have no items until the first run, and item() then returns null; such rows are
        // skipped.
        const QTableWidgetItem *name = table_->item(row, 0), *value = table_->item(row, 1);
        if (name && value)
            text += name->text() + QLatin1Char('\t') + value->text() + QLatin1Char('\n');
    }
    return text;
}

QString RecurrenceTab::verdictText() const { return verdict_->text(); }

void RecurrenceTab::copyMeasures() { QApplication::clipboard()->setText(measuresText()); }

// Needs result_ to be set. The conventions come from the saved settings, not the controls, and ε
// is the one reported with the measures, so it is printed even when the rate was fixed.
void RecurrenceTab::showMeasures()
{
    const bool r = russian();
    const rqa::Measures &m = result_->measures;
    conventions_->setText(resultSeries_ + QStringLiteral("; ") +
                          RecurrenceTexts::conventions(resultSettings_, m.epsilon, r) +
                          Localisation::translated("; N = %1 points", r).arg(m.points));
    // Lmax and Vmax are converted to double so that one row type and one formatting call serve all
    // the measures.
    const struct
    {
        const char *name;
        double value;
    } rows[] = {{"RR", m.RR},  {"DET", m.DET},         {"L", m.L},   {"Lmax", double(m.Lmax)},         {"DIV", m.DIV},
                {"ENTR", m.ENTR}, {"LAM", m.LAM},       {"TT", m.TT}, {"Vmax", double(m.Vmax)}};
    for (int row = 0; row < 9; ++row) {
        // The table takes ownership of the new item and deletes the one it replaces, so repeated
        // runs do not pile up items.
        table_->setItem(row, 0, new QTableWidgetItem(QString::fromLatin1(rows[row].name)));
        table_->setItem(row, 1, new QTableWidgetItem(RecurrenceTexts::value(rows[row].value, r)));
    }
}

void RecurrenceTab::showSweep()
{
    const rqa::Sweep &s = result_->sweep;
    const QVector<double> eps(s.epsilon.begin(), s.epsilon.end());
    // Same order as the graphs added in build(), so g selects both the values and their curve.
    const std::vector<double> *values[] = {&s.RR, &s.DET, &s.LAM};
    for (int g = 0; g < 3; ++g) {
        QVector<double> keys, ys;
        // Undefined values are dropped for each curve separately, so the curves can have different
        // keys: with ε = 1, 2, 3 and DET = NaN, 0.4, 0.6, the DET curve gets the keys 2 and 3
        // only.
        for (std::size_t k = 0; k < s.epsilon.size(); ++k)
            if (!std::isnan((*values[g])[k])) {
                keys.append(s.epsilon[k]);
                ys.append((*values[g])[k]);
            }
        // The last argument tells QCustomPlot that the keys are already sorted, so the thresholds
        // must be in ascending order.
        sweepChart_->graph(g)->setData(keys, ys, true);
    }
    // Leaves 2 % of space beyond the last threshold, so 50 gives an axis up to 51. Without a sweep
    // the old range stays.
    if (!eps.isEmpty())
        sweepChart_->xAxis->setRange(0, eps.constLast() * 1.02);
    placeVertical(chosenEpsilon_, result_->measures.epsilon);
    sweepChart_->replot();
}

// Unlike the sweep, this passes NaN values on, and QCustomPlot breaks the line there, so a window
// without a defined measure shows as a gap.
void RecurrenceTab::showWindows()
{
    const auto &windows = result_->windows;
    QVector<double> keys;
    QVector<double> rr, det, lam;
    for (const rqa::Window &w : windows) {
        keys.append(w.middle);
        rr.append(w.measures.RR);
        det.append(w.measures.DET);
        lam.append(w.measures.LAM);
    }
    // The keys are declared sorted, so the windows must come in ascending order of their middles.
    // Without windows the empty vectors clear the old curves.
    windowsChart_->graph(0)->setData(keys, rr, true);
    windowsChart_->graph(1)->setData(keys, det, true);
    windowsChart_->graph(2)->setData(keys, lam, true);
    // The mark belonged to a window of the previous run and would point to the wrong place now.
    chosenWindow_->setVisible(false);
    // The axis covers the whole series rather than the span of the middles, so a window's place on
    // the chart matches its place in the column.
    if (!keys.isEmpty())
        windowsChart_->xAxis->setRange(0, double(seriesSamples_));
    windowsChart_->replot();
}

void RecurrenceTab::showTest()
{
    const surrogate::TestResult &t = *test_;
    const bool r = russian();
    // Sorts a copy, so test_ keeps the surrogates in the order they were returned.
    std::vector<double> sorted = t.surrogates;
    std::sort(sorted.begin(), sorted.end());
    QVector<double> ranks, values;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Ranks count from 1: the smallest surrogate is at 1, and the largest of 39 is at 39.
        ranks.append(double(i + 1));
        values.append(sorted[i]);
    }
    testChart_->graph(0)->setData(ranks, values, true);
    // Two points draw the data's value as a level line reaching half a rank past the surrogates on
    // both sides, for 39 of them from 0.5 to 39.5.
    testChart_->graph(1)->setData({0.5, double(sorted.size()) + 0.5}, {t.data, t.data}, true);
    testChart_->graph(1)->setName((Localisation::translated("data: ", r)) +
                                  RecurrenceTexts::statisticName(t.statistic, r));
    // Rescaling fits both axes, so that the data's line is in view however far it lies from the
    // surrogates. It must come before the x range is set, or it would overwrite it.
    testChart_->rescaleAxes();
    testChart_->xAxis->setRange(0, double(sorted.size()) + 1);
    testChart_->replot();
    // The error is kept as a fraction and shown in percent: 0.012 is printed as 1.2.
    const QString spectrum =
        Localisation::translated("the surrogates' periodogram error is at most %1 %", r).arg(RecurrenceTexts::value(100 * t.largestSpectrumError, r));
    // The number of surrogates and the seed are taken from the test result, not the controls, so
    // the text stays true to the run that produced it.
    verdict_->setText(RecurrenceTexts::verdict(t, r) + QStringLiteral(" (") +
                      Localisation::translated("%1 IAAFT surrogates, seed %2; ", r).arg(t.surrogates.size()).arg(t.seed) +
                      spectrum + QStringLiteral(")"));
}
