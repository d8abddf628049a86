/*
 * Runs the spectrum tab: builds its controls, computes the spectrum of the chosen column in a
 * background task and shows it as a curve or as a spectrogram. construct() takes a snapshot of the
 * controls, stores the outcome in result_ with the choice and column names that belong to it, and
 * then fills the note, the peak list and the chart. Switching the view or the language only
 * redraws from result_, without computing again. An empty result_ means that there is nothing to
 * show, so methods that read it either test it first or are called after such a test.
 */
#include "app/SpectrumTab.h"

#include "app/BackgroundTask.h"
#include "app/Localisation.h"
#include "app/RunLock.h"
#include "app/VespralChart.h"
#include "app/WidgetFactory.h"
#include "core/Document.h"
#include "core/base/AppError.h"
#include "core/base/NumberText.h"
#include "core/data/ShownText.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

using WidgetFactory::place;

namespace {

// The left column of controls, as on the other tabs.
constexpr int kControlsWidth = 141;

// Rounds by way of text: 1234567.8 becomes "1.23457e+06" and is passed on as 1234570. Infinite and
// undefined values are shown as a dash.
QString shortNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    // Six significant digits are what a pointer can tell apart.
    return NumberText::formatGeneral(QString::number(value, 'g', 6).toDouble());
}

QLabel *fixedLabel(QWidget *parent, const char *name, int left, int top, int width, const QString &text)
{
    return place<QLabel>(parent, name, left, top, width, 14, text);
}

// Gives the smallest and largest value above zero from index first on, since a logarithmic axis
// cannot start at zero: {0, 4, 0.5} gives 0.5 and 4. Undefined values fail the comparison and are
// skipped. With nothing positive the fixed pair 0.001 and 1 still makes a usable axis.
std::pair<double, double> positiveRange(const std::vector<double> &values, std::size_t first)
{
    double low = HUGE_VAL, high = 0;
    for (std::size_t k = first; k < values.size(); ++k)
        if (values[k] > 0) {
            low = std::min(low, values[k]);
            high = std::max(high, values[k]);
        }
    if (high <= 0)
        return {1e-3, 1};
    return {low, high};
}

} // namespace

SpectrumTab::SpectrumTab(QWidget *sheet, Document &document, QObject *parent)
    : WindowTab(parent), sheet_(sheet), document_(document)
{
    // The widgets must exist before the connections below, whose handlers fill and clear them.
    build();
    // New cells make both the column names and the computed result stale, so the choosers are
    // filled again and the chart is emptied.
    connect(&document_, &Document::cellsReplaced, this, [this] {
        fillChoosers();
        clear();
    });
    connect(&Localisation::Switch::instance(), &Localisation::Switch::languageChanged, this, [this] { retranslate(); });
}

SpectrumTab::~SpectrumTab() = default;

void SpectrumTab::fitTo(const WindowSize &size) { chart_->resize(size.charts.portrait); }

// The lock is kept as a plain pointer and not owned, so it has to outlive its use in construct(),
// which also works when no lock was given. The Construct button handed over here was made by
// build().
void SpectrumTab::useRunLock(RunLock &lock)
{
    lock_ = &lock;
    run_ = lock.addRun(RunLock::Reach::Portrait, SpectrumConstruct, [] { return false; });
}

bool SpectrumTab::russian() { return Localisation::current() == Localisation::Language::Russian; }

