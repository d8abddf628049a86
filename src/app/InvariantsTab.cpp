/*
 * Measures the divergence curve S(k) and the correlation sums of one column, plots each with a
 * draggable band, and turns the stretch under the band into the exponent λ or the dimension D2.
 * compute() reads the controls into settings, measures in a background task and stores the curves
 * with the settings that gave them. A drag only makes the estimate again from the stored curves,
 * and refit() then brings the bands, the fitted lines and the texts into line with it. computed_
 * tells whether there is a result; clear() resets it.
 */
#include "app/InvariantsTab.h"

#include "app/BackgroundTask.h"
#include "app/DelayPortraitTab.h"
#include "app/FitRangeChart.h"
#include "app/Localisation.h"
#include "app/WidgetFactory.h"
#include "core/Document.h"
#include "core/InvariantsSeries.h"
#include "core/analysis/DelayEmbedding.h"
#include "core/base/AppError.h"
#include "core/base/NumberText.h"
#include "core/data/ColumnExtraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

using WidgetFactory::place;

namespace {

QLabel *captionLabel(QWidget *parent, const char *name, int left, int top, const QString &text, int width)
{
    auto *label = place<QLabel>(parent, name, left, top, width, 17, text);
    return label;
}

// Qt shows a special text only at the minimum of the range, so the value that means automatic must
// be low itself: -1 for the Theiler window, 0 for the steps.
QSpinBox *spin(QWidget *parent, const char *name, int left, int top, int low, int high, int value, const char *automatic = nullptr)
{
    auto *box = place<QSpinBox>(parent, name, left, top, 54, 20);
    // The range comes before the value, because a new box allows 0 to 99. A value of -1 set first
    // would become 0 and the window's box would not show its automatic text.
    box->setRange(low, high);
    if (automatic)
        box->setSpecialValueText(QString::fromUtf8(automatic));
    box->setValue(value);
    return box;
}

// Four significant digits in the program's general format.
QString shown(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    // The trip through text does the rounding: 0.0123456 becomes 0.01235 before it is formatted.
    return NumberText::formatGeneral(QString::number(value, 'g', 4).toDouble());
}

// The sampling interval as typed, without trailing zeros.
class IntervalBox : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // With the 9 decimals set in build(), the base class would show 1 as 1.000000000.
    QString textFromValue(double value) const override { return locale().toString(value, 'g', 10); }
};

// Colours of the dimensions 1 .. M, from blue to red.
QColor dimensionColour(std::size_t m, std::size_t M)
{
    // The hue runs from 0.66 for m = 1 down to 0 for m = M. With M = 10, m = 4 gives t = 3/9 and a
    // hue of 0.44. A single dimension has t = 0, which avoids dividing by zero.
    const double t = M > 1 ? double(m - 1) / double(M - 1) : 0.0;
    return QColor::fromHsvF(0.66 * (1 - t), 0.85, 0.8);
}

void setUpChart(FitRangeChart *chart)
{
    chart->xAxis2->setVisible(false);
    chart->yAxis2->setVisible(false);
    chart->setBackgroundGradient(QColor(0xF0, 0xF6, 0xFC));
    // The margins follow the axis labels, which change with the language and the view.
    chart->axisRect()->setAutoMargins(QCP::msAll);
    QFont font = chart->xAxis->labelFont();
    font.setPixelSize(11);
    chart->xAxis->setLabelFont(font);
    chart->yAxis->setLabelFont(font);
}

} // namespace

// Gives both charts their fixed parts. build() later picks these up by position, so the order
// counts: graph 0 of the divergence chart is the curve, graph 1 the fitted line.
void InvariantsTab::setUpCharts(FitRangeChart *divergence, FitRangeChart *dimension, bool russian)
{
    divergence->setObjectName(QStringLiteral("Chart7"));
    dimension->setObjectName(QStringLiteral("Chart8"));
    for (FitRangeChart *chart : {divergence, dimension}) {
        setUpChart(chart);
        chart->resize(kChartWidth, kChartHeight);
    }
    QCPGraph *curve = divergence->addGraph();
    curve->setPen(QPen(QColor(0x20, 0x40, 0x90), 1.5));
    curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 3));
    divergence->addGraph()->setPen(QPen(QColor(0xD0, 0x20, 0x20), 1.5, Qt::DashLine));
    // This must stay the last item added to the chart, as build() takes the item at the end of the
    // list. Being an item and not a graph, it survives the clearGraphs() of each redraw.
    auto *level = new QCPItemStraightLine(dimension);
    level->setPen(QPen(QColor(0xD0, 0x20, 0x20), 1.5, Qt::DashLine));
    level->setVisible(false);
    labelCharts(divergence, dimension, russian, false);
}

// The vertical axis of the dimension chart has two meanings, so slopes has to agree with the
// curves on view.
void InvariantsTab::labelCharts(FitRangeChart *divergence, FitRangeChart *dimension, bool russian, bool slopes)
{
    divergence->setWindowTitle(russian ? QStringLiteral("Инварианты: S(k)") : QStringLiteral("Invariants: S(k)"));
    dimension->setWindowTitle(russian ? QStringLiteral("Инварианты: корреляционные суммы")
                                      : QStringLiteral("Invariants: correlation sums"));
    divergence->xAxis->setLabel(russian ? QStringLiteral("k, отсчёты") : QStringLiteral("k, samples"));
    divergence->yAxis->setLabel(QStringLiteral("S(k)"));
    dimension->xAxis->setLabel(QStringLiteral("ln ε"));
    dimension->yAxis->setLabel(slopes ? QStringLiteral("d ln C / d ln ε") : QStringLiteral("ln C"));
}

InvariantsTab::InvariantsTab(const TabContext &context, const DelayPortraitTab &delayTab)
    : WindowTab(context.window), delayTab_(delayTab), document_(context.document),
      page_(WidgetFactory::tabSheet(context.window, "TabSheet6"))
{
    // build() places its controls on page_, and retranslate() writes to the controls and charts
    // that build() makes, so the order of these calls is fixed.
    WidgetFactory::makeWhite(page_);
    build();
    retranslate();
    connect(&Localisation::Switch::instance(), &Localisation::Switch::languageChanged, this, [this] { retranslate(); });
}