void SpectrumTab::build()
{
    QWidget *tab = sheet_;
    SpectrumColumn = WidgetFactory::chooser(tab, "SpectrumColumn", 2, 3, 137, 21);

    SpectrumSmoothing = place<QGroupBox>(tab, "SpectrumSmoothing", 1, 27, 137, 56);
    SpectrumSmoothing->setTitle(QStringLiteral("Smoothing"));
    SpectrumNoSmoothing = place<QRadioButton>(SpectrumSmoothing, "SpectrumNoSmoothing", 4, 13, 40, 17, QStringLiteral("No"));
    SpectrumNoSmoothing->setChecked(true);
    SpectrumLsm = place<QRadioButton>(SpectrumSmoothing, "SpectrumLsm", 44, 13, 45, 17, QStringLiteral("LSM"));
    SpectrumSpline = place<QRadioButton>(SpectrumSmoothing, "SpectrumSpline", 89, 13, 47, 17, QStringLiteral("Spline"));
    SpectrumDegreeLabel = fixedLabel(SpectrumSmoothing, "SpectrumDegreeLabel", 4, 35, 86, QStringLiteral("LSM degree ="));
    SpectrumDegree = place<QSpinBox>(SpectrumSmoothing, "SpectrumDegree", 92, 32, 42, 20);
    SpectrumDegree->setRange(1, 10);
    SpectrumDegree->setValue(7);
    // The LSM button starts unchecked and has sent no signal yet, so the starting state is set by
    // hand; afterwards the connection keeps the degree enabled only with LSM.
    SpectrumDegree->setEnabled(false);
    connect(SpectrumLsm, &QRadioButton::toggled, SpectrumDegree, &QWidget::setEnabled);

    SpectrumTimeUnits = place<QCheckBox>(tab, "SpectrumTimeUnits", 3, 87, 137, 17, QStringLiteral("Time column:"));
    SpectrumTimeColumn = WidgetFactory::chooser(tab, "SpectrumTimeColumn", 2, 105, 137, 21);
    SpectrumTimeColumn->setEnabled(false);
    connect(SpectrumTimeUnits, &QCheckBox::toggled, SpectrumTimeColumn, &QWidget::setEnabled);

    SpectrumDetrend = place<QGroupBox>(tab, "SpectrumDetrend", 1, 130, 137, 35);
    SpectrumDetrend->setTitle(QStringLiteral("Detrending"));
    SpectrumDetrendNone = place<QRadioButton>(SpectrumDetrend, "SpectrumDetrendNone", 4, 13, 42, 17, QStringLiteral("No"));
    SpectrumDetrendMean = place<QRadioButton>(SpectrumDetrend, "SpectrumDetrendMean", 46, 13, 45, 17, QStringLiteral("Mean"));
    SpectrumDetrendMean->setChecked(true);
    SpectrumDetrendLinear = place<QRadioButton>(SpectrumDetrend, "SpectrumDetrendLinear", 91, 13, 45, 17, QStringLiteral("Line"));

    SpectrumMethod = place<QGroupBox>(tab, "SpectrumMethod", 1, 168, 137, 56);
    SpectrumMethod->setTitle(QStringLiteral("Method"));
    SpectrumWelch = place<QRadioButton>(SpectrumMethod, "SpectrumWelch", 4, 13, 56, 17, QStringLiteral("Welch"));
    SpectrumWelch->setChecked(true);
    SpectrumPeriodogram = place<QRadioButton>(SpectrumMethod, "SpectrumPeriodogram", 60, 13, 76, 17, QStringLiteral("Periodogram"));
    SpectrumSegmentLabel = fixedLabel(SpectrumMethod, "SpectrumSegmentLabel", 4, 35, 62, QStringLiteral("Segment:"));
    SpectrumSegment = place<QComboBox>(SpectrumMethod, "SpectrumSegment", 66, 32, 68, 20);
    // Offers the powers of two from 64 to 1048576. The length is also stored as the item's data,
    // which choice() reads instead of parsing the text.
    for (int power = 6; power <= 20; ++power)
        SpectrumSegment->addItem(QString::number(1 << power), 1 << power);
    SpectrumSegment->setCurrentIndex(SpectrumSegment->findData(4096));
    connect(SpectrumWelch, &QRadioButton::toggled, SpectrumSegment, &QWidget::setEnabled);

    SpectrumView = place<QGroupBox>(tab, "SpectrumView", 1, 227, 137, 76);
    SpectrumPower = place<QRadioButton>(SpectrumView, "SpectrumPower", 4, 4, 130, 17, QStringLiteral("Spectrum"));
    SpectrumPower->setChecked(true);
    SpectrumGram = place<QRadioButton>(SpectrumView, "SpectrumGram", 4, 21, 130, 17, QStringLiteral("Spectrogram"));
    SpectrumLogPower = place<QCheckBox>(SpectrumView, "SpectrumLogPower", 4, 38, 130, 17, QStringLiteral("Log power"));
    // Checked before the signals are connected below: showView() needs the chart, which is created
    // only further down.
    SpectrumLogPower->setChecked(true);
    SpectrumLogFrequency = place<QCheckBox>(SpectrumView, "SpectrumLogFrequency", 4, 55, 130, 17, QStringLiteral("Log frequency"));
    // The Spectrum button is not in the list: it excludes Spectrogram, whose toggled signal
    // already comes on a switch in either direction. One more connection would draw the view
    // twice.
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{SpectrumGram, SpectrumLogPower, SpectrumLogFrequency})
        connect(button, &QAbstractButton::toggled, this, [this] { runGuarded([this] { showView(); }); });

    SpectrumConstruct = place<QPushButton>(tab, "SpectrumConstruct", 2, 307, 137, 21, QStringLiteral("Construct"));
    connect(SpectrumConstruct, &QPushButton::clicked, this, [this] { runGuarded([this] { construct(); }); });
    SpectrumNote = place<QLabel>(tab, "SpectrumNote", 3, 331, 135, 54);
    SpectrumNote->setWordWrap(true);
    SpectrumNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SpectrumPeaksLabel = fixedLabel(tab, "SpectrumPeaksLabel", 3, 387, 135, QStringLiteral("Peaks: frequency, period"));
    SpectrumPeaks = place<QTableWidget>(tab, "SpectrumPeaks", 2, 403, 137, 124);
    SpectrumPeaks->setColumnCount(2);
    SpectrumPeaks->horizontalHeader()->hide();
    SpectrumPeaks->verticalHeader()->hide();
    SpectrumPeaks->verticalHeader()->setDefaultSectionSize(15);
    SpectrumPeaks->setColumnWidth(0, 66);
    SpectrumPeaks->setColumnWidth(1, 66);
    SpectrumPeaks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SpectrumPeaks->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SpectrumReadout = place<QLabel>(tab, "SpectrumReadout", 3, 531, 135, 58);
    SpectrumReadout->setWordWrap(true);
    SpectrumReadout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Sized by the window, as the portraits are.
    chart_ = place<VespralChart>(tab, "SpectrumChart", kControlsWidth, 0, 785, 591);
    setUpChart(chart_);
    graph_ = chart_->addGraph();
    graph_->setObjectName(QStringLiteral("SpectrumSeries"));
    graph_->setPen(QPen(QColor(0x00, 0x00, 0x80), 1));
    graph_->setLineStyle(QCPGraph::lsLine);
    // The map registers itself with the chart of its axes, which owns it from then on, as it does
    // the graph.
    map_ = new QCPColorMap(chart_->xAxis, chart_->yAxis);
    map_->setObjectName(QStringLiteral("SpectrogramMap"));
    // Without interpolation each cell is painted in one flat colour, so the picture matches the
    // single cell that the read-out reports.
    map_->setInterpolate(false);
    map_->setVisible(false);
    // Added to the chart's layout while the spectrogram shows.
    scale_ = new QCPColorScale(chart_);
    scale_->setType(QCPAxis::atRight);
    // The link keeps the map and its scale in step: the gradient set on the scale reaches the map,
    // and the data range set on the map in drawSpectrogram() reaches the scale.
    map_->setColorScale(scale_);
    scale_->setGradient(QCPColorGradient(QCPColorGradient::gpJet));
    connect(chart_, &QCustomPlot::mouseMove, this, [this](QMouseEvent *event) {
        SpectrumReadout->setText(readoutAt(event->pos()));
    });
}