void InvariantsTab::build()
{
    column_ = place<QComboBox>(page_, "ComboBox7", 2, 3, 137, 21);
    // The delay portrait's list of columns.
    column_->setModel(delayTab_.columnModel());
    seriesNote_ = captionLabel(page_, "Label24", 3, 26, QStringLiteral("Samples as read"), 136);

    auto *embedding = place<QGroupBox>(page_, "GroupBox11", 1, 44, 137, 132);
    embedding->setTitle(QStringLiteral("Embedding"));
    captionLabel(embedding, "Label25", 4, 18, QStringLiteral("Delay τ:"), 78);
    delay_ = spin(embedding, "SpinEdit3", 80, 16, 1, 100000, 1);
    captionLabel(embedding, "Label26", 4, 40, QStringLiteral("Dimension m:"), 78);
    dimensionBox_ = spin(embedding, "SpinEdit4", 80, 38, 1, 20, 2);
    captionLabel(embedding, "Label27", 4, 62, QStringLiteral("Theiler w:"), 78);
    window_ = spin(embedding, "SpinEdit5", 80, 60, -1, 10000000, -1, "Auto");
    captionLabel(embedding, "Label28", 4, 84, QStringLiteral("Δt:"), 40);
    interval_ = place<IntervalBox>(embedding, "FloatEdit1", 44, 82, 90, 20);
    interval_->setDecimals(9);
    interval_->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    interval_->setRange(1e-9, 1e9);
    interval_->setValue(1);
    norm_ = place<QComboBox>(embedding, "ComboBox8", 4, 106, 130, 20);
    norm_->addItems({QStringLiteral("Maximum norm"), QStringLiteral("Euclidean norm")});

    auto *exponent = place<QGroupBox>(page_, "GroupBox12", 1, 180, 137, 88);
    exponent->setTitle(QStringLiteral("Exponent λ"));
    captionLabel(exponent, "Label29", 4, 18, QStringLiteral("Steps K:"), 78);
    steps_ = spin(exponent, "SpinEdit6", 80, 16, 0, 100000, 0, "Auto");
    method_ = place<QComboBox>(exponent, "ComboBox9", 4, 40, 130, 20);
    method_->addItems({QStringLiteral("Rosenstein"), QStringLiteral("Kantz")});
    captionLabel(exponent, "Label30", 4, 64, QStringLiteral("Kantz's ε:"), 60);
    radius_ = place<QDoubleSpinBox>(exponent, "FloatEdit2", 64, 62, 70, 20);
    radius_->setDecimals(6);
    radius_->setRange(0, 1e12);
    radius_->setSpecialValueText(QStringLiteral("Auto"));
    // The first method in the list takes no radius, so the box starts disabled and follows the
    // choice of method.
    radius_->setEnabled(false);
    connect(method_, &QComboBox::currentIndexChanged, radius_, [this](int index) { radius_->setEnabled(index == 1); });

    auto *correlation = place<QGroupBox>(page_, "GroupBox13", 1, 272, 137, 88);
    correlation->setTitle(QStringLiteral("Dimension D2"));
    captionLabel(correlation, "Label31", 4, 18, QStringLiteral("Largest m:"), 78);
    largestDimension_ = spin(correlation, "SpinEdit7", 80, 16, 1, 20, 10);
    captionLabel(correlation, "Label32", 4, 40, QStringLiteral("Radii:"), 78);
    radii_ = spin(correlation, "SpinEdit8", 80, 38, 32, 64, 48);
    slopes_ = place<QCheckBox>(correlation, "CheckBox7", 4, 62, 130, 17, QStringLiteral("Local slopes"));

    compute_ = place<QPushButton>(page_, "Button12", 3, 366, 135, 23, QStringLiteral("Compute"));
    // compute() reports a missing column or one that is too short by throwing, and an exception
    // must not escape into Qt's signal delivery, hence the guard.
    connect(compute_, &QPushButton::clicked, this, [this] { runGuarded([this] { compute(); }); });
    connect(slopes_, &QCheckBox::toggled, this, [this] { runGuarded([this] { drawDimensionView(); }); });
    connect(column_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when nothing is selected, as after the list is emptied. Selecting
        // another column replaces a typed Δt with the interval found in the cells.
        if (index >= 0)
            interval_->setValue(samplingInterval(document_.cells(), index).step);
    });

    divergenceChart_ = place<FitRangeChart>(page_, "Chart7", 141, 0, kChartWidth, kChartHeight);
    lyapunovResult_ = captionLabel(page_, "Label33", 146, 276, QString(), 775);
    dimensionChart_ = place<FitRangeChart>(page_, "Chart8", 141, 296, kChartWidth, kChartHeight);
    dimensionResult_ = captionLabel(page_, "Label34", 146, 572, QString(), 775);
    setUpCharts(divergenceChart_, dimensionChart_, russian());
    // These positions come from setUpCharts(), which has to run first.
    divergence_ = divergenceChart_->graph(0);
    divergenceFit_ = divergenceChart_->graph(1);
    dimensionLevel_ = qobject_cast<QCPItemStraightLine *>(dimensionChart_->item(dimensionChart_->itemCount() - 1));
    connect(divergenceChart_, &FitRangeChart::bandDragged, this, &InvariantsTab::dragDivergence);
    connect(dimensionChart_, &FitRangeChart::bandDragged, this, &InvariantsTab::dragDimension);
}

bool InvariantsTab::russian() const { return Localisation::current() == Localisation::Language::Russian; }