void SpectrumTab::setUpChart(VespralChart *chart)
{
    chart->setObjectName(QStringLiteral("SpectrumChart"));
    chart->legend->setVisible(false);
}

void SpectrumTab::fillChoosers()
{
    const std::int64_t columns = document_.state().DbColCount;
    QStringList names;
    // The names are added from column 0 without gaps, so an index in a chooser is the column's
    // number, which choice() relies on. The list stops at 1048576 columns.
    for (std::int64_t c = 0; c < columns && c < (1 << 20); ++c)
        names.append(ShownText::cell(document_.cells(), c, 0));
    for (QComboBox *combo : {SpectrumColumn, SpectrumTimeColumn}) {
        combo->clear();
        combo->addItems(names);
    }
    SpectrumColumn->setCurrentIndex(WindowTab::firstChoice(names));
    // Index -1 means no selection and travels through choice() as a missing column.
    SpectrumTimeColumn->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

// Reads the controls as they stand now. When neither of the tested buttons in a group is checked,
// the last alternative applies: no smoothing, Welch, mean.
SpectrumTabChoice SpectrumTab::choice() const
{
    SpectrumTabChoice choice;
    choice.column = SpectrumColumn->currentIndex();
    choice.smoothing = SpectrumLsm->isChecked()      ? Smoothing::LeastSquares
                       : SpectrumSpline->isChecked() ? Smoothing::Spline
                                                     : Smoothing::None;
    choice.degree = SpectrumDegree->value();
    // -1 tells the computation that there is no time column; frequencies are then counted per
    // sample.
    choice.timeColumn = SpectrumTimeUnits->isChecked() ? SpectrumTimeColumn->currentIndex() : -1;
    choice.method = SpectrumPeriodogram->isChecked() ? spectrum::Method::Periodogram : spectrum::Method::Welch;
    choice.segmentLength = static_cast<std::size_t>(SpectrumSegment->currentData().toLongLong());
    choice.detrend = SpectrumDetrendNone->isChecked()     ? spectrum::Detrend::None
                     : SpectrumDetrendLinear->isChecked() ? spectrum::Detrend::Linear
                                                          : spectrum::Detrend::Mean;
    return choice;
}

// Returns true only when a new result is on show. A missing column or document, an unreadable
// series and a computation without a result return false and leave the earlier result as it was; a
// series that is too short throws.
bool SpectrumTab::construct()
{
    // The controls are read once. The window stays live during the computation, so the user may
    // change them, and the note must still describe what was computed.
    const SpectrumTabChoice chosen = choice();
    if (chosen.column < 0 || !document_.state().DbLoaded)
        return false;
    // Every Construct waits while the spectrum is computed: the window stays live meanwhile.
    if (lock_)
        lock_->hold(run_);
    // Releases the lock on each way out, exceptions included. It is set up after hold(), so the
    // early return above does not release a lock that was never held.
    const auto release = qScopeGuard([this] {
        if (lock_)
            lock_->release(run_);
    });

    const std::optional<SpectrumSeries> series = ColumnSpectra::readSeries(document_, chosen);
    if (!series)
        return false;
    if (series->values.size() < 2)
        throw AppError(russian() ? QStringLiteral("Для спектра нужны хотя бы два значения.")
                                 : QStringLiteral("A spectrum needs at least two values."));
    const bool rus = russian();
    std::optional<ColumnSpectrum> computed = BackgroundTask::compute<ColumnSpectrum>(
        sheet_, rus ? QStringLiteral("Вычисляется спектр…") : QStringLiteral("Computing the spectrum…"),
        [&series, &chosen](LoadProgress &progress) {
            // Connects the computation's progress calls and its cancel flag with the progress
            // object of the background task.
            LoadControl control;
            control.progress = [&progress](std::int64_t done, std::int64_t total) {
                progress.setTotal(total);
                progress.setDone(done);
            };
            control.cancel = progress.cancelFlag();
            return ColumnSpectra::compute(*series, chosen, true, control);
        },
        rus ? QStringLiteral("Отмена") : QStringLiteral("Cancel"));
    if (!computed)
        return false;
    // The result, its choice and its names are replaced together before the display is refreshed,
    // because noteText(), listPeaks() and showView() read these members and not the controls that
    // started the run.
    result_ = std::move(computed);
    shown_ = chosen;
    columnName_ = SpectrumColumn->itemText(static_cast<int>(chosen.column));
    timeName_ = chosen.timeColumn >= 0 ? SpectrumTimeColumn->itemText(static_cast<int>(chosen.timeColumn)) : QString();
    SpectrumNote->setText(noteText());
    listPeaks();
    showView();
    return true;
}

void SpectrumTab::clear()
{
    // Dropped first, so that the replot at the end and later mouse moves find no result. The
    // chosen view and its colour scale stay as they are; showView() makes the map visible again
    // with the next result.
    result_.reset();
    graph_->data()->clear();
    map_->data()->clear();
    map_->setVisible(false);
    SpectrumNote->clear();
    SpectrumReadout->clear();
    SpectrumPeaks->setRowCount(0);
    chart_->replot();
}

QString SpectrumTab::unitsText() const
{
    if (timeName_.isEmpty())
        return russian() ? QStringLiteral("1/отсчёт") : QStringLiteral("1/sample");
    // A name that ends in its unit ("Time, s") gives 1/s; another, 1/(its name).
    const qsizetype comma = timeName_.lastIndexOf(QLatin1Char(','));
    const QString unit = comma >= 0 ? timeName_.mid(comma + 1).trimmed() : QString();
    // Only a single word after the last comma counts as a unit. "Time, ms" gives 1/ms, but "Time,
    // ms per row" or a name ending in a comma is put in brackets whole.
    if (!unit.isEmpty() && !unit.contains(QLatin1Char(' ')))
        return QStringLiteral("1/%1").arg(unit);
    return QStringLiteral("1/(%1)").arg(timeName_);
}

// Needs a result. The method comes from the choice that was computed, and the segment length from
// the result itself, so the text does not follow later changes of the controls.
QString SpectrumTab::noteText() const
{
    const spectrum::PowerSpectrum &power = result_->power;
    const bool rus = russian();
    QString text;
    if (shown_.method == spectrum::Method::Welch)
        text = rus ? QStringLiteral("Уэлч: %1 сегм. по %2, Ханн, перекрытие 50 %.").arg(power.segments).arg(power.segmentLength)
                   : QStringLiteral("Welch: %1 segments of %2, Hann, 50 % overlap.").arg(power.segments).arg(power.segmentLength);
    else if (power.transformLength != power.values)
        text = rus ? QStringLiteral("Периодограмма %1 значений, дополнена нулями до %2.").arg(power.values).arg(power.transformLength)
                   : QStringLiteral("Periodogram of %1 values, padded with zeros to %2.").arg(power.values).arg(power.transformLength);
    else
        text = rus ? QStringLiteral("Периодограмма %1 значений.").arg(power.values)
                   : QStringLiteral("Periodogram of %1 values.").arg(power.values);
    text += QLatin1Char(' ');
    text += (rus ? QStringLiteral("Шаг частоты %1 %2.") : QStringLiteral("Frequency step %1 %2."))
                .arg(shortNumber(power.binWidth()), unitsText());
    return text;
}

void SpectrumTab::listPeaks()
{
    const std::vector<spectrum::Peak> &peaks = result_->peaks;
    SpectrumPeaks->setRowCount(static_cast<int>(peaks.size()));
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        auto *frequency = new QTableWidgetItem(shortNumber(peaks[i].frequency));
        auto *period = new QTableWidgetItem(shortNumber(peaks[i].period));
        const QString power = (russian() ? QStringLiteral("Мощность %1") : QStringLiteral("Power %1")).arg(shortNumber(peaks[i].power));
        frequency->setToolTip(power);
        period->setToolTip(power);
        // The table owns its items and deletes the one it replaces, so the list can be filled
        // again after a change of language.
        SpectrumPeaks->setItem(static_cast<int>(i), 0, frequency);
        SpectrumPeaks->setItem(static_cast<int>(i), 1, period);
    }
}