// Takes over column, delay and dimension from the delay portrait, but only when they differ from
// those taken last. Values the user has changed here by hand therefore stay until the portrait's
// own choice changes.
void InvariantsTab::followDelayPortrait()
{
    const DelayPortraitChoice shown = delayTab_.delayChoice();
    std::int64_t column = shown.column;
    std::size_t tau = shown.tau;
    int dimension = shown.dimension;
    // While a portrait stands, its own choice and delay count, not what the controls of its tab
    // show now.
    if (delayTab_.portrait().stands()) {
        column = delayTab_.portrait().choice().column;
        tau = delayTab_.portrait().tau();
        dimension = delayTab_.portrait().choice().dimension;
    }
    if (column == followedColumn_ && tau == followedDelay_ && dimension == followedDimension_)
        return;
    // The values are remembered before they are limited to the boxes. A delay of 150000 shows as
    // 100000 but is remembered as 150000, so the next call sees no change.
    followedColumn_ = column;
    followedDelay_ = tau;
    followedDimension_ = dimension;
    // Both tabs share one list model, so a row number means the same column in each. A row outside
    // the list leaves the selection alone.
    if (column >= 0 && column < column_->count())
        column_->setCurrentIndex(static_cast<int>(column));
    // A delay of zero leaves the box as it is; a large one is cut to the box's maximum before the
    // narrowing to int.
    if (tau > 0)
        delay_->setValue(static_cast<int>(std::min<std::size_t>(tau, 100000)));
    dimensionBox_->setValue(dimension);
}

// Starts from defaults derived from the samples and replaces those the user has set. A box on its
// automatic value changes nothing, so the default stays in force.
delay::InvariantSettings InvariantsTab::settingsFor(const TArray &samples) const
{
    const auto tau = static_cast<std::size_t>(delay_->value());
    const auto m = static_cast<std::size_t>(dimensionBox_->value());
    delay::InvariantSettings settings = delay::defaultInvariantSettings(samples.data(), samples.size(), tau, m);
    // The window is shared by both measurements, so they leave out neighbours in time by the same
    // rule. Zero is a real choice here; only -1 is automatic.
    if (window_->value() >= 0)
        settings.divergence.window = settings.correlation.window = static_cast<std::size_t>(window_->value());
    if (steps_->value() > 0)
        settings.divergence.steps = static_cast<std::size_t>(steps_->value());
    // The radius is read only for Kantz's method, and 0 keeps the default radius.
    if (method_->currentIndex() == 1) {
        settings.divergence.method = delay::DivergenceMethod::Kantz;
        if (radius_->value() > 0)
            settings.divergence.radius = radius_->value();
    }
    const delay::Norm norm = norm_->currentIndex() == 1 ? delay::Norm::Euclidean : delay::Norm::Maximum;
    settings.divergence.norm = settings.correlation.norm = norm;
    settings.correlation.largestDimension = static_cast<std::size_t>(largestDimension_->value());
    settings.correlation.radiusCount = static_cast<std::size_t>(radii_->value());
    settings.samplingInterval = interval_->value();
    return settings;
}

// Runs one measurement from the controls to the drawn result. The members are assigned only after
// the task has succeeded, so an error or a cancel leaves the previous curves and their estimates
// intact.
void InvariantsTab::compute()
{
    const int column = column_->currentIndex();
    if (column < 0)
        throw AppError(QStringLiteral("List index out of bounds (%1)").arg(column));
    const TArray samples = readColumnValues(document_.cells(), column, document_.emptyCells()).values;
    if (samples.empty())
        throw AppError(QStringLiteral("There is no number in column!"));
    const delay::InvariantSettings settings = settingsFor(samples);
    // The divergence needs two vectors at least. The correlation sums need a pair further apart in
    // time than the window, even at the largest dimension: with w = 10, eleven vectors reach a
    // distance of only 10 and are refused, while twelve reach 11.
    if (delay::divergenceVectors(samples.size(), settings.divergence) < 2
        || delay::vectorCount(samples.size(), settings.correlation.tau, settings.correlation.largestDimension)
               <= settings.correlation.window + 1)
        throw AppError(Localisation::translated("The column is too short for this embedding, window and number of steps.", Localisation::current()));
    // The task uses samples and settings by reference, so both must live until this call returns.
    // The control passes the cancel flag in and the progress out.
    const auto curves = BackgroundTask::compute<delay::InvariantCurves>(
        page_, Localisation::translated("Measuring the invariants…", Localisation::current()),
        [&samples, &settings](LoadProgress &progress) {
            LoadControl control;
            control.cancel = progress.cancelFlag();
            control.progress = [&progress](std::int64_t done, std::int64_t total) {
                progress.setTotal(total);
                progress.setDone(done);
            };
            return delay::computeInvariants(samples.data(), samples.size(), settings, control);
        },
        Localisation::translated("Cancel", Localisation::current()));
    if (!curves)
        return; // cancelled: the last curves stay
    // Kept with the curves because the result texts and later drags must use the settings of the
    // measurement, not what the boxes have been changed to since.
    settings_ = settings;
    curves_ = *curves;
    computed_ = true;
    // The first estimates use suggested ranges; a drag of a band replaces the range later.
    lyapunov_ = delay::estimateLyapunov(curves_.divergence, delay::suggestDivergenceRange(curves_.divergence),
                                        settings_.samplingInterval);
    dimension_ = delay::estimateDimension(curves_.sums, delay::suggestCorrelationRange(curves_.sums));
    draw();
}

// Forgets the result but leaves the user's controls as they are. computed_ goes first, since
// retranslate() reads it to choose the texts that invite a computation.
void InvariantsTab::clear()
{
    computed_ = false;
    curves_ = {};
    lyapunov_ = {};
    dimension_ = {};
    divergence_->data()->clear();
    divergenceFit_->data()->clear();
    divergenceChart_->hideBand();
    dimensionChart_->clearGraphs();
    dimensionChart_->hideBand();
    dimensionLevel_->setVisible(false);
    retranslate();
    divergenceChart_->requestRepaint();
    dimensionChart_->requestRepaint();
}

void InvariantsTab::draw()
{
    const std::vector<double> &S = curves_.divergence.S;
    QVector<double> k, s;
    double low = INFINITY, high = -INFINITY;
    for (std::size_t i = 0; i < S.size(); ++i) {
        // A value that is not finite is left out, but the key stays the index i, so the points
        // after a gap keep their true k.
        if (!std::isfinite(S[i]))
            continue;
        k.append(double(i));
        s.append(S[i]);
        low = std::min(low, S[i]);
        high = std::max(high, S[i]);
    }
    // The last argument tells QCustomPlot that the keys already ascend, so it does not sort them.
    divergence_->setData(k, s, true);
    // Five percent of the height is left free at both ends: values from 1 to 3 give a view from
    // 0.9 to 3.1. A flat curve gets a margin of 1, because a range without height cannot be shown.
    const double margin = high > low ? 0.05 * (high - low) : 1;
    // The subtraction is done in double, so an empty curve gives -1 and not a huge unsigned
    // number; the maximum then makes the axis 0 to 1. With no finite value, low is still infinite
    // and the vertical range is 0 to 1 too.
    divergenceChart_->setHomeRange(QCPRange(0, std::max<double>(1, double(S.size()) - 1)),
                                   std::isfinite(low) ? QCPRange(low - margin, high + margin) : QCPRange(0, 1));
    divergenceChart_->undoZoom();
    drawDimensionView();
    // drawDimensionView() returns without a refit when there are no dimensions, so the divergence
    // chart needs this call.
    refit();
}