// Brings the chart in line with the view buttons and draws the stored result. It also runs before
// the first Construct, and then it only arranges the chart.
void SpectrumTab::showView()
{
    const bool gram = SpectrumGram->isChecked();
    graph_->setVisible(!gram);
    map_->setVisible(gram && result_);
    QCPLayoutGrid *layout = chart_->plotLayout();
    // scaleShown_ records whether the scale is in the layout now. It keeps a repeated call, such
    // as a change of Log power, from adding the scale to a cell it already fills or taking it out
    // twice.
    if (gram && !scaleShown_)
        layout->addElement(0, 1, scale_);
    else if (!gram && scaleShown_) {
        // take() detaches the scale without deleting it, so it can be added again later;
        // simplify() removes the empty column and gives its width back to the chart.
        layout->take(scale_);
        layout->simplify();
    }
    scaleShown_ = gram;
    if (!result_) {
        chart_->replot();
        return;
    }
    if (gram)
        drawSpectrogram();
    else
        drawPower();
    chart_->replot();
}

void SpectrumTab::drawPower()
{
    const spectrum::PowerSpectrum &power = result_->power;
    const bool logPower = SpectrumLogPower->isChecked();
    const bool logFrequency = SpectrumLogFrequency->isChecked();
    QVector<double> x, y;
    x.reserve(static_cast<qsizetype>(power.power.size()));
    y.reserve(static_cast<qsizetype>(power.power.size()));
    // Bin 0 has no place on a logarithmic frequency axis, a power of 0 none on a logarithmic one.
    for (std::size_t k = logFrequency ? 1 : 0; k < power.power.size(); ++k) {
        x.append(power.frequencies[k]);
        // An undefined value breaks the line at that bin, where a zero could not be placed on the
        // logarithmic axis.
        y.append(logPower && !(power.power[k] > 0) ? qQNaN() : power.power[k]);
    }
    // The last argument promises keys in rising order and saves the sort; the frequencies must
    // therefore keep rising with the bin.
    graph_->setData(x, y, true);
    chart_->xAxis->setScaleType(logFrequency ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    chart_->yAxis->setScaleType(logPower ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    chart_->xAxis->setTicker(logFrequency ? QSharedPointer<QCPAxisTicker>(new QCPAxisTickerLog)
                                          : QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    chart_->yAxis->setTicker(logPower ? QSharedPointer<QCPAxisTicker>(new QCPAxisTickerLog)
                                      : QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    labelAxes();
    const double firstFrequency = x.isEmpty() ? 0 : x.front();
    const double lastFrequency = x.isEmpty() ? 1 : x.back();
    // Starts at the same bin as the curve, so a large value in an undrawn bin 0 does not stretch
    // the axis.
    const auto [low, high] = positiveRange(power.power, logFrequency ? 1 : 0);
    // With a single point, or none, the axis gets a width of 1 instead of an empty range.
    const QCPRange xRange(firstFrequency, lastFrequency > firstFrequency ? lastFrequency : firstFrequency + 1);
    // With powers between 0.01 and 4, the logarithmic axis runs from 0.005 to 8 and the linear one
    // from 0 to 4.2. Halving the positive lower end keeps it above zero.
    const QCPRange yRange = logPower ? QCPRange(low / 2, high * 2) : QCPRange(0, high * 1.05);
    chart_->setHomeRange(xRange, yRange);
    chart_->undoZoom();
}

void SpectrumTab::drawSpectrogram()
{
    const spectrum::Spectrogram &gram = result_->spectrogram;
    const bool logPower = SpectrumLogPower->isChecked();
    // Both axes go back to linear, since drawPower() may have left them logarithmic. The Log
    // frequency box has no effect on this view.
    chart_->xAxis->setScaleType(QCPAxis::stLinear);
    chart_->yAxis->setScaleType(QCPAxis::stLinear);
    chart_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    chart_->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    labelAxes();
    if (gram.empty()) {
        map_->data()->clear();
        return;
    }
    const double step = gram.spacing;
    // The middle of a column's rows in time units; endRow is one past the last. Rows 0 to 63 with
    // a spacing of 0.5 and an origin of 10 give 10 + 0.5 * 63 * 0.5 = 25.75.
    auto centre = [&](std::size_t column) {
        return result_->origin + 0.5 * static_cast<double>(gram.firstRow[column] + gram.endRow[column] - 1) * step;
    };
    map_->data()->setSize(static_cast<int>(gram.columns), static_cast<int>(gram.bins));
    // The map's range runs between the centres of its outermost cells, not their edges, and the
    // cells between are spaced evenly.
    map_->data()->setRange(QCPRange(centre(0), centre(gram.columns - 1)),
                           QCPRange(gram.frequencies.front(), gram.frequencies.back()));
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (std::size_t c = 0; c < gram.columns; ++c)
        for (std::size_t k = 0; k < gram.bins; ++k) {
            const double p = gram.at(c, k);
            // The logarithm is taken here because the colour scale is linear: a density of 1000 is
            // stored as 3. A zero becomes undefined and stays out of the range below.
            const double shown = logPower ? (p > 0 ? std::log10(p) : qQNaN()) : p;
            map_->data()->setCell(static_cast<int>(c), static_cast<int>(k), shown);
            if (std::isfinite(shown)) {
                low = std::min(low, shown);
                high = std::max(high, shown);
            }
        }
    // A logarithmic image shows the top eight decades; below them is noise floor.
    if (logPower)
        low = std::max(low, high - 8);
    // An image of one single value gets a range of width 1, so 3 alone gives 3 to 4.
    map_->setDataRange(QCPRange(low, high > low ? high : low + 1));
    // The outer columns reach half a column beyond their centres, so the view is widened by that
    // much to show them whole. A lone column has no neighbour to measure from and gets 0.5 on
    // either side.
    const double halfColumn = gram.columns > 1 ? 0.5 * (centre(1) - centre(0)) : 0.5;
    chart_->setHomeRange(QCPRange(centre(0) - halfColumn, centre(gram.columns - 1) + halfColumn),
                         QCPRange(0, gram.frequencies.back()));
    chart_->undoZoom();
}

// The axes' names in the language of the moment, for the view shown.
void SpectrumTab::labelAxes()
{
    // Only sets the texts. Repainting is left to the callers, which do it after their other
    // changes.
    const bool rus = russian();
    const QString frequency = (rus ? QStringLiteral("Частота, %1") : QStringLiteral("Frequency, %1")).arg(unitsText());
    if (SpectrumGram->isChecked()) {
        chart_->xAxis->setLabel(timeName_.isEmpty() ? (rus ? QStringLiteral("Отсчёт") : QStringLiteral("Sample")) : timeName_);
        chart_->yAxis->setLabel(frequency);
        scale_->axis()->setLabel(SpectrumLogPower->isChecked()
                                     ? (rus ? QStringLiteral("lg плотности") : QStringLiteral("log10 density"))
                                     : (rus ? QStringLiteral("Плотность") : QStringLiteral("Density")));
    } else {
        chart_->xAxis->setLabel(frequency);
        chart_->yAxis->setLabel(rus ? QStringLiteral("Спектральная плотность мощности")
                                    : QStringLiteral("Power spectral density"));
    }
}

void SpectrumTab::retranslate()
{
    // The texts remade below are built from the result, and noteText() and listPeaks() may not be
    // called without one.
    if (!result_)
        return;
    SpectrumNote->setText(noteText());
    listPeaks();
    labelAxes();
    // The pointer's position is not kept, so the read-out cannot be worded again; the next mouse
    // move fills it.
    SpectrumReadout->clear();
    chart_->requestRepaint();
}

bool SpectrumTab::showsSpectrogram() const
{
    return result_ && SpectrumGram->isChecked() && !result_->spectrogram.empty();
}

// Turns a row of the data into the time on the spectrogram's axis. With an origin of 100, a
// spacing of 0.02 and 50 entries per sample, row 3 lies at 100 + 3 * 0.02 * 50 = 103. Without a
// result the row is returned unchanged.
double SpectrumTab::timeOfRow(double row) const
{
    if (!result_)
        return row;
    // The spectrogram's step is between entries; a spline has 50 of them to a sample.
    return result_->origin + row * result_->spectrogram.spacing * static_cast<double>(result_->entriesPerSample);
}

// The inverse of timeOfRow(), so time 103 in its example gives row 3 again. The two must be
// changed together.
double SpectrumTab::rowOfTime(double time) const
{
    if (!result_)
        return time;
    return (time - result_->origin) / (result_->spectrogram.spacing * static_cast<double>(result_->entriesPerSample));
}

QString SpectrumTab::readoutAt(const QPoint &pixel) const
{
    if (!result_)
        return {};
    const double x = chart_->xAxis->pixelToCoord(pixel.x());
    const double y = chart_->yAxis->pixelToCoord(pixel.y());
    const bool rus = russian();
    if (SpectrumGram->isChecked()) {
        const spectrum::Spectrogram &gram = result_->spectrogram;
        if (gram.empty() || y < 0)
            return {};
        int column = 0, bin = 0;
        map_->data()->coordToCell(x, y, &column, &bin);
        // coordToCell() does not limit its answer to the map, and the visible area can reach past
        // it, so the indexes are tested before they are used.
        if (column < 0 || bin < 0 || column >= int(gram.columns) || bin >= int(gram.bins))
            return {};
        // The time is that of the pointer itself, while the frequency and the density belong to
        // the cell under it.
        return (rus ? QStringLiteral("t = %1\nf = %2\nP = %3") : QStringLiteral("t = %1\nf = %2\nP = %3"))
            .arg(shortNumber(x), shortNumber(gram.frequencies[bin]), shortNumber(gram.at(column, bin)));
    }
    const spectrum::PowerSpectrum &power = result_->power;
    // Past this test the last bin exists, and the quotient below cannot be negative, which would
    // turn into a huge unsigned index.
    if (power.empty() || x < 0)
        return {};
    // Takes the nearest bin: with a bin width of 0.25 and the pointer at 0.6, 2.4 rounds to bin 2,
    // so f is 0.5 and the period 2. To the right of the spectrum the last bin is reported.
    const std::size_t bin = std::min(power.power.size() - 1, static_cast<std::size_t>(std::llround(x / power.binWidth())));
    const double f = power.frequencies[bin];
    return (rus ? QStringLiteral("f = %1 %2\nпериод %3\nP = %4") : QStringLiteral("f = %1 %2\nperiod %3\nP = %4"))
        .arg(shortNumber(f), unitsText(), bin > 0 ? shortNumber(1 / f) : QStringLiteral("∞"), shortNumber(power.power[bin]));
}