// Plots one graph for each dimension, either ln C or its local slope against ln ε. It works from
// the stored sums, so the checkbox can switch the view without a new measurement.
void InvariantsTab::drawDimensionView()
{
    dimensionChart_->clearGraphs();
    const delay::CorrelationSums &sums = curves_.sums;
    const std::size_t M = sums.dimensions();
    // The old graphs are already gone here, and the repaint makes that visible.
    if (!computed_ || M == 0) {
        dimensionChart_->requestRepaint();
        return;
    }
    const bool slopes = slopes_->isChecked();
    // A slope belongs to the interval between radii, so it is plotted at the middle radius. The
    // logarithm is taken here because midRadii() gives plain radii, unlike logRadii().
    const std::vector<double> x = slopes ? [&] {
        std::vector<double> mid = delay::midRadii(sums);
        for (double &r : mid)
            r = std::log(r);
        return mid;
    }() : delay::logRadii(sums);
    double low = INFINITY, high = -INFINITY;
    for (std::size_t m = 1; m <= M; ++m) {
        const std::vector<double> y = slopes ? delay::localSlopes(sums, m) : delay::logSums(sums, m);
        QCPGraph *graph = dimensionChart_->addGraph();
        graph->setPen(QPen(dimensionColour(m, M), 1.2));
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 3));
        QVector<double> keys, values;
        // Both lengths are checked, as keys and values come from separate calls. Values that are
        // not finite, such as the logarithm of an empty sum, are skipped with their keys.
        for (std::size_t k = 0; k < y.size() && k < x.size(); ++k) {
            if (!std::isfinite(y[k]))
                continue;
            keys.append(x[k]);
            values.append(y[k]);
            low = std::min(low, y[k]);
            high = std::max(high, y[k]);
        }
        graph->setData(keys, values, true);
    }
    // Negative slopes stay in the graph but do not stretch the home view below zero, apart from
    // the margin.
    if (slopes)
        low = std::max(low, 0.0);
    const double margin = high > low ? 0.05 * (high - low) : 1;
    // Both views take their width from the first and last radius, so switching between them keeps
    // the horizontal range.
    const double left = sums.radii.empty() ? 0 : std::log(sums.radii.front());
    const double right = sums.radii.empty() ? 1 : std::log(sums.radii.back());
    dimensionChart_->setHomeRange(QCPRange(left, right),
                                  std::isfinite(low) ? QCPRange(low - margin, high + margin) : QCPRange(0, 1));
    dimensionChart_->undoZoom();
    refit();
}

// Fits the exponent again over the given range of k. S(k) itself is not measured again, so this
// can follow each movement of a drag.
void InvariantsTab::setDivergenceRange(delay::FitRange range)
{
    lyapunov_ = delay::estimateLyapunov(curves_.divergence, range, settings_.samplingInterval);
    refit();
}

// The counterpart for D2; here the range holds indexes into the radii, not values of ε.
void InvariantsTab::setDimensionRange(delay::FitRange range)
{
    dimension_ = delay::estimateDimension(curves_.sums, range);
    refit();
}

// The bands, the fitted line and the result lines from the estimates as they stand.
void InvariantsTab::refit()
{
    divergenceFit_->data()->clear();
    if (computed_ && lyapunov_.range.valid()) {
        divergenceChart_->setBand(double(lyapunov_.range.first), double(lyapunov_.range.last));
        if (lyapunov_.fit.defined()) {
            // Two points are enough for a straight line. With intercept 0.2, slope 0.05 and the
            // range 2 to 12, it runs from 0.3 to 0.8.
            const double a = double(lyapunov_.range.first), b = double(lyapunov_.range.last);
            divergenceFit_->setData({a, b}, {lyapunov_.fit.intercept + lyapunov_.fit.slope * a,
                                             lyapunov_.fit.intercept + lyapunov_.fit.slope * b}, true);
        }
    } else if (computed_) {
        // No straight stretch suggested: a band over the whole curve to drag from.
        divergenceChart_->setBand(1, std::max<double>(2, double(curves_.divergence.S.size()) - 1));
    }
    const std::vector<double> &radii = curves_.sums.radii;
    // Hidden first, so that a level from an earlier range or view does not remain when no branch
    // below shows it.
    dimensionLevel_->setVisible(false);
    if (computed_ && dimension_.range.valid() && dimension_.range.last < radii.size()) {
        dimensionChart_->setBand(std::log(radii[dimension_.range.first]), std::log(radii[dimension_.range.last]));
        // D2 is a height only in the view of local slopes; in the view of ln C it is a steepness,
        // and a level line would mean nothing. The two points merely fix the height, as a straight
        // line item runs across the whole chart.
        if (slopes_->isChecked() && dimension_.D2 > 0) {
            dimensionLevel_->point1->setCoords(0, dimension_.D2);
            dimensionLevel_->point2->setCoords(1, dimension_.D2);
            dimensionLevel_->setVisible(true);
        }
    } else if (computed_ && radii.size() >= 2) {
        // Without a suggested range the band covers the middle half as a start for dragging. With
        // 48 radii it goes from index 12 to index 36; with only two, from 0 to 1.
        dimensionChart_->setBand(std::log(radii[radii.size() / 4]), std::log(radii[radii.size() * 3 / 4]));
    }
    // The texts are made from the estimates, so they are renewed after each change of range.
    retranslate();
    divergenceChart_->requestRepaint();
    dimensionChart_->requestRepaint();
}

// An end follows the pointer to the nearest point of the curve, never past the other end.
void InvariantsTab::dragDivergence(bool lowEnd, double key)
{
    if (!computed_)
        return;
    const std::size_t last = curves_.divergence.S.size() - 1;
    // The pointer's key may lie between points or outside the curve, so it is rounded and then
    // limited to the indexes of S.
    const auto at = static_cast<std::size_t>(std::clamp(std::lround(key), 0L, static_cast<long>(last)));
    // The ends are read from the chart and not from the estimate, because the band may be the one
    // refit() offers when no range was found.
    delay::FitRange range{static_cast<std::size_t>(std::lround(divergenceChart_->bandLow())),
                          static_cast<std::size_t>(std::lround(divergenceChart_->bandHigh()))};
    // At least one step stays between the ends. With a band of 5 to 20, pulling the low end to 25
    // stops it at 19.
    if (lowEnd)
        range.first = std::min(at, range.last - 1);
    else
        range.last = std::max(at, range.first + 1);
    setDivergenceRange(range);
}

void InvariantsTab::dragDimension(bool lowEnd, double key)
{
    const std::vector<double> &radii = curves_.sums.radii;
    if (!computed_ || radii.size() < 2)
        return;
    // Distances are compared in ln ε, the scale of the axis, so the nearest radius is the one that
    // looks nearest. On a tie the smaller index stays, as the test is strict.
    const auto nearest = [&radii](double logRadius) {
        std::size_t best = 0;
        for (std::size_t k = 1; k < radii.size(); ++k)
            if (std::fabs(std::log(radii[k]) - logRadius) < std::fabs(std::log(radii[best]) - logRadius))
                best = k;
        return best;
    };
    delay::FitRange range{nearest(dimensionChart_->bandLow()), nearest(dimensionChart_->bandHigh())};
    const std::size_t at = nearest(key);
    // The ends stay at least one radius apart, as in dragDivergence().
    if (lowEnd)
        range.first = std::min(at, range.last - 1);
    else
        range.last = std::max(at, range.first + 1);
    setDimensionRange(range);
}

// Chooses the line under the divergence chart: an invitation before a computation, a hint to drag
// when no linear region was found, otherwise λ with its errors. An unreliable estimate keeps its
// numbers and gets a warning behind them.
QString InvariantsTab::lyapunovText() const
{
    const Localisation::Language language = russian() ? Localisation::Language::Russian : Localisation::Language::English;
    const auto pick = [language](const char *english) { return Localisation::translated(english, language); };
    if (!computed_)
        return pick("Compute: S(k), the mean log divergence of neighbours.");
    using Verdict = delay::LyapunovEstimate::Verdict;
    const delay::DivergenceSettings &d = settings_.divergence;
    // The values come from the settings of the measurement, so an automatic window appears here as
    // the number that was used.
    const QString embedding = QStringLiteral(" (m = %1, τ = %2, w = %3)").arg(d.dimension).arg(d.tau).arg(d.window);
    if (lyapunov_.verdict == Verdict::NoLinearRegion)
        return pick("No linear region in S(k): drag the band's ends over a straight stretch.")
               + embedding;
    // The first call fills the places 1 to 4 together, and each later call fills the lowest place
    // left. A translation must therefore keep the same place numbers.
    QString text = pick("λ = %1 ± %2 per sample, %3 ± %4 per time unit, k = %5…%6")
                       .arg(shown(lyapunov_.perSample), shown(lyapunov_.errorPerSample), shown(lyapunov_.perTime),
                            shown(lyapunov_.errorPerTime))
                       .arg(lyapunov_.range.first)
                       .arg(lyapunov_.range.last);
    if (lyapunov_.verdict == Verdict::Unreliable)
        text += pick(": not to be trusted, the error exceeds 10 %");
    return text + embedding;
}

QString InvariantsTab::dimensionText() const
{
    const Localisation::Language language = russian() ? Localisation::Language::Russian : Localisation::Language::English;
    const auto pick = [language](const char *english) { return Localisation::translated(english, language); };
    if (!computed_)
        return pick("Compute: the correlation sums C_m(ε) for m = 1…M.");
    const std::vector<double> &radii = curves_.sums.radii;
    QString where;
    // The range is checked against the radii before it is used as an index, and without a usable
    // one the text leaves out ε.
    if (dimension_.range.valid() && dimension_.range.last < radii.size())
        where = QStringLiteral(", ε = %1…%2").arg(shown(radii[dimension_.range.first]), shown(radii[dimension_.range.last]));
    const std::size_t M = curves_.sums.dimensions();
    if (dimension_.verdict != delay::DimensionEstimate::Verdict::Estimate) {
        QString text = pick("No scaling region: the slopes keep growing with m");
        // The slope at the largest dimension is added where it is defined, so the reader sees how
        // far the growth had come.
        if (!dimension_.dimensions.empty() && dimension_.dimensions.back().defined())
            text += QStringLiteral(" (m = %1: %2)").arg(M).arg(shown(dimension_.dimensions.back().slope));
        return text + where;
    }
    // The plateau is reported from its first dimension up to M, the largest one measured.
    return pick("D2 = %1, spread %2 over m = %3…%4")
               .arg(shown(dimension_.D2), shown(dimension_.spread))
               .arg(dimension_.plateauFrom)
               .arg(M)
           + where;
}

// Writes the texts that depend on the language or on the result. It runs on a change of language
// and also from clear() and refit(), so it must not alter any setting.
void InvariantsTab::retranslate()
{
    const bool rus = russian();
    lyapunovResult_->setText(lyapunovText());
    dimensionResult_->setText(dimensionText());
    // Changing an item's text keeps the selected index, and settingsFor() reads only the index, so
    // the choice of method and norm survives a change of language.
    method_->setItemText(0, rus ? QStringLiteral("Розенштейн") : QStringLiteral("Rosenstein"));
    method_->setItemText(1, rus ? QStringLiteral("Канц") : QStringLiteral("Kantz"));
    norm_->setItemText(0, rus ? QStringLiteral("Макс. норма") : QStringLiteral("Maximum norm"));
    norm_->setItemText(1, rus ? QStringLiteral("Евклидова норма") : QStringLiteral("Euclidean norm"));
    const QString automatic = rus ? QStringLiteral("Авто") : QStringLiteral("Auto");
    window_->setSpecialValueText(automatic);
    steps_->setSpecialValueText(automatic);
    radius_->setSpecialValueText(automatic);
    // Before a computation the axis reads ln C even with the box ticked, since no slopes are drawn
    // yet.
    labelCharts(divergenceChart_, dimensionChart_, rus, computed_ && slopes_->isChecked());
}
